// GtkPagrix: the widget class, its fifteen signals, its construction with
// the work area and the two scrollbars, the container methods, the
// settings with their defaults, and the document cycle: a setting or a new
// text only marks what must be done again (parse, format and layout,
// repaint), and the update that follows does it, once, when the widget is
// not frozen.
//
// The widget has no window of its own; the document is painted into the
// work area's window. GTK 2's scrollbars draw into their parent's window,
// so the widget passes exposes on to its children, and the work area is
// painted outside expose, so it is not double-buffered.

#include <X11/Xatom.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "gtk-pagrix.h"
#include "layout-private.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-events.h"
#include "pagrix-fonts.h"
#include "pagrix-format.h"
#include "pagrix-forms.h"
#include "pagrix-frames.h"
#include "pagrix-layout.h"
#include "pagrix-modules.h"
#include "pagrix-plc.h"
#include "pagrix-private.h"
#include "pagrix-stringutil.h"
#include "vorla-check.h"
#include "vorla-color-context.h"
#include "vorla-destroy.h"
#include "vorla-type-register.h"
#include "work-area-child.h"

guint GTK_PAGRIX_SIGNALS[GTK_PAGRIX_LAST_SIGNAL];

namespace {

GtkContainerClass *parent_class = nullptr;

const int kDefaultWidth = 200, kDefaultHeight = 200;
const int kWorkAreaSize = 40;
const char *const kEmptyDocument = "<body></body>";
// The progressive loader's default delays in milliseconds.
const int kInitialDelay = 250, kMinDelay = 5, kMaxDelay = 1000;

// A multiple of a delay, at most the longest delay an int holds.
int delay_times(int delay, int factor) {
  gint64 v = gint64(delay) * factor;
  return v > G_MAXINT ? G_MAXINT : int(v);
}

/* ------------------------------------------------------ the signals */

// The "anchor_visited" marshaller: (widget, href, client data) -> int.
void marshal_INT__POINTER_POINTER(GClosure *closure, GValue *return_value, guint,
                                  const GValue *params, gpointer, gpointer marshal_data) {
  typedef gint (*Handler)(gpointer instance, gpointer href, gpointer client, gpointer data);
  gpointer instance = g_value_peek_pointer(params + 0);
  gpointer data = closure->data;
  if (G_CCLOSURE_SWAP_DATA(closure)) std::swap(instance, data);
  auto handler = reinterpret_cast<Handler>(
      marshal_data ? marshal_data : reinterpret_cast<GCClosure *>(closure)->callback);
  gint result =
      handler(instance, g_value_get_pointer(params + 1), g_value_get_pointer(params + 2), data);
  if (return_value) g_value_set_int(return_value, result);
}

struct SignalSpec {
  const char *name;
  guint offset;
};

// Signals 1 to 14, in table order: (widget, record pointer).
const SignalSpec kRecordSignals[GTK_PAGRIX_ANCHOR_VISITED] = {
    {"activate", GTK_SIGNAL_OFFSET(GtkPagrixClass, activate)},
    {"arm", GTK_SIGNAL_OFFSET(GtkPagrixClass, arm)},
    {"anchor_track", GTK_SIGNAL_OFFSET(GtkPagrixClass, anchor_track)},
    {"frame", GTK_SIGNAL_OFFSET(GtkPagrixClass, frame)},
    {"form", GTK_SIGNAL_OFFSET(GtkPagrixClass, form)},
    {"input", GTK_SIGNAL_OFFSET(GtkPagrixClass, input)},
    {"link", GTK_SIGNAL_OFFSET(GtkPagrixClass, link)},
    {"motion", GTK_SIGNAL_OFFSET(GtkPagrixClass, motion)},
    {"imagemap", GTK_SIGNAL_OFFSET(GtkPagrixClass, imagemap)},
    {"document", GTK_SIGNAL_OFFSET(GtkPagrixClass, document)},
    // "_focus" in the widget's interface; GLib names begin with a letter.
    {GTK_PAGRIX_FOCUS_SIGNAL_NAME, GTK_SIGNAL_OFFSET(GtkPagrixClass, focus)},
    {"losing_focus", GTK_SIGNAL_OFFSET(GtkPagrixClass, losing_focus)},
    {"motion_track", GTK_SIGNAL_OFFSET(GtkPagrixClass, motion_track)},
    {"html_event", GTK_SIGNAL_OFFSET(GtkPagrixClass, html_event)},
};

/* ------------------------------------------------- the document cycle */

void update(GtkPagrix *html);

// The colours a document may change and the defaults they return to; the
// first five are those of the body element.
struct DefaultColor {
  guint32 GtkPagrix::*value;
  guint32 GtkPagrix::*saved;
};
const DefaultColor kDefaultColors[] = {
    {&GtkPagrix::body_fg, &GtkPagrix::def_body_fg},
    {&GtkPagrix::body_bg, &GtkPagrix::def_body_bg},
    {&GtkPagrix::anchor_fg, &GtkPagrix::def_anchor_fg},
    {&GtkPagrix::anchor_visited_fg, &GtkPagrix::def_anchor_visited_fg},
    {&GtkPagrix::anchor_activated_fg, &GtkPagrix::def_anchor_activated_fg},
    {&GtkPagrix::anchor_target_fg, &GtkPagrix::def_anchor_target_fg},
    {&GtkPagrix::anchor_activated_bg, &GtkPagrix::def_anchor_activated_bg}};
const int kBodyColors = 5, kAllDefaultColors = 7;

void save_default_colors(GtkPagrix *html) {
  for (const DefaultColor &c : kDefaultColors) html->*c.saved = html->*c.value;
}

void restore_default_colors(GtkPagrix *html, int count) {
  for (int i = 0; i < count; i++) html->*kDefaultColors[i].value = html->*kDefaultColors[i].saved;
}

void set_work_area_background(GtkPagrix *html) {
  if (html->work_area && html->work_area->window)
    vorla_window_set_background_pixel(html->work_area->window, html->body_bg);
}

void clear_work_area(GtkPagrix *html) {
  GtkWidget *widget = GTK_WIDGET(html);
  if (html->gc && html->work_area && html->work_area->window)
    gdk_window_clear_area(html->work_area->window, 0, 0, widget->allocation.width,
                          widget->allocation.height);
}

void repaint_all(GtkPagrix *html) {
  GtkWidget *widget = GTK_WIDGET(html);
  _PagrixClearArea(html, 0, 0, widget->allocation.width, widget->allocation.height);
}

// The width of an "m" of the default font: its quad width, its measured
// width, or 16.
int quad_width(PagrixFont *font) {
  XFontStruct *x = pagrix_layout::xfont(font);
  unsigned long v = 0;
  if (x && XGetFontProperty(x, XA_QUAD_WIDTH, &v) && v) return int(v);
  int m = font && font->gdk_font ? PagrixTextWidth(font->gdk_font, "m", 1) : 0;
  return m ? m : 16;
}

// Tells the "link" handlers of the document just parsed; whether the
// work on it goes on. A handler may give the widget another document,
// which is then parsed, formatted and shown already (or destroy the
// widget, which counts as a format of it): the document in hand is gone.
// An update formats what the widget has after the handlers anyway; a
// replacement formats nothing more.
bool link_if_wanted(GtkPagrix *html) {
  unsigned runs = PagrixFormatRunsOf(html);
  if (_PagrixHasHandler(html, GTK_PAGRIX_LINK)) _PagrixLinkCallback(html);
  return runs == PagrixFormatRunsOf(html) && !PagrixDestroyed(html);
}

// A document that turned out to have no frames.
void no_frames(GtkPagrix *html, GtkPagrix *old) {
  if (!_PagrixCreateFrames(old, html)) {
    html->frames = nullptr;
    html->nframes = 0;
  }
}

// Makes the frames of the document in hand, telling the "frame" handlers;
// whether the work on it goes on. A handler may give the widget another
// document, which is then formatted and shown already, or destroy the
// widget (a format of it): nothing more of the document in hand is
// formatted.
bool frames_made(GtkPagrix *html, GtkPagrix *old) {
  unsigned runs = PagrixFormatRunsOf(html);
  guint8 is_frame = html->is_frame;
  if (!_PagrixCreateFrames(old, html)) {
    html->frames = nullptr;
    html->nframes = 0;
    if (old) html->is_frame = is_frame;
  }
  return runs == PagrixFormatRunsOf(html) && !PagrixDestroyed(html);
}

void format_and_lay_out(GtkPagrix *html) {
  _PagrixFormatObjects(html, html);
  if (PagrixDestroyed(html)) return;
  _PagrixCheckImagemaps(html);
  if (PagrixDestroyed(html)) return;
  Layout(html);
}

void initialize(GtkPagrix *html) {
  GtkWidget *widget = GTK_WIDGET(html);
  html->needs_hsb = html->needs_vsb = 0;
  html->scroll_x = html->scroll_y = 0;
  if (html->repeat_delay <= 0) {
    __PagrixWarning(widget, __FILE__, __LINE__, "Initialize",
                    "The specified value for PagrixNrepeatDelay (%i) is too small.\n"
                    "    Reset to 25",
                    html->repeat_delay);
    html->repeat_delay = 25;
  }
  html->formatted_width = html->formatted_height = 1;
  html->paint_start = html->paint_end = nullptr;
  html->nlines = 0;
  html->paint_x = html->paint_y = html->paint_width = html->paint_height = 0;
  html->in_layout = 0;
  html->body_fg = guint32(widget->style->fg[GTK_STATE_NORMAL].pixel);
  html->body_bg = guint32(widget->style->bg[GTK_STATE_NORMAL].pixel);
  html->delayed_creation = 0;
  save_default_colors(html);
  html->current_anchor = nullptr;
  html->highlighted_element = html->selected_element = nullptr;
  html->armed_anchor = nullptr;
  html->press_x = html->press_y = 0;
  html->press_time = 0;
  html->nframes = 0;
  html->frames = nullptr;
  html->is_frame = 0;
  html->plc_ring = nullptr;
  html->num_plcs = 0;
  html->plc_timer = 0;
  html->plc_suspended = 1;
  const char *type = html->mime_type ? html->mime_type : "";
  if (!g_ascii_strcasecmp(type, "text/html") || !g_ascii_strcasecmp(type, "text/html-perfect"))
    html->is_html = 1;
  else if (!g_ascii_strcasecmp(type, "text/plain") || !g_ascii_strncasecmp(type, "image/", 6))
    html->is_html = 0;
  html->alpha_info = nullptr;
  CheckPLCIntervals(html);
  CheckMaxColorSetting(html);
  if (html->anchor_display_cursor && !html->anchor_cursor)
    html->anchor_cursor = MakeAnchorCursor(html);
  else if (!html->anchor_display_cursor)
    vorla::clear(html->anchor_cursor, gdk_cursor_unref);
  // Decided once the built-in cursor is made: a widget that shows the
  // anchor cursor follows the pointer even without highlighting.
  html->need_tracking = (html->anchor_cursor || html->highlight_on_enter) ? 1 : 0;
  html->default_font = _PagrixSelectFontCache(html, TRUE);
  if (widget->allocation.width == 0)
    widget->allocation.width = 2 * html->margin_width + 20 * quad_width(html->default_font);
  if (widget->allocation.height == 0)
    widget->allocation.height =
        (html->default_font ? html->default_font->line_height : 0) + 2 * html->margin_height;
  CreateHTMLWidget(html);
  // A replacement may have run before this first update (it ignores the
  // freeze): the objects and the formatted list it made are released here,
  // not dropped.
  if (html->source) {
    // The widget's own copy: value stays the text the caller handed over.
    html->source = __wzl_strdup(html->source, __FILE__, __LINE__);
    html->elements = _PagrixparseHTML(html, html->elements, html->source, nullptr);
    html->nframes = _PagrixCheckForFrames(html, html->elements);
    no_frames(html, nullptr);
    if (PagrixDestroyed(html)) return;
    link_if_wanted(html);
    if (PagrixDestroyed(html)) return;
    _PagrixFormatObjects(html, html);
    if (PagrixDestroyed(html)) return;
    _PagrixCheckImagemaps(html);
  } else {
    html->elements = _PagrixparseHTML(html, html->elements, nullptr, nullptr);
    _PagrixFormatObjects(html, html);
    html->nframes = 0;
  }
  if (PagrixDestroyed(html)) return;
  CheckScrollBars(html);
  if (html->dithering != 4) _PagrixAddPalette(html);
}

// The widgets whose own text is being parsed, innermost first. The parse
// marks the widget busy as a layout does; its "document" handler may
// change the document all the same, which the parse notices.
struct Parse {
  GtkPagrix *html;
  Parse *outer;
};
Parse *active_parses = nullptr;

bool parsing(GtkPagrix *html) {
  for (Parse *p = active_parses; p; p = p->outer)
    if (p->html == html) return true;
  return false;
}

void parse_source(GtkPagrix *html) {
  guint8 in_layout = html->in_layout;
  Parse parse = {html, active_parses};
  active_parses = &parse;
  html->elements = _PagrixparseHTML(html, html->elements, html->source, html);
  active_parses = parse.outer;
  html->in_layout = in_layout;
}

void reparse(GtkPagrix *html) {
  _PagrixKillPLCCycler(html);
  _PagrixFreeEventDatabase(html, html);
  _PagrixFreeForm(html, html->forms);
  html->forms = nullptr;
  parse_source(html);
  if (PagrixDestroyed(html)) return;
  html->top_line = 0;
  html->nframes = _PagrixCheckForFrames(html, html->elements);
  link_if_wanted(html);
  if (PagrixDestroyed(html)) return;
  html->reformat = html->redisplay = html->free_images = 1;
}

void reformat(GtkPagrix *html) {
  if (html->in_layout) return;
  clear_work_area(html);
  // The same document again: the new controls take over what the user
  // entered into the old ones.
  PagrixFormEntries *entered = TakeFormEntries(html);
  _PagrixFreeForm(html, html->forms);
  html->forms = nullptr;
  FreeExpendable(html, html->free_images != 0);
  ResetState(html, html->free_images != 0);
  set_work_area_background(html);
  _PagrixRecomputeColors(html);
  if (!frames_made(html, html)) {
    DropFormEntries(entered);
    return;
  }
  format_and_lay_out(html);
  if (PagrixDestroyed(html)) {
    DropFormEntries(entered);
    return;
  }
  GiveBackFormEntries(html, entered);
  if (html->reparse) {
    html->plc_suspended = 0;
    _PagrixPLCCycler(html);
  }
  html->free_images = 0;
  html->redisplay = 1;
}

void redisplay(GtkPagrix *html) {
  if (html->free_images) {
    _PagrixMarkDelayedImages(html);
    if (html->delayed_creation) _PagrixImageCheckDelayedCreation(html);
    if (PagrixDestroyed(html)) return;
  }
  if (html->gc) repaint_all(html);
  gtk_widget_draw(GTK_WIDGET(html), nullptr);
}

// An update or a replacement in progress. It keeps the widget alive, and
// the marks of the updates asked for while it formatted the widget's
// document, which it runs when its own stages are done. A handler that
// destroyed the widget ends it after the handler.
struct CycleRun;
CycleRun *active_cycle = nullptr;

struct CycleRun {
  GtkPagrix *html;
  CycleRun *outer;
  bool asked = false;
  int reparse = 0, reformat = 0, redisplay = 0, free_images = 0;

