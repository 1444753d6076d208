// The icon caption item.
//
// Editing runs on a GtkEntry in a popup window placed far off screen: key
// presses and releases are forwarded to it with gtk_widget_event, and the
// item draws the entry's text, selection and cursor itself. GtkEntry
// counts its positions in characters while the layout's rows hold UTF-8
// bytes; the conversions happen where the item walks the rows. The entry
// takes UTF-8 only: a caption in another encoding is edited as the
// characters the layout shows.

#include "vorla-icon-item.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <libart_lgpl/art_svp.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include "canvas/canvas-clip.h"
#include "vorla-check.h"
#include "vorla-clamp.h"
#include "vorla-core-font.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-input-method.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

using vorla_canvas::whole_pixel;

// A world position truncated to an int, as the box keeps it; beyond an
// int's range it stays at the range's end.
double whole_int(double v) { return trunc(std::clamp<double>(v, G_MININT, G_MAXINT)); }

constexpr char kDefaultFontName[] = "-adobe-helvetica-medium-r-normal--*-100-*-*-*-*-*-*";
constexpr char kFallbackFontName[] = "fixed";
// Captions always wrap after these.
constexpr char kSeparators[] = " \t-.[]#";
// Where the editing entry's popup window lies: out of every screen's sight.
constexpr int kEntryPosition = 20000;
// What the point slot answers for a point outside the caption.
constexpr double kFarAway = 2147483647.0;

enum {
  TEXT_CHANGED,
  HEIGHT_CHANGED,
  WIDTH_CHANGED,
  EDITING_STARTED,
  EDITING_STOPPED,
  SELECTION_STARTED,
  SELECTION_STOPPED,
  LAST_SIGNAL
};
guint iti_signals[LAST_SIGNAL];

VorlaCanvasItemClass *parent_class;

void accept_edit(VorlaIconTextItem *iti);
void cancel_edit(VorlaIconTextItem *iti);

VorlaCanvasItem *item_of(VorlaIconTextItem *iti) { return VORLA_CANVAS_ITEM(iti); }

// A font is a resource of one display: the caption's fonts are loaded on
// its canvas's.
GdkDisplay *display_of(VorlaIconTextItem *iti) {
  return gtk_widget_get_display(GTK_WIDGET(item_of(iti)->canvas));
}

// The library's caption font on the caption's display, with a new
// reference (GDK keeps one font of a name for each display).
GdkFont *load_default_font(VorlaIconTextItem *iti) {
  return vorla::core_font_load(kDefaultFontName, kFallbackFontName, nullptr, display_of(iti));
}

bool has_default_font(VorlaIconTextItem *iti) {
  GdkFont *font = load_default_font(iti);
  bool same = font && font == iti->font;
  if (font) gdk_font_unref(font);
  return same;
}

bool realized(VorlaIconTextItem *iti) {
  return (GTK_OBJECT_FLAGS(iti) & VORLA_CANVAS_ITEM_REALIZED) != 0;
}

// The caption's text, or while editing the entry's. An edit that changed
// nothing stands for the caption's own bytes, in whatever encoding they
// came: the entry holds them in UTF-8.
const char *shown_text(VorlaIconTextItem *iti) {
  if (!iti->editing) return iti->text;
  const char *edited = gtk_entry_get_text(iti->entry);
  return iti->text && vorla::utf8_text(iti->text) == edited ? iti->text : edited;
}

int line_height(VorlaIconTextItem *iti) { return iti->font->ascent + iti->font->descent; }

// Whether the item was destroyed. A handler of the item's own signals may
// destroy it (its icon is removed) or the window it shows in (a rename
// dialog that closes once the name is taken): the code that emitted the
// signal then touches neither the item nor its canvas again. The public
// functions hold the item over their work; the canvas holds the item it
// sends an event to.
bool gone(VorlaIconTextItem *iti) { return vorla::destroyed(GTK_OBJECT(iti)); }

