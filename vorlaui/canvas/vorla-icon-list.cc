// The icon list: icons, their layout in lines, scrolling, and selection
// with the mouse protocol on icons and the rubber band.
//
// Selection modes are GTK 2's: GTK_SELECTION_NONE selects nothing (GTK
// 1.2's extended mode did that), and GTK_SELECTION_EXTENDED is another name
// of GTK_SELECTION_MULTIPLE.
//
// The list scrolls vertically through its own adjustment, apart from the
// layout's: a change of its value scrolls the canvas. The canvas's scroll
// region is far larger than any list, so the lines alone decide how far
// it scrolls.

#include "vorla-icon-list.h"

#include <libart_lgpl/art_svp.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "canvas/canvas-clip.h"
#include "canvas/vorla-icon-list-private.h"
#include "vorla-canvas-marshal.h"
#include "vorla-clamp.h"
#include "vorla-canvas-rect-ellipse.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-list.h"
#include "vorla-object-args.h"
#include "vorla-type-register.h"

namespace {

constexpr double kScrollRegion = 1000000.0;
constexpr int kDefaultStep = 10;         // the scroll step of a list without lines
constexpr int kAutoScrollInterval = 30;  // ms
constexpr int kAutoScrollDivisor = 5;    // pixels beyond the window per pixel of a tick
constexpr guint kShift = GDK_SHIFT_MASK, kControl = GDK_CONTROL_MASK;
// The rubber band's checkerboard stipple.
const gchar kBandStipple[] = {0x02, 0x01};
// The key under which an image item keeps an image the icon owns.
constexpr char kOwnedImageKey[] = "vorla-icon-list-image";

enum { SELECT_ICON, UNSELECT_ICON, TEXT_CHANGED, LAST_SIGNAL };
guint gil_signals[LAST_SIGNAL];

enum { ARG_0, ARG_HADJUSTMENT, ARG_VADJUSTMENT };

VorlaCanvasClass *parent_class;

using Icon = VorlaIconListIcon;
using Line = VorlaIconListLine;

GtkWidget *widget_of(VorlaIconList *gil) { return GTK_WIDGET(gil); }
VorlaCanvas *canvas_of(VorlaIconList *gil) { return VORLA_CANVAS(gil); }

// Counts the insertions and removals of icons in every list, for the
// walks below: a walk that sees the count move finds its place again,
// which gives the same place when another list changed.
guint icon_changes = 0;
void count_change() { ++icon_changes; }

// What the list remembers of its links, so that a look-up near the last
// one, an append and a selection in order each take a few steps instead of
// a walk from the first link: the link of the last look-up by index and
// the last link, both good while no icon came or went since (in any list),
// and the last link of the selection, forgotten whenever the selection
// loses links.
struct Places {
  GList *seen_link = nullptr;
  int seen_index = 0;
  GList *last_link = nullptr;
  guint changes = 0;
  GList *last_selected = nullptr;
};

GQuark places_quark() {
  static GQuark quark = g_quark_from_static_string("vorla-icon-list-places");
  return quark;
}

Places *places_of(VorlaIconList *gil) {
  auto *p = static_cast<Places *>(g_object_get_qdata(G_OBJECT(gil), places_quark()));
  if (!p) {
    p = new Places;
    g_object_set_qdata_full(G_OBJECT(gil), places_quark(), p,
                            [](gpointer data) { delete static_cast<Places *>(data); });
  }
  if (p->changes != icon_changes) {
    p->seen_link = p->last_link = nullptr;
    p->changes = icon_changes;
  }
  return p;
}

// The link of the icon at pos (0 <= pos < icons), walked to from the
// nearest of the first link, the last one looked up and the last one.
GList *link_at(VorlaIconList *gil, int pos) {
  Places *p = places_of(gil);
  GList *l = gil->icon_records;
  int i = 0, distance = pos;
  if (p->seen_link && std::abs(pos - p->seen_index) < distance) {
    l = p->seen_link;
    i = p->seen_index;
    distance = std::abs(pos - i);
  }
  if (p->last_link && gil->icons - 1 - pos < distance) {
    l = p->last_link;
    i = gil->icons - 1;
  }
  for (; l && i < pos; ++i) l = l->next;
  for (; l && i > pos; --i) l = l->prev;
  if (l) {
    p->seen_link = l;
    p->seen_index = i;
  }
  return l;
}

Icon *icon_at(VorlaIconList *gil, int pos) {
  GList *l = pos >= 0 && pos < gil->icons ? link_at(gil, pos) : nullptr;
  return l ? static_cast<Icon *>(l->data) : nullptr;
}

int index_of(VorlaIconList *gil, const Icon *icon) {
  Places *p = places_of(gil);
  if (p->seen_link && p->seen_link->data == icon) return p->seen_index;
  if (p->last_link && p->last_link->data == icon) return gil->icons - 1;
  return g_list_index(gil->icon_records, icon);
}

bool is_selected(const Icon *icon) { return icon->caption->selected; }

// A walk over the icons that emits signals on the way. A handler may
// insert or remove icons, freeing the link the walk stands on: after a
// step whose signals changed them the walk finds its place again, going on
// after its icon if that is still listed and else at the icon now at its
// index.
struct IconWalk {
  explicit IconWalk(VorlaIconList *g) : gil(g), link(g->icon_records), seen(icon_changes) {
    take();
  }
  void next() {
    if (icon_changes == seen) {
      link = link->next;
      ++index;
    } else {
      seen = icon_changes;
      int at = g_list_index(gil->icon_records, icon);
      if (at >= 0) index = at + 1;
      link = g_list_nth(gil->icon_records, index);
    }
    take();
  }
  void take() { icon = link ? static_cast<Icon *>(link->data) : nullptr; }

  VorlaIconList *const gil;
  GList *link;
  Icon *icon = nullptr;
  int index = 0;
  guint seen;
};

// The layout's sums are kept within an int: the widths and spacings are
// the caller's ints, and a sum of large ones has no int value. Lines and
// cells beyond the largest int all start there.

int cell_width(VorlaIconList *gil) {
  return vorla::clamp_int(static_cast<long long>(gil->icon_width) + gil->col_spacing);
}

int full_height(VorlaIconList *gil, const Line *line) {
  return vorla::clamp_int(static_cast<long long>(line->icon_height) + line->text_height +
                          gil->row_spacing + gil->text_spacing);
}

int height_of_lines(VorlaIconList *gil, GList *from, GList *to) {
  int h = 0;
  for (GList *l = from; l != to; l = l->next)
    h = vorla::clamp_int(static_cast<long long>(h) +
                         full_height(gil, static_cast<Line *>(l->data)));
  return h;
}

int items_per_line(VorlaIconList *gil) {
  // Cells of no width (or less) fit nowhere: one a line, as in a list
  // narrower than a cell.
  int cell = cell_width(gil);
  int n = cell > 0 ? widget_of(gil)->allocation.width / cell : 0;
  return n > 0 ? n : 1;
}

// The drawing window's pixel under a point of the part of it the widget
// shows: GTK 2's layout scrolls by moving its drawing window, whose
// pixels the events and the canvas's conversions use.
void shown_to_drawing(VorlaIconList *gil, double x, double y, double *dx, double *dy) {
  int ox, oy;
  vorla_canvas_get_scroll_offsets(canvas_of(gil), &ox, &oy);
  *dx = x + ox;
  *dy = y + oy;
}

void emit_icon_signal(VorlaIconList *gil, int signal, int pos, GdkEvent *event) {
  g_signal_emit(gil, gil_signals[signal], 0, pos, event);
}

// Whether the list was destroyed: a handler of its signals may close its
// window (a dialog that closes once an icon is picked), and a walk over
// the icons then stops.
bool gone(VorlaIconList *gil) { return vorla::destroyed(GTK_OBJECT(gil)); }

// ---------------------------------------------------------------------------
// Layout

void free_lines(VorlaIconList *gil) {
  for (GList *l = gil->lines; l; l = l->next) {
    auto *line = static_cast<Line *>(l->data);
    g_list_free(line->line_icons);
    g_free(line);
  }
  g_list_free(gil->lines);
  gil->lines = nullptr;
}

// Places the icon's image centred in its cell's image band and its caption
// under the band.
void place_icon(VorlaIconList *gil, Icon *icon, int x, int y, int band_height) {
  int h = static_cast<int>(icon->image->height);
  int image_y = h < band_height ? y + (band_height - h) / 2 : y;
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(icon->image), "x", double(x) + gil->icon_width / 2, "y",
                        double(image_y), "anchor", GTK_ANCHOR_N, NULL);
  vorla_icon_text_item_setxy(
      icon->caption, x,
      vorla::clamp_int(static_cast<long long>(y) + band_height + gil->text_spacing));
}

