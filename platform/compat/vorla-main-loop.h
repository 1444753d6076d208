// A nested main loop that ends only its own wait. gtk_main_quit ends the
// innermost gtk_main, whoever runs it, so a wait that another wait may run
// inside keeps a GLib loop of its own and quits that one.
#ifndef VORLA_MAIN_LOOP_H
#define VORLA_MAIN_LOOP_H

#include <gtk/gtk.h>

#include "vorla-destroy.h"

namespace vorla {

// Runs a loop of its own until it is quit: the slot holds the loop while
// it runs, for the code that ends the wait to call g_main_loop_quit on,
// and is NULL again after. Like gtk_main, the loop runs without GDK's
// lock, which the caller holds when the application initialised threads.
inline void run_own_loop(GMainLoop *&slot) {
  slot = g_main_loop_new(nullptr, TRUE);
  gdk_threads_leave();
  g_main_loop_run(slot);
  gdk_threads_enter();
  clear(slot, g_main_loop_unref);
}

}  // namespace vorla

#endif
