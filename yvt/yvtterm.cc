// The terminal widget: two windows (the frame, and the text inside it),
// the emulator's three drawing callbacks, the child's two watches and the
// scrollback adjustment. Input is in yvtterm-input.cc, colours, fonts and
// the background in yvtterm-look.cc.
//
// GTK 2 has no draw slot: every redraw is an expose. The widget draws
// outside exposes too (after each chunk of output), so double buffering
// is off.
#include "yvt-term.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "vorla-check.h"
#include "vorla-color-context.h"
#include "vorla-core-font.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-pointer-grab.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"
#include "vt-internal.h"
#include "yvt-subshell.h"
#include "yvtterm-private.h"

namespace {

constexpr int kDefaultCols = 80;
constexpr int kDefaultRows = 24;
// Pixels per cell given to the emulator before the font is known.
constexpr int kCellPixels = 8;
// Grid asked for when a pending size names no cells.
constexpr int kMinCols = 8;
constexpr int kMinRows = 2;
// The text window is this far right of the frame's inner edge.
constexpr int kTextMargin = 2;
// The widest and highest window X makes: no grid is asked for beyond it.
constexpr int kLargestWindow = 32767;
constexpr int kReadChunk = 4096;
// One readiness of the master reads this many chunks at most before the
// screen is updated, so that a flood of output still lets events in.
constexpr int kChunksPerRound = 16;
// What is left in the master when the child is gone is read up to this
// many chunks: a process that outlives the child may go on writing.
constexpr int kChunksAtDeath = 256;
constexpr const char *kDefaultFont =
    "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1";
// Without the default font the widget still needs cells: the server's own
// fixed font stands in.
constexpr const char *kFallbackFont = "fixed";
constexpr const char *kPrivateKey = "_yvtprivate";

enum { CHILD_DIED, TITLE_CHANGED, LAST_SIGNAL };

guint klass_signals[LAST_SIGNAL] = {0};
GtkWidgetClass *parent_class = nullptr;

bool drawable(YvtTerm *term) { return GTK_WIDGET_DRAWABLE(GTK_WIDGET(term)); }

// Whether every character of the font advances by one cell, so that a run
// drawn in one call puts each character in its own cell. A proportional
// font, or a bold font of other widths than the normal one, does not.
bool advances_by_cell(GdkFont *font, int charwidth) {
  if (font->type != GDK_FONT_FONT) return true;  // a font set draws the run as it is
  auto *xfont = static_cast<XFontStruct *>(gdk_x11_font_get_xfont(font));
  return xfont == nullptr ||
         (xfont->min_bounds.width == charwidth && xfont->max_bounds.width == charwidth);
}

// The characters of the line-drawing set, which the cells hold as 1 to
// 31 (where the Latin-1 fonts keep their glyphs), at their ISO 10646
// codes; 9 is a tab's cell, drawn as a space.
constexpr guint16 kLineDrawing[32] = {
    0,      0x25c6, 0x2592, 0x2409, 0x240c, 0x240d, 0x240a, 0x00b0, 0x00b1, 0x0020, 0x240b,
    0x2518, 0x2510, 0x250c, 0x2514, 0x253c, 0x23ba, 0x23bb, 0x2500, 0x23bc, 0x23bd, 0x251c,
    0x2524, 0x2534, 0x252c, 0x2502, 0x2264, 0x2265, 0x03c0, 0x2260, 0x00a3, 0x00b7};

// The bytes a run of cells gives the font: a cell holds one Latin-1
// character, or one of the line-drawing set, which a font of the ISO 10646
// registry takes in two bytes at its code.
std::string cell_bytes(GdkFont *font, const char *text, int len) {
  if (!vorla::core_font_is_unicode(font)) return std::string(text, size_t(len));
  std::string out;
  out.reserve(2 * size_t(len));
  for (int i = 0; i < len; i++) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const guint16 code = c < 32 ? kLineDrawing[c] : c;
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xff);
  }
  return out;
}

// The run's characters at their cells, from x on.
void draw_cells(YvtTerm *term, GdkFont *font, GdkGC *gc, int x, int baseline, const char *text,
                int len) {
  if (len <= 0) return;
  const std::string bytes = cell_bytes(font, text, len);
  const int step = static_cast<int>(bytes.size()) / len;
  if (advances_by_cell(font, term->charwidth)) {
    gdk_draw_text(term->term_window, font, gc, x, baseline, bytes.data(),
                  static_cast<gint>(bytes.size()));
    return;
  }
  for (int i = 0; i < len; i++)
    gdk_draw_text(term->term_window, font, gc, x + i * term->charwidth, baseline,
                  bytes.data() + i * step, step);
}

// The emulator keeps only the first bytes of a long title: a UTF-8 title
// cut there inside a character is the characters before the cut, not a
// text in another encoding.
std::string whole_characters(const VtTerminalState &vt, const char *text) {
  const gchar *end = nullptr;
  if (vt.title_pos - vt.title < VTTITLE_MAX || g_utf8_validate(text, -1, &end)) return text;
  if (g_utf8_get_char_validated(end, gssize(strlen(end))) != gunichar(-2)) return text;
  return std::string(text, size_t(end - text));
}

// GTK 2 wants the title in UTF-8; the child sends its title in its own
// encoding, taken for the locale's or Latin-1 when it is not UTF-8.
void change_title(void *user_data, int kind, const char *text) try {
  std::string title = vorla::utf8_text(whole_characters(YVT_TERM(user_data)->vx->vt, text));
  gtk_signal_emit(GTK_OBJECT(user_data), klass_signals[TITLE_CHANGED], kind, title.c_str());
} catch (...) {
  vorla::caught(__func__);
}

void remove_source(int *id) {
  if (*id != -1) {
    g_source_remove(static_cast<guint>(*id));
    *id = -1;
  }
}

int add_watch(int fd, GIOFunc func, YvtTerm *term) {
  GIOChannel *channel = g_io_channel_unix_new(fd);
  guint id =
      g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), func, term);
  g_io_channel_unref(channel);
  return static_cast<int>(id);
}