// Places the line's icons, gathered last first, in their order; the line
// joins the others, gathered last first too.
void close_line(VorlaIconList *gil, Line *line, GList **new_lines) {
  line->line_icons = g_list_reverse(line->line_icons);
  int x = 0;
  for (GList *l = line->line_icons; l; l = l->next) {
    place_icon(gil, static_cast<Icon *>(l->data), x, line->y, line->icon_height);
    x = vorla::clamp_int(static_cast<long long>(x) + cell_width(gil));
  }
  *new_lines = g_list_prepend(*new_lines, line);
}

// Lays out the icons from index k, the first of a line, with that line's
// top at y.
void layout_from(VorlaIconList *gil, int k, int y) {
  int n = items_per_line(gil);
  Line *line = g_new0(Line, 1);
  line->y = y;
  int i = k;
  GList *new_lines = nullptr;
  for (GList *l = k < gil->icons ? link_at(gil, k) : nullptr; l; l = l->next, ++i) {
    auto *icon = static_cast<Icon *>(l->data);
    if (i % n == 0 && line->line_icons) {
      y = vorla::clamp_int(static_cast<long long>(y) + full_height(gil, line));
      close_line(gil, line, &new_lines);
      line = g_new0(Line, 1);
      line->y = y;
    }
    line->icon_height = std::max(line->icon_height, static_cast<int>(icon->image->height));
    VorlaIconTextInfo *ti = icon->caption->layout;
    line->text_height = std::max(line->text_height, ti ? ti->height : 0);
    line->line_icons = g_list_prepend(line->line_icons, icon);
  }
  if (line->line_icons)
    close_line(gil, line, &new_lines);
  else
    g_free(line);
  gil->lines = g_list_concat(gil->lines, g_list_reverse(new_lines));
}

void relayout(VorlaIconList *gil) {
  if (!GTK_WIDGET_REALIZED(widget_of(gil))) return;
  free_lines(gil);
  layout_from(gil, 0, 0);
  gil->layout_stale = FALSE;
}

// The world y at the top of the part of the list the widget shows.
double shown_top(VorlaIconList *gil) {
  double x, y, top;
  shown_to_drawing(gil, 0, 0, &x, &y);
  vorla_canvas_window_to_world(canvas_of(gil), x, y, nullptr, &top);
  return top;
}

void update_scroll_range(VorlaIconList *gil) {
  GtkWidget *widget = widget_of(gil);
  if (!GTK_WIDGET_REALIZED(widget) || !gil->vadjustment) return;
  int h = widget->allocation.height;
  int total = height_of_lines(gil, gil->lines, nullptr);
  int step = gil->lines ? full_height(gil, static_cast<Line *>(gil->lines->data)) : kDefaultStep;
  gil->layout_height = std::max(total, h);
  double top = shown_top(gil);
  GtkAdjustment *adj = gil->vadjustment;
  adj->upper = total;
  adj->step_increment = step;
  adj->page_increment = h;
  adj->page_size = h;
  // A list shorter than its window stays at the top, not above it.
  adj->value = std::max(adj->lower, std::min(top, adj->upper - adj->page_size));
  gtk_adjustment_changed(adj);
}

// After a change that moves icons: a new layout now, or at the thaw.
void layout_changed(VorlaIconList *gil) {
  if (gil->frozen) {
    gil->layout_stale = TRUE;
    return;
  }
  relayout(gil);
  update_scroll_range(gil);
}

// A caption's new height moves its line and the lines below it.
void caption_height_changed(VorlaIconTextItem *caption, gpointer data) {
  auto *icon = static_cast<Icon *>(data);
  auto *gil = VORLA_ICON_LIST(VORLA_CANVAS_ITEM(caption)->canvas);
  if (!GTK_WIDGET_REALIZED(widget_of(gil))) return;
  if (gil->frozen) {
    gil->layout_stale = TRUE;
    return;
  }
  int pos = index_of(gil, icon);
  int line_index = pos / items_per_line(gil);
  // An icon not yet listed, or beyond the lines: the coming layout places it.
  if (pos < 0 || line_index >= static_cast<int>(g_list_length(gil->lines))) return;
  GList *keep_end = g_list_nth(gil->lines, line_index);
  int y = height_of_lines(gil, gil->lines, keep_end);
  for (GList *l = keep_end; l; l = l->next) {
    auto *line = static_cast<Line *>(l->data);
    g_list_free(line->line_icons);
    g_free(line);
  }
  if (keep_end->prev) keep_end->prev->next = nullptr;
  if (keep_end == gil->lines) gil->lines = nullptr;
  g_list_free(keep_end);
  layout_from(gil, line_index * items_per_line(gil), y);
  update_scroll_range(gil);
}

// ---------------------------------------------------------------------------
// Selection

// The selected indices, and those a running band keeps, follow their icons
// when an icon comes in or goes at pos; so does the icon the next Shift
// range starts from, which stays at pos when it is the one that goes.
void shift_selection(VorlaIconList *gil, int pos, int by) {
  for (GList *list : {gil->selection, gil->band_saved_selection})
    for (GList *l = list; l; l = l->next) {
      int i = GPOINTER_TO_INT(l->data);
      if (i >= pos) l->data = GINT_TO_POINTER(i + by);
    }
  if (by > 0 ? gil->range_anchor >= pos : gil->range_anchor > pos) gil->range_anchor += by;
}

// Every selected icon but the one at pos gets "unselect_icon".
void unselect_others(VorlaIconList *gil, int pos, GdkEvent *event) {
  for (IconWalk w(gil); w.link; w.next()) {
    if (w.index == pos || !is_selected(w.icon)) continue;
    emit_icon_signal(gil, UNSELECT_ICON, w.index, event);
    if (gone(gil)) return;
  }
}

void select_step(VorlaIconList *gil, int pos, GdkEvent *event) {
  switch (gil->selection_mode) {
    case GTK_SELECTION_SINGLE:
    case GTK_SELECTION_BROWSE:
      unselect_others(gil, pos, event);
      if (!gone(gil)) emit_icon_signal(gil, SELECT_ICON, pos, event);
      break;
    case GTK_SELECTION_MULTIPLE: emit_icon_signal(gil, SELECT_ICON, pos, event); break;
    default: break;
  }
}

