// X font names and Pango names across GTK 2's font selection, against the fonts
// of the test X server: what the dialog shows for an XLFD, and that every
// name it gives back becomes an XLFD that loads.

#include "vorla-core-font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font-test.h"
#include "x-test.h"

namespace {

// A description without a family returns NULL, from which a std::string must not be built; it
// becomes an empty string.
std::string family_of(const PangoFontDescription *desc) {
  const char *f = pango_font_description_get_family(desc);
  return f ? f : "";
}

// Skips the leading dash and splits at the others, keeping empty fields in place. Index 0 is then
// the foundry, 1 the family, 2 the weight, 3 the slant and 6 the pixel size. The name must start
// with a dash; an alias such as "fixed" would lose its first letter.
std::vector<std::string> fields(const std::string &xlfd) {
  std::vector<std::string> out;
  gchar **parts = g_strsplit(xlfd.c_str() + 1, "-", -1);
  for (gchar **p = parts; *p; ++p) out.push_back(*p);
  g_strfreev(parts);
  return out;
}

using vorla_test::font_name;
using vorla_test::fontconfig_family;
using vorla_test::pango_dpi;

TEST(FontNames, AnXlfdBecomesTheSameFontForPango) {
  PangoFontDescription *desc = vorla::core_font_selection_description(
      "-adobe-times-medium-r-normal-*-14-*-*-*-p-*-iso8859-1");
  EXPECT_EQ(family_of(desc), fontconfig_family("times"));
  EXPECT_EQ(pango_font_description_get_weight(desc), PANGO_WEIGHT_NORMAL);
  EXPECT_EQ(pango_font_description_get_style(desc), PANGO_STYLE_NORMAL);
  // The XLFD asks for 14 pixels but the description is in points, so the resolution enters: at 96
  // dpi, 14 * 72 / 96 = 10.5 points.
  EXPECT_NEAR(pango_font_description_get_size(desc) / double(PANGO_SCALE), 14 * 72 / pango_dpi(),
              0.05);
  pango_font_description_free(desc);

  // Here the pixel field is open and the size is given in tenths of a point, 180 for 18 points.
  desc = vorla::core_font_selection_description("-*-helvetica-bold-o-normal-*-*-180-*-*-*-*-*-*");
  EXPECT_EQ(family_of(desc), fontconfig_family("helvetica"));
  EXPECT_EQ(pango_font_description_get_weight(desc), PANGO_WEIGHT_BOLD);
  EXPECT_EQ(pango_font_description_get_style(desc), PANGO_STYLE_OBLIQUE);
  pango_font_description_free(desc);
}

TEST(FontNames, EveryPangoNameBecomesAnXlfdThatLoads) {
  const struct {
    std::string name;
    const char *x_family;  // nullptr: any
    // slants lists the accepted slant letters, so "io" accepts either one.
    const char *weight, *slants;
  } rows[] = {
      {"Sans 12", "helvetica", "medium", "r"},
      {"Serif Bold 10", "times", "bold", "r"},
      {"Monospace Italic 9", "courier", "medium", "io"},  // italic or oblique
      {font_name("Nimbus Roman", "Bold Italic 14"), "times", "bold", "i"},
      {"DejaVu Sans 11", "helvetica", "medium", "r"},
      {"Family Nobody Has 10", nullptr, nullptr, nullptr},
  };
  for (const auto &r : rows) {
    gchar *xlfd = vorla::core_font_from_pango(r.name.c_str());
    ASSERT_NE(xlfd, nullptr);
    EXPECT_TRUE(vorla_test::xlfd_loads(xlfd)) << r.name << " gave " << xlfd;
    std::vector<std::string> f = fields(xlfd);
    // Must stop the test on a wrong count, since the checks below index into the fields.
    ASSERT_EQ(f.size(), 14u) << xlfd;
    // A row without a family has no weight or slants either, so this test also keeps the null
    // pointers out of the comparisons and of std::string.
    if (r.x_family) {
      EXPECT_EQ(f[1], r.x_family) << r.name << " gave " << xlfd;
      EXPECT_EQ(f[2], r.weight) << r.name << " gave " << xlfd;
      EXPECT_NE(std::string(r.slants).find(f[3]), std::string::npos) << r.name << " gave " << xlfd;
    }
    g_free(xlfd);
  }
}

TEST(FontNames, TheSizeInPixelsFollowsThePoints) {
  gchar *xlfd = vorla::core_font_from_pango("Serif 24");
  // Points become pixels rounded to the nearest: 24 points are 32 pixels at 96 dpi, and 33 at 100
  // dpi (33.3 + 0.5, cut off).
  EXPECT_EQ(fields(xlfd)[6], std::to_string(int(24 * pango_dpi() / 72 + 0.5)));
  g_free(xlfd);
}

TEST(FontNames, AHintKeepsTheApplicationsFamily) {
  // Both are Nimbus Roman to fontconfig; the family the XLFD had stays.
  gchar *xlfd =
      vorla::core_font_from_pango(font_name(fontconfig_family("times"), "10").c_str(), "times");
  // Without the second argument nothing in the Pango name would tell that the application had
  // asked for "times".
  EXPECT_EQ(fields(xlfd)[1], "times");
  g_free(xlfd);
}

// A size Pango holds in pixels but not in the dialog's points counts as
// none there: the dialog shows its usual size.
TEST(FontNames, ASizeTooLargeForTheDialogShowsTheUsualOne) {
  // Must be in place before the conversion, so that a critical message logged during it is
  // counted.
  vorla_test::LogCapture log;
  PangoFontDescription *desc =
      vorla::core_font_selection_description("-*-times-*-*-*-*-1000000-*-*-*-*-*-*-*");
  // The pixel size itself fits: 1000000 * 1024 is below the limit of a 32-bit int. The expected
  // result is still 12 points, and not absolute, meaning points rather than pixels.
  EXPECT_EQ(pango_font_description_get_size(desc), 12 * PANGO_SCALE);
  EXPECT_FALSE(pango_font_description_get_size_is_absolute(desc));
  pango_font_description_free(desc);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
}

// Gives each test a fresh dialog, so a font or XLFD kept by one test cannot reach the next. GTK
// holds its own reference to a toplevel window, so TearDown destroys it instead of dropping a
// reference.
class FontDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_ = GTK_FONT_SELECTION_DIALOG(gtk_font_selection_dialog_new("Font"));
  }
  void TearDown() override { gtk_widget_destroy(GTK_WIDGET(dialog_)); }
  GtkFontSelectionDialog *dialog_;
};

