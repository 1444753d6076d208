// X logical font descriptions (XLFDs) across GTK 2's font selection. GTK
// 1.2's font dialog spoke XLFDs; GTK 2's speaks Pango names ("Sans Bold
// 10"), which gdk_font_load refuses, and labels draw with Pango
// descriptions whatever font their style holds. The widgets that keep
// XLFDs (the font picker, the property objects' font entry, the font
// selector's preview) convert here, at the boundary.
//
// Families are matched through fontconfig, which knows the X names
// ("times") as aliases of its own ("Nimbus Roman"); an XLFD made from a
// Pango name names fonts the X server has, so it loads.
#ifndef VORLA_FONT_NAMES_H
#define VORLA_FONT_NAMES_H

#include <gtk/gtk.h>

namespace vorla {

// A Pango description of the font the XLFD loads (or, when it loads
// none, of the name's own fields): its family as fontconfig knows it,
// weight, slant and size in points. Caller frees with
// pango_font_description_free.
PangoFontDescription *font_description_from_xlfd(const char *xlfd);

// An XLFD of a font the X server has for the Pango font name, at the
// name's size in pixels: the X family that is the same family to
// fontconfig (family_hint, an X family name, first, when it is one), the
// nearest weight and slant. Caller frees with g_free.
gchar *xlfd_from_font_name(const char *font_name, const char *family_hint = nullptr);

// The dialog shows the font of the XLFD.
void font_selection_set_xlfd(GtkFontSelectionDialog *dialog, const char *xlfd);
// The dialog's font as an XLFD: the one it was given while the user left
// it unchanged, else one made from the dialog's name; NULL when the dialog
// has none. Caller frees with g_free.
gchar *font_selection_get_xlfd(GtkFontSelectionDialog *dialog);
// The font of font_selection_get_xlfd, held by the dialog until its font
// changes or it goes; NULL when it loads none.
GdkFont *font_selection_get_font(GtkFontSelectionDialog *dialog);

// Draws the widget's text in the XLFD's font (NULL: the style's own
// again). FALSE, and the widget keeps its font, when the XLFD loads none.
bool widget_use_xlfd(GtkWidget *widget, const char *xlfd);

}  // namespace vorla

#endif
