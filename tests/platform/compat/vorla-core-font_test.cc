// The Pango form of X font names.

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
  };
  for (const auto &c : cases) EXPECT_EQ(pango_form(c.xlfd), c.pango) << c.xlfd;
}

}  // namespace
