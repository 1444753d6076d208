// The canvas's item base class, the group and the canvas widget, in that
// order; the event dispatch and picking are in vorla-canvas-events.cc.
//
// GTK 2's GtkLayout keeps no scroll offset of its own: its drawing (bin)
// window is as large as the layout and is moved by the adjustments, so the
// coordinates of its exposures and events are already canvas pixels plus
// the centring offset. Window pixels here are bin-window pixels.

#include "vorla-canvas.h"

#include <libart_lgpl/art_affine.h>
#include <libart_lgpl/art_misc.h>
#include <libart_lgpl/art_rect.h>
#include <libart_lgpl/art_rgb.h>
#include <libart_lgpl/art_rect_uta.h>
#include <libart_lgpl/art_svp.h>
#include <libart_lgpl/art_uta.h>
#include <libart_lgpl/art_uta_ops.h>
#include <libart_lgpl/art_uta_rect.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "canvas/canvas-clip.h"
#include "canvas/canvas-index.h"
#include "canvas/canvas-tiles.h"
#include "canvas/vorla-canvas-private.h"
#include "canvas/vorla-canvas-util-private.h"
#include "vorla-check.h"
#include "vorla-color-context.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-list.h"
#include "vorla-object-args.h"
#include "vorla-type-register.h"

namespace {

constexpr int kAaTileWidth = 256;
constexpr int kAaTileHeight = 64;
constexpr int kAaRowstride = kAaTileWidth * 3;
constexpr int kPlainTileSize = 512;
constexpr int kIdlePriority = 200;

GtkObjectClass *item_parent_class;
VorlaCanvasItemClass *group_parent_class;
GtkLayoutClass *canvas_parent_class;

enum { ITEM_EVENT, ITEM_LAST_SIGNAL };
guint item_signals[ITEM_LAST_SIGNAL];

enum { GROUP_ARG_0, GROUP_ARG_X, GROUP_ARG_Y };

using vorla_canvas::flags_of;
using vorla_canvas::has_flag;
using vorla_canvas::invoke_point;
using vorla_canvas::is_descendant;
using vorla_canvas::is_visible;
using vorla_canvas::item_class;
using vorla_canvas::note_boxes_changed;
using vorla_canvas::within_tolerance;

ArtIRect visible_rect(VorlaCanvas *canvas) { return vorla_canvas::visible_area(canvas); }

// The pieces of the tile being painted, for the groups: a child under none
// of them is left out, as nothing of it goes to the window.
struct PaintedTile {
  const VorlaCanvas *canvas;
  const std::vector<ArtIRect> *pieces;
};
const PaintedTile *painted_tile;

void request_update_pass(VorlaCanvas *canvas);
void item_to_canvas(VorlaCanvasItem *item, double affine[6]);
void queue_item_redraw(VorlaCanvasItem *item);
void group_add(VorlaCanvasGroup *group, VorlaCanvasItem *item);
void group_remove(VorlaCanvasGroup *group, VorlaCanvasItem *item);
void note_pending_child(VorlaCanvasItem *item);
void forget_all_pending(VorlaCanvasGroup *group);
void note_list_changed(VorlaCanvasGroup *group);

// Ends an item's pointer grab, which is held on the canvas's display.
void ungrab_pointer(VorlaCanvas *canvas, guint32 time) {
  gdk_display_pointer_ungrab(gtk_widget_get_display(GTK_WIDGET(canvas)), time);
}

// The flags of an item that ask for its update at the next pass.
constexpr guint32 kPendingFlags =
    VORLA_CANVAS_ITEM_UPDATE_PENDING | VORLA_CANVAS_ITEM_AFFINE_PENDING |
    VORLA_CANVAS_ITEM_CLIP_PENDING | VORLA_CANVAS_ITEM_VISIBILITY_PENDING;

}  // namespace

// ---------------------------------------------------------------------------
// Item base class

namespace {

void item_class_init(VorlaCanvasItemClass *klass);
void item_init(VorlaCanvasItem *item);

// The redraw of an item's box: the start edges floored and the end edges
// ceiled, so that an anti-aliased shape ending on a fraction of a pixel
// leaves no trail behind.
void redraw_box(VorlaCanvasItem *item) {
  vorla_canvas_request_redraw(item->canvas, vorla_canvas::whole_pixel(floor(item->x1)),
                              vorla_canvas::whole_pixel(floor(item->y1)),
                              vorla_canvas::whole_pixel(ceil(item->x2)),
                              vorla_canvas::whole_pixel(ceil(item->y2)));
}

void queue_item_redraw(VorlaCanvasItem *item) {
  if (item->canvas && is_visible(item)) redraw_box(item);
}

void item_realize(VorlaCanvasItem *item) {
  flags_of(item) |= VORLA_CANVAS_ITEM_REALIZED;
  vorla_canvas_item_request_update(item);
}
void item_unrealize(VorlaCanvasItem *item) { flags_of(item) &= ~VORLA_CANVAS_ITEM_REALIZED; }
void item_map(VorlaCanvasItem *item) { flags_of(item) |= VORLA_CANVAS_ITEM_MAPPED; }
void item_unmap(VorlaCanvasItem *item) { flags_of(item) &= ~VORLA_CANVAS_ITEM_MAPPED; }
void item_update(VorlaCanvasItem *, double *, ArtSVP *, int) {}

void realize_item(VorlaCanvasItem *item) {
  if (item_class(item)->realize) item_class(item)->realize(item);
}
void unrealize_item(VorlaCanvasItem *item) {
  if (item_class(item)->unrealize) item_class(item)->unrealize(item);
}
void map_item(VorlaCanvasItem *item) {
  if (item_class(item)->map) item_class(item)->map(item);
}
void unmap_item(VorlaCanvasItem *item) {
  if (item_class(item)->unmap) item_class(item)->unmap(item);
}

// What keeps a destroyed item's canvas in memory while the item lasts.
GQuark held_canvas_quark() {
  static const GQuark quark = g_quark_from_static_string("vorla-canvas-item-held-canvas");
  return quark;
}

// The shutdown of an item: it lets go of the canvas's pointer, grab and
// focus state and leaves its group, once. The application may hold the
// item past its canvas's end, and every call on it reads the canvas: from
// now on the item keeps the canvas in memory until it is freed itself.
void item_destroy(GtkObject *object) {
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(object);
  if (vorla::first_destroy(object)) {
    VorlaCanvas *canvas = item->canvas;
    if (canvas) {
      g_object_set_qdata_full(G_OBJECT(item), held_canvas_quark(), g_object_ref(canvas),
                              g_object_unref);
      queue_item_redraw(item);
      if (canvas->pointer_item == item) {
        canvas->pointer_item = nullptr;
        canvas->repick_pending = TRUE;
      }
      if (canvas->candidate_item == item) {
        canvas->candidate_item = nullptr;
        canvas->repick_pending = TRUE;
      }
      if (canvas->grab_item == item) {
        canvas->grab_item = nullptr;
        vorla_canvas::grab_ended(canvas, item);
        ungrab_pointer(canvas, GDK_CURRENT_TIME);
      }
      if (canvas->focus_item == item) canvas->focus_item = nullptr;
    }
    if (has_flag(item, VORLA_CANVAS_ITEM_MAPPED)) unmap_item(item);
    if (has_flag(item, VORLA_CANVAS_ITEM_REALIZED)) unrealize_item(item);
    if (item->parent) group_remove(VORLA_CANVAS_GROUP(item->parent), item);
  }
  vorla::chain_destroy(item_parent_class, object);
}

// The destroy of an item runs application code before the item's own
// shutdown (a group destroys its children, a widget item its widget), and
// a handler there may close the canvas's window: the canvas stays in
// memory for the whole of it.
void item_dispose(GObject *object) {
  vorla::Held hold(VORLA_CANVAS_ITEM(object)->canvas);
  G_OBJECT_CLASS(item_parent_class)->dispose(object);
}

void item_finalize(GObject *object) {
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(object);
  g_free(item->xform);
  item->xform = nullptr;
  G_OBJECT_CLASS(item_parent_class)->finalize(object);
}

void item_class_init(VorlaCanvasItemClass *klass) {
  item_parent_class = static_cast<GtkObjectClass *>(gtk_type_class(GTK_TYPE_OBJECT));
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  G_OBJECT_CLASS(klass)->dispose = item_dispose;
  G_OBJECT_CLASS(klass)->finalize = item_finalize;
  object_class->destroy = item_destroy;
  klass->update = item_update;
  klass->realize = item_realize;
  klass->unrealize = item_unrealize;
  klass->map = item_map;
  klass->unmap = item_unmap;

  // The event reaches the handlers as a static-scope boxed value: the
  // canvas owns the copy it emits.
  item_signals[ITEM_EVENT] = g_signal_new(
      "event", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
      G_STRUCT_OFFSET(VorlaCanvasItemClass, event), g_signal_accumulator_true_handled, nullptr,
      g_cclosure_marshal_generic, G_TYPE_BOOLEAN, 1, GDK_TYPE_EVENT | G_SIGNAL_TYPE_STATIC_SCOPE);
}

void item_init(VorlaCanvasItem *item) { flags_of(item) |= VORLA_CANVAS_ITEM_VISIBLE; }

// The update step of one item: its flags from its own pending state and
// those handed down, its own item-to-canvas affine.
// An item waits for its update while its parent waits too, up to the
// root, which asks the canvas for the pass. A pass that had gone past the
// item when a sibling's update asked for it (it then comes at the next
// pass) cleared its parent's flag and left the item's; one that had gone
// past the item's group left the group's flag and cleared those above:
// the next asking of the item asks its parents again.
bool left_waiting(VorlaCanvasItem *item) {
  for (; item->parent; item = item->parent)
    if (!has_flag(item->parent, VORLA_CANVAS_ITEM_UPDATE_PENDING)) return true;
  return false;
}

void invoke_update(VorlaCanvasItem *item, ArtSVP *clip_path, int flags) {
  int child_flags = flags;
  if (!is_visible(item)) child_flags &= ~VORLA_CANVAS_UPDATE_SHOWN;
  child_flags &= ~VORLA_CANVAS_UPDATE_SELF;
  if (has_flag(item, VORLA_CANVAS_ITEM_UPDATE_PENDING)) child_flags |= VORLA_CANVAS_UPDATE_SELF;
  if (has_flag(item, VORLA_CANVAS_ITEM_AFFINE_PENDING))
    child_flags |= VORLA_CANVAS_UPDATE_TRANSFORM;
  if (has_flag(item, VORLA_CANVAS_ITEM_CLIP_PENDING)) child_flags |= VORLA_CANVAS_UPDATE_CLIP;
  if (has_flag(item, VORLA_CANVAS_ITEM_VISIBILITY_PENDING))
    child_flags |= VORLA_CANVAS_UPDATE_VISIBILITY;
  // Most children of a large group have nothing to do: their affine is
  // computed only for an update that runs. The change is counted before
  // the update runs, so that a group's update can mark its index in step
  // with the boxes its walk has read.
  if ((child_flags & 0xF) && item_class(item)->update) {
    double i2c[6];
    item_to_canvas(item, i2c);
    note_boxes_changed();
    item_class(item)->update(item, i2c, clip_path, child_flags);
  }
  // Written only when set: most children of a large group have nothing
  // pending, and a write to each would dirty every item's memory.
  if (flags_of(item) & kPendingFlags) flags_of(item) &= ~kPendingFlags;
}

bool is_translation(const double affine[6]) {
  return fabs(affine[0] - 1.0) < 1e-6 && fabs(affine[1]) < 1e-6 && fabs(affine[2]) < 1e-6 &&
         fabs(affine[3] - 1.0) < 1e-6;
}

// After a change of the item's own transform: the item updates at the next
// pass with its new geometry.
void transform_changed(VorlaCanvasItem *item) {
  if (!has_flag(item, VORLA_CANVAS_ITEM_AFFINE_PENDING)) {
    flags_of(item) |= VORLA_CANVAS_ITEM_AFFINE_PENDING;
    note_pending_child(item);
    if (item->parent)
      vorla_canvas_item_request_update(item->parent);
    else if (item->canvas)
      request_update_pass(item->canvas);
  } else if (left_waiting(item)) {
    note_pending_child(item);
    vorla_canvas_item_request_update(item->parent);
  }
  if (item->canvas) item->canvas->repick_pending = TRUE;
}

GList *find_link(VorlaCanvasItem *item) {
  GList *link = g_list_find(VORLA_CANVAS_GROUP(item->parent)->item_list, item);
  vorla_assert(link != NULL);
  return link;
}

// Moves the item's link to follow `after` (NULL: to the front).
void put_after(VorlaCanvasItem *item, GList *link, GList *after) {
  VorlaCanvasGroup *group = VORLA_CANVAS_GROUP(item->parent);
  group->item_list = vorla::list_move_after(group->item_list, link, after);
  group->item_list_end = g_list_last(group->item_list);
  note_boxes_changed();
  note_list_changed(group);
  queue_item_redraw(item);
  item->canvas->repick_pending = TRUE;
}

}  // namespace