// Lets go of the child and its watches and closes the pty; -1 when there
// was none.
int close_pty(YvtTerm *term) {
  remove_source(&term->input_id);
  remove_source(&term->msg_id);
  yvt_term_drop_pending(term);
  return vt_closepty(&term->vx->vt);
}

// Holds the terminal while text is parsed: a handler of a signal that the
// text makes ("title_changed") may destroy the terminal. The emulator then
// stays until the parse is over, and the last reference, this one, lets
// it go.
class ParseHold {
 public:
  explicit ParseHold(YvtTerm *term) : term_(term), priv_(yvt_term_private(term)) {
    g_object_ref(term_);
    if (priv_ != nullptr) priv_->parsing++;
  }
  ~ParseHold() {
    if (priv_ != nullptr) priv_->parsing--;
    g_object_unref(term_);
  }
  ParseHold(const ParseHold &) = delete;
  ParseHold &operator=(const ParseHold &) = delete;
  bool destroyed() const { return vorla::destroyed(GTK_OBJECT(term_)); }

 private:
  YvtTerm *term_;
  YvtTermPrivate *priv_;
};

// Feeds what the master holds, in chunks; false when the pty has ended
// (end of file, or the error a master gives once its slave is gone) or
// the terminal was destroyed.
bool read_child_output(YvtTerm *term, int max_chunks, bool *got) {
  VtTerminalState *vt = &term->vx->vt;
  char buffer[kReadChunk];
  ParseHold hold(term);
  for (int i = 0; i < max_chunks; i++) {
    ssize_t n = read(vt->child_fd, buffer, sizeof buffer);
    if (n > 0) {
      vt_parse_vt(vt, buffer, static_cast<int>(n));
      *got = true;
      if (hold.destroyed()) return false;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;
  }
  return true;
}

// The selection's points are rows of the text: once lines went from the
// top of the screen into the scrollback, the text below them is as many
// rows higher, and so are the points (a drag's press stays on the text it
// was on while output scrolls the screen under the pointer); lines a
// taller screen took back bring it as many rows lower.
void follow_scrolled_text(YvtTerm *term) {
  YvtTermPrivate *priv = yvt_term_private(term);
  if (priv == nullptr || term->vx == nullptr) return;
  VtxState *vx = term->vx;
  long long now = vt_lines_pushed(&vx->vt);
  long long shift = now - priv->pushed_seen;
  priv->pushed_seen = now;
  for (int *row : {&vx->selstarty, &vx->selendy, &vx->selstartyold, &vx->selendyold})
    *row = static_cast<int>(
        std::min<long long>(std::max<long long>(*row - shift, G_MININT), G_MAXINT));
}

// Brings the window up to date after output: the steps after the parse of
// both the child's output and yvt_term_feed.
void after_output(YvtTerm *term, bool update) {
  follow_scrolled_text(term);
  if (update) vt_update(term->vx, 0);
  vt_cursor_state(term, 1);
  if (term->output_scroll) {
    // The bottom is where the adjustment says once it counts the lines
    // this output pushed into the scrollback.
    yvt_term_update_adjustment(term);
    yvt_term_scroll_pages(term, 0);
  }
  gdk_flush();
  yvt_term_update_adjustment(term);
}

// The child is gone: what it wrote last is shown, the pty closed, and
// "child_died" emitted, once, whichever of the two watches saw it first.
void child_died(YvtTerm *term) {
  if (term->input_id == -1) return;
  bool got = false;
  vt_cursor_state(term, 0);
  ParseHold hold(term);
  read_child_output(term, kChunksAtDeath, &got);
  if (hold.destroyed()) return;
  after_output(term, got && drawable(term));
  remove_source(&term->input_id);
  close_pty(term);
  gtk_signal_emit(GTK_OBJECT(term), klass_signals[CHILD_DIED]);
}

gboolean on_child_output(GIOChannel *, GIOCondition condition, gpointer data) {
  YvtTerm *term = YVT_TERM(data);
  if (term->input_id == -1) return FALSE;
  yvt_term_remove_highlight(term);
  vt_cursor_state(term, 0);
  bool got = false;
  ParseHold hold(term);
  bool open = read_child_output(term, kChunksPerRound, &got);
  if (hold.destroyed()) return FALSE;
  if (open && !got && (condition & (G_IO_HUP | G_IO_ERR))) open = false;
  after_output(term, got && drawable(term));
  if (!open) {
    child_died(term);
    return FALSE;
  }
  return TRUE;
}

gboolean on_child_death(GIOChannel *, GIOCondition, gpointer data) {
  child_died(YVT_TERM(data));
  return FALSE;
}

void on_adjustment_changed(GtkAdjustment *adjustment, gpointer data) {
  YvtTerm *term = YVT_TERM(data);
  VtTerminalState *vt = &term->vx->vt;
  // A value a caller wrote outside the scrollback (or beyond any int)
  // shows the end it is nearest to, and the adjustment is put back there.
  double lines = vt->scrollback_lines;
  double top =
      std::isnan(adjustment->value) ? 0 : std::min(std::max(adjustment->value, 0.0), lines);
  vt->scrollback_offset = -(vt->scrollback_lines - static_cast<int>(top));
  vt_update(term->vx, 2);
  yvt_term_follow_selection_scroll(term);
  if (!(adjustment->value >= 0 && adjustment->value <= lines)) yvt_term_update_adjustment(term);
}

void draw_shadow(YvtTerm *term) {
  GtkWidget *widget = GTK_WIDGET(term);
  if (term->shadow_type == GTK_SHADOW_NONE) return;
  gtk_paint_shadow(widget->style, widget->window, GTK_STATE_NORMAL,
                   static_cast<GtkShadowType>(term->shadow_type), nullptr, widget, "yvtterm", 0, 0,
                   widget->allocation.width, widget->allocation.height);
}

// Text and fills both draw in a GC's foreground.
void set_gc_color(GdkGC *gc, gulong pixel) {
  GdkColor color = {};
  color.pixel = static_cast<guint32>(pixel);
  gdk_gc_set_foreground(gc, &color);
}

void yvt_term_class_init(YvtTermClass *klass);
void yvt_term_init(YvtTerm *term);

}  // namespace

