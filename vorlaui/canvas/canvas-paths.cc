// The libart paths of the anti-aliased items.

#include "canvas/canvas-paths.h"

#include <libart_lgpl/art_affine.h>
#include <libart_lgpl/art_misc.h>
#include <libart_lgpl/art_svp_intersect.h>
#include <libart_lgpl/art_svp_ops.h>
#include <libart_lgpl/art_svp_vpath.h>
#include <libart_lgpl/art_svp_vpath_stroke.h>
#include <math.h>

#include <algorithm>

#include "canvas/canvas-clip.h"

namespace vorla_canvas {

ArtVpath *vpath_from_points(const double *coords, int num_points, const double affine[6]) {
  auto *vpath = art_new(ArtVpath, num_points + 1);
  for (int i = 0; i < num_points; ++i) {
    ArtPoint p = {coords[2 * i], coords[2 * i + 1]}, q;
    art_affine_point(&q, &p, affine);
    vpath[i].code = i == 0 ? ART_MOVETO : ART_LINETO;
    vpath[i].x = q.x;
    vpath[i].y = q.y;
  }
  vpath[num_points].code = ART_END;
  vpath[num_points].x = vpath[num_points].y = 0;
  return vpath;
}

namespace {

// Whether every point of the path is a finite number. A transform that is
// not finite, or whose products overflow, maps points to no number or to
// infinity, and libart's intersector loops for ever on such paths (its
// microtile arrays crash on them): they have no picture.
bool finite_path(const ArtVpath *vpath) {
  for (; vpath->code != ART_END; ++vpath)
    if (!isfinite(vpath->x) || !isfinite(vpath->y)) return false;
  return true;
}

// A stroke width that reaches every pixel a window can show from every
// point of the path: twice the longest distance between a point of the
// path and a pixel within the canvas's pixel limit. A wider stroke covers
// no more of a window, and libart's intersector loses its precision on
// the corners of much wider ones (the stroke then shows nothing) or loops
// for ever on them.
double covering_width(const ArtVpath *vpath) {
  double reach = 0;
  for (; vpath->code != ART_END; ++vpath) reach = std::max({reach, fabs(vpath->x), fabs(vpath->y)});
  return 2 * M_SQRT2 * (reach + kPixelLimit) + 2;
}

}  // namespace

// Uncrossed by libart's intersector, which also copes with outlines whose
// points lie almost on one line (a thin arrowhead): art_svp_uncross loops
// for ever on some of those. NULL for a path not all of finite points.
ArtSVP *fill_svp(ArtVpath *vpath) {
  if (!finite_path(vpath)) return nullptr;
  ArtSVP *raw = art_svp_from_vpath(vpath);
  ArtSvpWriter *writer = art_svp_writer_rewind_new(ART_WIND_RULE_ODDEVEN);
  art_svp_intersector(raw, writer);
  art_svp_free(raw);
  return art_svp_writer_rewind_reap(writer);
}

ArtSVP *stroke_svp(ArtVpath *vpath, double width) {
  constexpr double kThinnest = 0.5, kMiterLimit = 4.0, kFlatness = 0.5;
  if (!finite_path(vpath) || !isfinite(width)) return nullptr;
  if (width < kThinnest) width = kThinnest;
  width = std::min(width, covering_width(vpath));
  return art_svp_vpath_stroke(vpath, ART_PATH_STROKE_JOIN_MITER, ART_PATH_STROKE_CAP_BUTT, width,
                              kMiterLimit, kFlatness);
}

}  // namespace vorla_canvas
