// The emulator's speed, in two parts.
//
// Throughput: four streams (plain CRLF text, SGR-heavy listing output,
// cursor addressing and scroll regions) at 80x24 with 1000 lines of
// scrollback, against memcpy of the same chunks (the limit of anything
// that reads the bytes) and against libvterm with its screen layer. Every
// side gets the same bytes in 4096-byte chunks, as from a pty, and after
// each chunk brings its window up to date as a widget does: this emulator
// through vt_update, with drawing callbacks that write a grid standing
// for the window; libvterm through its damage, move-rect and
// scrollback-push callbacks: moves are blitted in a grid of its own, the
// damaged cells read back into it after each chunk, and pushed lines
// kept. The scroll-region stream writes lines of the plain text's
// lengths, so that its speed against plain text's is the cost of its
// scrolling (regions, reverse index, inserted and deleted lines); each
// stream's speed is compared with plain text's of the same round. After
// every run the two windows (character, bold, underline, reverse and
// colours of every cell) and the scrollback texts must be the same, or
// the program fails.
//
// Growth: 1 MB of ESC [ 999 L (and M, S, T) after a screenful of text, at
// 132x24, 132x200 and 300x300 with the default scrollback; the screen
// must be blank afterwards. Its cost has to grow with the rows, not with
// their square.
//
// The sides, and the sizes, run in alternating rounds of one run; each
// ratio is printed as median, minimum and maximum over the rounds. No X
// server is involved, so CPU time equals wall time and only wall time is
// shown.
//
//   yvt-bench [MEGABYTES [ROUNDS [throughput|growth]]]   (Release, -O2)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include <vterm.h>

#include "bench-spread.h"
#include "yvt-update.h"

using vorla_test::print_spread;
using vorla_test::spread_of;
using vorla_test::wall_seconds;

namespace {

constexpr size_t kChunk = 4096;
constexpr int kScrollback = 1000;

/* ------------------------------------------------------------ streams */

std::string plain_text(size_t size, std::mt19937 &rng) {
  std::string s;
  s.reserve(size + 100);
  while (s.size() < size) {
    int n = 40 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; i++) s += static_cast<char>(32 + rng() % 95);
    s += "\r\n";
  }
  return s;
}

std::string listing(size_t size, std::mt19937 &rng) {
  static const char *const colours[] = {"01;34", "01;32", "01;36", "00", "40;33;01", "01;35", "31"};
  std::string s;
  s.reserve(size + 200);
  while (s.size() < size) {
    for (int col = 0; col < 4; col++) {
      s += "\033[";
      s += colours[rng() % 7];
      s += "m";
      int n = 6 + static_cast<int>(rng() % 10);
      for (int i = 0; i < n; i++) s += static_cast<char>('a' + rng() % 26);
      s += "\033[0m  ";
    }
    s += "\r\n";
  }
  return s;
}

std::string addressing(size_t size, std::mt19937 &rng) {
  std::string s;
  s.reserve(size + 100);
  char seq[32];
  while (s.size() < size) {
    snprintf(seq, sizeof seq, "\033[%u;%uH", 1 + static_cast<unsigned>(rng() % 24),
             1 + static_cast<unsigned>(rng() % 70));
    s += seq;
    int n = 1 + static_cast<int>(rng() % 10);
    for (int i = 0; i < n; i++) s += static_cast<char>(32 + rng() % 95);
    if (rng() % 8 == 0) s += "\033[K";
  }
  return s;
}

std::string regions(size_t size, std::mt19937 &rng) {
  std::string s;
  s.reserve(size + 200);
  char seq[32];
  while (s.size() < size) {
    unsigned top = 1 + static_cast<unsigned>(rng() % 10);
    unsigned bottom = top + 5 + static_cast<unsigned>(rng() % 9);
    snprintf(seq, sizeof seq, "\033[%u;%ur\033[%u;1H", top, bottom, bottom);
    s += seq;
    for (int k = 0; k < 20; k++) {
      int n = 40 + static_cast<int>(rng() % 40);
      for (int i = 0; i < n; i++) s += static_cast<char>(32 + rng() % 95);
      s += "\r\n";
      if (rng() % 6 == 0) s += "\033M\033M\033[2L\033[M";
    }
  }
  s += "\033[r";
  return s;
}