VORLA_DEFINE_TYPE(yvt_term_get_type, YvtTerm, YvtTermClass, GTK_TYPE_WIDGET, yvt_term_class_init,
                  yvt_term_init)

namespace {

void yvt_term_destroy(GtkObject *object);
void yvt_term_map(GtkWidget *widget);
void yvt_term_unmap(GtkWidget *widget);
void yvt_term_realize(GtkWidget *widget);
void yvt_term_unrealize(GtkWidget *widget);
void yvt_term_style_set(GtkWidget *widget, GtkStyle *previous);
void yvt_term_hierarchy_changed(GtkWidget *widget, GtkWidget *previous_toplevel);
void yvt_term_size_request(GtkWidget *widget, GtkRequisition *requisition);
void yvt_term_size_allocate(GtkWidget *widget, GtkAllocation *allocation);
gint yvt_term_expose(GtkWidget *widget, GdkEventExpose *event);
gint yvt_term_focus_in(GtkWidget *widget, GdkEventFocus *event);
gint yvt_term_focus_out(GtkWidget *widget, GdkEventFocus *event);
gboolean yvt_term_grab_broken(GtkWidget *widget, GdkEventGrabBroken *event);
void yvt_term_grab_notify(GtkWidget *widget, gboolean was_grabbed);
void yvt_term_state_changed(GtkWidget *widget, GtkStateType previous);

void default_child_died(YvtTerm *term) { CHECK_TERM(); }

void default_title_changed(YvtTerm *term, int, const char *) { CHECK_TERM(); }

void yvt_term_class_init(YvtTermClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  parent_class = static_cast<GtkWidgetClass *>(gtk_type_class(GTK_TYPE_WIDGET));

  GtkType type = GTK_CLASS_TYPE(object_class);
  klass_signals[CHILD_DIED] =
      gtk_signal_new("child_died", GTK_RUN_FIRST, type, GTK_SIGNAL_OFFSET(YvtTermClass, child_died),
                     gtk_marshal_NONE__NONE, GTK_TYPE_NONE, 0);
  klass_signals[TITLE_CHANGED] = gtk_signal_new(
      "title_changed", GTK_RUN_FIRST, type, GTK_SIGNAL_OFFSET(YvtTermClass, title_changed),
      g_cclosure_marshal_generic, GTK_TYPE_NONE, 2, GTK_TYPE_INT, GTK_TYPE_STRING);

  object_class->destroy = yvt_term_destroy;

  widget_class->map = yvt_term_map;
  widget_class->unmap = yvt_term_unmap;
  widget_class->realize = yvt_term_realize;
  widget_class->unrealize = yvt_term_unrealize;
  widget_class->style_set = yvt_term_style_set;
  widget_class->hierarchy_changed = yvt_term_hierarchy_changed;
  widget_class->size_request = yvt_term_size_request;
  widget_class->size_allocate = yvt_term_size_allocate;
  widget_class->expose_event = yvt_term_expose;
  widget_class->button_press_event = yvt_term_button_press;
  widget_class->button_release_event = yvt_term_button_release;
  widget_class->motion_notify_event = yvt_term_motion_notify;
  widget_class->scroll_event = yvt_term_scroll;
  widget_class->key_press_event = yvt_term_key_press;
  widget_class->focus_in_event = yvt_term_focus_in;
  widget_class->focus_out_event = yvt_term_focus_out;
  widget_class->grab_broken_event = yvt_term_grab_broken;
  widget_class->grab_notify = yvt_term_grab_notify;
  widget_class->state_changed = yvt_term_state_changed;
  widget_class->selection_clear_event = yvt_term_selection_clear;
  widget_class->selection_get = yvt_term_selection_get;
  widget_class->selection_received = yvt_term_selection_received;

  klass->child_died = default_child_died;
  klass->title_changed = default_title_changed;
}

void yvt_term_init(YvtTerm *term) try {
  GtkWidget *widget = GTK_WIDGET(term);
  GTK_WIDGET_SET_FLAGS(widget, GTK_CAN_FOCUS);
  gtk_widget_set_double_buffered(widget, FALSE);

  term->vx = vtx_new(kDefaultCols, kDefaultRows, term);
  term->vx->vt.ring_bell = yvt_term_bell;
  term->vx->vt.change_title = change_title;
  yvt_term_queue_replies(term);

  term->shadow_type = GTK_SHADOW_NONE;
  term->term_window = nullptr;
  term->cursor_bar = term->cursor_dot = term->cursor_current = nullptr;
  term->font = term->font_bold = nullptr;
  term->scroll_gc = term->fore_gc = term->back_gc = nullptr;
  term->color_ctx = nullptr;
  memset(term->colors, 0, sizeof term->colors);
  term->ic = nullptr;
  term->pixmap_file = nullptr;
  term->background = nullptr;
  term->root_x = term->root_y = term->root_width = term->root_height = 0;

  term->set_grid_size_pending = 1;
  term->grid_width = kDefaultCols;
  term->grid_height = kDefaultRows;
  term->input_id = term->msg_id = term->timeout_id = -1;
  term->fore_last = term->back_last = -1;

  term->cursor_visible = 0;
  term->focused = 1;
  term->blink_state = 0;
  term->blink = 1;
  term->exposing = 0;
  term->keystroke_scroll = 0;
  term->output_scroll = 0;
  term->transparent = 0;
  term->shaded = 0;
  term->swap_del = 0;

  yvt_term_load_font_name(term, kDefaultFont, kFallbackFont);

  term->adjustment = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 1, 1, 1, 1));
  gtk_object_ref(GTK_OBJECT(term->adjustment));
  gtk_object_sink(GTK_OBJECT(term->adjustment));
  gtk_signal_connect(GTK_OBJECT(term->adjustment), "value_changed",
                     GTK_SIGNAL_FUNC(on_adjustment_changed), term);

  gtk_selection_add_target(widget, GDK_SELECTION_PRIMARY, GDK_SELECTION_TYPE_STRING, 0);

  auto *priv = g_new0(YvtTermPrivate, 1);
  priv->scrolltimer_id = -1;
  priv->scrolldir = 0;
  priv->write_id = -1;
  gtk_object_set_data(GTK_OBJECT(term), kPrivateKey, priv);
} catch (...) {
  vorla::caught(__func__);
}

