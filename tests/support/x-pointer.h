// For tests that move the pointer or grab it. Including this header puts
// the test program on the test X server kept for such tests
// (VORLA_POINTER_DISPLAY), where no other test's windows come and go, and
// the test runner runs such programs one at a time (they share the pointer).
#ifndef VORLA_X_POINTER_H
#define VORLA_X_POINTER_H

#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <stdlib.h>

#include "x-test.h"

namespace vorla_test {

// Runs before main, so GTK opens the pointer display.
inline const bool pointer_display_selected = [] {
  const char *d = getenv("VORLA_POINTER_DISPLAY");
  if (d && *d) setenv("DISPLAY", d, 1);
  return true;
}();

// The XTEST extension makes the server move the pointer and press buttons
// as a user would: events reach the grab holder, and motion hints and the
// pointer position are real.
class XTest {
 public:
  void move(int x, int y) {
    XTestFakeMotionEvent(display(), -1, x, y, 0);
    settle();
  }
  void button(unsigned b, bool press) {
    XTestFakeButtonEvent(display(), b, press, 0);
    settle();
  }
  // Presses and releases a key, as the keyboard would.
  void key(KeySym keysym) {
    KeyCode code = XKeysymToKeycode(display(), keysym);
    XTestFakeKeyEvent(display(), code, True, 0);
    XTestFakeKeyEvent(display(), code, False, 0);
    settle();
  }
  // Presses or releases a key only: a modifier stays held until released.
  void key(KeySym keysym, bool press) {
    XTestFakeKeyEvent(display(), XKeysymToKeycode(display(), keysym), press, 0);
    settle();
  }
  // Gives the window the keyboard focus of the server, where the keys go.
  void focus(GtkWidget *window) {
    XSetInputFocus(display(), GDK_WINDOW_XID(window->window), RevertToParent, CurrentTime);
    settle();
  }
  // Presses or releases Control and Shift, the modifiers of the input
  // method's hex input (Control+Shift+U, then the hex digits).
  void hex_modifiers(bool press) {
    key(press ? XK_Control_L : XK_Shift_L, press);
    key(press ? XK_Shift_L : XK_Control_L, press);
  }
  // Control+Shift+U and the hex digits of a character, the modifiers held
  // until the end: the input method's way to type any character.
  void type_hex_character(const char *digits) {
    hex_modifiers(true);
    key(XK_u);
    type(digits);
    hex_modifiers(false);
  }
  // Types text made of characters that need no modifier (lower-case
  // letters, digits, space), one key at a time.
  void type(const char *text) {
    for (const char *c = text; *c; ++c) key(*c == ' ' ? XK_space : KeySym(*c));
  }
  // Press at one point, move in steps to another, release.
  void drag(int x0, int y0, int x1, int y1, int steps = 6) {
    drag_with(*this, x0, y0, x1, y1, steps);
  }

 private:
  static Display *display() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      gdk_display_sync(gdk_display_get_default());
      process_events();
    }
  }
};

// A second toplevel of the test program that counts the presses it gets:
// whether a click through the server still reaches another window once a
// widget's drag or grab has ended.
class OtherWindow {
 public:
  explicit OtherWindow(int x = 600, int y = 400) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window_), x, y);
    GtkWidget *area = gtk_event_box_new();
    gtk_widget_set_size_request(area, 60, 60);
    gtk_container_add(GTK_CONTAINER(window_), area);
    g_signal_connect(area, "button_press_event", G_CALLBACK(count), &presses_);
    area_ = area;
    show_and_wait(window_);
  }
  ~OtherWindow() { gtk_widget_destroy(window_); }
  OtherWindow(const OtherWindow &) = delete;
  OtherWindow &operator=(const OtherWindow &) = delete;

  // Clicks button 1 in the window: TRUE when the window got the press.
  bool takes_a_click(XTest &xtest) {
    int x = 0, y = 0;
    gdk_window_get_origin(area_->window, &x, &y);
    presses_ = 0;
    xtest.move(x + 20, y + 20);
    xtest.button(1, true);
    xtest.button(1, false);
    return presses_ == 1;
  }

 private:
  static gboolean count(GtkWidget *, GdkEventButton *event, int *n) {
    if (event->type == GDK_BUTTON_PRESS) ++*n;
    return FALSE;
  }
  GtkWidget *window_ = nullptr;
  GtkWidget *area_ = nullptr;
  int presses_ = 0;
};

// The ways a widget's drag is cut short while its button is held, the
// widget still shown: the widget made insensitive, a modal window (the GTK
// grab of another window) or a popup menu taking the application's input.
// The release then never reaches the widget.
class DragCutter {
 public:
  enum Way { kInsensitive, kModalWindow, kPopupMenu };
  static constexpr Way kWays[] = {kInsensitive, kModalWindow, kPopupMenu};

  // The modal window's place on the screen.
  DragCutter(int x, int y) {
    modal_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(modal_), x, y);
    gtk_widget_set_size_request(modal_, 60, 60);
    menu_ = gtk_menu_new();
    GtkWidget *item = gtk_menu_item_new_with_label("item");
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
    gtk_widget_show(item);
  }
  ~DragCutter() {
    gtk_widget_destroy(modal_);
    gtk_widget_destroy(menu_);
  }
  DragCutter(const DragCutter &) = delete;
  DragCutter &operator=(const DragCutter &) = delete;

  static const char *name(Way way) {
    return way == kInsensitive   ? "insensitive"
           : way == kModalWindow ? "modal window"
                                 : "popup menu";
  }
  // Cuts the drag; a popup menu is up, with the pointer grab, until the undo.
  void cut(Way way, GtkWidget *widget) {
    apply(way, widget, true);
    if (way == kPopupMenu) {
      EXPECT_TRUE(GTK_WIDGET_MAPPED(menu_));
    }
  }
  // Undoes the cut: the widget sensitive again, the modal window or the
  // menu gone.
  void undo(Way way, GtkWidget *widget) { apply(way, widget, false); }

 private:
  void apply(Way way, GtkWidget *widget, bool cutting) {
    if (way == kInsensitive) {
      gtk_widget_set_sensitive(widget, !cutting);
    } else if (way == kPopupMenu) {
      if (cutting)
        gtk_menu_popup(GTK_MENU(menu_), nullptr, nullptr, nullptr, nullptr, 0,
                       gtk_get_current_event_time());
      else
        gtk_menu_popdown(GTK_MENU(menu_));
    } else if (cutting) {
      show_and_wait(modal_);
      gtk_grab_add(modal_);
    } else {
      gtk_grab_remove(modal_);
      gtk_widget_hide(modal_);
    }
    process_events();
  }
  GtkWidget *modal_ = nullptr;
  GtkWidget *menu_ = nullptr;
};

}  // namespace vorla_test

#endif
