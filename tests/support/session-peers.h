// Child processes for the session tests: the test session manager, the
// test application, xsm and X servers, each with pipes to its standard
// input and output. Waiting for a line can keep the GTK main loop running,
// so a client inside the test process is served meanwhile.
#ifndef VORLA_SESSION_PEERS_H
#define VORLA_SESSION_PEERS_H

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "test-support.h"

namespace vorla_test {

// For a peer that is a program of ours: the sanitizer build's leak
// checker reads the same suppressions as the test programs do.
inline const std::string kLeakSuppressions =
    "LSAN_OPTIONS=suppressions=" VORLA_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";

class Peer {
 public:
  // env: "NAME=VALUE" sets, "NAME" alone removes a variable.
  Peer(const std::vector<std::string> &argv, const std::vector<std::string> &env = {},
       std::function<void()> pump = nullptr)
      : pump_(pump) {
    std::vector<std::string> envs = environment_with(env);
    std::vector<char *> av, ev;
    for (const auto &a : argv) av.push_back(const_cast<char *>(a.c_str()));
    av.push_back(nullptr);
    for (const auto &e : envs) ev.push_back(const_cast<char *>(e.c_str()));
    ev.push_back(nullptr);
    GError *error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, av.data(), ev.data(),
                                  GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH),
                                  nullptr, nullptr, &pid_, &in_, &out_, nullptr, &error)) {
      spawn_error_ = error->message;
      g_error_free(error);
      pid_ = 0;
      return;
    }
    fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
  }

  ~Peer() {
    close_input();
    if (pid_ && wait_exit(2000) == kStillRunning) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Peer(const Peer &) = delete;
  Peer &operator=(const Peer &) = delete;

  bool started() const { return pid_ != 0; }
  const std::string &spawn_error() const { return spawn_error_; }
  pid_t pid() const { return pid_; }

  void send(const std::string &line) {
    std::string l = line + "\n";
    if (in_ >= 0 && write(in_, l.data(), l.size()) < 0) close_input();
  }
  void close_input() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  // The next line at or after the reading position that starts with
  // prefix; the position moves past it. Empty (and the position stays)
  // when none came in time.
  std::string expect(const std::string &prefix, int timeout_ms = 5000) {
    gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    for (;;) {
      for (size_t i = cursor_; i < lines_.size(); ++i)
        if (lines_[i].compare(0, prefix.size(), prefix) == 0) {
          cursor_ = i + 1;
          return lines_[i];
        }
      if (g_get_monotonic_time() > end) return "";
      read_some(10);
    }
  }
  // Every line from the reading position up to the next one that starts
  // with prefix (which is not included); the position moves past that one.
  std::vector<std::string> lines_until(const std::string &prefix, int timeout_ms = 5000) {
    size_t from = cursor_;
    if (expect(prefix, timeout_ms).empty()) return {};
    return std::vector<std::string>(lines_.begin() + from, lines_.begin() + cursor_ - 1);
  }
  // Reads whatever comes within the time, then returns every line read so
  // far.
  const std::vector<std::string> &settle(int ms) {
    gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
    while (g_get_monotonic_time() < end) read_some(10);
    return lines_;
  }
  const std::vector<std::string> &lines() const { return lines_; }
  // Lines that start with prefix, from the reading position on.
  std::vector<std::string> remaining(const std::string &prefix) const {
    std::vector<std::string> r;
    for (size_t i = cursor_; i < lines_.size(); ++i)
      if (lines_[i].compare(0, prefix.size(), prefix) == 0) r.push_back(lines_[i]);
    return r;
  }

  static constexpr int kStillRunning = -1000;
  // The exit status, -signal when killed, kStillRunning after the time.
  int wait_exit(int timeout_ms) {
    if (!pid_) return status_;
    gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    for (;;) {
      int st = 0;
      pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        pid_ = 0;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
        read_some(0);
        return status_;
      }
      if (g_get_monotonic_time() > end) return kStillRunning;
      read_some(10);
    }
  }
  void signal(int sig) {
    if (pid_) kill(pid_, sig);
  }

 private:
  void read_some(int timeout_ms) {
    if (pump_) pump_();
    if (out_ < 0) {
      if (timeout_ms) g_usleep(timeout_ms * 1000);
      return;
    }
    struct pollfd p = {out_, POLLIN, 0};
    if (poll(&p, 1, pump_ ? std::min(timeout_ms, 2) : timeout_ms) <= 0) return;
    char buf[4096];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n == 0) {
      close(out_);
      out_ = -1;
      return;
    }
    if (n < 0) return;
    partial_.append(buf, n);
    size_t nl;
    while ((nl = partial_.find('\n')) != std::string::npos) {
      lines_.push_back(partial_.substr(0, nl));
      partial_.erase(0, nl + 1);
    }
  }

  std::function<void()> pump_;
  GPid pid_ = 0;
  int in_ = -1, out_ = -1;
  int status_ = kStillRunning;
  std::string spawn_error_, partial_;
  std::vector<std::string> lines_;
  size_t cursor_ = 0;
};

inline std::vector<std::string> split_values(const std::string &line) {
  std::vector<std::string> words;
  size_t start = 0, tab;
  while ((tab = line.find('\t', start)) != std::string::npos) {
    words.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  words.push_back(line.substr(start));
  return words;
}

// The test session manager (its path comes from the build, which builds it
// before every test that includes this header); address() is its local
// ICE address. It accepts only the clients that show the cookie of its
// own ICE authority: while it runs, ICEAUTHORITY names that authority for
// this process and the programs it starts. When it is gone, so are the
// authority and its folder, even after a SIGKILL.
class TestSessionManager : public Peer {
 public:
  explicit TestSessionManager(std::function<void()> pump = nullptr)
      : Peer({VORLA_TEST_SESSION_MANAGER}, {"ICEAUTHORITY"}, pump) {
    const char *old = getenv("ICEAUTHORITY");
    if (old) old_authority_ = old;
    had_authority_ = old != nullptr;
    std::string ready = expect("ready ");
    size_t blank = ready.find(' ', 6);
    if (blank == std::string::npos) return;
    address_ = ready.substr(6, blank - 6);
    authority_ = ready.substr(blank + 1);
    setenv("ICEAUTHORITY", authority_.c_str(), 1);
  }
  ~TestSessionManager() {
    close_input();
    if (wait_exit(2000) == kStillRunning) {
      signal(SIGKILL);
      wait_exit(2000);
    }
    if (had_authority_)
      setenv("ICEAUTHORITY", old_authority_.c_str(), 1);
    else
      unsetenv("ICEAUTHORITY");
    if (!authority_.empty()) {
      unlink(authority_.c_str());
      rmdir(authority_.substr(0, authority_.rfind('/')).c_str());
    }
  }
  const std::string &address() const { return address_; }
  // The ICE authority file with the manager's cookie.
  const std::string &authority() const { return authority_; }
  // The properties the client that registered last has set, as "NAME TYPE"
  // followed by its values.
  std::vector<std::vector<std::string>> properties() {
    send("props");
    std::vector<std::vector<std::string>> props;
    for (const auto &line : lines_until("end-props"))
      if (line.compare(0, 5, "prop ") == 0) props.push_back(split_values(line.substr(5)));
    return props;
  }
  std::vector<std::string> property(const std::string &name) {
    for (auto &p : properties())
      if (p[0].compare(0, name.size() + 1, name + " ") == 0) return p;
    return {};
  }

 private:
  std::string address_, authority_, old_authority_;
  bool had_authority_ = false;
};

}  // namespace vorla_test

#endif
