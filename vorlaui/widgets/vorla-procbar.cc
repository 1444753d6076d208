// The process bar: segments drawn into a backing pixmap of the drawing
// area's size, which every expose copies back.

#include "vorla-procbar.h"

#include <stdio.h>

#include <vector>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-type-register.h"
#include "widgets/vorla-time-source.h"

namespace {

constexpr gint kNoTimer = -1;

// The checks every function but get_type and new makes first, in each
// function so that the message names it. Their texts, with the blank
// before the parenthesis, are the system's.
// clang-format off
#define CHECK_PROC_BAR(pb)                        \
  vorla_return_if_fail(pb != NULL);               \
  vorla_return_if_fail(VORLA_IS_PROC_BAR (pb))
// clang-format on
constexpr size_t kColourTextSize = 5120;

GtkHBoxClass *parent_class = nullptr;

// The colours the bar allocated last, and their colormap: on a screen
// with a colormap its cells are shared by the screen's clients, and each
// allocation holds one, so the bar gives back those it no longer shows.
struct Allocated {
  GdkColormap *colormap = nullptr;
  std::vector<GdkColor> colours;

  void free() {
    if (colormap && !colours.empty())
      gdk_colormap_free_colors(colormap, colours.data(), gint(colours.size()));
    colours.clear();
    vorla::clear(colormap, g_object_unref);
  }
  ~Allocated() { free(); }
};

constexpr char kAllocatedKey[] = "vorla-proc-bar-allocated";

// Made with the bar, gone with its last reference.
Allocated *allocated_of(VorlaProcBar *pb) {
  return static_cast<Allocated *>(g_object_get_data(G_OBJECT(pb), kAllocatedKey));
}

void delete_allocated(gpointer a) { delete static_cast<Allocated *>(a); }

// A bar made by type alone has no record: it allocated nothing.
void free_colours(VorlaProcBar *pb) {
  if (Allocated *a = allocated_of(pb)) a->free();
}

void allocate_colours(VorlaProcBar *pb) {
  Allocated *a = allocated_of(pb);
  a->free();
  GdkColormap *colormap = gdk_drawable_get_colormap(pb->bar->window);
  a->colormap = GDK_COLORMAP(g_object_ref(colormap));
  for (gint i = 0; i < pb->n; ++i)
    if (gdk_color_alloc(colormap, &pb->colors[i])) a->colours.push_back(pb->colors[i]);
  pb->colors_allocated = TRUE;
}

// Segment i is as long as its share of the sum; the last one takes what
// the truncation of the others left. The sum is kept in 64 bits: cut to
// 32, a large total would draw nothing or shares above the whole bar.
void draw_values(VorlaProcBar *pb, const guint *values) {
  GtkWidget *bar = pb->bar;
  gint width = bar->allocation.width, height = bar->allocation.height;
  gint length = pb->vertical ? height : width;
  guint64 sum = 0;
  for (gint i = 1; i <= pb->n; ++i) sum += values[i];
  if (!GTK_WIDGET_REALIZED(bar) || !pb->backing || sum == 0) return;

  GdkGC *gc = gdk_gc_new(bar->window);
  gint p = 0;
  for (gint i = 0; i < pb->n; ++i) {
    gint len = i < pb->n - 1 ? gint(length * (double(values[i + 1]) / double(sum))) : length - p;
    gdk_gc_set_foreground(gc, &pb->colors[i]);
    if (pb->vertical)
      gdk_draw_rectangle(pb->backing, gc, TRUE, 0, height - p - len, width, len);
    else
      gdk_draw_rectangle(pb->backing, gc, TRUE, p, 0, len, height);
    p += len;
  }
  gdk_draw_drawable(bar->window, gc, pb->backing, 0, 0, 0, 0, width, height);
  g_object_unref(gc);
}

gint bar_configure(GtkWidget *bar, GdkEventConfigure *, VorlaProcBar *pb) {
  allocate_colours(pb);
  if (pb->backing) g_object_unref(pb->backing);
  pb->backing = gdk_pixmap_new(bar->window, MAX(bar->allocation.width, 1),
                               MAX(bar->allocation.height, 1), -1);
  gdk_draw_rectangle(pb->backing, bar->style->black_gc, TRUE, 0, 0, bar->allocation.width,
                     bar->allocation.height);
  draw_values(pb, pb->values);
  return TRUE;
}

// The picture was made for the window that goes; the configure of the
// next realization makes one for the new window.
void bar_unrealize(GtkWidget *, VorlaProcBar *pb) {
  vorla::clear(pb->backing, g_object_unref);
  free_colours(pb);
}

gint bar_expose(GtkWidget *bar, GdkEventExpose *event, VorlaProcBar *pb) {
  if (pb->backing)
    gdk_draw_drawable(bar->window, bar->style->black_gc, pb->backing, event->area.x, event->area.y,
                      event->area.x, event->area.y, event->area.width, event->area.height);
  return TRUE;
}

// After the first request the bar asks for the size it has, so that the
// box never shrinks it.
void bar_size_request(GtkWidget *bar, GtkRequisition *requisition, VorlaProcBar *pb) {
  if (!pb->first_request) {
    requisition->width = bar->allocation.width;
    requisition->height = bar->allocation.height;
  }
  pb->first_request = FALSE;
}

// A bar made by type alone holds 0, which names no timer either.
void remove_timer(VorlaProcBar *pb) {
  if (pb->timeout_id == kNoTimer || pb->timeout_id == 0) return;
  guint id = guint(pb->timeout_id);
  pb->timeout_id = kNoTimer;
  vorla::time_source().remove_timeout(id);
}

gboolean tick(gpointer data) {
  VorlaProcBar *pb = VORLA_PROC_BAR(data);
  gint running = pb->timeout_id;
  // The callback may stop, restart or destroy the bar.
  g_object_ref(pb);
  gint again = pb->callback ? pb->callback(pb->callback_data) : FALSE;
  // A timer that ends by its callback's answer is gone: forget its id, so
  // that a later stop does not remove it again.
  if (!again && pb->timeout_id == running) pb->timeout_id = kNoTimer;
  g_object_unref(pb);
  return again;
}

void vorla_proc_bar_class_init(VorlaProcBarClass *klass);

}  // namespace

