// The screen update and the selection, drawn through the tests' own
// drawing callbacks into a grid that stands for the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "stream-gen.h"
#include "term-fixture.h"
#include "test-support.h"
#include "window-stub.h"

using yvt_test::Term;
using yvt_test::Window;

namespace {

// What the window must show for a model cell.
uint32_t expected_drawn(VtCell cell) {
  uint32_t a = cell & VTATTR_MASK;
  if (a & VTATTR_CONCEALED) {
    uint32_t fg = (a & VTATTR_FORECOLOURM) >> VTATTR_FORECOLOURB;
    uint32_t bg = (a & VTATTR_BACKCOLOURM) >> VTATTR_BACKCOLOURB;
    if (a & VTATTR_REVERSE)
      a = (a & ~VTATTR_BACKCOLOURM) | (fg << VTATTR_BACKCOLOURB);
    else
      a = (a & ~VTATTR_FORECOLOURM) | (bg << VTATTR_FORECOLOURB);
  }
  unsigned int c = cell & 0xFF;
  return a | ((c == 0 || c == 9) ? ' ' : c);
}

class Update : public ::testing::Test {
 protected:
  explicit Update(int cols = 20, int rows = 5) : w_(cols, rows), t_(cols, rows, &w_) {
    w_.vx = t_.vx();
  }

  void update(int type = 0) { vt_update(t_.vx(), type); }

  // Every window cell against the line the view shows at its row. Blank
  // cells compare by background only: a blit fills in the background.
  ::testing::AssertionResult window_matches_model() {
    VtTerminalState *vt = t_.vt();
    for (int r = 0; r < vt->height; r++) {
      int abs_row = r + vt->scrollback_offset;
      VtScreenLine *l = abs_row < 0 ? vt_list_index(&vt->scrollback, abs_row)
                                    : vt_list_index(&vt->lines, abs_row);
      for (int x = 0; x < vt->width; x++) {
        uint32_t want =
            expected_drawn(x < l->width ? l->cells[x] : (l->cells[l->width - 1] & VTATTR_MASK));
        uint32_t got = w_.at(x, r);
        bool blank = (want & 0xFF) == ' ' && (got & 0xFF) == ' ';
        uint32_t mask = blank ? VTATTR_BACKCOLOURM : 0xFFFFFFFFu;
        if ((want & mask) != (got & mask))
          return ::testing::AssertionFailure() << "row " << r << " col " << x << ": window "
                                               << std::hex << got << ", model " << want;
      }
    }
    return ::testing::AssertionSuccess();
  }

  std::string selection() {
    int len = -1;
    char *text = vt_get_selection(t_.vx(), &len);
    return text ? std::string(text, static_cast<size_t>(len)) : "<null>";
  }

  void select(int sx, int sy, int ex, int ey, int type) {
    VtxState *vx = t_.vx();
    vx->selstartx = sx;
    vx->selstarty = sy;
    vx->selendx = ex;
    vx->selendy = ey;
    vx->selection_type = type;
    vt_fix_selection(vx);
  }

