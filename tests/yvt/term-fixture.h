// A terminal for the tests: an emulator record with helpers to feed text
// and read rows, cells and the replies written to a real pipe.
#ifndef YVT_TEST_TERM_FIXTURE_H
#define YVT_TEST_TERM_FIXTURE_H

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "screen-text.h"
#include "yvt-update.h"

namespace yvt_test {

class Term {
 public:
  Term(int cols = 80, int rows = 24, void *user_data = nullptr)
      : vx_(vtx_new(cols, rows, user_data)) {}
  ~Term() {
    close_replies();
    vtx_destroy(vx_);
  }
  Term(const Term &) = delete;
  Term &operator=(const Term &) = delete;

  VtxState *vx() { return vx_; }
  VtTerminalState *vt() { return &vx_->vt; }

  void feed(const std::string &bytes) {
    vt_parse_vt(vt(), bytes.data(), static_cast<int>(bytes.size()));
  }

  VtScreenLine *line(int row) { return vt_list_index(&vt()->lines, row); }
  std::string row(int r) { return line_text(line(r)); }
  VtCell cell(int x, int y) { return line(y)->cells[x]; }
  std::vector<std::string> rows(int n) {
    std::vector<std::string> out;
    for (int r = 0; r < n; r++) out.push_back(row(r));
    return out;
  }
  // The scrollback line at n (-1 the newest).
  std::string scrollback(int n) {
    VtScreenLine *l = vt_list_index(&vt()->scrollback, n);
    return l && l->next ? line_text(l) : "<none>";
  }

  // Sends the terminal's replies into a pipe, readable with replies().
  void capture_replies() {
    int fds[2];
    if (pipe(fds) != 0) return;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    read_fd_ = fds[0];
    vt()->key_fd = fds[1];
  }
  std::string replies() {
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(read_fd_, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }

 private:
  void close_replies() {
    if (read_fd_ >= 0) {
      close(read_fd_);
      close(vt()->key_fd);
      vt()->key_fd = -1;
    }
  }
  VtxState *vx_;
  int read_fd_ = -1;
};

}  // namespace yvt_test

#endif
