// GtkPagrix: the widget class, its fifteen signals, its construction with
// the work area and the two scrollbars, the container methods, the default
// settings and the document cycle that parses and formats its text.
//
// The widget has no window of its own; the document is painted into the
// work area's window. GTK 2's scrollbars draw into their parent's window,
// so the widget passes exposes on to its children, and the work area is
// painted outside expose, so it is not double-buffered.

#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <utility>

#include "gtk-pagrix.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-fonts.h"
#include "pagrix-format.h"
#include "pagrix-modules.h"
#include "pagrix-private.h"
#include "vorla-check.h"
#include "vorla-color-context.h"
#include "vorla-destroy.h"
#include "vorla-type-register.h"

guint GTK_PAGRIX_SIGNALS[GTK_PAGRIX_LAST_SIGNAL];

namespace {

GtkContainerClass *parent_class = nullptr;

const int kDefaultWidth = 200, kDefaultHeight = 200;
const int kWorkAreaSize = 40;
const char *const kEmptyDocument = "<body></body>";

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

void parse_source(GtkPagrix *html) {
  guint8 in_layout = html->in_layout;
  html->elements = _PagrixparseHTML(html, html->elements, html->source, html);
  html->in_layout = in_layout;
}

// The document's resources that a new format makes again.
void free_expendable(GtkPagrix *html, bool free_images) {
  // The formatter makes both stores even for a document without anchors
  // (one entry more than counted), so they go whatever the counts say.
  free(html->anchors);
  html->anchors = nullptr;
  free(html->named_anchors);
  html->named_anchors = nullptr;
  _PagrixFreeImagemaps(html);
  html->image_maps = nullptr;
  if (free_images) {
    PagrixImageFreeAllImages(GTK_WIDGET(html));
    html->body_image = nullptr;
    html->images = nullptr;
    html->delayed_creation = 0;
    html->alpha_info = nullptr;
  }
  _PagrixFreeColors(html);
}

void reset_state(GtkPagrix *html, bool free_images) {
  html->anchors = nullptr;
  html->named_anchors = nullptr;
  html->num_anchors = html->num_named_anchors = html->num_anchor_elements = 0;
  html->current_anchor = nullptr;
  html->highlighted_element = nullptr;
  html->selected_element = nullptr;
  html->armed_anchor = nullptr;
  html->scroll_x = html->scroll_y = 0;
  html->formatted_width = html->formatted_height = 1;
  html->paint_start = html->paint_end = nullptr;
  html->paint_x = html->paint_y = html->paint_width = html->paint_height = 0;
  html->top_line = 0;
  html->body_fg = html->def_body_fg;
  html->body_bg = html->def_body_bg;
  html->anchor_fg = html->def_anchor_fg;
  html->anchor_target_fg = html->def_anchor_target_fg;
  html->anchor_visited_fg = html->def_anchor_visited_fg;
  html->anchor_activated_fg = html->def_anchor_activated_fg;
  html->anchor_activated_bg = html->def_anchor_activated_bg;
  html->image_maps = nullptr;
  if (free_images) {
    html->body_image = nullptr;
    html->images = nullptr;
    free(html->body_image_url);
    html->body_image_url = nullptr;
    html->alpha_info = nullptr;
  }
}

void set_work_area_background(GtkPagrix *html) {
  if (html->work_area && html->work_area->window) {
    GdkColor bg = {html->body_bg, 0, 0, 0};
    gdk_window_set_background(html->work_area->window, &bg);
  }
}

// The image colour limit: at most what the display shows, 256 at most.
void check_max_color_setting(GtkPagrix *html) {
  _PagrixCheckXCC(html);
  int limit = html->xcc->num_colors > 256 ? 256 : html->xcc->num_colors;
  if (html->max_image_colors > limit) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "CheckMaxColorSetting",
                    "Bad value for PagrixNmaxImageColors: %i colors selected while display only\n"
                    "    supports %i colors. Reset to %i",
                    html->max_image_colors, limit, limit);
    html->max_image_colors = limit;
  }
  if (html->max_image_colors == 0) html->max_image_colors = limit;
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
  html->in_layout = 0;
  html->body_fg = guint32(widget->style->fg[GTK_STATE_NORMAL].pixel);
  html->body_bg = guint32(widget->style->bg[GTK_STATE_NORMAL].pixel);
  html->def_body_fg = html->body_fg;
  html->def_body_bg = html->body_bg;
  html->def_anchor_fg = html->anchor_fg;
  html->def_anchor_target_fg = html->anchor_target_fg;
  html->def_anchor_visited_fg = html->anchor_visited_fg;
  html->def_anchor_activated_fg = html->anchor_activated_fg;
  html->def_anchor_activated_bg = html->anchor_activated_bg;
  const char *type = html->mime_type ? html->mime_type : "";
  if (!g_ascii_strcasecmp(type, "text/html") || !g_ascii_strcasecmp(type, "text/html-perfect"))
    html->is_html = 1;
  else if (!g_ascii_strcasecmp(type, "text/plain") || !g_ascii_strncasecmp(type, "image/", 6))
    html->is_html = 0;
  html->need_tracking = (html->anchor_cursor || html->highlight_on_enter) ? 1 : 0;
  check_max_color_setting(html);
  html->default_font = _PagrixSelectFontCache(html, TRUE);
  if (widget->allocation.width == 0)
    widget->allocation.width = gint16(2 * html->margin_width + 20 * 16);
  if (widget->allocation.height == 0)
    widget->allocation.height = gint16((html->default_font ? html->default_font->line_height : 0) +
                                       2 * html->margin_height);
  html->work_width = pagrix_clamp16(widget->allocation.width - html->margin_width);
  html->work_height = pagrix_clamp16(widget->allocation.height);
  if (html->source) {
    // The widget's own copy: value stays the text the caller handed over.
    html->source = __wzl_strdup(html->source, __FILE__, __LINE__);
    parse_source(html);
    _PagrixFormatObjects(html, html);
  }
  if (html->dithering != 4) _PagrixAddPalette(html);
}

