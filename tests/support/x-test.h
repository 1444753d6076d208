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

}  // namespace vorla_test

#endif