// ---------------------------------------------------------------------------
// Font, layout and box

void load_font(VorlaIconTextItem *iti) {
  if (iti->fontname) {
    if (!iti->font) iti->font = gdk_font_load_for_display(display_of(iti), iti->fontname);
    vorla::clear(iti->fontname, g_free);
  }
  if (!iti->font) iti->font = load_default_font(iti);
  vorla_assert(iti->font != NULL);
}

// The layout holds the font without a reference: it goes first.
void drop_font(VorlaIconTextItem *iti) {
  vorla::clear(iti->layout, vorla_icon_text_info_free);
  vorla::clear(iti->font, gdk_font_unref);
}

void layout_text(VorlaIconTextItem *iti) {
  vorla::clear(iti->layout, vorla_icon_text_info_free);
  const char *text = shown_text(iti);
  if (text) iti->layout = vorla_icon_layout_text(iti->font, text, kSeparators, iti->width, TRUE);
}

// The text's width and its offset inside the caption's width: a caption of
// several rows takes the whole width (or its widest row, when that is
// wider), one row is centred.
void text_extent(VorlaIconTextItem *iti, int *width, int *offset) {
  if (!iti->layout || !iti->layout->rows) {
    *width = 0;
    *offset = iti->width / 2 + 2;
  } else if (iti->layout->rows->next) {
    // Rows are cut to the caption's width, but a character wider than
    // that takes a row of its own, which the box holds too.
    *width = std::max(iti->width, iti->layout->width);
    *offset = static_cast<int>((static_cast<long long>(iti->width) - *width) / 2);
  } else {
    auto *row = static_cast<VorlaIconTextInfoRow *>(iti->layout->rows->data);
    *width = iti->layout->width;
    *offset = static_cast<int>((static_cast<long long>(iti->width) - (row ? row->width : 0)) / 2);
  }
}

// The caption's box in pixels from the item's origin.
void caption_box(VorlaIconTextItem *iti, int *x1, int *y1, int *x2, int *y2) {
  int w, offset;
  text_extent(iti, &w, &offset);
  // Worked out in 64 bits: a caption placed or sized near the ends of the
  // int range has its box there, not wrapped round.
  long long left = static_cast<long long>(iti->x) + (static_cast<long long>(iti->width) - w) / 2;
  *x1 = vorla::clamp_int(left - 2);
  *y1 = iti->y;
  *x2 = vorla::clamp_int(left + w + 4);
  *y2 = vorla::clamp_int(static_cast<long long>(iti->y) + 4 +
                         (iti->layout ? iti->layout->height : 0));
}

// The world position of the item's origin.
void origin(VorlaIconTextItem *iti, double *wx, double *wy) {
  *wx = *wy = 0.0;
  vorla_canvas_item_i2w(item_of(iti), wx, wy);
}

void recompute_bounds(VorlaIconTextItem *iti) {
  VorlaCanvasItem *item = item_of(iti);
  int x1, y1, x2, y2;
  caption_box(iti, &x1, &y1, &x2, &y2);
  double wx, wy;
  origin(iti, &wx, &wy);
  double nx1 = whole_int(wx + x1), ny1 = whole_int(wy + y1);
  double nx2 = whole_int(wx + 1 + x2), ny2 = whole_int(wy + 1 + y2);
  if (nx1 == item->x1 && ny1 == item->y1 && nx2 == item->x2 && ny2 == item->y2) return;
  bool height_changed = ny2 - ny1 != item->y2 - item->y1;
  bool width_changed = nx2 - nx1 != item->x2 - item->x1;
  item->x1 = nx1;
  item->y1 = ny1;
  item->x2 = nx2;
  item->y2 = ny2;
  if (item->parent) vorla_canvas_group_child_bounds(VORLA_CANVAS_GROUP(item->parent), item);
  if (!iti->layout) return;
  if (height_changed) g_signal_emit(iti, iti_signals[HEIGHT_CHANGED], 0);
  if (width_changed && !gone(iti)) g_signal_emit(iti, iti_signals[WIDTH_CHANGED], 0);
}

