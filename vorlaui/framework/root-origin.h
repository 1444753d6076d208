// Where a toplevel's frame stands on the screen.
#ifndef VORLA_ROOT_ORIGIN_H
#define VORLA_ROOT_ORIGIN_H

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

namespace vorla {

// The origin on the screen of the window manager's frame round window (the
// window itself when none frames it). Finding the frame takes several
// requests, and a manager that takes the window into its frame or gives it
// back between them would have the window's place inside the frame read as
// one on the screen: the server is held still while they run.
inline void held_root_origin(GdkWindow *window, gint *x, gint *y) {
  GdkDisplay *display = gdk_drawable_get_display(window);
  gdk_x11_display_grab(display);
  gdk_window_get_root_origin(window, x, y);
  gdk_x11_display_ungrab(display);
}

}  // namespace vorla

#endif
