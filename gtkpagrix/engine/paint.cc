// The painter: draws the elements of the laid-out list that the caller
// hands in (the exposure or scroll code has narrowed them and set the
// paint region) into the work area's window, text in its fonts and
// colours with its underlines, anchors in their state, rules, list
// markers, and, through the table and image painters, tables and images.
// Painting only reads the layout; it leaves the drawing context changed.

#include <string.h>

#include <algorithm>
#include <vector>

#include "gtk-pagrix.h"
#include "layout-private.h"
#include "paint-private.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-layout.h"
#include "pagrix-modules.h"
#include "pagrix-private.h"
#include "vorla-guard.h"

using pagrix_layout::font_ascent;
using pagrix_layout::font_line_height;
using pagrix_layout::max_ascent;
using pagrix_layout::max_descent;
using pagrix_layout::word_width;

namespace pagrix_paint {

namespace {

// A full circle in 1/64 degree.
const int kFullCircle = 360 * 64;
// X carries positions as 16 bits, and GDK adds the window's own offset in
// its parent: what is drawn is first cut to a box of this half side around
// the window's origin, well inside that range, so that nothing wraps.
const int kGuard = 16384;

int guarded(long long v) { return int(std::clamp<long long>(v, -kGuard, kGuard)); }

#define PAINT_WARNING(html, func, ...) \
  __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, func, __VA_ARGS__)

GdkWindow *window_of(GtkPagrix *html) {
  return html->work_area ? html->work_area->window : nullptr;
}

void solid_lines(GdkGC *gc, int width, GdkLineStyle style) {
  gdk_gc_set_line_attributes(gc, width, style, GDK_CAP_BUTT, GDK_JOIN_BEVEL);
}

// A word's y is its baseline: its glyphs reach up to its height above it.
bool word_outside(const GtkPagrix *html, const PagrixLayoutWord *w) {
  return w->y + w->height < html->paint_y || (long long)w->y - w->height > html->paint_height ||
         (long long)w->x + word_width(w) < html->paint_x || w->x > html->paint_width;
}

// X carries a text's start as 16 bits: the letters of a long word that lie
// wholly beyond the guard's near edge are left out, so that what is drawn
// starts within it and its letters stay in place.
void draw_string(GdkWindow *win, GdkGC *gc, const PagrixFont *font, int x, int y,
                 const PagrixLayoutWord *w) {
  if (!font || !font->gdk_font || w->len <= 0) return;
  int from = 0;
  while (from < w->len && x < -kGuard) {
    int advance = PagrixTextWidth(font->gdk_font, w->word + from, 1);
    if (x + advance >= -kGuard) break;
    x += advance;
    from++;
  }
  draw_text(win, font, gc, x, y, w->word + from, w->len - from);
}

/* ------------------------------------------------------------- text */

void DrawText(GtkPagrix *html, PagrixObjectElement *el) {
  if (el->n_words == 0) return;
  GdkWindow *win = window_of(html);
  GdkGC *gc = html->gc;
  const int sx = html->scroll_x, sy = html->scroll_y;
  set_foreground(gc, el->fg);
  for (int i = 0; i < el->n_words; i++) {
    const PagrixLayoutWord *w = &el->words[i];
    if (w->type == PAGRIX_WORD_BREAK || word_outside(html, w)) continue;
    int x = w->x - sx, y = w->y - sy;
    draw_string(win, gc, w->font, x, y, w);
    if (!(w->line_data & (PAGRIX_LINE_UNDER | PAGRIX_LINE_STRIKE))) continue;
    const PagrixFont *base = w->base && w->base->font ? w->base->font : w->font;
    if (!base) continue;
    // The line runs on to the next word of the line, across the space.
    int end = x + word_width(w);
    if (i + 1 < el->n_words && el->words[i + 1].line == w->line) end = el->words[i + 1].x - sx;
    if (w->line_data & PAGRIX_LINE_UNDER) {
      int uy = y + base->underline_offset;
      solid_lines(gc, base->underline_thickness,
                  (w->line_data & PAGRIX_LINE_SOLID) ? GDK_LINE_SOLID : GDK_LINE_DOUBLE_DASH);
      draw_line(win, gc, x, uy, end, uy);
      if (w->line_data & PAGRIX_LINE_DOUBLE) draw_line(win, gc, x, uy + 2, end, uy + 2);
    }
    if (w->line_data & PAGRIX_LINE_STRIKE) {
      int ly = y - base->strike_offset;
      solid_lines(gc, base->strike_thickness, GDK_LINE_SOLID);
      draw_line(win, gc, x, ly, end, ly);
    }
  }
}

/* ---------------------------------------------------------- anchors */

enum class Fill { Nothing, HighlightGC, Background, HighlightPixel, ActivatedBackground };
enum class Shadow { Flat, Raised, Sunken };

// How an anchor in a state looks with the widget's switches.
void anchor_look(const GtkPagrix *html, int state, Fill *fill, Shadow *shadow) {
  *fill = Fill::Nothing;
  *shadow = Shadow::Flat;
  if (!html->body_image) {
    if (html->anchor_buttons) {
      *shadow = state == 2 ? Shadow::Sunken : Shadow::Raised;
      if (html->highlight_on_enter) *fill = state == 0 ? Fill::Background : Fill::HighlightGC;
    } else {
      *fill = state == 1   ? Fill::HighlightPixel
              : state == 2 ? Fill::ActivatedBackground
                           : Fill::Background;
    }
  } else if (html->anchor_buttons) {
    *shadow = state == 2 ? Shadow::Sunken : Shadow::Raised;
  }
}

struct Segment {
  int from, to;  // words of the segment
  int x, width;  // screen x and width of its box
};

void DrawAnchor(GtkPagrix *html, PagrixObjectElement *el) {
  PagrixObjectElement *first = el;
  while (first->prev && first->prev->anchor == el->anchor) first = first->prev;
  if (!first->prev) {
    PAINT_WARNING(html, "DrawAnchor", "Internal Error: could not locate anchor starting point!");
    return;
  }
  static std::vector<PagrixLayoutWord *> words;
  words.clear();
  for (PagrixObjectElement *e = first; e && e->anchor == el->anchor; e = e->next) {
    if (e->object_type != PAGRIX_OBJ_TEXT && e->object_type != PAGRIX_OBJ_PRE_TEXT) continue;
    if (e->text_data & (PAGRIX_TEXT_IMAGE | PAGRIX_TEXT_BREAK)) continue;
    for (int i = 0; i < e->n_words; i++) words.push_back(&e->words[i]);
  }
  if (words.empty()) return;
  GdkWindow *win = window_of(html);
  GdkGC *gc = html->gc;
  const int sx = html->scroll_x, sy = html->scroll_y;
  std::vector<Segment> segments;
  for (int i = 0; i < int(words.size()); i++) {
    const PagrixLayoutWord *w = words[size_t(i)];
    // One segment per line: a raised or lowered word (its y moved off the
    // baseline) stays in the segment of its line.
    if (segments.empty() || words[size_t(segments.back().from)]->line != w->line)
      segments.push_back({i, i, w->x - sx - 2, 0});
    Segment &s = segments.back();
    s.to = i + 1;
    s.width = w->x - sx + word_width(w) - s.x;
  }
  // The box reaches two pixels into the space after its last word, and
  // no further: the words that follow are not the anchor's.
  for (Segment &s : segments)
    if (words[size_t(s.to - 1)]->spacing & PAGRIX_SPACE_AFTER) s.width += 2;

  int state = el->anchor_state;
  Fill fill;
  Shadow shadow;
  anchor_look(html, state, &fill, &shadow);
  for (const Segment &s : segments) {
    const PagrixLayoutWord *lead = words[size_t(s.from)];
    const PagrixFont *base = lead->base && lead->base->font ? lead->base->font : lead->font;
    // The line's baseline: a raised or lowered first word has its y
    // moved off it.
    int baseline = lead->y - (lead->owner ? lead->owner->y_offset : 0) - sy;
    int top = baseline - font_ascent(base), height = font_line_height(base);
    switch (fill) {
      case Fill::Nothing: break;
      case Fill::HighlightGC:
        fill_rectangle(win, html->highlight_gc, s.x, top, s.width, height);
        break;
      case Fill::Background:
      case Fill::HighlightPixel:
      case Fill::ActivatedBackground:
        set_foreground(gc, fill == Fill::Background       ? html->body_bg
                           : fill == Fill::HighlightPixel ? html->highlight_pixel
                                                          : html->anchor_activated_bg);
        fill_rectangle(win, gc, s.x, top, s.width, height);
        break;
    }
    if (shadow == Shadow::Raised)
      DrawAnchorShadows(html, s.x, top, s.width, height, html->top_shadow_gc,
                        html->bottom_shadow_gc);
    else if (shadow == Shadow::Sunken)
      DrawAnchorShadows(html, s.x, top, s.width, height, html->bottom_shadow_gc,
                        html->top_shadow_gc);
    for (int i = s.from; i < s.to; i++) {
      const PagrixLayoutWord *w = words[size_t(i)];
      guint32 fg = w->owner ? w->owner->fg : html->body_fg;
      if (state == 2)
        fg = html->anchor_activated_fg;
      else if (html->body_image && state == 1)
        fg = html->highlight_pixel;
      set_foreground(gc, fg);
      draw_string(win, gc, w->font, w->x - sx, w->y - sy, w);
    }
    if (html->anchor_buttons || !base) continue;
    int right = s.x + s.width;
    if (lead->line_data & (PAGRIX_LINE_SOLID | PAGRIX_LINE_DASHED)) {
      int uy = baseline + max_descent(base) - 2;
      solid_lines(gc, 1,
                  (lead->line_data & PAGRIX_LINE_SOLID) ? GDK_LINE_SOLID : GDK_LINE_DOUBLE_DASH);
      draw_line(win, gc, s.x + 2, uy, right, uy);
      if (lead->line_data & PAGRIX_LINE_DOUBLE) draw_line(win, gc, s.x + 2, uy + 2, right, uy + 2);
    }
    if (lead->line_data & PAGRIX_LINE_STRIKE) {
      int ly = baseline - max_ascent(base) / 2 + 3;
      solid_lines(gc, 1, GDK_LINE_SOLID);
      draw_line(win, gc, s.x + 2, ly, right - 2, ly);
    }
  }
}

/* ------------------------------------------------ rules and markers */

void DrawRule(GtkPagrix *html, PagrixObjectElement *el) {
  if (el->width == 0) return;
  GdkWindow *win = window_of(html);
  GdkGC *gc = html->gc;
  int x = el->x - html->scroll_x, y = el->y - html->scroll_y;
  bool noshade = el->y_offset != 0;
  if (noshade) {
    set_foreground(gc, el->fg);
    solid_lines(gc, 1, GDK_LINE_SOLID);
  }
  if (el->height) {
    if (noshade)
      fill_rectangle(win, gc, x, y, el->width, el->height);
    else
      toolkit_draw_shadows(html->work_area, html->top_shadow_gc, html->bottom_shadow_gc, x, y,
                           el->width, el->height, 1, 1);
  } else if (noshade) {
    draw_line(win, gc, x, y, x + el->width, y);
    draw_line(win, gc, x, y + 1, x + el->width, y + 1);
  } else {
    toolkit_draw_shadows(html->work_area, html->top_shadow_gc, html->bottom_shadow_gc, x, y,
                         el->width, 2, 1, 1);
  }
}

void DrawBullet(GtkPagrix *html, PagrixObjectElement *el) {
  GdkWindow *win = window_of(html);
  GdkGC *gc = html->gc;
  int x = el->x - html->scroll_x, y = el->y - html->scroll_y;
  int w = el->width;
  if (w <= 0 && el->marker >= PAGRIX_MARKER_DISC) return;
  set_foreground(gc, el->fg);
  solid_lines(gc, 1, GDK_LINE_SOLID);
  switch (el->marker) {
    case PAGRIX_MARKER_DISC:
      gdk_draw_arc(win, gc, TRUE, x - 2 * w, y - el->height, w, w, 0, kFullCircle);
      break;
    case PAGRIX_MARKER_SQUARE:
      gdk_draw_rectangle(win, gc, FALSE, x - 2 * w, y - el->height, w, w);
      break;
    case PAGRIX_MARKER_CIRCLE:
      gdk_draw_arc(win, gc, FALSE, x - 2 * w, y - el->height, w, w, 0, kFullCircle);
      break;
    default:
      if (el->text) draw_text(win, html->default_font, gc, x - w, y, el->text, el->len);
      break;
  }
}

// Whether el comes in the list from first up to, not including, last.
bool lies_within(const PagrixObjectElement *first, const PagrixObjectElement *last,
                 const PagrixObjectElement *el) {
  for (const PagrixObjectElement *e = first; e && e != last; e = e->next)
    if (e == el) return true;
  return false;
}

}  // namespace

