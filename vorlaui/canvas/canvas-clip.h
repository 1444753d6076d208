// The plain-mode items' points for GDK: mapped into drawable pixels,
// clipped and rounded. X carries coordinates as 16 bits, so shapes are
// first clipped to a guard box well inside that range: far-off parts are
// invisible anyway, and nothing wraps around at high zoom.
//
// Pure functions over plain points: no GDK call, no display.
#ifndef VORLA_CANVAS_CLIP_H
#define VORLA_CANVAS_CLIP_H

#include <gdk/gdktypes.h>
#include <math.h>
#include <stddef.h>

#include <vector>

namespace vorla_canvas {

struct DPoint {
  double x, y;
};

// Half the side of the guard box, centred on the drawable's origin.
constexpr double kGuard = 16000.0;

inline bool inside_guard(const DPoint &p) {
  return p.x >= -kGuard && p.x <= kGuard && p.y >= -kGuard && p.y <= kGuard;
}

// The coordinate moved into the guard box's range.
inline double clamp_to_guard(double v) { return v < -kGuard ? -kGuard : v > kGuard ? kGuard : v; }

// The farthest canvas pixel kept: far beyond anything X shows, and small
// enough that the sum or difference of two such pixels, or of one and a
// window's size, still fits an int.
constexpr double kPixelLimit = 1 << 30;

// A whole number of pixels (already rounded as the caller wants) as an
// int: values beyond the limit, infinities included, are kept at it, and
// one that is not a number is 0. A double out of an int's range has no
// int value at all.
inline int whole_pixel(double v) {
  if (isnan(v)) return 0;
  return static_cast<int>(v < -kPixelLimit ? -kPixelLimit : v > kPixelLimit ? kPixelLimit : v);
}

// The item's points (x and y of each in turn) mapped through the affine,
// less the drawable's origin (x, y).
inline std::vector<DPoint> drawable_points(const double *coords, int num_points,
                                           const double i2c[6], int x, int y) {
  std::vector<DPoint> points(num_points);
  for (int i = 0; i < num_points; ++i) {
    double px = coords[2 * i], py = coords[2 * i + 1];
    points[i].x = i2c[0] * px + i2c[2] * py + i2c[4] - x;
    points[i].y = i2c[1] * px + i2c[3] * py + i2c[5] - y;
  }
  return points;
}

// Sutherland-Hodgman against one edge of the guard box: axis 0 is x, 1 is
// y; sign +1 keeps v <= kGuard, -1 keeps v >= -kGuard.
inline std::vector<DPoint> clip_edge(const std::vector<DPoint> &in, int axis, double sign) {
  std::vector<DPoint> out;
  auto value = [axis](const DPoint &p) { return axis == 0 ? p.x : p.y; };
  auto inside = [&](const DPoint &p) { return sign * value(p) <= kGuard; };
  for (size_t i = 0; i < in.size(); ++i) {
    const DPoint &a = in[i], &b = in[(i + 1) % in.size()];
    bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    if (ia != ib) {
      double t = (sign * kGuard - value(a)) / (value(b) - value(a));
      out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  return out;
}

// The part of a closed polygon inside the guard box: the points as they
// are when all lie inside, else the polygon cut at the box's edges (empty
// when nothing of it is inside).
inline std::vector<DPoint> clip_polygon(const std::vector<DPoint> &points) {
  bool all_inside = true;
  for (const DPoint &p : points) all_inside = all_inside && inside_guard(p);
  if (all_inside || points.empty()) return points;
  std::vector<DPoint> r = points;
  r = clip_edge(r, 0, 1.0);
  if (!r.empty()) r = clip_edge(r, 0, -1.0);
  if (!r.empty()) r = clip_edge(r, 1, 1.0);
  if (!r.empty()) r = clip_edge(r, 1, -1.0);
  return r;
}

// Liang-Barsky: the part of segment a-b inside the guard box, if any.
inline bool clip_segment(DPoint a, DPoint b, DPoint *ca, DPoint *cb) {
  double t0 = 0.0, t1 = 1.0, dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x + kGuard, kGuard - a.x, a.y + kGuard, kGuard - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = t0 > t ? t0 : t;
    else
      t1 = t1 < t ? t1 : t;
    if (t0 > t1) return false;
  }
  *ca = {a.x + t0 * dx, a.y + t0 * dy};
  *cb = {a.x + t1 * dx, a.y + t1 * dy};
  return true;
}

// The runs of a polyline that lie inside the guard box: the whole line as
// one run when it lies inside; else a run ends where the line leaves the
// box and a new one starts where it comes back.
inline std::vector<std::vector<DPoint>> clip_polyline(const std::vector<DPoint> &points) {
  std::vector<std::vector<DPoint>> runs;
  bool all_inside = true;
  for (const DPoint &p : points) all_inside = all_inside && inside_guard(p);
  if (all_inside) {
    runs.push_back(points);
    return runs;
  }
  std::vector<DPoint> run;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    DPoint a, b;
    if (!clip_segment(points[i], points[i + 1], &a, &b)) {
      if (!run.empty()) runs.push_back(run);
      run.clear();
      continue;
    }
    if (run.empty()) run.push_back(a);
    run.push_back(b);
    // A segment that leaves the box ends the run.
    if (b.x != points[i + 1].x || b.y != points[i + 1].y) {
      runs.push_back(run);
      run.clear();
    }
  }
  if (!run.empty()) runs.push_back(run);
  return runs;
}

// Rounds to whole pixels (floor(v + 0.5)); drop_repeats leaves out a point
// equal to the one before it.
inline std::vector<GdkPoint> gdk_points(const std::vector<DPoint> &points, bool drop_repeats) {
  std::vector<GdkPoint> out;
  out.reserve(points.size());
  for (const DPoint &p : points) {
    GdkPoint g = {static_cast<gint>(floor(p.x + 0.5)), static_cast<gint>(floor(p.y + 0.5))};
    if (drop_repeats && !out.empty() && out.back().x == g.x && out.back().y == g.y) continue;
    out.push_back(g);
  }
  return out;
}

}  // namespace vorla_canvas

#endif