// Selects the icons from index from to index to. The anchor may lie
// beyond icons removed since: the range ends at the last icon there is.
// The range is of the icons there now: a handler of their selection may
// put icons in or take them out, moving those that follow, or close the
// list. Their captions, held, tell which of them are still there: the
// record of an icon removed is not read.
void select_range(VorlaIconList *gil, int from, int to, GdkEvent *event) try {
  std::vector<std::pair<Icon *, VorlaIconTextItem *>> range;
  int j = from;
  for (GList *l = g_list_nth(gil->icon_records, from); l && j <= to; l = l->next, ++j) {
    auto *icon = static_cast<Icon *>(l->data);
    range.emplace_back(icon, icon->caption);
  }
  for (auto &entry : range) g_object_ref(entry.second);
  // While no icon comes or goes, the icons keep their indices from `from`.
  guint seen = icon_changes;
  int at = from;
  for (auto &entry : range) {
    int index = at++;
    if (gone(gil) || vorla::destroyed(GTK_OBJECT(entry.second))) continue;
    if (icon_changes != seen) index = index_of(gil, entry.first);
    if (!is_selected(entry.first)) emit_icon_signal(gil, SELECT_ICON, index, event);
  }
  for (auto &entry : range) g_object_unref(entry.second);
} catch (...) {
  vorla::caught(__func__);
}

bool is_double_or_triple(const GdkEvent *event) {
  return event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS;
}

// A click on an icon, by selection mode, button and modifiers.
void click_step(VorlaIconList *gil, Icon *icon, GdkEvent *event) {
  int i = index_of(gil, icon);
  if (i < 0) return;
  // After the others' "unselect_icon", and after the icon's own selection
  // that the next range starts from: a handler may have closed the list
  // or moved or removed the icon clicked.
  auto still_there = [&] { return !gone(gil) && (i = index_of(gil, icon)) >= 0; };
  guint b = event->button.button, state = event->button.state;
  switch (gil->selection_mode) {
    case GTK_SELECTION_SINGLE:
      if (b != 1) return;
      unselect_others(gil, i, event);
      if (!still_there()) return;
      if (!is_double_or_triple(event) && is_selected(icon))
        emit_icon_signal(gil, UNSELECT_ICON, i, event);
      else
        emit_icon_signal(gil, SELECT_ICON, i, event);
      return;
    case GTK_SELECTION_BROWSE:
      if (b != 1) return;
      unselect_others(gil, i, event);
      if (still_there()) emit_icon_signal(gil, SELECT_ICON, i, event);
      return;
    case GTK_SELECTION_MULTIPLE:
      if ((state & (kShift | kControl)) && b != 1) {
        gil->range_anchor = i;
      } else if (state & kShift) {
        select_range(gil, std::min(gil->range_anchor, i), std::max(gil->range_anchor, i), event);
        if (still_there()) gil->range_anchor = i;
      } else if (state & kControl) {
        emit_icon_signal(gil, is_selected(icon) ? UNSELECT_ICON : SELECT_ICON, i, event);
        if (still_there()) gil->range_anchor = i;
      } else {
        if (b == 1 || !is_selected(icon)) vorla_icon_list_unselect_all(gil, event, icon);
        if (!still_there()) return;
        emit_icon_signal(gil, SELECT_ICON, i, event);
        if (still_there()) gil->range_anchor = i;
      }
      return;
    default: return;
  }
}

// The mouse protocol on an icon's image and caption.
gboolean icon_event(VorlaCanvasItem *, GdkEvent *event, gpointer data) {
  auto *icon = static_cast<Icon *>(data);
  auto *gil = VORLA_ICON_LIST(VORLA_CANVAS_ITEM(icon->caption)->canvas);
  switch (event->type) {
    case GDK_BUTTON_PRESS:
      gil->pressed_icon = icon;
      if (event->button.button > 3) return FALSE;
      if (is_selected(icon) && (event->button.button == 1 || event->button.button == 3)) {
        emit_icon_signal(gil, SELECT_ICON, index_of(gil, icon), event);
        return TRUE;
      }
      gil->pressed_icon = nullptr;
      // Other buttons change nothing but in multiple mode: in the other
      // modes their press is none of the icon's, and goes on to the widgets
      // around the list (the application's popup menu).
      if (event->button.button != 1 && gil->selection_mode != GTK_SELECTION_MULTIPLE) return FALSE;
      click_step(gil, icon, event);
      return TRUE;
    case GDK_2BUTTON_PRESS:
      gil->pressed_icon = nullptr;
      click_step(gil, icon, event);
      return TRUE;
    case GDK_BUTTON_RELEASE:
      if (!gil->pressed_icon || event->button.button > 3) return FALSE;
      click_step(gil, gil->pressed_icon, event);
      return TRUE;
    default: return FALSE;
  }
}

// ---------------------------------------------------------------------------
// Icons

// The list's "text_changed" for an edited caption: its answer, TRUE when
// neither a handler nor the class gives one. The result is preset and
// only what runs overwrites it, so a class slot of a derived list is asked
// as well as the handlers.
gboolean caption_text_changed(VorlaIconTextItem *caption, gpointer data) {
  auto *icon = static_cast<Icon *>(data);
  auto *gil = VORLA_ICON_LIST(VORLA_CANVAS_ITEM(caption)->canvas);
  GValue args[3] = {G_VALUE_INIT, G_VALUE_INIT, G_VALUE_INIT};
  g_value_init(&args[0], G_TYPE_FROM_INSTANCE(gil));
  g_value_set_object(&args[0], gil);
  g_value_init(&args[1], G_TYPE_INT);
  g_value_set_int(&args[1], index_of(gil, icon));
  g_value_init(&args[2], G_TYPE_POINTER);
  g_value_set_pointer(&args[2], vorla_icon_text_item_get_text(caption));
  GValue accepted = G_VALUE_INIT;
  g_value_init(&accepted, G_TYPE_BOOLEAN);
  g_value_set_boolean(&accepted, TRUE);
  g_signal_emitv(args, gil_signals[TEXT_CHANGED], 0, &accepted);
  for (GValue &arg : args) g_value_unset(&arg);
  return g_value_get_boolean(&accepted);
}

// For a list not destroyed (the public calls check): a destroyed one, that
// an application still holds, has no root group left for the items.
Icon *make_icon(VorlaIconList *gil, GdkImlibImage *im, const char *text) {
  VorlaCanvasGroup *root = vorla_canvas_root(canvas_of(gil));
  Icon *icon = g_new0(Icon, 1);
  icon->image = VORLA_CANVAS_IMAGE(vorla_canvas_item_new(
      root, vorla_canvas_image_get_type(), "x", 0.0, "y", 0.0, "width", double(im->rgb_width),
      "height", double(im->rgb_height), "image", im, NULL));
  icon->caption =
      VORLA_ICON_TEXT_ITEM(vorla_canvas_item_new(root, vorla_icon_text_item_get_type(), NULL));
  vorla_icon_text_item_configure(icon->caption, 0, 0, gil->icon_width, nullptr, text,
                                 gil->editable_captions, gil->static_captions);
  g_signal_connect(icon->image, "event", G_CALLBACK(icon_event), icon);
  g_signal_connect_after(icon->caption, "event", G_CALLBACK(icon_event), icon);
  g_signal_connect(icon->caption, "text_changed", G_CALLBACK(caption_text_changed), icon);
  g_signal_connect(icon->caption, "height_changed", G_CALLBACK(caption_height_changed), icon);
  return icon;
}

// Lets go of the icon's data and record, and of its items unless they
// already went with the canvas.
void destroy_icon(Icon *icon, bool with_items) {
  if (icon->destroy) icon->destroy(icon->data);
  if (with_items) {
    gtk_object_destroy(GTK_OBJECT(icon->image));
    gtk_object_destroy(GTK_OBJECT(icon->caption));
  }
  g_free(icon);
}

// The icon goes: a press waiting for its release forgets it.
void forget_icon(VorlaIconList *gil, Icon *icon, bool with_items = true) {
  if (gil->pressed_icon == icon) gil->pressed_icon = nullptr;
  destroy_icon(icon, with_items);
}

