// X core fonts through GDK, with the font's metrics from Xlib.

#include "vorla-core-font.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <stdlib.h>
#include <string.h>

namespace vorla {

GdkFont *core_font_load(const char *name, const char *fallback, bool *fell_back) {
  GdkFont *font = name != nullptr ? gdk_font_load(name) : nullptr;
  if (fell_back != nullptr) *fell_back = false;
  if (font == nullptr && fallback != nullptr) {
    font = gdk_font_load(fallback);
    if (fell_back != nullptr) *fell_back = font != nullptr;
  }
  return font;
}

int core_font_max_width(GdkFont *font) {
  if (font->type == GDK_FONT_FONT) {
    auto *xfont = static_cast<XFontStruct *>(gdk_x11_font_get_xfont(font));
    if (xfont != nullptr) return xfont->max_bounds.width;
  }
  return gdk_char_width(font, 'M');
}

PangoFontDescription *core_font_description(const char *name) {
  // -foundry-family-weight-slant-setwidth-style-pixels-points-...
  enum { kFamily = 2, kWeight, kSlant, kPixels = 7, kPoints };
  gchar **f = g_strsplit(name ? name : "", "-", -1);
  guint n = g_strv_length(f);
  auto field = [f, n](guint i) -> const char * { return i < n ? f[i] : "*"; };
  PangoFontDescription *desc = pango_font_description_new();
  if (*field(kFamily) && strcmp(field(kFamily), "*") != 0)
    pango_font_description_set_family(desc, field(kFamily));
  static const struct {
    const char *name;
    PangoWeight weight;
  } weights[] = {{"light", PANGO_WEIGHT_LIGHT},    {"medium", PANGO_WEIGHT_NORMAL},
                 {"regular", PANGO_WEIGHT_NORMAL}, {"demibold", PANGO_WEIGHT_SEMIBOLD},
                 {"bold", PANGO_WEIGHT_BOLD},      {"black", PANGO_WEIGHT_HEAVY}};
  for (const auto &w : weights)
    if (g_ascii_strcasecmp(field(kWeight), w.name) == 0)
      pango_font_description_set_weight(desc, w.weight);
  if (g_ascii_strcasecmp(field(kSlant), "i") == 0)
    pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
  if (g_ascii_strcasecmp(field(kSlant), "o") == 0)
    pango_font_description_set_style(desc, PANGO_STYLE_OBLIQUE);
  int pixels = atoi(field(kPixels)), decipoints = atoi(field(kPoints));
  if (pixels > 0)
    pango_font_description_set_absolute_size(desc, pixels * PANGO_SCALE);
  else if (decipoints > 0)
    pango_font_description_set_size(desc, decipoints * PANGO_SCALE / 10);
  g_strfreev(f);
  return desc;
}

}  // namespace vorla