// Destroy runs again on an emptied widget (GTK 2 runs it twice): the child
// and the timers are let go the first time, and every field is released
// through clear(), which leaves it empty.
void yvt_term_destroy(GtkObject *object) {
  YvtTerm *term = YVT_TERM(object);
  if (vorla::first_destroy(object)) {
    close_pty(term);
    remove_source(&term->timeout_id);
    yvt_term_stop_selection_scroll(term);
    yvt_term_follow_toplevel(term);
  }
  // A parse that runs keeps the emulator and the private data: the last
  // reference, which the parse holds, runs this again after it.
  auto *priv = static_cast<YvtTermPrivate *>(gtk_object_get_data(object, kPrivateKey));
  bool parsing = priv != nullptr && priv->parsing > 0;
  if (!parsing) vorla::clear(term->vx, vtx_destroy);
  vorla::clear(term->font, gdk_font_unref);
  vorla::clear(term->font_bold, gdk_font_unref);
  if (term->adjustment != nullptr)
    gtk_signal_disconnect_by_data(GTK_OBJECT(term->adjustment), term);
  vorla::clear(term->adjustment, [](GtkAdjustment *a) { gtk_object_unref(GTK_OBJECT(a)); });
  if (term->ic != nullptr) g_signal_handlers_disconnect_by_data(term->ic, term);
  vorla::clear(term->ic, g_object_unref);
  vorla::clear(term->background, g_object_unref);
  vorla::clear(term->pixmap_file, g_free);
  if (priv != nullptr && !parsing) {
    gtk_object_remove_data(object, kPrivateKey);
    g_free(priv);
  }
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

// A drag in progress gets no release once its window is hidden or gone,
// the terminal made insensitive, or the input taken by a modal window or
// a popup menu: it ends here, or its scroll would go on moving the view,
// the pointer's motion go on selecting without a button, and the
// terminal's grabs keep every other window from its input. (GTK unmaps a
// widget it unrealizes without its unmap slot.)
void end_drag(YvtTerm *term) {
  yvt_term_stop_selection_scroll(term);
  if (term->vx != nullptr) term->vx->selection_type = 0;
  GtkWidget *widget = GTK_WIDGET(term);
  if (GTK_WIDGET_HAS_GRAB(widget)) gtk_grab_remove(widget);
  vorla::release_pointer_grab(term->term_window);
}

gboolean yvt_term_grab_broken(GtkWidget *widget, GdkEventGrabBroken *event) {
  if (!event->keyboard) end_drag(YVT_TERM(widget));
  return FALSE;
}

// A terminal that is given no more events (below) ends its drag, tells
// the child of the release of the presses it reported, and shows a
// pointer that typing hid: no motion would show it.
void stop_answering(YvtTerm *term) {
  end_drag(term);
  yvt_term_release_reported_presses(term);
  yvt_term_show_pointer(term);
}

// Another widget's GTK grab (a modal window, a popup menu) now takes the
// terminal's input.
void yvt_term_grab_notify(GtkWidget *widget, gboolean was_grabbed) {
  if (!was_grabbed) stop_answering(YVT_TERM(widget));
}

// An insensitive terminal is given no more events.
void yvt_term_state_changed(GtkWidget *widget, GtkStateType) {
  if (!GTK_WIDGET_IS_SENSITIVE(widget)) stop_answering(YVT_TERM(widget));
}

void yvt_term_map(GtkWidget *widget) {
  YvtTerm *term = YVT_TERM(widget);
  if (GTK_WIDGET_MAPPED(widget)) return;
  GTK_WIDGET_SET_FLAGS(widget, GTK_MAPPED);
  gdk_window_show(widget->window);
  gdk_window_show(term->term_window);
  if (!GTK_WIDGET_HAS_FOCUS(widget)) gtk_widget_grab_focus(widget);
}

void yvt_term_unmap(GtkWidget *widget) {
  YvtTerm *term = YVT_TERM(widget);
  if (!GTK_WIDGET_MAPPED(widget)) return;
  GTK_WIDGET_UNSET_FLAGS(widget, GTK_MAPPED);
  end_drag(term);
  gdk_window_hide(term->term_window);
  gdk_window_hide(widget->window);
}

// The text window's place and size inside the frame.
GdkRectangle text_area(GtkWidget *widget) {
  GdkRectangle r;
  r.x = widget->style->xthickness + kTextMargin;
  r.y = widget->style->ythickness;
  r.width = std::max(1, widget->allocation.width - 2 * widget->style->xthickness - kTextMargin);
  r.height = std::max(1, widget->allocation.height - 2 * widget->style->ythickness);
  return r;
}

// Places the text window in the allocation and gives the emulator as
// many cells as it holds. The text window keeps inside the frame: its
// margin on the left is not taken from the frame on the right. A window
// that holds no whole cell (squeezed to nothing, or GTK's 1 by 1 of a
// widget taken out of its container) shows nothing: the emulator keeps its
// cells, whose text a grid of one cell would cut.
void fit_text_window(YvtTerm *term) {
  GdkRectangle area = text_area(GTK_WIDGET(term));
  gdk_window_move_resize(term->term_window, area.x, area.y, area.width, area.height);
  if (area.width < term->charwidth || area.height < term->charheight) return;
  int cols = std::max(1, area.width / std::max(1, term->charwidth));
  int rows = std::max(1, area.height / std::max(1, term->charheight));
  VtTerminalState *vt = &term->vx->vt;
  const int old_rows = vt->height;
  vt_resize(vt, cols, rows, area.width, area.height);
  follow_scrolled_text(term);
  // A shorter screen drops rows from its bottom, or the scrollback its
  // oldest lines for the lines the screen gave it: a highlight on them
  // goes, since rows made later in their place hold other text.
  if (rows < old_rows)
    for (int row : {term->vx->selstarty, term->vx->selendy})
      if (row < -vt->scrollback_lines || row >= vt->height) {
        yvt_term_remove_highlight(term);
        break;
      }
  vt_update(term->vx, 3);
  yvt_term_update_adjustment(term);
}

void yvt_term_realize(GtkWidget *widget) try {
  YvtTerm *term = YVT_TERM(widget);
  GTK_WIDGET_SET_FLAGS(widget, GTK_REALIZED);

  GdkWindowAttr attributes = {};
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.x = widget->allocation.x;
  attributes.y = widget->allocation.y;
  attributes.width = widget->allocation.width;
  attributes.height = widget->allocation.height;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.visual = gtk_widget_get_visual(widget);
  attributes.colormap = gtk_widget_get_colormap(widget);
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK;
  gint mask = GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL | GDK_WA_COLORMAP;
  widget->window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes, mask);
  gdk_window_set_user_data(widget->window, widget);
  widget->style = gtk_style_attach(widget->style, widget->window);
  gtk_style_set_background(widget->style, widget->window, GTK_STATE_NORMAL);
  yvt_term_fonts_to_display(term, kFallbackFont);

  GdkRectangle area = text_area(widget);
  attributes.x = area.x;
  attributes.y = area.y;
  attributes.width = area.width;
  attributes.height = area.height;
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK |
                          GDK_POINTER_MOTION_MASK | GDK_BUTTON_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                          GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK | GDK_SCROLL_MASK;
  term->term_window = gdk_window_new(widget->window, &attributes, mask);
  gdk_window_set_user_data(term->term_window, widget);
  gdk_window_set_background(term->term_window, &widget->style->bg[GTK_STATE_ACTIVE]);

  term->cursor_bar = gdk_cursor_new_for_display(gtk_widget_get_display(widget), GDK_XTERM);
  static const gchar empty[] = {0};
  GdkPixmap *blank = gdk_bitmap_create_from_data(widget->window, empty, 1, 1);
  GdkColor black = {};
  term->cursor_dot = gdk_cursor_new_from_pixmap(blank, blank, &black, &black, 0, 0);
  g_object_unref(blank);
  gdk_window_set_cursor(term->term_window, term->cursor_bar);
  term->cursor_current = term->cursor_bar;

  // A terminal moved here without the focus blinks when the focus comes.
  yvt_term_start_blink(term);

  term->scroll_gc = gdk_gc_new(term->term_window);
  gdk_gc_set_exposures(term->scroll_gc, TRUE);
  term->fore_gc = gdk_gc_new(term->term_window);
  term->back_gc = gdk_gc_new(term->term_window);
  // Copies from the desktop's pixmap may reach past its edge; that part
  // is left as it is rather than reported as an exposure.
  gdk_gc_set_exposures(term->back_gc, FALSE);

  term->color_ctx =
      vorla_color_context_new(gtk_widget_get_visual(widget), gtk_widget_get_colormap(widget));
  yvt_term_install_color_scheme(term);
  term->fore_last = term->back_last = -1;

  if (term->ic == nullptr) {
    term->ic = gtk_im_multicontext_new();
    if (term->ic == nullptr)
      g_log(G_LOG_DOMAIN, G_LOG_LEVEL_WARNING, "Can't create input context.");
    else
      g_signal_connect(term->ic, "commit", G_CALLBACK(yvt_term_input_method_commit), term);
  }
  if (term->ic != nullptr) gtk_im_context_set_client_window(term->ic, term->term_window);

  // GTK 2 allocates a widget before it realizes it, and that allocation
  // found no window to fit. A widget realized before it was ever
  // allocated (GTK's first allocation is -1, -1, 1 by 1) keeps its cells.
  const GtkAllocation &a = widget->allocation;
  if (!(a.x == -1 && a.y == -1 && a.width == 1 && a.height == 1)) fit_text_window(term);
} catch (...) {
  vorla::caught(__func__);
}