  bool replace = false;         // a replacement was asked for meanwhile
  char *replacement = nullptr;  // its text, the widget's copy

  PagrixHold hold;

  explicit CycleRun(GtkPagrix *h) : html(h), outer(active_cycle), hold(h) { active_cycle = this; }
  ~CycleRun() {
    active_cycle = outer;
    free(replacement);
  }
  CycleRun(const CycleRun &) = delete;
  CycleRun &operator=(const CycleRun &) = delete;

  void keep() {
    asked = true;
    reparse |= html->reparse;
    reformat |= html->reformat;
    redisplay |= html->redisplay;
    free_images |= html->free_images;
  }
  // Gives the widget back the kept marks; whether there were any.
  bool take() {
    if (!std::exchange(asked, false)) return false;
    html->reparse |= std::exchange(reparse, 0);
    html->reformat |= std::exchange(reformat, 0);
    html->redisplay |= std::exchange(redisplay, 0);
    html->free_images |= std::exchange(free_images, 0);
    return true;
  }
};

// The holds in force, innermost first.
PagrixHold *active_holds = nullptr;

// The innermost update or replacement in progress on the widget, or NULL.
CycleRun *cycle_of(GtkPagrix *html) {
  for (CycleRun *r = active_cycle; r; r = r->outer)
    if (r->html == html) return r;
  return nullptr;
}

// The update or replacement in hand that a handler's own waits for: the
// formatter called the handler, or the handler hears of a frame going
// while the document in hand is replaced or formatted again. The run in
// hand still goes on with that document afterwards.
CycleRun *run_in_hand(GtkPagrix *html) {
  return PagrixFormatting(html) || PagrixFramesGoing(html) ? cycle_of(html) : nullptr;
}

void run_stages(GtkPagrix *html) {
  if (!html->initialized) {
    html->initialized = 1;
    initialize(html);
  }
  if (html->reparse && !PagrixDestroyed(html)) reparse(html);
  if (html->reformat && !PagrixDestroyed(html)) reformat(html);
  if (html->redisplay && !PagrixDestroyed(html)) redisplay(html);
  html->reparse = html->reformat = html->redisplay = html->free_images = 0;
}

// Replacement: the document the widget has goes, the new text (the
// widget's copy, or NULL) is parsed, formatted and laid out at once.
void replace_now(GtkPagrix *html, char *new_source) {
  // Before the first update no defaults are saved yet: the widget's own
  // colours are, for this format, and they are what that update finds
  // and saves, whatever colours the document's body chose.
  bool before_first_update = !html->initialized;
  if (before_first_update) save_default_colors(html);
  _PagrixKillPLCCycler(html);
  _PagrixFreeEventDatabase(html, html);
  _PagrixFreeForm(html, html->forms);
  html->forms = nullptr;
  clear_work_area(html);
  if (html->value != html->source) vorla::clear(html->value, free);
  vorla::clear(html->source, free);
  html->source = html->value = new_source;
  if (html->frames) _PagrixDestroyFrames(html, html->nframes);
  FreeExpendable(html, true);
  ResetState(html, true);
  parse_source(html);
  if (PagrixDestroyed(html)) return;
  if (!link_if_wanted(html)) return;
  html->top_line = 0;
  html->nframes = _PagrixCheckForFrames(html, html->elements);
  set_work_area_background(html);
  _PagrixRecomputeColors(html);
  if (!frames_made(html, nullptr)) return;
  format_and_lay_out(html);
  if (PagrixDestroyed(html)) return;
  if (before_first_update) restore_default_colors(html, kAllDefaultColors);
  if (html->gc) repaint_all(html);
  html->plc_suspended = 0;
  _PagrixPLCCycler(html);
}

// Runs what handlers asked for while the stages or the replacement in
// hand formatted the document: the replacement, then the kept marks
// (left to the thaw when the widget is frozen).
void finish_cycle(CycleRun &run) {
  GtkPagrix *html = run.html;
  for (;;) {
    while (!PagrixDestroyed(html) && std::exchange(run.replace, false))
      replace_now(html, std::exchange(run.replacement, nullptr));
    if (PagrixDestroyed(html) || !run.take() || html->freeze_count != 0) return;
    run_stages(html);
  }
}

// A handler the formatter calls ("anchor_visited", the image procedure)
// may change a setting or replace the document. The run in hand still
// walks the objects a new parse or format would free, so the update the
// setting asks for is kept (frozen or not: the stages in hand clear the
// marks when they end) and runs, as the replacement does, once the
// stages in hand are done.
void update(GtkPagrix *html) {
  if (CycleRun *r = run_in_hand(html)) {
    r->keep();
    return;
  }
  if (PagrixFormatting(html)) return;
  // A layout in hand (a handler told of an image's blending changed a
  // setting) still walks the elements a new parse or format would free:
  // the stages wait until the update, replacement, map or resize the
  // layout is part of is done (any other layout: the next update).
  if (html->in_layout && !parsing(html)) {
    if (CycleRun *r = cycle_of(html)) r->keep();
    return;
  }
  if (html->freeze_count != 0) return;
  CycleRun run(html);
  run_stages(html);
  finish_cycle(run);
}

// Runs the stages that handlers asked for during a layout of the widget's
// own, which no update or replacement was there to run after it.
void run_put_off(GtkPagrix *html) {
  if (!PagrixDestroyed(html) && !html->in_layout &&
      (html->reparse || html->reformat || html->redisplay || html->free_images))
    update(html);
}

/* --------------------------------------------------- the child widgets */

// GTK gives the work area's window its style's background when it is
// realized and when its style changes, and a realize copies the shadows
// from the style: a document shown already gets its background and the
// shadows made from it back. A new style while the work area has no
// window (taken out, or in a window not realized yet) waits for the
// realize: the colours are not made there, which would realize the widget.
void restore_document_look(GtkPagrix *html) {
  if (!html->initialized || !GTK_WIDGET_REALIZED(html->work_area)) return;
  set_work_area_background(html);
  _PagrixRecomputeColors(html);
}

// The document's colours default to the widget's style's. A new style
// (from the application, the resource files or a theme) gives a shown
// document that named none of its own the new ones, and they become the
// defaults that later documents start from. The style's pixels exist
// only while the widget is realized: a style taken without a window is
// followed when the work area is realized again.
void follow_style_colors(GtkPagrix *html) {
  GtkWidget *widget = GTK_WIDGET(html);
  if (!html->initialized || !GTK_WIDGET_REALIZED(widget) || PagrixGone(html)) return;
  const auto fg = guint32(widget->style->fg[GTK_STATE_NORMAL].pixel);
  const auto bg = guint32(widget->style->bg[GTK_STATE_NORMAL].pixel);
  if (fg == html->def_body_fg && bg == html->def_body_bg) return;
  if (html->body_fg == html->def_body_fg) html->body_fg = fg;
  if (html->body_bg == html->def_body_bg) html->body_bg = bg;
  html->def_body_fg = fg;
  html->def_body_bg = bg;
  restore_document_look(html);
  html->reformat = 1;
  update(html);
}

// Set on the widget at its work area's first realization.
constexpr char kRealizedOnceKey[] = "gtk-pagrix-realized-once";

void work_area_realize(GtkWidget *work_area, gpointer data) {
  GtkPagrix *html = GTK_PAGRIX(data);
  GtkStyle *style = work_area->style;
  // Only the first realization ends the freeze the widget was made with,
  // a later one would end the application's. The mark is kept as object
  // data, outside the public record.
  bool first = !g_object_get_data(G_OBJECT(html), kRealizedOnceKey);
  g_object_set_data(G_OBJECT(html), kRealizedOnceKey, GINT_TO_POINTER(1));
  html->style_bg = guint32(style->bg[GTK_STATE_NORMAL].pixel);
  html->style_fg = guint32(style->fg[GTK_STATE_NORMAL].pixel);
  // Realized again (the widget moved to another window), it replaces the
  // contexts it made the last time.
  auto copy_gc = [&](GdkGC **gc, GdkGC *from) {
    vorla::clear(*gc, g_object_unref);
    *gc = gdk_gc_new(work_area->window);
    gdk_gc_copy(*gc, from);
  };
  copy_gc(&html->bottom_shadow_gc, style->dark_gc[GTK_STATE_NORMAL]);
  copy_gc(&html->top_shadow_gc, style->light_gc[GTK_STATE_NORMAL]);
  copy_gc(&html->highlight_gc, style->bg_gc[GTK_STATE_PRELIGHT]);
  html->highlight_pixel = guint32(style->bg[GTK_STATE_PRELIGHT].pixel);
  if (first) {
    gtk_pagrix_thaw(html);
    return;
  }
  // GTK maps the form controls and the frames' widgets right after the
  // work area: they go into its new window, not the one that went.
  auto attach = [](GtkWidget *child, gpointer p) { WorkAreaAttach(GTK_PAGRIX(p), child); };
  ForEachFrameChild(html, attach, html);
  ForEachFormControl(html, attach, html);
  restore_document_look(html);
  follow_style_colors(html);
}

// Two-colour images and the transparent colour of images are made in
// the work area's style's colours: those of its new style from now on.
// Without a window the style has no pixels yet; the realize takes them.
void work_area_style_set(GtkWidget *work_area, GtkStyle *, gpointer data) {
  GtkPagrix *html = GTK_PAGRIX(data);
  if (GTK_WIDGET_REALIZED(work_area)) {
    html->style_bg = guint32(work_area->style->bg[GTK_STATE_NORMAL].pixel);
    html->style_fg = guint32(work_area->style->fg[GTK_STATE_NORMAL].pixel);
  }
  restore_document_look(html);
}

void gtk_pagrix_style_set(GtkWidget *widget, GtkStyle *previous) {
  if (GTK_WIDGET_CLASS(parent_class)->style_set)
    GTK_WIDGET_CLASS(parent_class)->style_set(widget, previous);
  follow_style_colors(GTK_PAGRIX(widget));
}

// The exposed rectangle is repainted from the background up (GTK 2
// sends exposes for its own invalidations without clearing them).
gboolean work_area_expose(GtkWidget *work_area, GdkEventExpose *event, gpointer data) {
  GtkPagrix *html = GTK_PAGRIX(data);
  if (html->formatted && !html->nframes) {
    // The painting takes whole lines and cells, beyond the exposed part,
    // painted for the larger area: only the exposed part reaches the
    // window, the rest shows on as it was.
    GdkRectangle a = event->area;
    gdk_window_begin_paint_region(work_area->window, event->region);
    // Inside a paint GDK clears to the background through cairo, which on
    // a visual with a colormap shows its own cube's nearest colour: the
    // background is filled with its pixel instead, the one the document's
    // boxes are drawn beside.
    GdkGC *back = gdk_gc_new(work_area->window);
    GdkColor bg = {};
    bg.pixel = html->body_bg;
    gdk_gc_set_foreground(back, &bg);
    gdk_draw_rectangle(work_area->window, back, TRUE, a.x, a.y, a.width, a.height);
    g_object_unref(back);
    Refresh(html, a.x, a.y, a.width, a.height);
    gdk_window_end_paint(work_area->window);
  }
  // The frames' widgets (their scrollbars) draw into the work area's
  // window and are told of its exposes.
  struct ExposeTo {
    GtkPagrix *html;
    GdkEventExpose *event;
  } expose = {html, event};
  ForEachFrameChild(
      html,
      [](GtkWidget *child, gpointer p) {
        auto *e = static_cast<ExposeTo *>(p);
        if (child->parent == GTK_WIDGET(e->html))
          gtk_container_propagate_expose(GTK_CONTAINER(e->html), child, e->event);
      },
      &expose);
  return FALSE;
}

GtkAdjustment *new_adjustment() {
  GtkAdjustment *adj = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0));
  // The widget keeps its own reference: the scrollbar is not its only user.
  g_object_ref_sink(adj);
  return adj;
}