/* --------------------------------------------------------- shared */

void set_foreground(GdkGC *gc, guint32 pixel) {
  GdkColor c = {pixel, 0, 0, 0};
  gdk_gc_set_foreground(gc, &c);
}

void fill_rectangle(GdkDrawable *drawable, GdkGC *gc, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  int x0 = guarded(x), y0 = guarded(y);
  int x1 = guarded((long long)x + width), y1 = guarded((long long)y + height);
  if (x1 > x0 && y1 > y0) gdk_draw_rectangle(drawable, gc, TRUE, x0, y0, x1 - x0, y1 - y0);
}

void draw_line(GdkDrawable *drawable, GdkGC *gc, int x1, int y1, int x2, int y2) {
  gdk_draw_line(drawable, gc, guarded(x1), guarded(y1), guarded(x2), guarded(y2));
}

void draw_text(GdkDrawable *drawable, const PagrixFont *font, GdkGC *gc, int x, int y,
               const char *text, int len) {
  if (!font || !font->gdk_font || len <= 0) return;
  if (gdk_font_get_display(font->gdk_font) != gdk_drawable_get_display(drawable)) return;
  PagrixDrawText(drawable, font->gdk_font, gc, x, y, text, len);
}

bool meets_paint_region(const GtkPagrix *html, int x, int y, int width, int height) {
  return (long long)x + width >= html->paint_x && x <= html->paint_width &&
         (long long)y + height >= html->paint_y && y <= html->paint_height;
}

