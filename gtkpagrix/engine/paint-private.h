// What the painter and the table painter share.
#ifndef PAGRIX_PAINT_PRIVATE_H
#define PAGRIX_PAINT_PRIVATE_H

#include "gtk-pagrix.h"
#include "pagrix-format.h"

namespace pagrix_paint {

// Draws [start, end). In a table cell the kinds without a picture of
// their own are passed over silently. Returns where painting stopped:
// end, or an element at or after it that a table reached.
PagrixObjectElement *PaintElements(GtkPagrix *html, PagrixObjectElement *start,
                                   PagrixObjectElement *end, bool in_cell);
// The table of a table element (or of a cell frame inside it); the
// element painting continues with, or paint_end to stop.
PagrixObjectElement *DrawTable(GtkPagrix *html, PagrixObjectElement *table,
                               PagrixObjectElement *paint_end);
void DrawAnchorShadows(GtkPagrix *html, int x, int y, int width, int height, GdkGC *top_left,
                       GdkGC *bottom_right);

void set_foreground(GdkGC *gc, guint32 pixel);
// A filled rectangle; GDK reads a negative size as "to the edge of the
// drawable", so an empty one is not drawn. It and the upright or level
// line below are cut to what X's 16-bit coordinates carry without
// wrapping: the part that can show stays in place.
void fill_rectangle(GdkDrawable *drawable, GdkGC *gc, int x, int y, int width, int height);
void draw_line(GdkDrawable *drawable, GdkGC *gc, int x1, int y1, int x2, int y2);
// Text in a font of the drawable's display only: one loaded on another
// (a document kept, frozen, since the widget was moved) is no font to this
// display's server, and the text waits for the document's next format.
void draw_text(GdkDrawable *drawable, const PagrixFont *font, GdkGC *gc, int x, int y,
               const char *text, int len);
// A rectangle in document coordinates against the paint region.
bool meets_paint_region(const GtkPagrix *html, int x, int y, int width, int height);

}  // namespace pagrix_paint

#endif
