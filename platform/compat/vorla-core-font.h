// X core fonts (GdkFont) for the widgets that draw with them, as GTK 1.2
// widgets did: the terminal, the canvas's text item and the icon captions.
// GTK 2 keeps GdkFont but no longer gives a font's widest character; and a
// font an application names may be missing from the X server, where a
// fallback keeps the widget usable. Widgets that GTK 2 draws with Pango
// (labels) take an X font name through its Pango form.
//
// GTK 1.2's font dialog spoke X font names too; GTK 2's speaks Pango names
// ("Sans Bold 10"), which gdk_font_load refuses. The widgets that keep X
// font names (the font picker, the property objects' font entry) convert
// at the dialog's boundary, here. Families are matched through
// fontconfig, which knows the X names ("times") as aliases of its own
// ("Nimbus Roman"); an X name made from a Pango name names fonts the X
// server has, so it loads. X names are Latin-1, Pango's families UTF-8:
// a family crossing between them is converted.
//
// A GdkFont measures and draws bytes: a font of one character set takes
// one byte a character in its own encoding (ISO 8859-1 for the fonts this
// tree loads), or, for the ISO 10646 registry, two bytes a character (its
// code, row first); a font set takes the locale's multibyte encoding.
// GTK 2's strings are UTF-8, so text goes through the font's encoding on
// its way to gdk_text_width and gdk_draw_text; characters a font's
// encoding cannot hold become "?". Text that is not valid UTF-8 is taken
// to be in the font's encoding already and passed on as it is (as Latin-1
// to a font of the ISO 10646 registry).
#ifndef VORLA_CORE_FONT_H
#define VORLA_CORE_FONT_H

#include <gtk/gtk.h>

#include <string>

namespace vorla {

// The font of the X logical font description, or, when the server has no
// such font, the fallback's (when one is given; *fell_back then tells,
// when fell_back is not NULL); NULL when neither loads. The font is one of
// the display given, else of the default display. The caller owns the
// reference.
GdkFont *core_font_load(const char *name, const char *fallback = nullptr, bool *fell_back = nullptr,
                        GdkDisplay *display = nullptr);
// A font is a resource of one display: the font of the same name (a font
// set for a font set) on the display given, with a new reference; the font
// itself when it is of that display; NULL when that display's server has
// no font of the name.
GdkFont *core_font_for_display(GdkFont *font, GdkDisplay *display);
// The widest character of the font: the cell width of a fixed font.
int core_font_max_width(GdkFont *font);
// The Pango form of an X logical font description: the family, weight and
// slant of its fields, and its pixel size (else its point size); a "*"
// leaves that part unset. The caller frees it.
PangoFontDescription *core_font_description(const char *name);
// Draws the widget's text in the font the X name loads (NULL: the style's
// own again). FALSE, and the widget keeps its font, when it loads none.
bool widget_use_core_font(GtkWidget *widget, const char *name);

// The description GTK's font selection shows for the X name: the font it
// loads (or, when it loads none, the name's own fields), its family as
// fontconfig knows it, and its size in points, to a tenth. The caller
// frees it.
PangoFontDescription *core_font_selection_description(const char *name);
// An X name of a font the server has for the Pango font name, at the
// name's size in pixels: the X family that fontconfig takes for the same
// family (family_hint, an X family, first when it is one), the nearest
// weight and slant. The caller frees it with g_free.
gchar *core_font_from_pango(const char *font_name, const char *family_hint = nullptr);

// The font selection shows the font of the X name.
void font_selection_set_xlfd(GtkFontSelectionDialog *dialog, const char *xlfd);
// The selection's font as an X name: the one it was given while the user
// left it unchanged, else one made from the selection's Pango name; NULL
// when it has none. The caller frees it with g_free.
gchar *font_selection_get_xlfd(GtkFontSelectionDialog *dialog);
// The font of font_selection_get_xlfd, held by the dialog until its font
// changes or it goes; NULL when it loads none.
GdkFont *font_selection_get_font(GtkFontSelectionDialog *dialog);

// X font names are Latin-1: the name as the UTF-8 text an entry shows, and
// such a text back as the X name, byte for byte (a text Latin-1 lacks a
// character of is kept as it is: it then names no font).
std::string x_name_text(const char *name);
std::string text_x_name(const char *text);

// UTF-8 text (len bytes, or up to the NUL for -1) in Latin-1, one byte a
// character, with "?" for every character above U+00FF.
std::string latin1_text(const char *text, int len = -1);
// The bytes the font is given for the text (len bytes, or up to the NUL for
// -1): Latin-1 for a font, two bytes a character (row first) for a font of
// the ISO 10646 registry, the locale's encoding for a font set.
std::string core_font_bytes(GdkFont *font, const char *text, int len = -1);
// Whether the font is of the ISO 10646 registry and takes two bytes a
// character, the character's code.
bool core_font_is_unicode(GdkFont *font);
// Latin-1 characters, one a byte (len bytes, or up to the NUL for -1), as
// the font takes them: as they are, or in two bytes each for a font of the
// ISO 10646 registry.
std::string core_font_cell_bytes(GdkFont *font, const char *bytes, int len = -1);
// gdk_text_width and gdk_draw_text of the text's bytes for the font.
int core_font_text_width(GdkFont *font, const char *text, int len = -1);
void core_font_draw_text(GdkDrawable *drawable, GdkFont *font, GdkGC *gc, int x, int y,
                         const char *text, int len = -1);

}  // namespace vorla

#endif