void reparse(GtkPagrix *html) {
  _PagrixFreeEventDatabase(html, html);
  _PagrixFreeForm(html, html->forms);
  html->forms = nullptr;
  parse_source(html);
  html->top_line = 0;
  html->reformat = html->redisplay = html->free_images = 1;
}

void reformat(GtkPagrix *html) {
  if (html->in_layout) return;
  GtkWidget *widget = GTK_WIDGET(html);
  if (html->gc && html->work_area->window)
    gdk_window_clear_area(html->work_area->window, 0, 0, widget->allocation.width,
                          widget->allocation.height);
  _PagrixFreeForm(html, html->forms);
  html->forms = nullptr;
  free_expendable(html, html->free_images != 0);
  reset_state(html, html->free_images != 0);
  set_work_area_background(html);
  _PagrixRecomputeColors(html);
  _PagrixFormatObjects(html, html);
  html->free_images = 0;
  html->redisplay = 1;
}

void update(GtkPagrix *html) {
  if (html->freeze_count != 0) return;
  if (!html->initialized) {
    html->initialized = 1;
    initialize(html);
  }
  if (html->reparse) reparse(html);
  if (html->reformat) reformat(html);
  if (html->redisplay) gtk_widget_queue_draw(GTK_WIDGET(html));
  html->reparse = html->reformat = html->redisplay = html->free_images = 0;
}

/* --------------------------------------------- work area and scrollbars */

// The scrollbars' requested sizes, and where the work area and the
// scrollbars go in the widget's allocation.
void place_children(GtkPagrix *html) {
  GtkWidget *widget = GTK_WIDGET(html);
  GtkAllocation a = widget->allocation;
  GtkRequisition hreq = {0, 0}, vreq = {0, 0};
  if (html->hsb) gtk_widget_get_child_requisition(html->hsb, &hreq);
  if (html->vsb) gtk_widget_get_child_requisition(html->vsb, &vreq);
  int vsb_w = vreq.width < a.width ? vreq.width : 15;
  int hsb_h = hreq.height < a.height ? hreq.height : 15;
  GtkAllocation work = {a.x, a.y, MAX(a.width - vsb_w, 1), MAX(a.height - hsb_h, 1)};
  if (html->work_area) gtk_widget_size_allocate(html->work_area, &work);
  if (html->vsb) {
    GtkAllocation v = {a.x + work.width, a.y, vsb_w, work.height};
    gtk_widget_size_allocate(html->vsb, &v);
  }
  if (html->hsb) {
    GtkAllocation h = {a.x, a.y + work.height, work.width, hsb_h};
    gtk_widget_size_allocate(html->hsb, &h);
  }
}

void work_area_realize(GtkWidget *work_area, gpointer data) {
  GtkPagrix *html = GTK_PAGRIX(data);
  GtkStyle *style = work_area->style;
  html->style_bg = guint32(style->bg[GTK_STATE_NORMAL].pixel);
  html->style_fg = guint32(style->fg[GTK_STATE_NORMAL].pixel);
  auto copy_gc = [&](GdkGC *from) {
    GdkGC *gc = gdk_gc_new(work_area->window);
    gdk_gc_copy(gc, from);
    return gc;
  };
  html->bottom_shadow_gc = copy_gc(style->dark_gc[GTK_STATE_NORMAL]);
  html->top_shadow_gc = copy_gc(style->light_gc[GTK_STATE_NORMAL]);
  html->highlight_gc = copy_gc(style->bg_gc[GTK_STATE_PRELIGHT]);
  html->highlight_pixel = guint32(style->bg[GTK_STATE_PRELIGHT].pixel);
  gtk_pagrix_thaw(html);
}

