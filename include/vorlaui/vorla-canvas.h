/* The structured-graphics canvas: the canvas widget, the item base class
 * and the group that holds items.
 *
 * Coordinates: world units (the scroll region), item units (an item's own
 * system, through its transform and its ancestors'), canvas pixels (world
 * scaled by pixels_per_unit, origin at the region's top-left) and window
 * pixels (the drawing window: canvas pixels shifted by the centring
 * offset). */
#ifndef VORLA_CANVAS_H
#define VORLA_CANVAS_H

#include <gtk/gtk.h>
#include <stdarg.h>

#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* libart_lgpl's sorted vector path and microtile array; the items that
 * build them include libart themselves. */
struct _ArtSVP;
struct _ArtUta;
/* The colour allocation of a canvas, over its colormap. */
struct _VorlaColorContext;

#define VORLA_CANVAS_EPSILON 1e-10

typedef struct _VorlaCanvas VorlaCanvas;
typedef struct _VorlaCanvasClass VorlaCanvasClass;
typedef struct _VorlaCanvasItem VorlaCanvasItem;
typedef struct _VorlaCanvasItemClass VorlaCanvasItemClass;
typedef struct _VorlaCanvasGroup VorlaCanvasGroup;
typedef struct _VorlaCanvasGroupClass VorlaCanvasGroupClass;

/* Item state bits in the object's flag word. */
enum {
  VORLA_CANVAS_ITEM_REALIZED = 1 << 4,
  VORLA_CANVAS_ITEM_MAPPED = 1 << 5,
  VORLA_CANVAS_ITEM_ALWAYS_DRAW = 1 << 6,
  VORLA_CANVAS_ITEM_VISIBLE = 1 << 7,
  VORLA_CANVAS_ITEM_UPDATE_PENDING = 1 << 8,
  VORLA_CANVAS_ITEM_AFFINE_PENDING = 1 << 9,
  VORLA_CANVAS_ITEM_CLIP_PENDING = 1 << 10,
  VORLA_CANVAS_ITEM_VISIBILITY_PENDING = 1 << 11,
  VORLA_CANVAS_ITEM_FULL_TRANSFORM = 1 << 12
};

/* The flags handed to an item's update. */
enum {
  VORLA_CANVAS_UPDATE_SELF = 1 << 0,
  VORLA_CANVAS_UPDATE_TRANSFORM = 1 << 1,
  VORLA_CANVAS_UPDATE_CLIP = 1 << 2,
  VORLA_CANVAS_UPDATE_VISIBILITY = 1 << 3,
  VORLA_CANVAS_UPDATE_SHOWN = 1 << 4
};

/* An RGB tile of an anti-aliased canvas, handed to the items' render.
 * Pixel (x, y) of the canvas is at buf + (y - y0) * buf_rowstride
 * + (x - x0) * 3. */
typedef struct {
  guchar *buf;
  int buf_rowstride;
  struct {
    int x0, y0, x1, y1; /* canvas pixels, right and bottom exclusive */
  } rect;
  guint32 bg_color;        /* 0xRRGGBB */
  unsigned int is_bg : 1;  /* still plain background: buf is undefined */
  unsigned int is_buf : 1; /* the bytes of buf are valid */
} VorlaCanvasBuf;

#define VORLA_TYPE_CANVAS_ITEM (vorla_canvas_item_get_type())
#define VORLA_CANVAS_ITEM(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_CANVAS_ITEM, VorlaCanvasItem))
#define VORLA_CANVAS_ITEM_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_CANVAS_ITEM, VorlaCanvasItemClass))
#define VORLA_IS_CANVAS_ITEM(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CANVAS_ITEM))
#define VORLA_CANVAS_ITEM_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), VORLA_TYPE_CANVAS_ITEM, VorlaCanvasItemClass))

