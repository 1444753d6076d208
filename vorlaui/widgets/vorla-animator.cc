// The animator: frames in a doubly linked list, composed one at a time
// over a saved copy of the parent's background and copied into the
// parent's window; one timeout per shown frame moves playback on.

#include "vorla-animator.h"

#include <string.h>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-screen-copy.h"
#include "vorla-type-register.h"
#include "widgets/vorla-time-source.h"

struct VorlaAnimatorFrame {
  GdkPixmap *pixmap;
  GdkBitmap *mask;  // NULL when the picture is opaque
  gint width, height;
  gint x_offset, y_offset;  // inside the drawing area
  guint32 interval;         // milliseconds
  VorlaAnimatorFrame *prev, *next;
};

struct _VorlaAnimatorPrivate {
  guint timeout_id;
  GdkRectangle area;  // where frames are drawn, in the parent window
  GdkPixmap *offscreen;
  GdkPixmap *background;
  // The parent's style (one reference) and state that background shows.
  GtkStyle *background_style;
  GtkStateType background_state;
  VorlaAnimatorFrame *first_frame, *last_frame, *current_frame;
};

namespace {

GtkWidgetClass *parent_class = nullptr;
// The longest side an X pixmap can have.
constexpr gint kLongestPictureSide = 32767;

// Where a move of num frames (already turned by the playback direction)
// from frame current ends, as the loop type says.
struct Step {
  guint target;
  gint direction;  // the new playback direction; 0 leaves it
  bool stops;      // playback ends here
};

Step step(guint n, guint current, gint64 num, bool along_direction, int loop) {
  gint64 target = gint64(current) + num;
  if (target >= 0 && target < gint64(n)) return {guint(target), 0, false};
  gint64 frames = n, cur = current;
  switch (loop) {
    case VORLA_ANIMATOR_LOOP_NONE: return {num > 0 ? n - 1 : 0, 0, along_direction};
    case VORLA_ANIMATOR_LOOP_RESTART:
      if (num > 0) return {guint((num - (frames - cur)) % frames), 0, false};
      return {guint(frames - (((-num - 1 - cur) % frames) + 1)), 0, false};
    case VORLA_ANIMATOR_LOOP_PING_PONG: {
      // One frame has nowhere to bounce to.
      if (n < 2) return {0, 0, false};
      bool forward = num > 0;
      gint64 d = forward ? num - (frames - (cur + 1)) : -num - cur;
      gint64 q = d / (frames - 1), r = d % (frames - 1);
      bool bounce = forward ? q % 2 == 0 : q % 2 == 1;
      if (bounce) return {guint(frames - 1 - r), -1, false};
      return {guint(r), 1, false};
    }
    default: vorla_fatal("Unknown VorlaAnimatorLoopType %d", int(loop));
  }
}

// A C caller may have stored any number in the loop type; C++ must not
// read it as the enumeration when it is none of its values.
int loop_type_of(const VorlaAnimator *animator) {
  int loop;
  memcpy(&loop, &animator->loop_type, sizeof loop);
  return loop;
}

// A program may hold the animator past its destroy, which let its frames
// go: it takes no new ones, and so never runs a frame timeout again.
bool gone(VorlaAnimator *animator) { return vorla::destroyed(GTK_OBJECT(animator)); }

bool running(const VorlaAnimator *animator) {
  return animator->status == VORLA_ANIMATOR_STATUS_RUNNING;
}

// The size of the drawing area and its composing pictures: the requested
// one, within the sides an X pixmap can have (the server ends a program
// that asks for a longer one).
void requested_size(GtkWidget *widget, gint *width, gint *height) {
  GtkRequisition req;
  gtk_widget_get_child_requisition(widget, &req);
  *width = CLAMP(req.width, 1, kLongestPictureSide);
  *height = CLAMP(req.height, 1, kLongestPictureSide);
}

void free_frames(VorlaAnimator *animator) {
  VorlaAnimatorPrivate *priv = animator->priv;
  VorlaAnimatorFrame *frame = priv->first_frame;
  while (frame) {
    VorlaAnimatorFrame *next = frame->next;
    if (frame->pixmap) g_object_unref(frame->pixmap);
    if (frame->mask) g_object_unref(frame->mask);
    g_free(frame);
    frame = next;
  }
  priv->first_frame = priv->last_frame = priv->current_frame = nullptr;
  animator->num_frames = 0;
  animator->current_frame_number = 0;
}

void free_pictures(VorlaAnimatorPrivate *priv) {
  vorla::clear(priv->offscreen, g_object_unref);
  vorla::clear(priv->background, g_object_unref);
  vorla::clear(priv->background_style, g_object_unref);
}

// The parent's background under the drawing area, as the parent shows it
// in its current state.
void fill_background(VorlaAnimator *animator) {
  GtkWidget *widget = GTK_WIDGET(animator);
  VorlaAnimatorPrivate *priv = animator->priv;
  GtkWidget *parent = widget->parent;
  if (!priv->background || !parent || !GTK_WIDGET_REALIZED(parent)) return;
  GtkStyle *style = parent->style;
  GtkStateType state = GtkStateType(GTK_WIDGET_STATE(parent));
  gint w, h;
  gdk_drawable_get_size(priv->background, &w, &h);
  GdkPixmap *tile = style->bg_pixmap[state];
  if (tile && tile != reinterpret_cast<GdkPixmap *>(GDK_PARENT_RELATIVE)) {
    GdkGC *gc = gdk_gc_new(priv->background);
    gdk_gc_set_fill(gc, GDK_TILED);
    gdk_gc_set_tile(gc, tile);
    gdk_gc_set_ts_origin(gc, -priv->area.x, -priv->area.y);
    gdk_draw_rectangle(priv->background, gc, TRUE, 0, 0, w, h);
    g_object_unref(gc);
  } else {
    gdk_draw_rectangle(priv->background, style->bg_gc[state], TRUE, 0, 0, w, h);
  }
  g_object_ref(style);
  if (priv->background_style) g_object_unref(priv->background_style);
  priv->background_style = style;
  priv->background_state = state;
}

// A new style given to the parent alone (gtk_widget_modify_bg) reaches
// none of the animator's own handlers: the background is filled again
// when it no longer shows the parent's style and state.
void follow_parent(VorlaAnimator *animator) {
  GtkWidget *parent = GTK_WIDGET(animator)->parent;
  VorlaAnimatorPrivate *priv = animator->priv;
  if (parent && (parent->style != priv->background_style ||
                 GtkStateType(GTK_WIDGET_STATE(parent)) != priv->background_state))
    fill_background(animator);
}

// The composing pictures, at the requested size; made once the parent's
// window and style exist, and again when the size changed.
void make_pictures(VorlaAnimator *animator) {
  GtkWidget *widget = GTK_WIDGET(animator);
  VorlaAnimatorPrivate *priv = animator->priv;
  if (!GTK_WIDGET_REALIZED(widget)) return;
  gint w, h;
  requested_size(widget, &w, &h);
  if (priv->offscreen) {
    gint ow, oh;
    gdk_drawable_get_size(priv->offscreen, &ow, &oh);
    if (ow != w || oh != h) free_pictures(priv);
  }
  if (!priv->offscreen) {
    priv->offscreen = gdk_pixmap_new(widget->window, w, h, -1);
    priv->background = gdk_pixmap_new(widget->window, w, h, -1);
  }
  fill_background(animator);
}

void redraw(VorlaAnimator *animator) {
  GtkWidget *widget = GTK_WIDGET(animator);
  if (!GTK_WIDGET_REALIZED(widget)) return;
  if (animator->num_frames)
    gtk_widget_queue_draw(widget);
  else
    gdk_window_clear_area(widget->window, widget->allocation.x, widget->allocation.y,
                          widget->allocation.width, widget->allocation.height);
}

// Composes the part of the drawing area inside rect (parent window
// coordinates) and puts it on the screen.
void draw_area(VorlaAnimator *animator, const GdkRectangle *rect) {
  GtkWidget *widget = GTK_WIDGET(animator);
  VorlaAnimatorPrivate *priv = animator->priv;
  GdkRectangle part;
  if (!gdk_rectangle_intersect(const_cast<GdkRectangle *>(rect), &priv->area, &part)) return;
  VorlaAnimatorFrame *frame = priv->current_frame;
  if (!frame || !priv->offscreen) {
    gdk_window_clear_area(widget->window, part.x, part.y, part.width, part.height);
    gdk_flush();
    return;
  }
  follow_parent(animator);
  int x = part.x - priv->area.x, y = part.y - priv->area.y;
  GdkGC *gc = gdk_gc_new(widget->window);
  gdk_draw_drawable(priv->offscreen, gc, priv->background, x, y, x, y, part.width, part.height);
  // X takes 16-bit positions, and an offset beyond them would wrap into
  // the picture: such a frame goes to the nearest one, which lies off the
  // picture (no side of it is longer than that) as the offset does.
  gint fx = CLAMP(frame->x_offset, G_MINSHORT, G_MAXSHORT);
  gint fy = CLAMP(frame->y_offset, G_MINSHORT, G_MAXSHORT);
  // The image layer rendered the frame for the default screen: on another
  // one the frame is drawn from a copy on the animator's screen.
  vorla::move_pixmap_to_screen(&frame->pixmap, &frame->mask, gdk_imlib_get_colormap(),
                               gtk_widget_get_colormap(widget));
  if (frame->mask) {
    gdk_gc_set_clip_mask(gc, frame->mask);
    gdk_gc_set_clip_origin(gc, fx, fy);
  }
  gdk_draw_drawable(priv->offscreen, gc, frame->pixmap, 0, 0, fx, fy, frame->width, frame->height);
  if (frame->mask) {
    gdk_gc_set_clip_mask(gc, nullptr);
    gdk_gc_set_clip_origin(gc, 0, 0);
  }
  gdk_draw_drawable(widget->window, gc, priv->offscreen, x, y, part.x, part.y, part.width,
                    part.height);
  g_object_unref(gc);
  gdk_flush();
}

gboolean frame_done(gpointer data);

void schedule_next(VorlaAnimator *animator) {
  VorlaAnimatorPrivate *priv = animator->priv;
  vorla::remove_timeout(&priv->timeout_id);
  double ms = priv->current_frame->interval / animator->playback_speed + 0.5;
  // A slow speed may ask for more than a timeout can wait: the frame then
  // stays the longest there is, not what the conversion would leave of it.
  guint wait = ms < double(G_MAXUINT) ? guint(ms) : G_MAXUINT;
  priv->timeout_id = vorla::time_source().add_timeout(wait, frame_done, animator);
}

// Each frame's timeout fires once; the move it makes starts the next one.
gboolean frame_done(gpointer data) {
  VorlaAnimator *animator = VORLA_ANIMATOR(data);
  animator->priv->timeout_id = 0;
  if (running(animator)) vorla_animator_advance(animator, 1);
  return FALSE;
}

void append(VorlaAnimator *animator, VorlaAnimatorFrame *frame) {
  VorlaAnimatorPrivate *priv = animator->priv;
  frame->prev = priv->last_frame;
  frame->next = nullptr;
  if (priv->last_frame)
    priv->last_frame->next = frame;
  else
    priv->first_frame = priv->current_frame = frame;
  priv->last_frame = frame;
  animator->num_frames++;
  if (frame == priv->first_frame) redraw(animator);
}

VorlaAnimatorFrame *new_frame(GdkPixmap *pixmap, GdkBitmap *mask, gint width, gint height,
                              gint x_offset, gint y_offset, guint32 interval) {
  VorlaAnimatorFrame *frame = g_new0(VorlaAnimatorFrame, 1);
  frame->pixmap = pixmap;
  frame->mask = mask;
  frame->width = width;
  frame->height = height;
  frame->x_offset = x_offset;
  frame->y_offset = y_offset;
  frame->interval = interval;
  return frame;
}

// A new pixmap of width x height holding the part of source at x.
GdkPixmap *cut(GdkDrawable *source, gint depth, gint x, gint width, gint height) {
  GdkPixmap *piece = gdk_pixmap_new(source, width, height, depth);
  GdkGC *gc = gdk_gc_new(piece);
  gdk_draw_drawable(piece, gc, source, x, 0, 0, 0, width, height);
  g_object_unref(gc);
  return piece;
}

void vorla_animator_class_init(VorlaAnimatorClass *klass);
void vorla_animator_init(VorlaAnimator *animator);

}  // namespace

