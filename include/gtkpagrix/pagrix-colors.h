/* Colours of the HTML widget: document colour texts (the sixteen HTML 3.2
 * names, X colour names and hexadecimal values) turned into pixels shared
 * through one table for the process, the 3-D shadow and highlight colours
 * derived from the background, the dither palette of the colour context,
 * and the glue over the colour context and the style's shadow painter.
 * Colour tables of the library hold components 0 to 255. */
#ifndef PAGRIX_COLORS_H
#define PAGRIX_COLORS_H

#include <gtk/gtk.h>

#include "gtk-pagrix.h"
#include "pagrix-export.h"

PAGRIX_BEGIN_DECLS

/* Colour-context glue. */
PAGRIX_EXPORT void _PagrixCheckXCC(GtkPagrix *html);
/* Allocates count colours of 8-bit components (widened to 16 bits). */
PAGRIX_EXPORT void wrap_gdk_cc_get_pixels(int incremental, struct _VorlaColorContext *cc,
                                          guint16 *reds, guint16 *greens, guint16 *blues, int count,
                                          guint8 *used, unsigned long *pixels, int *allocated);
PAGRIX_EXPORT void my_x_query_colors(GdkColormap *colormap, GdkColor *colors, int count);
/* type 1 inset, 2 outset; anything else draws nothing. */
PAGRIX_EXPORT void toolkit_draw_shadows(GtkWidget *widget, GdkGC *top, GdkGC *bottom, int x, int y,
                                        int width, int height, int thickness, int type);
PAGRIX_EXPORT void _PagrixRecomputeShadowColors(GtkPagrix *html, guint32 color);

/* Document colours. */
/* TRUE for an HTML 3.2 colour; a name is replaced (reallocated) by its
 * "#rrggbb" value. */
PAGRIX_EXPORT gboolean _PagrixConfirmColor32(char **color);
PAGRIX_EXPORT guint32 _PagrixGetPixelByName(GtkPagrix *html, const char *color, guint32 def_pixel);
PAGRIX_EXPORT void _PagrixFreeColors(GtkPagrix *html);
PAGRIX_EXPORT guint32 PagrixAllocColor(GtkWidget *widget, const char *color, guint32 def_pixel);
PAGRIX_EXPORT void PagrixFreeColor(GtkWidget *widget, guint32 pixel);
PAGRIX_EXPORT void _PagrixRecomputeColors(GtkPagrix *html);
PAGRIX_EXPORT void _PagrixRecomputeHighlightColor(GtkPagrix *html, guint32 pixel);

/* The dither palette of the widget's colour context. */
PAGRIX_EXPORT gboolean _PagrixAddPalette(GtkPagrix *html);

PAGRIX_END_DECLS

#endif