// GTK 2 brings the wheel as scroll events, which the work area does not
// take: over the document, and over the form controls in it that do not
// take them either, they scroll it as over the scrollbar of their
// direction, while that scrollbar is shown; otherwise they go on.
gboolean work_area_scroll(GtkWidget *, GdkEventScroll *event, gpointer data) {
  GtkPagrix *html = GTK_PAGRIX(data);
  bool vertical = event->direction == GDK_SCROLL_UP || event->direction == GDK_SCROLL_DOWN;
  GtkWidget *bar = vertical ? html->vsb : html->hsb;
  if (!bar || !GTK_WIDGET_MAPPED(bar)) return FALSE;
  return gtk_widget_event(bar, reinterpret_cast<GdkEvent *>(event));
}

void make_children(GtkPagrix *html) {
  GtkContainer *container = GTK_CONTAINER(html);
  if (!html->work_area) {
    // The controls of forms are the widget's children beside the work
    // area: their wheel reaches the widget, not the work area.
    gtk_signal_connect(GTK_OBJECT(html), "scroll_event", GTK_SIGNAL_FUNC(work_area_scroll), html);
    GtkWidget *w = gtk_drawing_area_new();
    gtk_widget_set_size_request(w, kWorkAreaSize, kWorkAreaSize);
    gtk_widget_set_double_buffered(w, FALSE);
    html->work_area = w;
    gtk_pagrix_manage(container, w);
    gtk_signal_connect(GTK_OBJECT(w), "realize", GTK_SIGNAL_FUNC(work_area_realize), html);
    gtk_signal_connect_after(GTK_OBJECT(w), "style_set", GTK_SIGNAL_FUNC(work_area_style_set),
                             html);
    gtk_signal_connect(GTK_OBJECT(w), "expose_event", GTK_SIGNAL_FUNC(work_area_expose), html);
    gtk_signal_connect(GTK_OBJECT(w), "motion_notify_event", GTK_SIGNAL_FUNC(TrackPointerMotion),
                       html);
    for (const char *name :
         {"focus_in_event", "focus_out_event", "leave_notify_event", "enter_notify_event"})
      gtk_signal_connect(GTK_OBJECT(w), name, GTK_SIGNAL_FUNC(TrackCrossing), html);
    gtk_signal_connect(GTK_OBJECT(w), "button_press_event", GTK_SIGNAL_FUNC(ExtendStart), html);
    gtk_signal_connect(GTK_OBJECT(w), "button_release_event", GTK_SIGNAL_FUNC(ExtendEnd), html);
    gtk_signal_connect(GTK_OBJECT(w), "state_changed", GTK_SIGNAL_FUNC(TrackSensitivity), html);
    gtk_widget_add_events(w, GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                 GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK |
                                 GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                 GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK);
    gtk_widget_show(w);
  }
  if (!html->hsb) {
    html->hadj = new_adjustment();
    html->hsb = gtk_hscrollbar_new(html->hadj);
    gtk_pagrix_manage(container, html->hsb);
    gtk_widget_show(html->hsb);
    gtk_signal_connect(GTK_OBJECT(html->hadj), "value_changed", GTK_SIGNAL_FUNC(ScrollCBHorizontal),
                       html);
  }
  if (!html->vsb) {
    html->vadj = new_adjustment();
    html->vsb = gtk_vscrollbar_new(html->vadj);
    gtk_pagrix_manage(container, html->vsb);
    gtk_widget_show(html->vsb);
    gtk_signal_connect(GTK_OBJECT(html->vadj), "value_changed", GTK_SIGNAL_FUNC(ScrollCBVertical),
                       html);
  }
}