VORLA_DEFINE_TYPE(vorla_animator_get_type, VorlaAnimator, VorlaAnimatorClass, GTK_TYPE_WIDGET,
                  vorla_animator_class_init, vorla_animator_init)

namespace {

void vorla_animator_destroy(GtkObject *object);
void vorla_animator_finalize(GObject *object);
void vorla_animator_realize(GtkWidget *widget);
void vorla_animator_size_allocate(GtkWidget *widget, GtkAllocation *allocation);
gint vorla_animator_expose(GtkWidget *widget, GdkEventExpose *event);
void vorla_animator_state_changed(GtkWidget *widget, GtkStateType previous);
void vorla_animator_style_set(GtkWidget *widget, GtkStyle *previous);

void vorla_animator_class_init(VorlaAnimatorClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);

  parent_class = static_cast<GtkWidgetClass *>(gtk_type_class(GTK_TYPE_WIDGET));

  object_class->destroy = vorla_animator_destroy;
  G_OBJECT_CLASS(klass)->finalize = vorla_animator_finalize;

  // GTK 2 allocates a widget before it realizes it, and has no draw slot:
  // the pictures are made at realization, and every drawing is an expose.
  widget_class->realize = vorla_animator_realize;
  widget_class->size_allocate = vorla_animator_size_allocate;
  widget_class->expose_event = vorla_animator_expose;
  widget_class->state_changed = vorla_animator_state_changed;
  widget_class->style_set = vorla_animator_style_set;
}