// The index of the icon appended. The selection of browse mode runs
// handlers that may add icons after it, or remove it: its caption, held,
// tells whether it is still there.
int append_icon(VorlaIconList *gil, Icon *icon) {
  GList *last = gil->icons > 0 ? link_at(gil, gil->icons - 1) : nullptr;
  GList *link = vorla::list_append_after(&gil->icon_records, last, icon);
  gil->icons++;
  count_change();
  places_of(gil)->last_link = link;
  VorlaIconTextItem *caption = icon->caption;
  vorla::Held hold(caption);
  if (gil->selection_mode == GTK_SELECTION_BROWSE) vorla_icon_list_select_icon(gil, 0);
  layout_changed(gil);
  return vorla::destroyed(GTK_OBJECT(caption)) ? -1 : index_of(gil, icon);
}

void insert_icon(VorlaIconList *gil, int pos, Icon *icon) {
  // A place outside the list is its end, where the record would go anyway:
  // no selected index moves.
  if (pos < 0 || pos >= gil->icons) {
    append_icon(gil, icon);
    return;
  }
  gil->icon_records = g_list_insert(gil->icon_records, icon, pos);
  gil->icons++;
  count_change();
  // The selected indices follow their icons before anything is selected,
  // so that they stay in step with the captions.
  shift_selection(gil, pos, 1);
  if (gil->selection_mode == GTK_SELECTION_BROWSE) vorla_icon_list_select_icon(gil, 0);
  layout_changed(gil);
}

// The image of a file, to be owned by the icon made with it.
GdkImlibImage *load_image(const char *filename) {
  return filename ? gdk_imlib_load_image(filename) : nullptr;
}

void own_image(Icon *icon, GdkImlibImage *im) {
  g_object_set_data_full(G_OBJECT(icon->image), kOwnedImageKey, im,
                         reinterpret_cast<GDestroyNotify>(gdk_imlib_destroy_image));
}

// ---------------------------------------------------------------------------
// Adjustments

// A value a caller wrote above the first line or past the last (or beyond
// any int) shows the nearest end, and the adjustment is put back there;
// its "changed" brings the handler back with the value in range.
void vadjustment_moved(GtkAdjustment *adj, gpointer data) {
  double end = std::min(std::max(adj->upper - adj->page_size, adj->lower), double(G_MAXINT));
  double value = adj->value >= adj->lower ? std::min(adj->value, end) : adj->lower;
  vorla_canvas_scroll_to(VORLA_CANVAS(data), 0, static_cast<int>(std::max(value, 0.0)));
  if (value == adj->value) return;
  adj->value = value;
  gtk_adjustment_changed(adj);
}

void gil_set_if(VorlaIconList *gil, int *field, int value) {
  if (*field == value) return;
  *field = value;
  layout_changed(gil);
}

// ---------------------------------------------------------------------------
// The rubber band

bool in_list(GList *list, int i) { return g_list_find(list, GINT_TO_POINTER(i)) != nullptr; }

bool overlaps(VorlaCanvasItem *item, double x1, double y1, double x2, double y2) {
  double ix1, iy1, ix2, iy2;
  vorla_canvas_item_get_bounds(item, &ix1, &iy1, &ix2, &iy2);
  return std::max(ix1, x1) <= std::min(ix2, x2) && std::max(iy1, y1) <= std::min(iy2, y2);
}

// The band from its start to the world point: icons it touches are
// selected, the others unselected unless the band keeps them.
void band_update(VorlaIconList *gil, double x, double y, GdkEvent *event) {
  double x1 = std::min(x, gil->band_start_x), y1 = std::min(y, gil->band_start_y);
  double x2 = std::max(x, gil->band_start_x), y2 = std::max(y, gil->band_start_y);
  int w = widget_of(gil)->allocation.width;
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 >= w) x2 = w - 1;
  if (y2 >= gil->layout_height) y2 = gil->layout_height - 1;
  vorla_canvas_item_set(gil->band_rect, "x1", x1, "y1", y1, "x2", x2, "y2", y2, NULL);
  bool empty = x1 == x2 || y1 == y2;
  for (IconWalk w(gil); w.link; w.next()) {
    Icon *icon = w.icon;
    int i = w.index;
    bool hit = !empty && (overlaps(VORLA_CANVAS_ITEM(icon->image), x1, y1, x2, y2) ||
                          overlaps(VORLA_CANVAS_ITEM(icon->caption), x1, y1, x2, y2));
    if (hit && !is_selected(icon))
      emit_icon_signal(gil, SELECT_ICON, i, event);
    else if (!hit && is_selected(icon) && !in_list(gil->band_saved_selection, i))
      emit_icon_signal(gil, UNSELECT_ICON, i, event);
    else
      continue;
    // Closed by a handler: the band went with it.
    if (gone(gil)) return;
  }
}

void stop_auto_scroll(VorlaIconList *gil) {
  if (gil->scroll_timer != -1) g_source_remove(gil->scroll_timer);
  gil->scroll_timer = -1;
}

