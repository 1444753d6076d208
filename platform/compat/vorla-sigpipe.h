// Writes to a peer that may have gone (a pipe to a child, a socket to a
// server) made without SIGPIPE ending the process.
#ifndef VORLA_SIGPIPE_H
#define VORLA_SIGPIPE_H

#include <pthread.h>
#include <signal.h>
#include <time.h>

namespace vorla {

// Holds SIGPIPE back while a write runs: a write to a peer that has gone
// fails with EPIPE instead of ending the application. A SIGPIPE the write
// raised is taken away again; one that was pending before stays.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE);
  }
  ~SigpipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE)) {
      struct timespec none = {0, 0};
      sigtimedwait(&pipe_, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld &) = delete;
  SigpipeHeld &operator=(const SigpipeHeld &) = delete;

 private:
  sigset_t pipe_, previous_;
  bool was_pending_ = false;
};

}  // namespace vorla

#endif
