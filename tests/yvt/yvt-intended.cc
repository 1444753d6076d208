// Runs a program on a pty of its own and passes its output on to the
// terminal outside with this emulator's intended differences written out,
// so that the outside terminal (tmux in the vttest comparison) shows what
// this one should:
//   - a line feed, and an index (ESC D), also return to column 0: a
//     carriage return goes before each;
//   - tab stops are fixed every 8 columns: ESC H and ESC [ g are dropped;
//   - ESC # sequences (DECALN's screen of E's) do nothing: dropped;
//   - there is no 132-column mode, whose switch clears the screen:
//     ESC [ ? 3 h and ESC [ ? 3 l are dropped.
// Keys pass through unchanged. The pty takes the outside terminal's size;
// the outside terminal is raw meanwhile.
//
//   yvt-intended PROGRAM [ARGUMENT...]
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "yvt-subshell.h"

namespace {

bool write_all(int fd, const std::string &data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes out the intended differences in the output: each rule below
// makes the outside terminal do what this emulator does. An escape
// sequence is held until its last byte; the controls inside one are
// passed on at once, as terminals run them there.
class Intended {
 public:
  std::string pass(const char *data, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; i++) step(static_cast<unsigned char>(data[i]), &out);
    return out;
  }

 private:
  enum State { kGround, kEscape, kHash, kCsi };

  // Line feeds return to column 0.
  static void control(unsigned char c, std::string *out) {
    if (c == '\n') *out += '\r';
    *out += static_cast<char>(c);
  }

  void step(unsigned char c, std::string *out) {
    if (c == 033) {
      if (state_ != kGround) *out += held_;
      state_ = kEscape;
      held_ = "\033";
      return;
    }
    if (c < 0x20 && state_ != kGround) {
      control(c, out);
      return;
    }
    switch (state_) {
      case kGround: control(c, out); break;
      case kEscape:
        state_ = kGround;
        if (c == '[') {
          state_ = kCsi;
          held_ += '[';
        } else if (c == '#') {
          state_ = kHash;
        } else if (c == 'D') {
          *out += "\r\033D";    // index is a line feed too
        } else if (c != 'H') {  // no tab stops to set: they are fixed
          *out += held_ + static_cast<char>(c);
        }
        break;
      case kHash:
        // ESC # sequences (DECALN, the double-size lines) do nothing.
        state_ = kGround;
        break;
      case kCsi:
        held_ += static_cast<char>(c);
        if (c >= 0x40 && c <= 0x7E) {
          state_ = kGround;
          // No 132-column switch (which would clear the screen) and no
          // tab stops to clear.
          if (held_ != "\033[?3h" && held_ != "\033[?3l" && c != 'g') *out += held_;
        }
        break;
    }
  }

  State state_ = kGround;
  std::string held_;
};

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: yvt-intended PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  struct winsize size = {};
  ioctl(0, TIOCGWINSZ, &size);
  struct termios saved;
  bool outside_tty = tcgetattr(0, &saved) == 0;

  int master = -1;
  pid_t pid = forkpty(&master, nullptr, outside_tty ? &saved : nullptr, &size);
  if (pid < 0) {
    perror("yvt-intended: forkpty");
    return 1;
  }
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    perror("yvt-intended: exec");
    _exit(127);
  }
  if (outside_tty) {
    struct termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
  }

  Intended intended;
  char buffer[4096];
  for (;;) {
    struct pollfd fds[2] = {{master, POLLIN, 0}, {0, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      if (!write_all(1, intended.pass(buffer, static_cast<size_t>(n)))) break;
    }
    if (fds[1].revents & POLLIN) {
      ssize_t n = read(0, buffer, sizeof buffer);
      if (n <= 0) break;
      if (!write_all(master, std::string(buffer, static_cast<size_t>(n)))) break;
    }
  }
  if (outside_tty) tcsetattr(0, TCSANOW, &saved);
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