// Runs with GDK's lock held (gdk_threads_add_timeout takes it).
gboolean auto_scroll(gpointer data) {
  auto *gil = VORLA_ICON_LIST(data);
  // A handler of the band's selection may close the list.
  vorla::Held hold(gil);
  // Without an adjustment (the list taken out of its scrolled window)
  // nothing scrolls, and the band follows the pointer alone.
  if (GtkAdjustment *adj = gil->vadjustment) {
    int v = static_cast<int>(adj->value + gil->scroll_step);
    if (v > adj->upper - adj->page_size) v = static_cast<int>(adj->upper - adj->page_size);
    // A handler of the adjustment may close the list, and the band and the
    // list's reference on the adjustment with it; the destroy took the
    // timeout away.
    vorla::Held hold_adj(adj);
    gtk_adjustment_set_value(adj, v);
    if (gone(gil)) return FALSE;
  }
  // The pointer stays where it was on screen while the list moves below it.
  double dx, dy, x, y;
  shown_to_drawing(gil, gil->band_pointer_x, gil->band_pointer_y, &dx, &dy);
  vorla_canvas_window_to_world(canvas_of(gil), dx, dy, &x, &y);
  band_update(gil, x, y, nullptr);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Class

gboolean gil_button_press(GtkWidget *widget, GdkEventButton *event) {
  VorlaIconList *gil = VORLA_ICON_LIST(widget);
  if (GTK_WIDGET_CLASS(parent_class)->button_press_event(widget, event)) return TRUE;
  // A handler of the press before this one may have closed the list.
  if (gone(gil)) return FALSE;
  // Other buttons start nothing here: their press goes on to the widgets
  // around the list (the application's popup menu).
  if (event->button != 1) return FALSE;
  // The second and third presses of a double or triple click come as
  // presses of their own: they start no band (one would take the pointer
  // from the caption whose text the click selects).
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  if (gil->selection_mode != GTK_SELECTION_MULTIPLE || gil->band_rect) return FALSE;
  vorla_canvas_window_to_world(canvas_of(gil), event->x, event->y, &gil->band_start_x,
                               &gil->band_start_y);
  if (event->state & (kShift | kControl)) gil->band_saved_selection = g_list_copy(gil->selection);
  // The stipple is one of the list's screen, where the band is drawn.
  GdkBitmap *stipple = gdk_bitmap_create_from_data(widget->window, kBandStipple, 2, 2);
  gil->band_rect = vorla_canvas_item_new(
      vorla_canvas_root(canvas_of(gil)), vorla_canvas_rect_get_type(), "x1", gil->band_start_x,
      "y1", gil->band_start_y, "x2", gil->band_start_x, "y2", gil->band_start_y, "outline_color",
      "black", "width_pixels", 1u, "outline_stipple", stipple, NULL);
  g_object_unref(stipple);
  vorla_canvas_item_grab(gil->band_rect, GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK, nullptr,
                         event->time);
  return TRUE;
}

// GTK 2 brings the wheel as scroll events, which the canvas does not take:
// the list scrolls its lines by them through its vertical adjustment, by
// the step a scrollbar takes for the wheel. A list with no lines to
// scroll lets them go on to the widgets around it.
gboolean gil_scroll(GtkWidget *widget, GdkEventScroll *event) {
  GtkAdjustment *adj = VORLA_ICON_LIST(widget)->vadjustment;
  bool up = event->direction == GDK_SCROLL_UP;
  if (!adj || (!up && event->direction != GDK_SCROLL_DOWN)) return FALSE;
  double end = adj->upper - adj->page_size;
  if (!(end > adj->lower)) return FALSE;
  double step = pow(adj->page_size, 2.0 / 3.0);
  gtk_adjustment_set_value(adj, std::clamp(adj->value + (up ? -step : step), adj->lower, end));
  return TRUE;
}

// Ends a running band where it stands: its grab, rectangle, saved
// selection and automatic scrolling go.
void end_band(VorlaIconList *gil, guint32 time) {
  if (gil->band_rect) {
    vorla_canvas_item_ungrab(gil->band_rect, time);
    gtk_object_destroy(GTK_OBJECT(gil->band_rect));
    gil->band_rect = nullptr;
  }
  g_list_free(gil->band_saved_selection);
  gil->band_saved_selection = nullptr;
  stop_auto_scroll(gil);
}

gboolean gil_button_release(GtkWidget *widget, GdkEventButton *event) {
  VorlaIconList *gil = VORLA_ICON_LIST(widget);
  if (gil->band_rect) {
    double x, y;
    vorla_canvas_window_to_world(canvas_of(gil), event->x, event->y, &x, &y);
    band_update(gil, x, y, reinterpret_cast<GdkEvent *>(event));
  }
  end_band(gil, event->time);
  GTK_WIDGET_CLASS(parent_class)->button_release_event(widget, event);
  return TRUE;
}

// A list hidden while the button is held loses the pointer grab and sees
// no release: the band ends here, or it would go on scrolling, and follow
// the pointer without a button once the list is shown again.
void gil_unmap(GtkWidget *widget) {
  end_band(VORLA_ICON_LIST(widget), GDK_CURRENT_TIME);
  GTK_WIDGET_CLASS(parent_class)->unmap(widget);
}

// The same when the window the list is in is hidden (or another grab
// takes the pointer): the band's grab is broken.
gboolean gil_grab_broken(GtkWidget *widget, GdkEventGrabBroken *event) {
  end_band(VORLA_ICON_LIST(widget), GDK_CURRENT_TIME);
  GtkWidgetClass *parent = GTK_WIDGET_CLASS(parent_class);
  return parent->grab_broken_event ? parent->grab_broken_event(widget, event) : FALSE;
}

// The same when the list can follow the band no more: another widget's
// GTK grab (a modal window, a popup menu) takes its input, or the list is
// made insensitive and given no events. The canvas gives up the band's
// grab first, leaving a grab that a popup menu took meanwhile with it.
void gil_grab_notify(GtkWidget *widget, gboolean was_grabbed) {
  GtkWidgetClass *parent = GTK_WIDGET_CLASS(parent_class);
  if (parent->grab_notify) parent->grab_notify(widget, was_grabbed);
  if (!was_grabbed) end_band(VORLA_ICON_LIST(widget), GDK_CURRENT_TIME);
}

void gil_state_changed(GtkWidget *widget, GtkStateType previous) {
  GtkWidgetClass *parent = GTK_WIDGET_CLASS(parent_class);
  if (parent->state_changed) parent->state_changed(widget, previous);
  if (!GTK_WIDGET_IS_SENSITIVE(widget)) end_band(VORLA_ICON_LIST(widget), GDK_CURRENT_TIME);
}

// Without a band the canvas handles the motion, so that item grabs (a
// caption's text selection) keep receiving it.
gboolean gil_motion(GtkWidget *widget, GdkEventMotion *event) {
  VorlaIconList *gil = VORLA_ICON_LIST(widget);
  if (!gil->band_rect) return GTK_WIDGET_CLASS(parent_class)->motion_notify_event(widget, event);
  double x, y;
  vorla_canvas_window_to_world(canvas_of(gil), event->x, event->y, &x, &y);
  band_update(gil, x, y, reinterpret_cast<GdkEvent *>(event));
  if (!gil->band_rect) return TRUE;  // the list was closed
  // The pointer's place in the part of the list the widget shows.
  double ox, oy;
  shown_to_drawing(gil, 0, 0, &ox, &oy);
  double wx = event->x - ox, wy = event->y - oy;
  int h = widget->allocation.height;
  if (wy < 0 || wy > h) {
    if (gil->scroll_timer == -1)
      gil->scroll_timer = gdk_threads_add_timeout(kAutoScrollInterval, auto_scroll, gil);
    gil->scroll_step = static_cast<int>(wy < 0 ? wy : wy - h) / kAutoScrollDivisor;
    gil->band_pointer_x = wx;
    gil->band_pointer_y = wy;
  } else {
    stop_auto_scroll(gil);
  }
  return TRUE;
}

void gil_size_request(GtkWidget *, GtkRequisition *requisition) {
  requisition->width = 1;
  requisition->height = 1;
}

void gil_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
  GTK_WIDGET_CLASS(parent_class)->size_allocate(widget, allocation);
  VorlaIconList *gil = VORLA_ICON_LIST(widget);
  // The lines fill the width given: a frozen list lays them out again at
  // the thaw, as for any other change.
  if (gil->frozen) {
    gil->layout_stale = 1;
    return;
  }
  relayout(gil);
  update_scroll_range(gil);
}

// The list shows its icons on its style's base colour, which becomes the
// style's normal background. GTK 2 gives a widget new styles from the
// resource files and gtk_widget_modify_* only while no style was set on
// it: the colour goes in as one of the widget's own modifications, and only
// a style that the application set is replaced by a copy with it.
void take_base_as_background(GtkWidget *widget) {
  GtkStyle *style = widget->style;
  GdkColor base = style->base[GTK_STATE_NORMAL];
  if (gdk_color_equal(&style->bg[GTK_STATE_NORMAL], &base)) return;
  if (gtk_widget_has_rc_style(widget)) {
    gtk_widget_modify_bg(widget, GTK_STATE_NORMAL, &base);
    return;
  }
  GtkStyle *copy = gtk_style_copy(style);
  copy->bg[GTK_STATE_NORMAL] = base;
  gtk_widget_set_style(widget, copy);
  g_object_unref(copy);
}

void gil_style_set(GtkWidget *widget, GtkStyle *previous) {
  GTK_WIDGET_CLASS(parent_class)->style_set(widget, previous);
  if (!GTK_WIDGET_REALIZED(widget)) return;
  take_base_as_background(widget);
  gdk_window_set_background(GTK_LAYOUT(widget)->bin_window, &widget->style->bg[GTK_STATE_NORMAL]);
}

void gil_realize(GtkWidget *widget) {
  VorlaIconList *gil = VORLA_ICON_LIST(widget);
  gil->frozen++;
  GTK_WIDGET_CLASS(parent_class)->realize(widget);
  gil->frozen--;
  take_base_as_background(widget);
  gdk_window_set_background(GTK_LAYOUT(widget)->bin_window, &widget->style->bg[GTK_STATE_NORMAL]);
  if (!gil->frozen && gil->layout_stale) {
    relayout(gil);
    update_scroll_range(gil);
  }
}

void gil_set_scroll_adjustments(GtkLayout *layout, GtkAdjustment *hadj, GtkAdjustment *vadj) {
  VorlaIconList *gil = VORLA_ICON_LIST(layout);
  vorla_icon_list_set_hadjustment(gil, hadj);
  vorla_icon_list_set_vadjustment(gil, vadj);
}

