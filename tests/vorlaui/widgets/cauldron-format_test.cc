// The format-string dialog builder's text handling, without a display:
// "&" marking, the direction the bracket scanner finds for a group, and
// the excerpt of a syntax error.

#include "widgets/cauldron-format.h"

#include <gtest/gtest.h>

namespace {

using vorla_cauldron::Direction;

TEST(CauldronFormat, MarkingDropsTheFirstAmpersandAndUnderlinesItsLetter) {
  struct {
    const char *source, *text, *pattern;
    char32_t mnemonic;
  } cases[] = {
      {"&File", "File", "_", 'F'},
      {"Save &as", "Save as", "     _", 'a'},
      {"Fish && Chips", "Fish & Chips", "", 0},
      {"&&Co &Ltd", "&Co Ltd", "    _", 'L'},
      // Only the first mark counts; a later one stays as it is.
      {"&One &Two", "One &Two", "_", 'O'},
      // An "&" with nothing after it is kept.
      {"End &", "End &", "", 0},
      {"", "", "", 0},
      // The pattern has a blank for each character before the marked one,
      // however many bytes UTF-8 takes for it; the mnemonic is the whole
      // character.
      {"Gr\u00f6\u00dfe &W\u00e4hlen", "Gr\u00f6\u00dfe W\u00e4hlen", "      _", 'W'},
      {"\u00dc&ber && mehr", "\u00dcber & mehr", " _", 'b'},
      {"&\u00c4ndern", "\u00c4ndern", "_", 0xc4},
      {"Preis in &\u20acuro", "Preis in \u20acuro", "         _", 0x20ac},
      // A byte that starts no UTF-8 character counts as one.
      {"\xe4&x", "\xe4x", " _", 'x'},
      {"&\xe4", "\xe4", "_", 0xe4},
  };
  for (const auto &c : cases) {
    vorla_cauldron::Marked m = vorla_cauldron::mark(c.source);
    EXPECT_EQ(m.text, c.text) << c.source;
    EXPECT_EQ(m.pattern, c.pattern) << c.source;
    EXPECT_EQ(m.mnemonic, c.mnemonic) << c.source;
  }
}

TEST(CauldronFormat, TheFirstSeparatorAtTheGroupsLevelDecides) {
  struct {
    const char *format;
    bool ok;
    Direction direction;
    bool homogeneous;
  } cases[] = {
      {"(%L / %L)x", true, Direction::kVertical, false},
      {"(%L // %L)", true, Direction::kVertical, true},
      {"(%L | %L)", true, Direction::kHorizontal, false},
      {"(%L || %L)", true, Direction::kHorizontal, true},
      // No separator: horizontal, decided after the group closes.
      {"(%L %L)x", true, Direction::kHorizontal, false},
      // Separators inside inner groups do not count.
      {"((%L / %L) | %L)", true, Direction::kHorizontal, false},
      {"([%L / %L] %L)f", true, Direction::kHorizontal, false},
      {"({%L / %L} / %L)", true, Direction::kVertical, false},
      // Reaching the end of the format inside the group.
      {"(%L", false, Direction::kHorizontal, false},
  };
  for (const auto &c : cases) {
    vorla_cauldron::Layout layout;
    EXPECT_EQ(vorla_cauldron::scan_group(c.format, 0, &layout), c.ok) << c.format;
    if (!c.ok) continue;
    EXPECT_EQ(layout.direction, c.direction) << c.format;
    EXPECT_EQ(layout.homogeneous, c.homogeneous) << c.format;
  }
}

TEST(CauldronFormat, ASyntaxErrorQuotesUpToThirtyCharacters) {
  std::string f = "(%L q)xf ";
  EXPECT_EQ(vorla_cauldron::excerpt(f, 4), "q)xf ");
  std::string long_one = "(abcdefghijklmnopqrstuvwxyz0123456789)";
  EXPECT_EQ(vorla_cauldron::excerpt(long_one, 1), "abcdefghijklmnopqrstuvwxyz0123...");
}

}  // namespace
