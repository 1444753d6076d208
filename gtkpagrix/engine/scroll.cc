// The work area and its scrollbars: when each scrollbar is shown, where
// the work area and the scrollbars go in the widget's allocation, the two
// adjustments kept in step with the document (they hold document pixels),
// scrolling by moving what stays visible and repainting only the strip it
// uncovers, and the conversion between vertical positions and lines.
//
// GTK 2 has no range slider update: the adjustment is set with the
// widget's own scroll handler blocked, and value_changed tells the
// scrollbar. Its window copy is gdk_window_scroll, which also moves the
// repaints still pending with the picture and repaints the strip it
// uncovers.

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>

#include "gtk-pagrix.h"
#include "layout-private.h"
#include "pagrix-debug.h"
#include "pagrix-format.h"
#include "pagrix-layout.h"
#include "pagrix-private.h"

namespace {

// Used for a scrollbar whose request does not fit the widget.
const int kFallbackThickness = 15;
// Page and step sizes without a default font.
const int kHorizontalStep = 12, kVerticalStep = 18;

int max_char_width(const GtkPagrix *html) {
  XFontStruct *x = pagrix_layout::xfont(html->default_font);
  return x ? x->max_bounds.width : 0;
}

// Sets an adjustment without the widget scrolling again, and tells its
// scrollbar. When the scrollbar moved the adjustment it already holds the
// value: value_changed is not recursive, so emitting it again from inside
// its own emission would restart that emission, and the widget's handler
// with it, for ever.
void set_adjustment_value(GtkPagrix *html, GtkAdjustment *adj, int value) {
  if (adj->value == value) return;
  GCallback handler =
      adj == html->vadj ? G_CALLBACK(ScrollCBVertical) : G_CALLBACK(ScrollCBHorizontal);
  g_signal_handlers_block_by_func(adj, reinterpret_cast<gpointer>(handler), html);
  adj->value = value;
  gtk_adjustment_value_changed(adj);
  g_signal_handlers_unblock_by_func(adj, reinterpret_cast<gpointer>(handler), html);
}

void configure(GtkAdjustment *adj, int upper, int value, int page, int step) {
  adj->lower = 0;
  adj->upper = upper;
  adj->value = value;
  adj->page_size = adj->page_increment = page;
  adj->step_increment = step;
  gtk_adjustment_changed(adj);
}

void place(GtkWidget *child, int x, int y, int width, int height) {
  GtkAllocation a = {x, y, std::max(width, 1), std::max(height, 1)};
  gtk_widget_size_allocate(child, &a);
}

// A scrollbar thicker than the widget has room for (taken as 15 pixels
// then) would reach out of the widget, over its parent's pixels: it keeps
// its place but is not drawn until the widget has room for it again.
void show_if_inside(GtkWidget *bar, int thickness, int room) {
  gtk_widget_set_child_visible(bar, thickness <= room);
}

// The position an adjustment's value asks for, within the document: a
// value a caller wrote above its top or past its end (or beyond any int)
// goes to the nearest end, where the scroll then puts the adjustment back.
int position_in(const GtkAdjustment *adj) {
  double end = std::min(std::max(adj->upper - adj->page_size, 0.0), double(G_MAXINT));
  return adj->value >= 0 ? int(std::min(adj->value, end)) : 0;
}

bool element_contains(const PagrixObjectElement *el, int y) {
  return el->y <= y && y < ElementBottom(el);
}

// The line at a vertical position, from the element that holds it.
int line_at(const PagrixObjectElement *el, int y) {
  int i = TopWordOf(el, y);
  return i >= 0 ? el->words[i].line : el->line;
}

}  // namespace

int TopWordOf(const PagrixObjectElement *el, int y) {
  if (el->n_words > 1 && el->words[el->n_words - 1].y != el->words[0].y)
    for (int i = 0; i < el->n_words; i++)
      if (el->words[i].y >= y) return i;
  return -1;
}

