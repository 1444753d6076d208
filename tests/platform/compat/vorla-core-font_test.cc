// The Pango form of X font names, and text on its way to an X core font:
// UTF-8 in, Latin-1 bytes out.

#include "vorla-core-font.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

// After GoogleTest: Xlib's macros (None, Bool) would rename its names.
#include "private-x-server.h"

namespace {

std::string pango_form(const char *xlfd) {
  PangoFontDescription *desc = vorla::core_font_description(xlfd);
  gchar *text = pango_font_description_to_string(desc);
  std::string s = text;
  g_free(text);
  pango_font_description_free(desc);
  return s;
}

TEST(CoreFontDescription, TakesFamilyWeightSlantAndSize) {
  const struct {
    const char *xlfd, *pango;
  } cases[] = {
      {"-*-courier-bold-r-normal-*-24-*-*-*-*-*-*-*", "courier Bold 24px"},
      {"-adobe-helvetica-medium-o-normal--12-120-75-75-p-67-iso8859-1", "helvetica Oblique 12px"},
      {"-freefont-garamond-*-*-*-*-30-170-*-*-*-*-iso8859-1", "garamond 30px"},
      {"-*-times-light-i-normal-*-*-140-*-*-*-*-*-*", "times Light Italic 14"},  // points
      {"-*-*-*-*-*-*-*-*-*-*-*-*-*-*", "Normal"},
      {"fixed", "Normal"},  // an alias names nothing the fields would say
      {"", "Normal"},
      // Sizes beyond what Pango holds in its units count as none.
      {"-*-times-*-*-*-*-5000000-*-*-*-*-*-*-*", "times"},
      {"-*-times-*-*-*-*-*-10000000-*-*-*-*-*-*", "times"},
      {"-*-times-*-*-*-*-99999999999-140-*-*-*-*-*-*", "times 14"},
      // X names are Latin-1; Pango's families are UTF-8.
      {"-*-caf\xe9-medium-r-normal-*-12-*-*-*-*-*-*-*", "caf\xc3\xa9 12px"},
      {"-*-\xe6\xf8\xe5-bold-r-normal-*-10-*-*-*-*-*-*-*", "\xc3\xa6\xc3\xb8\xc3\xa5 Bold 10px"},
  };
  for (const auto &c : cases) EXPECT_EQ(pango_form(c.xlfd), c.pango) << c.xlfd;
}

TEST(Latin1Text, KeepsLatin1CharactersAsOneByteAndMarksTheRest) {
  const struct {
    const char *utf8;
    std::string latin1;
  } cases[] = {
      {"", ""},
      {"plain ASCII\n", "plain ASCII\n"},
      {"caf\xc3\xa9", "caf\xe9"},  // U+00E9: one byte
      {"\xc3\xbf", "\xff"},        // U+00FF, the last one kept
      {"\xc4\x80", "?"},           // U+0100, the first one marked
      {"a\xe2\x82\xac"
       "b",
       "a?b"},                                           // the euro sign
      {"\xf0\x9f\x98\x80!", "?!"},                       // four bytes, one character
      {"already \xe9 Latin-1", "already \xe9 Latin-1"},  // not UTF-8: as it is
  };
  for (const auto &c : cases) EXPECT_EQ(vorla::latin1_text(c.utf8), c.latin1) << c.utf8;
}

TEST(Latin1Text, ConvertsOnlyTheGivenBytes) {
  EXPECT_EQ(vorla::latin1_text("\xc3\xa9xyz", 3), "\xe9x");
  EXPECT_EQ(vorla::latin1_text("abc", 0), "");
}

// A server with a font whose family is not ASCII: "caf\xe9" in the
// Latin-1 of X names, a bitmap font of 12 pixels that the server also
// scales.
class LatinFamilyFont : public ::testing::Test {
 protected:
  static constexpr const char *kFont =
      "-vorla-caf\xe9-medium-r-normal--12-120-75-75-c-80-iso8859-1";

  void SetUp() override {
    GdkDisplay *display = vorla_test::use_x_server();
    gchar *dir = g_dir_make_tmp("vorla-font-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    dir_ = dir;
    g_free(dir);
    std::ofstream(dir_ + "/cafe.bdf", std::ios::binary)
        << "STARTFONT 2.1\nFONT " << kFont << "\nSIZE 12 75 75\nFONTBOUNDINGBOX 8 12 0 -2\n"
        << "STARTPROPERTIES 2\nFONT_ASCENT 10\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\n"
        << "STARTCHAR space\nENCODING 32\nSWIDTH 666 0\nDWIDTH 8 0\nBBX 8 12 0 -2\nBITMAP\n"
        << repeat("00\n", 12) << "ENDCHAR\nENDFONT\n";
    std::ofstream(dir_ + "/fonts.dir", std::ios::binary) << "1\ncafe.bdf " << kFont << "\n";
    vorla_test::append_font_path(display, dir_);
  }
  void TearDown() override {
    g_unlink((dir_ + "/cafe.bdf").c_str());
    g_unlink((dir_ + "/fonts.dir").c_str());
    g_rmdir(dir_.c_str());
  }
  static std::string repeat(const char *s, int n) {
    std::string r;
    while (n-- > 0) r += s;
    return r;
  }
  std::string dir_;
};

TEST_F(LatinFamilyFont, ALabelGetsTheFamilyInUtf8) {
  GtkWidget *label = gtk_label_new("caf\xc3\xa9");
  g_object_ref_sink(label);
  ASSERT_TRUE(vorla::widget_use_core_font(label, kFont));
  const char *family =
      pango_font_description_get_family(gtk_widget_get_modifier_style(label)->font_desc);
  ASSERT_NE(family, nullptr);
  EXPECT_STREQ(family, "caf\xc3\xa9");
  g_object_unref(label);
}

TEST_F(LatinFamilyFont, APangoNameFindsTheServersFamily) {
  // The family as GTK's font selection writes it, in UTF-8.
  gchar *xlfd = vorla::core_font_from_pango("caf\xc3\xa9 12");
  ASSERT_NE(xlfd, nullptr);
  EXPECT_EQ(std::string(xlfd).substr(0, 12), "-vorla-caf\xe9-") << xlfd;
  g_free(xlfd);
}

}  // namespace