double vorla_canvas::invoke_point(VorlaCanvasItem *item, int cx, int cy, VorlaCanvasItem **hit) {
  double i2c[6], c2i[6];
  item_to_canvas(item, i2c);
  art_affine_invert(c2i, i2c);
  ArtPoint c = {static_cast<double>(cx), static_cast<double>(cy)}, p;
  art_affine_point(&p, &c, c2i);
  if (item_class(item)->point) return item_class(item)->point(item, p.x, p.y, cx, cy, hit);
  return 1.0e36;
}

guint vorla_canvas::item_event_signal() { return item_signals[ITEM_EVENT]; }

VORLA_DEFINE_TYPE(vorla_canvas_item_get_type, VorlaCanvasItem, VorlaCanvasItemClass,
                  GTK_TYPE_OBJECT, item_class_init, item_init)

namespace {

// Says why an argument list could not be collected, as a warning that
// names the public call; frees the text.
void warn_not_collected(const char *call, char *error) {
  g_log(G_LOG_DOMAIN, G_LOG_LEVEL_WARNING, "%s(): %s", call, error);
  g_free(error);
}

// Applies the collected arguments (or reports why they could not be
// collected) and puts the item into its group, which owns it from now on.
void finish_construct(VorlaCanvasItem *item, VorlaCanvasGroup *parent, bool collected,
                      const vorla::ArgList &list, char *error) {
  if (collected)
    list.apply(G_OBJECT(item));
  else
    warn_not_collected("vorla_canvas_item_construct", error);
  note_boxes_changed();
  group_add(parent, item);
  queue_item_redraw(item);
  item->canvas->repick_pending = TRUE;
}

void start_construct(VorlaCanvasItem *item, VorlaCanvasGroup *parent) {
  item->parent = VORLA_CANVAS_ITEM(parent);
  item->canvas = item->parent->canvas;
}

}  // namespace

VorlaCanvasItem *vorla_canvas_item_new(VorlaCanvasGroup *parent, GtkType type,
                                       const gchar *first_arg_name, ...) {
  vorla_return_val_if_fail(parent != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_CANVAS_GROUP (parent), NULL);
  vorla_return_val_if_fail(gtk_type_is_a (type, vorla_canvas_item_get_type ()), NULL);
  auto *item = VORLA_CANVAS_ITEM(gtk_type_new(type));
  va_list args;
  va_start(args, first_arg_name);
  vorla_canvas_item_construct(item, parent, first_arg_name, args);
  va_end(args);
  return item;
}

VorlaCanvasItem *vorla_canvas_item_newv(VorlaCanvasGroup *parent, GtkType type, guint nargs,
                                        GtkArg *args) {
  vorla_return_val_if_fail(parent != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_CANVAS_GROUP (parent), NULL);
  vorla_return_val_if_fail(gtk_type_is_a (type, vorla_canvas_item_get_type ()), NULL);
  auto *item = VORLA_CANVAS_ITEM(gtk_type_new(type));
  vorla_canvas_item_constructv(item, parent, nargs, args);
  return item;
}

void vorla_canvas_item_construct(VorlaCanvasItem *item, VorlaCanvasGroup *parent,
                                 const gchar *first_arg_name, va_list args) try {
  vorla_return_if_fail(parent != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_GROUP (parent));
  start_construct(item, parent);
  vorla::ArgList list;
  char *error = nullptr;
  bool ok = vorla::collect_args(G_OBJECT(item), first_arg_name, args, &list, &error);
  finish_construct(item, parent, ok, list, error);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_canvas_item_constructv(VorlaCanvasItem *item, VorlaCanvasGroup *parent, guint nargs,
                                  GtkArg *args) try {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  vorla_return_if_fail(parent != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_GROUP (parent));
  start_construct(item, parent);
  vorla::ArgList list;
  char *error = nullptr;
  bool ok = vorla::collect_arg_array(G_OBJECT(item), nargs, args, &list, &error);
  finish_construct(item, parent, ok, list, error);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_canvas_item_set(VorlaCanvasItem *item, const gchar *first_arg_name, ...) {
  va_list args;
  va_start(args, first_arg_name);
  vorla_canvas_item_set_valist(item, first_arg_name, args);
  va_end(args);
}

namespace {
void apply_with_redraws(VorlaCanvasItem *item, const vorla::ArgList &list) {
  // The arguments' "notify" handlers may destroy the item, which then
  // stays in memory for the redraw of where it was.
  vorla::Held hold(item);
  queue_item_redraw(item);
  list.apply(G_OBJECT(item));
  note_boxes_changed();
  queue_item_redraw(item);
  if (item->canvas) item->canvas->repick_pending = TRUE;
}
}  // namespace

void vorla_canvas_item_set_valist(VorlaCanvasItem *item, const gchar *first_arg_name,
                                  va_list args) try {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  vorla::ArgList list;
  char *error = nullptr;
  if (!vorla::collect_args(G_OBJECT(item), first_arg_name, args, &list, &error)) {
    warn_not_collected("vorla_canvas_item_set", error);
    return;
  }
  if (!list.empty()) apply_with_redraws(item, list);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_canvas_item_setv(VorlaCanvasItem *item, guint nargs, GtkArg *args) try {
  vorla::ArgList list;
  char *error = nullptr;
  if (!vorla::collect_arg_array(G_OBJECT(item), nargs, args, &list, &error)) {
    warn_not_collected("vorla_canvas_item_set", error);
    return;
  }
  apply_with_redraws(item, list);
} catch (...) {
  vorla::caught(__func__);
}

// No affine stands for the identity: composed onto the transform it
// changes nothing.
void vorla_canvas_item_affine_relative(VorlaCanvasItem *item, const double affine[6]) {
  if (!affine) return;
  if (is_translation(affine)) {
    if (item->xform && has_flag(item, VORLA_CANVAS_ITEM_FULL_TRANSFORM)) {
      item->xform[4] += affine[4];
      item->xform[5] += affine[5];
    } else if (item->xform) {
      item->xform[0] += affine[4];
      item->xform[1] += affine[5];
    } else {
      item->xform = g_new(double, 2);
      item->xform[0] = affine[4];
      item->xform[1] = affine[5];
      flags_of(item) &= ~VORLA_CANVAS_ITEM_FULL_TRANSFORM;
    }
  } else {
    if (item->xform && has_flag(item, VORLA_CANVAS_ITEM_FULL_TRANSFORM)) {
      art_affine_multiply(item->xform, item->xform, affine);
    } else if (item->xform) {
      double tx = item->xform[0], ty = item->xform[1];
      g_free(item->xform);
      item->xform = g_new(double, 6);
      for (int i = 0; i < 4; ++i) item->xform[i] = affine[i];
      item->xform[4] = tx * affine[0] + ty * affine[2] + affine[4];
      item->xform[5] = tx * affine[1] + ty * affine[3] + affine[5];
    } else {
      item->xform = static_cast<double *>(g_memdup(affine, 6 * sizeof(double)));
    }
    flags_of(item) |= VORLA_CANVAS_ITEM_FULL_TRANSFORM;
  }
  transform_changed(item);
}

// No affine stands for the identity: the item keeps no transform.
void vorla_canvas_item_affine_absolute(VorlaCanvasItem *item, const double affine[6]) {
  bool full = has_flag(item, VORLA_CANVAS_ITEM_FULL_TRANSFORM);
  if (!affine) {
    g_free(item->xform);
    item->xform = nullptr;
    flags_of(item) &= ~VORLA_CANVAS_ITEM_FULL_TRANSFORM;
  } else if (is_translation(affine)) {
    if (item->xform && full) {
      g_free(item->xform);
      item->xform = nullptr;
    }
    if (!item->xform) item->xform = g_new(double, 2);
    item->xform[0] = affine[4];
    item->xform[1] = affine[5];
    flags_of(item) &= ~VORLA_CANVAS_ITEM_FULL_TRANSFORM;
  } else {
    if (item->xform && !full) {
      g_free(item->xform);
      item->xform = nullptr;
    }
    if (!item->xform) item->xform = g_new(double, 6);
    memcpy(item->xform, affine, 6 * sizeof(double));
    flags_of(item) |= VORLA_CANVAS_ITEM_FULL_TRANSFORM;
  }
  transform_changed(item);
}

void vorla_canvas_item_move(VorlaCanvasItem *item, double dx, double dy) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  double translate[6];
  art_affine_translate(translate, dx, dy);
  vorla_canvas_item_affine_relative(item, translate);
}

void vorla_canvas_item_raise(VorlaCanvasItem *item, int positions) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  vorla_return_if_fail(positions >= 1);
  if (!item->parent) return;
  GList *link = find_link(item);
  GList *after = link;
  for (int i = 0; i < positions && after->next; ++i) after = after->next;
  put_after(item, link, after);
}

void vorla_canvas_item_lower(VorlaCanvasItem *item, int positions) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  vorla_return_if_fail(positions >= 1);
  if (!item->parent) return;
  GList *link = find_link(item);
  GList *after = link->prev;
  for (int i = 0; i < positions && after; ++i) after = after->prev;
  put_after(item, link, after);
}

void vorla_canvas_item_raise_to_top(VorlaCanvasItem *item) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  if (!item->parent) return;
  GList *link = find_link(item);
  put_after(item, link, VORLA_CANVAS_GROUP(item->parent)->item_list_end);
}

void vorla_canvas_item_lower_to_bottom(VorlaCanvasItem *item) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  if (!item->parent) return;
  GList *link = find_link(item);
  put_after(item, link, nullptr);
}

void vorla_canvas_item_show(VorlaCanvasItem *item) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  if (is_visible(item)) return;
  flags_of(item) |= VORLA_CANVAS_ITEM_VISIBLE;
  redraw_box(item);
  item->canvas->repick_pending = TRUE;
}

void vorla_canvas_item_hide(VorlaCanvasItem *item) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  if (!is_visible(item)) return;
  flags_of(item) &= ~VORLA_CANVAS_ITEM_VISIBLE;
  redraw_box(item);
  item->canvas->repick_pending = TRUE;
}

