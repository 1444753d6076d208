// Processes for the ORB and naming tests: child processes whose standard
// output is read line by line, private X servers, and scratch folders. Each
// object ends what it started when it goes away.
#ifndef VORLA_TEST_ORB_PEERS_H
#define VORLA_TEST_ORB_PEERS_H

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test-support.h"

namespace vorla_test {

#define VORLA_ORB_PEER VORLA_BINARY_DIR "/tests/vorlorbgtk/vorlorbgtk-test-peer"

// A child process. env entries "NAME=VALUE" set a variable, "NAME" alone
// removes it. Standard output comes through a pipe; standard error is kept
// in a file that stderr_text() reads.
class Child {
 public:
  Child(const std::vector<std::string> &argv, const std::vector<std::string> &env = {}) {
    std::vector<std::string> envs = environment_with(env);
    char tmpl[] = "/tmp/vorla-child-err-XXXXXX";
    int err = mkstemp(tmpl);
    err_path_ = tmpl;
    int out[2];
    if (pipe(out) < 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(err, 2);
      close(out[0]);
      close(out[1]);
      close(err);
      std::vector<char *> av, ev;
      for (const auto &a : argv) av.push_back(const_cast<char *>(a.c_str()));
      av.push_back(nullptr);
      for (const auto &e : envs) ev.push_back(const_cast<char *>(e.c_str()));
      ev.push_back(nullptr);
      execvpe(av[0], av.data(), ev.data());
      _exit(127);
    }
    close(out[1]);
    close(err);
    out_ = out[0];
    fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    unlink(err_path_.c_str());
  }
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;

  pid_t pid() const { return pid_; }

  // The next line of standard output without its newline; false at the end
  // of the output or after timeout_ms.
  bool read_line(std::string *line, int timeout_ms = 10000) {
    gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    for (;;) {
      size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        *line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      if (eof_) return false;
      gint64 left = (end - g_get_monotonic_time()) / 1000;
      if (left <= 0) return false;
      struct pollfd p = {out_, POLLIN, 0};
      poll(&p, 1, int(left));
      char buf[4096];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n > 0) buffer_.append(buf, size_t(n));
      if (n == 0) eof_ = true;
    }
  }
  std::string read_line_or_empty(int timeout_ms = 10000) {
    std::string line;
    return read_line(&line, timeout_ms) ? line : std::string();
  }
  // Everything the child printed on standard output until it closed it.
  std::string rest_of_output(int timeout_ms = 10000) {
    std::string all, line;
    while (read_line(&line, timeout_ms)) all += line + "\n";
    return all + buffer_;
  }

  // The wait status, or -1 when the child is still running after timeout_ms.
  int wait_exit(int timeout_ms = 10000) {
    if (reaped_) return status_;
    gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    do {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
        return status_;
      }
      g_usleep(5000);
    } while (g_get_monotonic_time() < end);
    return -1;
  }
  // True when the child is still running after ms milliseconds.
  bool still_running_after(int ms) { return wait_exit(ms) == -1; }
  void signal(int sig) { kill(pid_, sig); }

  std::string stderr_text() const {
    gchar *text = nullptr;
    gsize len = 0;
    if (!g_file_get_contents(err_path_.c_str(), &text, &len, nullptr)) return std::string();
    std::string s(text, len);
    g_free(text);
    return s;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  bool eof_ = false;
  std::string buffer_;
  std::string err_path_;
};

// Runs a command to its end: its standard output, and its wait status.
struct RunResult {
  std::string out;
  std::string err;
  int status;
};
inline RunResult run(const std::vector<std::string> &argv, const std::vector<std::string> &env = {},
                     int timeout_ms = 20000) {
  Child c(argv, env);
  RunResult r;
  r.out = c.rest_of_output(timeout_ms);
  r.status = c.wait_exit(timeout_ms);
  r.err = c.stderr_text();
  return r;
}

inline std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

inline bool exited_with(int status, int code) {
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// A private Xvfb: no other test shares its root window.
class XServer {
 public:
  explicit XServer(const char *screen = "640x480x24") {
    int fds[2];
    if (pipe(fds) < 0) return;
    std::string fd = std::to_string(fds[1]);
    server_ = new Child({"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-screen", "0", screen});
    close(fds[1]);
    std::string number;
    char c;
    struct pollfd p = {fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~XServer() { delete server_; }
  XServer(const XServer &) = delete;
  XServer &operator=(const XServer &) = delete;

  // ":N", or empty when the server did not start.
  const std::string &name() const { return name_; }
  void kill_server() {
    server_->signal(SIGKILL);
    server_->wait_exit();
  }

 private:
  Child *server_ = nullptr;
  std::string name_;
};

// A fresh folder, removed with its content afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/vorla-orb-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~ScratchDir() {
    std::string cmd = "rm -rf '" + path_ + "'";
    if (system(cmd.c_str()) != 0) g_printerr("could not remove %s\n", path_.c_str());
  }
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vorla_test

#endif