int ElementBottom(const PagrixObjectElement *el) {
  int bottom =
      el->y + (el->object_type == PAGRIX_OBJ_TABLE ? pagrix_layout::TableHeight(el) : el->height);
  if (el->n_words > 1) {
    const PagrixLayoutWord &last = el->words[el->n_words - 1];
    bottom = std::max(bottom, last.y + last.height);
  }
  return bottom;
}

void GetScrollDim(GtkPagrix *html, int *hsb_height, int *vsb_width) {
  GtkAllocation a = GTK_WIDGET(html)->allocation;
  // A scrollbar at least as thick as the widget is taken as 15 pixels.
  auto thickness = [](GtkWidget *bar, bool horizontal, int room) {
    if (!bar) return 0;
    GtkRequisition r = {0, 0};
    gtk_widget_get_child_requisition(bar, &r);
    int v = horizontal ? r.height : r.width;
    if (v < room) return v;
    __PagrixWarning(bar, __FILE__, __LINE__, "GetScrollDim",
                    horizontal ? "Height of horizontal scrollbar (%i) exceeds height of parent "
                                 "TWidget (%i).\n    Reset to 15."
                               : "Width of vertical scrollbar (%i) exceeds width of parent "
                                 "TWidget (%i).\n    Reset to 15.",
                    v, room);
    return kFallbackThickness;
  };
  int h = thickness(html->hsb, true, a.height), w = thickness(html->vsb, false, a.width);
  if (hsb_height) *hsb_height = h;
  if (vsb_width) *vsb_width = w;
}

void CreateHTMLWidget(GtkPagrix *html) {
  GtkAllocation a = GTK_WIDGET(html)->allocation;
  int vsb_width;
  GetScrollDim(html, nullptr, &vsb_width);
  html->work_width = pagrix_clamp16(a.width - html->margin_width - vsb_width);
  html->work_height = pagrix_clamp16(a.height);
}

void CheckScrollBars(GtkPagrix *html) {
  GtkWidget *widget = GTK_WIDGET(html);
  if (!GTK_WIDGET_MAPPED(widget)) return;
  GtkAllocation a = widget->allocation;
  int hsb_h, vsb_w;
  GetScrollDim(html, &hsb_h, &vsb_w);

  html->needs_vsb = html->formatted_height >= a.height;
  html->needs_hsb = html->formatted_width >= (html->needs_vsb ? a.width - vsb_w : a.width);
  // A document that fits starts at the top and the left edge, also when a
  // frame that always scrolls shows the scrollbars anyway.
  if (!html->needs_vsb) html->scroll_y = 0;
  if (!html->needs_hsb) html->scroll_x = 0;
  bool forced = false;
  if (html->is_frame) {
    if (html->frame_scrolling == 1) {
      html->needs_hsb = html->needs_vsb = 0;
    } else if (html->frame_scrolling == 3) {
      html->needs_hsb = html->needs_vsb = 1;
      forced = true;
    }
  }
  if (!html->needs_vsb) {
    html->scroll_y = 0;
    if (html->vsb) gtk_widget_hide(html->vsb);
  }
  if (!html->needs_hsb) {
    html->scroll_x = 0;
    if (html->hsb) gtk_widget_hide(html->hsb);
  }
  if (!html->needs_hsb && !html->needs_vsb) {
    if (html->work_area) place(html->work_area, a.x, a.y, a.width, a.height);
    return;
  }
  if (html->work_area)
    place(html->work_area, a.x, a.y, a.width - (html->needs_vsb ? vsb_w : 0),
          a.height - (html->needs_hsb ? hsb_h : 0));

  const PagrixFont *font = html->default_font;
  if (html->needs_hsb && html->hsb) {
    int cw = font ? max_char_width(html) : 0;
    int page = font ? html->work_width - 2 * cw : html->work_width - 2 * kHorizontalStep;
    if (page <= 0) page = kHorizontalStep;
    if (html->scroll_x > html->formatted_width - page)
      html->scroll_x = std::max(html->formatted_width - page, 0);
    if (forced && page > html->formatted_width) {
      page = html->formatted_width;
      html->scroll_x = 0;
    }
    configure(html->hadj, html->formatted_width, html->scroll_x, page, font ? cw : kHorizontalStep);
    // A widget placed near the end of the int range keeps its scrollbars
    // at the nearest place an int holds rather than wrapping round.
    place(html->hsb, a.x, vorla::clamp_int((long long)a.y + a.height - hsb_h),
          a.width - (html->needs_vsb ? vsb_w : 0), hsb_h);
    show_if_inside(html->hsb, hsb_h, a.height);
    gtk_widget_show(html->hsb);
  }
  if (html->needs_vsb && html->vsb) {
    int step = font ? font->max_height : kVerticalStep;
    int page = font ? html->work_height - 2 * step : html->work_height - 2 * kVerticalStep;
    if (page <= 0) page = kVerticalStep;
    if (html->scroll_y > html->formatted_height - page)
      html->scroll_y = std::max(html->formatted_height - page, 0);
    if (forced && page > html->formatted_height) {
      page = html->formatted_height;
      html->scroll_y = 0;
    }
    configure(html->vadj, html->formatted_height, html->scroll_y, page, step);
    place(html->vsb, vorla::clamp_int((long long)a.x + a.width - vsb_w), a.y, vsb_w,
          a.height - (html->needs_hsb ? hsb_h : 0));
    show_if_inside(html->vsb, vsb_w, a.width);
    gtk_widget_show(html->vsb);
  }
}