struct _VorlaCanvasItem {
  GtkObject object;
  VorlaCanvas *canvas;
  VorlaCanvasItem *parent;
  double x1, y1, x2, y2; /* bounding box, canvas pixels */
  /* Own transform relative to the parent, or NULL: 2 doubles (a
   * translation) or, with VORLA_CANVAS_ITEM_FULL_TRANSFORM, 6 (an affine). */
  double *xform;
};

struct _VorlaCanvasItemClass {
  GtkObjectClass parent_class;

  void (*update)(VorlaCanvasItem *item, double *affine, struct _ArtSVP *clip_path, int flags);
  void (*realize)(VorlaCanvasItem *item);
  void (*unrealize)(VorlaCanvasItem *item);
  void (*map)(VorlaCanvasItem *item);
  void (*unmap)(VorlaCanvasItem *item);
  void (*reserved)(void);
  /* Plain mode: paint into a drawable whose top-left is canvas pixel (x, y). */
  void (*draw)(VorlaCanvasItem *item, GdkDrawable *drawable, int x, int y, int width, int height);
  /* Anti-aliased mode: paint into the tile. */
  void (*render)(VorlaCanvasItem *item, VorlaCanvasBuf *buf);
  /* Distance in item units from (x, y) item coordinates; 0 inside. */
  double (*point)(VorlaCanvasItem *item, double x, double y, int cx, int cy,
                  VorlaCanvasItem **actual_item);
  void (*translate)(VorlaCanvasItem *item, double dx, double dy);
  void (*bounds)(VorlaCanvasItem *item, double *x1, double *y1, double *x2, double *y2);
  gboolean (*event)(VorlaCanvasItem *item, GdkEvent *event);
};

#define VORLA_TYPE_CANVAS_GROUP (vorla_canvas_group_get_type())
#define VORLA_CANVAS_GROUP(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_CANVAS_GROUP, VorlaCanvasGroup))
#define VORLA_CANVAS_GROUP_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_CANVAS_GROUP, VorlaCanvasGroupClass))
#define VORLA_IS_CANVAS_GROUP(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CANVAS_GROUP))

struct _VorlaCanvasGroup {
  VorlaCanvasItem item;
  GList *item_list; /* children, bottom first */
  GList *item_list_end;
};

struct _VorlaCanvasGroupClass {
  VorlaCanvasItemClass parent_class;
};

#define VORLA_TYPE_CANVAS (vorla_canvas_get_type())
#define VORLA_CANVAS(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_CANVAS, VorlaCanvas))
#define VORLA_CANVAS_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_CANVAS, VorlaCanvasClass))
#define VORLA_IS_CANVAS(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CANVAS))

struct _VorlaCanvas {
  GtkLayout layout;

  guint idle_tag;
  VorlaCanvasItem *root;
  guint root_destroy_handler;
  double region_x1, region_y1, region_x2, region_y2; /* world units */
  double pixels_per_unit;
  int repaint_x1, repaint_y1, repaint_x2, repaint_y2; /* tile being repainted */
  struct _ArtUta *pending_area;
  int draw_x_offset, draw_y_offset;
  int center_x_offset, center_y_offset;
  int modifier_state;
  VorlaCanvasItem *pointer_item;
  VorlaCanvasItem *candidate_item;
  VorlaCanvasItem *grab_item;
  guint grab_mask;
  VorlaCanvasItem *focus_item;
  GdkEvent last_pointer_event;
  int pick_tolerance;
  struct _VorlaColorContext *color_context;
  GdkGC *paint_gc;
  unsigned int update_pending : 1;
  unsigned int redraw_pending : 1;
  unsigned int repick_pending : 1;
  unsigned int grab_item_left : 1;
  unsigned int repicking : 1;
  unsigned int antialiased : 1;
};

struct _VorlaCanvasClass {
  GtkLayoutClass parent_class;
};