// A scrollbar the widget has no room for is kept unmapped (scroll.cc).
void map_if_needed(GtkWidget *child) {
  if (child && GTK_WIDGET_VISIBLE(child) && gtk_widget_get_child_visible(child) &&
      !GTK_WIDGET_MAPPED(child))
    gtk_widget_map(child);
}

/* ----------------------------------------------------------- settings */

// The line style code of an underline type; others are taken as type 1.
guint8 underline_code(int *type) {
  static const guint8 kCodes[] = {0x00, 0x4a, 0x52, 0x4c, 0x54};
  if (*type < 0 || *type > 4) *type = 1;
  return kCodes[*type];
}

void set_underline(GtkPagrix *html, int type, guint8 *type_field, guint8 *line_field) {
  *line_field = underline_code(&type);
  *type_field = guint8(type);
  html->reformat = 1;
  update(html);
}

void font_step(GtkPagrix *html) {
  html->default_font = _PagrixSelectFontCache(html, TRUE);
  html->reformat = 1;
  update(html);
}

// Stores a switch that needs a reformat when it changes.
void switch_reformat(GtkPagrix *html, guint8 *field, int value) {
  if (value == int(gint8(*field))) return;
  *field = guint8(value);
  html->reformat = 1;
  update(html);
}

/* ----------------------------------------------------------- the class */

void gtk_pagrix_map(GtkWidget *widget);
void gtk_pagrix_screen_changed(GtkWidget *widget, GdkScreen *previous);
void gtk_pagrix_size_request(GtkWidget *widget, GtkRequisition *req);
void gtk_pagrix_size_allocate(GtkWidget *widget, GtkAllocation *allocation);
gint gtk_pagrix_expose(GtkWidget *widget, GdkEventExpose *event);
void gtk_pagrix_add(GtkContainer *container, GtkWidget *widget);
void gtk_pagrix_remove(GtkContainer *container, GtkWidget *widget);
void gtk_pagrix_forall(GtkContainer *container, gboolean include_internals, GtkCallback callback,
                       gpointer data);
gboolean gtk_pagrix_focus(GtkWidget *widget, GtkDirectionType direction);

void gtk_pagrix_class_init(GtkPagrixClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  GtkContainerClass *container_class = GTK_CONTAINER_CLASS(klass);

  // Standard output unless the application chose a debug file already
  // (with -dfile: before its first widget): its choice stays.
  if (__WZL_DEBUG_FILE == nullptr) __WZL_DEBUG_FILE = stdout;
  parent_class = GTK_CONTAINER_CLASS(gtk_type_class(GTK_TYPE_CONTAINER));

  GtkType type = GTK_CLASS_TYPE(object_class);
  for (int i = 0; i < GTK_PAGRIX_ANCHOR_VISITED; i++)
    GTK_PAGRIX_SIGNALS[i] =
        gtk_signal_new(kRecordSignals[i].name, GTK_RUN_FIRST, type, kRecordSignals[i].offset,
                       gtk_marshal_NONE__POINTER, GTK_TYPE_NONE, 1, GTK_TYPE_POINTER);
  GTK_PAGRIX_SIGNALS[GTK_PAGRIX_ANCHOR_VISITED] = gtk_signal_new(
      "anchor_visited", GTK_RUN_LAST, type, GTK_SIGNAL_OFFSET(GtkPagrixClass, anchor_visited),
      marshal_INT__POINTER_POINTER, GTK_TYPE_INT, 2, GTK_TYPE_POINTER, GTK_TYPE_POINTER);

  object_class->destroy = gtk_pagrix_destroy;
  widget_class->map = gtk_pagrix_map;
  widget_class->screen_changed = gtk_pagrix_screen_changed;
  widget_class->size_request = gtk_pagrix_size_request;
  widget_class->size_allocate = gtk_pagrix_size_allocate;
  widget_class->expose_event = gtk_pagrix_expose;
  widget_class->style_set = gtk_pagrix_style_set;
  widget_class->focus = gtk_pagrix_focus;
  container_class->add = gtk_pagrix_add;
  container_class->remove = gtk_pagrix_remove;
  container_class->forall = gtk_pagrix_forall;
}

void gtk_pagrix_init(GtkPagrix *html) {
  GtkWidget *widget = GTK_WIDGET(html);
  gtk_widget_set_has_window(widget, FALSE);
  gtk_pagrix_resource_init(html);
  html->reparse = html->reformat = html->redisplay = html->free_images = 0;
  html->children = nullptr;
  html->style_bg = html->style_fg = 0;
  html->bottom_shadow_gc = html->top_shadow_gc = html->highlight_gc = nullptr;
  html->highlight_pixel = 0;
  widget->allocation.width = kDefaultWidth;
  widget->allocation.height = kDefaultHeight;
  html->initialized = 0;
  html->freeze_count = 0;
  make_children(html);
  gtk_pagrix_source(html, kEmptyDocument);
  html->freeze_count = 1;
}

/* ----------------------------------------------------- the slots */

void gtk_pagrix_map(GtkWidget *widget) {
  vorla_return_if_fail(widget != NULL);
  GtkPagrix *html = GTK_PAGRIX(widget);
  if (vorla::destroyed(GTK_OBJECT(html))) return;
  PagrixHold hold(html);  // the layout may blend images, and tell of it
  GTK_WIDGET_SET_FLAGS(widget, GTK_MAPPED);
  GTK_WIDGET_CLASS(parent_class)->map(widget);
  map_if_needed(html->work_area);
  CheckGC(html);
  // The scrollbar's width counts whether it is shown or not, as in every
  // other computation of the work area.
  CreateHTMLWidget(html);
  CheckScrollBars(html);
  map_if_needed(html->vsb);
  map_if_needed(html->hsb);
  ForEachFrameChild(
      html,
      [](GtkWidget *child, gpointer data) {
        WorkAreaAttach(GTK_PAGRIX(data), child);
        map_if_needed(child);
      },
      html);
  for (GList *l = html->children; l; l = l->next) map_if_needed(GTK_WIDGET(l->data));
  Layout(html);
  run_put_off(html);
}

// A cursor shows only on the display it was made on: a widget moved to
// another display makes its anchor cursor again there, one of the same
// shape, or the built-in one for a cursor made from pictures.
void move_anchor_cursor(GtkPagrix *html) {
  GdkDisplay *display = gtk_widget_get_display(GTK_WIDGET(html));
  GdkCursor *old = html->anchor_cursor;
  if (!old || gdk_cursor_get_display(old) == display) return;
  GdkCursorType type = gdk_cursor_get_cursor_type(old);
  html->anchor_cursor = type == GDK_CURSOR_IS_PIXMAP ? MakeAnchorCursor(html)
                                                     : gdk_cursor_new_for_display(display, type);
  gdk_cursor_unref(old);
}

}  // namespace