// A screenful of text, then the cursor home and a megabyte of one
// sequence with a huge count.
std::string huge_counts(char final, int cols, int rows, size_t size) {
  std::string s;
  for (int r = 0; r < rows; r++) {
    s += "\033[" + std::to_string(r + 1) + ";1H";
    for (int x = 0; x < cols; x++) s += static_cast<char>('a' + (r + x) % 26);
  }
  s += "\033[H";
  std::string seq = std::string("\033[999") + final;
  while (s.size() < size) s += seq;
  return s;
}

/* ------------------------------------------------- the two windows */

// A cell as the window shows it: character, flags, foreground and
// background; a blank shows only the colour it is filled with.
constexpr unsigned kBold = 1, kUnderline = 2, kReverse = 4;

uint32_t shown(unsigned ch, unsigned flags, unsigned fg, unsigned bg) {
  if (ch == 0 || ch == 9 || ch == ' ') return ' ' | (((flags & kReverse) ? fg : bg) << 24);
  return (ch & 0xFF) | (flags << 8) | (fg << 16) | (bg << 24);
}

struct Grid {
  int cols = 0, rows = 0;
  std::vector<uint32_t> cells;
  std::vector<uint8_t> damaged;  // cells to read back, for libvterm's window

  void reset(int c, int r) {
    cols = c;
    rows = r;
    cells.assign(static_cast<size_t>(c * r), shown(' ', 0, 16, 17));
    damaged.assign(cells.size(), 0);
  }
  uint32_t &at(int x, int y) { return cells[static_cast<size_t>(y * cols + x)]; }
  // Moves the rectangle of n rows and w columns at (sc, sr) to (dc, dr),
  // as a blit does, with the marks of damage that are still to be read.
  void move(int dr, int dc, int sr, int sc, int n, int w) {
    auto rows_of = [&](auto &v) {
      for (int k = 0; k < n; k++) {
        int r = dr > sr ? n - 1 - k : k;
        memmove(&v[static_cast<size_t>((dr + r) * cols + dc)],
                &v[static_cast<size_t>((sr + r) * cols + sc)],
                sizeof(v[0]) * static_cast<size_t>(w));
      }
    };
    rows_of(cells);
    rows_of(damaged);
  }
  int blank_cells() const {
    int n = 0;
    for (uint32_t c : cells) n += (c & 0xFF) == ' ';
    return n;
  }
};

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// This emulator's drawing callbacks: the window is the grid in user_data.
extern "C" {

int vt_cursor_state(void *, int) { return 0; }

void vt_draw_text(void *user_data, int col, int row, char *text, int len, uint32_t attr) {
  auto *g = static_cast<Grid *>(user_data);
  if (g == nullptr || row < 0 || row >= g->rows) return;
  unsigned flags = ((attr & VTATTR_BOLD) ? kBold : 0) |
                   ((attr & VTATTR_UNDERLINE) ? kUnderline : 0) |
                   ((attr & VTATTR_REVERSE) ? kReverse : 0);
  unsigned fg = (attr & VTATTR_FORECOLOURM) >> VTATTR_FORECOLOURB;
  unsigned bg = (attr & VTATTR_BACKCOLOURM) >> VTATTR_BACKCOLOURB;
  for (int i = 0; i < len && col + i < g->cols; i++)
    g->at(col + i, row) = shown(static_cast<unsigned char>(text[i]), flags, fg, bg);
}

void vt_scroll_area(void *user_data, int first, int count, int offset, int fill) {
  auto *g = static_cast<Grid *>(user_data);
  if (g == nullptr) return;
  g->move(first, 0, first + offset, 0, count, g->cols);
  int from = offset > 0 ? first + count : first + offset;
  int to = offset > 0 ? first + count + offset : first;
  for (int r = from; r < to; r++)
    for (int x = 0; x < g->cols; x++) g->at(x, r) = shown(' ', 0, 0, static_cast<unsigned>(fill));
}
}

namespace {

/* ---------------------------------------------------------- the sides */

// This emulator, brought up to date after each chunk. Drawn, its window
// is a grid; otherwise the update's drawing callbacks draw nothing (as a
// terminal without a window), which leaves the emulator's own work.
class YvtSide {
 public:
  YvtSide(int cols, int rows, int scrollback, bool drawn = true) {
    window_.reset(cols, rows);
    vx_ = vtx_new(cols, rows, drawn ? &window_ : nullptr);
    if (scrollback >= 0) vt_scrollback_set(&vx_->vt, scrollback);
  }
  ~YvtSide() { vtx_destroy(vx_); }
  YvtSide(const YvtSide &) = delete;
  YvtSide &operator=(const YvtSide &) = delete;

