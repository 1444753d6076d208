// Helpers for tests that run against the test X server. Including this
// header gives the test program a main that opens the display and starts
// GTK before the tests run.
#ifndef VORLA_X_TEST_H
#define VORLA_X_TEST_H

#include <gtk/gtk.h>

#include "test-support.h"

namespace vorla_test {

// Runs the main loop until nothing is pending, the server's answers to
// the requests sent meanwhile included.
void process_events();
// Runs the main loop until the condition holds or the time runs out;
// returns the condition's last value.
bool run_until(bool (*condition)(void *), void *data, int timeout_ms = 5000);
// Shows the window and waits until it is mapped and has been drawn.
void show_and_wait(GtkWidget *window);
// The window's current contents; caller unrefs.
GdkPixbuf *grab(GtkWidget *widget);
// Sends the toplevel window what a window manager sends when the user
// closes it (WM_DELETE_WINDOW); the application gets it as a delete event.
bool send_window_manager_close(GdkWindow *window);
// Puts the pointer in the bottom right corner of the default screen. With
// no window manager the keyboard focus follows the pointer, so a window
// mapped under a pointer another test left behind would draw as focused.
void keep_pointer_away();

// Presses button 1 at one point, moves in steps to another and releases,
// with a pointer that has move(x, y) and button(number, press).
template <class Pointer>
void drag_with(Pointer &pointer, int x0, int y0, int x1, int y1, int steps) {
  pointer.move(x0, y0);
  pointer.button(1, true);
  for (int i = 1; i <= steps; ++i)
    pointer.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  pointer.button(1, false);
}

}  // namespace vorla_test

#endif