void RenewColorContext(GtkPagrix *html) {
  GtkWidget *widget = GTK_WIDGET(html);
  VorlaColorContext *old = html->xcc;
  std::vector<guint32 *> pixels = {&html->imagemap_fg};
  for (const DefaultColor &c : kDefaultColors) {
    pixels.push_back(&(html->*c.value));
    pixels.push_back(&(html->*c.saved));
  }
  // A pixel the old colormap cannot hold names no colour of it.
  std::vector<bool> known(pixels.size(), old != nullptr);
  std::vector<GdkColor> colors(pixels.size());
  if (old) {
    const GdkVisual *visual = old->visual;
    const bool mapped =
        visual->type != GDK_VISUAL_TRUE_COLOR && visual->type != GDK_VISUAL_DIRECT_COLOR;
    for (size_t i = 0; i < pixels.size(); i++) {
      if (mapped && *pixels[i] >= guint32(visual->colormap_size)) {
        known[i] = false;
        continue;
      }
      colors[i] = {*pixels[i], 0, 0, 0};
      vorla_color_context_query_color(old, &colors[i]);
    }
  }
  html->xcc =
      vorla_color_context_new(gtk_widget_get_visual(widget), gtk_widget_get_colormap(widget));
  for (PagrixWidgetImage *image = html->images; image; image = image->next) image->xcc = html->xcc;
  for (size_t i = 0; i < pixels.size(); i++) {
    if (!known[i]) continue;
    guint16 r = colors[i].red >> 8, g = colors[i].green >> 8, b = colors[i].blue >> 8;
    unsigned long pixel = 0;
    int got = 0;
    wrap_gdk_cc_get_pixels(0, html->xcc, &r, &g, &b, 1, nullptr, &pixel, &got);
    *pixels[i] = guint32(pixel);
  }
  // Given back last: on the same colormap the colours keep their cells.
  if (old) vorla_color_context_free(old);
}

namespace {

// The widget's colours are pixels of its colour context's colormap: the
// anchors' defaults are made when the widget is, on the default screen. A
// widget put on another screen takes every colour over to that screen's
// colormap by its red, green and blue, with a colour context made for it;
// its images are made again with that context.
void gtk_pagrix_screen_changed(GtkWidget *widget, GdkScreen *previous) {
  if (GTK_WIDGET_CLASS(parent_class)->screen_changed)
    GTK_WIDGET_CLASS(parent_class)->screen_changed(widget, previous);
  GtkPagrix *html = GTK_PAGRIX(widget);
  if (!vorla::destroyed(GTK_OBJECT(html))) move_anchor_cursor(html);
  // A font serves the display it was loaded on only: on another display
  // the document is formatted again (once the widget is shown there) with
  // fonts of that display's cache, as when it was first realized.
  if (html->initialized && previous &&
      gdk_screen_get_display(previous) != gtk_widget_get_display(widget))
    html->reformat = 1;
  // A drawing context serves the screen it was made on only: the map makes
  // the widget's own again on its window there.
  for (GdkGC **gc : {&html->gc, &html->body_gc}) vorla::clear(*gc, g_object_unref);
  // The display left may be closed before the widget is shown again: the
  // work area's realize makes the shadows' and the highlight's again, so a
  // work area without a window lets go of them (one reparented keeps its
  // window and them).
  if (html->work_area && !GTK_WIDGET_REALIZED(html->work_area))
    for (GdkGC **gc : {&html->bottom_shadow_gc, &html->top_shadow_gc, &html->highlight_gc})
      vorla::clear(*gc, g_object_unref);
  if (vorla::destroyed(GTK_OBJECT(html))) return;
  // The images of a document left take the colour context with them: the
  // colours still are pixels of the screen left, read with a context made
  // there for them.
  if (!html->xcc && previous && previous != gtk_widget_get_screen(widget)) {
    GdkColormap *colormap = gdk_screen_get_default_colormap(previous);
    html->xcc = vorla_color_context_new(gdk_colormap_get_visual(colormap), colormap);
  }
  if (!html->xcc || gdk_colormap_get_screen(html->xcc->colormap) == gtk_widget_get_screen(widget))
    return;
  RenewColorContext(html);
  // A pixmap serves the screen it was made on only: the images are made
  // again here from their data (a body image over the background colour
  // taken over just now); those without it are loaded again.
  if (html->images && !_PagrixRemakeImagePixmaps(html)) html->free_images = html->reformat = 1;
}

void gtk_pagrix_size_request(GtkWidget *widget, GtkRequisition *req) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(req != NULL);
  GtkPagrix *html = GTK_PAGRIX(widget);
  GtkRequisition child = {0, 0}, hreq = {0, 0}, vreq = {0, 0};
  req->width = req->height = 0;
  if (html->work_area && GTK_WIDGET_VISIBLE(html->work_area)) {
    gtk_widget_size_request(html->work_area, &child);
    req->width = child.width;
    req->height = child.height;
  }
  if (html->hsb) gtk_widget_size_request(html->hsb, &hreq);
  if (html->vsb) gtk_widget_size_request(html->vsb, &vreq);
  req->width = MAX(req->width, hreq.width);
  req->height = MAX(req->height, vreq.height);
  gint border = GTK_CONTAINER(widget)->border_width;
  req->width += 2 * border + vreq.width;
  req->height += 2 * border + hreq.height;
}

void gtk_pagrix_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
  GtkPagrix *html = GTK_PAGRIX(widget);
  if (vorla::destroyed(GTK_OBJECT(html))) {
    widget->allocation = *allocation;
    return;
  }
  PagrixHold hold(html);  // the layout may blend images, and tell of it
  bool moved = widget->allocation.x != allocation->x || widget->allocation.y != allocation->y;
  widget->allocation = *allocation;
  Resize(html);
  if (PagrixDestroyed(html)) return;
  // The widget has no window: its children are placed in its parent's,
  // so they follow when it moves.
  if (moved && !html->in_layout) CheckScrollBars(html);
  // GTK 2 allocates a child only through its parent: form controls whose
  // size request was queued again get their size and place here.
  if (html->forms && GTK_WIDGET_REALIZED(widget)) {
    FormFollowSizes(html);
    if (PagrixDestroyed(html)) return;
    FormScroll(html);
  }
  run_put_off(html);
}

// GTK 2's scrollbars have no window of their own: the exposes of the
// widget's window are passed on to every child.
gint gtk_pagrix_expose(GtkWidget *widget, GdkEventExpose *event) {
  GtkPagrix *html = GTK_PAGRIX(widget);
  for (GtkWidget *child : {html->vsb, html->hsb, html->work_area})
    if (child) gtk_container_propagate_expose(GTK_CONTAINER(widget), child, event);
  for (GList *l = html->children; l; l = l->next)
    gtk_container_propagate_expose(GTK_CONTAINER(widget), GTK_WIDGET(l->data), event);
  return FALSE;
}

void gtk_pagrix_add(GtkContainer *container, GtkWidget *widget) {
  if (vorla::destroyed(GTK_OBJECT(container))) return;
  gtk_pagrix_manage(container, widget);
  GtkPagrix *html = GTK_PAGRIX(container);
  html->children = g_list_append(html->children, widget);
}

void gtk_pagrix_remove(GtkContainer *container, GtkWidget *widget) {
  GtkPagrix *html = GTK_PAGRIX(container);
  GList *link = g_list_find(html->children, widget);
  // A frame's child that its application destroys.
  if (!link) {
    ReleaseFrameChild(html, widget);
    return;
  }
  gtk_widget_unparent(widget);
  html->children = g_list_delete_link(html->children, link);
  if (GTK_WIDGET_VISIBLE(GTK_WIDGET(container))) gtk_widget_queue_resize(GTK_WIDGET(container));
}

void gtk_pagrix_forall(GtkContainer *container, gboolean include_internals, GtkCallback callback,
                       gpointer data) {
  vorla_return_if_fail(container != NULL);
  // The check's text as the widget's users know it.
  if (!GTK_IS_PAGRIX(container)) {
    vorla_check_failed("GTK_IS_PAGRIX (container)");
    return;
  }
  vorla_return_if_fail(callback != NULL);
  GtkPagrix *html = GTK_PAGRIX(container);
  if (include_internals) {
    for (GtkWidget *child : {html->vsb, html->hsb, html->work_area})
      if (child) callback(child, data);
    // GTK 2 unmaps, unrealizes, desensitizes and focuses through the
    // internal children: the frames' children and the form controls are
    // visited with them.
    ForEachFrameChild(html, callback, data);
    ForEachFormControl(html, callback, data);
  }
  for (GList *l = html->children; l;) {
    GList *next = l->next;  // the callback may remove the child
    callback(GTK_WIDGET(l->data), data);
    l = next;
  }
}

void append_child(GtkWidget *child, gpointer list) {
  *static_cast<GList **>(list) = g_list_prepend(*static_cast<GList **>(list), child);
}

// Tab and Shift+Tab go through the document, its frames and its form
// controls in the order the document gives them; GTK 2 would order them
// by where they stand, and a control lower on its line or in a taller
// cell would come out of turn. The scrollbars come last.
gboolean gtk_pagrix_focus(GtkWidget *widget, GtkDirectionType direction) {
  GtkWidgetClass *parent = GTK_WIDGET_CLASS(parent_class);
  if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD)
    return parent->focus(widget, direction);
  GtkPagrix *html = GTK_PAGRIX(widget);
  GtkContainer *container = GTK_CONTAINER(widget);
  GList *chain = nullptr;
  gtk_container_forall(container, append_child, &chain);
  for (GtkWidget *bar : {html->vsb, html->hsb})
    if (bar) chain = g_list_prepend(g_list_remove(chain, bar), bar);
  chain = g_list_reverse(chain);
  // A focus handler may destroy the widget.
  g_object_ref(widget);
  gtk_container_set_focus_chain(container, chain);
  g_list_free(chain);
  gboolean moved = parent->focus(widget, direction);
  gtk_container_unset_focus_chain(container);
  g_object_unref(widget);
  return moved;
}

