// The screen model: scrollback, alternate screen, resets and resizes.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "term-fixture.h"
#include "test-support.h"

using yvt_test::Term;

namespace {

// Prints lines "0" to "n-1", each on its own line, ending on the last.
std::string numbered(int n, int from = 0) {
  std::string out;
  for (int i = from; i < from + n; i++) out += (i > from ? "\r\n" : "") + std::to_string(i);
  return out;
}

TEST(ScreenModel, InitialState) {
  Term t(80, 24);
  VtTerminalState *vt = t.vt();
  EXPECT_EQ(vt->scroll_top, 0);
  EXPECT_EQ(vt->scroll_bottom, 23);
  EXPECT_EQ(vt->attr, VTATTR_DEFAULT);
  EXPECT_EQ(vt->child_pid, -1);
  EXPECT_EQ(vt->key_fd, -1);
  EXPECT_EQ(vt->scrollback_max, 50);
  EXPECT_EQ(vt->g0, nullptr);
  ASSERT_NE(vt->g1, nullptr);
  EXPECT_EQ(vt->g1[int('a')], 2);
  EXPECT_EQ(vt->g1[0xE0], 0xE0);
  EXPECT_EQ(vt->this_line, vt->lines.head);
  int row = 0;
  for (VtScreenLine *l = vt->lines_back.head; l->next; l = l->next, row++) {
    EXPECT_EQ(l->line, row);
    EXPECT_EQ(l->width, 80);
  }
  EXPECT_EQ(row, 24);
}

TEST(ScreenModel, NewLineIsBlankAndModified) {
  Term t(10, 2);
  t.feed("\033[1;31;44m");
  VtScreenLine *l = vt_newline(t.vt());
  EXPECT_EQ(l->modcount, 10);
  EXPECT_EQ(l->line, 0);
  EXPECT_EQ(l->cells[9], 0x00240000u);
  g_free(l);
}

TEST(ScreenModel, ScrollingAtTopOfScreenFillsScrollback) {
  Term t(20, 5);
  t.feed(numbered(8));
  EXPECT_EQ(t.vt()->scrollback_lines, 3);
  EXPECT_EQ(t.scrollback(0), "0");
  EXPECT_EQ(t.scrollback(-1), "2");
  EXPECT_EQ(t.row(0), "3");
}

TEST(ScreenModel, RegionNotAtTopAddsNoScrollback) {
  Term t(20, 5);
  t.feed("\033[2;5r\033[5;1H" + numbered(8));
  EXPECT_EQ(t.vt()->scrollback_lines, 0);
}

TEST(ScreenModel, AlternateScreenAddsNoScrollback) {
  Term t(20, 5);
  t.feed("\033[?47h" + numbered(8));
  EXPECT_EQ(t.vt()->scrollback_lines, 0);
}

TEST(ScreenModel, ScrollbackStopsAtItsLimit) {
  Term t(20, 5);
  vt_scrollback_set(t.vt(), 3);
  t.feed(numbered(12));
  EXPECT_EQ(t.vt()->scrollback_lines, 3);
  EXPECT_EQ(t.scrollback(0), "4");
  EXPECT_EQ(t.scrollback(-1), "6");
  vt_scrollback_set(t.vt(), 1);
  EXPECT_EQ(t.vt()->scrollback_lines, 1);
  EXPECT_EQ(t.scrollback(0), "6");
}

// The largest limit, as for a scrollback without one, still takes lines.
TEST(ScreenModel, LargestScrollbackLimitStillFills) {
  Term t(20, 5);
  vt_scrollback_set(t.vt(), INT_MAX);
  t.feed(numbered(8) + "\033[2S");
  EXPECT_EQ(t.vt()->scrollback_lines, 5);
  EXPECT_EQ(t.scrollback(-1), "4");
  EXPECT_EQ(t.row(0), "5");
}

TEST(ScreenModel, ScrolledBackViewKeepsItsText) {
  Term t(20, 5);
  vt_scrollback_set(t.vt(), 4);
  t.feed(numbered(7));  // two lines in the scrollback
  t.vt()->scrollback_offset = t.vt()->scrollback_old = -1;
  t.feed("\r\nx");  // a third
  EXPECT_EQ(t.vt()->scrollback_offset, -2);
  EXPECT_EQ(t.vt()->scrollback_old, -2);
  t.feed("\r\ny");  // the limit: the offset still follows
  EXPECT_EQ(t.vt()->scrollback_offset, -3);
  t.feed("\r\nz\r\nw");  // past the limit: the oldest line goes
  EXPECT_EQ(t.vt()->scrollback_lines, 4);
  EXPECT_EQ(t.vt()->scrollback_offset, -4);
  EXPECT_EQ(t.vt()->scrollback_old, -5);
  t.feed("\r\nv");  // the offset stops at the limit
  EXPECT_EQ(t.vt()->scrollback_offset, -4);
}

TEST(ScreenModel, AlternateScreenKeepsBothContents) {
  Term t(20, 3);
  t.feed("normal\033[?47h");
  EXPECT_EQ(t.row(0), "");
  t.feed("\033[Halt\033[?47l");
  EXPECT_EQ(t.row(0), "normal");
  t.feed("\033[?47h");
  EXPECT_EQ(t.row(0), "alt");
  for (VtScreenLine *l = t.vt()->lines.head; l->next; l = l->next) EXPECT_EQ(l->modcount, 20);
}

TEST(ScreenModel, HardResetShowsNormalScreenCleared) {
  Term t(20, 3);
  t.feed("normal\033[?47halt\033[31m\033[4h");
  vt_reset_terminal(t.vt(), 1);
  EXPECT_EQ(t.vt()->mode & VTMODE_ALTSCREEN, 0u);
  EXPECT_EQ(t.row(0), "");
  EXPECT_EQ(t.vt()->cursor_x, 0);
  EXPECT_EQ(t.vt()->attr, VTATTR_DEFAULT);
  EXPECT_EQ(t.vt()->mode, 0u);
  t.feed("\033[?47h");
  EXPECT_EQ(t.row(0), "      alt");
}

TEST(ScreenModel, SoftResetAndRestoreKeepAlternateScreenConsistent) {
  Term t(20, 3);
  t.feed("\0337\033[?47halt\033c\0338\033[?47l");
  EXPECT_EQ(t.row(0), "");
  EXPECT_EQ(t.vt()->mode & VTMODE_ALTSCREEN, 0u);
  t.feed("\033[?47h");
  EXPECT_EQ(t.row(0), "alt");
}

TEST(ScreenModel, ShrinkWithCursorOnTopRowDropsBottomLines) {
  Term t(20, 5);
  t.feed(numbered(5) + "\033[H");
  vt_resize(t.vt(), 20, 3, 160, 48);
  EXPECT_EQ(t.rows(3), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(t.vt()->scrollback_lines, 0);
  EXPECT_EQ(t.vt()->scroll_bottom, 2);
}

TEST(ScreenModel, ShrinkWithCursorLowerPushesTopLines) {
  Term t(20, 5);
  t.feed(numbered(5));
  vt_resize(t.vt(), 20, 3, 160, 48);
  EXPECT_EQ(t.rows(3), (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_EQ(t.vt()->scrollback_lines, 2);
  EXPECT_EQ(t.scrollback(-1), "1");
  EXPECT_EQ(t.vt()->cursor_y, 2);
  EXPECT_EQ(t.vt()->this_line, t.line(2));
}

TEST(ScreenModel, ShrinkOnAlternateScreenStillSavesNormalTop) {
  Term t(20, 4);
  t.feed(numbered(4) + "\033[?47h\033[4;1H");
  vt_resize(t.vt(), 20, 3, 160, 48);
  EXPECT_EQ(t.scrollback(-1), "0");
}

TEST(ScreenModel, GrowPullsScrollbackBack) {
  Term t(20, 3);
  t.feed(numbered(6));
  ASSERT_EQ(t.vt()->scrollback_lines, 3);
  vt_resize(t.vt(), 20, 5, 160, 80);
  EXPECT_EQ(t.rows(5), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(t.vt()->scrollback_lines, 1);
  EXPECT_EQ(t.vt()->cursor_y, 4);
  EXPECT_EQ(t.vt()->this_line, t.line(4));
}

// The lines that come back from the scrollback belong to the normal
// screen, also while the alternate one is displayed; the alternate screen
// gets blank lines above its text instead.
TEST(ScreenModel, GrowOnAlternateScreenReturnsScrollbackToNormalScreen) {
  Term t(20, 3);
  t.feed(numbered(6) + "\033[?47h\033[Halt\033[3;1H");
  vt_resize(t.vt(), 20, 5, 160, 80);
  EXPECT_EQ(t.rows(5), (std::vector<std::string>{"", "", "alt", "", ""}));
  EXPECT_EQ(t.vt()->cursor_y, 4);
  EXPECT_EQ(t.vt()->this_line, t.line(4));
  EXPECT_EQ(t.vt()->scrollback_lines, 1);
  t.feed("\033[?47l");
  EXPECT_EQ(t.rows(5), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(ScreenModel, GrowWithEmptyScrollbackAppendsLines) {
  Term t(20, 3);
  t.feed("a");
  vt_resize(t.vt(), 20, 5, 160, 80);
  EXPECT_EQ(t.row(0), "a");
  EXPECT_EQ(t.vt()->cursor_y, 0);
  EXPECT_EQ(t.vt()->scroll_bottom, 4);
}

TEST(ScreenModel, WidthChangeFillsWithLastCellAndKeepsScrollbackWidth) {
  Term t(4, 2);
  t.feed("\033[42mabcd\r\n\r\n");  // "abcd" into the scrollback
  t.feed("wxyz");
  vt_resize(t.vt(), 6, 2, 48, 32);
  VtScreenLine *l = t.line(1);
  EXPECT_EQ(l->width, 6);
  EXPECT_EQ(l->cells[4], 0x02020000u);
  EXPECT_EQ(vt_list_index(&t.vt()->scrollback, -1)->width, 4);
  EXPECT_EQ(t.vt()->cursor_x, 4);
  vt_resize(t.vt(), 2, 2, 16, 32);
  EXPECT_EQ(t.row(1), "wx");
  EXPECT_EQ(t.vt()->cursor_x, 1);
}

// A resize keeps a wrap that the last column's character left pending:
// the next character starts the next line instead of overwriting the
// last column.
TEST(ScreenModel, ResizeKeepsAPendingWrap) {
  const struct {
    int cols, rows;
    const char *first;
  } cases[] = {
      {20, 5, "aaaaaaaaaaaaaaaaaaaa"},  // only the height changes
      {20, 3, "aaaaaaaaaaaaaaaaaaaa"},  // the same size
      {10, 3, "aaaaaaaaaa"},            // narrower: the line is cut
  };
  for (const auto &c : cases) {
    Term t(20, 3);
    t.feed(std::string(20, 'a'));
    vt_resize(t.vt(), c.cols, c.rows, c.cols * 8, c.rows * 16);
    t.feed("b");
    EXPECT_EQ(t.rows(2), (std::vector<std::string>{c.first, "b"})) << c.cols << "x" << c.rows;
  }
}

// The saved cursor follows a change of width as the cursor does: a saved
// column past the new last column is restored onto the last column, not
// as a wrap no character asked for (which would put the next character on
// the row below, scrolling from the bottom row); a saved pending wrap
// stays one.
TEST(ScreenModel, RestoreAfterNarrowingKeepsTheCursorsRow) {
  const struct {
    const char *name, *before;
    int cols;
    std::vector<std::string> rows;
    int cursor_x;
  } cases[] = {
      {"past the new last column", "\033[3;16H", 10, {"above", "", "         X"}, 10},
      {"inside the new width", "\033[2;6H", 10, {"above", "     X", ""}, 6},
      {"a pending wrap", "\033[2;20Ha", 10, {"above", "", "X"}, 1},
  };
  for (const auto &c : cases) {
    Term t(20, 3);
    t.feed(std::string("above") + c.before + "\0337\033[H");
    vt_resize(t.vt(), c.cols, 3, c.cols * 8, 3 * 16);
    t.feed("\0338X");
    EXPECT_EQ(t.rows(3), c.rows) << c.name;
    EXPECT_EQ(t.vt()->cursor_x, c.cursor_x) << c.name;
  }
}

// A change of height that moves the text up or down moves the saved
// cursor with it, as it moves the cursor: a restore comes back to the
// line the cursor was saved on.
TEST(ScreenModel, RestoreAfterAHeightChangeFindsTheSavedLine) {
  const struct {
    const char *name;
    int rows, new_rows, saved_row;
  } cases[] = {
      {"top lines go to the scrollback", 6, 3, 0},
      {"scrollback lines come back", 3, 6, 3},
  };
  for (const auto &c : cases) {
    Term t(20, c.rows);
    t.feed(numbered(6) + "\r\033[A\033[A");
    t.feed("\r\033[C\0337\033[" + std::to_string(c.rows) + "H");
    vt_resize(t.vt(), 20, c.new_rows, 20 * 8, c.new_rows * 16);
    t.feed("\0338X");
    EXPECT_EQ(t.row(c.saved_row), "3X") << c.name;
  }
}

// A line that a huge count blanked and that was written since is blanked
// again by the next one, whatever wrote it.
TEST(ScreenModel, HugeLineCountsBlankWhatWasWrittenSinceTheLastBlank) {
  const struct {
    const char *name, *bytes;
  } writes[] = {
      {"text", "x"},
      {"a tab", "\t"},
      {"ECH in blue", "\033[44m\033[4X"},
      {"EL in blue", "\033[44m\033[K"},
      {"ICH in blue", "\033[44m\033[2@"},
      {"ED in blue", "\033[44m\033[J"},
  };
  const char *const finals = "LMST";
  for (const auto &w : writes)
    for (const char *f = finals; *f; f++) {
      std::string huge = std::string("\033[999") + *f;
      Term t(10, 4);
      t.feed("abc" + huge + "\033[2;1H" + w.bytes + "\033[0m\033[H" + huge);
      for (int r = 0; r < 4; r++)
        for (int x = 0; x < 10; x++)
          ASSERT_EQ(t.cell(x, r), 0x02110000u)
              << w.name << ", then ESC [ 999 " << *f << ": row " << r << " column " << x;
    }
}

// Seconds for a stream of a huge count at a size, the screen brought up to
// date after every 4096 bytes as the widget does; the best of three.
double seconds_for_huge_counts(int cols, int rows, const std::string &seq) {
  std::string bytes;
  while (bytes.size() < 100 * 1000) bytes += seq;
  double best = 1e30;
  for (int run = 0; run < 3; run++) {
    Term t(cols, rows);
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < bytes.size(); i += 4096) {
      t.feed(bytes.substr(i, 4096));
      vt_update(t.vx(), 0);
    }
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Inserting, deleting or scrolling a huge number of lines costs what the
// rows cost: a 300x300 screen has 28 times the cells of a 132x24 one and
// takes far less than 60 times as long, where a cost in the square of the
// rows would take hundreds of times as long.
TEST(ScreenModel, HugeLineCountsCostGrowsWithTheRowsNotTheirSquare) {
  for (const char *seq : {"\033[999L", "\033[999M", "\033[999S", "\033[999T"}) {
    double small = seconds_for_huge_counts(132, 24, seq);
    double large = seconds_for_huge_counts(300, 300, seq);
    EXPECT_LT(large, 60 * small + 0.05)
        << seq + 1 << ": " << small << " s against " << large << " s";
  }
}

TEST(ScreenModel, ResizeRefusesEmptySize) {
  vorla_test::LogCapture log;
  Term t(4, 2);
  vt_resize(t.vt(), 0, 2, 0, 0);
  EXPECT_TRUE(log.contains("assertion `width > 0 && height > 0' failed"));
  EXPECT_EQ(t.vt()->width, 4);
}

TEST(ScreenModel, ResizeTellsThePty) {
  Term t(4, 2);
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  t.vt()->child_fd = master;
  vt_resize(t.vt(), 30, 7, 240, 112);
  struct winsize ws = {};
  ASSERT_EQ(ioctl(master, TIOCGWINSZ, &ws), 0);
  EXPECT_EQ(ws.ws_col, 30);
  EXPECT_EQ(ws.ws_row, 7);
  EXPECT_EQ(ws.ws_xpixel, 240);
  t.vt()->child_fd = -1;
  close(master);
}

}  // namespace
