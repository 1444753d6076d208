/* Rectangle and ellipse canvas items, and their shared base VorlaCanvasRE.
 *
 * Arguments (of VorlaCanvasRE): "x1", "y1", "x2", "y2" (corners, item
 * units); "fill_color" / "outline_color" (colour name, write-only; NULL
 * turns the fill or outline off); "fill_color_gdk" / "outline_color_gdk"
 * (an allocated GdkColor; reading gives a new one the caller frees);
 * "fill_color_rgba" / "outline_color_rgba" (0xRRGGBBAA); "fill_stipple" /
 * "outline_stipple" (a bitmap, plain mode only); "width_pixels" (unsigned,
 * write-only) and "width_units" (double, write-only): the outline width. */
#ifndef VORLA_CANVAS_RECT_ELLIPSE_H
#define VORLA_CANVAS_RECT_ELLIPSE_H

#include "vorla-canvas.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_CANVAS_RE (vorla_canvas_re_get_type())
#define VORLA_CANVAS_RE(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_CANVAS_RE, VorlaCanvasRE))
#define VORLA_CANVAS_RE_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_CANVAS_RE, VorlaCanvasREClass))
#define VORLA_IS_CANVAS_RE(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CANVAS_RE))

#define VORLA_TYPE_CANVAS_RECT (vorla_canvas_rect_get_type())
#define VORLA_CANVAS_RECT(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_CANVAS_RECT, VorlaCanvasRect))
#define VORLA_IS_CANVAS_RECT(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CANVAS_RECT))

#define VORLA_TYPE_CANVAS_ELLIPSE (vorla_canvas_ellipse_get_type())
#define VORLA_CANVAS_ELLIPSE(obj) \
  (GTK_CHECK_CAST((obj), VORLA_TYPE_CANVAS_ELLIPSE, VorlaCanvasEllipse))
#define VORLA_IS_CANVAS_ELLIPSE(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CANVAS_ELLIPSE))

typedef struct _VorlaCanvasRE VorlaCanvasRE;
typedef struct _VorlaCanvasREClass VorlaCanvasREClass;
typedef struct _VorlaCanvasRE VorlaCanvasRect;
typedef struct _VorlaCanvasREClass VorlaCanvasRectClass;
typedef struct _VorlaCanvasRE VorlaCanvasEllipse;
typedef struct _VorlaCanvasREClass VorlaCanvasEllipseClass;

struct _VorlaCanvasRE {
  VorlaCanvasItem item;
  double x1, y1, x2, y2; /* corners, item units */
  double width;          /* outline width: pixels with width_pixels, else units */
  guint32 fill_color;    /* 0xRRGGBBAA, anti-aliased mode */
  guint32 outline_color;
  gulong fill_pixel; /* plain mode */
  gulong outline_pixel;
  GdkBitmap *fill_stipple; /* one reference held */
  GdkBitmap *outline_stipple;
  GdkGC *fill_gc; /* while realized, plain mode */
  GdkGC *outline_gc;
  struct _ArtSVP *fill_shape; /* anti-aliased mode; owned */
  struct _ArtSVP *outline_shape;
  unsigned int fill_set : 1;
  unsigned int outline_set : 1;
  unsigned int width_pixels : 1;
};

struct _VorlaCanvasREClass {
  VorlaCanvasItemClass parent_class;
};

VORLA_EXPORT GtkType vorla_canvas_re_get_type(void);
VORLA_EXPORT GtkType vorla_canvas_rect_get_type(void);
VORLA_EXPORT GtkType vorla_canvas_ellipse_get_type(void);

VORLA_END_DECLS

#endif