int vorla_canvas_item_grab(VorlaCanvasItem *item, guint event_mask, GdkCursor *cursor,
                           guint32 etime) {
  vorla_return_val_if_fail(item != NULL, GDK_GRAB_NOT_VIEWABLE);
  vorla_return_val_if_fail(VORLA_IS_CANVAS_ITEM (item), GDK_GRAB_NOT_VIEWABLE);
  // A destroyed item, that an application still holds (its canvas's window
  // may have closed, which unmapped the canvas), is shown nowhere.
  if (vorla::destroyed(GTK_OBJECT(item))) return GDK_GRAB_NOT_VIEWABLE;
  vorla_return_val_if_fail(GTK_WIDGET_MAPPED (item->canvas), GDK_GRAB_NOT_VIEWABLE);
  VorlaCanvas *canvas = item->canvas;
  if (canvas->grab_item) return GDK_GRAB_ALREADY_GRABBED;
  if (!is_visible(item)) return GDK_GRAB_NOT_VIEWABLE;
  int result = gdk_pointer_grab(GTK_LAYOUT(canvas)->bin_window, FALSE,
                                static_cast<GdkEventMask>(event_mask), nullptr, cursor, etime);
  if (result != GDK_GRAB_SUCCESS) return result;
  canvas->grab_item = item;
  canvas->grab_mask = event_mask;
  canvas->pointer_item = item;
  return 0;
}

void vorla_canvas_item_ungrab(VorlaCanvasItem *item, guint32 etime) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  if (item->canvas->grab_item != item) return;
  item->canvas->grab_item = nullptr;
  vorla_canvas::grab_ended(item->canvas, item);
  ungrab_pointer(item->canvas, etime);
}

namespace {

void item_to_world(VorlaCanvasItem *item, double affine[6]) {
  art_affine_identity(affine);
  for (; item; item = item->parent) {
    if (!item->xform) continue;
    if (has_flag(item, VORLA_CANVAS_ITEM_FULL_TRANSFORM)) {
      art_affine_multiply(affine, affine, item->xform);
    } else {
      affine[4] += item->xform[0];
      affine[5] += item->xform[1];
    }
  }
}

// The item-to-canvas affine without the public calls' checks: the update
// and the pick compute it for every item they reach.
void item_to_canvas(VorlaCanvasItem *item, double affine[6]) {
  double i2w[6];
  item_to_world(item, i2w);
  const VorlaCanvas *canvas = item->canvas;
  double z = canvas->pixels_per_unit;
  const double w2c[6] = {z, 0, 0, z, -canvas->region_x1 * z, -canvas->region_y1 * z};
  art_affine_multiply(affine, i2w, w2c);
}

}  // namespace

void vorla_canvas_item_i2w_affine(VorlaCanvasItem *item, double affine[6]) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  vorla_return_if_fail(affine != NULL);
  item_to_world(item, affine);
}

void vorla_canvas_item_i2c_affine(VorlaCanvasItem *item, double affine[6]) {
  item_to_canvas(item, affine);
}

void vorla_canvas_item_i2w(VorlaCanvasItem *item, double *x, double *y) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  double i2w[6];
  vorla_canvas_item_i2w_affine(item, i2w);
  ArtPoint p = {*x, *y}, r;
  art_affine_point(&r, &p, i2w);
  *x = r.x;
  *y = r.y;
}

void vorla_canvas_item_w2i(VorlaCanvasItem *item, double *x, double *y) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  double i2w[6], w2i[6];
  vorla_canvas_item_i2w_affine(item, i2w);
  art_affine_invert(w2i, i2w);
  ArtPoint p = {*x, *y}, r;
  art_affine_point(&r, &p, w2i);
  *x = r.x;
  *y = r.y;
}

void vorla_canvas_item_reparent(VorlaCanvasItem *item, VorlaCanvasGroup *new_group) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  vorla_return_if_fail(new_group != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_GROUP (new_group));
  vorla_return_if_fail(item->canvas == VORLA_CANVAS_ITEM (new_group)->canvas);
  vorla_return_if_fail(!is_descendant (VORLA_CANVAS_ITEM (new_group), item));
  g_object_ref(item);
  queue_item_redraw(item);
  if (item->parent) group_remove(VORLA_CANVAS_GROUP(item->parent), item);
  item->parent = VORLA_CANVAS_ITEM(new_group);
  group_add(new_group, item);
  vorla_canvas_group_child_bounds(new_group, nullptr);
  queue_item_redraw(item);
  item->canvas->repick_pending = TRUE;
  g_object_unref(item);
}

namespace {

// A canvas's focus item being told that it loses the focus, while it is
// told; innermost first. A handler of that loss may give the focus itself
// (back to its item, or on to another): the item is not told again, and
// the handler's choice stands.
struct FocusLoss {
  VorlaCanvas *canvas;
  VorlaCanvasItem *item;
  FocusLoss *outer;
  bool given = false;  // a handler gave the canvas's focus meanwhile
};
FocusLoss *focus_losses = nullptr;

FocusLoss *focus_loss_of(VorlaCanvas *canvas) {
  for (FocusLoss *l = focus_losses; l; l = l->outer)
    if (l->canvas == canvas) return l;
  return nullptr;
}

}  // namespace

void vorla_canvas_item_grab_focus(VorlaCanvasItem *item) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  vorla_return_if_fail(GTK_WIDGET_CAN_FOCUS (GTK_WIDGET (item->canvas)));
  VorlaCanvas *canvas = item->canvas;
  // The handlers of the item losing the focus may destroy the one that is
  // to get it (or the whole canvas), which then gets nothing.
  vorla::Held hold_item(item), hold_canvas(canvas);
  FocusLoss *told = focus_loss_of(canvas);
  if (told) told->given = true;
  if (canvas->focus_item && !(told && told->item == canvas->focus_item)) {
    FocusLoss loss = {canvas, canvas->focus_item, focus_losses};
    focus_losses = &loss;
    GdkEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.focus_change.type = GDK_FOCUS_CHANGE;
    ev.focus_change.window = GTK_LAYOUT(canvas)->bin_window;
    ev.focus_change.send_event = FALSE;
    ev.focus_change.in = FALSE;
    vorla_canvas::emit_event(canvas, &ev);
    focus_losses = loss.outer;
    if (loss.given) return;
  }
  if (!vorla::destroyed(GTK_OBJECT(item))) {
    canvas->focus_item = item;
    gtk_widget_grab_focus(GTK_WIDGET(canvas));
  }
}

void vorla_canvas_item_get_bounds(VorlaCanvasItem *item, double *x1, double *y1, double *x2,
                                  double *y2) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_ITEM (item));
  double bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
  // An item may lay itself out for its box and tell of its size, and a
  // handler may destroy it there: the box is read from what it held.
  vorla::Held hold(item);
  if (item_class(item)->bounds) item_class(item)->bounds(item, &bx1, &by1, &bx2, &by2);
  if (item->xform && has_flag(item, VORLA_CANVAS_ITEM_FULL_TRANSFORM)) {
    ArtDRect in = {bx1, by1, bx2, by2}, out;
    art_drect_affine_transform(&out, &in, item->xform);
    bx1 = out.x0, by1 = out.y0, bx2 = out.x1, by2 = out.y1;
  } else if (item->xform) {
    bx1 += item->xform[0], bx2 += item->xform[0];
    by1 += item->xform[1], by2 += item->xform[1];
  }
  if (x1) *x1 = bx1;
  if (y1) *y1 = by1;
  if (x2) *x2 = bx2;
  if (y2) *y2 = by2;
}

void vorla_canvas_item_request_update(VorlaCanvasItem *item) {
  for (; item; item = item->parent) {
    if (has_flag(item, VORLA_CANVAS_ITEM_UPDATE_PENDING)) {
      if (!left_waiting(item)) return;
      note_pending_child(item);
      continue;
    }
    flags_of(item) |= VORLA_CANVAS_ITEM_UPDATE_PENDING;
    note_pending_child(item);
    if (!item->parent && item->canvas) request_update_pass(item->canvas);
  }
}

// ---------------------------------------------------------------------------
// Group

namespace {

// The group record without a checked cast, for the traversals.
VorlaCanvasGroup *group_of(VorlaCanvasItem *item) {
  return reinterpret_cast<VorlaCanvasGroup *>(item);
}

void group_set_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(object);
  if (arg_id != GROUP_ARG_X && arg_id != GROUP_ARG_Y) return;
  if (!item->xform) {
    item->xform = g_new0(double, 2);
    flags_of(item) &= ~VORLA_CANVAS_ITEM_FULL_TRANSFORM;
  }
  bool full = has_flag(item, VORLA_CANVAS_ITEM_FULL_TRANSFORM);
  int index = (arg_id == GROUP_ARG_X ? 0 : 1) + (full ? 4 : 0);
  item->xform[index] = GTK_VALUE_DOUBLE(*arg);
  vorla_canvas_group_child_bounds(VORLA_CANVAS_GROUP(item), nullptr);
  if (item->parent) vorla_canvas_group_child_bounds(VORLA_CANVAS_GROUP(item->parent), item);
  // The children's canvas geometry follows the group's new position at the
  // next update pass.
  transform_changed(item);
}

void group_get_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(object);
  if (arg_id != GROUP_ARG_X && arg_id != GROUP_ARG_Y) {
    arg->type = GTK_TYPE_INVALID;
    return;
  }
  double v = 0.0;
  if (item->xform) {
    bool full = has_flag(item, VORLA_CANVAS_ITEM_FULL_TRANSFORM);
    v = item->xform[(arg_id == GROUP_ARG_X ? 0 : 1) + (full ? 4 : 0)];
  }
  GTK_VALUE_DOUBLE(*arg) = v;
}

void group_destroy(GtkObject *object) {
  VorlaCanvasGroup *group = VORLA_CANVAS_GROUP(object);
  forget_all_pending(group);
  while (group->item_list) {
    auto *child = static_cast<VorlaCanvasItem *>(group->item_list->data);
    gtk_object_destroy(GTK_OBJECT(child));
    // A child whose shutdown already ran stays listed; let go of it here.
    if (group->item_list && group->item_list->data == child) group_remove(group, child);
  }
  vorla::chain_destroy(GTK_OBJECT_CLASS(group_parent_class), object);
}

// A group's children, held, for a walk that may run application code (a
// caption tells of its first size when realized or asked for its box)
// that destroys children or the group: the walk goes over the children
// there were and passes over those that left the group.
class HeldChildren {
 public:
  explicit HeldChildren(VorlaCanvasItem *group) : hold_(group) {
    for (GList *l = group_of(group)->item_list; l; l = l->next)
      children_.push_back(static_cast<VorlaCanvasItem *>(g_object_ref(l->data)));
  }
  ~HeldChildren() {
    for (VorlaCanvasItem *child : children_) g_object_unref(child);
  }
  HeldChildren(const HeldChildren &) = delete;
  HeldChildren &operator=(const HeldChildren &) = delete;
  const std::vector<VorlaCanvasItem *> &items() const { return children_; }

 private:
  vorla::Held hold_;
  std::vector<VorlaCanvasItem *> children_;
};

// Runs the operation on each child whose flag is as given (realize the
// unrealized ones, unmap the mapped ones, ...).
void for_children(VorlaCanvasItem *item, guint32 flag, bool set, void (*op)(VorlaCanvasItem *)) {
  HeldChildren children(item);
  for (VorlaCanvasItem *child : children.items())
    if (child->parent == item && has_flag(child, flag) == set) op(child);
}

void group_realize(VorlaCanvasItem *item) {
  for_children(item, VORLA_CANVAS_ITEM_REALIZED, false, realize_item);
  group_parent_class->realize(item);
}

void group_unrealize(VorlaCanvasItem *item) {
  for_children(item, VORLA_CANVAS_ITEM_REALIZED, true, unrealize_item);
  group_parent_class->unrealize(item);
}

void group_map(VorlaCanvasItem *item) {
  for_children(item, VORLA_CANVAS_ITEM_MAPPED, false, map_item);
  group_parent_class->map(item);
}

void group_unmap(VorlaCanvasItem *item) {
  for_children(item, VORLA_CANVAS_ITEM_MAPPED, true, unmap_item);
  group_parent_class->unmap(item);
}