/* Items. */
VORLA_EXPORT GtkType vorla_canvas_item_get_type(void);
/* Every item has the signal "event", emitted with the pointer, button, key
 * and crossing events meant for it:
 *   gboolean handler(VorlaCanvasItem *item, GdkEvent *event, gpointer data);
 * The event's coordinates are in world units, as vorla_canvas_window_to_world
 * gives them; the event belongs to the canvas and lives for the emission
 * only. A handler that returns TRUE ends the event; otherwise it goes on
 * to the item's group, and up to the root. The item under the pointer
 * gets the pointer events, the focused item the keys; while an item holds
 * the grab (vorla_canvas_item_grab), pointer events go only as its event
 * mask lets them. */

/* A new item of the type inside the group, with the NULL-terminated
 * name/value argument pairs applied; the group owns it. */
VORLA_EXPORT VorlaCanvasItem *vorla_canvas_item_new(VorlaCanvasGroup *parent, GtkType type,
                                                    const gchar *first_arg_name, ...);
VORLA_EXPORT VorlaCanvasItem *vorla_canvas_item_newv(VorlaCanvasGroup *parent, GtkType type,
                                                     guint nargs, GtkArg *args);
VORLA_EXPORT void vorla_canvas_item_construct(VorlaCanvasItem *item, VorlaCanvasGroup *parent,
                                              const gchar *first_arg_name, va_list args);
VORLA_EXPORT void vorla_canvas_item_constructv(VorlaCanvasItem *item, VorlaCanvasGroup *parent,
                                               guint nargs, GtkArg *args);
VORLA_EXPORT void vorla_canvas_item_set(VorlaCanvasItem *item, const gchar *first_arg_name, ...);
VORLA_EXPORT void vorla_canvas_item_set_valist(VorlaCanvasItem *item, const gchar *first_arg_name,
                                               va_list args);
VORLA_EXPORT void vorla_canvas_item_setv(VorlaCanvasItem *item, guint nargs, GtkArg *args);
VORLA_EXPORT void vorla_canvas_item_affine_relative(VorlaCanvasItem *item, const double affine[6]);
VORLA_EXPORT void vorla_canvas_item_affine_absolute(VorlaCanvasItem *item, const double affine[6]);
VORLA_EXPORT void vorla_canvas_item_move(VorlaCanvasItem *item, double dx, double dy);
VORLA_EXPORT void vorla_canvas_item_raise(VorlaCanvasItem *item, int positions);
VORLA_EXPORT void vorla_canvas_item_lower(VorlaCanvasItem *item, int positions);
VORLA_EXPORT void vorla_canvas_item_raise_to_top(VorlaCanvasItem *item);
VORLA_EXPORT void vorla_canvas_item_lower_to_bottom(VorlaCanvasItem *item);
VORLA_EXPORT void vorla_canvas_item_show(VorlaCanvasItem *item);
VORLA_EXPORT void vorla_canvas_item_hide(VorlaCanvasItem *item);
/* 0 on success, else a GdkGrabStatus (1 already grabbed, 3 not viewable). */
VORLA_EXPORT int vorla_canvas_item_grab(VorlaCanvasItem *item, guint event_mask, GdkCursor *cursor,
                                        guint32 etime);
VORLA_EXPORT void vorla_canvas_item_ungrab(VorlaCanvasItem *item, guint32 etime);
VORLA_EXPORT void vorla_canvas_item_i2w_affine(VorlaCanvasItem *item, double affine[6]);
VORLA_EXPORT void vorla_canvas_item_i2c_affine(VorlaCanvasItem *item, double affine[6]);
VORLA_EXPORT void vorla_canvas_item_i2w(VorlaCanvasItem *item, double *x, double *y);
VORLA_EXPORT void vorla_canvas_item_w2i(VorlaCanvasItem *item, double *x, double *y);
VORLA_EXPORT void vorla_canvas_item_reparent(VorlaCanvasItem *item, VorlaCanvasGroup *new_group);
VORLA_EXPORT void vorla_canvas_item_grab_focus(VorlaCanvasItem *item);
/* The item's bounds in its parent's coordinates; NULL pointers are skipped. */
VORLA_EXPORT void vorla_canvas_item_get_bounds(VorlaCanvasItem *item, double *x1, double *y1,
                                               double *x2, double *y2);