void vorla_animator_init(VorlaAnimator *animator) {
  gtk_widget_set_has_window(GTK_WIDGET(animator), FALSE);
  animator->num_frames = 0;
  animator->current_frame_number = 0;
  animator->status = VORLA_ANIMATOR_STATUS_STOPPED;
  animator->loop_type = VORLA_ANIMATOR_LOOP_RESTART;
  animator->playback_direction = 1;
  animator->playback_speed = 1.0;
  animator->priv = g_new0(VorlaAnimatorPrivate, 1);
}

// GTK 2 may run destroy twice; the second run finds nothing left.
void vorla_animator_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_ANIMATOR(object));
  VorlaAnimator *animator = VORLA_ANIMATOR(object);
  vorla::first_destroy(object);
  vorla_animator_stop(animator);
  vorla::remove_timeout(&animator->priv->timeout_id);
  free_frames(animator);
  free_pictures(animator->priv);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void vorla_animator_finalize(GObject *object) {
  VorlaAnimator *animator = VORLA_ANIMATOR(object);
  g_free(animator->priv);
  animator->priv = nullptr;
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

void vorla_animator_realize(GtkWidget *widget) {
  parent_class->realize(widget);
  make_pictures(VORLA_ANIMATOR(widget));
}

void vorla_animator_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
  vorla_return_if_fail(widget != NULL);
  vorla_return_if_fail(VORLA_IS_ANIMATOR(widget));
  VorlaAnimator *animator = VORLA_ANIMATOR(widget);
  VorlaAnimatorPrivate *priv = animator->priv;
  bool realized = GTK_WIDGET_REALIZED(widget);
  if (realized)
    gdk_window_clear_area(widget->window, widget->allocation.x, widget->allocation.y,
                          widget->allocation.width, widget->allocation.height);
  widget->allocation = *allocation;
  if (realized)
    gdk_window_clear_area(widget->window, allocation->x, allocation->y, allocation->width,
                          allocation->height);
  gint w, h;
  requested_size(widget, &w, &h);
  priv->area.x = allocation->x + (allocation->width - w) / 2;
  priv->area.y = allocation->y + (allocation->height - h) / 2;
  priv->area.width = w;
  priv->area.height = h;
  make_pictures(animator);
  redraw(animator);
}

