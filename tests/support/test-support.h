// Helpers shared by the tests: a scratch home directory and the capture of
// log messages.
#ifndef VORLA_TEST_SUPPORT_H
#define VORLA_TEST_SUPPORT_H

#include <glib.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Defined in a build with the address sanitizer, which GCC and clang each
// announce in their own way.
#if defined(__SANITIZE_ADDRESS__)
#define VORLA_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLA_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vorla_test {

// Makes a fresh directory, points HOME at it for the test's duration, and
// removes it (with everything in it) afterwards.
class ScratchHome {
 public:
  ScratchHome();
  ~ScratchHome();
  ScratchHome(const ScratchHome &) = delete;
  ScratchHome &operator=(const ScratchHome &) = delete;
  const std::string &path() const { return path_; }
  // A path inside the per-user configuration directory.
  std::string config_file(const std::string &name) const { return path_ + "/.vorla/" + name; }

 private:
  std::string path_;
  std::string old_home_;
  bool had_home_ = false;
  // The program's first home, inside which death tests' children make
  // theirs.
  bool names_root_ = false;
};

struct LogRecord {
  std::string domain;
  GLogLevelFlags level;
  std::string message;
};

// While it lives, log messages of the listed domains are recorded instead
// of printed. Messages at warning or critical level in the project's own
// domains that no capture takes fail the running test.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;
  const std::vector<LogRecord> &records() const { return records_; }
  bool contains(const std::string &text) const;
  size_t count(GLogLevelFlags level) const;
  void clear() { records_.clear(); }
  void add(const LogRecord &r) { records_.push_back(r); }

 private:
  std::vector<LogRecord> records_;
  LogCapture *previous_;
};

// Sets (or, with NULL, removes) an environment variable for its scope and
// restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char *name, const char *value) : name_(name) {
    const char *old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv &) = delete;
  ScopedEnv &operator=(const ScopedEnv &) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

// The C locale and UTC for the rest of the process: dates and times are
// written and read the same on every machine.
inline void use_c_locale_and_utc() {
  setenv("TZ", "UTC", 1);
  tzset();
  setlocale(LC_ALL, "C");
}

// The processor time the calling thread has used, in seconds: the measure of
// CPU work that other processes on a busy machine do not stretch, as they
// stretch the wall clock.
inline double thread_cpu_seconds() {
  struct timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// How many times more processor time a run over the large input takes than
// one over the small input. run(size) does its work and returns the
// seconds it measured (with thread_cpu_seconds, around the work alone).
// The sizes run in alternating rounds and the fastest run of each counts,
// so that the swings of a busy machine's caches and clock decide neither.
template <class Run>
double cost_ratio(Run run, int small, int large, int rounds = 3) {
  double best_small = 1e9, best_large = 1e9;
  for (int i = 0; i < rounds; ++i) {
    best_small = std::min(best_small, run(small));
    best_large = std::min(best_large, run(large));
  }
  return best_large / std::max(best_small, 1e-6);
}

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &contents);

// The process's environment with changes: "NAME=VALUE" sets a variable,
// "NAME" alone removes it.
std::vector<std::string> environment_with(const std::vector<std::string> &changes);

// The names in a folder, sorted, one a line: what a failed write may not
// leave behind is seen by comparing two listings.
inline std::string dir_listing(const std::string &path) {
  std::vector<std::string> names;
  if (GDir *dir = g_dir_open(path.c_str(), 0, nullptr)) {
    while (const gchar *name = g_dir_read_name(dir)) names.push_back(name);
    g_dir_close(dir);
  }
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string &n : names) text += n + "\n";
  return text;
}

// Runs body in a forked child whose files cannot grow past limit bytes,
// with SIGXFSZ ignored so that a write past the limit fails with EFBIG as
// on a full device: the child's exit status, the result of body (0 to
// 255), or -1 when the child did not exit by itself.
inline int in_child_with_file_limit(rlim_t limit, const std::function<int()> &body) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(254);
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Routes log messages through the captures (the test mains call it).
void install_log_handler();

}  // namespace vorla_test

#endif
