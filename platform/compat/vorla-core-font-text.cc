// Text converted for X core fonts.

#include "vorla-core-font-text.h"

#include <string.h>

namespace vorla {

namespace {

// A negative len means the text ends at its NUL; NULL text counts as length 0 whatever len says.
int length_of(const char *text, int len) {
  if (!text) return 0;
  return len < 0 ? static_cast<int>(strlen(text)) : len;
}

}  // namespace

std::string latin1_text(const char *text, int len) {
  len = length_of(text, len);
  std::string out;
  // Bytes that are not valid UTF-8 pass through unchanged, as if already in the font's encoding.
  if (!g_utf8_validate(text, len, nullptr)) return std::string(text, len);
  out.reserve(len);
  for (const char *p = text, *end = text + len; p < end; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    // One byte for each character: "é" (C3 A9) becomes E9, while "€" (U+20AC) is above 0xff and
    // becomes "?".
    out += c <= 0xff ? static_cast<char>(c) : '?';
  }
  return out;
}

std::string core_font_bytes(GdkFont *font, const char *text, int len) {
  len = length_of(text, len);
  // Only a fontset takes text in the locale's encoding; other fonts get Latin-1 bytes.
  if (font->type != GDK_FONT_FONTSET) return latin1_text(text, len);
  if (!g_utf8_validate(text, len, nullptr)) return std::string(text, len);
  gsize written = 0;
  gchar *local = g_locale_from_utf8(text, len, nullptr, &written, nullptr);
  // A character the locale's encoding lacks: Latin-1 is the next best.
  if (!local) return latin1_text(text, len);
  // The length comes from the conversion, as the locale's encoding may need more or fewer bytes
  // than len.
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
  // The same conversion as in core_font_text_width, so the measured width is that of the bytes
  // drawn.
  std::string bytes = core_font_bytes(font, text, len);
  if (bytes.empty()) return;
  gdk_draw_text(drawable, font, gc, x, y, bytes.data(), static_cast<gint>(bytes.size()));
}

}  // namespace vorla
