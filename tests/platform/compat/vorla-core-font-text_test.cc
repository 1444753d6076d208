// Text on its way to an X core font: UTF-8 in, Latin-1 bytes out.

#include "vorla-core-font-text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Latin1Text, KeepsLatin1CharactersAsOneByteAndMarksTheRest) {
  const struct {
    const char *utf8;
    std::string latin1;
  } cases[] = {
      {"", ""},
      {"plain ASCII\n", "plain ASCII\n"},
      {"caf\xc3\xa9", "caf\xe9"},                 // U+00E9: one byte
      {"\xc3\xbf", "\xff"},                       // U+00FF, the last one kept
      {"\xc4\x80", "?"},                          // U+0100, the first one marked
      {"a\xe2\x82\xac" "b", "a?b"},               // the euro sign
      {"\xf0\x9f\x98\x80!", "?!"},                // four bytes, one character
      {"already \xe9 Latin-1", "already \xe9 Latin-1"},  // not UTF-8: as it is
  };
  for (const auto &c : cases) EXPECT_EQ(vorla::latin1_text(c.utf8), c.latin1) << c.utf8;
}

TEST(Latin1Text, ConvertsOnlyTheGivenBytes) {
  EXPECT_EQ(vorla::latin1_text("\xc3\xa9xyz", 3), "\xe9x");
  EXPECT_EQ(vorla::latin1_text("abc", 0), "");
}

}  // namespace
