// What the tests of the application window, the builder, the status bar
// and the popups share: keys sent through GTK's event dispatch as the X
// server would deliver them, a watch on the server's bell, and menu
// helpers. Include it in one file of a test program.
#ifndef VORLA_APP_TEST_H
#define VORLA_APP_TEST_H

// GoogleTest first: X11's None macro would break its headers.
#include <gtest/gtest.h>
// clang-format off
#include <X11/XKBlib.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
// clang-format on

#include <string>

#include "x-test.h"

namespace vorla_test {

// A key press and release with the given modifiers, dispatched to the
// toplevel window of widget (or to the current GTK grab, as GTK does for
// grabbed menus). The hardware keycode is the keymap's, so that bindings
// and accelerators match as for a real key.
inline void send_key(GtkWidget *widget, guint keyval, guint state = 0) {
  GdkWindow *window = gtk_widget_get_toplevel(widget)->window;
  GdkKeymapKey *keys = nullptr;
  gint n = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &n);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent *event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = FALSE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = type == GDK_KEY_PRESS ? state : state;
    event->key.keyval = keyval;
    event->key.hardware_keycode = n > 0 ? keys[0].keycode : 0;
    event->key.group = n > 0 ? keys[0].group : 0;
    gchar buf[8] = {0};
    gunichar c = gdk_keyval_to_unicode(keyval);
    if (c && !(state & GDK_CONTROL_MASK)) g_unichar_to_utf8(c, buf);
    event->key.string = g_strdup(buf);
    event->key.length = static_cast<gint>(strlen(buf));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  g_free(keys);
  process_events();
}

inline void type_text(GtkWidget *widget, const std::string &text) {
  for (char c : text) send_key(widget, gdk_unicode_to_keyval(static_cast<guchar>(c)));
}

// Counts the bells rung on the server (XKB bell notifications) from its
// own connection; on the default display, or on the one named.
class BellWatch {
 public:
  explicit BellWatch(const char *display_name = nullptr) {
    int major = XkbMajorVersion, minor = XkbMinorVersion, error = 0, opcode = 0;
    display_ = XkbOpenDisplay(const_cast<char *>(display_name), &event_base_, &error, &major,
                              &minor, &opcode);
    if (display_) XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    if (display_) XSync(display_, False);
  }
  ~BellWatch() {
    if (display_) XCloseDisplay(display_);
  }
  BellWatch(const BellWatch &) = delete;
  BellWatch &operator=(const BellWatch &) = delete;
  bool ok() const { return display_ != nullptr; }
  // Bells since the last call.
  int rung() {
    if (!display_) return 0;
    gdk_flush();
    XSync(display_, False);
    int n = 0;
    while (XPending(display_)) {
      XEvent ev;
      XNextEvent(display_, &ev);
      if (ev.type == event_base_ && reinterpret_cast<XkbAnyEvent *>(&ev)->xkb_type == XkbBellNotify)
        ++n;
    }
    return n;
  }

 private:
  Display *display_ = nullptr;
  int event_base_ = 0;
};

// The text shown by a menu item's label.
inline std::string item_label(GtkWidget *item) {
  GtkWidget *child = GTK_BIN(item)->child;
  if (child && GTK_IS_LABEL(child)) return gtk_label_get_text(GTK_LABEL(child));
  return child ? "?" : "<Separator>";
}

// A click on a button: the pointer comes in, button 1 goes down and up on
// the button's input window.
inline void click_button(GtkWidget *button) {
  GdkWindow *input = GTK_BUTTON(button)->event_window;
  for (GdkEventType type : {GDK_ENTER_NOTIFY, GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent *ev = gdk_event_new(type);
    if (type == GDK_ENTER_NOTIFY) {
      ev->crossing.window = GDK_WINDOW(g_object_ref(input));
      ev->crossing.detail = GDK_NOTIFY_ANCESTOR;
      ev->crossing.mode = GDK_CROSSING_NORMAL;
    } else {
      ev->button.window = GDK_WINDOW(g_object_ref(input));
      ev->button.button = 1;
      ev->button.x = ev->button.y = 2;
    }
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  }
  process_events();
}

// The popup menu on show, or NULL.
inline GtkWidget *shown_menu() {
  GtkWidget *found = nullptr;
  GList *tops = gtk_window_list_toplevels();
  for (GList *l = tops; l; l = l->next) {
    GtkWidget *child = GTK_BIN(l->data)->child;
    if (child && GTK_IS_MENU(child) && GTK_WIDGET_MAPPED(child)) found = child;
  }
  g_list_free(tops);
  return found;
}

// A button press (and release) of the given button on the widget's window,
// through GTK's event dispatch.
inline void press_button(GtkWidget *widget, guint button) {
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent *ev = gdk_event_new(type);
    ev->button.window = GDK_WINDOW(g_object_ref(widget->window));
    ev->button.button = button;
    ev->button.time = GDK_CURRENT_TIME;
    ev->button.x = widget->allocation.x + 2;
    ev->button.y = widget->allocation.y + 2;
    gint ox = 0, oy = 0;
    gdk_window_get_origin(widget->window, &ox, &oy);
    ev->button.x_root = ox + ev->button.x;
    ev->button.y_root = oy + ev->button.y;
    ev->button.device = gdk_device_get_core_pointer();
    gtk_main_do_event(ev);
    gdk_event_free(ev);
    if (type == GDK_BUTTON_PRESS) process_events();
  }
  process_events();
}

}  // namespace vorla_test

#endif