void request_redraw(VorlaIconTextItem *iti) {
  VorlaCanvasItem *item = item_of(iti);
  vorla_canvas_request_redraw(item->canvas, whole_pixel(trunc(item->x1)),
                              whole_pixel(trunc(item->y1)), whole_pixel(trunc(item->x2)) + 1,
                              whole_pixel(trunc(item->y2)) + 1);
}

void relayout(VorlaIconTextItem *iti) {
  layout_text(iti);
  recompute_bounds(iti);
}

// ---------------------------------------------------------------------------
// Characters of the rows

// The number of entry characters a row stands for: those of its UTF-8
// text, or for a gap row the newline that made it.
long row_chars(const VorlaIconTextInfoRow *row) { return row ? g_utf8_strlen(row->text, -1) : 1; }

// The entry position under a world point (of an event).
int index_at(VorlaIconTextItem *iti, double x, double y) {
  VorlaCanvasItem *item = item_of(iti);
  int cx, cy;
  vorla_canvas_w2c(item->canvas, x, y, &cx, &cy);
  // Pixels from the top left of the item's box.
  int px = cx - static_cast<int>(item->x1), py = cy - static_cast<int>(item->y1);
  VorlaIconTextInfo *ti = iti->layout;
  if (!ti || !ti->rows) return 0;
  // The row under the point, as the rows are drawn: a line high each, a
  // gap row half a line; below the last row, the last row.
  long index = 0;
  GList *l = ti->rows;
  for (int bottom = 0; l->next; l = l->next) {
    auto *row = static_cast<VorlaIconTextInfoRow *>(l->data);
    bottom += row ? ti->baseline_skip : ti->baseline_skip / 2;
    if (py < bottom) break;
    index += row_chars(row);
  }
  if (auto *row = static_cast<VorlaIconTextInfoRow *>(l->data)) {
    int start = (static_cast<int>(item->x2 - item->x1) - row->width) / 2;
    if (px >= start + row->width) {
      index += row_chars(row);
    } else if (px >= start) {
      int edge = start;
      for (const char *c = row->text; *c; c = g_utf8_next_char(c)) {
        edge += vorla::core_font_text_width(iti->font, c, g_utf8_next_char(c) - c);
        if (edge > px) break;
        ++index;
      }
    }
  }
  long length = iti->entry ? g_utf8_strlen(gtk_entry_get_text(iti->entry), -1) : index;
  return static_cast<int>(std::min(index, length));
}

// ---------------------------------------------------------------------------
// Drawing

// The rows of a caption that is not being edited, each on a background
// box in the normal or the selected colours.
void draw_row(VorlaIconTextItem *iti, GdkDrawable *drawable, GtkStyle *style,
              const VorlaIconTextInfoRow *row, int x, int baseline) {
  GtkStateType state = iti->selected ? GTK_STATE_SELECTED : GTK_STATE_NORMAL;
  int p = iti->selected ? 2 : 0;
  int w = vorla::core_font_text_width(iti->font, row->text);
  gdk_draw_rectangle(drawable, style->bg_gc[state], TRUE, x - p - 2,
                     baseline - iti->font->ascent - p, w + 2 * p + 4,
                     iti->layout->baseline_skip + 2 * p + 1);
  vorla::core_font_draw_text(drawable, iti->font, style->fg_gc[state], x, baseline, row->text);
}

