// X core fonts (GdkFont) for the widgets that draw with them, as GTK 1.2
// widgets did: the terminal today. GTK 2 keeps GdkFont but no longer
// gives a font's widest character; and a font an application names may be
// missing from the X server, where a fallback keeps the widget usable.
// Widgets that GTK 2 draws with Pango (labels) take an X font name
// through its Pango form.
#ifndef VORLA_CORE_FONT_H
#define VORLA_CORE_FONT_H

#include <gdk/gdk.h>
#include <pango/pango.h>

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

}  // namespace vorla

#endif