// The children waiting for an update, each once, in no order that counts:
// a child that leaves its group is taken out in a few steps however many
// wait.
class WaitingChildren {
 public:
  void add(VorlaCanvasItem *item) {
    if (places_.emplace(item, items_.size()).second) items_.push_back(item);
  }
  void add_all(const std::vector<VorlaCanvasItem *> &items) {
    for (VorlaCanvasItem *item : items) add(item);
  }
  void remove(VorlaCanvasItem *item) {
    auto found = places_.find(item);
    if (found == places_.end()) return;
    size_t at = found->second;
    places_.erase(found);
    VorlaCanvasItem *last = items_.back();
    items_.pop_back();
    if (at == items_.size()) return;
    items_[at] = last;
    places_[last] = at;
  }
  void clear() {
    items_.clear();
    places_.clear();
  }
  bool empty() const { return items_.empty(); }
  std::vector<VorlaCanvasItem *>::const_iterator begin() const { return items_.begin(); }
  std::vector<VorlaCanvasItem *>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<VorlaCanvasItem *> items_;
  std::unordered_map<const VorlaCanvasItem *, size_t> places_;
};

// The group's children indexed by their boxes, in step with its list, and
// the children waiting for an update.
struct GroupIndex {
  vorla_canvas::BoxIndex boxes;
  std::vector<VorlaCanvasItem *> children;  // in the list's order
  uint64_t generation = 0;
  bool valid = false;
  // Each child's place in `children`, made when first needed after the
  // list last changed.
  std::unordered_map<const VorlaCanvasItem *, uint32_t> places;
  // The union of the children's boxes as the last update made it, while
  // `joined_valid`: the index has not read other boxes since.
  ArtDRect joined = {0, 0, 0, 0};
  bool joined_valid = false;
  // Every child with a pending flag, and maybe children whose update has
  // run since (which do nothing in an update): the update of a group with
  // nothing handed down to all its children visits only these. A child
  // leaving the group takes its entry along.
  WaitingChildren pending;
  // Counts the changes of the group's list.
  uint64_t list_changes = 0;
};

GQuark group_index_quark() {
  static const GQuark quark = g_quark_from_static_string("vorla-canvas-group-index");
  return quark;
}

GroupIndex *index_of(VorlaCanvasGroup *group) {
  return static_cast<GroupIndex *>(
      g_object_get_qdata(reinterpret_cast<GObject *>(group), group_index_quark()));
}

GroupIndex &index_for(VorlaCanvasGroup *group) {
  GroupIndex *index = index_of(group);
  if (!index) {
    index = new GroupIndex;
    g_object_set_qdata_full(reinterpret_cast<GObject *>(group), group_index_quark(), index,
                            [](gpointer data) { delete static_cast<GroupIndex *>(data); });
  }
  return *index;
}

// After a pending flag of the item was set: its group's update visits it.
void note_pending_child(VorlaCanvasItem *item) {
  if (item->parent) index_for(group_of(item->parent)).pending.add(item);
}

// A child leaving the group leaves no entry behind.
void forget_pending(VorlaCanvasGroup *group, VorlaCanvasItem *item) {
  if (GroupIndex *index = index_of(group)) index->pending.remove(item);
}

// Before all the children go: none needs to be looked for among the
// waiting one by one.
void forget_all_pending(VorlaCanvasGroup *group) {
  if (GroupIndex *index = index_of(group)) index->pending.clear();
}

void note_list_changed(VorlaCanvasGroup *group) {
  if (GroupIndex *index = index_of(group)) {
    ++index->list_changes;
    index->places.clear();
  }
}

vorla_canvas::IndexBox box_of(const VorlaCanvasItem *item) {
  return {item->x1, item->y1, item->x2, item->y2};
}

// The group's index, read again from its list and its children's boxes
// when anything may have changed them since its last use.
GroupIndex &synced_index(VorlaCanvasGroup *group) {
  GroupIndex *index = &index_for(group);
  if (index->valid && index->generation == vorla_canvas::box_generation) return *index;
  // The children still in the same order keep their places and move to
  // their new boxes; any other change of the list indexes it afresh.
  size_t i = 0;
  GList *l = group->item_list;
  for (; l && i < index->children.size() && index->children[i] == l->data; l = l->next, ++i) {
    vorla_canvas::IndexBox box = box_of(index->children[i]);
    if (box == index->boxes.box(i)) continue;
    index->boxes.update(i, box);
    index->joined_valid = false;
  }
  if (!index->valid || l || i != index->children.size()) {
    index->children.clear();
    std::vector<vorla_canvas::IndexBox> boxes;
    for (l = group->item_list; l; l = l->next) {
      auto *child = static_cast<VorlaCanvasItem *>(l->data);
      index->children.push_back(child);
      boxes.push_back(box_of(child));
    }
    index->boxes.rebuild(std::move(boxes));
    index->places.clear();
    index->joined_valid = false;
  }
  index->generation = vorla_canvas::box_generation;
  index->valid = true;
  return *index;
}

// The union of a box and a child's, exactly as art_drect_union makes it
// (an empty box takes the child's, even an empty one; an empty child's
// leaves the box as it is), without a call for every child.
inline void join_box(ArtDRect *box, const vorla_canvas::IndexBox &child) {
  if (box->x1 <= box->x0 || box->y1 <= box->y0) {
    *box = {child.x1, child.y1, child.x2, child.y2};
    return;
  }
  if (child.x2 <= child.x1 || child.y2 <= child.y1) return;
  box->x0 = MIN(box->x0, child.x1);
  box->y0 = MIN(box->y0, child.y1);
  box->x1 = MAX(box->x1, child.x2);
  box->y1 = MAX(box->y1, child.y2);
}

// Whether the union of a group's children stays `joined` (not empty) when
// one child's box `before` leaves it: the box is empty, or lies strictly
// inside, so that other boxes reach every edge.
bool leaves_union(const ArtDRect &joined, const vorla_canvas::IndexBox &before) {
  if (vorla_canvas::has_nan(before)) return false;
  if (before.x2 <= before.x1 || before.y2 <= before.y1) return true;
  return before.x1 > joined.x0 && before.y1 > joined.y0 && before.x2 < joined.x1 &&
         before.y2 < joined.y1;
}

// The positions of the children in `pending` after `after` (all of them
// for -1) go into `order` in increasing order, once each; those at or
// before it, into `earlier`; children no longer listed are dropped.
void take_pending(GroupIndex &index, int64_t after, std::vector<uint32_t> *order, size_t from,
                  std::vector<VorlaCanvasItem *> *earlier) {
  if (index.places.size() != index.children.size()) {
    index.places.clear();
    for (size_t i = 0; i < index.children.size(); ++i)
      index.places.emplace(index.children[i], static_cast<uint32_t>(i));
  }
  size_t old_end = order->size();
  for (VorlaCanvasItem *child : index.pending) {
    auto found = index.places.find(child);
    if (found == index.places.end()) continue;
    if (static_cast<int64_t>(found->second) > after)
      order->push_back(found->second);
    else
      earlier->push_back(child);
  }
  index.pending.clear();
  if (order->size() == old_end) return;
  auto start = order->begin() + static_cast<std::ptrdiff_t>(from);
  std::sort(start, order->end());
  order->erase(std::unique(start, order->end()), order->end());
}

// The update of the children when nothing handed down asks all of them to
// update and the index holds every child's box: only the pending children
// are visited, in the list's order, which is what the walk over the whole
// list does (a child with nothing pending does nothing in its update).
// Children whose flags are set by an update on the way are visited too
// when they come later in the list, and wait for the next pass otherwise,
// as in the walk. False, with nothing done, where the walk is needed; also
// false after an update that changed the list, the rest then left to the
// walk.
bool update_pending_children(VorlaCanvasItem *item, GroupIndex &index, ArtSVP *clip_path,
                             int flags) {
  constexpr int kHandedDown =
      VORLA_CANVAS_UPDATE_TRANSFORM | VORLA_CANVAS_UPDATE_CLIP | VORLA_CANVAS_UPDATE_VISIBILITY;
  // The group's own update counted one change just before it called this:
  // any other since the index was last in step may have moved any box.
  if ((flags & kHandedDown) || !index.valid || !index.joined_valid ||
      index.generation + 1 != vorla_canvas::box_generation)
    return false;
  const uint64_t list_changes = index.list_changes;
  std::vector<uint32_t> order;
  std::vector<VorlaCanvasItem *> earlier;
  take_pending(index, -1, &order, 0, &earlier);
  ArtDRect joined = index.joined;
  // The union only grows while no box leaves an edge of it.
  bool grown = joined.x1 > joined.x0 && joined.y1 > joined.y0;
  for (size_t k = 0; k < order.size(); ++k) {
    const uint32_t p = order[k];
    VorlaCanvasItem *child = index.children[p];
    const vorla_canvas::IndexBox before = index.boxes.box(p);
    invoke_update(child, clip_path, flags);
    if (index.list_changes != list_changes) {
      index.pending.add_all(earlier);
      return false;
    }
    const vorla_canvas::IndexBox after = box_of(child);
    if (after != before) {
      index.boxes.update(p, after);
      grown = grown && leaves_union(joined, before) && !vorla_canvas::has_nan(after);
      if (grown) join_box(&joined, after);
    }
    if (!index.pending.empty()) take_pending(index, p, &order, k + 1, &earlier);
  }
  if (!grown) {
    joined = {0, 0, 0, 0};
    for (size_t i = 0; i < index.boxes.size(); ++i) join_box(&joined, index.boxes.box(i));
  }
  index.pending.add_all(earlier);
  item->x1 = joined.x0;
  item->y1 = joined.y0;
  item->x2 = joined.x1;
  item->y2 = joined.y1;
  index.joined = joined;
  index.generation = vorla_canvas::box_generation;
  return true;
}

// Updates the children in the list's order and makes the group's box the
// union of theirs. The walk reads every child's box anyway: it also moves
// the children whose boxes changed in the group's index, which is then in
// step with the boxes and needs no walk of its own before the repaint and
// the pick (an item's box changes in its own update, which comes before
// the walk reads it; any later change is counted and read again on use).
void group_update(VorlaCanvasItem *item, double *affine, ArtSVP *clip_path, int flags) try {
  VorlaCanvasGroup *group = group_of(item);
  if (group_parent_class->update) group_parent_class->update(item, affine, clip_path, flags);
  GroupIndex *index = index_of(group);
  if (index && update_pending_children(item, *index, clip_path, flags)) return;
  // The walk visits every child: none stays pending but by an update on
  // the way.
  if (index) index->pending.clear();
  bool in_step = index && index->valid;
  size_t i = 0;
  ArtDRect box = {0, 0, 0, 0};
  for (GList *l = group->item_list; l; l = l->next, ++i) {
    auto *child = static_cast<VorlaCanvasItem *>(l->data);
    // The walk waits on memory more than it computes: the next child's
    // record is fetched while this one updates.
    if (l->next) __builtin_prefetch(l->next->data);
    invoke_update(child, clip_path, flags);
    vorla_canvas::IndexBox indexed = box_of(child);
    join_box(&box, indexed);
    if (!in_step) continue;
    if (i >= index->children.size() || index->children[i] != child) {
      in_step = false;
      continue;
    }
    if (indexed != index->boxes.box(i)) index->boxes.update(i, indexed);
  }
  item->x1 = box.x0;
  item->y1 = box.y0;
  item->x2 = box.x1;
  item->y2 = box.y1;
  if (in_step && i == index->children.size()) {
    index->generation = vorla_canvas::box_generation;
    index->joined = box;
    index->joined_valid = true;
  }
} catch (...) {
  vorla::caught(__func__);
}

// The children whose boxes may meet the closed canvas-pixel rectangle,
// bottom first. A copy: drawing and picking call out to the items.
std::vector<VorlaCanvasItem *> children_near(VorlaCanvasItem *item, double x1, double y1, double x2,
                                             double y2) {
  GroupIndex &index = synced_index(group_of(item));
  std::vector<uint32_t> found;
  index.boxes.query(x1, y1, x2, y2, &found);
  std::vector<VorlaCanvasItem *> children(found.size());
  for (size_t i = 0; i < found.size(); ++i) children[i] = index.children[found[i]];
  return children;
}

