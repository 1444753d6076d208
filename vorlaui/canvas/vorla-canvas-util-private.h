// What the items share beyond the public utilities: the visible area,
// copies of point arrays, and the bookkeeping of their boxes. The paths,
// the clipping for GDK and the painting have headers of their own
// (canvas-paths.h, canvas-clip.h, canvas-paint.h).
#ifndef VORLA_CANVAS_UTIL_PRIVATE_H
#define VORLA_CANVAS_UTIL_PRIVATE_H

#include <libart_lgpl/art_rect.h>

#include "vorla-canvas-util.h"

namespace vorla_canvas {

// The canvas-pixel rectangle the window shows.
ArtIRect visible_area(VorlaCanvas *canvas);

// A new point record (one reference) holding a copy of the coordinates, or
// NULL for none; also for a single point, which the public constructor
// refuses.
VorlaCanvasPoints *copy_points(const double *coords, int num_points);

// A plain-mode item's box from its bounds in item coordinates: mapped by
// the item-to-canvas affine, grown by 1 pixel and truncated; (0, 0, 0, 0)
// when empty is set.
void update_plain_bbox(VorlaCanvasItem *item, const double affine[6], bool empty, double x1,
                       double y1, double x2, double y2);

// The box in canvas pixels of item-space bounds after a translation of the
// item: shifted by the world position of its origin, grown by 1 pixel, and
// merged into the parent's box.
void translated_box(VorlaCanvasItem *item, double x1, double y1, double x2, double y2);

}  // namespace vorla_canvas

#endif