void gil_destroy(GtkObject *object) {
  VorlaIconList *gil = VORLA_ICON_LIST(object);
  // Marked, for the walks over the icons that a handler may end.
  vorla::first_destroy(object);
  vorla::clear(gil->separators, g_free);
  gil->frozen = 1;
  gil->layout_stale = 1;
  // A band still running goes with the list: the selection it keeps with
  // the icons, its rectangle with the root group.
  vorla_icon_list_clear(gil);
  gil->band_rect = nullptr;
  stop_auto_scroll(gil);
  if (gil->vadjustment)
    g_signal_handlers_disconnect_by_func(gil->vadjustment,
                                         reinterpret_cast<gpointer>(vadjustment_moved), gil);
  vorla::clear(gil->vadjustment, g_object_unref);
  vorla::clear(gil->hadjustment, g_object_unref);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void gil_set_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaIconList *gil = VORLA_ICON_LIST(object);
  auto *adj = GTK_VALUE_OBJECT(*arg) ? GTK_ADJUSTMENT(GTK_VALUE_OBJECT(*arg)) : nullptr;
  if (arg_id == ARG_HADJUSTMENT) vorla_icon_list_set_hadjustment(gil, adj);
  if (arg_id == ARG_VADJUSTMENT) vorla_icon_list_set_vadjustment(gil, adj);
}

void gil_get_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaIconList *gil = VORLA_ICON_LIST(object);
  switch (arg_id) {
    case ARG_HADJUSTMENT: GTK_VALUE_OBJECT(*arg) = GTK_OBJECT(gil->hadjustment); break;
    case ARG_VADJUSTMENT: GTK_VALUE_OBJECT(*arg) = GTK_OBJECT(gil->vadjustment); break;
    default: arg->type = GTK_TYPE_INVALID; break;
  }
}

// The default handlers: the caption shows the selection, and the list of
// selected indices follows it.
void real_select_icon(VorlaIconList *gil, gint num, GdkEvent *) {
  vorla_return_if_fail(num >= 0 && num < gil->icons);
  Icon *icon = icon_at(gil, num);
  if (is_selected(icon)) return;
  vorla_icon_text_item_select(icon->caption, TRUE);
  GList *&last = places_of(gil)->last_selected;
  if (!last || !gil->selection || last->next) last = g_list_last(gil->selection);
  last = vorla::list_append_after(&gil->selection, last, GINT_TO_POINTER(num));
}

// The selection loses links: the last one is found afresh.
void forget_last_selected(VorlaIconList *gil) { places_of(gil)->last_selected = nullptr; }

void real_unselect_icon(VorlaIconList *gil, gint num, GdkEvent *) {
  vorla_return_if_fail(num >= 0 && num < gil->icons);
  Icon *icon = icon_at(gil, num);
  if (!is_selected(icon)) return;
  vorla_icon_text_item_select(icon->caption, FALSE);
  forget_last_selected(gil);
  gil->selection = g_list_remove(gil->selection, GINT_TO_POINTER(num));
}

void gil_class_init(VorlaIconListClass *klass) {
  parent_class = static_cast<VorlaCanvasClass *>(gtk_type_class(VORLA_TYPE_CANVAS));
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  GType event_type = GDK_TYPE_EVENT | G_SIGNAL_TYPE_STATIC_SCOPE;
  gil_signals[SELECT_ICON] =
      g_signal_new("select_icon", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_FIRST,
                   G_STRUCT_OFFSET(VorlaIconListClass, select_icon), nullptr, nullptr,
                   vorla_canvas_marshal_VOID__INT_BOXED, G_TYPE_NONE, 2, G_TYPE_INT, event_type);
  gil_signals[UNSELECT_ICON] =
      g_signal_new("unselect_icon", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_FIRST,
                   G_STRUCT_OFFSET(VorlaIconListClass, unselect_icon), nullptr, nullptr,
                   vorla_canvas_marshal_VOID__INT_BOXED, G_TYPE_NONE, 2, G_TYPE_INT, event_type);
  gil_signals[TEXT_CHANGED] = g_signal_new(
      "text_changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
      G_STRUCT_OFFSET(VorlaIconListClass, text_changed), nullptr, nullptr,
      vorla_canvas_marshal_BOOLEAN__INT_POINTER, G_TYPE_BOOLEAN, 2, G_TYPE_INT, G_TYPE_POINTER);
  const vorla::ArgType args[] = {
      {"VorlaIconList::hadjustment", GTK_TYPE_ADJUSTMENT, GTK_ARG_READWRITE, ARG_HADJUSTMENT},
      {"VorlaIconList::vadjustment", GTK_TYPE_ADJUSTMENT, GTK_ARG_READWRITE, ARG_VADJUSTMENT},
  };
  vorla::add_arg_types(G_OBJECT_CLASS(klass), args, G_N_ELEMENTS(args));
  object_class->set_arg = gil_set_arg;
  object_class->get_arg = gil_get_arg;
  object_class->destroy = gil_destroy;
  widget_class->realize = gil_realize;
  widget_class->style_set = gil_style_set;
  widget_class->unmap = gil_unmap;
  widget_class->grab_broken_event = gil_grab_broken;
  widget_class->grab_notify = gil_grab_notify;
  widget_class->state_changed = gil_state_changed;
  widget_class->size_request = gil_size_request;
  widget_class->size_allocate = gil_size_allocate;
  widget_class->button_press_event = gil_button_press;
  widget_class->button_release_event = gil_button_release;
  widget_class->motion_notify_event = gil_motion;
  widget_class->scroll_event = gil_scroll;
  GTK_LAYOUT_CLASS(klass)->set_scroll_adjustments = gil_set_scroll_adjustments;
  klass->select_icon = real_select_icon;
  klass->unselect_icon = real_unselect_icon;
}

void gil_init(VorlaIconList *gil) {
  gil->layout_stale = TRUE;
  gil->row_spacing = 4;
  gil->col_spacing = 2;
  gil->text_spacing = 2;
  gil->icon_border = 2;
  gil->separators = g_strdup(" ");
  gil->list_mode = VORLA_ICON_LIST_TEXT_BELOW;
  gil->selection_mode = GTK_SELECTION_SINGLE;
  gil->scroll_timer = -1;
  // GTK 2's layout makes its adjustments only once the object is
  // initialised, so the region cannot be scrolled to yet: it is stored, and
  // the first size allocation scrolls to its top left.
  VorlaCanvas *canvas = canvas_of(gil);
  canvas->region_x1 = canvas->region_y1 = 0.0;
  canvas->region_x2 = canvas->region_y2 = kScrollRegion;
}

}  // namespace

VORLA_DEFINE_TYPE(vorla_icon_list_get_type, VorlaIconList, VorlaIconListClass, VORLA_TYPE_CANVAS,
                  gil_class_init, gil_init)

int vorla_canvas::append_owned_image(VorlaIconList *gil, GdkImlibImage *im, const char *text) {
  if (gone(gil)) {
    gdk_imlib_destroy_image(im);
    return -1;
  }
  Icon *icon = make_icon(gil, im, text);
  own_image(icon, im);
  return append_icon(gil, icon);
}

// The checks every operation on the list makes first, and those with an
// icon index. A list destroyed but still held has no icons, layout or
// adjustments left: the operations then check gone() before the index, as
// an index kept from before the destroy is no error, and do nothing.
// clang-format off
#define CHECK_GIL()                     \
  vorla_return_if_fail(gil != NULL);    \
  vorla_return_if_fail(IS_GIL (gil))
#define CHECK_GIL_VAL(val)                       \
  vorla_return_val_if_fail(gil != NULL, val);    \
  vorla_return_val_if_fail(IS_GIL (gil), val)
