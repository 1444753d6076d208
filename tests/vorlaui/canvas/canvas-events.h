// Events made by the tests and handed to a canvas as GDK would: button
// presses and releases and pointer motion on its drawing window, keys
// with the keycode the server's keymap gives them, and the loss of the
// keyboard focus.
#ifndef VORLA_CANVAS_EVENTS_H
#define VORLA_CANVAS_EVENTS_H

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <string.h>

#include "vorla-canvas.h"

namespace vorla_test {

inline gboolean send_button(VorlaCanvas *canvas, GdkEventType type, guint button, double x,
                            double y, guint state = 0) {
  GdkEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.button.type = type;
  ev.button.window = GTK_LAYOUT(canvas)->bin_window;
  ev.button.time = GDK_CURRENT_TIME;
  ev.button.x = x;
  ev.button.y = y;
  ev.button.button = button;
  ev.button.state = state;
  return gtk_widget_event(GTK_WIDGET(canvas), &ev);
}

// Pointer motion to a window point with the buttons and modifiers held.
inline gboolean send_motion(VorlaCanvas *canvas, double x, double y, guint state) {
  GdkEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.motion.type = GDK_MOTION_NOTIFY;
  ev.motion.window = GTK_LAYOUT(canvas)->bin_window;
  ev.motion.time = GDK_CURRENT_TIME;
  ev.motion.x = x;
  ev.motion.y = y;
  ev.motion.state = state;
  return gtk_widget_event(GTK_WIDGET(canvas), &ev);
}

// A press and a release of the button at a window point.
inline void click(VorlaCanvas *canvas, double x, double y, guint button = 1, guint state = 0) {
  send_button(canvas, GDK_BUTTON_PRESS, button, x, y, state);
  send_button(canvas, GDK_BUTTON_RELEASE, button, x, y, state | (GDK_BUTTON1_MASK << (button - 1)));
}

inline gboolean send_key(GtkWidget *widget, guint keyval, guint state = 0) {
  GdkEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.key.type = GDK_KEY_PRESS;
  ev.key.window = gtk_widget_get_toplevel(widget)->window;
  ev.key.time = GDK_CURRENT_TIME;
  ev.key.state = state;
  ev.key.keyval = keyval;
  GdkKeymapKey *keys = nullptr;
  gint n = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &n) && n > 0)
    ev.key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  gunichar c = gdk_keyval_to_unicode(keyval);
  char text[8] = {0};
  if (c >= 0x20) g_unichar_to_utf8(c, text);
  ev.key.string = text;
  ev.key.length = static_cast<gint>(strlen(text));
  return gtk_widget_event(widget, &ev);
}

inline void type_text(GtkWidget *widget, const char *text) {
  for (const char *c = text; *c; c = g_utf8_next_char(c))
    send_key(widget, gdk_unicode_to_keyval(g_utf8_get_char(c)));
}

inline gboolean send_focus_out(GtkWidget *widget) {
  GdkEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.focus_change.type = GDK_FOCUS_CHANGE;
  ev.focus_change.window = widget->window;
  ev.focus_change.in = FALSE;
  return gtk_widget_event(widget, &ev);
}

}  // namespace vorla_test

#endif