  void feed(const char *data, size_t n) {
    vt_parse_vt(&vx_->vt, data, static_cast<int>(n));
    vt_update(vx_, 0);
  }
  const Grid &window() const { return window_; }
  std::vector<std::string> scrollback() const {
    std::vector<std::string> out;
    for (VtScreenLine *l = vx_->vt.scrollback.head; l->next != nullptr; l = l->next) {
      std::string text;
      for (int x = 0; x < l->width; x++) {
        unsigned c = l->cells[x] & 0xFF;
        text += (c == 0 || c == 9) ? ' ' : static_cast<char>(c);
      }
      out.push_back(trimmed(text));
    }
    return out;
  }
  std::vector<VtCell> screen() const {
    std::vector<VtCell> out;
    for (VtScreenLine *l = vx_->vt.lines.head; l->next != nullptr; l = l->next)
      out.insert(out.end(), l->cells, l->cells + l->width);
    return out;
  }
  // Cells of the screen model that hold a character.
  int written_cells() const {
    int n = 0;
    for (VtScreenLine *l = vx_->vt.lines.head; l->next != nullptr; l = l->next)
      for (int x = 0; x < l->width; x++) n += (l->cells[x] & 0xFF) != 0;
    return n;
  }

 private:
  Grid window_;
  VtxState *vx_ = nullptr;
};

class VtermSide {
 public:
  VtermSide(int cols, int rows, int scrollback) : scrollback_max_(static_cast<size_t>(scrollback)) {
    window_.reset(cols, rows);
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 0);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = {
        damage, moverect, nullptr, nullptr, nullptr, nullptr, push_line, nullptr,
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Damage merged by row, and every move-rect blitted when it comes:
    // libvterm's merging of scrolls (VTERM_DAMAGE_SCROLL) reports wrong
    // moves when one chunk inserts and deletes lines in the same region.
    vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_ROW);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermSide() { vterm_free(vt_); }
  VtermSide(const VtermSide &) = delete;
  VtermSide &operator=(const VtermSide &) = delete;

  void feed(const char *data, size_t n) {
    vterm_input_write(vt_, data, n);
    vterm_screen_flush_damage(screen_);
    read_back();
  }
  const Grid &window() const { return window_; }
  std::vector<std::string> scrollback() const {
    std::vector<std::string> out;
    size_t n = std::min(pushed_, scrollback_max_);
    for (size_t i = pushed_ - n; i < pushed_; i++) {
      const std::vector<VTermScreenCell> &line = ring_[i % scrollback_max_];
      std::string text;
      for (const VTermScreenCell &c : line)
        text += c.chars[0] ? static_cast<char>(c.chars[0]) : ' ';
      out.push_back(trimmed(text));
    }
    return out;
  }

 private:
  static unsigned colour(const VTermColor &c, unsigned fallback) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return fallback;
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : 255;
  }
  // The damaged cells are read back after the flush, as a widget draws
  // the area that it has been told to repaint.
  static int damage(VTermRect rect, void *user) {
    auto *self = static_cast<VtermSide *>(user);
    for (int r = rect.start_row; r < rect.end_row; r++)
      for (int x = rect.start_col; x < rect.end_col; x++)
        self->window_.damaged[static_cast<size_t>(r * self->window_.cols + x)] = 1;
    return 1;
  }
  void read_back() {
    VTermScreenCell cell;
    for (int r = 0; r < window_.rows; r++)
      for (int x = 0; x < window_.cols; x++) {
        uint8_t &mark = window_.damaged[static_cast<size_t>(r * window_.cols + x)];
        if (!mark) continue;
        mark = 0;
        vterm_screen_get_cell(screen_, VTermPos{r, x}, &cell);
        unsigned flags = (cell.attrs.bold ? kBold : 0) | (cell.attrs.underline ? kUnderline : 0) |
                         (cell.attrs.reverse ? kReverse : 0);
        window_.at(x, r) = shown(cell.chars[0], flags, colour(cell.fg, 16), colour(cell.bg, 17));
      }
  }
  static int moverect(VTermRect dest, VTermRect src, void *user) {
    auto *self = static_cast<VtermSide *>(user);
    self->window_.move(dest.start_row, dest.start_col, src.start_row, src.start_col,
                       src.end_row - src.start_row, src.end_col - src.start_col);
    return 1;
  }
  static int push_line(int cols, const VTermScreenCell *cells, void *user) {
    auto *self = static_cast<VtermSide *>(user);
    if (self->scrollback_max_ == 0) return 1;
    if (self->ring_.size() < self->scrollback_max_) self->ring_.resize(self->scrollback_max_);
    self->ring_[self->pushed_ % self->scrollback_max_].assign(cells, cells + cols);
    self->pushed_++;
    return 1;
  }

