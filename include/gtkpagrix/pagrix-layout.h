/* Layout and painting of the HTML widget's formatted document. Layout
 * places every word and element of the formatted list in document
 * coordinates (pixels from the work area's top left corner; a text word's
 * y is its baseline) for the current work-area width, and fills the
 * widget's anchor stores and document size. Painting draws a stretch of
 * the laid-out list into the work area, less the scroll offsets. */
#ifndef PAGRIX_LAYOUT_H
#define PAGRIX_LAYOUT_H

#include <gtk/gtk.h>

#include "gtk-pagrix.h"
#include "pagrix-export.h"
#include "pagrix-format.h"

PAGRIX_BEGIN_DECLS

/* Lays out the widget's whole formatted list in its work_width. */
PAGRIX_EXPORT void _PagrixComputeLayout(GtkPagrix *html);
/* Draws the elements from start up to, not including, end (NULL: to the
 * end of the list) that meet the paint region. */
PAGRIX_EXPORT void _PagrixPaint(GtkPagrix *html, PagrixObjectElement *start,
                                PagrixObjectElement *end);
/* Asks for a rectangle of the work area (work-area coordinates) to be
 * repainted. */
PAGRIX_EXPORT void _PagrixClearArea(GtkPagrix *html, int x, int y, int width, int height);
/* Scrolls to value along the given scrollbar (html->hsb or html->vsb). */
PAGRIX_EXPORT void _PagrixMoveToPos(GtkWidget *scrollbar, GtkPagrix *html, int value);

PAGRIX_END_DECLS

#endif
