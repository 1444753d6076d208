// What the text layout and the table layout share: the layout box, the
// state of one layout run and the routines that place runs of text and the
// other element kinds into a box. A layout run is not re-entrant: nested
// tables reuse its state recursively.
#ifndef PAGRIX_LAYOUT_PRIVATE_H
#define PAGRIX_LAYOUT_PRIVATE_H

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <map>
#include <tuple>

#include "gtk-pagrix.h"
#include "pagrix-fonts.h"
#include "pagrix-format.h"
#include "pagrix-private.h"

namespace pagrix_layout {

// Where the next element goes. y is a baseline; width is the width
// available to text, or what a run measured when it only measures.
struct Box {
  int x = 0, y = 0;
  int lmargin = 0;  // left margin
  int rmargin = 0;  // right edge
  int tmargin = 0;  // top margin (or padding)
  int width = 0;
  int height = -1;          // -1 while unknown
  int min_width = -1;       // widest unbreakable group, -1 while unknown
  int left = 0, right = 0;  // the edges lines currently start and end at

  // How far the lines currently start in from the margin (a list's or a
  // quotation's indent): what the box measures counts from the margin.
  int indent() const { return left > lmargin ? left - lmargin : 0; }
};

// What measuring a table in a given room gave: measured in the same room
// again during one layout, it gives the same.
struct MeasuredTable {
  int offset = 0;                // from where it starts to its left side
  int width = 0, height = 0;     // its size
  int min_width = 0;             // its narrowest, without the box's indent
  int lines = 0, last_line = 0;  // lines it took; where its last run ended
  PagrixLayoutWord *last_base = nullptr;
  bool pending_line = false;
};
// A table element, the width it was to fit (-1: not known) and whether it
// had unlimited room.
using TableRoom = std::tuple<const PagrixObjectElement *, int, bool>;

struct State {
  GtkPagrix *html = nullptr;
  int line = 0;   // raised at every line feed, rule and block
  int max_x = 0;  // becomes the formatted width
  int anchor_words = 0, anchor_capacity = 0;
  int named_anchors = 0, named_capacity = 0;
  int last_named_id = 0;  // the named anchor stored last (one entry per anchor)
  // Where the previous text run ended, so that a run continuing its line
  // keeps the line's baseline word.
  int last_line = 0;
  PagrixLayoutWord *last_base = nullptr;
  // A run ended with y already below its last line; the next block takes
  // one line less of vertical space.
  bool pending_line = false;
  // The tables measured so far in this layout, by the room they had.
  std::map<TableRoom, MeasuredTable> measured_tables;
};

State &state();

// A run of text elements [start, end) into the box; with precompute only
// measured (the box gets the width and minimum width) and the element
// bounds are left alone.
void SetText(Box &box, PagrixObjectElement *start, PagrixObjectElement *end, bool pre,
             bool precompute);
void PlaceEmptyElement(Box &box, PagrixObjectElement *el);
void PlaceBlock(Box &box, PagrixObjectElement *el);
void PlaceBullet(Box &box, PagrixObjectElement *el);
void PlaceRule(Box &box, PagrixObjectElement *el);

// The table of a table element at the box; the element that ends it.
// Measuring, the box only measures the contents of a cell.
PagrixObjectElement *SetTable(Box &box, PagrixObjectElement *table, bool measuring);
// The height of a table element: its height field holds 16 bits, and a
// taller table's is taken from the element that ends it, laid out where
// the table ends.
int TableHeight(const PagrixObjectElement *el);
// The record that holds a table's rows: a table with children keeps its
// own data in its first child.
PagrixTable *data_record(PagrixTable *table);

// How a walk over elements treats them: the document itself (anchors are
// stored, the paint end is found), a cell measured or a cell laid out.
enum class Walk { Document, Measure, Cell };
// What a measuring walk saw: the largest width and the largest positive
// minimum width the box had after an element (-1 for none).
struct Measured {
  int width = -1, min_width = -1;
};
// Lays out [start, end) into the box, which moves on.
Measured WalkElements(Box &box, PagrixObjectElement *start, PagrixObjectElement *end, Walk mode);
// Copies the anchor words and named anchors of [from, to) into the
// widget's stores.
void StoreAnchors(PagrixObjectElement *from, PagrixObjectElement *to);

/* ------------------------------------------------------ font metrics */

inline XFontStruct *xfont(const PagrixFont *f) {
  if (!f || !f->gdk_font || f->gdk_font->type != GDK_FONT_FONT) return nullptr;
  return static_cast<XFontStruct *>(gdk_x11_font_get_xfont(f->gdk_font));
}
inline int font_ascent(const PagrixFont *f) { return f && f->gdk_font ? f->gdk_font->ascent : 0; }
inline int font_descent(const PagrixFont *f) { return f && f->gdk_font ? f->gdk_font->descent : 0; }
inline int max_ascent(const PagrixFont *f) {
  XFontStruct *x = xfont(f);
  return x ? x->max_bounds.ascent : font_ascent(f);
}
inline int max_descent(const PagrixFont *f) {
  XFontStruct *x = xfont(f);
  return x ? x->max_bounds.descent : font_descent(f);
}
inline int max_lbearing(const PagrixFont *f) {
  XFontStruct *x = xfont(f);
  return x ? x->max_bounds.lbearing : 0;
}
inline int font_line_height(const PagrixFont *f) { return f ? f->line_height : 0; }
// A word's width is kept in 16 bits: one that fills them is measured
// again in its font.
inline int word_width(const PagrixLayoutWord *w) {
  if (w->width < G_MAXUINT16 || !w->font || !w->font->gdk_font) return w->width;
  return PagrixTextWidth(w->font->gdk_font, w->word, w->len);
}

}  // namespace pagrix_layout

#endif