  Grid window_;
  VTerm *vt_ = nullptr;
  VTermScreen *screen_ = nullptr;
  size_t scrollback_max_;
  std::vector<std::vector<VTermScreenCell>> ring_;
  size_t pushed_ = 0;
};

template <class Side>
double timed_feed(Side &side, const std::string &bytes) {
  double start = wall_seconds();
  for (size_t i = 0; i < bytes.size(); i += kChunk)
    side.feed(bytes.data() + i, std::min(kChunk, bytes.size() - i));
  return wall_seconds() - start;
}

double timed_memcpy(const std::string &bytes) {
  static char buffer[kChunk];
  double start = wall_seconds();
  for (size_t i = 0; i < bytes.size(); i += kChunk) {
    memcpy(buffer, bytes.data() + i, std::min(kChunk, bytes.size() - i));
    // The copy must happen: the buffer is taken to be read.
    asm volatile("" : : "r"(buffer) : "memory");
  }
  return wall_seconds() - start;
}

// The first difference of the two windows, or "" when they are the same.
std::string window_difference(const Grid &a, const Grid &b) {
  for (int r = 0; r < a.rows; r++)
    for (int x = 0; x < a.cols; x++) {
      uint32_t ca = a.cells[static_cast<size_t>(r * a.cols + x)];
      uint32_t cb = b.cells[static_cast<size_t>(r * b.cols + x)];
      if (ca != cb) {
        char text[96];
        snprintf(text, sizeof text, "row %d column %d: yvt %08x, libvterm %08x", r, x, ca, cb);
        return text;
      }
    }
  return "";
}

/* ------------------------------------------------------------ the runs */

bool throughput(size_t megabytes, int rounds) {
  size_t size = megabytes * 1000 * 1000;
  std::mt19937 rng(7);
  struct Stream {
    const char *name;
    std::string bytes;
    std::vector<double> of_memcpy, over_vterm, core_mb, drawn_mb, vterm_mb, memcpy_mb, of_plain;
  } streams[] = {
      {"plain CRLF text", plain_text(size, rng), {}, {}, {}, {}, {}, {}, {}},
      {"SGR-heavy listing", listing(size, rng), {}, {}, {}, {}, {}, {}, {}},
      {"cursor addressing", addressing(size, rng), {}, {}, {}, {}, {}, {}, {}},
      {"scroll regions", regions(size, rng), {}, {}, {}, {}, {}, {}, {}},
  };
  printf(
      "throughput: %zu MB per stream in %zu-byte chunks, 80x24, %d lines of scrollback, %d "
      "rounds\n",
      megabytes, kChunk, kScrollback, rounds);
  printf(
      "  memcpy: the chunks copied; yvt: parse and update, the drawing callbacks drawing "
      "nothing;\n  yvt and libvterm drawn: each into a window grid, which must be the same\n");
  bool same = true;
  for (int round = 0; round < rounds; round++) {
    for (Stream &s : streams) {
      double t_core = 0, t_drawn = 0, t_vterm = 0, t_memcpy = 0;
      YvtSide core(80, 24, kScrollback, false);
      YvtSide drawn(80, 24, kScrollback);
      VtermSide theirs(80, 24, kScrollback);
      // The order of the four sides turns every round.
      for (int k = 0; k < 4; k++) {
        switch ((round + k) % 4) {
          case 0: t_core = timed_feed(core, s.bytes); break;
          case 1: t_drawn = timed_feed(drawn, s.bytes); break;
          case 2: t_vterm = timed_feed(theirs, s.bytes); break;
          default: t_memcpy = timed_memcpy(s.bytes); break;
        }
      }
      std::string diff = window_difference(drawn.window(), theirs.window());
      if (diff.empty() && drawn.scrollback() != theirs.scrollback())
        diff = "the scrollback differs";
      if (diff.empty() &&
          (core.screen() != drawn.screen() || core.scrollback() != drawn.scrollback()))
        diff = "this emulator's screens differ with and without drawing";
      if (!diff.empty()) {
        fprintf(stderr, "yvt-bench: %s, round %d: the windows differ: %s\n", s.name, round,
                diff.c_str());
        same = false;
      }
      double mb = static_cast<double>(s.bytes.size()) / 1e6;
      s.of_memcpy.push_back(100.0 * t_memcpy / t_core);
      s.over_vterm.push_back(t_vterm / t_drawn);
      s.core_mb.push_back(mb / t_core);
      s.drawn_mb.push_back(mb / t_drawn);
      s.vterm_mb.push_back(mb / t_vterm);
      s.memcpy_mb.push_back(mb / t_memcpy);
    }
    // Each stream's speed against plain text's of the same round.
    for (Stream &s : streams) s.of_plain.push_back(s.core_mb.back() / streams[0].core_mb.back());
  }
  for (Stream &s : streams) {
    printf("%s\n", s.name);
    print_spread("memcpy MB/s", s.memcpy_mb, "%.0f");
    print_spread("yvt MB/s", s.core_mb, "%.1f");
    print_spread("yvt speed, % of memcpy's", s.of_memcpy, "%.2f%%");
    print_spread("yvt drawn MB/s", s.drawn_mb, "%.1f");
    print_spread("libvterm drawn MB/s", s.vterm_mb, "%.1f");
    print_spread("yvt drawn speed / libvterm drawn", s.over_vterm, "%.2f");
  }
  double plain = spread_of(streams[0].of_memcpy).median;
  printf("target: plain text at >= 3%% of memcpy's speed: %s (median %.2f%%)\n",
         plain >= 3.0 ? "met" : "missed", plain);
  double scrolls = spread_of(streams[3].of_plain).median;
  printf("target: scroll regions as fast as plain text: %s (median %.2f of its speed)\n",
         scrolls >= 1.0 ? "met" : "missed", scrolls);
  for (int i : {1, 2, 3}) {
    char what[64];
    snprintf(what, sizeof what, "%s / plain text (speed)", streams[i].name);
    print_spread(what, streams[i].of_plain, "%.2f");
  }
  return same;
}