gboolean work_area_expose(GtkWidget *, GdkEventExpose *, gpointer) {
  // Painting of the formatted list hangs here.
  return FALSE;
}

// Pointer and focus events of the work area; anchor tracking takes them.
gboolean work_area_pointer(GtkWidget *, GdkEvent *, gpointer) { return FALSE; }
gboolean work_area_crossing(GtkWidget *, GdkEvent *, gpointer) { return TRUE; }
void scrolled(GtkAdjustment *, gpointer) {}

GtkAdjustment *new_adjustment() {
  GtkAdjustment *adj = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0));
  // The widget keeps its own reference: the scrollbar is not its only user.
  g_object_ref_sink(adj);
  return adj;
}

void make_children(GtkPagrix *html) {
  GtkContainer *container = GTK_CONTAINER(html);
  if (!html->work_area) {
    GtkWidget *w = gtk_drawing_area_new();
    gtk_widget_set_size_request(w, kWorkAreaSize, kWorkAreaSize);
    gtk_widget_set_double_buffered(w, FALSE);
    html->work_area = w;
    gtk_pagrix_manage(container, w);
    gtk_signal_connect(GTK_OBJECT(w), "realize", GTK_SIGNAL_FUNC(work_area_realize), html);
    gtk_signal_connect(GTK_OBJECT(w), "expose_event", GTK_SIGNAL_FUNC(work_area_expose), html);
    gtk_signal_connect(GTK_OBJECT(w), "motion_notify_event", GTK_SIGNAL_FUNC(work_area_pointer),
                       html);
    for (const char *name :
         {"focus_in_event", "focus_out_event", "leave_notify_event", "enter_notify_event"})
      gtk_signal_connect(GTK_OBJECT(w), name, GTK_SIGNAL_FUNC(work_area_crossing), html);
    gtk_signal_connect(GTK_OBJECT(w), "button_press_event", GTK_SIGNAL_FUNC(work_area_pointer),
                       html);
    gtk_signal_connect(GTK_OBJECT(w), "button_release_event", GTK_SIGNAL_FUNC(work_area_pointer),
                       html);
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
    gtk_signal_connect(GTK_OBJECT(html->hadj), "value_changed", GTK_SIGNAL_FUNC(scrolled), html);
  }
  if (!html->vsb) {
    html->vadj = new_adjustment();
    html->vsb = gtk_vscrollbar_new(html->vadj);
    gtk_pagrix_manage(container, html->vsb);
    gtk_widget_show(html->vsb);
    gtk_signal_connect(GTK_OBJECT(html->vadj), "value_changed", GTK_SIGNAL_FUNC(scrolled), html);
  }
}

void map_if_needed(GtkWidget *child) {
  if (child && GTK_WIDGET_VISIBLE(child) && !GTK_WIDGET_MAPPED(child)) gtk_widget_map(child);
}

/* ----------------------------------------------------------- the class */

void gtk_pagrix_map(GtkWidget *widget);
void gtk_pagrix_size_request(GtkWidget *widget, GtkRequisition *req);
void gtk_pagrix_size_allocate(GtkWidget *widget, GtkAllocation *allocation);
gint gtk_pagrix_expose(GtkWidget *widget, GdkEventExpose *event);
void gtk_pagrix_add(GtkContainer *container, GtkWidget *widget);
void gtk_pagrix_remove(GtkContainer *container, GtkWidget *widget);
void gtk_pagrix_forall(GtkContainer *container, gboolean include_internals, GtkCallback callback,
                       gpointer data);

void gtk_pagrix_class_init(GtkPagrixClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  GtkContainerClass *container_class = GTK_CONTAINER_CLASS(klass);

  __WZL_DEBUG_FILE = stdout;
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
  widget_class->size_request = gtk_pagrix_size_request;
  widget_class->size_allocate = gtk_pagrix_size_allocate;
  widget_class->expose_event = gtk_pagrix_expose;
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
  GTK_WIDGET_SET_FLAGS(widget, GTK_MAPPED);
  GTK_WIDGET_CLASS(parent_class)->map(widget);
  map_if_needed(html->work_area);
  CheckGC(html);
  html->work_height = pagrix_clamp16(widget->allocation.height);
  int vsb_width = html->vsb ? html->vsb->allocation.width : 0;
  html->work_width = pagrix_clamp16(widget->allocation.width - html->margin_width - vsb_width);
  place_children(html);
  map_if_needed(html->vsb);
  map_if_needed(html->hsb);
  for (GList *l = html->children; l; l = l->next) map_if_needed(GTK_WIDGET(l->data));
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
  widget->allocation = *allocation;
  GtkPagrix *html = GTK_PAGRIX(widget);
  if (!html->in_layout) place_children(html);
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
  gtk_pagrix_manage(container, widget);
  GtkPagrix *html = GTK_PAGRIX(container);
  html->children = g_list_append(html->children, widget);
}

