// What the tests of the widgets that keep X font names share: the family
// fontconfig gives a name, and whether an XLFD loads on the test server.
#ifndef VORLA_FONT_TEST_H
#define VORLA_FONT_TEST_H

#include <gtk/gtk.h>

#include <string>

namespace vorla_test {

// What fontconfig calls the family of the name ("times": "Nimbus Roman").
inline std::string fontconfig_family(const char *name) {
  PangoFontDescription *desc = pango_font_description_from_string(name);
  PangoContext *context = gdk_pango_context_get();
  PangoFont *font = pango_context_load_font(context, desc);
  PangoFontDescription *got = pango_font_describe(font);
  const char *family = pango_font_description_get_family(got);
  std::string result = family ? family : "";
  pango_font_description_free(got);
  g_object_unref(font);
  g_object_unref(context);
  pango_font_description_free(desc);
  return result;
}

// The font name GTK's font selection writes for the family and the rest
// ("Bold 18").
inline std::string font_name(const std::string &family, const char *rest) {
  PangoFontDescription *desc = pango_font_description_from_string(rest);
  pango_font_description_set_family(desc, family.c_str());
  gchar *name = pango_font_description_to_string(desc);
  std::string result = name;
  g_free(name);
  pango_font_description_free(desc);
  return result;
}

inline bool xlfd_loads(const std::string &xlfd) {
  GdkFont *font = gdk_font_load(xlfd.c_str());
  if (font) gdk_font_unref(font);
  return font != nullptr;
}

// The resolution Pango draws at.
inline double pango_dpi() {
  double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
  return dpi > 0 ? dpi : 96.0;
}

}  // namespace vorla_test

#endif
