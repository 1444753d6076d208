// The Pango form of X font names, and text on its way to an X core font:
// UTF-8 in, Latin-1 bytes out.

#include "vorla-core-font.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
