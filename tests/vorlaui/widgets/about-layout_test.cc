// The about box's arithmetic: the drawing area's size from measured texts,
// and the wrapping of the comments, with a measure of 10 pixels a
// character.

#include "widgets/about-layout.h"

#include <gtest/gtest.h>

using vorla::about::Measures;
using vorla::about::size_of;
using vorla::about::wrap;

namespace {

int ten_a_character(const std::string &s) { return 10 * int(g_utf8_strlen(s.c_str(), -1)); }

Measures short_texts() {
  Measures m;
  m.title = m.copyright = m.authors = m.comments = true;
  m.title_width = 40, m.title_height = 15;
  m.copyright_width = 30, m.copyright_height = 13;
  m.widest_name = 20, m.authors_label_width = 50, m.names_height = 13, m.author_count = 1;
  m.comments_width = 50, m.comments_height = 13;
  return m;
}

TEST(AboutSize, ShortTextsGiveTheNarrowestBox) {
  vorla::about::Size s = size_of(short_texts());
  EXPECT_EQ(s.width, 124);  // 100 x 1.2 + 4
  // 15 + 19, + 13 + 8, + 1 x (13 + 4) + 4, + 2 lines x 13, + 3
  EXPECT_EQ(s.height, 34 + 21 + 21 + 26 + 3);
}

TEST(AboutSize, WidestTextSetsTheWidthUpToAMaximum) {
  Measures m = short_texts();
  m.widest_name = 200;  // 200 + 50 + 15 = 265, x 1.2 = 318
  EXPECT_EQ(size_of(m).width, 322);
  m.title_width = 1000;
  EXPECT_EQ(size_of(m).width, 604);
}

TEST(AboutSize, CommentsAddALineForEachNewlineAndEachFullWidth) {
  Measures m = short_texts();
  int base = size_of(m).height;
  m.comment_newlines = 2;
  m.comments_width = 300;  // 300 / (120 - 16) = 2 more
  EXPECT_EQ(size_of(m).height, base + 4 * 13);
}

TEST(AboutSize, LogoAddsItsHeightAndMayWidenTheBox) {
  Measures m = short_texts();
  vorla::about::Size plain = size_of(m);
  m.logo = true;
  m.logo_width = 50, m.logo_height = 40;
  EXPECT_EQ(size_of(m).width, plain.width);
  EXPECT_EQ(size_of(m).height, plain.height + 44);
  m.logo_width = 700;
  EXPECT_EQ(size_of(m).width, 706);
}

TEST(AboutSize, MissingBlocksAddNothing) {
  Measures m;
  EXPECT_EQ(size_of(m).width, 124);
  EXPECT_EQ(size_of(m).height, 4);
}

TEST(AboutWrap, BreaksAtBlanksWithinTheLimit) {
  using Lines = std::vector<std::vector<std::string>>;
  const struct {
    const char *text;
    int limit;
    Lines expected;
  } cases[] = {
      {"hello world", 60, {{"hello", "world"}}},     // the blank reaches the limit
      {"ab cdefg", 60, {{"ab", "cdefg"}}},           // back to the last blank
      {"abcdefghij", 45, {{"abcd", "efgh", "ij"}}},  // a word wider than a line
      {" abcdefgh", 45, {{" abc", "defg", "h"}}},    // a leading blank does not count
      {"one\n\ntwo\n", 100, {{"one"}, {"two"}}},     // empty paragraphs vanish
      {"abc", 5, {{"a", "b", "c"}}},                 // one character is too wide
      {"\xc3\xa9\xc3\xa9\xc3\xa9",
       25,
       {{"\xc3\xa9\xc3\xa9", "\xc3\xa9"}}},  // characters, not bytes
      {"", 50, {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(wrap(c.text, c.limit, ten_a_character), c.expected) << '"' << c.text << '"';
}

}  // namespace