gint vorla_animator_expose(GtkWidget *widget, GdkEventExpose *event) {
  vorla_return_val_if_fail(widget != NULL, FALSE);
  vorla_return_val_if_fail(VORLA_IS_ANIMATOR(widget), FALSE);
  if (GTK_WIDGET_DRAWABLE(widget) && GTK_WIDGET_REALIZED(widget))
    draw_area(VORLA_ANIMATOR(widget), &event->area);
  return FALSE;
}

void vorla_animator_state_changed(GtkWidget *widget, GtkStateType) {
  make_pictures(VORLA_ANIMATOR(widget));
}

void vorla_animator_style_set(GtkWidget *widget, GtkStyle *) {
  make_pictures(VORLA_ANIMATOR(widget));
}

}  // namespace

GtkWidget *vorla_animator_new_with_size(guint width, guint height) {
  GtkWidget *widget = GTK_WIDGET(gtk_type_new(vorla_animator_get_type()));
  gtk_widget_set_usize(widget, gint(width), gint(height));
  return widget;
}

void vorla_animator_set_loop_type(VorlaAnimator *animator, VorlaAnimatorLoopType loop_type) {
  vorla_return_if_fail(animator != NULL);
  vorla_return_if_fail(VORLA_IS_ANIMATOR(animator));
  memcpy(&animator->loop_type, &loop_type, sizeof loop_type);
}

