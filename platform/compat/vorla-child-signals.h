// The signal state a started program begins with.
#ifndef VORLA_CHILD_SIGNALS_H
#define VORLA_CHILD_SIGNALS_H

#include <glib.h>
#include <signal.h>

namespace vorla {

// A child setup for g_spawn: the program starts with every signal at its
// default action and none blocked, whatever the application ignores or
// blocks. exec keeps the mask and the ignored signals, and GLib gives the
// child the mask of the thread that spawns it. Only async-signal-safe
// calls: it runs between fork and exec.
inline void start_with_default_signals(gpointer) {
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signo = 1; signo < NSIG; ++signo)
    if (signo != SIGKILL && signo != SIGSTOP) sigaction(signo, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace vorla

#endif
