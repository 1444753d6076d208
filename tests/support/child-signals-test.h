// The signal state a started program begins with, for tests of whatever
// starts one: the test blocks and ignores a signal around the start, and
// reads the program's own state back from /proc.
#ifndef VORLA_CHILD_SIGNALS_TEST_H
#define VORLA_CHILD_SIGNALS_TEST_H

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>

#include <string>

#include "test-support.h"

namespace vorla_test {

// While it lives, the calling thread blocks SIGUSR1 and the process
// ignores SIGUSR2, as an application may; a program started meanwhile must
// take neither. (GLib itself gives the few signals it may use, SIGHUP among
// them, their default action.)
class BlockedAndIgnoredSignals {
 public:
  BlockedAndIgnoredSignals() {
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &block, &old_mask_);
    old_usr2_ = signal(SIGUSR2, SIG_IGN);
  }
  ~BlockedAndIgnoredSignals() {
    signal(SIGUSR2, old_usr2_);
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  BlockedAndIgnoredSignals(const BlockedAndIgnoredSignals &) = delete;
  BlockedAndIgnoredSignals &operator=(const BlockedAndIgnoredSignals &) = delete;

 private:
  sigset_t old_mask_;
  sighandler_t old_usr2_;
};

// A shell command that prints the shell's own "SigBlk <hex>" and
// "SigIgn <hex>" lines, read with builtins before it starts anything: a
// shell waiting for a child shows the empty mask of its wait instead of
// its own.
inline const char *print_own_signal_state() {
  return "while read line; do case $line in Sig[BI]*) echo \"${line%%:*} ${line#*:}\";; esac;"
         " done < /proc/$$/status";
}

// The same lines for a running process, read from outside while it
// waits for input (a read keeps the process's own mask).
inline std::string signal_state_of(int pid) {
  std::string status = read_file("/proc/" + std::to_string(pid) + "/status"), out;
  for (const char *key : {"SigBlk:", "SigIgn:"}) {
    size_t at = status.find(std::string("\n") + key);
    if (at == std::string::npos) continue;
    size_t end = status.find('\n', at + 1);
    out += std::string(key, 6) + " " + status.substr(at + 8, end - at - 8) + "\n";
  }
  return out;
}

// Fails unless the state (as printed above) has neither SIGUSR1 blocked
// nor SIGUSR2 ignored.
inline void expect_neither_blocked_nor_ignored(const std::string &state) {
  unsigned long long blocked = ~0ull, ignored = ~0ull;
  ASSERT_EQ(sscanf(state.c_str(), "SigBlk %llx SigIgn %llx", &blocked, &ignored), 2) << state;
  auto bit = [](int signo) { return 1ull << (signo - 1); };
  EXPECT_EQ(blocked & bit(SIGUSR1), 0ull) << state;
  EXPECT_EQ(ignored & bit(SIGUSR2), 0ull) << state;
}

}  // namespace vorla_test

#endif
