// What the items share beyond the public utilities: the visible area,
// copies of point arrays, and the bookkeeping of their boxes. The paths,
// the clipping for GDK and the painting have headers of their own
// (canvas-paths.h, canvas-clip.h, canvas-paint.h).
#ifndef VORLA_CANVAS_UTIL_PRIVATE_H
#define VORLA_CANVAS_UTIL_PRIVATE_H

#include <libart_lgpl/art_rect.h>
#include <libart_lgpl/art_svp.h>

#include <initializer_list>

#include "vorla-canvas-util.h"

namespace vorla_canvas {

// The canvas-pixel rectangle the window shows.
ArtIRect visible_area(VorlaCanvas *canvas);

// A new point record (one reference) holding a copy of the coordinates, or
// NULL for none; also for a single point, which the public constructor
// refuses.
VorlaCanvasPoints *copy_points(const double *coords, int num_points);

// Whether every coordinate of the record is a finite number; NULL and a
// record without points have none that is not. A point not a number, or
// at infinity, has no place on the canvas, and libart's paths of it crash.
bool finite_coordinates(const VorlaCanvasPoints *points);

// A plain-mode item's box from its bounds in item coordinates: mapped by
// the item-to-canvas affine, grown by 1 pixel and truncated; (0, 0, 0, 0)
// when empty is set.
void update_plain_bbox(VorlaCanvasItem *item, const double affine[6], bool empty, double x1,
                       double y1, double x2, double y2);

// The box in canvas pixels of item-space bounds after a translation of the
// item: shifted by the world position of its origin, grown by 1 pixel, and
// merged into the parent's box.
void translated_box(VorlaCanvasItem *item, double x1, double y1, double x2, double y2);

// The paths of an anti-aliased item follow its item-to-canvas affine. An
// update that brings the item nothing but a new translation of the affine
// its paths were made with (the item or a group above it moved) may move
// the paths instead of making them again: stroking and uncrossing cost far
// more than moving their points, and give the same shapes, moved.
//
// moved_paths: when the flags hold no change of the item itself, no clip
// is given and the affine differs from the one remembered only in its
// translation, moves each path by the difference (queuing the redraw of
// its old and its new area, as replacing it does), makes the item's box
// the union of the paths' and returns true. Otherwise returns false and
// the item makes its paths afresh, then calls remember_affine.
bool moved_paths(VorlaCanvasItem *item, const double affine[6], const ArtSVP *clip_path, int flags,
                 std::initializer_list<ArtSVP **> paths);
void remember_affine(VorlaCanvasItem *item, const double affine[6]);

// A plain-mode item's bounds in item units, and the state of its graphics
// contexts, follow from the item's own settings and the zoom alone: an
// update that brings no change of the item's own at the zoom of the last
// one (the item or a group above it only moved) finds them as they were.
//
// known_bounds: in such an update, the bounds remember_bounds last kept,
// and true; the item then need not compute them nor set up its contexts
// again. Otherwise false: the item does both, then calls remember_bounds.
bool known_bounds(VorlaCanvasItem *item, int flags, double *x1, double *y1, double *x2, double *y2);
void remember_bounds(VorlaCanvasItem *item, double x1, double y1, double x2, double y2);

// After the item's own geometry changed outside an update (its translate
// slot moved its points): what remember_affine and remember_bounds kept no
// longer holds, and the next update makes the paths and bounds afresh.
void forget_shapes(VorlaCanvasItem *item);

}  // namespace vorla_canvas

#endif
