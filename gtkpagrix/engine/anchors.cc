// Anchor tracking: the pointer and focus events of the work area turned
// into anchor behaviour. The anchor under the pointer is found among the
// laid-out anchor words (or the image maps), highlighted, given the
// anchor cursor and reported through "anchor_track"; a button pressed on
// an anchor shows it pressed, and a quick click activates it.
//
// An anchor's look lives in its elements: all elements of one anchor (a
// run) share a state, 0 normal, 1 highlighted, 2 pressed, and a run is
// named by its first element.

#include "gtk-pagrix.h"
#include "layout-private.h"
#include "pagrix-events.h"
#include "pagrix-format.h"
#include "pagrix-forms.h"
#include "pagrix-layout.h"
#include "pagrix-modules.h"
#include "pagrix-private.h"

namespace {

// A click is a press and a release on the same anchor at most this far
// apart.
const guint32 kClickTime = 499;

enum { STATE_NORMAL = 0, STATE_HIGHLIGHTED = 1, STATE_PRESSED = 2 };

// The built-in anchor cursor: 16 by 16, X bitmap order, hot spot (4, 0).
const guint8 kCursorBits[32] = {0xcf, 0xff, 0xb7, 0xff, 0xb7, 0xff, 0xb7, 0xff, 0x37, 0x92, 0xb7,
                                0x6d, 0xb1, 0x6d, 0xb6, 0x6d, 0xb6, 0x6d, 0xf6, 0x7f, 0xf6, 0x7f,
                                0xfd, 0x7f, 0xfd, 0xbf, 0xfb, 0xbf, 0xfb, 0xbf, 0x03, 0x80};
const guint8 kCursorMask[32] = {0x30, 0x00, 0x78, 0x00, 0x78, 0x00, 0x78, 0x00, 0xf8, 0x6d, 0xf8,
                                0xff, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                0xfe, 0xff, 0xfe, 0x7f, 0xfc, 0x7f, 0xfc, 0x7f, 0xfc, 0x7f};
const int kCursorSize = 16, kCursorHotX = 4, kCursorHotY = 0;

GdkWindow *work_window(GtkPagrix *html) {
  return html->work_area ? html->work_area->window : nullptr;
}

void set_cursor(GtkPagrix *html, GdkCursor *cursor) {
  if (GdkWindow *w = work_window(html)) gdk_window_set_cursor(w, cursor);
}

// The first element of the anchor an element belongs to.
PagrixObjectElement *run_start(PagrixObjectElement *el) {
  while (el->prev && el->anchor && el->prev->anchor == el->anchor) el = el->prev;
  return el;
}

// Gives the run starting at first a state and repaints it.
void paint_run(GtkPagrix *html, PagrixObjectElement *first, int state) {
  PagrixObjectElement *end = first;
  while (end && end->anchor == first->anchor) {
    end->anchor_state = guint8(state);
    end = end->next;
  }
  _PagrixPaint(html, first, end);
}

void EnterAnchor(GtkPagrix *html, PagrixObjectElement *el) {
  PagrixObjectElement *first = run_start(el);
  html->highlighted_element = first;
  paint_run(html, first, STATE_HIGHLIGHTED);
}

void LeaveAnchor(GtkPagrix *html) {
  if (html->highlighted_element) paint_run(html, html->highlighted_element, STATE_NORMAL);
  html->highlighted_element = nullptr;
}

void PaintAnchorSelected(GtkPagrix *html, PagrixLayoutWord *word) {
  PagrixObjectElement *first = run_start(word->owner);
  html->selected_element = first;
  paint_run(html, first, STATE_PRESSED);
}

void PaintAnchorUnselected(GtkPagrix *html) {
  if (html->selected_element) paint_run(html, html->selected_element, STATE_NORMAL);
  html->selected_element = nullptr;
}

// The anchor under a work-area point: a text anchor's word, or an image
// map's anchor.
PagrixAnchor *anchor_at(GtkPagrix *html, int x, int y, PagrixLayoutWord **word) {
  *word = GetAnchor(html, x, y);
  if (*word && (*word)->owner) return (*word)->owner->anchor;
  *word = nullptr;
  return GetImageAnchor(html, x, y);
}

// Runs an event of the anchor. FALSE when the handler formatted the
// widget's document meanwhile or destroyed the widget: the anchor and the
// anchor words may be gone. The caller holds the widget.
bool run_event(GtkPagrix *html, GdkEvent *event, PagrixAnchor *anchor, int type) {
  PagrixEvent *entry = ElementEvent(html, anchor->events, type);
  if (!entry) return true;
  unsigned runs = PagrixFormatRunsOf(html);
  _PagrixProcessEvent(html, event, entry);
  return runs == PagrixFormatRunsOf(html);
}

void emit_plain(GtkPagrix *html, int signal, int reason, GdkEvent *event) {
  PagrixCallbackInfo info = {reason, event};
  gtk_signal_emit(GTK_OBJECT(html), GTK_PAGRIX_SIGNALS[signal], &info);
}

// Whether "anchor_track" last told of entering an anchor. A new document
// forgets the anchor under the pointer, not what the application was told:
// the pointer's next move off the anchors still tells it the pointer left.
GQuark told_quark() {
  static GQuark quark = g_quark_from_static_string("pagrix-anchor-told");
  return quark;
}

bool told_of_anchor(GtkPagrix *html) {
  return g_object_get_qdata(G_OBJECT(html), told_quark()) != nullptr;
}

void set_told_of_anchor(GtkPagrix *html, bool told) {
  g_object_set_qdata(G_OBJECT(html), told_quark(), told ? GINT_TO_POINTER(1) : nullptr);
}

// The pointer leaves every anchor.
void leave_all(GtkPagrix *html, GdkEvent *event) {
  bool told = html->current_anchor || told_of_anchor(html);
  set_told_of_anchor(html, false);
  if (_PagrixHasHandler(html, GTK_PAGRIX_ANCHOR_TRACK) && told)
    _PagrixTrackCallback(html, event, nullptr);
  if (PagrixDestroyed(html)) return;
  // Whatever highlight_on_enter says: the release of a click shows its
  // anchor highlighted even without it.
  LeaveAnchor(html);
  html->current_anchor = nullptr;
  set_cursor(html, nullptr);
}

void TrackMotion(GtkPagrix *html, GdkEvent *event, int x, int y) {
  PagrixLayoutWord *word;
  PagrixAnchor *anchor = anchor_at(html, x, y, &word);
  if (!anchor) {
    leave_all(html, event);
    return;
  }
  if (anchor == html->current_anchor) return;
  // A highlighted anchor is left (the one a click released, too) unless
  // it is the one entered again.
  bool highlight = html->highlight_on_enter && word;
  if (html->highlighted_element &&
      !(highlight && html->highlighted_element == run_start(word->owner)))
    LeaveAnchor(html);
  if (highlight) EnterAnchor(html, word->owner);
  html->current_anchor = anchor;
  set_told_of_anchor(html, true);
  _PagrixTrackCallback(html, event, anchor);
  if (!PagrixDestroyed(html)) set_cursor(html, html->anchor_cursor);
}

}  // namespace