void yvt_term_unrealize(GtkWidget *widget) {
  YvtTerm *term = YVT_TERM(widget);
  end_drag(term);
  // The blink draws on the window that goes; the next realize starts it
  // again.
  yvt_term_stop_blink(term);
  if (term->ic != nullptr) gtk_im_context_set_client_window(term->ic, nullptr);
  gdk_cursor_unref(term->cursor_bar);
  gdk_cursor_unref(term->cursor_dot);
  term->cursor_bar = term->cursor_dot = term->cursor_current = nullptr;
  vorla::clear(term->color_ctx, vorla_color_context_free);
  g_object_unref(term->scroll_gc);
  g_object_unref(term->fore_gc);
  g_object_unref(term->back_gc);
  term->scroll_gc = term->fore_gc = term->back_gc = nullptr;
  gdk_window_set_user_data(term->term_window, nullptr);
  gdk_window_destroy(term->term_window);
  term->term_window = nullptr;
  if (parent_class->unrealize) parent_class->unrealize(widget);
}

gint yvt_term_focus_in(GtkWidget *widget, GdkEventFocus *) {
  YvtTerm *term = YVT_TERM(widget);
  // A handler that ran before may have destroyed the terminal: a blink
  // timer started now would outlive it.
  if (yvt_term_gone(term)) return FALSE;
  GTK_WIDGET_SET_FLAGS(widget, GTK_HAS_FOCUS);
  vt_cursor_state(term, 0);
  term->focused = 1;
  vt_cursor_state(term, 1);
  yvt_term_start_blink(term);
  if (term->ic != nullptr) gtk_im_context_focus_in(term->ic);
  return FALSE;
}