void gtk_pagrix_remove(GtkContainer *container, GtkWidget *widget) {
  GtkPagrix *html = GTK_PAGRIX(container);
  GList *link = g_list_find(html->children, widget);
  if (!link) return;
  gtk_widget_unparent(widget);
  html->children = g_list_delete_link(html->children, link);
  if (GTK_WIDGET_VISIBLE(GTK_WIDGET(container))) gtk_widget_queue_resize(GTK_WIDGET(container));
}

void gtk_pagrix_forall(GtkContainer *container, gboolean include_internals, GtkCallback callback,
                       gpointer data) {
  vorla_return_if_fail(container != NULL);
  vorla_return_if_fail(GTK_IS_PAGRIX(container));
  vorla_return_if_fail(callback != NULL);
  GtkPagrix *html = GTK_PAGRIX(container);
  if (include_internals)
    for (GtkWidget *child : {html->vsb, html->hsb, html->work_area})
      if (child) callback(child, data);
  for (GList *l = html->children; l;) {
    GList *next = l->next;  // the callback may remove the child
    callback(GTK_WIDGET(l->data), data);
    l = next;
  }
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

/* --------------------------------------------------- shared helpers */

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

/* ------------------------------------------------- the public calls */

VORLA_DEFINE_TYPE(gtk_pagrix_get_type, GtkPagrix, GtkPagrixClass, GTK_TYPE_CONTAINER,
                  gtk_pagrix_class_init, gtk_pagrix_init)

GtkWidget *gtk_pagrix_new(void) { return GTK_WIDGET(gtk_type_new(gtk_pagrix_get_type())); }

void gtk_pagrix_resource_init(GtkPagrix *html) {
  html->mime_type = g_strdup("text/html");
  html->font_charset = g_strdup("iso8859-1");
  html->font_family = g_strdup("adobe-times-normal-*");
  html->font_family_fixed = g_strdup("adobe-courier-normal-*");
  html->font_sizes = g_strdup("14,8,24,18,14,12,10,8");
  html->font_sizes_fixed = g_strdup("12,8");
  html->uncompress_command = g_strdup("gzip -d");
  html->event_proc = nullptr;
  html->scroll_x = html->scroll_y = 0;
  html->needs_hsb = html->needs_vsb = 0;
  html->alignment = 2;
  html->anchor_cursor = nullptr;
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
  html->hsb = html->vsb = nullptr;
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
  html->value = nullptr;
  html->work_area = nullptr;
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
  gtk_widget_set_parent(widget, parent);
  if (GTK_WIDGET_REALIZED(parent) && !GTK_WIDGET_REALIZED(widget)) gtk_widget_realize(widget);
  if (GTK_WIDGET_MAPPED(parent) && !GTK_WIDGET_MAPPED(widget)) gtk_widget_map(widget);
  if (GTK_WIDGET_VISIBLE(parent) && GTK_WIDGET_VISIBLE(widget)) gtk_widget_queue_resize(parent);
}

void gtk_pagrix_set_geometry(GtkWidget *widget, int x, int y, int width, int height) {
  // Within what the 16-bit fields of a GTK 1.2 allocation hold: clamped,
  // never wrapped.
  auto position = [](int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; };
  GtkAllocation a = {position(x), position(y), pagrix_clamp16(width), pagrix_clamp16(height)};
  gtk_widget_size_allocate(widget, &a);
}

void gtk_pagrix_destroy(GtkObject *object) {
  GtkPagrix *html = GTK_PAGRIX(object);
  // GTK 2 runs destroy twice (gtk_object_destroy, then the last unref):
  // every field released here is cleared, so a second run finds nothing
  // left to release.
  _PagrixFreeEventDatabase(html, html);
  html->elements = _PagrixparseHTML(html, html->elements, nullptr, nullptr);
  _PagrixFormatObjects(html, html);
  _PagrixFreeForm(html, html->forms);
  html->forms = nullptr;
  free_expendable(html, true);
  vorla::clear(html->xcc, vorla_color_context_free);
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
  vorla::clear(html->hadj, g_object_unref);
  vorla::clear(html->vadj, g_object_unref);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void gtk_pagrix_source(GtkPagrix *html, const char *text) {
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
  if (html->freeze_count == 0) return;
  if (--html->freeze_count == 0) update(html);
}
