/* The polygon canvas item: a closed polygon with an optional fill and an
 * optional outline.
 *
 * Arguments: "points" (VorlaCanvasPoints, copied and closed; reading gives
 * a new record), "fill_color" / "outline_color" (colour name, write-only; NULL
 * turns it off), "fill_color_gdk" / "outline_color_gdk", "fill_color_rgba",
 * "outline_color_rgba" (inert), "fill_stipple" / "outline_stipple",
 * "width_pixels" / "width_units" (write-only): the outline width. */
#ifndef VORLA_CANVAS_POLYGON_H
#define VORLA_CANVAS_POLYGON_H

#include "vorla-canvas.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_CANVAS_POLYGON (vorla_canvas_polygon_get_type())
#define VORLA_CANVAS_POLYGON(obj) \
  (GTK_CHECK_CAST((obj), VORLA_TYPE_CANVAS_POLYGON, VorlaCanvasPolygon))
#define VORLA_CANVAS_POLYGON_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_CANVAS_POLYGON, VorlaCanvasPolygonClass))
#define VORLA_IS_CANVAS_POLYGON(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CANVAS_POLYGON))

typedef struct _VorlaCanvasPolygon VorlaCanvasPolygon;
typedef struct _VorlaCanvasPolygonClass VorlaCanvasPolygonClass;

struct _VorlaCanvasPolygon {
  VorlaCanvasItem item;
  int num_points; /* including the closing point */
  double *coords; /* 2 * num_points doubles; the last point equals the first */
  double width;
  gulong fill_pixel, outline_pixel;
  GdkBitmap *fill_stipple, *outline_stipple; /* one reference each */
  GdkGC *fill_gc, *outline_gc;
  unsigned int fill_set : 1;
  unsigned int outline_set : 1;
  unsigned int width_pixels : 1;
  guint32 fill_rgba;
  struct _ArtSVP *fill_path;
  guint32 outline_rgba;
  struct _ArtSVP *outline_path;
};

struct _VorlaCanvasPolygonClass {
  VorlaCanvasItemClass parent_class;
};

VORLA_EXPORT GtkType vorla_canvas_polygon_get_type(void);

VORLA_END_DECLS

#endif
