// X core fonts (GdkFont) for the widgets that draw with them, as GTK 1.2
// widgets did: the terminal, the canvas's text item and the icon captions.
// GTK 2 keeps GdkFont but no longer gives a font's widest character; and a
// font an application names may be missing from the X server, where a
// fallback keeps the widget usable. Widgets that GTK 2 draws with Pango
// (labels) take an X font name through its Pango form.
//
// A GdkFont measures and draws bytes: a font of one character set takes
// one byte a character in its own encoding (ISO 8859-1 for the fonts this
// tree loads), a font set takes the locale's multibyte encoding. GTK 2's
// strings are UTF-8, so text goes through the font's encoding on its way to
// gdk_text_width and gdk_draw_text; characters a Latin-1 font cannot show
// become "?". Text that is not valid UTF-8 is taken to be in the font's
// encoding already and passed on as it is.
#ifndef VORLA_CORE_FONT_H
#define VORLA_CORE_FONT_H

#include <gdk/gdk.h>
#include <pango/pango.h>

#include <string>

namespace vorla {

// The font of the X logical font description, or, when the server has no
// such font, the fallback's (when one is given; *fell_back then tells,
// when fell_back is not NULL); NULL when neither loads. The caller owns
// the reference.
GdkFont *core_font_load(const char *name, const char *fallback = nullptr,
                        bool *fell_back = nullptr);
// The widest character of the font: the cell width of a fixed font.
int core_font_max_width(GdkFont *font);
// The Pango form of an X logical font description: the family, weight and
// slant of its fields, and its pixel size (else its point size); a "*"
// leaves that part unset. The caller frees it.
PangoFontDescription *core_font_description(const char *name);

// UTF-8 text (len bytes, or up to the NUL for -1) in Latin-1, one byte a
// character, with "?" for every character above U+00FF.
std::string latin1_text(const char *text, int len = -1);
// The bytes the font is given for the text (len bytes, or up to the NUL for
// -1): Latin-1 for a font, the locale's encoding for a font set.
std::string core_font_bytes(GdkFont *font, const char *text, int len = -1);
// gdk_text_width and gdk_draw_text of the text's bytes for the font.
int core_font_text_width(GdkFont *font, const char *text, int len = -1);
void core_font_draw_text(GdkDrawable *drawable, GdkFont *font, GdkGC *gc, int x, int y,
                         const char *text, int len = -1);

}  // namespace vorla

#endif