guint32 default_pixel(GtkPagrix *html, const char *name) {
  GdkColor c;
  if (!gdk_color_parse(name, &c)) return 0;
  _PagrixCheckXCC(html);
  guint16 r = c.red >> 8, g = c.green >> 8, b = c.blue >> 8;
  unsigned long pixel = 0;
  int got = 0;
  wrap_gdk_cc_get_pixels(0, html->xcc, &r, &g, &b, 1, nullptr, &pixel, &got);
  return guint32(pixel);
}

}  // namespace

PagrixHold::PagrixHold(GtkPagrix *h) : html(h), outer(active_holds), destroyed(PagrixDestroyed(h)) {
  g_object_ref(h);
  active_holds = this;
}

PagrixHold::~PagrixHold() {
  active_holds = outer;
  bool last = true;
  for (PagrixHold *r = outer; r && last; r = r->outer) last = r->html != html;
  // The release the destroy put off, now that the work is over.
  if (destroyed && last) gtk_pagrix_destroy(GTK_OBJECT(html));
  g_object_unref(html);
}

bool PagrixDestroyed(GtkPagrix *html) {
  for (PagrixHold *r = active_holds; r; r = r->outer)
    if (r->html == html) return r->destroyed;
  return false;
}

bool PagrixGone(GtkPagrix *html) {
  return vorla::destroyed(GTK_OBJECT(html)) || PagrixDestroyed(html);
}

/* --------------------------------------------------- shared helpers */

void DestroyManagedChild(GtkWidget *child) {
  g_object_ref(child);
  gtk_widget_hide(child);
  if (child->parent) gtk_widget_unparent(child);
  gtk_widget_set_parent_window(child, nullptr);
  gtk_widget_destroy(child);
  g_object_unref(child);
}

gboolean _PagrixHasHandler(GtkPagrix *html, int signal) {
  return g_signal_has_handler_pending(html, GTK_PAGRIX_SIGNALS[signal], 0, FALSE);
}

void CheckGC(GtkPagrix *html) {
  GtkWidget *widget = GTK_WIDGET(html);
  if (!GTK_WIDGET_REALIZED(widget) || !widget->window) return;
  if (!html->gc) {
    GdkGCValues values;
    values.foreground.pixel = html->style_fg;
    values.background.pixel = html->style_bg;
    values.function = GDK_COPY;
    html->gc = gdk_gc_new_with_values(
        widget->window, &values,
        GdkGCValuesMask(GDK_GC_FOREGROUND | GDK_GC_BACKGROUND | GDK_GC_FUNCTION));
    _PagrixRecomputeColors(html);
  }
  if (html->allow_body_images && !html->body_gc) {
    html->body_gc = gdk_gc_new(widget->window);
    gdk_gc_copy(html->body_gc, html->gc);
  }
}

void FreeExpendable(GtkPagrix *html, bool free_images) {
  // The formatter makes both stores even for a document without anchors
  // (one entry more than counted), so they go whatever the counts say.
  vorla::clear(html->anchors, free);
  vorla::clear(html->named_anchors, free);
  _PagrixFreeImagemaps(html);
  html->image_maps = nullptr;
  if (free_images) {
    _PagrixFreeAllImages(html);
    html->body_image = nullptr;
    html->images = nullptr;
    html->delayed_creation = 0;
    html->alpha_info = nullptr;
  } else {
    _PagrixDetachImages(html);
  }
  _PagrixFreeColors(html);
}

void ResetState(GtkPagrix *html, bool free_images) {
  html->anchors = nullptr;
  html->named_anchors = nullptr;
  html->num_anchors = html->num_named_anchors = html->num_anchor_elements = 0;
  // The anchor under the pointer goes with its document, and so does the
  // anchor cursor it showed.
  if (html->current_anchor && html->work_area && html->work_area->window)
    gdk_window_set_cursor(html->work_area->window, nullptr);
  html->current_anchor = nullptr;
  html->highlighted_element = nullptr;
  html->selected_element = nullptr;
  html->armed_anchor = nullptr;
  html->press_x = html->press_y = 0;
  html->press_time = 0;
  html->scroll_x = html->scroll_y = 0;
  html->formatted_width = html->formatted_height = 1;
  html->paint_start = html->paint_end = nullptr;
  html->paint_x = html->paint_y = html->paint_width = html->paint_height = 0;
  html->top_line = 0;
  restore_default_colors(html, kAllDefaultColors);
  html->image_maps = nullptr;
  if (free_images) {
    html->body_image = nullptr;
    html->images = nullptr;
    vorla::clear(html->body_image_url, free);
    html->alpha_info = nullptr;
  }
}

void FreeShownImages(GtkPagrix *html) {
  html->reformat = html->free_images = 1;
  update(html);
}

void ReplaceDocument(GtkPagrix *html, const char *text, int length) {
  // The same pointer, NULL included: an empty document emptied again.
  if (text == html->value) return;
  // Nothing changes only when the copy would be the current text: the
  // start of the current text alone is a new, shorter document.
  if (text && html->source && length > 0 && strncmp(html->source, text, size_t(length)) == 0 &&
      strnlen(html->source, size_t(length) + 1) <= size_t(length))
    return;
  // The new text may be a part of the widget's own (PagrixTextGetSource):
  // it is copied before the old one goes. A length past the text's end
  // takes the whole text, in a block the size of the text rather than of
  // the length (which may be anything up to INT_MAX).
  char *new_source = text && length > 0 ? my_strndup(text, strnlen(text, size_t(length))) : nullptr;
  // Asked for by a handler the formatter called, or one told of a frame
  // going: the replacement runs when the stages in hand are done.
  CycleRun *formatting = run_in_hand(html);
  if (formatting) {
    free(formatting->replacement);
    formatting->replacement = new_source;
    formatting->replace = true;
    return;
  }
  CycleRun run(html);
  replace_now(html, new_source);
  finish_cycle(run);
}

// The image colour limit: at most what the display shows, 256 at most.
void CheckMaxColorSetting(GtkPagrix *html) {
  _PagrixCheckXCC(html);
  int limit = html->xcc->num_colors > 256 ? 256 : html->xcc->num_colors;
  // Below 0 (written into the record) is as wrong as too many.
  if (html->max_image_colors > limit || html->max_image_colors < 0) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "CheckMaxColorSetting",
                    "Bad value for PagrixNmaxImageColors: %i colors selected while display only\n"
                    "    supports %i colors. Reset to %i",
                    html->max_image_colors, limit, limit);
    html->max_image_colors = limit;
  }
  if (html->max_image_colors == 0) html->max_image_colors = limit;
}

void CheckPLCIntervals(GtkPagrix *html) {
  GtkWidget *widget = GTK_WIDGET(html);
  int initial = html->plc_current_delay, min = html->plc_min_delay, max = html->plc_max_delay;
  bool corrected = false;
  if (min <= 0) {
    __PagrixWarning(widget, __FILE__, __LINE__, "CheckPLCIntervals",
                    "Invalid value for PagrixNprogressiveMinimumDelay (%i)\n    Reset to %i", min,
                    kMinDelay);
    min = kMinDelay;
  }
  if (initial < min) {
    int fixed = min > 249 ? delay_times(min, 50) : kInitialDelay;
    __PagrixWarning(widget, __FILE__, __LINE__, "CheckPLCIntervals",
                    "Invalid value for PagrixNprogressiveInitialDelay (%i).\n    Set to %i",
                    initial, fixed);
    initial = fixed;
    corrected = true;
  }
  if (max <= min) {
    int fixed = min > 1000 ? delay_times(min, 100) : kMaxDelay;
    __PagrixWarning(widget, __FILE__, __LINE__, "CheckPLCIntervals",
                    "PagrixNprogressiveMaximumDelay (%i) less than "
                    "PagrixNprogressiveMinimumDelay (%i).\n    Set to %i",
                    max, min, fixed);
    max = fixed;
  }
  if (max <= initial && !corrected) {
    __PagrixWarning(widget, __FILE__, __LINE__, "CheckPLCIntervals",
                    "PagrixNprogressiveMaximumDelay (%i) smaller than "
                    "PagrixNprogressiveInitialDelay (%i).\n    Reset to default values",
                    max, initial);
    initial = kInitialDelay;
    min = kMinDelay;
    max = kMaxDelay;
  }
  html->plc_delay = html->plc_current_delay = initial;
  html->plc_min_delay = min;
  html->plc_max_delay = max;
}

/* ------------------------------------------------- the public calls */

VORLA_DEFINE_TYPE(gtk_pagrix_get_type, GtkPagrix, GtkPagrixClass, GTK_TYPE_CONTAINER,
                  gtk_pagrix_class_init, gtk_pagrix_init)

GtkWidget *gtk_pagrix_new(void) { return GTK_WIDGET(gtk_type_new(gtk_pagrix_get_type())); }