bool growth(int rounds) {
  struct Size {
    int cols, rows;
  } const sizes[] = {{132, 24}, {132, 200}, {300, 300}};
  const size_t size = 1000 * 1000;
  printf("growth: 1 MB of ESC [ 999 x after a screenful of text, default scrollback, %d rounds\n",
         rounds);
  bool same = true;
  bool linear = true;
  for (char final : {'L', 'M', 'S', 'T'}) {
    std::vector<double> seconds[3], ratio[3];
    std::string bytes[3];
    for (int i = 0; i < 3; i++) bytes[i] = huge_counts(final, sizes[i].cols, sizes[i].rows, size);
    for (int round = 0; round < rounds; round++) {
      double t[3] = {0, 0, 0};
      for (int k = 0; k < 3; k++) {
        int i = (round + k) % 3;
        YvtSide side(sizes[i].cols, sizes[i].rows, -1);
        t[i] = timed_feed(side, bytes[i]);
        if (side.written_cells() != 0 ||
            side.window().blank_cells() != sizes[i].cols * sizes[i].rows) {
          fprintf(stderr, "yvt-bench: ESC [ 999 %c at %dx%d: the screen is not blank\n", final,
                  sizes[i].cols, sizes[i].rows);
          same = false;
        }
        seconds[i].push_back(t[i]);
      }
      for (int i = 0; i < 3; i++) ratio[i].push_back(t[i] / t[0]);
    }
    printf("ESC [ 999 %c\n", final);
    for (int i = 0; i < 3; i++) {
      char what[64];
      snprintf(what, sizeof what, "%dx%d seconds", sizes[i].cols, sizes[i].rows);
      print_spread(what, seconds[i], "%.3f");
    }
    for (int i = 1; i < 3; i++) {
      char what[64];
      snprintf(what, sizeof what, "%dx%d / 132x24", sizes[i].cols, sizes[i].rows);
      print_spread(what, ratio[i], "%.1f");
    }
    if (spread_of(ratio[2]).median > 20) linear = false;
  }
  printf("target: 300x300 within 20x of 132x24 for every sequence: %s\n",
         linear ? "met" : "missed");
  return same;
}

}  // namespace

int main(int argc, char **argv) {
  size_t megabytes = argc > 1 ? strtoul(argv[1], nullptr, 10) : 50;
  int rounds = argc > 2 ? atoi(argv[2]) : 5;
  std::string part = argc > 3 ? argv[3] : "";
  if (megabytes == 0 || rounds <= 0 ||
      (!part.empty() && part != "throughput" && part != "growth")) {
    fprintf(stderr, "usage: yvt-bench [MEGABYTES [ROUNDS [throughput|growth]]]\n");
    return 2;
  }
  bool same = true;
  if (part != "growth") same = throughput(megabytes, rounds) && same;
  if (part != "throughput") same = growth(rounds) && same;
  return same ? 0 : 1;
}
