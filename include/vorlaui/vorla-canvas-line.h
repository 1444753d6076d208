/* The polyline canvas item, with caps, joins and arrowheads.
 *
 * Arguments: "points" (VorlaCanvasPoints, copied; reading gives a new
 * record), "fill_color" (colour name, write-only), "fill_color_gdk",
 * "fill_color_rgba", "fill_stipple", "width_pixels" / "width_units"
 * (write-only), "cap_style", "join_style", "line_style",
 * "first_arrowhead", "last_arrowhead", "smooth" and "spline_steps" (inert),
 * "arrow_shape_a", "arrow_shape_b", "arrow_shape_c". */
#ifndef VORLA_CANVAS_LINE_H
#define VORLA_CANVAS_LINE_H

#include "vorla-canvas.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_CANVAS_LINE (vorla_canvas_line_get_type())
#define VORLA_CANVAS_LINE(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_CANVAS_LINE, VorlaCanvasLine))
#define VORLA_CANVAS_LINE_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_CANVAS_LINE, VorlaCanvasLineClass))
#define VORLA_IS_CANVAS_LINE(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CANVAS_LINE))

typedef struct _VorlaCanvasLine VorlaCanvasLine;
typedef struct _VorlaCanvasLineClass VorlaCanvasLineClass;

struct _VorlaCanvasLine {
  VorlaCanvasItem item;
  int num_points;
  /* 2 * num_points doubles; with an arrowhead on, its end point is the
   * arrow's neck and the tip is the arrow polygon's first point. */
  double *coords;
  double width;
  gulong fill_pixel;
  GdkBitmap *fill_stipple;
  GdkCapStyle cap_style;
  GdkJoinStyle join_style;
  GdkLineStyle line_style;
  double arrow_shape_a, arrow_shape_b, arrow_shape_c;
  double *first_arrow_polygon; /* 6 points each, or NULL */
  double *last_arrow_polygon;
  int spline_steps;
  GdkGC *gc;
  unsigned int width_pixels : 1;
  unsigned int first_arrowhead : 1;
  unsigned int last_arrowhead : 1;
  unsigned int smooth : 1;
  guint32 fill_rgba;
  struct _ArtSVP *fill_path;
  struct _ArtSVP *first_arrow_path;
  struct _ArtSVP *last_arrow_path;
};

struct _VorlaCanvasLineClass {
  VorlaCanvasItemClass parent_class;
};

VORLA_EXPORT GtkType vorla_canvas_line_get_type(void);

VORLA_END_DECLS

#endif