// Whether the child's box overlaps the rectangle strictly.
bool overlaps(const VorlaCanvasItem *child, const ArtIRect &r) {
  return child->x1 < r.x1 && child->y1 < r.y1 && child->x2 > r.x0 && child->y2 > r.y0;
}

// Whether the child's box overlaps a piece of the tile being painted (any
// box does outside a repaint).
bool under_a_piece(const VorlaCanvasItem *child) {
  if (!painted_tile || painted_tile->canvas != child->canvas) return true;
  for (const ArtIRect &p : *painted_tile->pieces)
    if (overlaps(child, p)) return true;
  return false;
}

// The children to draw or render into the area (x1, y1) to (x2, y2): the
// visible ones whose boxes overlap it strictly, and those always drawn
// whose boxes overlap the canvas's repaint rectangle strictly, bottom
// first. Whether they lie under a piece of the tile is left to the caller:
// the render finds it out on its way.
std::vector<VorlaCanvasItem *> children_to_paint(VorlaCanvasItem *item, int x1, int y1, int x2,
                                                 int y2) {
  const VorlaCanvas *c = item->canvas;
  std::vector<VorlaCanvasItem *> children =
      children_near(item, MIN(x1, c->repaint_x1), MIN(y1, c->repaint_y1), MAX(x2, c->repaint_x2),
                    MAX(y2, c->repaint_y2));
  const ArtIRect area = {x1, y1, x2, y2};
  const ArtIRect repaint = {c->repaint_x1, c->repaint_y1, c->repaint_x2, c->repaint_y2};
  auto painted = [&](VorlaCanvasItem *child) {
    return (is_visible(child) && overlaps(child, area)) ||
           (has_flag(child, VORLA_CANVAS_ITEM_ALWAYS_DRAW) && overlaps(child, repaint));
  };
  children.erase(std::remove_if(children.begin(), children.end(),
                                [&](VorlaCanvasItem *child) { return !painted(child); }),
                 children.end());
  return children;
}

void group_draw(VorlaCanvasItem *item, GdkDrawable *drawable, int x, int y, int width,
                int height) try {
  for (VorlaCanvasItem *child : children_to_paint(item, x, y, x + width, y + height))
    if (item_class(child)->draw && under_a_piece(child))
      item_class(child)->draw(child, drawable, x, y, width, height);
} catch (...) {
  vorla::caught(__func__);
}

// The part of the tile a child is rendered into: the bounding box of the
// pieces of the tile its box overlaps, within the buffer's rectangle; the
// whole rectangle outside a repaint. Pixels of the tile outside the pieces
// never reach the window, and no child paints outside its box. Empty for a
// child under no piece.
ArtIRect part_for(const VorlaCanvasItem *child, const VorlaCanvasBuf *buf) {
  ArtIRect whole = {buf->rect.x0, buf->rect.y0, buf->rect.x1, buf->rect.y1};
  if (!painted_tile || painted_tile->canvas != child->canvas) return whole;
  ArtIRect part = {0, 0, 0, 0};
  for (const ArtIRect &p : *painted_tile->pieces)
    if (overlaps(child, p)) art_irect_union(&part, &part, &p);
  art_irect_intersect(&part, &part, &whole);
  return part;
}

// Fills the buffer's rectangle outside the part with the background.
void fill_outside(VorlaCanvasBuf *buf, const ArtIRect &part) {
  auto r = static_cast<art_u8>(buf->bg_color >> 16), g = static_cast<art_u8>(buf->bg_color >> 8),
       b = static_cast<art_u8>(buf->bg_color);
  int width = buf->rect.x1 - buf->rect.x0;
  for (int y = buf->rect.y0; y < buf->rect.y1; ++y) {
    art_u8 *row = buf->buf + (y - buf->rect.y0) * buf->buf_rowstride;
    if (y < part.y0 || y >= part.y1) {
      art_rgb_fill_run(row, r, g, b, width);
      continue;
    }
    art_rgb_fill_run(row, r, g, b, part.x0 - buf->rect.x0);
    art_rgb_fill_run(row + (part.x1 - buf->rect.x0) * 3, r, g, b, buf->rect.x1 - part.x1);
  }
}

// Renders the child into its part of the tile only, through a view of the
// tile's buffer, so that a child under one small piece of a tile costs the
// rows of that piece. The first child to make the buffer valid makes the
// rest of the tile background too, as a render over the whole tile would.
void render_child(VorlaCanvasItem *child, VorlaCanvasBuf *buf) {
  ArtIRect part = part_for(child, buf);
  if (art_irect_empty(&part)) return;
  if (part.x0 == buf->rect.x0 && part.y0 == buf->rect.y0 && part.x1 == buf->rect.x1 &&
      part.y1 == buf->rect.y1) {
    item_class(child)->render(child, buf);
    return;
  }
  VorlaCanvasBuf view = *buf;
  view.buf =
      buf->buf + (part.y0 - buf->rect.y0) * buf->buf_rowstride + (part.x0 - buf->rect.x0) * 3;
  view.rect.x0 = part.x0;
  view.rect.y0 = part.y0;
  view.rect.x1 = part.x1;
  view.rect.y1 = part.y1;
  item_class(child)->render(child, &view);
  if (view.is_buf && !buf->is_buf) fill_outside(buf, part);
  buf->is_bg = view.is_bg;
  buf->is_buf = view.is_buf;
}

void group_render(VorlaCanvasItem *item, VorlaCanvasBuf *buf) try {
  for (VorlaCanvasItem *child :
       children_to_paint(item, buf->rect.x0, buf->rect.y0, buf->rect.x1, buf->rect.y1))
    if (item_class(child)->render) render_child(child, buf);
} catch (...) {
  vorla::caught(__func__);
}

// The topmost child whose box reaches the square around the point and
// whose shape lies within the tolerance wins: the children are tried from
// the top, and the first such one ends the search.
double group_point(VorlaCanvasItem *item, double, double, int cx, int cy,
                   VorlaCanvasItem **hit) try {
  VorlaCanvas *canvas = item->canvas;
  int t = canvas->pick_tolerance;
  *hit = nullptr;
  std::vector<VorlaCanvasItem *> children = children_near(item, cx - t, cy - t, cx + t, cy + t);
  for (size_t k = children.size(); k-- > 0;) {
    VorlaCanvasItem *child = children[k];
    if (!(child->x1 <= cx + t && child->y1 <= cy + t && child->x2 >= cx - t && child->y2 >= cy - t))
      continue;
    if (!is_visible(child) || !item_class(child)->point) continue;
    VorlaCanvasItem *point_hit = nullptr;
    double d = invoke_point(child, cx, cy, &point_hit);
    if (point_hit && within_tolerance(d, canvas->pixels_per_unit, t)) {
      *hit = point_hit;
      return d;
    }
  }
  return 0.0;
} catch (...) {
  return vorla::caught(__func__, 0.0);
}

void group_translate(VorlaCanvasItem *, double, double) {}

void group_bounds(VorlaCanvasItem *item, double *x1, double *y1, double *x2, double *y2) {
  bool any = false;
  double bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
  HeldChildren children(item);
  for (VorlaCanvasItem *child : children.items()) {
    if (child->parent != item || !is_visible(child)) continue;
    double cx1, cy1, cx2, cy2;
    vorla_canvas_item_get_bounds(child, &cx1, &cy1, &cx2, &cy2);
    if (!any) {
      bx1 = cx1, by1 = cy1, bx2 = cx2, by2 = cy2;
      any = true;
    } else {
      bx1 = MIN(bx1, cx1), by1 = MIN(by1, cy1), bx2 = MAX(bx2, cx2), by2 = MAX(by2, cy2);
    }
  }
  *x1 = bx1, *y1 = by1, *x2 = bx2, *y2 = by2;
}

void group_class_init(VorlaCanvasGroupClass *klass) {
  group_parent_class = static_cast<VorlaCanvasItemClass *>(gtk_type_class(VORLA_TYPE_CANVAS_ITEM));
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  VorlaCanvasItemClass *item_klass = VORLA_CANVAS_ITEM_CLASS(klass);
  const vorla::ArgType args[] = {
      {"VorlaCanvasGroup::x", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, GROUP_ARG_X},
      {"VorlaCanvasGroup::y", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, GROUP_ARG_Y},
  };
  vorla::add_arg_types(G_OBJECT_CLASS(klass), args, G_N_ELEMENTS(args));
  object_class->set_arg = group_set_arg;
  object_class->get_arg = group_get_arg;
  object_class->destroy = group_destroy;
  item_klass->update = group_update;
  item_klass->realize = group_realize;
  item_klass->unrealize = group_unrealize;
  item_klass->map = group_map;
  item_klass->unmap = group_unmap;
  item_klass->draw = group_draw;
  item_klass->render = group_render;
  item_klass->point = group_point;
  item_klass->translate = group_translate;
  item_klass->bounds = group_bounds;
}

void group_add(VorlaCanvasGroup *group, VorlaCanvasItem *item) {
  g_object_ref_sink(item);
  // Appended after the last link the group keeps: a group of many items
  // is built without walking its list for each.
  GList *link = g_list_alloc();
  link->data = item;
  link->prev = group->item_list_end;
  if (group->item_list_end)
    group->item_list_end->next = link;
  else
    group->item_list = link;
  group->item_list_end = link;
  note_boxes_changed();
  note_list_changed(group);
  VorlaCanvasItem *g = VORLA_CANVAS_ITEM(group);
  // An item that waits for an update (one moved here from another group)
  // asks its new group in turn: its own flag would stop the request of
  // its realize before it reached the group.
  if (flags_of(item) & kPendingFlags) {
    index_for(group).pending.add(item);
    vorla_canvas_item_request_update(g);
  }
  if (has_flag(g, VORLA_CANVAS_ITEM_REALIZED)) realize_item(item);
  if (has_flag(g, VORLA_CANVAS_ITEM_MAPPED)) map_item(item);
  vorla_canvas_group_child_bounds(group, item);
}

void group_remove(VorlaCanvasGroup *group, VorlaCanvasItem *item) {
  vorla_return_if_fail(group != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_GROUP (group));
  vorla_return_if_fail(item != NULL);
  forget_pending(group, item);
  GList *link = g_list_find(group->item_list, item);
  if (!link) return;
  if (has_flag(item, VORLA_CANVAS_ITEM_MAPPED)) unmap_item(item);
  if (has_flag(item, VORLA_CANVAS_ITEM_REALIZED)) unrealize_item(item);
  item->parent = nullptr;
  if (link == group->item_list_end) group->item_list_end = link->prev;
  group->item_list = g_list_delete_link(group->item_list, link);
  note_boxes_changed();
  note_list_changed(group);
  g_object_unref(item);
}

}  // namespace

VORLA_DEFINE_TYPE(vorla_canvas_group_get_type, VorlaCanvasGroup, VorlaCanvasGroupClass,
                  VORLA_TYPE_CANVAS_ITEM, group_class_init, nullptr)

void vorla_canvas_group_child_bounds(VorlaCanvasGroup *group, VorlaCanvasItem *item) {
  vorla_return_if_fail(group != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_GROUP (group));
  vorla_return_if_fail(!item || VORLA_IS_CANVAS_ITEM (item));
  note_boxes_changed();
  VorlaCanvasItem *g = VORLA_CANVAS_ITEM(group);
  if (item) {
    for (; g && item; item = g, g = g->parent) {
      if (item->x1 == item->x2 || item->y1 == item->y2) return;
      g->x1 = MIN(g->x1, item->x1);
      g->y1 = MIN(g->y1, item->y1);
      g->x2 = MAX(g->x2, item->x2);
      g->y2 = MAX(g->y2, item->y2);
    }
    return;
  }
  bool first = true;
  for (GList *l = group->item_list; l; l = l->next) {
    auto *child = static_cast<VorlaCanvasItem *>(l->data);
    if (VORLA_IS_CANVAS_GROUP(child))
      vorla_canvas_group_child_bounds(VORLA_CANVAS_GROUP(child), nullptr);
    if (first) {
      g->x1 = child->x1, g->y1 = child->y1, g->x2 = child->x2, g->y2 = child->y2;
      first = false;
    } else {
      g->x1 = MIN(g->x1, child->x1);
      g->y1 = MIN(g->y1, child->y1);
      g->x2 = MAX(g->x2, child->x2);
      g->y2 = MAX(g->y2, child->y2);
    }
  }
}

