/* Operations shared by the canvas items: point arrays, the geometry of
 * thick lines and polygons, and the bookkeeping of anti-aliased paths and
 * plain-mode boxes. */
#ifndef VORLA_CANVAS_UTIL_H
#define VORLA_CANVAS_UTIL_H

#include <glib.h>
#include "gdk_imlib.h"
#include "vorla-canvas.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* A reference-counted array of points: x and y of each point in turn. */
typedef struct {
  int num_points;
  double *coords; /* 2 * num_points doubles, owned by the record */
  int ref_count;
} VorlaCanvasPoints;

/* A new record with room for num_points points (contents undefined) and one
 * reference. */
VORLA_EXPORT VorlaCanvasPoints *vorla_canvas_points_new(int num_points);
VORLA_EXPORT VorlaCanvasPoints *vorla_canvas_points_ref(VorlaCanvasPoints *points);
/* Drops a reference; the last one frees the coordinates and the record. */
VORLA_EXPORT void vorla_canvas_points_free(VorlaCanvasPoints *points);

/* The two corner points of a mitered join at (x2, y2) of the segments
 * p1->p2 and p2->p3 for a line of the width; FALSE (outputs untouched) when
 * the corner is sharper than 11 degrees. */
VORLA_EXPORT int vorla_canvas_get_miter_points(double x1, double y1, double x2, double y2,
                                               double x3, double y3, double width, double *mx1,
                                               double *my1, double *mx2, double *my2);
/* The two corners of a butt cap (or, with project, a projecting cap) at
 * (x2, y2) of the segment p1->p2. */
VORLA_EXPORT void vorla_canvas_get_butt_points(double x1, double y1, double x2, double y2,
                                               double width, int project, double *bx1, double *by1,
                                               double *bx2, double *by2);
/* Distance from (x, y) to the closed polygon (its last point repeats the
 * first); 0 inside, 1.0e36 with fewer than 2 points. */
VORLA_EXPORT double vorla_canvas_polygon_to_point(double *poly, int num_points, double x, double y);

/* Paints the path into the tile in the 0xRRGGBBAA colour. */
VORLA_EXPORT void vorla_canvas_render_svp(VorlaCanvasBuf *buf, struct _ArtSVP *svp, guint32 rgba);
/* Replaces *p_svp by new_svp (taken), queuing the redraw of both areas. */
VORLA_EXPORT void vorla_canvas_update_svp(VorlaCanvas *canvas, struct _ArtSVP **p_svp,
                                          struct _ArtSVP *new_svp);
/* The same after clipping new_svp to clip_svp (when not NULL). */
VORLA_EXPORT void vorla_canvas_update_svp_clip(VorlaCanvas *canvas, struct _ArtSVP **p_svp,
                                               struct _ArtSVP *new_svp, struct _ArtSVP *clip_svp);
VORLA_EXPORT void vorla_canvas_item_reset_bounds(VorlaCanvasItem *item);
/* vorla_canvas_update_svp, then grows the item's box to the new path. */
VORLA_EXPORT void vorla_canvas_item_update_svp(VorlaCanvasItem *item, struct _ArtSVP **p_svp,
                                               struct _ArtSVP *new_svp);
VORLA_EXPORT void vorla_canvas_item_update_svp_clip(VorlaCanvasItem *item, struct _ArtSVP **p_svp,
                                                    struct _ArtSVP *new_svp,
                                                    struct _ArtSVP *clip_svp);
/* Queues the redraw of what the item shows: its box on a plain canvas, the
 * path's area on an anti-aliased one. */
VORLA_EXPORT void vorla_canvas_item_request_redraw_svp(VorlaCanvasItem *item,
                                                       const struct _ArtSVP *svp);
/* Sets a plain-mode item's box, queuing the redraw of the old and new box. */
VORLA_EXPORT void vorla_canvas_update_bbox(VorlaCanvasItem *item, int x1, int y1, int x2, int y2);
/* Makes the tile's bytes valid (filled with the background colour). */
VORLA_EXPORT void vorla_canvas_buf_ensure_buf(VorlaCanvasBuf *buf);

/* Loads an image file with its alpha channel for the image items; NULL when
 * it cannot be loaded. Release it with vorla_canvas_destroy_image. */
VORLA_EXPORT GdkImlibImage *vorla_canvas_load_alpha(const char *file);
VORLA_EXPORT void vorla_canvas_destroy_image(GdkImlibImage *image);

VORLA_END_DECLS

#endif