// A row of the caption being edited, character by character: the entry's
// selection in the selected colours, its cursor as a line. A cursor after
// the row's last character is drawn there only when no row of the same
// paragraph follows, which shows it at its start instead.
void draw_editing_row(VorlaIconTextItem *iti, GdkDrawable *drawable, GtkStyle *style,
                      const VorlaIconTextInfoRow *row, long first, int x, int baseline,
                      bool paragraph_end) {
  GtkEditable *editable = GTK_EDITABLE(iti->entry);
  int sel_start, sel_end;
  if (!gtk_editable_get_selection_bounds(editable, &sel_start, &sel_end)) sel_start = sel_end = 0;
  int cursor = gtk_editable_get_position(editable);
  GdkFont *font = iti->font;
  int top = baseline - font->ascent, bottom = baseline + font->descent - 1;
  long index = first;
  for (const char *c = row->text; *c; c = g_utf8_next_char(c), ++index) {
    int len = static_cast<int>(g_utf8_next_char(c) - c);
    int w = vorla::core_font_text_width(font, c, len);
    GtkStateType state =
        sel_start <= index && index < sel_end ? GTK_STATE_SELECTED : GTK_STATE_NORMAL;
    gdk_draw_rectangle(drawable, style->bg_gc[state], TRUE, x, top, w, iti->layout->baseline_skip);
    vorla::core_font_draw_text(drawable, font, style->fg_gc[state], x, baseline, c, len);
    if (cursor == index)
      gdk_draw_line(drawable, style->fg_gc[GTK_STATE_NORMAL], x - 1, top, x - 1, bottom);
    x += w;
  }
  if (cursor == index && paragraph_end)
    gdk_draw_line(drawable, style->fg_gc[GTK_STATE_NORMAL], x, top, x, bottom);
}

// ---------------------------------------------------------------------------
// Editing

void entry_activated(GtkEntry *, gpointer data) {
  vorla::Held hold(data);
  accept_edit(VORLA_ICON_TEXT_ITEM(data));
}

// The entry's popup window is one of the application's toplevels, and code
// that closes every toplevel closes it too: the edit then ends as if
// cancelled. The window the item destroys itself is no longer its own
// when this runs.
void entry_window_destroyed(GtkWidget *window, gpointer data) {
  auto *iti = VORLA_ICON_TEXT_ITEM(data);
  if (iti->entry_window != window) return;
  vorla::Held hold(iti);
  iti->entry_window = nullptr;
  cancel_edit(iti);
}

void start_editing(VorlaIconTextItem *iti) {
  vorla_canvas_item_grab_focus(item_of(iti));
  if (gone(iti)) return;
  iti->entry = GTK_ENTRY(gtk_entry_new());
  gtk_entry_set_text(iti->entry, vorla::utf8_text(iti->text).c_str());
  g_signal_connect(iti->entry, "activate", G_CALLBACK(entry_activated), iti);
  iti->entry_window = gtk_window_new(GTK_WINDOW_POPUP);
  g_signal_connect(iti->entry_window, "destroy", G_CALLBACK(entry_window_destroyed), iti);
  gtk_container_add(GTK_CONTAINER(iti->entry_window), GTK_WIDGET(iti->entry));
  gtk_window_move(GTK_WINDOW(iti->entry_window), kEntryPosition, kEntryPosition);
  gtk_widget_show_all(iti->entry_window);
  gtk_editable_select_region(GTK_EDITABLE(iti->entry), 0, -1);
  iti->editing = TRUE;
  g_signal_emit(iti, iti_signals[EDITING_STARTED], 0);
  if (!gone(iti)) request_redraw(iti);
}

void stop_selecting(VorlaIconTextItem *iti, guint32 time) {
  vorla_canvas_item_ungrab(item_of(iti), time);
  iti->selecting = FALSE;
  request_redraw(iti);
  g_signal_emit(iti, iti_signals[SELECTION_STOPPED], 0);
}