VORLA_DEFINE_TYPE(vorla_proc_bar_get_type, VorlaProcBar, VorlaProcBarClass, GTK_TYPE_HBOX,
                  vorla_proc_bar_class_init, nullptr)

namespace {

void vorla_proc_bar_destroy(GtkObject *object);
void vorla_proc_bar_finalize(GObject *object);

void vorla_proc_bar_class_init(VorlaProcBarClass *klass) {
  parent_class = static_cast<GtkHBoxClass *>(gtk_type_class(GTK_TYPE_HBOX));
  GTK_OBJECT_CLASS(klass)->destroy = vorla_proc_bar_destroy;
  G_OBJECT_CLASS(klass)->finalize = vorla_proc_bar_finalize;
}

// GTK 2 may run destroy twice; the second run finds no timer and no
// picture.
void vorla_proc_bar_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_PROC_BAR(object));
  VorlaProcBar *pb = VORLA_PROC_BAR(object);
  // Marks the bar as shut down: a start whose first call back destroyed
  // it looks for the mark.
  vorla::first_destroy(object);
  remove_timer(pb);
  vorla::clear(pb->backing, g_object_unref);
  free_colours(pb);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
  // The box's destroy took its children: a caller holding the bar on
  // finds no drawing area to draw on or allocate colours for.
  pb->bar = pb->frame = pb->label = nullptr;
}

void vorla_proc_bar_finalize(GObject *o) {
  CHECK_PROC_BAR(o);
  g_free(VORLA_PROC_BAR(o)->values);
  G_OBJECT_CLASS(parent_class)->finalize(o);
}

}  // namespace