// ---------------------------------------------------------------------------
// Canvas widget

namespace {

// The idle callback, when one is scheduled, is taken away.
void remove_idle(VorlaCanvas *canvas) {
  if (canvas->idle_tag) g_source_remove(canvas->idle_tag);
  canvas->idle_tag = 0;
}

void shutdown_transients(VorlaCanvas *canvas) {
  if (canvas->redraw_pending || canvas->update_pending) {
    canvas->redraw_pending = FALSE;
    if (canvas->pending_area) art_uta_free(canvas->pending_area);
    canvas->pending_area = nullptr;
    canvas->repaint_x1 = canvas->repaint_y1 = canvas->repaint_x2 = canvas->repaint_y2 = 0;
  }
  // Any callback goes, also one scheduled with nothing left to do: it
  // would reach the canvas after its end.
  remove_idle(canvas);
  if (canvas->grab_item) {
    canvas->grab_item = nullptr;
    ungrab_pointer(canvas, GDK_CURRENT_TIME);
  }
}

void root_destroyed(GtkObject *root, gpointer data) {
  vorla_fatal("Eeeek, root item %p of canvas %p was destroyed!", static_cast<void *>(root), data);
}

void canvas_destroy(GtkObject *object) {
  VorlaCanvas *canvas = VORLA_CANVAS(object);
  if (canvas->root) {
    g_signal_handler_disconnect(canvas->root, canvas->root_destroy_handler);
    canvas->root_destroy_handler = 0;
    VorlaCanvasItem *root = canvas->root;
    // The item tree goes with the canvas; the shutdown of each item still
    // reads the canvas, so the field is cleared only afterwards.
    gtk_object_destroy(GTK_OBJECT(root));
    g_object_unref(root);
    canvas->root = nullptr;
  }
  shutdown_transients(canvas);
  // The adjustments may outlive the canvas (a scrollbar shares them, a
  // caller holds them), and the layout lets go of them without
  // disconnecting its handler: every handler with the canvas as its data
  // goes now, before they can run on a canvas that is gone.
  GtkLayout *layout = GTK_LAYOUT(canvas);
  for (GtkAdjustment *adj : {layout->hadjustment, layout->vadjustment})
    if (adj)
      g_signal_handlers_disconnect_matched(adj, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                           canvas);
  vorla::chain_destroy(GTK_OBJECT_CLASS(canvas_parent_class), object);
}

// The colour context lasts as long as the canvas: the items of a destroyed
// canvas that the application still holds go on allocating and reading
// colours through it.
void canvas_finalize(GObject *object) {
  vorla::clear(VORLA_CANVAS(object)->color_context, vorla_color_context_free);
  G_OBJECT_CLASS(canvas_parent_class)->finalize(object);
}

// The colour context made with the canvas is one of the default screen's
// colours: a canvas put on another screen takes a context of that
// screen's, before it is realized there.
void canvas_screen_changed(GtkWidget *widget, GdkScreen *previous) {
  if (GTK_WIDGET_CLASS(canvas_parent_class)->screen_changed)
    GTK_WIDGET_CLASS(canvas_parent_class)->screen_changed(widget, previous);
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  GdkColormap *colormap = gtk_widget_get_colormap(widget);
  if (!canvas->color_context || canvas->color_context->colormap == colormap) return;
  vorla_color_context_free(canvas->color_context);
  canvas->color_context = vorla_color_context_new(gtk_widget_get_visual(widget), colormap);
}

void canvas_map(GtkWidget *widget) {
  GTK_WIDGET_CLASS(canvas_parent_class)->map(widget);
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  if (canvas->root && !has_flag(canvas->root, VORLA_CANVAS_ITEM_MAPPED)) map_item(canvas->root);
}

void canvas_unmap(GtkWidget *widget) {
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  shutdown_transients(canvas);
  if (canvas->root && has_flag(canvas->root, VORLA_CANVAS_ITEM_MAPPED)) unmap_item(canvas->root);
  GTK_WIDGET_CLASS(canvas_parent_class)->unmap(widget);
}

void canvas_realize(GtkWidget *widget) {
  GTK_WIDGET_CLASS(canvas_parent_class)->realize(widget);
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  GdkWindow *bin = GTK_LAYOUT(canvas)->bin_window;
  gdk_window_set_events(bin,
                        static_cast<GdkEventMask>(gdk_window_get_events(bin) | GDK_EXPOSURE_MASK |
                                                  GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                                  GDK_POINTER_MOTION_MASK | GDK_KEY_PRESS_MASK |
                                                  GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                                  GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK));
  // The canvas paints every pixel itself, from the idle callback: no
  // background clearing before exposures.
  gdk_window_set_back_pixmap(bin, nullptr, FALSE);
  canvas->paint_gc = gdk_gc_new(bin);
  if (canvas->root && !has_flag(canvas->root, VORLA_CANVAS_ITEM_REALIZED))
    realize_item(canvas->root);
}

void canvas_unrealize(GtkWidget *widget) {
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  shutdown_transients(canvas);
  if (canvas->root && has_flag(canvas->root, VORLA_CANVAS_ITEM_REALIZED))
    unrealize_item(canvas->root);
  if (canvas->paint_gc) g_object_unref(canvas->paint_gc);
  canvas->paint_gc = nullptr;
  // The drawing window goes: the remembered pointer event must not name it.
  canvas->last_pointer_event.any.window = nullptr;
  GTK_WIDGET_CLASS(canvas_parent_class)->unrealize(widget);
}

// After a change of what maps the items to the canvas (or to the drawing
// window): every item updates at the next pass. A destroyed canvas has no
// items left.
void root_transform_changed(VorlaCanvas *canvas) {
  if (!canvas->root || has_flag(canvas->root, VORLA_CANVAS_ITEM_AFFINE_PENDING)) return;
  flags_of(canvas->root) |= VORLA_CANVAS_ITEM_AFFINE_PENDING;
  request_update_pass(canvas);
}

// Whether the canvas was destroyed: a handler of its scroll adjustments
// (a viewer's, that closes its window at the end of the document) may
// destroy it while a scroll moves them.
bool canvas_gone(VorlaCanvas *canvas) { return !canvas->root; }

// An adjustment's value as a canvas pixel: beyond any int, the nearest int.
int offset_of(const GtkAdjustment *adj) {
  double v = adj->value;
  return v >= G_MAXINT ? G_MAXINT : v > G_MININT ? static_cast<int>(v) : G_MININT;
}

// Scrolls so that canvas pixel (cx, cy) is at the window's top-left,
// clamped to the region, and centres a region smaller than the window.
// False when a handler destroyed the canvas meanwhile: the callers hold
// the canvas over the scroll and then stop.
bool scroll_to(VorlaCanvas *canvas, int cx, int cy) {
  GtkWidget *widget = GTK_WIDGET(canvas);
  GtkLayout *layout = GTK_LAYOUT(canvas);
  int w = widget->allocation.width, h = widget->allocation.height;
  int mx, my;
  vorla_canvas_w2c(canvas, canvas->region_x2, canvas->region_y2, &mx, &my);
  int old_cx_offset = canvas->center_x_offset, old_cy_offset = canvas->center_y_offset;
  if (mx - w < 0) {
    cx = 0;
    canvas->center_x_offset = (w - mx) / 2;
    mx = w;
  } else {
    cx = CLAMP(cx, 0, mx - w);
    canvas->center_x_offset = 0;
  }
  if (my - h < 0) {
    cy = 0;
    canvas->center_y_offset = (h - my) / 2;
    my = h;
  } else {
    cy = CLAMP(cy, 0, my - h);
    canvas->center_y_offset = 0;
  }
  // GTK 2's layout clamps its adjustments when its size changes, so the
  // size comes first and the offsets are compared afterwards.
  if (static_cast<int>(layout->width) != mx || static_cast<int>(layout->height) != my) {
    gtk_layout_set_size(layout, mx, my);
    if (canvas_gone(canvas)) return false;
  }
  bool changed_x = cx != offset_of(layout->hadjustment);
  bool changed_y = cy != offset_of(layout->vadjustment);
  if (changed_x) {
    layout->hadjustment->value = cx;
    gtk_adjustment_value_changed(layout->hadjustment);
    if (canvas_gone(canvas)) return false;
  }
  if (changed_y) {
    layout->vadjustment->value = cy;
    gtk_adjustment_value_changed(layout->vadjustment);
    if (canvas_gone(canvas)) return false;
  }
  // A new centring offset shifts everything the window shows; moving the
  // drawing window does not, so the whole visible area is repainted, and
  // every item updates, so that embedded widgets, placed in the drawing
  // window's pixels, move along.
  if (old_cx_offset != canvas->center_x_offset || old_cy_offset != canvas->center_y_offset) {
    ArtIRect r = visible_rect(canvas);
    vorla_canvas_request_redraw(canvas, r.x0, r.y0, r.x1, r.y1);
    root_transform_changed(canvas);
  }
  return true;
}

// A value a caller wrote into either of the layout's adjustments before
// the region or past its end (or beyond any int) shows the nearest end,
// and the adjustment is put back there; the layout has moved its window
// already, and the scroll moves it again. An adjustment the layout no
// longer has (one its holder keeps after a scrolled window replaced it)
// moves nothing here.
void adjustment_moved(GtkAdjustment *adj, VorlaCanvas *canvas) {
  GtkLayout *layout = GTK_LAYOUT(canvas);
  if (canvas_gone(canvas) || (adj != layout->hadjustment && adj != layout->vadjustment)) return;
  vorla::Held hold(canvas);
  // The items move under the pointer: the next pass picks the one now
  // under it.
  if (scroll_to(canvas, offset_of(layout->hadjustment), offset_of(layout->vadjustment)))
    canvas->repick_pending = TRUE;
}

// Follows the layout's adjustments, its first ones and those that replace
// them; the connection ends with the canvas.
void follow_adjustments(VorlaCanvas *canvas) {
  GtkLayout *layout = GTK_LAYOUT(canvas);
  for (GtkAdjustment *adj : {layout->hadjustment, layout->vadjustment}) {
    if (!adj || g_signal_handler_find(
                    adj, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA),
                    0, 0, nullptr, reinterpret_cast<gpointer>(adjustment_moved), canvas))
      continue;
    g_signal_connect_object(adj, "value_changed", G_CALLBACK(adjustment_moved), canvas,
                            GConnectFlags(0));
  }
}

void adjustments_set(VorlaCanvas *canvas, GtkAdjustment *, GtkAdjustment *, gpointer) {
  follow_adjustments(canvas);
}
void adjustment_replaced(VorlaCanvas *canvas, GParamSpec *, gpointer) {
  follow_adjustments(canvas);
}

// The layout makes its first adjustments once constructed.
void canvas_constructed(GObject *object) {
  if (G_OBJECT_CLASS(canvas_parent_class)->constructed)
    G_OBJECT_CLASS(canvas_parent_class)->constructed(object);
  follow_adjustments(VORLA_CANVAS(object));
}

