// Paper sizes and units: names, sizes typed back in any unit, and where
// the system's paper comes from.

#include "vorla-paper.h"

#include <gtest/gtest.h>

#include <string>

#include "test-support.h"

namespace {

std::string name_of(const VorlaPaper *paper) {
  return paper ? vorla_paper_get_name(paper) : "<none>";
}

TEST(Paper, NamesAreFoundWithoutRegardToCase) {
  EXPECT_EQ(name_of(vorla_paper_find_by_name("a4")), "A4");
  EXPECT_EQ(name_of(vorla_paper_find_by_name("LETTER")), "Letter");
  // A name must match as a whole: a known name with more text after it finds nothing.
  EXPECT_EQ(vorla_paper_find_by_name("A4½"), nullptr);
  GList *names = vorla_paper_name_list();
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(static_cast<const char *>(names->data), "A4");
  // Each listed name must lead back to itself in the same spelling. An entry that differed from an
  // earlier one only in case would find that one and fail here.
  for (GList *l = names; l; l = l->next)
    EXPECT_EQ(name_of(vorla_paper_find_by_name(static_cast<const char *>(l->data))),
              static_cast<const char *>(l->data));
}

TEST(Paper, SizesAndMarginsArePoints) {
  // A4 is defined in millimetres, so its points are not round (210 / 25.4 * 72 = 595.276) and need
  // a tolerance. Letter is 8.5 x 11 inches, exactly 612 x 792 points.
  const VorlaPaper *a4 = vorla_paper_find_by_name("A4");
  EXPECT_NEAR(vorla_paper_width(a4), 595.28, 0.01);
  EXPECT_NEAR(vorla_paper_height(a4), 841.89, 0.01);
  const VorlaPaper *letter = vorla_paper_find_by_name("Letter");
  EXPECT_DOUBLE_EQ(vorla_paper_width(letter), 612);
  EXPECT_DOUBLE_EQ(vorla_paper_height(letter), 792);
  EXPECT_DOUBLE_EQ(vorla_paper_left_margin(letter), 36);
  EXPECT_NEAR(vorla_paper_top_margin(a4), 28.35, 0.01);
}

// A size shown to one decimal can be off by 0.05 inch, or 3.6 points, so the lookup has to accept
// near sizes: 7.2 inches is 518.4 points against Executive's 522. A width of 200 mm is 28 points
// short of A4 and must find nothing.
TEST(Paper, SizesTypedWithOneDecimalFindTheirPaper) {
  const struct {
    const char *unit;
    double width, height;
    const char *paper;
  } rows[] = {
      {"Millimeters", 210.0, 297.0, "A4"},     {"Inches", 8.3, 11.7, "A4"},  // 597.6 x 842.4 points
      {"Centimeters", 21.6, 27.9, "Letter"},   {"Points", 612.0, 792.0, "Letter"},
      {"Inches", 8.5, 14.0, "Legal"},          {"Millimeters", 200.0, 297.0, "<none>"},
      {"Inches", 7.2, 10.5, "Executive"},       // 7.25 inches shown to one decimal
      {"Millimeters", 297.0, 210.0, "<none>"},  // landscape is not listed
  };
  for (const auto &r : rows) {
    const VorlaUnit *unit = vorla_unit_find_by_name(r.unit);
    ASSERT_NE(unit, nullptr) << r.unit;
    const VorlaPaper *found = vorla_paper_find_by_size(vorla_paper_unit_to_points(unit, r.width),
                                                       vorla_paper_unit_to_points(unit, r.height));
    EXPECT_EQ(name_of(found), r.paper) << r.width << " x " << r.height << " " << r.unit;
  }
}

TEST(Paper, UnitsConvertBothWays) {
  // The lower-case "inches" also shows that unit names are found without regard to case.
  EXPECT_DOUBLE_EQ(vorla_paper_unit_to_points(vorla_unit_find_by_name("inches"), 1), 72);
  EXPECT_DOUBLE_EQ(vorla_paper_points_to_unit(vorla_unit_find_by_name("Millimeters"), 72), 25.4);
  EXPECT_DOUBLE_EQ(vorla_paper_unit_to_points(vorla_unit_find_by_name("Picas"), 2), 24);
  EXPECT_EQ(vorla_unit_find_by_name("furlongs"), nullptr);
  GList *units = vorla_unit_name_list();
  ASSERT_NE(units, nullptr);
  EXPECT_STREQ(static_cast<const char *>(units->data), "Millimeters");
}

class SystemPaper : public ::testing::Test {
 protected:
  // The counter gives each call a path of its own, so one test can hold several files at once.
  std::string file(const std::string &contents) {
    std::string path = home_.path() + "/paper" + std::to_string(files_++);
    vorla_test::write_file(path, contents);
    return path;
  }
  // What the machine's own files say when nothing else does.
  static std::string system_default() {
    // The expected default depends on the machine running the test, so it is worked out here: the
    // first file whose first meaningful word names a paper wins, and A4 stands in when neither
    // does.
    for (const char *path : {"/etc/paperconf", "/etc/papersize"}) {
      std::string text = vorla_test::read_file(path);
      size_t pos = 0;
      while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? end : end - pos);
        // A last line without a line end moves pos to the end of the text, which ends the loop.
        pos = end == std::string::npos ? text.size() : end + 1;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        // Without a blank after the word, find_first_of gives npos; the count is then still larger
        // than the rest of the line, and substr stops at its end.
        std::string word = line.substr(first, line.find_first_of(" \t", first) - first);
        if (const VorlaPaper *p = vorla_paper_find_by_name(word.c_str())) return name_of(p);
        // Only the first line that is neither blank nor a comment counts. If its word is no known
        // paper, the next file is tried, not the next line.
        break;
      }
    }
    return "A4";
  }
  vorla_test::ScratchHome home_;
  int files_ = 0;
};

TEST_F(SystemPaper, EnvironmentThenFilesThenBuiltIn) {
  // The comment, the empty line and the indent must be passed over, and "letter" must not be
  // reached once "legal" is found.
  std::string legal = file("# the office's paper\n\n  legal  \nletter\n");
  std::string a5 = file("a5\n");
  std::string unknown = file("quarto-of-the-moon\n");
  const struct {
    const char *paperconf, *papersize;
    std::string expected;
  } rows[] = {
      {"letter", nullptr, "Letter"},        // a name in $PAPERCONF
      {legal.c_str(), nullptr, "Legal"},    // a file in $PAPERCONF
      {nullptr, a5.c_str(), "A5"},          // a file in $PAPERSIZE
      {nullptr, "executive", "Executive"},  // a name in $PAPERSIZE
      {"no-such-paper", "a3", "A3"},        // unknown values are passed over
      {unknown.c_str(), nullptr, system_default()},
      {"", "", system_default()},
      {nullptr, nullptr, system_default()},
  };
  for (const auto &r : rows) {
    // Both variables are set for every row, so a value from the tester's own environment cannot
    // decide the result.
    vorla_test::ScopedEnv conf("PAPERCONF", r.paperconf), size("PAPERSIZE", r.papersize);
    const gchar *name = vorla_paper_default_name();
    EXPECT_EQ(name ? name : "<none>", r.expected)
        << "PAPERCONF=" << (r.paperconf ? r.paperconf : "(unset)")
        << " PAPERSIZE=" << (r.papersize ? r.papersize : "(unset)");
  }
}

}  // namespace