// Ends the edit without taking its text: the caption shows its own text
// again.
void cancel_edit(VorlaIconTextItem *iti) {
  if (iti->selecting) {
    stop_selecting(iti, GDK_CURRENT_TIME);
    // A handler that destroyed the item ended the edit with it.
    if (!iti->editing) return;
  }
  iti->editing = FALSE;
  iti->entry = nullptr;
  vorla::clear(iti->entry_window, gtk_widget_destroy);
  request_redraw(iti);
  g_signal_emit(iti, iti_signals[EDITING_STOPPED], 0);
  if (iti->font && !gone(iti)) relayout(iti);
}

// The captions whose edit is being accepted. A handler of "text_changed"
// that asks the user in a window of its own takes the keyboard focus from
// the canvas, or it may end the edit itself: that comes during the
// acceptance, which ends the edit with the handlers' answer, and starts
// no second one.
GSList *accepting = nullptr;  // innermost first

// Ends the edit, taking its text when no "text_changed" handler (a derived
// class's own slot included) refuses it. The result starts as TRUE: an
// emission that reaches no handler leaves it so.
void accept_edit(VorlaIconTextItem *iti) {
  if (g_slist_find(accepting, iti)) return;
  accepting = g_slist_prepend(accepting, iti);
  GValue instance = G_VALUE_INIT, result = G_VALUE_INIT;
  g_value_init(&instance, G_TYPE_FROM_INSTANCE(iti));
  g_value_set_object(&instance, iti);
  g_value_init(&result, G_TYPE_BOOLEAN);
  g_value_set_boolean(&result, TRUE);
  g_signal_emitv(&instance, iti_signals[TEXT_CHANGED], 0, &result);
  accepting = g_slist_delete_link(accepting, accepting);
  g_value_unset(&instance);
  gboolean accepted = g_value_get_boolean(&result);
  if (gone(iti)) return;
  request_redraw(iti);
  if (!iti->editing) return;  // a handler ended the edit itself
  if (accepted) {
    char *text = g_strdup(shown_text(iti));
    if (iti->owns_text) g_free(iti->text);
    iti->text = text;
    iti->owns_text = TRUE;
  }
  cancel_edit(iti);
  if (!gone(iti)) request_redraw(iti);
}

void start_mouse_selection(VorlaIconTextItem *iti, GdkEventButton *event) {
  int index = index_at(iti, event->x, event->y);
  GtkEditable *editable = GTK_EDITABLE(iti->entry);
  gtk_editable_select_region(editable, index, index);
  gtk_editable_set_position(editable, index);
  GdkCursor *cursor = gdk_cursor_new_for_display(display_of(iti), GDK_XTERM);
  vorla_canvas_item_grab(item_of(iti), GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK, cursor,
                         event->time);
  gdk_cursor_unref(cursor);
  iti->selecting = TRUE;
  request_redraw(iti);
  g_signal_emit(iti, iti_signals[SELECTION_STARTED], 0);
}

// The selection runs from the cursor, which stays where the press put it,
// to the character under the pointer.
void extend_mouse_selection(VorlaIconTextItem *iti, GdkEventMotion *event) {
  int index = index_at(iti, event->x, event->y);
  GtkEditable *editable = GTK_EDITABLE(iti->entry);
  gtk_editable_select_region(editable, index, gtk_editable_get_position(editable));
  request_redraw(iti);
}

// Releases go to the entry as well: its input method ends some sequences
// on a release (Control+Shift+U and hex digits make their character when
// the modifiers are let go). Escape while it composes drops the sequence
// there and leaves the edit going.
void key_pressed(VorlaIconTextItem *iti, GdkEvent *event) {
  request_redraw(iti);
  if (event->type == GDK_KEY_PRESS && event->key.keyval == GDK_Escape &&
      !vorla::entry_composing(GTK_WIDGET(iti->entry)))
    cancel_edit(iti);
  else
    gtk_widget_event(GTK_WIDGET(iti->entry), event);
  if (gone(iti)) return;
  relayout(iti);
  if (!gone(iti)) request_redraw(iti);
}

// ---------------------------------------------------------------------------
// Class