void ScrollCBHorizontal(GtkAdjustment *adjustment, gpointer data) {
  GtkPagrix *html = GTK_PAGRIX(data);
  _PagrixMoveToPos(html->hsb, html, position_in(adjustment));
}

void ScrollCBVertical(GtkAdjustment *adjustment, gpointer data) {
  GtkPagrix *html = GTK_PAGRIX(data);
  _PagrixMoveToPos(html->vsb, html, position_in(adjustment));
}

void _PagrixMoveToPos(GtkWidget *scrollbar, GtkPagrix *html, int value) {
  if (value < 0) return;
  bool vertical = scrollbar != nullptr && scrollbar == html->vsb;
  if (!vertical && (scrollbar == nullptr || scrollbar != html->hsb)) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixMoveToPos",
                    "Internal Error: unknown scrollbar!");
    return;
  }
  // The adjustment's other handlers may destroy the widget: the scroll
  // then ends, and the release waits until it has.
  PagrixHold hold(html);
  set_adjustment_value(html, vertical ? html->vadj : html->hadj, value);
  if (PagrixDestroyed(html)) return;
  GtkAllocation a = GTK_WIDGET(html)->allocation;
  GdkRectangle r = {0, 0, a.width, a.height};
  GdkWindow *win = html->work_area ? html->work_area->window : nullptr;
  bool can_move = win && html->gc;
  if (vertical) {
    if (value == html->scroll_y) return;
    SetCurrentLineNumber(html, value);
    if (value > html->scroll_y) {
      int inc = value - html->scroll_y;
      html->scroll_y = value;
      html->paint_end = html->paint_start;
      if (inc < html->work_height) {
        int hb = html->hsb && GTK_WIDGET_VISIBLE(html->hsb) ? html->hsb->allocation.height : 0;
        if (can_move) gdk_window_scroll(win, 0, -inc);
        r = {0, html->work_height - inc - hb, a.width, inc + hb};
      }
    } else {
      int dec = html->scroll_y - value;
      html->scroll_y = value;
      if (dec < html->work_height) {
        if (can_move) gdk_window_scroll(win, 0, dec);
        html->paint_end = html->paint_start;
        r = {0, 0, a.width, dec};
      }
    }
  } else {
    if (value == html->scroll_x) return;
    // The work area reaches over the vertical scrollbar's place when it
    // is hidden.
    int vb = html->vsb && !GTK_WIDGET_VISIBLE(html->vsb) ? html->vsb->allocation.width : 0;
    if (value > html->scroll_x) {
      int inc = value - html->scroll_x;
      html->scroll_x = value;
      if (inc < html->work_width) {
        if (can_move) gdk_window_scroll(win, -inc, 0);
        r = {html->work_width - inc, 0, html->margin_width + inc + vb, html->work_height};
      }
    } else {
      int dec = html->scroll_x - value;
      html->scroll_x = value;
      if (dec < html->work_width) {
        if (can_move) gdk_window_scroll(win, dec, 0);
        r = {0, 0, dec, html->work_height};
      }
    }
  }
  _PagrixClearArea(html, r.x, r.y, r.width, r.height);
}