void UnhighlightAnchor(GtkPagrix *html) { LeaveAnchor(html); }

PagrixLayoutWord *GetAnchor(GtkPagrix *html, int x, int y) {
  int X = x + html->scroll_x, Y = y + html->scroll_y;
  for (int i = 0; i < html->num_anchors && html->anchors; i++) {
    PagrixLayoutWord *w = &html->anchors[i];
    // A word covers the pixels from its x up to, not including, x + width
    // (and so for y): the pixel past its end is the next word's, which
    // may be another link's.
    if (w->x <= X && X < (long long)w->x + pagrix_layout::word_width(w) && w->y <= Y &&
        Y < w->y + w->height) {
      if (w->owner && w->owner->anchor) w->owner->anchor->line = w->line;
      return w;
    }
  }
  return nullptr;
}

PagrixAnchor *GetImageAnchor(GtkPagrix *html, int x, int y) {
  if (!html->image_maps) return nullptr;
  return _PagrixImageMapAnchorAt(html, x, y);
}

GdkCursor *MakeAnchorCursor(GtkPagrix *html) {
  // Made on the widget's screen, realized or not: its display is the one
  // whose windows show the cursor.
  GdkWindow *window = GTK_WIDGET(html)->window;
  if (!window) window = gdk_screen_get_root_window(gtk_widget_get_screen(GTK_WIDGET(html)));
  GdkPixmap *source = gdk_bitmap_create_from_data(
      window, reinterpret_cast<const gchar *>(kCursorBits), kCursorSize, kCursorSize);
  GdkPixmap *mask = gdk_bitmap_create_from_data(
      window, reinterpret_cast<const gchar *>(kCursorMask), kCursorSize, kCursorSize);
  GdkColor white = {0, 0xffff, 0xffff, 0xffff}, black = {0, 0, 0, 0};
  GdkCursor *cursor =
      gdk_cursor_new_from_pixmap(source, mask, &white, &black, kCursorHotX, kCursorHotY);
  g_object_unref(source);
  g_object_unref(mask);
  return cursor;
}

gboolean TrackPointerMotion(GtkWidget *, GdkEventMotion *event, gpointer data) {
  GtkPagrix *html = GTK_PAGRIX(data);
  if (!html->need_tracking) return TRUE;
  int x = int(event->x), y = int(event->y);
  // With motion hints the position is asked for, which also asks the
  // server for the next motion event.
  if (event->is_hint && work_window(html))
    gdk_window_get_pointer(work_window(html), &x, &y, nullptr);
  // A handler may destroy the widget (a window closed from a link): the
  // hold keeps it until the tracking below has stopped.
  PagrixHold hold(html);
  emit_plain(html, GTK_PAGRIX_MOTION_TRACK, PAGRIX_CR_MOTION_TRACK,
             reinterpret_cast<GdkEvent *>(event));
  if (PagrixDestroyed(html)) return TRUE;
  TrackMotion(html, reinterpret_cast<GdkEvent *>(event), x, y);
  return TRUE;
}

