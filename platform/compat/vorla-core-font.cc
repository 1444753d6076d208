// X core fonts through GDK, with the font's metrics from Xlib.

#include "vorla-core-font.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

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

}  // namespace vorla