#define CHECK_POS() vorla_return_if_fail(pos >= 0 && pos < gil->icons)
#define CHECK_POS_VAL(val) vorla_return_val_if_fail(pos >= 0 && pos < gil->icons, val)
// clang-format on

GtkWidget *vorla_icon_list_new(guint icon_width, GtkAdjustment *adj, guint flags) {
  return vorla_icon_list_new_flags(icon_width, adj, flags & VORLA_ICON_LIST_IS_EDITABLE);
}

GtkWidget *vorla_icon_list_new_flags(guint icon_width, GtkAdjustment *adj, guint flags) {
  // GTK 2 has no visual to push: the image layer's colormap carries it.
  gtk_widget_push_colormap(gdk_imlib_get_colormap());
  auto *gil = VORLA_ICON_LIST(gtk_type_new(vorla_icon_list_get_type()));
  gtk_widget_pop_colormap();
  vorla_icon_list_construct(gil, icon_width, adj, flags);
  return GTK_WIDGET(gil);
}

void vorla_icon_list_construct(VorlaIconList *gil, guint icon_width, GtkAdjustment *adj,
                               guint flags) {
  CHECK_GIL();
  if (gone(gil)) return;
  vorla_icon_list_set_icon_width(gil, icon_width);
  gil->editable_captions = (flags & VORLA_ICON_LIST_IS_EDITABLE) != 0;
  gil->static_captions = (flags & VORLA_ICON_LIST_STATIC_TEXT) != 0;
  if (!adj) adj = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 1, 0.1, 0.1, 0.1));
  vorla_icon_list_set_vadjustment(gil, adj);
}

void vorla_icon_list_set_hadjustment(VorlaIconList *gil, GtkAdjustment *hadj) {
  CHECK_GIL();
  if (gone(gil)) return;
  if (hadj) vorla_return_if_fail(GTK_IS_ADJUSTMENT (hadj));
  if (gil->hadjustment == hadj) return;
  GtkAdjustment *old = gil->hadjustment;
  if (old) g_object_unref(old);
  gil->hadjustment = hadj;
  if (hadj) {
    g_object_ref_sink(hadj);
    // The list never scrolls sideways.
    hadj->lower = 0;
    hadj->upper = 1;
    hadj->value = 0;
    hadj->step_increment = 1;
    hadj->page_increment = 1;
    hadj->page_size = 1;
    gtk_adjustment_changed(hadj);
  }
  if (!old || !hadj) gtk_widget_queue_resize(widget_of(gil));
}

void vorla_icon_list_set_vadjustment(VorlaIconList *gil, GtkAdjustment *vadj) {
  CHECK_GIL();
  if (gone(gil)) return;
  if (vadj) vorla_return_if_fail(GTK_IS_ADJUSTMENT (vadj));
  if (gil->vadjustment == vadj) return;
  GtkAdjustment *old = gil->vadjustment;
  if (old) {
    g_signal_handlers_disconnect_by_func(old, reinterpret_cast<gpointer>(vadjustment_moved), gil);
    g_object_unref(old);
  }
  gil->vadjustment = vadj;
  if (vadj) {
    g_object_ref_sink(vadj);
    g_signal_connect(vadj, "value_changed", G_CALLBACK(vadjustment_moved), gil);
    g_signal_connect(vadj, "changed", G_CALLBACK(vadjustment_moved), gil);
    // A list already shown gives the new adjustment its range and the
    // place it shows; a scrollbar on it would scroll nothing otherwise.
    // A handler of the adjustment's "changed" may close the list.
    vorla::Held hold(gil);
    update_scroll_range(gil);
    if (gone(gil)) return;
  }
  if (!old || !vadj) gtk_widget_queue_resize(widget_of(gil));
}

void vorla_icon_list_freeze(VorlaIconList *gil) {
  CHECK_GIL();
  if (gone(gil)) return;
  if (++gil->frozen == 1)
    vorla_canvas_item_hide(VORLA_CANVAS_ITEM(vorla_canvas_root(canvas_of(gil))));
}

void vorla_icon_list_thaw(VorlaIconList *gil) {
  CHECK_GIL();
  if (gone(gil)) return;
  vorla_return_if_fail(gil->frozen > 0);
  gil->frozen--;
  if (gil->layout_stale) {
    // The adjustment's handlers, told of the new range, may close the
    // list's window.
    vorla::Held hold(gil);
    relayout(gil);
    update_scroll_range(gil);
    if (gone(gil)) return;
  }
  if (gil->frozen == 0)
    vorla_canvas_item_show(VORLA_CANVAS_ITEM(vorla_canvas_root(canvas_of(gil))));
}

void vorla_icon_list_insert_imlib(VorlaIconList *gil, int pos, GdkImlibImage *im,
                                  const char *text) {
  CHECK_GIL();
  vorla_return_if_fail(im != NULL);
  if (gone(gil)) return;
  insert_icon(gil, pos, make_icon(gil, im, text));
}

void vorla_icon_list_insert(VorlaIconList *gil, int pos, const char *icon_filename,
                            const char *text) {
  CHECK_GIL();
  if (gone(gil)) return;
  GdkImlibImage *im = load_image(icon_filename);
  if (!im) return;
  Icon *icon = make_icon(gil, im, text);
  own_image(icon, im);
  insert_icon(gil, pos, icon);
}

int vorla_icon_list_append_imlib(VorlaIconList *gil, GdkImlibImage *im, const char *text) {
  CHECK_GIL_VAL(-1);
  vorla_return_val_if_fail(im != NULL, -1);
  if (gone(gil)) return -1;
  return append_icon(gil, make_icon(gil, im, text));
}

int vorla_icon_list_append(VorlaIconList *gil, const char *icon_filename, const char *text) {
  CHECK_GIL_VAL(-1);
  if (gone(gil)) return -1;
  GdkImlibImage *im = load_image(icon_filename);
  if (!im) return -1;
  return vorla_canvas::append_owned_image(gil, im, text);
}

void vorla_icon_list_remove(VorlaIconList *gil, int pos) {
  CHECK_GIL();
  if (gone(gil)) return;
  CHECK_POS();
  Icon *icon = icon_at(gil, pos);
  bool was_selected = is_selected(icon);
  if (was_selected && gil->selection_mode != GTK_SELECTION_NONE) {
    vorla_icon_list_unselect_icon(gil, pos);
    // A handler that closed the list took the icon along, one that removed
    // the icon (or cleared the list) left nothing to do, and one that put
    // icons in before it moved it.
    if (gone(gil) || (pos = index_of(gil, icon)) < 0) return;
  }
  forget_last_selected(gil);
  gil->selection = g_list_remove(gil->selection, GINT_TO_POINTER(pos));
  gil->band_saved_selection = g_list_remove(gil->band_saved_selection, GINT_TO_POINTER(pos));
  gil->icon_records = g_list_remove(gil->icon_records, icon);
  gil->icons--;
  count_change();
  shift_selection(gil, pos, -1);
  if (was_selected && gil->selection_mode == GTK_SELECTION_BROWSE && gil->icons > 0)
    vorla_icon_list_select_icon(gil, pos < gil->icons ? pos : pos - 1);
  // Closed by a handler of that selection: the icon, no longer listed, is
  // still the list's, but its items went with the canvas.
  bool closed = gone(gil);
  forget_icon(gil, icon, !closed);
  if (!closed) layout_changed(gil);
}

void vorla_icon_list_clear(VorlaIconList *gil) {
  CHECK_GIL();
  // The icons leave the list before their destroy notifications run, as in
  // remove: a notification that looks at the list finds neither its own
  // icon nor the records of those freed before it.
  GList *records = gil->icon_records;
  gil->icon_records = nullptr;
  gil->icons = 0;
  free_lines(gil);
  gil->layout_height = 0;
  forget_last_selected(gil);
  g_list_free(gil->selection);
  gil->selection = nullptr;
  // A running band keeps none of the icons gone.
  g_list_free(gil->band_saved_selection);
  gil->band_saved_selection = nullptr;
  // No icon is left to start a Shift range from: the next starts at the
  // first icon, as in a new list.
  gil->range_anchor = 0;
  count_change();
  for (GList *l = records; l; l = l->next) forget_icon(gil, static_cast<Icon *>(l->data));
  g_list_free(records);
}

