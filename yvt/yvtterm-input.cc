// The terminal widget's input: keys become the byte sequences of a VT100
// and xterm keyboard, mouse buttons become mouse reports or make, extend
// and paste selections, and the selection is offered as the X primary
// selection.
//
// GTK 2 gives key text in the locale's encoding (and event->string is
// deprecated): the text sent is the key's Latin-1 character, with the
// control characters that Control makes of it. Dead keys and the Compose
// key are composed by the input method, which GTK 2 does not run on the
// key events itself: keys without Control or Alt go through it first,
// and the Latin-1 characters of the text it commits are sent; a click,
// the focus leaving or a key it does not see drops a sequence left
// unfinished. The wheel arrives as scroll events rather than presses of
// buttons 4 and 5.
#include "yvt-term.h"

#include <errno.h>
#include <gdk/gdkkeysyms.h>
#include <X11/XKBlib.h>
#include <gdk/gdkx.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "vorla-check.h"
#include "vorla-guard.h"
#include "vt-internal.h"
#include "yvt-subshell.h"
#include "yvtterm-private.h"

namespace {

constexpr guint kSelectionScrollMs = 100;
constexpr int kWheelLines = 12;
// The buttons a mouse report names: 1 to 3. Its two button bits would
// give the wheel's turns (4 and 5) and the side buttons (8 and up) the
// codes of a release or of the left or middle button: those are not
// reported, and the wheel scrolls the view as it does without reports.
constexpr guint kLastReportedButton = 3;

// Selection types a press starts: the unit in the low byte, which point
// follows the pointer, and whether it counts as moved already.
constexpr int kSelectByChar = VT_SELTYPE_BYEND | VT_SELTYPE_CHAR;
constexpr int kSelectByWord = VT_SELTYPE_BYEND | VT_SELTYPE_MOVED | VT_SELTYPE_WORD;
constexpr int kSelectByLine = VT_SELTYPE_BYEND | VT_SELTYPE_MOVED | VT_SELTYPE_LINE;

constexpr guint kShift = GDK_SHIFT_MASK;
constexpr guint kControl = GDK_CONTROL_MASK;
constexpr guint kAlt = GDK_MOD1_MASK;

struct FixedKey {
  guint keyval;
  const char *bytes;
};

// Keys whose sequence does not depend on modes or modifiers.
const FixedKey kFixedKeys[] = {
    {GDK_Home, "\033[1~"},   {GDK_KP_Home, "\033[1~"},   {GDK_End, "\033[4~"},
    {GDK_KP_End, "\033[4~"}, {GDK_KP_Delete, "\033[3~"}, {GDK_F1, "\033OP"},
    {GDK_KP_F1, "\033OP"},   {GDK_F2, "\033OQ"},         {GDK_KP_F2, "\033OQ"},
    {GDK_F3, "\033OR"},      {GDK_KP_F3, "\033OR"},      {GDK_F4, "\033OS"},
    {GDK_KP_F4, "\033OS"},   {GDK_F5, "\033[15~"},       {GDK_F6, "\033[17~"},
    {GDK_F7, "\033[18~"},    {GDK_F8, "\033[19~"},       {GDK_F9, "\033[20~"},
    {GDK_F10, "\033[21~"},   {GDK_F11, "\033[23~"},      {GDK_F12, "\033[24~"},
};

// The cursor keys, whose prefix follows the application cursor mode.
struct CursorKey {
  guint keyval, keypad;
  char letter;
};
const CursorKey kCursorKeys[] = {
    {GDK_Left, GDK_KP_Left, 'D'},
    {GDK_Up, GDK_KP_Up, 'A'},
    {GDK_Right, GDK_KP_Right, 'C'},
    {GDK_Down, GDK_KP_Down, 'B'},
};

// Keys that send nothing and still count as handled.
bool is_silent(guint keyval) {
  switch (keyval) {
    case GDK_Pause:
    case GDK_Scroll_Lock:
    case GDK_Multi_key:
    case GDK_Print:
    case GDK_Mode_switch:
    case GDK_Num_Lock:
    case GDK_KP_Begin: return true;
    default: return keyval >= GDK_Shift_L && keyval <= GDK_Alt_R;
  }
}

// Whether the key's Control chose its symbol (as on the keypad's divide
// key, whose Control with Alt has a symbol of its own): the server's
// translation then leaves the key's text as it is. The server's keyboard
// description says which modifiers a key takes; GDK counts only those
// that changed the symbol this time.
bool control_consumed(const GdkEventKey *event) {
  if (event->hardware_keycode == 0 || event->window == nullptr) return false;
  unsigned int consumed = 0;
  KeySym keysym = NoSymbol;
  return XkbLookupKeySym(
             GDK_DISPLAY_XDISPLAY(gdk_drawable_get_display(event->window)), event->hardware_keycode,
             XkbBuildCoreState(event->state & 0xFF, event->group), &consumed, &keysym) &&
         (consumed & ControlMask);
}

// The text a key carries, as the X server's keyboard translation gives it
// in a Latin-1 locale: its character, made a control character by Control
// unless the key took Control to choose its symbol. The left tab that
// Shift makes of Tab has no text.
std::string key_text(const GdkEventKey *event) {
  guint keyval = event->keyval, state = event->state;
  if (state & kControl && control_consumed(event)) state &= ~kControl;
  guint c;
  switch (keyval) {
    case GDK_Return:
    case GDK_KP_Enter: c = '\r'; break;
    case GDK_Tab:
    case GDK_KP_Tab: c = '\t'; break;
    case GDK_Linefeed: c = '\n'; break;
    case GDK_Escape: c = 033; break;
    default: c = gdk_keyval_to_unicode(keyval); break;
  }
  if (c == 0 || c > 0xFF) return std::string();
  if (state & kControl) {
    if ((c >= '@' && c < 0177) || c == ' ')
      c &= 0x1F;
    else if (c == '2')
      c = 0;
    else if (c >= '3' && c <= '7')
      c -= '3' - 033;
    else if (c == '8')
      c = 0177;
    else if (c == '/')
      c = '_' & 0x1F;
  }
  return std::string(1, static_cast<char>(c));
}

// Forgets what the input method has composed so far.
void reset_input_method(YvtTerm *term) {
  if (term->ic != nullptr) gtk_im_context_reset(term->ic);
}

// The pointer's cell: column, and the absolute row of the view.
void pointer_cell(YvtTerm *term, int *col, int *row) {
  int x = 0, y = 0;
  GdkModifierType mask;
  gdk_window_get_pointer(term->term_window, &x, &y, &mask);
  *col = x / std::max(1, term->charwidth);
  *row = y / std::max(1, term->charheight) + term->vx->vt.scrollback_offset;
}

// The row of the view nearest to a pointer row: where a report names it.
int report_row(const VtTerminalState *vt, int row) {
  const int top = vt->scrollback_offset;
  return std::clamp(row, top, top + vt->height - 1);
}

// Reports the button to the program, when reports are on, at the pointer's
// cell. A pointer outside the cells (in the text window's strip of part
// cells, or a release dragged out of the window) is reported at the
// nearest cell of the view: the program hears of no cell its screen does
// not have, and of the release that ends a press it heard of.
bool report_button(YvtTerm *term, int button, guint state, int col, int row) {
  VtTerminalState *vt = &term->vx->vt;
  return vt_report_button(vt, button, static_cast<int>(state), std::min(col, vt->width - 1),
                          report_row(vt, row)) != 0;
}

int click_count(GdkEventType type) {
  return type == GDK_3BUTTON_PRESS ? 3 : type == GDK_2BUTTON_PRESS ? 2 : 1;
}

void fix_and_draw(YvtTerm *term) {
  vt_fix_selection(term->vx);
  vt_draw_selection(term->vx);
}

gboolean selection_scroll_tick(gpointer data) {
  YvtTerm *term = YVT_TERM(data);
  YvtTermPrivate *priv = yvt_term_private(term);
  yvt_term_scroll_lines(term, priv->scrolldir);
  return TRUE;
}

// Writes what waits while the child takes it. TRUE while some is left
// that the child cannot take yet; FALSE when all is written or the child
// can take nothing more.
bool write_some(YvtTerm *term) {
  GByteArray *pending = yvt_term_private(term)->pending;
  while (pending->len > 0) {
    int n = vt_writechild(&term->vx->vt, reinterpret_cast<const char *>(pending->data),
                          static_cast<int>(std::min<guint>(pending->len, G_MAXINT)));
    if (n > 0) {
      g_byte_array_remove_range(pending, 0, static_cast<guint>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return true;
    } else {
      break;
    }
  }
  return false;
}

// The watch that sends what waits as the child reads; it ends with the
// wait.
gboolean write_pending(GIOChannel *, GIOCondition, gpointer data) {
  YvtTerm *term = YVT_TERM(data);
  if (write_some(term)) return TRUE;
  yvt_term_private(term)->write_id = -1;
  yvt_term_drop_pending(term);
  return FALSE;
}

// Sends bytes to the child. The master does not block, so a long paste
// may find the pty full: the rest waits, in order with later keys, until
// the child has read enough, rather than being cut off.
void send(YvtTerm *term, const std::string &bytes) {
  // A handler of the scrollback that ran first (a paste moves the view to
  // the bottom) may have destroyed the terminal: nothing is written then.
  if (bytes.empty() || yvt_term_gone(term)) return;
  YvtTermPrivate *priv = yvt_term_private(term);
  const bool waiting = priv->pending != nullptr;
  if (!waiting) priv->pending = g_byte_array_new();
  g_byte_array_append(priv->pending, reinterpret_cast<const guint8 *>(bytes.data()),
                      static_cast<guint>(bytes.size()));
  if (waiting) return;
  if (!write_some(term)) {
    yvt_term_drop_pending(term);
    return;
  }
  GIOChannel *channel = g_io_channel_unix_new(term->vx->vt.key_fd);
  priv->write_id = static_cast<int>(g_io_add_watch(
      channel, static_cast<GIOCondition>(G_IO_OUT | G_IO_ERR | G_IO_HUP), write_pending, term));
  g_io_channel_unref(channel);
}

// How much may wait for the child before the emulator's writes are
// dropped: a child that asks and does not read (a program printing a file
// full of requests) would otherwise have its answers pile up without end.
// Keys and pastes are never dropped.
constexpr guint kReplyRoom = 1u << 20;

// The emulator's answers and mouse reports join the keys and pastes; past
// the room, one is dropped whole, as one the pty cannot take: the child
// may ask again.
void send_reply(void *data, const char *text, int length) {
  YvtTerm *term = YVT_TERM(data);
  if (length <= 0 || yvt_term_gone(term)) return;
  const GByteArray *pending = yvt_term_private(term)->pending;
  if (pending != nullptr && pending->len >= kReplyRoom) return;
  send(term, std::string(text, static_cast<size_t>(length)));
}

// What the terminal makes of a key, found without acting on it: the bytes
// it sends, a move of the view by pages, a paste, or that it does not
// handle the key. A key of no table (typed) goes to the input method
// first.
struct KeyUse {
  std::string bytes;
  int pages = 0;
  bool paste = false;
  bool handled = true;
  bool typed = false;
};

KeyUse key_use(YvtTerm *term, const GdkEventKey *event) {
  guint key = event->keyval, state = event->state;
  const char *esc_if_alt = (state & kAlt) ? "\033" : "";
  KeyUse use;
  for (const CursorKey &k : kCursorKeys)
    if (key == k.keyval || key == k.keypad) {
      use.bytes = (term->vx->vt.mode & VTMODE_APP_CURSOR) ? "\033O" : "\033[";
      use.bytes += k.letter;
      return use;
    }
  for (const FixedKey &k : kFixedKeys)
    if (key == k.keyval) {
      use.bytes = k.bytes;
      return use;
    }
  switch (key) {
    case GDK_space:
      if (state & kControl)
        use.bytes.assign(1, '\0');
      else if (state & kAlt)
        use.bytes = "\xA0";
      else
        use.bytes = " ";
      break;
    case GDK_BackSpace:
      use.bytes = esc_if_alt;
      use.bytes += term->swap_del ? '\177' : '\b';
      break;
    case GDK_Delete:
      use.bytes = esc_if_alt;
      use.bytes += term->swap_del ? '\b' : '\177';
      break;
    case GDK_Prior:
    case GDK_KP_Prior:
      if (state & kShift)
        use.pages = -1;
      else
        use.bytes = "\033[5~";
      break;
    case GDK_Next:
    case GDK_KP_Next:
      if (state & kShift)
        use.pages = 1;
      else
        use.bytes = "\033[6~";
      break;
    case GDK_Insert:
    case GDK_KP_Insert:
      if (state & kShift)
        use.paste = true;
      else
        use.bytes = "\033[2~";
      break;
    default:
      use.typed = true;
      if (is_silent(key)) break;
      use.bytes = key_text(event);
      if (use.bytes.empty())
        use.handled = false;
      else
        use.bytes.insert(0, esc_if_alt);
      break;
  }
  return use;
}

// GTK 2's window runs its accelerators and mnemonics before the widget
// with the focus sees a key. The terminal with the focus takes the keys
// it sends something for (or scrolls or pastes with) first, as the
// widget with the focus did: Control+C is the child's interrupt rather
// than the window's Copy. It gives them to the widget with the focus as
// the window would after its accelerators; the other keys the window has
// in its own order.
gboolean toplevel_key_press(GtkWidget *window, GdkEventKey *event, gpointer data) {
  YvtTerm *term = YVT_TERM(data);
  if (yvt_term_gone(term) || gtk_window_get_focus(GTK_WINDOW(window)) != GTK_WIDGET(term) ||
      !GTK_WIDGET_IS_SENSITIVE(term))
    return FALSE;
  KeyUse use = key_use(term, event);
  if (!use.handled || (use.bytes.empty() && use.pages == 0 && !use.paste)) return FALSE;
  return gtk_window_propagate_key_event(GTK_WINDOW(window), event);
}

}  // namespace

void yvt_term_queue_replies(YvtTerm *term) { vt_set_reply(&term->vx->vt, send_reply, term); }

void yvt_term_follow_toplevel(YvtTerm *term) {
  YvtTermPrivate *priv = yvt_term_private(term);
  if (priv == nullptr) return;
  if (priv->key_toplevel != nullptr) {
    g_signal_handler_disconnect(priv->key_toplevel, priv->key_handler);
    priv->key_toplevel = nullptr;
    priv->key_handler = 0;
  }
  if (yvt_term_gone(term)) return;
  GtkWidget *top = gtk_widget_get_toplevel(GTK_WIDGET(term));
  if (!GTK_WIDGET_TOPLEVEL(top) || !GTK_IS_WINDOW(top)) return;
  priv->key_toplevel = top;
  priv->key_handler =
      g_signal_connect(top, "key-press-event", G_CALLBACK(toplevel_key_press), term);
}

gint yvt_term_key_press(GtkWidget *widget, GdkEventKey *event) try {
  CHECK_WIDGET_AND_EVENT();
  if (yvt_term_gone(YVT_TERM(widget))) return FALSE;
  YvtTerm *term = YVT_TERM(widget);
  yvt_term_hide_pointer(term);

  guint key = event->keyval, state = event->state;
  KeyUse use = key_use(term, event);
  // Handled by the input method: what it makes, if anything yet, reached
  // the child through its commit.
  const bool composing = use.typed && !(state & (kControl | kAlt)) && term->ic != nullptr &&
                         gtk_im_context_filter_keypress(term->ic, event);
  if (composing) use = KeyUse();
  if (use.pages != 0) yvt_term_scroll_pages(term, use.pages);
  if (use.paste) yvt_term_request_paste(term);

  // A key the input method did not see ends what it was composing (a
  // dead key waiting for its letter); modifier keys, which the letter may
  // need, do not.
  if (use.handled && !composing && !is_silent(key)) reset_input_method(term);
  if (use.handled && !use.bytes.empty()) {
    send(term, use.bytes);
    if (term->keystroke_scroll) yvt_term_scroll_pages(term, 0);
  }
  return use.handled;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

gint yvt_term_button_press(GtkWidget *widget, GdkEventButton *event) {
  CHECK_WIDGET_AND_EVENT();
  if (yvt_term_gone(YVT_TERM(widget))) return FALSE;
  YvtTerm *term = YVT_TERM(widget);
  VtxState *vx = term->vx;
  // A click ends a sequence the input method was composing.
  reset_input_method(term);
  yvt_term_show_pointer(term);
  yvt_term_stop_selection_scroll(term);

  int col, row;
  pointer_cell(term, &col, &row);
  // GTK follows the second and third press of a double or triple click
  // with a double- or triple-press event. That is no press of its own:
  // the program heard the press already, and the event only counts the
  // clicks for the selection.
  const bool repeat = event->type != GDK_BUTTON_PRESS;
  if (event->button < 32) yvt_term_private(term)->released_presses &= ~(1u << event->button);
  if (!(event->state & kShift) && event->button <= kLastReportedButton) {
    if (repeat ? (vx->vt.mode & VTMODE_SEND_MOUSE) && report_row(&vx->vt, row) >= 0
               : report_button(term, static_cast<int>(event->button), event->state, col, row)) {
      yvt_term_private(term)->reported_presses |= 1u << event->button;
      return FALSE;
    }
  }
  if (event->state & kControl) return FALSE;

  int count = click_count(event->type);
  bool grab = false;
  switch (event->button) {
    case 1:
      vx->selection_type = count == 3 ? kSelectByLine : count == 2 ? kSelectByWord : kSelectByChar;
      vx->selstartx = vx->selendx = col;
      vx->selstarty = vx->selendy = row;
      if (!vx->selected) {
        vx->selstartxold = vx->selendxold = col;
        vx->selstartyold = vx->selendyold = row;
        vx->selected = 1;
      }
      if (count > 1) fix_and_draw(term);
      grab = true;
      break;
    case 2:
      if (!repeat) yvt_term_request_paste(term);
      break;
    case 3: {
      if (!vx->selected) break;
      // The extension changes the selection shown at once, motion or
      // not: the release makes it the primary selection, as it does for
      // a double or triple click. Below the selection's first row its
      // last point moves, else its first: of a selection dragged from
      // the bottom up (its start after its end) the first is the end.
      const bool backwards = vx->selendy < vx->selstarty ||
                             (vx->selendy == vx->selstarty && vx->selendx < vx->selstartx);
      const int first_row = backwards ? vx->selendy : vx->selstarty;
      if ((row > first_row) != backwards) {
        vx->selendx = col;
        vx->selendy = row;
        vx->selection_type = count | VT_SELTYPE_BYEND | VT_SELTYPE_MOVED;
      } else {
        vx->selstartx = col;
        vx->selstarty = row;
        vx->selection_type = count | VT_SELTYPE_BYSTART | VT_SELTYPE_MOVED;
      }
      fix_and_draw(term);
      grab = true;
      break;
    }
    case 4: yvt_term_scroll_lines(term, -kWheelLines); break;
    case 5: yvt_term_scroll_lines(term, kWheelLines); break;
    default: break;
  }
  if (grab) {
    gtk_grab_add(widget);
    gdk_pointer_grab(
        term->term_window, TRUE,
        static_cast<GdkEventMask>(GDK_BUTTON_MOTION_MASK | GDK_POINTER_MOTION_HINT_MASK |
                                  GDK_BUTTON_RELEASE_MASK),
        nullptr, nullptr, event->time);
  }
  // A press that starts or extends a selection is the terminal's: the
  // widgets around it (a popup menu on button 3) do not have it as well.
  return grab;
}

gint yvt_term_button_release(GtkWidget *widget, GdkEventButton *event) {
  CHECK_WIDGET_AND_EVENT();
  if (yvt_term_gone(YVT_TERM(widget))) return FALSE;
  YvtTerm *term = YVT_TERM(widget);
  VtxState *vx = term->vx;
  int col, row;
  pointer_cell(term, &col, &row);
  yvt_term_stop_selection_scroll(term);
  // The wheel's buttons, and those beyond, started nothing to end or
  // report.
  if (event->button >= 4) return FALSE;
  bool drag_button = event->button == 1 || event->button == 3;
  // A drag that this widget started ends with its button even when the
  // release itself is reported or held by Control: otherwise the grabs
  // would stay and the selection go on following the pointer.
  bool ends_drag = drag_button && GTK_WIDGET_HAS_GRAB(widget);
  // The release of a press the child was told of is reported even with
  // Shift held by then: else the child would go on holding the button.
  YvtTermPrivate *priv = yvt_term_private(term);
  const guint bit = 1u << event->button;
  const bool press_reported = (priv->reported_presses & bit) != 0;
  const bool release_reported = (priv->released_presses & bit) != 0;
  priv->reported_presses &= ~bit;
  priv->released_presses &= ~bit;
  bool taken = release_reported || ((!(event->state & kShift) || press_reported) &&
                                    report_button(term, 0, event->state, col, row));
  if (taken || (event->state & kControl)) {
    if (ends_drag) {
      gtk_grab_remove(widget);
      gdk_display_pointer_ungrab(gtk_widget_get_display(widget), event->time);
      vx->selection_type = 0;
    }
    return FALSE;
  }
  if (drag_button) {
    gtk_grab_remove(widget);
    gdk_display_pointer_ungrab(gtk_widget_get_display(widget), event->time);
  }
  // Only a press that started a selection has a point following the
  // pointer.
  if (vx->selection_type == 0) return FALSE;
  if (vx->selection_type & VT_SELTYPE_BYEND) {
    vx->selendx = col;
    vx->selendy = row;
  } else {
    vx->selstartx = col;
    vx->selstarty = row;
  }
  const bool claim = (vx->selection_type & VT_SELTYPE_MOVED) != 0;
  if (claim) {
    fix_and_draw(term);
    vt_get_selection(vx, nullptr);
  }
  vx->selection_type = 0;
  // The claim comes last: a widget of this application that owned the
  // selection hears of its loss at once, and its handler may destroy the
  // terminal.
  if (claim) gtk_selection_owner_set(widget, GDK_SELECTION_PRIMARY, event->time);
  return FALSE;
}

gint yvt_term_motion_notify(GtkWidget *widget, GdkEventMotion *event) {
  CHECK_WIDGET_AND_EVENT();
  if (yvt_term_gone(YVT_TERM(widget))) return FALSE;
  YvtTerm *term = YVT_TERM(widget);
  VtxState *vx = term->vx;
  if (vx->selection_type != 0) {
    int col = static_cast<int>(event->x) / std::max(1, term->charwidth);
    int row = static_cast<int>(event->y) / std::max(1, term->charheight);
    int abs_row = row + vx->vt.scrollback_offset;
    if (vx->selection_type & VT_SELTYPE_BYEND) {
      vx->selendx = col;
      vx->selendy = abs_row;
    } else {
      vx->selstartx = col;
      vx->selstarty = abs_row;
    }
    vx->selection_type |= VT_SELTYPE_MOVED;
    fix_and_draw(term);
    yvt_term_stop_selection_scroll(term);
    // Any pixel above the text or below its last row scrolls: the pointer
    // of a terminal at the top or bottom of the screen cannot go a cell
    // or more beyond it.
    const int y = static_cast<int>(std::floor(event->y));
    int direction = y < 0 ? -1 : y >= vx->vt.height * term->charheight ? 1 : 0;
    if (direction != 0) {
      YvtTermPrivate *priv = yvt_term_private(term);
      priv->scrolldir = direction;
      priv->scrolltimer_id =
          static_cast<int>(g_timeout_add(kSelectionScrollMs, selection_scroll_tick, term));
    }
  }
  // Motion hints: the next motion is reported once this one is taken.
  gdk_event_request_motions(event);
  yvt_term_show_pointer(term);
  return FALSE;
}

gint yvt_term_scroll(GtkWidget *widget, GdkEventScroll *event) {
  CHECK_WIDGET_AND_EVENT();
  if (yvt_term_gone(YVT_TERM(widget))) return FALSE;
  YvtTerm *term = YVT_TERM(widget);
  int button;
  if (event->direction == GDK_SCROLL_UP)
    button = 4;
  else if (event->direction == GDK_SCROLL_DOWN)
    button = 5;
  else
    return FALSE;
  // As for a press of the button: with Control, nothing more.
  if (event->state & kControl) return FALSE;
  yvt_term_scroll_lines(term, button == 4 ? -kWheelLines : kWheelLines);
  return TRUE;
}

gint yvt_term_selection_clear(GtkWidget *widget, GdkEventSelection *event) {
  CHECK_WIDGET_AND_EVENT();
  if (!gtk_selection_clear(widget, event)) return FALSE;
  YvtTerm *term = YVT_TERM(widget);
  // A handler of the loss that ran first may have destroyed the terminal:
  // its highlight and its text are gone with it.
  if (yvt_term_gone(term)) return TRUE;
  yvt_term_remove_highlight(term);
  vt_clear_selection(term->vx);
  return TRUE;
}

void yvt_term_selection_get(GtkWidget *widget, GtkSelectionData *data, guint, guint) {
  CHECK_WIDGET();
  vorla_return_if_fail(data != NULL);
  // Destroyed by a handler of the request that ran first, the terminal
  // has no text left to give: the request fails.
  if (yvt_term_gone(YVT_TERM(widget))) return;
  VtxState *vx = YVT_TERM(widget)->vx;
  gtk_selection_data_set(
      data, GDK_SELECTION_TYPE_STRING, 8,
      reinterpret_cast<const guchar *>(vx->selection_data ? vx->selection_data : ""),
      vx->selection_size);
}

namespace {

// GTK has one conversion of a selection on its way per widget, and
// refuses another meanwhile: a paste asked for then waits for the answer
// to the one before, and is asked for when that has arrived.
class NextPaste {
 public:
  explicit NextPaste(YvtTerm *term) : term_(term) {}
  ~NextPaste() {
    if (yvt_term_gone(term_)) return;
    YvtTermPrivate *priv = yvt_term_private(term_);
    if (priv->pastes_asked == 0) return;
    priv->pastes_asked--;
    yvt_term_request_paste(term_);
  }
  NextPaste(const NextPaste &) = delete;
  NextPaste &operator=(const NextPaste &) = delete;

 private:
  YvtTerm *term_;
};

}  // namespace

void yvt_term_selection_received(GtkWidget *widget, GtkSelectionData *data, guint) try {
  CHECK_WIDGET();
  vorla_return_if_fail(data != NULL);
  if (yvt_term_gone(YVT_TERM(widget))) return;
  YvtTerm *term = YVT_TERM(widget);
  NextPaste next(term);
  if (data->length < 0) {
    g_print("Selection retrieval failed\n");
    return;
  }
  // STRING in 16- or 32-bit items (another client's lie) is no text.
  if (data->type != GDK_SELECTION_TYPE_STRING || data->format != 8) {
    g_print("Selection \"STRING\" was not returned as strings!\n");
    return;
  }
  if (data->length == 0) return;
  std::string text(reinterpret_cast<const char *>(data->data), static_cast<size_t>(data->length));
  std::replace(text.begin(), text.end(), '\n', '\r');
  if (term->keystroke_scroll) yvt_term_scroll_pages(term, 0);
  send(term, text);
} catch (...) {
  vorla::caught(__func__);
}

void yvt_term_input_method_commit(GtkIMContext *, const gchar *text, gpointer data) try {
  YvtTerm *term = YVT_TERM(data);
  std::string out;
  for (const gchar *p = text; p != nullptr && *p != 0; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char_validated(p, -1);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) break;
    if (c <= 0xFF) out += static_cast<char>(c);
  }
  if (out.empty()) return;
  send(term, out);
  if (term->keystroke_scroll) yvt_term_scroll_pages(term, 0);
} catch (...) {
  vorla::caught(__func__);
}

void yvt_term_release_reported_presses(YvtTerm *term) {
  YvtTermPrivate *priv = yvt_term_private(term);
  if (priv == nullptr || priv->reported_presses == 0 || term->vx == nullptr) return;
  priv->released_presses |= priv->reported_presses;
  priv->reported_presses = 0;
  int col = 0, row = term->vx->vt.scrollback_offset;
  if (term->term_window != nullptr) pointer_cell(term, &col, &row);
  report_button(term, 0, 0, col, row);
}

void yvt_term_request_paste(YvtTerm *term) {
  GdkAtom string_atom = gdk_atom_intern("STRING", FALSE);
  if (string_atom == GDK_NONE)
    g_log(G_LOG_DOMAIN, G_LOG_LEVEL_WARNING, "WARNING: Could not get string atom\n");
  if (!gtk_selection_convert(GTK_WIDGET(term), GDK_SELECTION_PRIMARY, string_atom,
                             GDK_CURRENT_TIME))
    yvt_term_private(term)->pastes_asked++;
}

void yvt_term_drop_pending(YvtTerm *term) {
  YvtTermPrivate *priv = yvt_term_private(term);
  if (priv == nullptr) return;
  if (priv->write_id != -1) {
    g_source_remove(static_cast<guint>(priv->write_id));
    priv->write_id = -1;
  }
  if (priv->pending != nullptr) {
    g_byte_array_free(priv->pending, TRUE);
    priv->pending = nullptr;
  }
}

void yvt_term_stop_selection_scroll(YvtTerm *term) {
  YvtTermPrivate *priv = yvt_term_private(term);
  if (priv != nullptr && priv->scrolltimer_id != -1) {
    g_source_remove(static_cast<guint>(priv->scrolltimer_id));
    priv->scrolltimer_id = -1;
  }
}

void yvt_term_follow_selection_scroll(YvtTerm *term) {
  YvtTermPrivate *priv = yvt_term_private(term);
  if (priv == nullptr || priv->scrolltimer_id == -1) return;
  VtxState *vx = term->vx;
  VtTerminalState *vt = &vx->vt;
  int x, y;
  if (priv->scrolldir < 0) {
    x = 0;
    y = vt->scrollback_offset;
  } else {
    x = vt->width - 1;
    y = vt->height - 1 + vt->scrollback_offset;
  }
  if (vx->selection_type & VT_SELTYPE_BYEND) {
    vx->selendx = x;
    vx->selendy = y;
  } else {
    vx->selstartx = x;
    vx->selstarty = y;
  }
  fix_and_draw(term);
}

void yvt_term_set_del_key_swap(YvtTerm *term, int swap) {
  CHECK_TERM();
  term->swap_del = swap != 0;
}
