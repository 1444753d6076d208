// Between the formatted list and the work area: layout for the current
// width that keeps the reader's place, the reaction to a new allocation,
// the repaint of an exposed rectangle (the range of elements it needs and
// the background tiles under it) and the one way every other module asks
// for a repaint.

#include <algorithm>

#include "work-area-child.h"
#include "gtk-pagrix.h"
#include "layout-private.h"
#include "paint-private.h"
#include "pagrix-format.h"
#include "pagrix-forms.h"
#include "pagrix-frames.h"
#include "pagrix-layout.h"
#include "pagrix-modules.h"
#include "pagrix-private.h"

namespace {

// The background image under a rectangle of the work area, tiled from the
// document's origin so that the tiles move with the document.
void PaintBackground(GtkPagrix *html, int x, int y, int width, int height) {
  GdkPixmap *tile = nullptr;
  int tile_width = 0, tile_height = 0, origin_x, origin_y;
  if (!html->body_gc || !html->work_area || !html->work_area->window) return;
  if (!_PagrixImageTile(html->body_image, &tile, &tile_width, &tile_height)) return;
  // An image without width or height has no tiles to lay.
  if (!pagrix_tile_origin(x, y, html->scroll_x, html->scroll_y, tile_width, tile_height, &origin_x,
                          &origin_y))
    return;
  gdk_gc_set_fill(html->body_gc, GDK_TILED);
  gdk_gc_set_tile(html->body_gc, tile);
  gdk_gc_set_ts_origin(html->body_gc, origin_x, origin_y);
  pagrix_paint::fill_rectangle(html->work_area->window, html->body_gc, x, y, width, height);
}

}  // namespace

// Moves the form controls with the document: those at least partly in the
// work area are placed at their words and shown, the others hidden where
// they were; what a control leaves is repainted at once.
void FormScroll(GtkPagrix *html) {
  bool changed = false;
  auto repaint = [html](const PagrixFormComponent *c) {
    if (html->formatted) Refresh(html, c->x, c->y, c->width, c->height);
  };
  for (PagrixFormInfo *form = html->forms; form; form = form->next)
    for (PagrixFormComponent *c = form->components; c; c = c->next) {
      GtkWidget *box = FormControlWindowOf(c->child);
      if (!box || !c->owner) continue;
      // The control's word: its top edge, also when a taller word on
      // its line gives the element its baseline.
      const PagrixObjectElement *el = c->owner;
      int x = (el->n_words ? el->words[0].x : el->x) - html->scroll_x;
      int y = (el->n_words ? el->words[0].y : el->y) - html->scroll_y;
      bool inside =
          x + c->width > 0 && x < html->work_width && y + c->height > 0 && y < html->work_height;
      if (inside) {
        bool moved = !c->mapped || x != c->x || y != c->y;
        PagrixFormComponent before = *c;
        c->x = x;
        c->y = y;
        WorkAreaAttach(html, box);
        gtk_pagrix_set_geometry(box, x, y, c->width, c->height);
        gtk_widget_show(box);
        FormControlWindowBackground(box, el->bg);
        c->mapped = 1;
        if (moved) {
          changed = true;
          if (before.mapped) repaint(&before);
        }
      } else if (c->mapped) {
        gtk_widget_hide(box);
        c->mapped = 0;
        changed = true;
        repaint(c);
      }
    }
  if (changed) gdk_flush();
}

bool FormFollowSizes(GtkPagrix *html) {
  if (html->in_layout || !html->formatted) return false;
  bool changed = false;
  for (PagrixFormInfo *form = html->forms; form; form = form->next)
    for (PagrixFormComponent *c = form->components; c; c = c->next) {
      GtkWidget *box = FormControlWindowOf(c->child);
      PagrixObjectElement *el = c->owner;
      if (!box || !el || el->n_words == 0) continue;
      GtkRequisition r = {0, 0};
      gtk_widget_size_request(box, &r);
      guint16 width = pagrix_clamp16(r.width), height = pagrix_clamp16(r.height);
      if (width == c->width && height == c->height) continue;
      c->width = el->width = width;
      c->height = el->height = height;
      el->words[0].width = width;
      el->words[0].height = height;
      changed = true;
    }
  if (!changed) return false;
  GtkWidget *widget = GTK_WIDGET(html);
  Layout(html);
  if (PagrixDestroyed(html)) return true;
  _PagrixClearArea(html, 0, 0, widget->allocation.width, widget->allocation.height);
  return true;
}

void Layout(GtkPagrix *html) {
  html->in_layout = 1;
  // The element at the top of the view stays there; in an element of many
  // lines (a long paragraph), the word of the line at the top does: the
  // view moves with it, not back to the element's first line.
  PagrixObjectElement *top = html->scroll_y ? GetLineObject(html, html->scroll_y) : nullptr;
  int word = top ? TopWordOf(top, html->scroll_y) : -1;
  long long above = word >= 0 ? (long long)top->words[word].y - html->scroll_y : 0;
  unsigned runs = PagrixFormatRunsOf(html);
  _PagrixComputeLayout(html);
  // A handler told of an image's blending destroyed the widget, or gave it
  // another document, laid out already: the element kept is gone. (One
  // that formatted another widget's document leaves this one's alone.)
  if (runs != PagrixFormatRunsOf(html)) return;
  if (word >= 0)
    html->scroll_y = vorla::clamp_int(std::max(0LL, top->words[word].y - above));
  else
    html->scroll_y = top ? top->y : 0;
  CheckScrollBars(html);
  html->in_layout = 0;
}

