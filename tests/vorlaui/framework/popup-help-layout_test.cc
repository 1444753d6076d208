// The arithmetic of the popup help window, without a display: strings are
// measured at 6 pixels a character.

#include "popup-help-layout.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

namespace {

namespace ph = vorla::popup_help;

int six_per_char(const std::string &s) {
  return 6 * static_cast<int>(g_utf8_strlen(s.c_str(), -1));
}

std::vector<std::string> texts(const ph::Layout &l) {
  std::vector<std::string> out;
  for (const auto &line : l.lines) out.push_back(line.paragraph_break ? "<break>" : line.text);
  return out;
}

TEST(PopupHelpLayout, LinesWrapAtSpacesToTheFirstLinesWidth) {
  struct {
    const char *text;
    int screen_width;
    std::vector<std::string> lines;
    int width;
  } rows[] = {
      // The short title fixes the wrap width at 5 characters.
      {"Title\nthe quick brown fox",
       1600,
       {"Title", "<break>", "the", "quick", "brown", "fox"},
       38},
      // A quarter of the screen is less than the title: 40 / 6 = 6 characters.
      {"A long title line\nab cd ef gh",
       160,
       {"A long", "title", "line", "<break>", "ab cd", "ef gh"},
       44},
      // An empty first piece does not fix the wrap width.
      {"\nhello world\nhi", 1600, {"", "<break>", "hello world", "<break>", "hi"}, 74},
      // A word wider than the wrap width widens it for the rest.
      {"ab\nlongestword\nxy zz qq",
       1600,
       {"ab", "<break>", "longestword", "<break>", "xy zz qq"},
       74},
      // A trailing newline adds nothing.
      {"one\n", 1600, {"one"}, 26},
      // Cuts fall between characters of a UTF-8 text.
      {"\xc3\xa9t\xc3\xa9\n\xc3\xa9t\xc3\xa9 d\xc3\xa9j\xc3\xa0",
       1600,
       {"\xc3\xa9t\xc3\xa9", "<break>", "\xc3\xa9t\xc3\xa9", "d\xc3\xa9j\xc3\xa0"},
       32},
  };
  for (const auto &row : rows) {
    ph::Layout l = ph::lay_out(row.text, six_per_char, row.screen_width);
    EXPECT_EQ(texts(l), row.lines) << row.text;
    EXPECT_EQ(l.width, row.width) << row.text;
  }
}

TEST(PopupHelpLayout, HeightCountsHalfLinesForBreaksAndIsAtLeastEight) {
  ph::Layout l = ph::lay_out("a\nb", six_per_char, 1600);
  // fh 12: gap 3; 8 - 3 + 15 + 7 + 15.
  EXPECT_EQ(ph::height_of(l, 12), 42);
  EXPECT_EQ(ph::line_gap(4), 2);
  EXPECT_EQ(ph::height_of(ph::Layout{}, 12), 8);
}

TEST(PopupHelpLayout, WindowStaysOnTheScreenAndGoesAboveNearTheBottom) {
  struct {
    int pointer_x, widget_y, widget_h, width, height;
    int x, y;
  } rows[] = {
      {500, 100, 20, 100, 50, 446, 124},    // centred under the pointer, below
      {10, 100, 20, 100, 50, 0, 124},       // pushed right to the edge
      {1590, 100, 20, 100, 50, 1500, 124},  // pushed left inside
      {500, 1150, 20, 100, 50, 446, 1096},  // above near the bottom
  };
  for (const auto &r : rows) {
    ph::Place p = ph::place(r.pointer_x, r.widget_y, r.widget_h, r.width, r.height, 1600, 1200);
    EXPECT_EQ(p.x, r.x) << r.pointer_x;
    EXPECT_EQ(p.y, r.y) << r.widget_y;
  }
}

}  // namespace