// Also called by applications on a widget in use: the texts and the
// cursor it replaces are released, and the child widgets and the text,
// which instance set-up makes after it, stay.
void gtk_pagrix_resource_init(GtkPagrix *html) {
  if (PagrixGone(html)) return;
  vorla::replace_copy(html->mime_type, "text/html");
  vorla::replace_copy(html->font_charset, "iso8859-1");
  vorla::replace_copy(html->font_family, "adobe-times-normal-*");
  vorla::replace_copy(html->font_family_fixed, "adobe-courier-normal-*");
  vorla::replace_copy(html->font_sizes, "14,8,24,18,14,12,10,8");
  vorla::replace_copy(html->font_sizes_fixed, "12,8");
  vorla::replace_copy(html->uncompress_command, "gzip -d");
  html->event_proc = nullptr;
  html->scroll_x = html->scroll_y = 0;
  html->needs_hsb = html->needs_vsb = 0;
  html->alignment = 2;
  vorla::clear(html->anchor_cursor, gdk_cursor_unref);
  html->anchor_display_cursor = 1;
  html->anchor_buttons = 1;
  html->anchor_fg = default_pixel(html, "blue1");
  html->anchor_visited_fg = default_pixel(html, "red");
  html->anchor_target_fg = default_pixel(html, "blue1");
  html->anchor_activated_fg = default_pixel(html, "red");
  html->anchor_activated_bg = default_pixel(html, "white");
  html->highlight_on_enter = 1;
  html->anchor_line = 0x4a;
  html->anchor_visited_line = 0x4a;
  html->anchor_target_line = 0x4c;
  html->anchor_underline_type = 1;
  html->anchor_visited_underline_type = 1;
  html->anchor_target_underline_type = 3;
  html->image_proc = nullptr;
  html->gif_proc = nullptr;
  html->allow_images = 1;
  html->max_image_colors = 0;
  html->screen_gamma = 2.2f;
  html->progressive_read_proc = nullptr;
  html->progressive_end_proc = nullptr;
  html->plc_delay = 250;
  html->plc_current_delay = 250;
  html->plc_min_delay = 5;
  html->plc_max_delay = 1000;
  html->perfect_colors = 0;
  html->margin_height = 20;
  html->margin_width = 20;
  html->string_direction = 1;
  html->strict_checking = 0;
  html->enable_outlining = 0;
  html->top_line = 0;
  html->bad_html_warnings = 1;
  html->allow_body_colors = 1;
  html->allow_body_images = 1;
  html->allow_color_switching = 1;
  html->allow_font_switching = 1;
  html->allow_form_coloring = 1;
  html->imagemap_fg = default_pixel(html, "White");
  html->imagemap_draw = 0;
  html->repeat_delay = 25;
  html->freeze_animations = 0;
  html->dithering = 4;
  html->palette = nullptr;
  html->def_body_image_url = nullptr;
  html->alpha_processing = 1;
  html->rgb_conv_mode = 1;
  html->client_data = nullptr;
  html->debug_disable_warnings = html->debug_full_output = 0;
  html->debug_save_clipmasks = html->debug_no_loop_count = 0;
  html->debug_prefix = nullptr;
  html->debug_levels = 0;
}

void gtk_pagrix_manage(GtkContainer *container, GtkWidget *widget) {
  vorla_return_if_fail(container != NULL);
  vorla_return_if_fail(widget != NULL);
  GtkWidget *parent = GTK_WIDGET(container);
  // A widget destroyed but still held takes no child: nothing would let
  // go of it.
  if (GTK_IS_PAGRIX(parent) && vorla::destroyed(GTK_OBJECT(parent))) return;
  gtk_widget_set_parent(widget, parent);
  if (GTK_WIDGET_REALIZED(parent) && !GTK_WIDGET_REALIZED(widget)) gtk_widget_realize(widget);
  // GTK 2 maps only widgets that are shown.
  if (GTK_WIDGET_MAPPED(parent) && GTK_WIDGET_VISIBLE(widget) && !GTK_WIDGET_MAPPED(widget))
    gtk_widget_map(widget);
  if (GTK_WIDGET_VISIBLE(parent) && GTK_WIDGET_VISIBLE(widget)) gtk_widget_queue_resize(parent);
}

void gtk_pagrix_set_geometry(GtkWidget *widget, int x, int y, int width, int height) {
  // Within what the 16-bit fields of a GTK 1.2 allocation hold: clamped,
  // never wrapped.
  GtkAllocation a = {pagrix_clamp_s16(x), pagrix_clamp_s16(y), pagrix_clamp16(width),
                     pagrix_clamp16(height)};
  gtk_widget_size_allocate(widget, &a);
}

