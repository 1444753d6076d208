// The end of a widget's own pointer grab, when its drag ends some other
// way than by its release (the widget made insensitive, a modal window or
// a popup menu taking the application's input).
#ifndef VORLA_POINTER_GRAB_H
#define VORLA_POINTER_GRAB_H

#include <gdk/gdk.h>

namespace vorla {

// The window of the pointer grab GDK holds for this client on the
// display, or NULL when it holds none.
inline GdkWindow *pointer_grab_window(GdkDisplay *display) {
  GdkWindow *grab_window = nullptr;
  gboolean owner_events = FALSE;
  if (!gdk_pointer_grab_info_libgtk_only(display, &grab_window, &owner_events)) return nullptr;
  return grab_window;
}

// Lets go of the pointer grab GDK holds for this client when it is on the
// window; a grab that a popup menu or another widget took meanwhile stays
// with them.
inline void release_pointer_grab(GdkWindow *window) {
  if (!window) return;
  GdkDisplay *display = gdk_drawable_get_display(window);
  if (pointer_grab_window(display) == window) gdk_display_pointer_ungrab(display, GDK_CURRENT_TIME);
}

}  // namespace vorla

#endif
