// The signals by which a user or the system ends a program (an interrupt,
// a termination, a hang-up), caught for a while by a program that has
// something to undo first (a file half written, a lock held), and given
// back their earlier handling afterwards.
#ifndef VORLA_ENDING_SIGNALS_H
#define VORLA_ENDING_SIGNALS_H

#include <signal.h>
#include <string.h>

namespace vorla {

class EndingSignalsCaught {
 public:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  static constexpr int kCount = int(sizeof kSignals / sizeof kSignals[0]);

  // The handler runs for each of the signals. Signals the program was
  // started to ignore (as by nohup) stay ignored.
  explicit EndingSignalsCaught(void (*handler)(int)) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kCount; ++i) {
      sigaction(kSignals[i], nullptr, &before_[i]);
      if (before_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
    }
  }
  ~EndingSignalsCaught() {
    for (int i = 0; i < kCount; ++i) sigaction(kSignals[i], &before_[i], nullptr);
  }
  EndingSignalsCaught(const EndingSignalsCaught &) = delete;
  EndingSignalsCaught &operator=(const EndingSignalsCaught &) = delete;

  // The set of the signals, to hold them back for a step.
  static sigset_t set() {
    sigset_t s;
    sigemptyset(&s);
    for (int sig : kSignals) sigaddset(&s, sig);
    return s;
  }

  // Once the handler has undone what it must: the signal ends the process
  // as it would have without the handler. Safe in a signal handler.
  static void end_by(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
  }

 private:
  struct sigaction before_[kCount];
};

}  // namespace vorla

#endif