void canvas_size_allocate(GtkWidget *widget, GtkAllocation *allocation) {
  GTK_WIDGET_CLASS(canvas_parent_class)->size_allocate(widget, allocation);
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  GtkLayout *layout = GTK_LAYOUT(canvas);
  vorla::Held hold(canvas);
  if (!scroll_to(canvas, offset_of(layout->hadjustment), offset_of(layout->vadjustment))) return;
  layout->hadjustment->page_size = allocation->width;
  layout->hadjustment->page_increment = allocation->width / 2;
  layout->vadjustment->page_size = allocation->height;
  layout->vadjustment->page_increment = allocation->height / 2;
  gtk_adjustment_changed(layout->hadjustment);
  gtk_adjustment_changed(layout->vadjustment);
}

gboolean canvas_expose(GtkWidget *widget, GdkEventExpose *event) {
  VorlaCanvas *canvas = VORLA_CANVAS(widget);
  if (!GTK_WIDGET_DRAWABLE(widget) || event->window != GTK_LAYOUT(canvas)->bin_window) return FALSE;
  int cxo = canvas->center_x_offset, cyo = canvas->center_y_offset;
  vorla_canvas_request_redraw(canvas, event->area.x - cxo, event->area.y - cyo,
                              event->area.x + event->area.width - cxo,
                              event->area.y + event->area.height - cyo);
  return FALSE;
}

guint32 style_background(GtkWidget *widget) {
  const GdkColor &bg = widget->style->bg[GTK_STATE_NORMAL];
  return ((bg.red >> 8) << 16) | ((bg.green >> 8) << 8) | (bg.blue >> 8);
}

// Where the repaint sends a tile: its bounding box drawn once, off screen,
// and only its pieces copied to the window.
class TilePainter {
 public:
  explicit TilePainter(VorlaCanvas *canvas)
      : canvas_(canvas), bin_(GTK_LAYOUT(canvas)->bin_window) {
    if (canvas->antialiased) buffer_.resize(kAaRowstride * kAaTileHeight);
  }
  TilePainter(const TilePainter &) = delete;
  TilePainter &operator=(const TilePainter &) = delete;
  ~TilePainter() {
    if (pixmap_) g_object_unref(pixmap_);
  }

  void paint(const vorla_canvas::RepaintTile &tile) {
    const ArtIRect &r = tile.bbox;
    canvas_->repaint_x1 = r.x0;
    canvas_->repaint_y1 = r.y0;
    canvas_->repaint_x2 = r.x1;
    canvas_->repaint_y2 = r.y1;
    canvas_->draw_x_offset = r.x0;
    canvas_->draw_y_offset = r.y0;
    PaintedTile painted = {canvas_, &tile.pieces};
    const PaintedTile *outer = painted_tile;
    painted_tile = &painted;
    if (canvas_->antialiased)
      render(tile);
    else
      draw(tile);
    painted_tile = outer;
  }

 private:
  int window_x(int x) const { return x + canvas_->center_x_offset; }
  int window_y(int y) const { return y + canvas_->center_y_offset; }

  void render(const vorla_canvas::RepaintTile &tile) {
    const ArtIRect &r = tile.bbox;
    VorlaCanvasBuf buf;
    buf.buf = buffer_.data();
    buf.buf_rowstride = kAaRowstride;
    buf.rect.x0 = r.x0;
    buf.rect.y0 = r.y0;
    buf.rect.x1 = r.x1;
    buf.rect.y1 = r.y1;
    buf.bg_color = style_background(GTK_WIDGET(canvas_));
    buf.is_bg = 1;
    buf.is_buf = 0;
    VorlaCanvasItem *root = canvas_->root;
    if (is_visible(root) && item_class(root)->render) item_class(root)->render(root, &buf);
    if (buf.is_bg) {
      // The pixel is one of the canvas's own colours: those of GDK's RGB
      // layer are the default screen's.
      GdkColor bg = {0, guint16(((buf.bg_color >> 16) & 0xff) * 257),
                     guint16(((buf.bg_color >> 8) & 0xff) * 257),
                     guint16((buf.bg_color & 0xff) * 257)};
      gdk_rgb_find_color(gtk_widget_get_colormap(GTK_WIDGET(canvas_)), &bg);
      gdk_gc_set_foreground(canvas_->paint_gc, &bg);
    }
    for (const ArtIRect &p : tile.pieces) {
      int w = p.x1 - p.x0, h = p.y1 - p.y0;
      if (buf.is_bg) {
        gdk_draw_rectangle(bin_, canvas_->paint_gc, TRUE, window_x(p.x0), window_y(p.y0), w, h);
      } else {
        guchar *start = buf.buf + (p.y0 - r.y0) * kAaRowstride + (p.x0 - r.x0) * 3;
        gdk_draw_rgb_image(bin_, canvas_->paint_gc, window_x(p.x0), window_y(p.y0), w, h,
                           GDK_RGB_DITHER_NONE, start, kAaRowstride);
      }
    }
  }

  void draw(const vorla_canvas::RepaintTile &tile) {
    GtkWidget *widget = GTK_WIDGET(canvas_);
    const ArtIRect &r = tile.bbox;
    int w = r.x1 - r.x0, h = r.y1 - r.y0;
    // One pixmap of the largest tile serves every tile of the repaint.
    if (!pixmap_)
      pixmap_ = gdk_pixmap_new(bin_, kPlainTileSize, kPlainTileSize,
                               gtk_widget_get_visual(widget)->depth);
    gdk_gc_set_foreground(canvas_->paint_gc, &widget->style->bg[GTK_STATE_NORMAL]);
    gdk_draw_rectangle(pixmap_, canvas_->paint_gc, TRUE, 0, 0, w, h);
    VorlaCanvasItem *root = canvas_->root;
    if (is_visible(root) && item_class(root)->draw)
      item_class(root)->draw(root, pixmap_, r.x0, r.y0, w, h);
    for (const ArtIRect &p : tile.pieces)
      gdk_draw_drawable(bin_, canvas_->paint_gc, pixmap_, p.x0 - r.x0, p.y0 - r.y0, window_x(p.x0),
                        window_y(p.y0), p.x1 - p.x0, p.y1 - p.y0);
  }

  VorlaCanvas *canvas_;
  GdkWindow *bin_;
  std::vector<guchar> buffer_;
  GdkPixmap *pixmap_ = nullptr;
};

void expose_child(GtkWidget *child, gpointer data) {
  auto *event = static_cast<GdkEventExpose *>(data);
  gtk_container_propagate_expose(GTK_CONTAINER(child->parent), child, event);
}

// GTK 2's widgets without a window of their own (buttons, labels) draw
// into their container's window when it hands them its exposures. The
// canvas paints its drawing window itself, and after the tiles hands the
// painted area to such children, which then show over the items as
// children with windows do.
void expose_children(VorlaCanvas *canvas, const std::vector<vorla_canvas::RepaintTile> &tiles) {
  GtkLayout *layout = GTK_LAYOUT(canvas);
  if (!layout->children || tiles.empty()) return;
  GdkRegion *region = gdk_region_new();
  for (const vorla_canvas::RepaintTile &tile : tiles)
    for (const ArtIRect &p : tile.pieces) {
      GdkRectangle r = {p.x0 + canvas->center_x_offset, p.y0 + canvas->center_y_offset, p.x1 - p.x0,
                        p.y1 - p.y0};
      gdk_region_union_with_rect(region, &r);
    }
  GdkEvent *event = gdk_event_new(GDK_EXPOSE);
  event->expose.window = GDK_WINDOW(g_object_ref(layout->bin_window));
  event->expose.send_event = TRUE;
  event->expose.region = region;  // freed with the event
  gdk_region_get_clipbox(region, &event->expose.area);
  event->expose.count = 0;
  gtk_container_forall(GTK_CONTAINER(canvas), expose_child, &event->expose);
  gdk_event_free(event);
}

void repaint(VorlaCanvas *canvas) {
  if (canvas->update_pending) {
    invoke_update(canvas->root, nullptr, 0);
    canvas->update_pending = FALSE;
  }
  if (!canvas->redraw_pending) return;
  int max_w = canvas->antialiased ? kAaTileWidth : kPlainTileSize;
  int max_h = canvas->antialiased ? kAaTileHeight : kPlainTileSize;
  int n_rects = 0;
  ArtIRect *rects = art_rect_list_from_uta(canvas->pending_area, max_w, max_h, &n_rects);
  art_uta_free(canvas->pending_area);
  canvas->pending_area = nullptr;
  // The area is taken: a repaint asked for while the tiles are painted (an
  // item that animates asks from its draw) starts a new one, for the next
  // pass.
  canvas->redraw_pending = FALSE;
  const ArtIRect visible = visible_rect(canvas);
  std::vector<vorla_canvas::RepaintTile> tiles =
      vorla_canvas::repaint_tiles(rects, n_rects, visible, max_w, max_h);
  art_free(rects);
  vorla_canvas::join_near_full_tiles(&tiles, visible, max_w, max_h);
  TilePainter painter(canvas);
  for (const vorla_canvas::RepaintTile &tile : tiles) painter.paint(tile);
  expose_children(canvas, tiles);
}

// The work of the idle callback: update, re-pick, repaint. The items'
// handlers that run on the way (an enter sent by the re-pick) may destroy
// the canvas's window: the canvas is held until the pass is over.
void do_update(VorlaCanvas *canvas) {
  vorla::Held hold(canvas);
  if (canvas->update_pending) {
    // A destroyed canvas has no items left to update.
    if (canvas->root) invoke_update(canvas->root, nullptr, 0);
    canvas->update_pending = FALSE;
  }
  while (canvas->repick_pending) {
    canvas->repick_pending = FALSE;
    vorla_canvas::pick_current_item(canvas, &canvas->last_pointer_event);
  }
  if (GTK_WIDGET_DRAWABLE(GTK_WIDGET(canvas))) {
    repaint(canvas);
  } else {
    // Nothing shows: the exposures of the next map queue what it shows.
    canvas->redraw_pending = FALSE;
    if (canvas->pending_area) art_uta_free(canvas->pending_area);
    canvas->pending_area = nullptr;
  }
  canvas->repaint_x1 = canvas->repaint_y1 = canvas->repaint_x2 = canvas->repaint_y2 = 0;
  // The pass's own requests (the first repaint its update queued) may have
  // scheduled another callback, for work that is done now.
  if (!canvas->update_pending && !canvas->redraw_pending) remove_idle(canvas);
}

// Runs from the main loop with GDK's lock held when the application
// initialised threads (gdk_threads_add_idle_full takes it).
gboolean idle_handler(gpointer data) try {
  VorlaCanvas *canvas = VORLA_CANVAS(data);
  canvas->idle_tag = 0;
  do_update(canvas);
  return FALSE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

void add_idle(VorlaCanvas *canvas) {
  // A destroyed canvas the application still holds (or an item of it)
  // asks for nothing: the pass could run after the canvas's end.
  if (canvas->idle_tag || canvas_gone(canvas)) return;
  canvas->idle_tag = gdk_threads_add_idle_full(kIdlePriority, idle_handler, canvas, nullptr);
}

void request_update_pass(VorlaCanvas *canvas) {
  add_idle(canvas);
  canvas->update_pending = TRUE;
}

void canvas_class_init(VorlaCanvasClass *klass) {
  canvas_parent_class = static_cast<GtkLayoutClass *>(gtk_type_class(GTK_TYPE_LAYOUT));
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  object_class->destroy = canvas_destroy;
  G_OBJECT_CLASS(klass)->finalize = canvas_finalize;
  G_OBJECT_CLASS(klass)->constructed = canvas_constructed;
  widget_class->map = canvas_map;
  widget_class->unmap = canvas_unmap;
  widget_class->screen_changed = canvas_screen_changed;
  widget_class->realize = canvas_realize;
  widget_class->unrealize = canvas_unrealize;
  widget_class->size_allocate = canvas_size_allocate;
  widget_class->expose_event = canvas_expose;
  vorla_canvas::install_event_slots(widget_class);
}

void canvas_init(VorlaCanvas *canvas) try {
  GtkWidget *widget = GTK_WIDGET(canvas);
  GtkLayout *layout = GTK_LAYOUT(canvas);
  GTK_WIDGET_SET_FLAGS(widget, GTK_CAN_FOCUS);
  // Everything is painted from the idle callback, straight into the
  // drawing window.
  gtk_widget_set_double_buffered(widget, FALSE);
  canvas->region_x1 = 0.0;
  canvas->region_y1 = 0.0;
  canvas->region_x2 = layout->width;
  canvas->region_y2 = layout->height;
  canvas->pixels_per_unit = 1.0;
  gtk_layout_set_hadjustment(layout, nullptr);
  gtk_layout_set_vadjustment(layout, nullptr);
  // A scrolled window gives its own adjustments; a caller may set others.
  g_signal_connect_after(canvas, "set_scroll_adjustments", G_CALLBACK(adjustments_set), nullptr);
  g_signal_connect(canvas, "notify::hadjustment", G_CALLBACK(adjustment_replaced), nullptr);
  g_signal_connect(canvas, "notify::vadjustment", G_CALLBACK(adjustment_replaced), nullptr);
  canvas->color_context =
      vorla_color_context_new(gtk_widget_get_visual(widget), gtk_widget_get_colormap(widget));
  canvas->root = VORLA_CANVAS_ITEM(gtk_type_new(vorla_canvas_group_get_type()));
  canvas->root->canvas = canvas;
  g_object_ref_sink(canvas->root);
  canvas->root_destroy_handler =
      g_signal_connect(canvas->root, "destroy", G_CALLBACK(root_destroyed), canvas);
  canvas->repick_pending = TRUE;
} catch (...) {
  vorla::caught(__func__);
}

}  // namespace