VORLA_EXPORT void vorla_canvas_item_request_update(VorlaCanvasItem *item);

/* Groups. */
VORLA_EXPORT GtkType vorla_canvas_group_get_type(void);
/* Grows the group's box by the item's (and its ancestors' in turn), or with
 * a NULL item rebuilds it from the children. */
VORLA_EXPORT void vorla_canvas_group_child_bounds(VorlaCanvasGroup *group, VorlaCanvasItem *item);

/* The canvas widget. */
VORLA_EXPORT GtkType vorla_canvas_get_type(void);
VORLA_EXPORT GtkWidget *vorla_canvas_new(void);
VORLA_EXPORT GtkWidget *vorla_canvas_new_aa(void);
VORLA_EXPORT VorlaCanvasGroup *vorla_canvas_root(VorlaCanvas *canvas);
VORLA_EXPORT void vorla_canvas_set_scroll_region(VorlaCanvas *canvas, double x1, double y1,
                                                 double x2, double y2);
VORLA_EXPORT void vorla_canvas_get_scroll_region(VorlaCanvas *canvas, double *x1, double *y1,
                                                 double *x2, double *y2);
VORLA_EXPORT void vorla_canvas_set_pixels_per_unit(VorlaCanvas *canvas, double n);
VORLA_EXPORT void vorla_canvas_scroll_to(VorlaCanvas *canvas, int cx, int cy);
VORLA_EXPORT void vorla_canvas_get_scroll_offsets(VorlaCanvas *canvas, int *cx, int *cy);
/* Runs the pending update and repaint at once and flushes the X output. */
VORLA_EXPORT void vorla_canvas_update_now(VorlaCanvas *canvas);
/* Queues the area for repaint; the canvas takes the array. */
VORLA_EXPORT void vorla_canvas_request_redraw_uta(VorlaCanvas *canvas, struct _ArtUta *uta);
/* Queues the canvas-pixel rectangle [x1, x2) x [y1, y2). */
VORLA_EXPORT void vorla_canvas_request_redraw(VorlaCanvas *canvas, int x1, int y1, int x2, int y2);
VORLA_EXPORT void vorla_canvas_w2c_affine(VorlaCanvas *canvas, double affine[6]);
VORLA_EXPORT void vorla_canvas_w2c(VorlaCanvas *canvas, double wx, double wy, int *cx, int *cy);
VORLA_EXPORT void vorla_canvas_w2c_d(VorlaCanvas *canvas, double wx, double wy, double *cx,
                                     double *cy);
VORLA_EXPORT void vorla_canvas_c2w(VorlaCanvas *canvas, int cx, int cy, double *wx, double *wy);
VORLA_EXPORT void vorla_canvas_window_to_world(VorlaCanvas *canvas, double winx, double winy,
                                               double *worldx, double *worldy);
VORLA_EXPORT void vorla_canvas_world_to_window(VorlaCanvas *canvas, double worldx, double worldy,
                                               double *winx, double *winy);
/* Parses and allocates a colour name; 1 on success, 0 for NULL or a name
 * that does not parse (the colour is then black, pixel 0). */
VORLA_EXPORT int vorla_canvas_get_color(VorlaCanvas *canvas, const char *color_name,
                                        GdkColor *color);
VORLA_EXPORT void vorla_canvas_set_stipple_origin(VorlaCanvas *canvas, GdkGC *gc);
/* The item at the world point, or NULL. */
VORLA_EXPORT VorlaCanvasItem *vorla_canvas_get_item_at(VorlaCanvas *canvas, double x, double y);

VORLA_END_DECLS

#endif