void DrawAnchorShadows(GtkPagrix *html, int x, int y, int width, int height, GdkGC *top_left,
                       GdkGC *bottom_right) {
  GdkWindow *win = window_of(html);
  if (!top_left || !bottom_right) return;
  draw_line(win, top_left, x, y, x + width - 1, y);
  draw_line(win, top_left, x, y + 1, x, y + height - 1);
  draw_line(win, bottom_right, x, y + height, x + width, y + height);
  draw_line(win, bottom_right, x + width, y, x + width, y + height - 1);
}

PagrixObjectElement *PaintElements(GtkPagrix *html, PagrixObjectElement *start,
                                   PagrixObjectElement *end, bool in_cell) {
  PagrixObjectElement *el = start;
  while (el && el != end) {
    switch (el->object_type) {
      case PAGRIX_OBJ_TEXT:
      case PAGRIX_OBJ_PRE_TEXT:
        if (el->text_data & PAGRIX_TEXT_IMAGE)
          _PagrixDrawImage(html, el, 0, FALSE);
        else if (el->text_data & PAGRIX_TEXT_FORM)
          ;  // form controls are child widgets
        else if (el->text_data & PAGRIX_TEXT_ANCHOR)
          DrawAnchor(html, el);
        else
          DrawText(html, el);
        break;
      case PAGRIX_OBJ_BULLET: DrawBullet(html, el); break;
      case PAGRIX_OBJ_HRULE: DrawRule(html, el); break;
      case PAGRIX_OBJ_TABLE_FRAME:
        if (in_cell) break;
        [[fallthrough]];
      case PAGRIX_OBJ_TABLE: {
        // A nested table lies inside its cell, whose end element stands at
        // the top of the row: painting goes on after the nested table up
        // to the cell's end, unless the cell ended inside it.
        PagrixObjectElement *next = DrawTable(html, el, in_cell ? nullptr : end);
        if (in_cell && next && lies_within(el, next, end)) return end;
        if (next == end || !next) return end;
        // The element that ends the table; it has no picture.
        el = next != el ? next : el->next;
        continue;
      }
      case PAGRIX_OBJ_NONE:
      case 9:
      case PAGRIX_OBJ_BLOCK: break;
      case 7:
        if (!in_cell) PAINT_WARNING(html, "_PagrixPaint", "Refresh: Invalid image object.");
        break;
      default: PAINT_WARNING(html, "_PagrixPaint", "Unknown object type!"); break;
    }
    el = el->next;
  }
  return end;
}

}  // namespace pagrix_paint

void _PagrixPaint(GtkPagrix *html, PagrixObjectElement *start, PagrixObjectElement *end) try {
  if (!html->gc || !html->work_area || !html->work_area->window) return;
  pagrix_paint::PaintElements(html, start, end, false);
} catch (...) {
  vorla::caught(__func__);
}