VorlaAnimatorLoopType vorla_animator_get_loop_type(VorlaAnimator *animator) {
  vorla_return_val_if_fail(animator != NULL, VORLA_ANIMATOR_LOOP_NONE);
  return animator->loop_type;
}

void vorla_animator_set_playback_direction(VorlaAnimator *animator, gint playback_direction) {
  vorla_return_if_fail(animator != NULL);
  animator->playback_direction = playback_direction;
}

gint vorla_animator_get_playback_direction(VorlaAnimator *animator) {
  vorla_return_val_if_fail(animator != NULL, 0);
  return animator->playback_direction;
}

void vorla_animator_set_playback_speed(VorlaAnimator *animator, gdouble speed) {
  vorla_return_if_fail(animator != NULL);
  vorla_return_if_fail(speed > 0.0);
  animator->playback_speed = speed;
}

gdouble vorla_animator_get_playback_speed(VorlaAnimator *animator) {
  vorla_return_val_if_fail(animator != NULL, -1.0);
  return animator->playback_speed;
}

gboolean vorla_animator_append_frame_from_imlib_at_size(VorlaAnimator *animator,
                                                        GdkImlibImage *image, gint x_offset,
                                                        gint y_offset, guint32 interval,
                                                        guint width, guint height) {
  vorla_return_val_if_fail(animator != NULL, FALSE);
  vorla_return_val_if_fail(image != NULL, FALSE);
  if (gone(animator)) return FALSE;
  gint w = width ? gint(width) : image->rgb_width;
  gint h = height ? gint(height) : image->rgb_height;
  // A picture the image library cannot render at that size is no frame.
  if (!gdk_imlib_render(image, w, h)) return FALSE;
  GdkPixmap *pixmap = gdk_imlib_move_image(image);
  GdkBitmap *mask = gdk_imlib_move_mask(image);
  append(animator, new_frame(pixmap, mask, w, h, x_offset, y_offset, interval));
  return TRUE;
}

gboolean vorla_animator_append_frame_from_imlib(VorlaAnimator *animator, GdkImlibImage *image,
                                                gint x_offset, gint y_offset, guint32 interval) {
  return vorla_animator_append_frame_from_imlib_at_size(animator, image, x_offset, y_offset,
                                                        interval, 0, 0);
}