TEST_F(FontDialog, AnUnchangedDialogGivesBackItsXlfd) {
  const char *xlfd = "-adobe-times-medium-r-normal-*-14-*-*-*-p-*-iso8859-1";
  vorla::font_selection_set_xlfd(dialog_, xlfd);
  gchar *shown = gtk_font_selection_dialog_get_font_name(dialog_);
  // Position 0 means that the shown name begins with the family fontconfig gives for "times", not
  // with the X name.
  EXPECT_EQ(std::string(shown).find(fontconfig_family("times")), 0u) << shown;
  g_free(shown);
  gchar *back = vorla::font_selection_get_xlfd(dialog_);
  // The whole string must match, wildcards included; a name rebuilt from the Pango font could
  // differ in those fields.
  EXPECT_STREQ(back, xlfd);
  g_free(back);
  EXPECT_NE(vorla::font_selection_get_font(dialog_), nullptr);
}

TEST_F(FontDialog, AChoiceInTheDialogLoads) {
  vorla::font_selection_set_xlfd(dialog_, "-adobe-times-medium-r-normal-*-14-*-*-*-p-*-iso8859-1");
  std::string bold = font_name(fontconfig_family("times"), "Bold 20");
  // Changes the font through GTK's own call, as a choice in the dialog would, so the XLFD set
  // before no longer describes the selection and a new one is needed.
  ASSERT_TRUE(gtk_font_selection_dialog_set_font_name(dialog_, bold.c_str()));
  gchar *back = vorla::font_selection_get_xlfd(dialog_);
  ASSERT_NE(back, nullptr);
  std::vector<std::string> f = fields(back);
  EXPECT_EQ(f[1], "times") << back;
  EXPECT_EQ(f[2], "bold") << back;
  EXPECT_TRUE(vorla_test::xlfd_loads(back)) << back;
  GdkFont *font = vorla::font_selection_get_font(dialog_);
  ASSERT_NE(font, nullptr);
  // The same pointer comes back while the selection is unchanged, and the test does not release
  // it.
  EXPECT_EQ(vorla::font_selection_get_font(dialog_), font);  // held, not loaded again
  g_free(back);
}

TEST(FontNames, ALabelDrawsInTheXlfdsFont) {
  GtkWidget *label = gtk_label_new("Font");
  // The label has no parent to take its floating reference, so the test takes it and the unref at
  // the end frees the label.
  g_object_ref_sink(label);
  EXPECT_TRUE(
      vorla::widget_use_core_font(label, "-*-courier-bold-r-normal-*-20-*-*-*-*-*-iso8859-1"));
  PangoFontDescription *desc = gtk_widget_get_modifier_style(label)->font_desc;
  ASSERT_NE(desc, nullptr);
  // The font the server loaded: its own family name, its pixel size.
  EXPECT_EQ(fontconfig_family(family_of(desc).c_str()), fontconfig_family("courier"));
  EXPECT_EQ(pango_font_description_get_weight(desc), PANGO_WEIGHT_BOLD);
  EXPECT_TRUE(pango_font_description_get_size_is_absolute(desc));
  // An absolute size is in pixels times PANGO_SCALE, so the 20 of the XLFD arrives without any
  // resolution in between.
  EXPECT_EQ(pango_font_description_get_size(desc), 20 * PANGO_SCALE);
  // A name that matches no font returns false and must leave the style as it was, which the next
  // check confirms by the family.
  EXPECT_FALSE(vorla::widget_use_core_font(label, "-nobody-nothing-*-*-*-*-*-*-*-*-*-*-*-*"));
  EXPECT_EQ(fontconfig_family(family_of(gtk_widget_get_modifier_style(label)->font_desc).c_str()),
            fontconfig_family("courier"));
  // An alias is the font it stands for.
  EXPECT_TRUE(vorla::widget_use_core_font(label, "fixed"));
  // "fixed" has no size field to read, so a positive size has to come from the font behind the
  // alias.
  EXPECT_GT(pango_font_description_get_size(gtk_widget_get_modifier_style(label)->font_desc), 0);
  g_object_unref(label);
}

}  // namespace