gboolean TrackCrossing(GtkWidget *, GdkEvent *event, gpointer data) {
  GtkPagrix *html = GTK_PAGRIX(data);
  PagrixHold hold(html);
  if (event->type == GDK_FOCUS_CHANGE && event->focus_change.window == work_window(html)) {
    emit_plain(html, GTK_PAGRIX_FOCUS, PAGRIX_CR_FOCUS, event);
    if (!PagrixDestroyed(html)) set_cursor(html, nullptr);
    return TRUE;
  }
  leave_all(html, event);
  if (PagrixDestroyed(html)) return TRUE;
  if (event->type == GDK_ENTER_NOTIFY && _PagrixHasHandler(html, GTK_PAGRIX_LOSING_FOCUS))
    emit_plain(html, GTK_PAGRIX_LOSING_FOCUS, PAGRIX_CR_LOSING_FOCUS, event);
  return TRUE;
}

// An insensitive work area sees no release: the press it took ends here,
// so that a release after it is made sensitive again clicks nothing.
void TrackSensitivity(GtkWidget *work_area, GtkStateType, gpointer data) {
  if (GTK_WIDGET_IS_SENSITIVE(work_area)) return;
  GtkPagrix *html = GTK_PAGRIX(data);
  PaintAnchorUnselected(html);
  html->armed_anchor = nullptr;
}

gboolean ExtendStart(GtkWidget *work_area, GdkEventButton *event, gpointer) {
  GtkPagrix *html = GTK_PAGRIX(work_area->parent);
  GdkEvent *ev = reinterpret_cast<GdkEvent *>(event);
  PagrixHold hold(html);  // the anchor's handlers may destroy the widget
  // GDK follows the second and third press of a quick series with a
  // double- and triple-click event of its own: one press is one press.
  if (event->type != GDK_BUTTON_PRESS) return TRUE;
  bool right_button = event->button == 3;
  // Without an "arm" handler the right button is none of the document's:
  // the press goes on to the widget (the application's popup menu).
  if (right_button && !_PagrixHasHandler(html, GTK_PAGRIX_ARM)) return FALSE;
  int x = int(event->x), y = int(event->y);
  PagrixLayoutWord *word = nullptr;
  PagrixAnchor *anchor = nullptr;
  if (!right_button) {
    anchor = anchor_at(html, x, y, &word);
    if (anchor) {
      if (word) {
        if (html->selected_element && html->selected_element != run_start(word->owner))
          PaintAnchorUnselected(html);
        PaintAnchorSelected(html, word);
      } else if (html->armed_anchor && html->armed_anchor != anchor) {
        PaintAnchorUnselected(html);
      }
      if (!run_event(html, ev, anchor, PAGRIX_EVENT_ONMOUSEDOWN)) return TRUE;
    }
  }
  // Every press replaces the anchor of the press before: a press off the
  // anchors arms none, so that its release activates nothing.
  html->armed_anchor = anchor;
  if ((right_button || !anchor) && html->selected_element) {
    PaintAnchorUnselected(html);
    set_cursor(html, nullptr);
  }
  html->press_x = x;
  html->press_y = y;
  html->press_time = event->time;
  if (!anchor && _PagrixHasHandler(html, GTK_PAGRIX_ARM))
    emit_plain(html, GTK_PAGRIX_ARM, PAGRIX_CR_ARM, ev);
  return TRUE;
}

gboolean ExtendEnd(GtkWidget *work_area, GdkEventButton *event, gpointer) {
  GtkPagrix *html = GTK_PAGRIX(work_area->parent);
  GdkEvent *ev = reinterpret_cast<GdkEvent *>(event);
  if (event->button == 3) return TRUE;
  PagrixHold hold(html);  // the anchor's handlers may destroy the widget
  PagrixLayoutWord *word;
  PagrixAnchor *anchor = anchor_at(html, int(event->x), int(event->y), &word);
  if (anchor) {
    if (html->selected_element && !(word && run_start(word->owner) == html->selected_element))
      PaintAnchorUnselected(html);
    if (!run_event(html, ev, anchor, PAGRIX_EVENT_ONMOUSEUP)) return TRUE;
    if (word) EnterAnchor(html, word->owner);
    if (html->armed_anchor == anchor && guint32(event->time - html->press_time) <= kClickTime) {
      if (!run_event(html, ev, anchor, PAGRIX_EVENT_ONCLICK)) return TRUE;
      if (anchor->url_type == PAGRIX_URL_FORM_IMAGE)
        _PagrixFormActivate(html, ev, word ? word->form : nullptr);
      else if (_PagrixHasHandler(html, GTK_PAGRIX_ACTIVATE))
        _PagrixActivateCallback(html, ev, anchor);
      return TRUE;
    }
  }
  if (html->selected_element) {
    if (word)
      EnterAnchor(html, word->owner);
    else
      PaintAnchorUnselected(html);
  }
  return TRUE;
}