VORLA_DEFINE_TYPE(vorla_canvas_get_type, VorlaCanvas, VorlaCanvasClass, GTK_TYPE_LAYOUT,
                  canvas_class_init, canvas_init)

GtkWidget *vorla_canvas_new(void) { return GTK_WIDGET(gtk_type_new(vorla_canvas_get_type())); }

GtkWidget *vorla_canvas_new_aa(void) {
  GtkWidget *widget = vorla_canvas_new();
  VORLA_CANVAS(widget)->antialiased = TRUE;
  return widget;
}

VorlaCanvasGroup *vorla_canvas_root(VorlaCanvas *canvas) {
  vorla_return_val_if_fail(canvas != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_CANVAS (canvas), NULL);
  return VORLA_CANVAS_GROUP(canvas->root);
}

void vorla_canvas_set_scroll_region(VorlaCanvas *canvas, double x1, double y1, double x2,
                                    double y2) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  // A side that is not a number, or at infinity, maps no world point to a
  // pixel: every item's paths would be made of such points.
  vorla_return_if_fail(isfinite(x1) && isfinite(y1) && isfinite(x2) && isfinite(y2));
  ArtIRect visible = visible_rect(canvas);
  double wx, wy;
  vorla_canvas_c2w(canvas, visible.x0, visible.y0, &wx, &wy);
  bool origin_changed = x1 != canvas->region_x1 || y1 != canvas->region_y1;
  canvas->region_x1 = x1;
  canvas->region_y1 = y1;
  canvas->region_x2 = x2;
  canvas->region_y2 = y2;
  // Every item's canvas geometry is relative to the region's origin: a new
  // origin makes them all update, as a new zoom does.
  if (origin_changed) root_transform_changed(canvas);
  int cx, cy;
  vorla_canvas_w2c(canvas, wx, wy, &cx, &cy);
  vorla::Held hold(canvas);
  if (scroll_to(canvas, cx, cy)) canvas->repick_pending = TRUE;
}

void vorla_canvas_get_scroll_region(VorlaCanvas *canvas, double *x1, double *y1, double *x2,
                                    double *y2) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  if (x1) *x1 = canvas->region_x1;
  if (y1) *y1 = canvas->region_y1;
  if (x2) *x2 = canvas->region_x2;
  if (y2) *y2 = canvas->region_y2;
}

void vorla_canvas_set_pixels_per_unit(VorlaCanvas *canvas, double n) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  vorla_return_if_fail(n > VORLA_CANVAS_EPSILON);
  GtkWidget *widget = GTK_WIDGET(canvas);
  int w = widget->allocation.width, h = widget->allocation.height;
  ArtIRect visible = visible_rect(canvas);
  double cx, cy;
  vorla_canvas_c2w(canvas, visible.x0 + w / 2, visible.y0 + h / 2, &cx, &cy);
  canvas->pixels_per_unit = n;
  root_transform_changed(canvas);
  int x, y;
  vorla_canvas_w2c(canvas, cx - w / (2 * n), cy - h / (2 * n), &x, &y);
  vorla::Held hold(canvas);
  if (scroll_to(canvas, x, y)) canvas->repick_pending = TRUE;
}

void vorla_canvas_scroll_to(VorlaCanvas *canvas, int cx, int cy) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  vorla::Held hold(canvas);
  scroll_to(canvas, cx, cy);
}

void vorla_canvas_get_scroll_offsets(VorlaCanvas *canvas, int *cx, int *cy) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  if (cx) *cx = static_cast<int>(GTK_LAYOUT(canvas)->hadjustment->value);
  if (cy) *cy = static_cast<int>(GTK_LAYOUT(canvas)->vadjustment->value);
}

void vorla_canvas_update_now(VorlaCanvas *canvas) try {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  if (!(canvas->update_pending || canvas->redraw_pending)) return;
  remove_idle(canvas);
  do_update(canvas);
  gdk_flush();
} catch (...) {
  vorla::caught(__func__);
}

namespace {

// Whether the union of the two areas would be far larger than the window:
// a scroll across a large region between two passes leaves the area
// waiting far from the one that comes into view, and their union would
// hold a microtile for every 32 x 32 pixels between them.
bool too_far_apart(VorlaCanvas *canvas, const ArtUta *a, const ArtUta *b) {
  constexpr long long kFewUtiles = 1 << 16;
  ArtIRect v = visible_rect(canvas);
  long long shown =
      (((v.x1 - v.x0) >> ART_UTILE_SHIFT) + 2LL) * (((v.y1 - v.y0) >> ART_UTILE_SHIFT) + 2LL);
  return vorla_canvas::union_utiles(a, b) > std::max(kFewUtiles, 4 * shown);
}

// The area the window shows (a pixel at least): the repaint paints no
// more of any area, so this stands for two areas too far apart to join.
ArtUta *visible_uta(VorlaCanvas *canvas) {
  ArtIRect v = visible_rect(canvas);
  v.x1 = std::max(v.x1, v.x0 + 1);
  v.y1 = std::max(v.y1, v.y0 + 1);
  return art_uta_from_irect(&v);
}

}  // namespace

void vorla_canvas_request_redraw_uta(VorlaCanvas *canvas, ArtUta *uta) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  note_boxes_changed();
  // A destroyed canvas, still held, paints nothing more, and the area
  // would outlive it.
  if (canvas_gone(canvas)) {
    art_uta_free(uta);
    return;
  }
  if (canvas->redraw_pending && vorla_canvas::add_uta_to_uta(canvas->pending_area, uta)) {
    art_uta_free(uta);
  } else if (canvas->redraw_pending && too_far_apart(canvas, canvas->pending_area, uta)) {
    art_uta_free(canvas->pending_area);
    art_uta_free(uta);
    canvas->pending_area = visible_uta(canvas);
  } else if (canvas->redraw_pending) {
    ArtUta *merged = art_uta_union(uta, canvas->pending_area);
    art_uta_free(canvas->pending_area);
    art_uta_free(uta);
    canvas->pending_area = merged;
  } else {
    canvas->pending_area = uta;
    canvas->redraw_pending = TRUE;
    add_idle(canvas);
  }
}

void vorla_canvas_request_redraw(VorlaCanvas *canvas, int x1, int y1, int x2, int y2) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  note_boxes_changed();
  if (!GTK_WIDGET_DRAWABLE(&canvas->layout.container.widget) || x1 == x2 || y1 == y2) return;
  ArtIRect bbox = {x1, y1, x2, y2}, visible = visible_rect(canvas), clip;
  art_irect_intersect(&clip, &bbox, &visible);
  if (art_irect_empty(&clip)) return;
  // Once the pending area spans the rectangle, as it soon does while many
  // items move, the rectangle goes straight into it.
  if (canvas->redraw_pending && vorla_canvas::add_irect_to_uta(canvas->pending_area, clip)) return;
  vorla_canvas_request_redraw_uta(canvas, art_uta_from_irect(&clip));
}

void vorla_canvas_w2c_affine(VorlaCanvas *canvas, double affine[6]) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  vorla_return_if_fail(affine != NULL);
  double z = canvas->pixels_per_unit;
  affine[0] = z;
  affine[1] = 0;
  affine[2] = 0;
  affine[3] = z;
  affine[4] = -canvas->region_x1 * z;
  affine[5] = -canvas->region_y1 * z;
}

void vorla_canvas_w2c(VorlaCanvas *canvas, double wx, double wy, int *cx, int *cy) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  double x, y;
  vorla_canvas_w2c_d(canvas, wx, wy, &x, &y);
  if (cx) *cx = vorla_canvas::whole_pixel(floor(x + 0.5));
  if (cy) *cy = vorla_canvas::whole_pixel(floor(y + 0.5));
}

void vorla_canvas_w2c_d(VorlaCanvas *canvas, double wx, double wy, double *cx, double *cy) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  double z = canvas->pixels_per_unit;
  if (cx) *cx = (wx - canvas->region_x1) * z;
  if (cy) *cy = (wy - canvas->region_y1) * z;
}

void vorla_canvas_c2w(VorlaCanvas *canvas, int cx, int cy, double *wx, double *wy) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  double z = canvas->pixels_per_unit;
  if (wx) *wx = cx / z + canvas->region_x1;
  if (wy) *wy = cy / z + canvas->region_y1;
}

void vorla_canvas_window_to_world(VorlaCanvas *canvas, double winx, double winy, double *worldx,
                                  double *worldy) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  double z = canvas->pixels_per_unit;
  if (worldx) *worldx = (winx - canvas->center_x_offset) / z + canvas->region_x1;
  if (worldy) *worldy = (winy - canvas->center_y_offset) / z + canvas->region_y1;
}

void vorla_canvas_world_to_window(VorlaCanvas *canvas, double worldx, double worldy, double *winx,
                                  double *winy) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  double z = canvas->pixels_per_unit;
  if (winx) *winx = (worldx - canvas->region_x1) * z + canvas->center_x_offset;
  if (winy) *winy = (worldy - canvas->region_y1) * z + canvas->center_y_offset;
}

int vorla_canvas_get_color(VorlaCanvas *canvas, const char *color_name, GdkColor *color) try {
  vorla_return_val_if_fail(canvas != NULL, 0);
  vorla_return_val_if_fail(VORLA_IS_CANVAS (canvas), 0);
  vorla_return_val_if_fail(color != NULL, 0);
  if (!color_name) {
    color->pixel = 0;
    color->red = color->green = color->blue = 0;
    return 0;
  }
  if (!gdk_color_parse(color_name, color)) {
    g_log(G_LOG_DOMAIN, G_LOG_LEVEL_WARNING, "vorla_canvas_get_color(): unknown colour \"%s\"",
          color_name);
    color->pixel = 0;
    color->red = color->green = color->blue = 0;
    return 0;
  }
  color->pixel =
      vorla_color_context_get_pixel(canvas->color_context, color->red, color->green, color->blue);
  return 1;
} catch (...) {
  return vorla::caught(__func__, 0);
}

void vorla_canvas_set_stipple_origin(VorlaCanvas *canvas, GdkGC *gc) {
  vorla_return_if_fail(canvas != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS (canvas));
  vorla_return_if_fail(gc != NULL);
  gdk_gc_set_ts_origin(gc, -canvas->draw_x_offset, -canvas->draw_y_offset);
}