GtkWidget *vorla_proc_bar_new(GtkWidget *label, gint n, GdkColor *colors, gint (*cb)(gpointer)) {
  VorlaProcBar *pb = VORLA_PROC_BAR(gtk_type_new(vorla_proc_bar_get_type()));
  pb->callback = cb;
  pb->callback_data = nullptr;
  pb->n = n;
  pb->colors = colors;
  pb->vertical = 0;
  pb->timeout_id = kNoTimer;
  pb->first_request = TRUE;
  pb->colors_allocated = FALSE;
  pb->values = g_new0(guint, MAX(n, 0) + 1);
  g_object_set_data_full(G_OBJECT(pb), kAllocatedKey, new Allocated, delete_allocated);

  pb->bar = gtk_drawing_area_new();
  pb->frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(pb->frame), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(pb->frame), pb->bar);
  pb->backing = nullptr;

  pb->label = label;
  if (label) {
    gtk_box_pack_start(GTK_BOX(pb), label, FALSE, TRUE, 0);
    gtk_widget_show(label);
  }

  gtk_widget_set_events(pb->bar, gtk_widget_get_events(pb->bar) | GDK_EXPOSURE_MASK);
  gtk_signal_connect(GTK_OBJECT(pb->bar), "expose_event", GTK_SIGNAL_FUNC(bar_expose), pb);
  gtk_signal_connect(GTK_OBJECT(pb->bar), "configure_event", GTK_SIGNAL_FUNC(bar_configure), pb);
  gtk_signal_connect(GTK_OBJECT(pb->bar), "unrealize", GTK_SIGNAL_FUNC(bar_unrealize), pb);
  gtk_signal_connect(GTK_OBJECT(pb->bar), "size_request", GTK_SIGNAL_FUNC(bar_size_request), pb);

  gtk_box_pack_start_defaults(GTK_BOX(pb), pb->frame);
  gtk_widget_show(pb->frame);
  gtk_widget_show(pb->bar);
  return GTK_WIDGET(pb);
}

void vorla_proc_bar_set_values(VorlaProcBar *pb, guint *val) {
  CHECK_PROC_BAR(pb);
  // A bar made by type alone has no segments and keeps no values.
  if (!pb->values) return;
  for (gint i = 0; i <= pb->n; ++i) pb->values[i] = val[i];
  if (pb->bar && GTK_WIDGET_REALIZED(pb->bar)) draw_values(pb, pb->values);
}

void vorla_proc_bar_start(VorlaProcBar *pb, gint gtime, gpointer data) {
  CHECK_PROC_BAR(pb);
  remove_timer(pb);
  if (!pb->callback) return;
  // The first call back may destroy the bar, as a tick's may: a bar that
  // is gone gets no timer.
  g_object_ref(pb);
  pb->callback(data);
  if (!vorla::destroyed(GTK_OBJECT(pb))) {
    // A start the first call back made comes before this one's timer:
    // the bar keeps one timer, this start's, and no lost one runs on.
    remove_timer(pb);
    pb->callback_data = data;
    pb->timeout_id = gint(vorla::time_source().add_timeout(guint(gtime), tick, pb));
  }
  g_object_unref(pb);
}

void vorla_proc_bar_stop(VorlaProcBar *pb) {
  CHECK_PROC_BAR(pb);
  remove_timer(pb);
}

void vorla_proc_bar_update(VorlaProcBar *pb, GdkColor *colors) {
  CHECK_PROC_BAR(pb);
  for (gint i = 0; i < pb->n; ++i) {
    char text[kColourTextSize];
    snprintf(text, sizeof text, "#%04x%04x%04x", colors[i].red, colors[i].green, colors[i].blue);
    gdk_color_parse(text, &pb->colors[i]);
  }
  // Without a window the colours wait for the first configure.
  if (pb->bar && pb->bar->window) allocate_colours(pb);
}

void vorla_proc_bar_set_orient(VorlaProcBar *pb, gboolean vertical) {
  CHECK_PROC_BAR(pb);
  pb->vertical = unsigned(vertical) & 1u;
}
