// The font selector's table, fitting and names over lists of font names
// of the test's own.

#include "widgets/font-selector-table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vorla_fontsel::Choice;
using vorla_fontsel::Table;

namespace {

// Checks how a list of font names becomes a table, how a choice is fitted to a family's fonts, and
// how a name is composed from values and a size. The first three tests each build their table from
// this list; the last needs none. A choice holds positions in the table's value lists, so the
// helpers below look up positions and families by text. The last two names have 13 and 15 dashes,
// and their family must not appear.
const std::vector<std::string> kFonts = {
    "-adobe-times-medium-r-normal--0-0-75-75-p-0-iso8859-1",
    "-adobe-times-bold-i-normal--0-0-75-75-p-0-iso8859-1",
    "-urw-times-light-r-normal--0-0-75-75-p-0-iso8859-1",
    "-adobe-courier-medium-r-normal--0-0-75-75-m-0-iso8859-1",
    "-misc-fixed-medium-r-semicondensed--0-0-75-75-c-0-iso8859-1",
    "-misc--medium-r-normal--0-0-75-75-c-0-iso8859-1",          // no family
    "-adobe-helvetica-medium-r-normal--0-0-75-75-p-0-iso8859",  // 13 dashes
    "-adobe-helvetica-medium-r-normal--0-0-75-75-p-0-iso8859-1-x",
};

int index_in(const Table &t, int attribute, const char *value) {
  return vorla_fontsel::index_of(t.names[attribute], value);
}

// The reference points into the table, which must outlive it.
const vorla_fontsel::Family &family(const Table &t, const char *name) {
  for (const auto &f : t.families)
    if (f.name == name) return f;
  // Static, so the reference returned for an unknown name stays valid.
  static const vorla_fontsel::Family none;
  return none;
}

TEST(FontSelectorTable, FamiliesAndValuesComeSortedFromFourteenDashNames) {
  Table t = vorla_fontsel::build_table(kFonts);
  std::vector<std::string> families;
  for (const auto &f : t.families) families.push_back(f.name);
  // An empty family field is listed as "(nil)", which sorts before the letters.
  EXPECT_EQ(families, (std::vector<std::string>{"(nil)", "courier", "fixed", "times"}));
  // Position 0 is "*" in each list, so a 0 in a choice leaves that attribute open.
  EXPECT_EQ(t.names[0], (std::vector<std::string>{"*", "adobe", "misc", "urw"}));
  EXPECT_EQ(t.names[1], (std::vector<std::string>{"*", "bold", "light", "medium"}));
  EXPECT_EQ(t.names[2], (std::vector<std::string>{"*", "i", "r"}));
  EXPECT_EQ(t.names[3], (std::vector<std::string>{"*", "normal", "semicondensed"}));
  EXPECT_EQ(t.names[4], (std::vector<std::string>{"*", "c", "m", "p"}));
  // The family's names, newest first, and one combination for each.
  const auto &times = family(t, "times");
  // Stops the test here if the count is wrong, before an element is read.
  ASSERT_EQ(times.fontnames.size(), 3u);
  EXPECT_EQ(times.fontnames[0], kFonts[2]);
  ASSERT_EQ(times.combos.size(), 3u);
  // In positions this is {3, 2, 2, 1, 3}.
  EXPECT_EQ(times.combos[0],
            (Choice{index_in(t, 0, "urw"), index_in(t, 1, "light"), index_in(t, 2, "r"),
                    index_in(t, 3, "normal"), index_in(t, 4, "p")}));
}

TEST(FontSelectorTable, AFamilyOffersTheValuesOfItsOwnFonts) {
  Table t = vorla_fontsel::build_table(kFonts);
  const auto &times = family(t, "times");
  // The flags run parallel to the table's value list, with "*" at the front.
  EXPECT_EQ(times.offered[0], (std::vector<int>{1, 1, 0, 1}));  // adobe and urw, not misc
  EXPECT_EQ(times.offered[3], (std::vector<int>{1, 1, 0}));
  const auto &fixed = family(t, "fixed");
  EXPECT_EQ(fixed.offered[0], (std::vector<int>{1, 0, 1, 0}));
}

TEST(FontSelectorTable, FittingResetsWhatTheChosenValueRulesOut) {
  Table t = vorla_fontsel::build_table(kFonts);
  const auto &times = family(t, "times");
  std::vector<const int *> combos;
  // These pointers reach into the family's own combinations, so the table must stay unchanged
  // while they are used.
  for (const auto &c : times.combos) combos.push_back(c.data());
  const int adobe = index_in(t, 0, "adobe"), medium = index_in(t, 1, "medium"),
            italic = index_in(t, 2, "i"), roman = index_in(t, 2, "r");
  // Adobe and medium chosen, then italic: adobe's italic is bold only.
  Choice chosen = {adobe, medium, italic, 0, 0};
  // The 2 names the slant as the attribute just chosen, whose value must survive.
  unsigned reset = vorla_fontsel::fit_attributes(combos.data(), int(combos.size()), 2, chosen);
  EXPECT_EQ(chosen, (Choice{adobe, 0, italic, 0, 0}));
  // Bit n reports attribute n as reset; weight is 1.
  EXPECT_EQ(reset, 1u << 1);
  // A combination that exists changes nothing.
  chosen = {adobe, medium, roman, 0, 0};
  EXPECT_EQ(vorla_fontsel::fit_attributes(combos.data(), int(combos.size()), 2, chosen), 0u);
  EXPECT_EQ(chosen, (Choice{adobe, medium, roman, 0, 0}));
  // A value no font has: nothing to fit to.
  chosen = {index_in(t, 0, "misc"), medium, 0, 0, 0};
  // Zero comes back here too, so it does not prove that the choice fits.
  EXPECT_EQ(vorla_fontsel::fit_attributes(combos.data(), int(combos.size()), 0, chosen), 0u);
}

TEST(FontSelectorTable, NamesAreComposedInPixelsOrPoints) {
  const std::array<std::string, 5> any = {"*", "*", "*", "*", "*"};
  EXPECT_EQ(vorla_fontsel::compose_name("times", any, 50, 0),
            "-*-times-*-*-*-*-50-*-75-75-*-*-*-*");
  // Points are written in tenths, 12 as 120.
  EXPECT_EQ(vorla_fontsel::compose_name("times", any, 12, 1),
            "-*-times-*-*-*-*-*-120-75-75-*-*-*-*");
  EXPECT_EQ(vorla_fontsel::compose_name("times", any, 12.5, 0),
            "-*-times-*-*-*-*-12-*-75-75-*-*-*-*");
  // A "(nil)" attribute becomes an empty field, while the family keeps the text.
  EXPECT_EQ(vorla_fontsel::compose_name("(nil)", {"(nil)", "bold", "r", "(nil)", "p"}, 9, 0),
            "--(nil)-bold-r--*-9-*-75-75-p-*-*-*");
  EXPECT_EQ(vorla_fontsel::compose_name("times", any, 0, 0), "");
  EXPECT_EQ(vorla_fontsel::compose_name("times", any, -3, 1), "");
  // A size beyond an int is truncated as it stands, not wrapped round.
  EXPECT_EQ(vorla_fontsel::compose_name("times", any, 1e10, 0),
            "-*-times-*-*-*-*-10000000000-*-75-75-*-*-*-*");
  // Multiplied by ten before the cut: 3000000002.5 loses only its half.
  EXPECT_EQ(vorla_fontsel::compose_name("times", any, 3e8 + 0.25, 1),
            "-*-times-*-*-*-*-*-3000000002-75-75-*-*-*-*");
}

}  // namespace