gint yvt_term_focus_out(GtkWidget *widget, GdkEventFocus *) {
  YvtTerm *term = YVT_TERM(widget);
  GTK_WIDGET_UNSET_FLAGS(widget, GTK_HAS_FOCUS);
  vt_cursor_state(term, 0);
  term->focused = 0;
  vt_cursor_state(term, 1);
  if (term->blink) remove_source(&term->timeout_id);
  // A sequence left unfinished is dropped: the input method keeps it over
  // the focus change otherwise, and the first key typed on return would
  // finish it.
  if (term->ic != nullptr) {
    gtk_im_context_focus_out(term->ic);
    gtk_im_context_reset(term->ic);
  }
  return FALSE;
}

// GTK gives the frame window the new style's background; the palette's
// background, which the colour scheme gave it, is put back, so that the
// margin beside the text keeps the colour of the text's background.
void yvt_term_style_set(GtkWidget *widget, GtkStyle *previous) {
  if (parent_class->style_set) parent_class->style_set(widget, previous);
  YvtTerm *term = YVT_TERM(widget);
  if (!GTK_WIDGET_REALIZED(widget) || term->color_ctx == nullptr) return;
  vorla_window_set_background_pixel(widget->window, term->colors[YVT_TERM_COLORS - 1]);
}

// In another toplevel the desktop behind the terminal may be another's,
// and the key presses it sees first are the new toplevel's.
void yvt_term_hierarchy_changed(GtkWidget *widget, GtkWidget *previous_toplevel) {
  if (parent_class->hierarchy_changed) parent_class->hierarchy_changed(widget, previous_toplevel);
  yvt_term_forget_desktop(YVT_TERM(widget));
  yvt_term_follow_toplevel(YVT_TERM(widget));
}

// The cells of a side of the largest window, of cell_pixels each, when
// frame pixels go to the frame.
int largest_grid(int frame, int cell_pixels) {
  return std::max(1, (kLargestWindow - frame) / std::max(1, cell_pixels));
}

void yvt_term_size_request(GtkWidget *widget, GtkRequisition *requisition) {
  YvtTerm *term = YVT_TERM(widget);
  int cols = term->grid_width, rows = term->grid_height;
  if (term->set_grid_size_pending) {
    if (cols == 0) cols = kMinCols;
    if (rows == 0) rows = kMinRows;
    term->set_grid_size_pending = 0;
  }
  int xframe = 2 * widget->style->xthickness + kTextMargin;
  int yframe = 2 * widget->style->ythickness;
  cols = std::min(cols, largest_grid(xframe, term->charwidth));
  rows = std::min(rows, largest_grid(yframe, term->charheight));
  requisition->width = xframe + cols * term->charwidth;
  requisition->height = rows * term->charheight + yframe;
}

void yvt_term_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
  YvtTerm *term = YVT_TERM(widget);
  widget->allocation = *allocation;
  if (!GTK_WIDGET_REALIZED(widget)) return;
  gdk_window_move_resize(widget->window, allocation->x, allocation->y, allocation->width,
                         allocation->height);
  fit_text_window(term);
}

gint yvt_term_expose(GtkWidget *widget, GdkEventExpose *event) {
  YvtTerm *term = YVT_TERM(widget);
  if (!GTK_WIDGET_DRAWABLE(widget) || term->vx == nullptr) return FALSE;
  term->exposing = 1;
  if (event->window == widget->window) {
    draw_shadow(term);
  } else if (event->window == term->term_window) {
    GdkRectangle a = event->area;
    if (yvt_term_has_background(term))
      yvt_term_draw_back_pixmap(term, a.x, a.y, a.width, a.height);
    else
      gdk_window_clear_area(term->term_window, a.x, a.y, a.width, a.height);
    int cw = std::max(1, term->charwidth), ch = std::max(1, term->charheight);
    vt_update_rect(term->vx, a.x / cw, a.y / ch, (a.x + a.width) / cw + 1,
                   (a.y + a.height) / ch + 1);
    // The cells redrawn do not show the cursor: it goes back on top.
    if (term->cursor_visible) vt_draw_cursor(term->vx, 1);
  }
  term->exposing = 0;
  return FALSE;
}

}  // namespace

YvtTermPrivate *yvt_term_private(YvtTerm *term) {
  return static_cast<YvtTermPrivate *>(gtk_object_get_data(GTK_OBJECT(term), kPrivateKey));
}

bool yvt_term_has_background(YvtTerm *term) {
  return term->pixmap_file != nullptr || term->transparent;
}

void yvt_term_remove_highlight(YvtTerm *term) {
  VtxState *vx = term->vx;
  if (!vx->selected) return;
  vx->selected = 0;
  // The points as last drawn stay for the redraw: a click may have moved
  // the points since without drawing them, and the rows to clear are
  // those the highlight was drawn on as well as those of the points. The
  // redraw then makes the drawn points the current ones.
  vt_draw_selection(vx);
}

void yvt_term_update_adjustment(YvtTerm *term) {
  // A handler of the adjustment's signals may have destroyed the terminal
  // in the output's steps before this one.
  if (yvt_term_gone(term)) return;
  VtTerminalState *vt = &term->vx->vt;
  GtkAdjustment *adj = term->adjustment;
  adj->upper = vt->scrollback_lines + vt->height - 1;
  adj->value = vt->scrollback_offset + vt->scrollback_lines;
  adj->page_increment = vt->height - 1;
  adj->page_size = vt->height - 1;
  gtk_signal_emit_by_name(GTK_OBJECT(adj), "changed");
}

// The drawing callbacks of the screen update. A terminal run without a
// window passes no widget: nothing is drawn then.
int vt_cursor_state(void *widget, int state) {
  if (widget == nullptr) return 0;
  // clang-format off
  vorla_return_val_if_fail(YVT_IS_TERM (widget), 0);
  // clang-format on
  YvtTerm *term = YVT_TERM(widget);
  int old = term->cursor_visible;
  if (state != old && drawable(term) && term->vx != nullptr) {
    vt_draw_cursor(term->vx, state);
    term->cursor_visible = state ? 1 : 0;
  }
  return old;
}