  Window w_;
  Term t_;
};

TEST_F(Update, WindowFollowsRandomStreamsAndViewScrolling) {
  for (uint32_t seed = 1; seed <= 40; seed++) {
    yvt_test::StreamGen gen(seed, 20, 5);
    std::mt19937 rng(seed);
    vt_reset_terminal(t_.vt(), 1);
    t_.feed("\033[r\033[?47l");
    for (int chunk = 0; chunk < 30; chunk++) {
      t_.feed(gen.rich(8));
      VtTerminalState *vt = t_.vt();
      // Now and then the view scrolls back or forward, as the scrollbar
      // makes it.
      if (rng() % 4 == 0) {
        int lines = vt->scrollback_lines;
        vt->scrollback_offset =
            lines ? -static_cast<int>(rng() % static_cast<unsigned>(lines + 1)) : 0;
        update(2);
      } else {
        update(0);
      }
      ASSERT_TRUE(window_matches_model()) << "seed " << seed << " chunk " << chunk;
    }
  }
}

TEST_F(Update, UnchangedEndsAreNotDrawn) {
  t_.feed("abcdef");
  update();
  w_.clear_log();
  t_.feed("\033[3GX");
  update();
  ASSERT_EQ(w_.draws.size(), 1u);
  EXPECT_EQ(w_.draws[0].col, 2);
  EXPECT_EQ(w_.draws[0].text, "X");
}

TEST_F(Update, OneCallPerAttributeRun) {
  t_.feed("ab\033[31mcd\033[0mef");
  update();
  ASSERT_EQ(w_.draws.size(), 3u);
  EXPECT_EQ(w_.draws[0].text, "ab");
  EXPECT_EQ(w_.draws[1].text, "cd");
  EXPECT_EQ(w_.draws[1].attr, 0x00310000u);
  EXPECT_EQ(w_.draws[2].col, 4);
  EXPECT_EQ(w_.draws[2].text, "ef");
  EXPECT_TRUE(w_.draws[0].blank_run);
}

TEST_F(Update, BlankRunOnlyOverBlankCells) {
  t_.feed("abc");
  update();
  w_.clear_log();
  t_.feed("\rxyz");
  update();
  ASSERT_EQ(w_.draws.size(), 1u);
  EXPECT_FALSE(w_.draws[0].blank_run);
  w_.clear_log();
  t_.feed("\033[42m uv");
  update();
  ASSERT_EQ(w_.draws.size(), 1u);
  EXPECT_FALSE(w_.draws[0].blank_run);  // another background
}

TEST_F(Update, ScrollingOutputBlitsInsteadOfRedrawing) {
  t_.feed("1\r\n2\r\n3\r\n4\r\n5");
  update();
  w_.clear_log();
  t_.feed("\r\n6");
  update();
  ASSERT_EQ(w_.scrolls.size(), 1u);
  EXPECT_EQ(w_.scrolls[0].first, 0);
  EXPECT_EQ(w_.scrolls[0].count, 4);
  EXPECT_EQ(w_.scrolls[0].offset, 1);
  EXPECT_EQ(w_.scrolls[0].fill, 17);
  ASSERT_EQ(w_.draws.size(), 1u);
  EXPECT_EQ(w_.draws[0].row, 4);
  EXPECT_TRUE(window_matches_model());
}

TEST_F(Update, ScrollingViewBackBlitsDownAndDrawsNewTopRow) {
  for (int i = 0; i < 12; i++) t_.feed(std::to_string(i) + "\r\n");
  update();
  w_.clear_log();
  t_.vt()->scrollback_offset = -1;
  update(2);
  ASSERT_EQ(w_.scrolls.size(), 1u);
  EXPECT_EQ(w_.scrolls[0].first, 1);
  EXPECT_EQ(w_.scrolls[0].count, 4);
  EXPECT_EQ(w_.scrolls[0].offset, -1);
  for (const auto &d : w_.draws) EXPECT_EQ(d.row, 0);
  EXPECT_FALSE(w_.draws.empty());
  EXPECT_TRUE(window_matches_model());
}

// Switching screens marks every line for a redraw where it is shown; with
// the view scrolled back that is below its screen row, and a scroll made
// from the screen row would blank the scrollback line above it.
TEST_F(Update, ScreenSwitchWhileScrolledBackRedrawsInPlace) {
  for (int i = 0; i < 12; i++) t_.feed(std::to_string(i) + "\r\n");
  update();
  t_.vt()->scrollback_offset = -2;
  update(2);
  ASSERT_TRUE(window_matches_model());
  for (const char *seq : {"\033[?47hALT", "\033[?47l"}) {
    w_.clear_log();
    t_.feed(seq);
    update();
    EXPECT_TRUE(w_.scrolls.empty()) << seq;
    EXPECT_TRUE(window_matches_model()) << seq;
  }
}

// Screen lines below a scrolled-back view are not on the window; when
// output scrolls them into view they are drawn, not taken for lines that
// are in place already.
TEST_F(Update, LinesBelowScrolledBackViewAreDrawnWhenTheyComeIntoView) {
  for (int i = 0; i < 12; i++) t_.feed(std::to_string(i) + "\r\n");
  t_.feed("\033[?47h\033[H\033[2Ja\r\nb\r\nc\r\nd\r\ne");
  update();
  t_.vt()->scrollback_offset = -2;
  update(2);
  ASSERT_TRUE(window_matches_model());
  // The alternate screen adds no scrollback: the view keeps its offset
  // while the screen's lines move up under it.
  for (int i = 0; i < 3; i++) {
    t_.feed("\033D");
    update();
    EXPECT_TRUE(window_matches_model()) << i;
  }
}

// A blit fills the rows it uncovers with plain blanks in one background
// colour; the back buffer must hold what the window shows there, or a
// reverse or underlined blank shown on such a row is taken as drawn.
TEST_F(Update, RowsUncoveredByABlitAreBlankInTheBackgroundOnly) {
  vt_resize(t_.vt(), 20, 5, 0, 0);
  for (int i = 0; i < 12; i++) t_.feed("\033[7m0123456789\033[m\r\n");
  t_.feed("\033[7m0123456789\033[m");
  // The reverse lines end in reverse blanks (character 0), on the screen
  // and in the scrollback.
  for (VtLineList *list : {&t_.vt()->lines, &t_.vt()->scrollback})
    for (VtScreenLine *l = list->head; l->next != NULL; l = l->next)
      if (l->cells[0] & VTATTR_REVERSE) {
        std::fill(l->cells + 10, l->cells + 20, VTATTR_DEFAULT | VTATTR_REVERSE);
        l->cells[l->width] = 0xFFFFFFFFu;  // no longer one fill throughout
        l->modcount = l->width;
      }
  update(3);
  vt_update_rect(t_.vx(), 0, 0, 20, 4);
  t_.vt()->scrollback_offset = -4;
  update(2);
  ASSERT_FALSE(w_.scrolls.empty());
  EXPECT_TRUE(window_matches_model());
  for (int r = 0; r < 5; r++)
    EXPECT_TRUE(w_.at(15, r) & VTATTR_REVERSE) << "row " << r << std::hex << " " << w_.at(15, r);
}

TEST_F(Update, FullRedrawDrawsEveryRow) {
  t_.feed("x");
  update();
  w_.clear_log();
  update(1);
  EXPECT_TRUE(w_.scrolls.empty());
  std::vector<bool> rows(5, false);
  for (const auto &d : w_.draws) rows[static_cast<size_t>(d.row)] = true;
  EXPECT_EQ(rows, std::vector<bool>(5, true));
}

TEST_F(Update, RedrawAfterResize) {
  t_.feed("abcdefghijklmnopqrst\r\nline");
  update();
  vt_resize(t_.vt(), 10, 3, 80, 48);
  w_.resize(10, 3);
  update(3);
  EXPECT_TRUE(window_matches_model());
  vt_resize(t_.vt(), 30, 6, 240, 96);
  w_.resize(30, 6);
  update(3);
  EXPECT_TRUE(window_matches_model());
}

TEST_F(Update, RectangleRedrawsFromModel) {
  t_.feed("abcdef\r\nghijkl");
  update();
  w_.clear_log();
  vt_update_rect(t_.vx(), 1, 0, 3, 1);
  ASSERT_EQ(w_.draws.size(), 2u);
  EXPECT_EQ(w_.draws[0].text, "bc");
  EXPECT_EQ(w_.draws[1].text, "hi");
  EXPECT_EQ(w_.draws[1].row, 1);
  EXPECT_EQ(vt_get_attr_at(t_.vx(), 1, 1), 0x02110000u | 'h');
}

TEST_F(Update, PartialRedrawLeavesOtherChangesForTheUpdate) {
  t_.feed("abcdef");
  update();
  t_.feed("\rXYZ");
  vt_update_rect(t_.vx(), 0, 0, 1, 0);
  update();
  EXPECT_TRUE(window_matches_model());
}

TEST_F(Update, EraseFromPendingWrapIsDrawn) {
  t_.feed(std::string(20, 'a'));
  update();
  t_.feed("\033[1K");
  update();
  EXPECT_EQ(w_.at(0, 0) & 0xFF, static_cast<uint32_t>(' '));
  EXPECT_TRUE(window_matches_model());
}

TEST_F(Update, CursorDrawnInverseAndNotWhileScrolledBack) {
  t_.feed("a\033[31;42mb\033[D");
  update();
  w_.clear_log();
  vt_draw_cursor(t_.vx(), 1);
  ASSERT_EQ(w_.draws.size(), 1u);
  EXPECT_EQ(w_.draws[0].text, "b");
  EXPECT_EQ(w_.draws[0].attr, (2u << VTATTR_FORECOLOURB) | (1u << VTATTR_BACKCOLOURB));
  vt_draw_cursor(t_.vx(), 0);
  EXPECT_EQ(w_.draws[1].attr, 0x00220000u);

  for (int i = 0; i < 8; i++) t_.feed("\r\n");
  t_.vt()->scrollback_offset = -1;
  update(2);
  w_.clear_log();
  vt_draw_cursor(t_.vx(), 1);
  EXPECT_TRUE(w_.draws.empty());
}

// The cell under the cursor, once the cursor leaves it, shows as the rest
// of its row does: still highlighted when selected, still hidden when
// concealed.
TEST_F(Update, CursorOffRestoresTheCellAsItsRowShowsIt) {
  t_.feed("abc\033[8mx\033[D");
  update();
  VtxState *vx = t_.vx();
  vx->selected = 1;
  select(0, 0, 0, 0, VT_SELTYPE_LINE);
  vt_draw_selection(vx);
  ASSERT_TRUE(w_.at(3, 0) & VTATTR_REVERSE);
  vt_draw_cursor(vx, 1);
  vt_draw_cursor(vx, 0);
  uint32_t cell = w_.at(3, 0);
  EXPECT_TRUE(cell & VTATTR_REVERSE);
  EXPECT_EQ((cell & VTATTR_FORECOLOURM) >> VTATTR_FORECOLOURB,
            (cell & VTATTR_BACKCOLOURM) >> VTATTR_BACKCOLOURB);

  // Not selected, the concealed cell is drawn hidden all the same.
  vx->selected = 0;
  vt_draw_selection(vx);
  vt_draw_cursor(vx, 1);
  vt_draw_cursor(vx, 0);
  cell = w_.at(3, 0);
  EXPECT_FALSE(cell & VTATTR_REVERSE);
  EXPECT_EQ((cell & VTATTR_FORECOLOURM) >> VTATTR_FORECOLOURB,
            (cell & VTATTR_BACKCOLOURM) >> VTATTR_BACKCOLOURB);
}

// A highlight drawn or taken away on the cursor's row redraws the row under
// the cursor: the cursor is shown on top again afterwards.
TEST_F(Update, CursorStaysShownOverHighlightChangesOnItsRow) {
  t_.feed("foo bar");
  update();
  vt_cursor_state(&w_, 1);
  const uint32_t shown = w_.at(7, 0);
  ASSERT_NE(shown, VTATTR_DEFAULT | ' ');
  VtxState *vx = t_.vx();
  vx->selected = 1;
  select(0, 0, 3, 0, VT_SELTYPE_CHAR);
  const char *steps[] = {"drawn", "removed"};
  for (const char *step : steps) {
    vt_draw_selection(vx);
    EXPECT_EQ(w_.at(7, 0), shown) << step;
    EXPECT_EQ(w_.cursor, 1) << step;
    vx->selected = 0;
  }
  EXPECT_EQ(w_.at(0, 0), VTATTR_DEFAULT | 'f');
}

TEST_F(Update, SelectionShowsInvertedAndConcealedStaysHidden) {
  t_.feed("ab\033[8mcd");
  update();
  t_.vx()->selected = 1;
  select(1, 0, 4, 0, VT_SELTYPE_CHAR);
  vt_draw_selection(t_.vx());
  EXPECT_EQ(w_.at(0, 0) & VTATTR_REVERSE, 0u);
  EXPECT_EQ(w_.at(1, 0), VTATTR_DEFAULT | VTATTR_REVERSE | 'b');
  uint32_t concealed = w_.at(2, 0);
  EXPECT_TRUE(concealed & VTATTR_REVERSE);
  EXPECT_EQ((concealed & VTATTR_FORECOLOURM) >> VTATTR_FORECOLOURB,
            (concealed & VTATTR_BACKCOLOURM) >> VTATTR_BACKCOLOURB);
  // Exactly the cells from the start up to the end, which is not one of them.
  EXPECT_TRUE(w_.at(3, 0) & VTATTR_REVERSE);
  EXPECT_EQ(w_.at(4, 0) & VTATTR_REVERSE, 0u);
  EXPECT_EQ(w_.at(1, 1) & VTATTR_REVERSE, 0u);
  // Removing the highlight: the old points become the new before the
  // final redraw.
  t_.vx()->selected = 0;
  vt_draw_selection(t_.vx());
  EXPECT_EQ(w_.at(1, 0), VTATTR_DEFAULT | 'b');
}

// Removing the highlight (the points made equal to their old places,
// then drawn) clears every row of the selection, the middle ones too.
TEST_F(Update, RemovedHighlightLeavesNoRowInverted) {
  t_.feed("one\r\ntwo\r\nthree\r\nfour\r\nfive");
  update();
  VtxState *vx = t_.vx();
  vx->selected = 1;
  vx->selstartxold = vx->selendxold = 0;
  vx->selstartyold = vx->selendyold = 0;
  select(1, 0, 2, 3, VT_SELTYPE_CHAR);
  vt_draw_selection(vx);
  ASSERT_TRUE(w_.at(0, 2) & VTATTR_REVERSE);
  // The draw made the old points the new ones, as a removal wants them.
  vx->selected = 0;
  vt_draw_selection(vx);
  update();
  EXPECT_TRUE(window_matches_model());
}

TEST_F(Update, DoubleClickSelectsWords) {
  t_.feed("  foo-bar baz");
  select(3, 0, 3, 0, VT_SELTYPE_WORD);
  EXPECT_EQ(selection(), "foo");
  select(7, 0, 7, 0, VT_SELTYPE_WORD);
  EXPECT_EQ(selection(), "bar");
  vt_set_wordclass(t_.vx(), reinterpret_cast<const unsigned char *>("-a-z"));
  select(3, 0, 3, 0, VT_SELTYPE_WORD);
  EXPECT_EQ(selection(), "foo-bar");
  vt_set_wordclass(t_.vx(), nullptr);
  select(5, 0, 5, 0, VT_SELTYPE_WORD);  // on the '-': it ends to its right
  EXPECT_EQ(selection(), "");
}

TEST_F(Update, WordClassSpecs) {
  struct {
    const char *classes;
    std::vector<int> words, others;
  } cases[] = {
      {"a-z", {'a', 'm', 'z'}, {'A', '0', '-', '_'}},
      {"-a-c", {'-', 'a', 'c'}, {'d'}},
      {"x-", {'x', '-'}, {'y'}},
      {"_0-9", {'_', '0', '9'}, {'a'}},
  };
  for (const auto &c : cases) {
    vt_set_wordclass(t_.vx(), reinterpret_cast<const unsigned char *>(c.classes));
    for (int ch : c.words)
      EXPECT_TRUE((t_.vx()->wordclass[ch >> 3] >> (ch & 7)) & 1) << c.classes << " " << ch;
    for (int ch : c.others)
      EXPECT_FALSE((t_.vx()->wordclass[ch >> 3] >> (ch & 7)) & 1) << c.classes << " " << ch;
  }
}

TEST_F(Update, SelectionText) {
  t_.feed("hello world\r\nx\r\n\tx\r\nlast line");
  struct {
    int sx, sy, ex, ey, type;
    std::string text;
  } cases[] = {
      {0, 0, 5, 0, VT_SELTYPE_CHAR, "hello"},     // inside the text: no newline
      {6, 0, 15, 0, VT_SELTYPE_CHAR, "world\n"},  // past the text
      {5, 1, 0, 1, VT_SELTYPE_CHAR, "x\n"},       // start after the end, past the text
      {0, 1, 0, 1, VT_SELTYPE_CHAR, "x"},         // the only character, in column 0
      {0, 2, 10, 2, VT_SELTYPE_CHAR, "\tx\n"},    // tab, without the skipped columns
      {6, 0, 2, 1, VT_SELTYPE_CHAR, "world\nx\n"},
      {3, 1, 3, 1, VT_SELTYPE_LINE, "x\n"},
      {4, 3, 0, 0, VT_SELTYPE_LINE, "hello world\nx\n\tx\nlast line\n"},
      {1, 4, 1, 4, VT_SELTYPE_CHAR, "\n"},  // an empty row
  };
  for (const auto &c : cases) {
    select(c.sx, c.sy, c.ex, c.ey, c.type);
    EXPECT_EQ(selection(), c.text) << c.sx << "," << c.sy << " " << c.ex << "," << c.ey;
  }
}

// Line-drawing glyphs are held as codes below 32 (the "z" glyph as 27,
// ESC): in the text they are spaces, after a tab as anywhere else, so a
// paste cannot carry control codes the child never sent as text.
TEST_F(Update, SelectionGivesGlyphCodesAsSpacesAlsoAfterATab) {
  t_.feed("\033(0z\tz\033(B.");
  select(0, 0, 0, 0, VT_SELTYPE_LINE);
  EXPECT_EQ(selection(), " \t .\n");
}

TEST_F(Update, SelectionKeepsItsOrientation) {
  t_.feed("abcdef");
  select(4, 0, 1, 0, VT_SELTYPE_CHAR);
  EXPECT_GT(t_.vx()->selstartx, t_.vx()->selendx);
  EXPECT_EQ(selection(), "bcd");
}

TEST_F(Update, SelectionReachesIntoScrollback) {
  for (int i = 0; i < 8; i++) t_.feed("line" + std::to_string(i) + "\r\n");
  select(0, -2, 3, 0, VT_SELTYPE_CHAR);
  EXPECT_EQ(selection(), "line2\nline3\nlin");
  select(0, -100, 0, -100, VT_SELTYPE_LINE);
  EXPECT_EQ(t_.vx()->selstarty, -4);
  EXPECT_EQ(selection(), "line0\n");
}

TEST_F(Update, SelectionOfWideScrollbackAfterNarrowing) {
  std::string wide(20, 'w');
  for (int i = 0; i < 8; i++) t_.feed(wide + "\r\n");
  vt_resize(t_.vt(), 4, 5, 32, 80);
  // Full rows join without a newline, as wrapped text does.
  select(0, -3, 2, 0, VT_SELTYPE_CHAR);
  EXPECT_EQ(selection(), wide + wide + wide + "ww");
  EXPECT_EQ(t_.vx()->selection_size, 62);
  select(0, -4, 0, -1, VT_SELTYPE_LINE);
  EXPECT_EQ(selection(), wide + wide + wide + wide);
  vt_clear_selection(t_.vx());
  EXPECT_EQ(t_.vx()->selection_data, nullptr);
}

// Copying a selection finds each line of history once: a selection ten
// times longer costs about ten times as much, not a hundred (the lines are
// walked from the newest one for every row otherwise).
TEST_F(Update, SelectionCostGrowsWithItsLinesOnly) {
  const int small = 2000, large = 20000;
  vt_scrollback_set(t_.vt(), large + 10);
  for (int i = 0; i < large + 10; i++) t_.feed("line" + std::to_string(i) + "\r\n");
  auto timed = [this](int lines) {
    select(0, -lines, 0, 0, VT_SELTYPE_CHAR);
    double start = vorla_test::thread_cpu_seconds();
    std::string text = selection();
    double took = vorla_test::thread_cpu_seconds() - start;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), lines);
    return took;
  };
  double best_small = 1e9, best_large = 1e9;
  for (int round = 0; round < 5; round++) {
    best_small = std::min(best_small, timed(small));
    best_large = std::min(best_large, timed(large));
  }
  EXPECT_LE(best_large / best_small, 20.0)
      << small << " lines: " << best_small * 1e3 << " ms, " << large
      << " lines: " << best_large * 1e3 << " ms of CPU";
}

}  // namespace