PagrixObjectElement *GetLineObject(GtkPagrix *html, int y) {
  PagrixObjectElement *found = nullptr;
  if (html->paint_end && html->paint_end->y < y) {
    for (PagrixObjectElement *el = html->paint_end; el && !found; el = el->next)
      if (element_contains(el, y)) found = el;
  } else if (html->paint_start) {
    PagrixObjectElement *el = html->paint_start;
    bool forward = el->y < y;
    for (; el && !found; el = forward ? el->next : el->prev)
      if (element_contains(el, y)) found = el;
  } else {
    for (PagrixObjectElement *el = html->formatted; el && !found; el = el->next)
      if (element_contains(el, y)) found = el;
  }
  if (!found) return html->formatted;
  if (!found->prev) return nullptr;
  if (found->y > y) return found->prev;
  return found;
}

void SetCurrentLineNumber(GtkPagrix *html, int y) {
  PagrixObjectElement *el = GetLineObject(html, y);
  html->top_line = el ? line_at(el, y) : 0;
}

int VerticalPosToLine(GtkPagrix *html, int y) {
  if (!html->formatted) return 0;
  PagrixObjectElement *el = GetLineObject(html, y);
  return el ? line_at(el, y) : 0;
}

void ScrollToLine(GtkPagrix *html, unsigned int line) {
  int value;
  // A document that fits has no scrollbar to bring it back, and the
  // adjustment may still hold the bounds of a longer one: it stays at the
  // top, as it does for the anchor jumps.
  if (line != 0 && !html->needs_vsb) return;
  if (line > unsigned(html->nlines)) {
    html->top_line = html->nlines;
    value = html->formatted_height;
  } else if (line == 0) {
    html->top_line = 0;
    _PagrixMoveToPos(html->vsb, html, 0);
    return;
  } else {
    PagrixObjectElement *el = html->formatted;
    while (el && unsigned(el->line) < line) el = el->next;
    if (!el) return;
    bool exact = unsigned(el->line) == line;
    if (!exact && el->prev) el = el->prev;
    value = el->y - el->height;
    html->top_line = el->line;
    if (unsigned(el->line) != line && el->n_words) {
      int i = 0;
      while (i < el->n_words && unsigned(el->words[i].line) < line) i++;
      if (i < el->n_words && i > 0) {
        const PagrixLayoutWord &prev = el->words[i - 1];
        html->top_line = prev.line;
        value = prev.y - prev.height;
      }
    }
  }
  value = std::min(value, int(html->vadj->upper) - int(html->vadj->page_size));
  _PagrixMoveToPos(html->vsb, html, value);
}

void ScrollToElement(GtkPagrix *html, const PagrixObjectElement *target) {
  if (!target || !html->needs_vsb) return;
  int value = target->y - target->height;
  value = std::min(value, int(html->vadj->upper) - int(html->vadj->page_size));
  // An anchor less than its height below the top (a narrow top margin) is
  // shown from the top: a negative position would not scroll at all.
  value = std::max(value, 0);
  _PagrixMoveToPos(html->vsb, html, value);
}
