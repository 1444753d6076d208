// The word-wrapping of icon captions, with every character 10 pixels wide
// and lines 12 pixels high.

#include "canvas/icon-text-layout.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vorla_canvas::IconTextLayout;
using vorla_canvas::layout_icon_text;

constexpr int kLine = 12;

int ten_per_character(const char *text, int len) {
  return 10 * static_cast<int>(g_utf8_strlen(text, len));
}

IconTextLayout layout(const std::string &text, int max_width, bool split = false,
                      const std::string &separators = " ") {
  return layout_icon_text(text, separators, max_width, split, kLine, ten_per_character);
}

// The rows as texts, "|" for a gap.
std::vector<std::string> rows(const IconTextLayout &l) {
  std::vector<std::string> out;
  for (const auto &r : l.rows) out.push_back(r.gap ? "|" : r.text);
  return out;
}

using Rows = std::vector<std::string>;

TEST(IconTextLayout, BreaksAfterSeparatorsWhereTheWidthEnds) {
  const struct {
    const char *text;
    int max_width;
    bool split;
    const char *separators;
    Rows expected;
  } cases[] = {
      {"", 100, false, " ", {}},
      {"one two", 70, false, " ", {"one two"}},
      {"one two", 40, false, " ", {"one ", "two"}},  // the row keeps its space
      {"one two three", 80, false, " ", {"one two ", "three"}},
      {"long-name", 60, false, "-", {"long-", "name"}},
      {"long-name", 60, false, " ", {"long-name"}},
      {"ab\ncd", 100, false, " ", {"ab", "|", "cd"}},
      {"ab\n", 100, false, " ", {"ab", "|"}},
      {"\n\nab", 100, false, " ", {"|", "|", "ab"}},
      {"ab\n\ncd", 100, false, " ", {"ab", "|", "|", "cd"}},
      // A word wider than the width: a row of its own, which widens the
      // rows after it.
      {"abcdefgh ij kl mn", 50, false, " ", {"abcdefgh ", "ij kl mn"}},
      // Or cut between characters.
      {"abcdefgh", 30, true, " ", {"abc", "def", "gh"}},
      {"ab abcdefgh", 30, true, " ", {"ab ", "abc", "def", "gh"}},
      {"abc", 5, true, " ", {"a", "b", "c"}},  // one character is too wide
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 20, true, " ", {"\xc3\xa9\xc3\xa9", "\xc3\xa9"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(rows(layout(c.text, c.max_width, c.split, c.separators)), c.expected) << c.text;
}

// Cut between characters, a word that fits but for the blank after it
// keeps the blank at the end of its row, rather than leaving it a row of
// its own.
TEST(IconTextLayout, ABlankAfterACutWordHangsAtTheEndOfItsRow) {
  const struct {
    const char *text;
    int max_width;
    Rows expected;
  } cases[] = {
      {"one two", 30, {"one ", "two"}},
      {"one two three", 35, {"one ", "two ", "thr", "ee"}},
      {"abcdef gh", 30, {"abc", "def ", "gh"}},
  };
  for (const auto &c : cases) {
    IconTextLayout l = layout(c.text, c.max_width, true);
    EXPECT_EQ(rows(l), c.expected) << c.text;
    EXPECT_EQ(l.height, int(c.expected.size()) * kLine) << c.text;
  }
}

TEST(IconTextLayout, EmptyTextHasNoSize) {
  IconTextLayout l = layout("", 100);
  EXPECT_EQ(l.width, 0);
  EXPECT_EQ(l.height, 0);
}

TEST(IconTextLayout, GapsAreHalfALineHigh) {
  IconTextLayout l = layout("ab\ncd", 100);
  EXPECT_EQ(l.height, 2 * kLine + kLine / 2);
  EXPECT_EQ(l.width, 20);
  EXPECT_EQ(l.rows[1].width, 0);
}

TEST(IconTextLayout, WidthIsTheWidestRow) {
  IconTextLayout l = layout("abcdefgh ij", 50);
  ASSERT_EQ(l.rows.size(), 2u);
  EXPECT_EQ(l.rows[0].width, 90);
  EXPECT_EQ(l.rows[1].width, 20);
  EXPECT_EQ(l.width, 90);
  EXPECT_EQ(l.height, 2 * kLine);
}

}  // namespace
