/* The image canvas item: an image of the image layer scaled to a width and
 * height in canvas units and anchored at a point. A plain canvas draws the
 * image rendered at the item's pixel size, clipped by its shape mask; an
 * anti-aliased canvas composites the image's pixels (with its alpha data,
 * or with its shape colour as transparency) through the item's affine.
 *
 * Arguments: "image" (a GdkImlibImage the caller keeps and frees after the
 * item; the class needs vorla_type_init, which vorla_init runs, for its
 * type); "x", "y" (the anchor point, item units); "width", "height" (canvas
 * units); "anchor". An item whose size renders to no pixels shows nothing
 * and is hit nowhere. */
#ifndef VORLA_CANVAS_IMAGE_H
#define VORLA_CANVAS_IMAGE_H

#include "gdk_imlib.h"
#include "vorla-canvas.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

struct _ArtPixBuf;

#define VORLA_TYPE_CANVAS_IMAGE (vorla_canvas_image_get_type())
#define VORLA_CANVAS_IMAGE(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_CANVAS_IMAGE, VorlaCanvasImage))
#define VORLA_CANVAS_IMAGE_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_CANVAS_IMAGE, VorlaCanvasImageClass))
#define VORLA_IS_CANVAS_IMAGE(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CANVAS_IMAGE))

typedef struct _VorlaCanvasImage VorlaCanvasImage;
typedef struct _VorlaCanvasImageClass VorlaCanvasImageClass;

struct _VorlaCanvasImage {
  VorlaCanvasItem item;
  GdkImlibImage *image; /* the caller's */
  GdkPixmap *pixmap;    /* rendered image; owned, NULL until rendered */
  GdkBitmap *mask;      /* its shape mask; owned, NULL when opaque */
  double x, y;          /* anchor point, item units */
  double width, height; /* canvas units */
  GtkAnchorType anchor;
  int cx, cy;                      /* canvas pixel of the top left */
  int pixel_width, pixel_height;   /* rendered size */
  GdkGC *gc;                       /* plain mode, while realized */
  unsigned int geometry_stale : 1; /* the pixmap must be rendered again */
  struct _ArtPixBuf *pixbuf;       /* anti-aliased mode; owned */
  double affine[6];                /* image pixels to canvas pixels (anti-aliased mode) */
};

struct _VorlaCanvasImageClass {
  VorlaCanvasItemClass parent_class;
};

VORLA_EXPORT GtkType vorla_canvas_image_get_type(void);

VORLA_END_DECLS

#endif
