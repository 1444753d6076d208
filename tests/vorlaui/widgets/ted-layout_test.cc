// The table layout editor's layout entries as they are written and read.

#include "widgets/ted-layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vorla_ted;

// Fields are read left to right as col, row, xspan, yspan, and the first one that does not parse
// ends the reading: "3,x,2" keeps column 3, but the 2 after the x is dropped and the spans stay 1.
// Positions are held to 0 to 255 and spans to at least 1, with the end at most 256, so column 250
// with span 300 is cut to 6.
TEST(TedLayout, GeometryKeepsDefaultsForWhatIsMissing) {
  const struct {
    const char *text;
    int col, row, xspan, yspan;
  } rows[] = {
      {"2,3,4,5", 2, 3, 4, 5},
      {"1,2", 1, 2, 1, 1},
      {"", 0, 0, 1, 1},
      {nullptr, 0, 0, 1, 1},
      {"1,1,0,-2", 1, 1, 1, 1},
      {"-1,-1,2,2", 0, 0, 2, 2},
      {"1 ,2", 1, 0, 1, 1},
      {"3,x,2", 3, 0, 1, 1},
      // Beyond the largest grid (or an int), a cell still ends within it.
      {"2147483647,99999999999,2147483647,5", 255, 255, 1, 1},
      {"250,0,300,-99999999999", 250, 0, 6, 1},
  };
  for (const auto &r : rows) {
    Geometry g = parse_geometry(r.text);
    EXPECT_EQ(g.col, r.col) << (r.text ? r.text : "(null)");
    EXPECT_EQ(g.row, r.row);
    EXPECT_EQ(g.xspan, r.xspan);
    EXPECT_EQ(g.yspan, r.yspan);
  }
  // All four fields are written, even those equal to the defaults, here row 0 and yspan 1.
  Geometry g;
  g.col = 3, g.row = 0, g.xspan = 2, g.yspan = 1;
  EXPECT_EQ(geometry_text(g), "3,0,2,1");
}

TEST(TedLayout, FlagsAreWrittenSouthNorthEastWestAndReadInAnyOrder) {
  EXPECT_EQ(flags_text(kNorth | kSouth | kEast | kWest), "snew");
  EXPECT_EQ(flags_text(kWest | kNorth), "nw");
  EXPECT_EQ(flags_text(0), "");
  EXPECT_EQ(parse_flags("wens"), kNorth | kSouth | kEast | kWest);
  EXPECT_EQ(parse_flags("e"), kEast);
  // Unknown letters add no bits, and null text reads as no flags.
  EXPECT_EQ(parse_flags("x?"), 0);
  EXPECT_EQ(parse_flags(nullptr), 0);
}

// Each axis is worked out alone: one side only moves the alignment, and both opposite sides
// together set the scale to 1. South wins over north, as "ns" gives yalign 1.
TEST(TedLayout, AnchoringPullsAndStretches) {
  const struct {
    const char *flags;
    float xalign, yalign, xscale, yscale;
  } rows[] = {
      {"", 0.5f, 0.5f, 0, 0},   {"ew", 1.0f, 0.5f, 1, 0},  // east wins the alignment
      {"n", 0.5f, 0.0f, 0, 0},  {"ns", 0.5f, 1.0f, 0, 1},   {"w", 0.0f, 0.5f, 0, 0},
      {"se", 1.0f, 1.0f, 0, 0}, {"snew", 1.0f, 1.0f, 1, 1},
  };
  for (const auto &r : rows) {
    Alignment a = alignment_of(parse_flags(r.flags));
    EXPECT_EQ(a.xalign, r.xalign) << r.flags;
    EXPECT_EQ(a.yalign, r.yalign) << r.flags;
    EXPECT_EQ(a.xscale, r.xscale) << r.flags;
    EXPECT_EQ(a.yscale, r.yscale) << r.flags;
  }
}

// An entry's name may hold dashes itself, so only the dialog and the kind are split off:
// "prefs-Frame-Frame-2" leaves "Frame-2". A "|" and what follows it are not part of the name.
TEST(TedLayout, SectionsNameTheDialogTheKindAndTheEntry) {
  EXPECT_EQ(section_name("prefs", kFrame, "Frame-0"), "prefs-Frame-Frame-0");
  EXPECT_STREQ(kind_name(7), "UNKNOWN");
  const struct {
    const char *section;
    bool ours;
    int kind;
    const char *name;
  } rows[] = {
      {"prefs-Widget-font", true, kWidget, "font"},
      {"prefs-Widget-font|the text font", true, kWidget, "font"},
      {"prefs-Frame-Frame-2", true, kFrame, "Frame-2"},
      {"prefs-Label-Label-0", true, kLabel, "Label-0"},
      {"prefs-Separator-Separator-1", true, kSeparator, "Separator-1"},
      {"prefs2-Widget-font", false, 0, ""},  // another dialog
      {"prefs-Button-ok", false, 0, ""},
      {"prefs", false, 0, ""},
  };
  for (const auto &r : rows) {
    // Set afresh for each row, so no result carries over from the row before.
    int kind = -1;
    std::string name;
    EXPECT_EQ(parse_section("prefs", r.section, &kind, &name), r.ours) << r.section;
    // For a foreign section only the return value is checked; its kind and name columns are
    // fillers.
    if (!r.ours) continue;
    EXPECT_EQ(kind, r.kind) << r.section;
    EXPECT_EQ(name, r.name) << r.section;
  }
}

}  // namespace