void gtk_pagrix_destroy(GtkObject *object) {
  GtkPagrix *html = GTK_PAGRIX(object);
  // Destroyed by a handler that work of the widget's own called: the work
  // still holds the document, and stops after the handler; the release
  // comes when it is over.
  bool held = false;
  for (PagrixHold *r = active_holds; r; r = r->outer)
    if (r->html == html) held = r->destroyed = true;
  if (held) {
    PagrixCountFormatRun(html);
    return;
  }
  // From here on the widget takes no call: one held past its destroy
  // would make again what is released below, for nobody to see.
  vorla::first_destroy(object);
  // GTK 2 runs destroy twice (gtk_object_destroy, then the last unref):
  // every field released here is cleared, so a second run finds nothing
  // left to release. The loads end first: ending one updates the
  // elements of the copies of its image, which the format below frees.
  _PagrixKillPLCCycler(html);
  _PagrixFreeEventDatabase(html, html);
  html->elements = _PagrixparseHTML(html, html->elements, nullptr, nullptr);
  _PagrixFormatObjects(html, html);
  _PagrixFreeForm(html, html->forms);
  html->forms = nullptr;
  FreeExpendable(html, true);
  // A handler of the pointer's signals may have destroyed the widget: what
  // its event handler does after the emission finds no element left.
  ResetState(html, true);
  vorla::clear(html->xcc, vorla_color_context_free);
  if (html->frames) _PagrixDestroyFrames(html, html->nframes);
  html->nframes = 0;
  ReleaseKeptFrames(html);
  if (html->default_font) _PagrixUnloadFonts(html);
  vorla::clear(html->anchor_cursor, gdk_cursor_unref);
  for (GdkGC **gc : {&html->gc, &html->body_gc, &html->bottom_shadow_gc, &html->top_shadow_gc,
                     &html->highlight_gc})
    vorla::clear(*gc, g_object_unref);
  for (char **text :
       {&html->mime_type, &html->font_charset, &html->font_family, &html->font_family_fixed,
        &html->font_sizes, &html->font_sizes_fixed, &html->uncompress_command})
    vorla::clear(*text, g_free);
  if (html->value == html->source) html->value = nullptr;
  vorla::clear(html->value, free);
  vorla::clear(html->source, free);
  vorla::clear(html->body_image_url, free);
  // The container's own destroy visits only the added children: the
  // internal ones are let go here.
  vorla::clear(html->work_area, gtk_widget_unparent);
  vorla::clear(html->hsb, gtk_widget_unparent);
  vorla::clear(html->vsb, gtk_widget_unparent);
  // Another scrollbar may share an adjustment and outlive the widget.
  for (GtkAdjustment *adj : {html->hadj, html->vadj})
    if (adj)
      g_signal_handlers_disconnect_matched(adj, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, html);
  vorla::clear(html->hadj, g_object_unref);
  vorla::clear(html->vadj, g_object_unref);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void gtk_pagrix_source(GtkPagrix *html, const char *text) {
  if (PagrixGone(html)) return;
  bool changed;
  if (text == nullptr || html->source == nullptr)
    changed = text != html->source;
  else
    changed = strcmp(text, html->source) != 0;
  char *old_source = html->source, *old_value = html->value;
  if (changed) html->source = text ? __wzl_strdup(text, __FILE__, __LINE__) : nullptr;
  html->value = html->source;
  // After initialization value is a block of its own (the text the
  // caller first gave); it goes when a new text arrives.
  if (old_value && old_value != old_source && old_value != html->source) free(old_value);
  if (changed) free(old_source);
  html->reparse = changed;
  if (html->initialized) update(html);
}

void gtk_pagrix_freeze(GtkPagrix *html) { html->freeze_count++; }

void gtk_pagrix_thaw(GtkPagrix *html) {
  if (PagrixGone(html)) return;
  if (html->freeze_count == 0) return;
  if (--html->freeze_count == 0) update(html);
}

/* -------------------------------------------------------- the settings */

void gtk_pagrix_set_string_direction(GtkPagrix *html, int direction) {
  if (PagrixGone(html)) return;
  if (direction == int(gint8(html->string_direction))) return;
  html->string_direction = guint8(direction);
  html->reparse = html->reformat = 1;
  update(html);
}

void gtk_pagrix_set_alignment(GtkPagrix *html, int alignment) {
  if (PagrixGone(html)) return;
  if (html->enable_outlining) {
    html->default_halign = PAGRIX_ALIGN_JUSTIFY;
  } else {
    switch (alignment) {
      case 0: html->default_halign = PAGRIX_ALIGN_RIGHT; break;
      case 1: html->default_halign = PAGRIX_ALIGN_CENTER; break;
      case 2: html->default_halign = PAGRIX_ALIGN_LEFT; break;
      default:
        html->default_halign = html->string_direction ? PAGRIX_ALIGN_LEFT : PAGRIX_ALIGN_RIGHT;
        break;
    }
    html->alignment = guint8(alignment);
  }
  html->reparse = html->reformat = 1;
  update(html);
}

void gtk_pagrix_set_outline(GtkPagrix *html, int outline) {
  if (PagrixGone(html)) return;
  html->enable_outlining = guint8(outline);
  html->reformat = 1;
  update(html);
}

void gtk_pagrix_set_font_familty(GtkPagrix *html, char *family, char *sizes) {
  if (PagrixGone(html)) return;
  vorla::replace_copy(html->font_family, family);
  vorla::replace_copy(html->font_sizes, sizes);
  font_step(html);
}

void gtk_pagrix_set_font_familty_fixed(GtkPagrix *html, char *family, char *sizes) {
  if (PagrixGone(html)) return;
  vorla::replace_copy(html->font_family_fixed, family);
  vorla::replace_copy(html->font_sizes_fixed, sizes);
  font_step(html);
}

void gtk_pagrix_set_font_charset(GtkPagrix *html, char *charset) {
  if (PagrixGone(html)) return;
  vorla::replace_copy(html->font_charset, charset);
  font_step(html);
}

void gtk_pagrix_set_allow_body_colors(GtkPagrix *html, int allow) {
  if (PagrixGone(html)) return;
  if (allow == int(gint8(html->allow_body_colors))) return;
  html->allow_body_colors = guint8(allow);
  // The defaults are saved by the first update: before it the colours
  // are the widget's own, with nothing to go back to.
  if (html->initialized) restore_default_colors(html, kBodyColors);
  html->reformat = 1;
  update(html);
}

void gtk_pagrix_set_colors(GtkPagrix *html) {
  if (PagrixGone(html)) return;
  _PagrixRecomputeColors(html);
  html->reformat = 1;
  update(html);
}

void gtk_pagrix_set_hilight_on_enter(GtkPagrix *html, int highlight) {
  if (PagrixGone(html)) return;
  // The anchor it forgets is drawn as normal: nothing would take its
  // highlight away once the pointer left it.
  UnhighlightAnchor(html);
  html->highlight_on_enter = guint8(highlight);
}

void gtk_pagrix_set_anchor_underline_type(GtkPagrix *html, int type) {
  if (PagrixGone(html)) return;
  set_underline(html, type, &html->anchor_underline_type, &html->anchor_line);
}

void gtk_pagrix_set_anchor_visited_underline_type(GtkPagrix *html, int type) {
  if (PagrixGone(html)) return;
  set_underline(html, type, &html->anchor_visited_underline_type, &html->anchor_visited_line);
}

void gtk_pagrix_set_anchor_target_underline_type(GtkPagrix *html, int type) {
  if (PagrixGone(html)) return;
  set_underline(html, type, &html->anchor_target_underline_type, &html->anchor_target_line);
}

void gtk_pagrix_set_allow_color_switching(GtkPagrix *html, int allow) {
  if (PagrixGone(html)) return;
  switch_reformat(html, &html->allow_color_switching, allow);
}

void gtk_pagrix_set_allow_font_switching(GtkPagrix *html, int allow) {
  if (PagrixGone(html)) return;
  switch_reformat(html, &html->allow_font_switching, allow);
}

void gtk_pagrix_set_dithering(GtkPagrix *html, unsigned int mode) {
  if (PagrixGone(html)) return;
  unsigned int old = html->dithering;
  if (mode == old) return;
  // Stored first: the palette builds the fast tables for modes 1 and 2.
  html->dithering = guint8(mode);
  if (old == 4 || mode == 4) {
    // A new context, which the images take (they are made again with it)
    // and which holds the colours the widget keeps.
    RenewColorContext(html);
    if (html->images) html->free_images = 1;
    _PagrixCheckXCC(html);
    if (mode != 4) _PagrixAddPalette(html);
  } else if (mode == 1 || mode == 2) {
    _PagrixCheckXCC(html);
    vorla_color_context_init_dither(html->xcc);
  } else if (html->xcc) {
    vorla_color_context_free_dither(html->xcc);
  }
  html->reformat = 1;
  update(html);
}

void gtk_pagrix_set_max_image_colors(GtkPagrix *html, unsigned int count) {
  if (PagrixGone(html)) return;
  int old = html->max_image_colors;
  // A count an int cannot hold is more than any display shows.
  int wanted = count > unsigned(G_MAXINT) ? G_MAXINT : int(count);
  html->max_image_colors = wanted;
  CheckMaxColorSetting(html);
  // A reformat asked for by another setting stays asked for; images that
  // need their colours again add the release of the images.
  if (html->reformat && (html->free_images || _PagrixImagesNeedColors(html, wanted, old)))
    html->reformat = html->free_images = 1;
  update(html);
}

void gtk_pagrix_set_allow_images(GtkPagrix *html, int allow) {
  if (PagrixGone(html)) return;
  if (allow == int(gint8(html->allow_images))) return;
  html->allow_images = guint8(allow);
  html->free_images = html->reformat = 1;
  update(html);
}

void gtk_pagrix_set_plc_intervals(GtkPagrix *html, int min, int max, int initial) {
  if (PagrixGone(html)) return;
  if (min == html->plc_min_delay && max == html->plc_max_delay &&
      initial == html->plc_current_delay)
    return;
  html->plc_min_delay = min;
  html->plc_max_delay = max;
  html->plc_delay = html->plc_current_delay = initial;
  CheckPLCIntervals(html);
}

void gtk_pagrix_set_def_body_image_url(GtkPagrix *, char *) {}

void gtk_pagrix_set_anchor_buttons(GtkPagrix *html, int buttons) {
  if (PagrixGone(html)) return;
  if (buttons == int(gint8(html->anchor_buttons))) return;
  html->anchor_buttons = guint8(buttons);
  html->redisplay = 1;
  update(html);
}

void gtk_pagrix_set_anchor_cursor(GtkPagrix *html, GdkCursor *cursor, int display) {
  if (PagrixGone(html)) {
    // Handed over all the same: the widget that went lets it go at once.
    if (display && cursor && cursor != html->anchor_cursor) gdk_cursor_unref(cursor);
    return;
  }
  html->anchor_display_cursor = guint8(display);
  if (display) {
    if (html->anchor_cursor != cursor) vorla::clear(html->anchor_cursor, gdk_cursor_unref);
    html->anchor_cursor = cursor;
  } else {
    vorla::clear(html->anchor_cursor, gdk_cursor_unref);
  }
  // The pointer resting on an anchor shows the new cursor (or the
  // default one) at once.
  if (html->current_anchor && html->work_area && html->work_area->window)
    gdk_window_set_cursor(html->work_area->window, html->anchor_cursor);
}

void gtk_pagrix_set_topline(GtkPagrix *html, int line) {
  if (PagrixGone(html)) return;
  html->top_line = line;
  PagrixHold hold(html);  // a handler of the adjustment may destroy the widget
  ScrollToLine(html, unsigned(line));
  if (PagrixDestroyed(html)) return;
  html->redisplay = 1;
  update(html);
}

int gtk_pagrix_get_topline(GtkPagrix *html) { return html->top_line; }

void gtk_pagrix_set_freeze_animations(GtkPagrix *html, int freeze) {
  if (PagrixGone(html)) return;
  if (freeze == int(gint8(html->freeze_animations))) return;
  html->freeze_animations = guint8(freeze);
  _PagrixRestartAnimations(html);
}

void gtk_pagrix_set_screen_gamma(GtkPagrix *html, float gamma) { html->screen_gamma = gamma; }

void gtk_pagrix_set_image_procs(GtkPagrix *html, PagrixImageProc image_proc,
                                PagrixDecodeGIFProc gif_proc, PagrixProgressiveReadProc read_proc,
                                PagrixProgressiveEndProc end_proc) {
  if (PagrixGone(html)) return;
  html->image_proc = image_proc;
  html->gif_proc = gif_proc;
  html->progressive_read_proc = read_proc;
  html->progressive_end_proc = end_proc;
}

void gtk_pagrix_set_event_proc(GtkPagrix *html, PagrixEventProc proc) { html->event_proc = proc; }

void gtk_pagrix_set_perfect_colors(GtkPagrix *html, int perfect) {
  if (PagrixGone(html)) return;
  html->perfect_colors = guint8(perfect);
}

void gtk_pagrix_set_uncompress_command(GtkPagrix *html, char *command) {
  if (PagrixGone(html)) return;
  vorla::replace_copy(html->uncompress_command, command);
}

void gtk_pagrix_set_strict_checking(GtkPagrix *html, int strict) {
  if (PagrixGone(html)) return;
  html->strict_checking = guint8(strict);
}

void gtk_pagrix_set_bad_html_warnings(GtkPagrix *html, int warnings) {
  if (PagrixGone(html)) return;
  html->bad_html_warnings = guint8(warnings);
}

void gtk_pagrix_set_allow_form_coloring(GtkPagrix *html, int allow) {
  if (PagrixGone(html)) return;
  html->allow_form_coloring = guint8(allow);
}

void gtk_pagrix_set_imagemap_draw(GtkPagrix *html, int draw) { html->imagemap_draw = guint8(draw); }

void gtk_pagrix_set_mime_type(GtkPagrix *html, char *type) {
  if (PagrixGone(html)) return;
  vorla::replace_copy(html->mime_type, type);
}

void gtk_pagrix_set_alpha_processing(GtkPagrix *html, int alpha) {
  if (PagrixGone(html)) return;
  html->alpha_processing = guint8(alpha);
}

void gtk_pagrix_set_rgb_conv_mode(GtkPagrix *html, int mode) { html->rgb_conv_mode = guint8(mode); }