void vorla_icon_list_set_selection_mode(VorlaIconList *gil, GtkSelectionMode mode) {
  CHECK_GIL();
  gil->selection_mode = mode;
  gil->range_anchor = 0;
}

void vorla_icon_list_select_icon(VorlaIconList *gil, int pos) {
  CHECK_GIL();
  if (gone(gil)) return;
  CHECK_POS();
  select_step(gil, pos, nullptr);
}

void vorla_icon_list_unselect_icon(VorlaIconList *gil, int pos) {
  CHECK_GIL();
  if (gone(gil)) return;
  CHECK_POS();
  if (gil->selection_mode != GTK_SELECTION_NONE) emit_icon_signal(gil, UNSELECT_ICON, pos, nullptr);
}

int vorla_icon_list_unselect_all(VorlaIconList *gil, GdkEvent *event, VorlaIconListIcon *keep) {
  CHECK_GIL_VAL(0);
  int kept = 0;
  for (IconWalk w(gil); w.link; w.next()) {
    if (w.icon == keep) {
      kept = w.index;
    } else if (is_selected(w.icon)) {
      emit_icon_signal(gil, UNSELECT_ICON, w.index, event);
      if (gone(gil)) break;
    }
  }
  return kept;
}

void vorla_icon_list_set_icon_width(VorlaIconList *gil, int w) {
  CHECK_GIL();
  gil->icon_width = w;
  layout_changed(gil);
}

void vorla_icon_list_set_row_spacing(VorlaIconList *gil, int pixels) {
  CHECK_GIL();
  gil_set_if(gil, &gil->row_spacing, pixels);
}

void vorla_icon_list_set_col_spacing(VorlaIconList *gil, int pixels) {
  CHECK_GIL();
  gil_set_if(gil, &gil->col_spacing, pixels);
}

void vorla_icon_list_set_text_spacing(VorlaIconList *gil, int pixels) {
  CHECK_GIL();
  gil_set_if(gil, &gil->text_spacing, pixels);
}

void vorla_icon_list_set_icon_border(VorlaIconList *gil, int pixels) {
  CHECK_GIL();
  gil_set_if(gil, &gil->icon_border, pixels);
}

void vorla_icon_list_set_separators(VorlaIconList *gil, const char *sep) {
  CHECK_GIL();
  vorla_return_if_fail(sep != NULL);
  // sep may be the list's own separators.
  vorla::replace_copy(gil->separators, sep);
  layout_changed(gil);
}

void vorla_icon_list_set_icon_data_full(VorlaIconList *gil, int pos, gpointer data,
                                        GtkDestroyNotify destroy) {
  CHECK_GIL();
  if (gone(gil)) return;
  CHECK_POS();
  Icon *icon = icon_at(gil, pos);
  icon->data = data;
  icon->destroy = destroy;
}

void vorla_icon_list_set_icon_data(VorlaIconList *gil, int pos, gpointer data) {
  vorla_icon_list_set_icon_data_full(gil, pos, data, nullptr);
}

gpointer vorla_icon_list_get_icon_data(VorlaIconList *gil, int pos) {
  CHECK_GIL_VAL(nullptr);
  if (gone(gil)) return nullptr;
  CHECK_POS_VAL(nullptr);
  return icon_at(gil, pos)->data;
}

int vorla_icon_list_find_icon_from_data(VorlaIconList *gil, gpointer data) {
  CHECK_GIL_VAL(-1);
  int i = 0;
  for (GList *l = gil->icon_records; l; l = l->next, ++i)
    if (static_cast<Icon *>(l->data)->data == data) return i;
  return -1;
}

int vorla_icon_list_get_items_per_line(VorlaIconList *gil) {
  CHECK_GIL_VAL(1);
  return items_per_line(gil);
}

void vorla_icon_list_moveto(VorlaIconList *gil, int pos, double yalign) {
  CHECK_GIL();
  if (gone(gil)) return;
  CHECK_POS();
  vorla_return_if_fail(yalign >= 0.0 && yalign <= 1.0);
  vorla_return_if_fail(gil->lines != NULL);
  GList *line = g_list_nth(gil->lines, pos / items_per_line(gil));
  if (!line) return;
  int y = height_of_lines(gil, gil->lines, line);
  int h = widget_of(gil)->allocation.height;
  double room = double(h) - full_height(gil, static_cast<Line *>(line->data));
  double value = y - yalign * room;
  if (gil->vadjustment) {
    // A handler of the adjustment may close the list, which lets go of it.
    vorla::Held hold(gil->vadjustment);
    gtk_adjustment_set_value(gil->vadjustment, value);
    return;
  }
  // A list without its adjustment (taken out of a scrolled window) scrolls
  // itself, within its lines as the adjustment would.
  value = CLAMP(value, 0.0, double(MAX(gil->layout_height - h, 0)));
  vorla_canvas_scroll_to(canvas_of(gil), 0, static_cast<int>(value));
}

GtkVisibility vorla_icon_list_icon_is_visible(VorlaIconList *gil, int pos) {
  CHECK_GIL_VAL(GTK_VISIBILITY_NONE);
  if (gone(gil)) return GTK_VISIBILITY_NONE;
  CHECK_POS_VAL(GTK_VISIBILITY_NONE);
  GList *line = g_list_nth(gil->lines, pos / items_per_line(gil));
  if (!line) return GTK_VISIBILITY_NONE;
  int y1 = height_of_lines(gil, gil->lines, line);
  int y2 = vorla::clamp_int(static_cast<long long>(y1) +
                            full_height(gil, static_cast<Line *>(line->data)));
  // A list without its adjustment (taken out of a scrolled window) stays
  // where it was scrolled to.
  double v = gil->vadjustment ? gil->vadjustment->value : shown_top(gil);
  int h = widget_of(gil)->allocation.height;
  if (y2 < v || v + h < y1) return GTK_VISIBILITY_NONE;
  if (y2 <= v + h) return GTK_VISIBILITY_FULL;
  return GTK_VISIBILITY_PARTIAL;
}

int vorla_icon_list_get_icon_at(VorlaIconList *gil, int x, int y) {
  CHECK_GIL_VAL(-1);
  VorlaCanvas *canvas = canvas_of(gil);
  double wx, wy;
  vorla_canvas_window_to_world(canvas, x, y, &wx, &wy);
  int cx, cy;
  vorla_canvas_w2c(canvas, wx, wy, &cx, &cy);
  // A caption's box reaches into the cells to its right and below it,
  // whose items lie above it: the last icon hit is the one drawn at the
  // point, which a click there reaches.
  int i = 0, found = -1;
  for (GList *l = gil->icon_records; l; l = l->next, ++i) {
    auto *icon = static_cast<Icon *>(l->data);
    for (VorlaCanvasItem *item :
         {VORLA_CANVAS_ITEM(icon->image), VORLA_CANVAS_ITEM(icon->caption)}) {
      if (wx < item->x1 || wx > item->x2 || wy < item->y1 || wy > item->y2) continue;
      VorlaCanvasItem *hit = nullptr;
      double d = VORLA_CANVAS_ITEM_GET_CLASS(item)->point(item, wx, wy, cx, cy, &hit);
      if (static_cast<int>(d * canvas->pixels_per_unit + 0.5) <= canvas->pick_tolerance) {
        found = i;
        break;
      }
    }
  }
  return found;
}