void vt_draw_text(void *widget, int col, int row, char *text, int len, uint32_t attr) {
  if (widget == nullptr) return;
  CHECK_WIDGET();
  YvtTerm *term = YVT_TERM(widget);
  if (!drawable(term) || term->font == nullptr) return;
  int fore = static_cast<int>((attr & VTATTR_FORECOLOURM) >> VTATTR_FORECOLOURB);
  int back = static_cast<int>((attr & VTATTR_BACKCOLOURM) >> VTATTR_BACKCOLOURB);
  GdkFont *font = term->font;
  bool overstrike = false;
  if (attr & VTATTR_BOLD) {
    if (term->font_bold != nullptr)
      font = term->font_bold;
    else
      overstrike = true;
    if (fore <= 7) fore |= 8;
  }
  fore = std::min(fore, YVT_TERM_COLORS - 1);
  back = std::min(back, YVT_TERM_COLORS - 1);
  if (back != term->back_last) {
    set_gc_color(term->back_gc, term->colors[back]);
    term->back_last = back;
  }
  if (fore != term->fore_last) {
    set_gc_color(term->fore_gc, term->colors[fore]);
    term->fore_last = fore;
  }
  GdkGC *fgc = term->fore_gc, *bgc = term->back_gc;
  if (attr & VTATTR_REVERSE) {
    std::swap(fgc, bgc);
    back = fore;
  }

  // Cells at no place of a window, or no cells, draw nothing; a run
  // reaching past the largest window is drawn as far as that.
  if (len <= 0 || col < 0 || row < 0) return;
  if (static_cast<long long>(col) * term->charwidth >= kLargestWindow ||
      static_cast<long long>(row) * term->charheight >= kLargestWindow)
    return;
  len = std::min(len, kLargestWindow / std::max(1, term->charwidth) + 1);
  int x = col * term->charwidth, y = row * term->charheight;
  int width = len * term->charwidth;
  if (!term->vx->blank_run || term->exposing) {
    if (!yvt_term_has_background(term) || back <= 16)
      gdk_draw_rectangle(term->term_window, bgc, TRUE, x, y, width, term->charheight);
    else if (!term->exposing)
      yvt_term_draw_back_pixmap(term, x, y, width, term->charheight);
  }
  // Concealed text takes its background as its colour, but bold would
  // brighten that and a background image shows any colour: it is not
  // drawn at all.
  if (attr & VTATTR_CONCEALED) return;
  int baseline = y + term->font->ascent;
  draw_cells(term, font, fgc, x, baseline, text, len);
  if (overstrike) draw_cells(term, font, fgc, x + 1, baseline, text, len);
  if (attr & VTATTR_UNDERLINE)
    gdk_draw_line(term->term_window, fgc, x, baseline + 1, (col + len) * term->charwidth,
                  baseline + 1);
}

void vt_scroll_area(void *widget, int firstrow, int count, int offset, int fill) {
  if (widget == nullptr) return;
  CHECK_WIDGET();
  YvtTerm *term = YVT_TERM(widget);
  if (!drawable(term)) return;
  // The rows moved and those uncovered lie on the screen; rows beyond it
  // are no scroll of this screen, and the window is drawn again instead.
  long long low = static_cast<long long>(firstrow) + std::min(offset, 0);
  long long high = static_cast<long long>(firstrow) + count - 1 + std::max(offset, 0);
  bool on_screen = count >= 0 && low >= 0 && high < term->vx->vt.height;
  if (yvt_term_has_background(term) || !on_screen) {
    gtk_widget_queue_draw(GTK_WIDGET(term));
    return;
  }
  int cw = term->charwidth, ch = term->charheight;
  int width = cw * term->vx->vt.width;
  // GDK moves the rows and what is still to be exposed of them: parts of
  // them that were covered are exposed where they come to lie, also when
  // further scrolls follow before the exposes arrive (a copy of its own
  // would be exposed where the first scroll put them, and leave the old
  // picture in the rows the later scrolls moved them on to).
  GdkRectangle rows = {0, (firstrow + offset) * ch, width, count * ch};
  GdkRegion *moved = gdk_region_rectangle(&rows);
  gdk_window_move_region(term->term_window, moved, 0, -offset * ch);
  gdk_region_destroy(moved);
  fill = std::max(0, std::min(fill, YVT_TERM_COLORS - 1));
  if (fill != term->back_last) {
    set_gc_color(term->back_gc, term->colors[fill]);
    term->back_last = fill;
  }
  if (offset > 0)
    gdk_draw_rectangle(term->term_window, term->back_gc, TRUE, 0, (firstrow + count) * ch, width,
                       offset * ch);
  else if (offset < 0)
    gdk_draw_rectangle(term->term_window, term->back_gc, TRUE, 0, (firstrow + offset) * ch, width,
                       -offset * ch);
}

GtkWidget *yvt_term_new(void) { return yvt_term_new_with_size(kDefaultCols, kDefaultRows); }

GtkWidget *yvt_term_new_with_size(int cols, int rows) {
  vorla_return_val_if_fail(cols >= 0 && rows >= 0, nullptr);
  YvtTerm *term = YVT_TERM(gtk_type_new(yvt_term_get_type()));
  // No cells asks for the smallest grid; the emulator starts at that size,
  // and at most at the grid of the largest window.
  int ecols = cols == 0 ? kMinCols : std::min(cols, largest_grid(0, kCellPixels));
  int erows = rows == 0 ? kMinRows : std::min(rows, largest_grid(0, kCellPixels));
  vt_resize(&term->vx->vt, ecols, erows, ecols * kCellPixels, erows * kCellPixels);
  term->grid_width = cols;
  term->grid_height = rows;
  term->set_grid_size_pending = 1;
  return GTK_WIDGET(term);
}