void iti_destroy(GtkObject *object) {
  VorlaIconTextItem *iti = VORLA_ICON_TEXT_ITEM(object);
  vorla::clear(iti->fontname, g_free);
  if (iti->owns_text) vorla::clear(iti->text, g_free);
  iti->owns_text = FALSE;
  iti->text = nullptr;
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void iti_update(VorlaCanvasItem *, double *, ArtSVP *, int) {}

void iti_realize(VorlaCanvasItem *item) {
  parent_class->realize(item);
  VorlaIconTextItem *iti = VORLA_ICON_TEXT_ITEM(item);
  if (!iti->text) return;
  load_font(iti);
  vorla::Held hold(iti);  // its first size is told of
  relayout(iti);
}

void iti_unrealize(VorlaCanvasItem *item) {
  VorlaIconTextItem *iti = VORLA_ICON_TEXT_ITEM(item);
  if (iti->editing) cancel_edit(iti);
  // The font the caption was configured with is loaded again at the next
  // realize: its name waits for it as it did after the configure. (A
  // caption being destroyed has freed its name already, for good.)
  if (!gone(iti) && iti->font && !has_default_font(iti) && !iti->fontname)
    iti->fontname = g_strdup(gdk_x11_font_get_name(iti->font));
  drop_font(iti);
  parent_class->unrealize(item);
}

void iti_draw(VorlaCanvasItem *item, GdkDrawable *drawable, int x0, int y0, int, int) try {
  VorlaIconTextItem *iti = VORLA_ICON_TEXT_ITEM(item);
  VorlaIconTextInfo *ti = iti->layout;
  if (!ti) return;
  GtkStyle *style = GTK_WIDGET(item->canvas)->style;
  double wx, wy;
  origin(iti, &wx, &wy);
  int dx = iti->x - x0 + static_cast<int>(wx), dy = iti->y - y0 + static_cast<int>(wy);
  if (iti->editing) {
    int w, offset;
    text_extent(iti, &w, &offset);
    int h = ti->height ? ti->height : line_height(iti);
    gdk_draw_rectangle(drawable, style->fg_gc[GTK_STATE_NORMAL], FALSE, dx + offset, dy, w + 4,
                       h + 4);
  }
  int baseline = dy + 2 + iti->font->ascent;
  long first = 0;
  for (GList *l = ti->rows; l; l = l->next) {
    auto *row = static_cast<VorlaIconTextInfoRow *>(l->data);
    if (!row) {
      baseline += ti->baseline_skip / 2;
      first += row_chars(row);
      continue;
    }
    int x = dx + 2 + (iti->width - row->width) / 2;
    if (iti->editing)
      draw_editing_row(iti, drawable, style, row, first, x, baseline, !l->next || !l->next->data);
    else
      draw_row(iti, drawable, style, row, x, baseline);
    first += row_chars(row);
    baseline += ti->baseline_skip;
  }
} catch (...) {
  vorla::caught(__func__);
}

double iti_point(VorlaCanvasItem *item, double, double, int cx, int cy, VorlaCanvasItem **hit) {
  if (cx >= item->x1 && cx <= item->x2 && cy >= item->y1 && cy <= item->y2) {
    *hit = item;
    return 0.0;
  }
  *hit = nullptr;
  return kFarAway;
}

void iti_translate(VorlaCanvasItem *, double, double) {}

void iti_bounds(VorlaCanvasItem *item, double *x1, double *y1, double *x2, double *y2) {
  VorlaIconTextItem *iti = VORLA_ICON_TEXT_ITEM(item);
  // The box needs the layout: an item not yet realized is realized now
  // (which lays it out), so that its unrealize at destroy lets go of the
  // layout and the font even when the canvas never was realized.
  if (!iti->layout && !realized(iti)) VORLA_CANVAS_ITEM_GET_CLASS(item)->realize(item);
  int bx1, by1, bx2, by2;
  caption_box(iti, &bx1, &by1, &bx2, &by2);
  *x1 = bx1;
  *y1 = by1;
  *x2 = bx2;
  *y2 = by2;
}

gboolean iti_event(VorlaCanvasItem *item, GdkEvent *event) try {
  VorlaIconTextItem *iti = VORLA_ICON_TEXT_ITEM(item);
  switch (event->type) {
    case GDK_BUTTON_PRESS:
      if (!iti->is_editable || event->button.button != 1) return FALSE;
      if (!iti->selected) {
        iti->pressed_unselected = TRUE;
        return FALSE;
      }
      iti->pressed_unselected = FALSE;
      if (iti->editing) start_mouse_selection(iti, &event->button);
      return TRUE;
    case GDK_MOTION_NOTIFY:
      if (!iti->is_editable || !iti->entry || !iti->selecting) return FALSE;
      // A selection whose release went elsewhere (a modal window took the
      // input meanwhile) ends at the first motion without its button.
      if (!(event->motion.state & GDK_BUTTON1_MASK)) {
        stop_selecting(iti, event->motion.time);
        return TRUE;
      }
      extend_mouse_selection(iti, &event->motion);
      return TRUE;
    case GDK_BUTTON_RELEASE:
      if (!iti->is_editable) return FALSE;
      if (iti->entry) {
        stop_selecting(iti, event->button.time);
        return TRUE;
      }
      if (iti->selected && !iti->editing && !iti->pressed_unselected && event->button.button == 1) {
        start_editing(iti);
        return TRUE;
      }
      return FALSE;
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      if (!iti->editing) return FALSE;
      key_pressed(iti, event);
      return TRUE;
    case GDK_FOCUS_CHANGE:
      if (!event->focus_change.in && iti->editing) accept_edit(iti);
      return TRUE;
    default: return FALSE;
  }
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

guint new_signal(GtkObjectClass *klass, const char *name, GSignalFlags run, glong offset,
                 GSignalCMarshaller marshaller, GType return_type) {
  return g_signal_new(name, G_TYPE_FROM_CLASS(klass), run, offset, nullptr, nullptr, marshaller,
                      return_type, 0);
}

void iti_class_init(VorlaIconTextItemClass *klass) {
  parent_class = static_cast<VorlaCanvasItemClass *>(gtk_type_class(VORLA_TYPE_CANVAS_ITEM));
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  VorlaCanvasItemClass *item_class = VORLA_CANVAS_ITEM_CLASS(klass);
  const struct {
    int id;
    const char *name;
    GSignalFlags run;
    glong offset;
  } signals[] = {
      {HEIGHT_CHANGED, "height_changed", G_SIGNAL_RUN_LAST,
       G_STRUCT_OFFSET(VorlaIconTextItemClass, height_changed)},
      {WIDTH_CHANGED, "width_changed", G_SIGNAL_RUN_LAST,
       G_STRUCT_OFFSET(VorlaIconTextItemClass, width_changed)},
      {EDITING_STARTED, "editing_started", G_SIGNAL_RUN_LAST,
       G_STRUCT_OFFSET(VorlaIconTextItemClass, editing_started)},
      {EDITING_STOPPED, "editing_stopped", G_SIGNAL_RUN_LAST,
       G_STRUCT_OFFSET(VorlaIconTextItemClass, editing_stopped)},
      {SELECTION_STARTED, "selection_started", G_SIGNAL_RUN_FIRST,
       G_STRUCT_OFFSET(VorlaIconTextItemClass, selection_started)},
      {SELECTION_STOPPED, "selection_stopped", G_SIGNAL_RUN_FIRST,
       G_STRUCT_OFFSET(VorlaIconTextItemClass, selection_stopped)},
  };
  iti_signals[TEXT_CHANGED] = new_signal(object_class, "text_changed", G_SIGNAL_RUN_LAST,
                                         G_STRUCT_OFFSET(VorlaIconTextItemClass, text_changed),
                                         gtk_marshal_BOOLEAN__VOID, G_TYPE_BOOLEAN);
  for (const auto &s : signals)
    iti_signals[s.id] = new_signal(object_class, s.name, s.run, s.offset,
                                   g_cclosure_marshal_VOID__VOID, G_TYPE_NONE);
  object_class->destroy = iti_destroy;
  item_class->update = iti_update;
  item_class->realize = iti_realize;
  item_class->unrealize = iti_unrealize;
  item_class->draw = iti_draw;
  item_class->point = iti_point;
  item_class->translate = iti_translate;
  item_class->bounds = iti_bounds;
  item_class->event = iti_event;
}

}  // namespace

VORLA_DEFINE_TYPE(vorla_icon_text_item_get_type, VorlaIconTextItem, VorlaIconTextItemClass,
                  VORLA_TYPE_CANVAS_ITEM, iti_class_init, nullptr)

void vorla_icon_text_item_configure(VorlaIconTextItem *iti, int x, int y, int width,
                                    const char *fontname, const char *text, gboolean is_editable,
                                    gboolean keep_pointer) {
  vorla_return_if_fail(iti != NULL);
  vorla_return_if_fail(IS_ITI (iti));
  vorla_return_if_fail(text != NULL);
  vorla::Held hold(iti);
  iti->x = x;
  iti->y = y;
  iti->width = vorla::clamp_int(static_cast<long long>(width) - 4);
  iti->is_editable = is_editable != FALSE;
  // The new values are taken before the old ones go: the caller may hand
  // back the item's own text or font name. The item's own text handed back
  // with its pointer to keep stays the item's to free.
  char *new_text = keep_pointer ? const_cast<char *>(text) : g_strdup(text);
  bool owns = !keep_pointer || (iti->owns_text && iti->text == new_text);
  if (iti->owns_text && iti->text != new_text) g_free(iti->text);
  iti->text = new_text;
  iti->owns_text = owns;
  vorla::replace_copy(iti->fontname, fontname);
  drop_font(iti);
  if (!realized(iti)) return;
  // A shown caption is painted again where it was and where it is now.
  request_redraw(iti);
  load_font(iti);
  relayout(iti);
  if (!gone(iti)) request_redraw(iti);
}

void vorla_icon_text_item_setxy(VorlaIconTextItem *iti, int x, int y) {
  vorla_return_if_fail(iti != NULL);
  vorla_return_if_fail(IS_ITI (iti));
  vorla::Held hold(iti);
  iti->x = x;
  iti->y = y;
  request_redraw(iti);
  recompute_bounds(iti);
  if (!gone(iti)) request_redraw(iti);
}

void vorla_icon_text_item_select(VorlaIconTextItem *iti, int sel) {
  vorla_return_if_fail(iti != NULL);
  vorla_return_if_fail(IS_ITI (iti));
  bool selected = sel != 0;
  if (selected == static_cast<bool>(iti->selected)) return;
  vorla::Held hold(iti);
  iti->selected = selected;
  if (iti->editing && !selected) cancel_edit(iti);
  if (!gone(iti)) request_redraw(iti);
}

char *vorla_icon_text_item_get_text(VorlaIconTextItem *iti) {
  vorla_return_val_if_fail(iti != NULL, NULL);
  vorla_return_val_if_fail(IS_ITI (iti), NULL);
  return const_cast<char *>(shown_text(iti));
}

void vorla_icon_text_item_stop_editing(VorlaIconTextItem *iti, gboolean accept) {
  vorla_return_if_fail(iti != NULL);
  vorla_return_if_fail(IS_ITI (iti));
  if (!iti->editing) return;
  vorla::Held hold(iti);
  if (accept)
    accept_edit(iti);
  else
    cancel_edit(iti);
}