void Resize(GtkPagrix *html) {
  GtkWidget *widget = GTK_WIDGET(html);
  if (!GTK_WIDGET_REALIZED(widget) || html->in_layout) return;
  int vsb_width;
  GetScrollDim(html, nullptr, &vsb_width);
  GtkAllocation a = widget->allocation;
  int old_width = html->work_width + html->margin_width + vsb_width;
  if (a.height == html->work_height && a.width == old_width) return;
  if (a.width != old_width) {
    html->work_width = pagrix_clamp16(a.width - html->margin_width - vsb_width);
    html->work_height = pagrix_clamp16(a.height);
    Layout(html);
    if (PagrixDestroyed(html)) return;
    _PagrixClearArea(html, 0, 0, a.width, a.height);
  } else if (a.height > html->work_height) {
    int descent = pagrix_layout::font_descent(html->default_font);
    if (a.height > html->formatted_height - html->margin_height - descent) html->scroll_y = 0;
    html->work_height = pagrix_clamp16(a.height);
    CheckScrollBars(html);
    _PagrixClearArea(html, 0, 0, a.width, a.height);
  } else {
    // Lower: only the paint end moves up.
    PagrixObjectElement *el = html->paint_end ? html->paint_end : html->formatted;
    while (el && el->y <= html->scroll_y + a.height) el = el->prev;
    html->paint_end = el;
    html->work_height = pagrix_clamp16(a.height);
    CheckScrollBars(html);
  }
  if (html->nframes) _PagrixReconfigureFrames(html);
}

void Refresh(GtkPagrix *html, int x, int y, int width, int height) {
  GtkWidget *widget = GTK_WIDGET(html);
  if (html->body_image) PaintBackground(html, x, y, width, height);
  int lh = pagrix_layout::font_line_height(html->default_font);
  int y1 = y - lh > 0 ? y - lh : y;
  int y2 = int(height + y1 + 1.5 * lh);
  // Into document coordinates.
  y1 += html->scroll_y - widget->allocation.y;
  y2 += html->scroll_y + widget->allocation.y;
  if (html->formatted_height < y1) {
    html->top_line = html->nlines;
    return;
  }
  PagrixObjectElement *first = html->paint_start ? html->paint_start : html->formatted;
  if (!first) return;
  auto inside = [y1](const PagrixObjectElement *el) {
    return el->y < y1 && y1 < ElementBottom(el);
  };
  PagrixObjectElement *el = first;
  if (inside(first)) {
    while (el && inside(el)) el = el->prev;
  } else if (y1 > first->y) {
    while (el && !inside(el)) el = el->next;
  } else {
    // Elements without height (the marks a table or a form leaves in the
    // list, at y 0) have no place: they end no walk. Before the element
    // found come those still reaching down to y1, a table above its
    // cells: painting starts at the first of them.
    while (el && (el->y >= y1 || el->height == 0)) el = el->prev;
    if (el)
      while (el->prev &&
             (el->prev->y == el->y || el->prev->height == 0 || ElementBottom(el->prev) > y1))
        el = el->prev;
  }
  if (!el) el = html->formatted;
  // An element's y is its baseline, or the like for a table: what it
  // draws may reach up to its height above it, into the area. Elements
  // without height have no place and end no walk here either.
  PagrixObjectElement *end = el;
  while (end && (end->height == 0 || (long long)end->y - end->height < y2)) end = end->next;

  html->paint_start = el;
  html->paint_end = end;
  html->paint_x = x + html->scroll_x - widget->allocation.x;
  html->paint_width = x + width + html->scroll_x + widget->allocation.x;
  html->paint_y = y1;
  html->paint_height = y2;
  if (html->gc) _PagrixPaint(html, html->paint_start, html->paint_end);
}

void _PagrixClearArea(GtkPagrix *html, int x, int y, int width, int height) {
  if (!html->work_area || !html->work_area->window) return;
  GdkWindow *win = html->work_area->window;
  // Only the part of the rectangle on the work area's window is there to
  // repaint; the rest, out to the ends of the int range, would overflow
  // the sums below and wrap round in X's 16-bit coordinates.
  int win_width = 0, win_height = 0;
  gdk_drawable_get_size(win, &win_width, &win_height);
  long long x0 = std::max<long long>(x, 0), y0 = std::max<long long>(y, 0);
  long long x1 = std::min<long long>((long long)x + width, win_width);
  long long y1 = std::min<long long>((long long)y + height, win_height);
  if (x0 >= x1 || y0 >= y1) return;
  x = int(x0);
  y = int(y0);
  width = int(x1 - x0);
  height = int(y1 - y0);
  if (html->forms) {
    FormScroll(html);
    gdk_window_clear_area(win, x, y, width, height);
    if (html->formatted) Refresh(html, x, y, width, height);
  } else {
    gdk_window_clear_area_e(win, x, y, width, height);
  }
}
