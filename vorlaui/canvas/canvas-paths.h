// The libart paths of the anti-aliased items: vector paths through their
// points, and the sorted vector paths of fills and strokes.
#ifndef VORLA_CANVAS_PATHS_H
#define VORLA_CANVAS_PATHS_H

#include <libart_lgpl/art_svp.h>
#include <libart_lgpl/art_vpath.h>

namespace vorla_canvas {

// A vector path through the points (x and y of each in turn) mapped by the
// affine: one move-to, a line-to per further point; caller frees with
// art_free.
ArtVpath *vpath_from_points(const double *coords, int num_points, const double affine[6]);

// The fill of a closed vector path. The path is uncrossed and rewound, so
// that either orientation and self-intersecting outlines fill as GDK fills
// them (even-odd). NULL (no picture) for a path with a point that is not
// a finite number.
ArtSVP *fill_svp(ArtVpath *vpath);

// The outline of a vector path drawn width canvas pixels wide (at least
// half a pixel, so that thin lines still show), with mitered joins and butt
// caps. NULL as for the fill.
ArtSVP *stroke_svp(ArtVpath *vpath, double width);

}  // namespace vorla_canvas

#endif