gboolean vorla_animator_append_frame_from_file_at_size(VorlaAnimator *animator, const gchar *name,
                                                       gint x_offset, gint y_offset,
                                                       guint32 interval, guint width,
                                                       guint height) {
  vorla_return_val_if_fail(animator != NULL, FALSE);
  vorla_return_val_if_fail(name != NULL, FALSE);
  GdkImlibImage *image = gdk_imlib_load_image(name);
  if (!image) return FALSE;
  gboolean done = vorla_animator_append_frame_from_imlib_at_size(animator, image, x_offset,
                                                                 y_offset, interval, width, height);
  gdk_imlib_destroy_image(image);
  return done;
}

gboolean vorla_animator_append_frame_from_file(VorlaAnimator *animator, const gchar *name,
                                               gint x_offset, gint y_offset, guint32 interval) {
  return vorla_animator_append_frame_from_file_at_size(animator, name, x_offset, y_offset, interval,
                                                       0, 0);
}

gboolean vorla_animator_append_frames_from_imlib_at_size(VorlaAnimator *animator,
                                                         GdkImlibImage *image, gint x_offset,
                                                         gint y_offset, guint32 interval,
                                                         gint x_unit, guint width, guint height) {
  vorla_return_val_if_fail(animator != NULL, FALSE);
  vorla_return_val_if_fail(image != NULL, FALSE);
  // A frame width of 0 would divide the strip by nothing.
  vorla_return_val_if_fail(x_unit > 0, FALSE);
  gint rest = image->rgb_width % x_unit;
  vorla_return_val_if_fail(rest == 0, FALSE);
  if (gone(animator)) return FALSE;
  gint n = image->rgb_width / x_unit;
  // The whole strip is rendered at n frame widths: a width beyond what
  // that product can hold is a strip the image library cannot render.
  gint64 strip_width = gint64(n) * (width ? gint64(width) : x_unit);
  if (strip_width > G_MAXINT) return FALSE;
  gint w = width ? gint(width) : x_unit;
  gint h = height ? gint(height) : image->rgb_height;
  if (!gdk_imlib_render(image, gint(strip_width), h)) return FALSE;
  GdkPixmap *strip = gdk_imlib_move_image(image);
  GdkBitmap *strip_mask = gdk_imlib_move_mask(image);
  gint depth = gtk_widget_get_visual(GTK_WIDGET(animator))->depth;
  for (gint i = 0; i < n; ++i) {
    GdkPixmap *pixmap = cut(strip, depth, i * w, w, h);
    GdkBitmap *mask = strip_mask ? cut(strip_mask, 1, i * w, w, h) : nullptr;
    append(animator, new_frame(pixmap, mask, w, h, x_offset, y_offset, interval));
  }
  gdk_imlib_free_pixmap(strip);
  gdk_imlib_free_bitmap(strip_mask);
  return TRUE;
}

gboolean vorla_animator_append_frames_from_imlib(VorlaAnimator *animator, GdkImlibImage *image,
                                                 gint x_offset, gint y_offset, guint32 interval,
                                                 gint x_unit) {
  return vorla_animator_append_frames_from_imlib_at_size(animator, image, x_offset, y_offset,
                                                         interval, x_unit, 0, 0);
}

gboolean vorla_animator_append_frames_from_file_at_size(VorlaAnimator *animator, const gchar *name,
                                                        gint x_offset, gint y_offset,
                                                        guint32 interval, gint x_unit, guint width,
                                                        guint height) {
  vorla_return_val_if_fail(animator != NULL, FALSE);
  vorla_return_val_if_fail(name != NULL, FALSE);
  GdkImlibImage *image = gdk_imlib_load_image(name);
  if (!image) return FALSE;
  gboolean done = vorla_animator_append_frames_from_imlib_at_size(
      animator, image, x_offset, y_offset, interval, x_unit, width, height);
  gdk_imlib_destroy_image(image);
  return done;
}

gboolean vorla_animator_append_frames_from_file(VorlaAnimator *animator, const gchar *name,
                                                gint x_offset, gint y_offset, guint32 interval,
                                                gint x_unit) {
  return vorla_animator_append_frames_from_file_at_size(animator, name, x_offset, y_offset,
                                                        interval, x_unit, 0, 0);
}