void yvt_term_set_size(YvtTerm *term, int cols, int rows) {
  CHECK_TERM();
  vorla_return_if_fail(cols >= 0 && rows >= 0);
  term->set_grid_size_pending = 1;
  term->grid_width = cols;
  term->grid_height = rows;
  gtk_widget_queue_resize(GTK_WIDGET(term));
}

void yvt_term_reset(YvtTerm *term, int hard) {
  CHECK_TERM();
  if (yvt_term_gone(term)) return;
  vt_cursor_state(term, 0);
  // A hard reset clears the text the highlight covered, as the child's
  // reset does through the output.
  if (hard) yvt_term_remove_highlight(term);
  vt_reset_terminal(&term->vx->vt, hard);
  vt_update(term->vx, 0);
  vt_cursor_state(term, 1);
}

int yvt_term_forkpty(YvtTerm *term, int log) {
  CHECK_TERM_VAL(-1);
  if (yvt_term_gone(term) || term->input_id != -1) return -1;
  int pid = vt_forkpty(&term->vx->vt, log);
  if (pid > 0) {
    term->input_id = add_watch(term->vx->vt.child_fd, on_child_output, term);
    term->msg_id = add_watch(term->vx->vt.msg_fd, on_child_death, term);
  }
  return pid;
}

int yvt_term_killchild(YvtTerm *term, int signo) {
  CHECK_TERM_VAL(-1);
  if (yvt_term_gone(term)) return -1;
  return vt_killchild(&term->vx->vt, signo);
}

int yvt_term_closepty(YvtTerm *term) {
  CHECK_TERM_VAL(-1);
  if (yvt_term_gone(term)) return -1;
  return close_pty(term);
}

void yvt_term_feed(YvtTerm *term, const char *text, int len) {
  CHECK_TERM();
  vorla_return_if_fail(text != NULL);
  if (yvt_term_gone(term)) return;
  vt_cursor_state(term, 0);
  yvt_term_remove_highlight(term);
  ParseHold hold(term);
  vt_parse_vt(&term->vx->vt, text, len);
  if (hold.destroyed()) return;
  vt_update(term->vx, 0);
  after_output(term, false);
}

void yvt_term_set_scroll_on_keystroke(YvtTerm *term, int on) {
  CHECK_TERM();
  term->keystroke_scroll = on != 0;
}

void yvt_term_set_scroll_on_output(YvtTerm *term, int on) {
  CHECK_TERM();
  term->output_scroll = on != 0;
}

void yvt_term_set_scrollback(YvtTerm *term, int lines) {
  CHECK_TERM();
  vorla_return_if_fail(lines >= 0);
  if (yvt_term_gone(term)) return;
  VtTerminalState *vt = &term->vx->vt;
  vt_scrollback_set(vt, lines);
  // A view scrolled back past the lines that are left stops at the
  // oldest one, as the scrollbar shows it.
  if (vt->scrollback_offset < -vt->scrollback_lines) {
    vt->scrollback_offset = -vt->scrollback_lines;
    vt_update(term->vx, 2);
  }
  yvt_term_update_adjustment(term);
}

void yvt_term_scroll_pages(YvtTerm *term, int n) {
  CHECK_TERM();
  if (yvt_term_gone(term)) return;
  GtkAdjustment *adj = term->adjustment;
  double bottom = adj->upper - adj->page_size;
  double value;
  if (n == 0) {
    if (bottom == 0) return;
    value = bottom;
  } else {
    value = adj->value + n * adj->page_size;
  }
  value = std::max(adj->lower, std::min(value, bottom));
  gtk_adjustment_set_value(adj, value);
}

void yvt_term_scroll_lines(YvtTerm *term, int n) {
  CHECK_TERM();
  if (yvt_term_gone(term)) return;
  GtkAdjustment *adj = term->adjustment;
  double value = adj->value;
  if (n < 0)
    value = std::max(adj->lower, value + n);
  else if (n > 0)
    value = std::min(value + n, adj->upper - adj->page_size);
  gtk_adjustment_set_value(adj, value);
}

void yvt_term_set_wordclass(YvtTerm *term, const unsigned char *spec) {
  CHECK_TERM();
  if (yvt_term_gone(term)) return;
  vt_set_wordclass(term->vx, spec);
}

char *yvt_term_get_buffer(YvtTerm *term, int *len, int type, int sx, int sy, int ex, int ey) {
  if (len != NULL) *len = 0;
  CHECK_TERM_VAL(nullptr);
  if (yvt_term_gone(term)) return nullptr;
  VtxState *vx = term->vx;
  int ssx = vx->selstartx, ssy = vx->selstarty, sex = vx->selendx, sey = vx->selendy;
  int stype = vx->selection_type;
  char *sdata = vx->selection_data;
  int ssize = vx->selection_size;
  vx->selection_data = nullptr;
  vx->selection_size = 0;

  vx->selstartx = sx;
  vx->selstarty = sy;
  vx->selendx = ex;
  vx->selendy = ey;
  vx->selection_type = type & VT_SELTYPE_MASK;
  vt_fix_selection(vx);
  int n = 0;
  char *text = vt_get_selection(vx, &n);
  // The text goes to the caller; the widget's own selection comes back.
  vx->selection_data = sdata;
  vx->selection_size = ssize;
  vx->selstartx = ssx;
  vx->selstarty = ssy;
  vx->selendx = sex;
  vx->selendy = sey;
  vx->selection_type = stype;
  if (len != NULL) *len = n;
  return text;
}

void yvt_term_show_pointer(YvtTerm *term) {
  CHECK_TERM();
  if (term->term_window != nullptr && term->cursor_current != term->cursor_bar) {
    gdk_window_set_cursor(term->term_window, term->cursor_bar);
    term->cursor_current = term->cursor_bar;
  }
}

void yvt_term_hide_pointer(YvtTerm *term) {
  CHECK_TERM();
  if (term->term_window != nullptr && term->cursor_current != term->cursor_dot) {
    gdk_window_set_cursor(term->term_window, term->cursor_dot);
    term->cursor_current = term->cursor_dot;
  }
}
