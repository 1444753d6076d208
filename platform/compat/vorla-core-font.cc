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

// ---------------------------------------------------------------------------
// Text in the font's encoding

namespace {

int length_of(const char *text, int len) {
  if (!text) return 0;
  return len < 0 ? static_cast<int>(strlen(text)) : len;
}

}  // namespace

std::string latin1_text(const char *text, int len) {
  len = length_of(text, len);
  std::string out;
  if (!g_utf8_validate(text, len, nullptr)) return std::string(text, len);
  out.reserve(len);
  for (const char *p = text, *end = text + len; p < end; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    out += c <= 0xff ? static_cast<char>(c) : '?';
  }
  return out;
}

std::string core_font_bytes(GdkFont *font, const char *text, int len) {
  len = length_of(text, len);
  if (font->type != GDK_FONT_FONTSET) return latin1_text(text, len);
  if (!g_utf8_validate(text, len, nullptr)) return std::string(text, len);
  gsize written = 0;
  gchar *local = g_locale_from_utf8(text, len, nullptr, &written, nullptr);
  // A character the locale's encoding lacks: Latin-1 is the next best.
  if (!local) return latin1_text(text, len);
  std::string out(local, written);
  g_free(local);
  return out;
}

int core_font_text_width(GdkFont *font, const char *text, int len) {
  std::string bytes = core_font_bytes(font, text, len);
  if (bytes.empty()) return 0;
  return gdk_text_width(font, bytes.data(), static_cast<gint>(bytes.size()));
}

void core_font_draw_text(GdkDrawable *drawable, GdkFont *font, GdkGC *gc, int x, int y,
                         const char *text, int len) {
  std::string bytes = core_font_bytes(font, text, len);
  if (bytes.empty()) return;
  gdk_draw_text(drawable, font, gc, x, y, bytes.data(), static_cast<gint>(bytes.size()));
}

}  // namespace vorla