gboolean vorla_animator_append_frame_from_vorla_pixmap(VorlaAnimator *animator, VorlaPixmap *pixmap,
                                                       gint x_offset, gint y_offset,
                                                       guint32 interval) {
  vorla_return_val_if_fail(animator != NULL, FALSE);
  vorla_return_val_if_fail(pixmap != NULL, FALSE);
  // An image widget without a picture has nothing to show as a frame.
  vorla_return_val_if_fail(pixmap->pixmap != NULL, FALSE);
  if (gone(animator)) return FALSE;
  gint w, h;
  gdk_drawable_get_size(pixmap->pixmap, &w, &h);
  GdkBitmap *mask = pixmap->mask ? static_cast<GdkBitmap *>(g_object_ref(pixmap->mask)) : nullptr;
  append(animator, new_frame(static_cast<GdkPixmap *>(g_object_ref(pixmap->pixmap)), mask, w, h,
                             x_offset, y_offset, interval));
  return TRUE;
}

void vorla_animator_start(VorlaAnimator *animator) {
  vorla_return_if_fail(animator != NULL);
  if (!animator->num_frames) return;
  animator->status = VORLA_ANIMATOR_STATUS_RUNNING;
  vorla_animator_advance(animator, 0);
}

void vorla_animator_stop(VorlaAnimator *animator) {
  vorla_return_if_fail(animator != NULL);
  if (!running(animator)) return;
  vorla::remove_timeout(&animator->priv->timeout_id);
  animator->status = VORLA_ANIMATOR_STATUS_STOPPED;
}

gboolean vorla_animator_advance(VorlaAnimator *animator, gint num) {
  vorla_return_val_if_fail(animator != NULL, FALSE);
  if (!animator->num_frames) return !running(animator);
  if (num == 0) {
    vorla_animator_goto_frame(animator, animator->current_frame_number);
    return !running(animator);
  }
  bool along = num > 0;
  // In 64 bits: turned by a backward direction, the most negative move
  // has no 32-bit opposite.
  gint64 moves = animator->playback_direction < 0 ? -gint64(num) : num;
  Step s = step(animator->num_frames, animator->current_frame_number, moves, along,
                loop_type_of(animator));
  if (s.direction) animator->playback_direction = s.direction;
  if (s.stops) vorla_animator_stop(animator);
  vorla_animator_goto_frame(animator, s.target);
  return s.stops;
}

void vorla_animator_goto_frame(VorlaAnimator *animator, guint frame_number) {
  vorla_return_if_fail(animator != NULL);
  vorla_return_if_fail(frame_number < animator->num_frames);
  VorlaAnimatorPrivate *priv = animator->priv;
  // The shortest walk: from the first frame, the last one or the current.
  guint current = animator->current_frame_number, last = animator->num_frames - 1;
  guint from_current = frame_number > current ? frame_number - current : current - frame_number;
  VorlaAnimatorFrame *frame;
  if (frame_number <= from_current && frame_number <= last - frame_number) {
    frame = priv->first_frame;
    for (guint i = 0; i < frame_number; ++i) frame = frame->next;
  } else if (last - frame_number <= from_current) {
    frame = priv->last_frame;
    for (guint i = last; i > frame_number; --i) frame = frame->prev;
  } else {
    frame = priv->current_frame;
    for (guint i = current; i < frame_number; ++i) frame = frame->next;
    for (guint i = current; i > frame_number; --i) frame = frame->prev;
  }
  priv->current_frame = frame;
  animator->current_frame_number = frame_number;
  redraw(animator);
  if (running(animator)) schedule_next(animator);
}

guint vorla_animator_get_current_frame_number(VorlaAnimator *animator) {
  vorla_return_val_if_fail(animator != NULL, 0);
  return animator->current_frame_number;
}

VorlaAnimatorStatus vorla_animator_get_status(VorlaAnimator *animator) {
  vorla_return_val_if_fail(animator != NULL, VORLA_ANIMATOR_STATUS_STOPPED);
  return animator->status;
}
