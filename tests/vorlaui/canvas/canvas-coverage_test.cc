// The painting of anti-aliased paths into a tile (vorla_canvas_render_svp)
// against libart's own rendering of the same paths into the whole tile:
// every pixel within one step of each channel of libart's, for the paths
// of the canvas's items and for a table of paths built with libart.

#include <gtest/gtest.h>
#include <libart_lgpl/art_misc.h>
#include <libart_lgpl/art_rect_svp.h>
#include <libart_lgpl/art_rgb_svp.h>
#include <libart_lgpl/art_svp.h>
#include <libart_lgpl/art_svp_intersect.h>
#include <libart_lgpl/art_svp_ops.h>
#include <libart_lgpl/art_svp_vpath.h>
#include <libart_lgpl/art_svp_vpath_stroke.h>
#include <libart_lgpl/art_vpath.h>
#include <libart_lgpl/art_vpath_dash.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "canvas-fixture.h"
#include "vorla-canvas-line.h"
#include "vorla-canvas-polygon.h"
#include "vorla-canvas-rect-ellipse.h"
#include "vorla-canvas-util.h"
#include "x-test.h"

namespace {

using vorla_test::CanvasWindow;

constexpr guint32 kBackground = 0xf0e8d8;

// The pixels a tile starts with: the canvas's background, untouched
// (is_bg), or already painted by other items.
enum class Ground { kBackground, kPainted };

struct Paint {
  guint32 rgba;
  Ground ground;
};

// Opaque and translucent colours, on background and on painted tiles;
// extreme alphas and channels included.
const Paint kPaints[] = {
    {0x203060ff, Ground::kBackground}, {0x203060ff, Ground::kPainted},
    {0xff00807f, Ground::kBackground}, {0x00ff3333, Ground::kPainted},
    {0x00000001, Ground::kPainted},    {0xffffffff, Ground::kPainted},
    {0x000000fe, Ground::kBackground}, {0x80c0ffb0, Ground::kPainted},
};

std::vector<art_u8> ground_pixels(int w, int h, Ground ground) {
  std::vector<art_u8> pixels(static_cast<size_t>(w) * h * 3);
  if (ground == Ground::kBackground) {
    for (size_t i = 0; i < pixels.size(); i += 3) {
      pixels[i] = kBackground >> 16;
      pixels[i + 1] = (kBackground >> 8) & 0xff;
      pixels[i + 2] = kBackground & 0xff;
    }
    return pixels;
  }
  std::mt19937 random(static_cast<unsigned>(w * 7919 + h));
  for (art_u8 &p : pixels) p = static_cast<art_u8>(random());
  return pixels;
}

// The path moved by (dx, dy): a copy, freed with art_svp_free.
ArtSVP *moved(const ArtSVP *svp, double dx, double dy) {
  auto *copy = static_cast<ArtSVP *>(
      art_alloc(sizeof(ArtSVP) + (svp->n_segs > 0 ? svp->n_segs - 1 : 0) * sizeof(ArtSVPSeg)));
  copy->n_segs = svp->n_segs;
  for (int i = 0; i < svp->n_segs; ++i) {
    const ArtSVPSeg &from = svp->segs[i];
    ArtSVPSeg &to = copy->segs[i];
    to = from;
    to.points = art_new(ArtPoint, from.n_points);
    for (int k = 0; k < from.n_points; ++k)
      to.points[k] = {from.points[k].x + dx, from.points[k].y + dy};
    to.bbox = {from.bbox.x0 + dx, from.bbox.y0 + dy, from.bbox.x1 + dx, from.bbox.y1 + dy};
  }
  return copy;
}

std::vector<art_u8> libart_pixels(const ArtSVP *svp, const ArtIRect &tile, const Paint &paint,
                                  const std::vector<art_u8> &start) {
  std::vector<art_u8> pixels = start;
  int stride = (tile.x1 - tile.x0) * 3;
  if (paint.ground == Ground::kBackground && (paint.rgba & 0xff) == 0xff)
    art_rgb_svp_aa(svp, tile.x0, tile.y0, tile.x1, tile.y1, paint.rgba >> 8, kBackground,
                   pixels.data(), stride, nullptr);
  else
    art_rgb_svp_alpha(svp, tile.x0, tile.y0, tile.x1, tile.y1, paint.rgba, pixels.data(), stride,
                      nullptr);
  return pixels;
}

// The largest difference of a channel of a pixel from the reference.
int difference(const std::vector<art_u8> &a, const std::vector<art_u8> &b, size_t i) {
  return std::max({abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])});
}

// What painting the path into one tile gives against libart.
struct Comparison {
  int largest = 0;   // the largest difference of a channel
  int changed = 0;   // pixels libart's rendering changed
  int unsteady = 0;  // pixels matched only by libart's rendering of the path nudged
  std::string where;
};

// A millionth of a pixel: libart's own rounding decides on which side of
// a pixel's edge it puts a corner lying on the edge, and whether a cover
// of exactly half a step rounds up or down. Its pixels there follow a
// nudge of the path that small, so a pixel matching libart's rendering of
// the path nudged so in one direction matches libart as well as any.
constexpr double kNudge = 1e-6;

Comparison compare_tile(const ArtSVP *svp, const ArtIRect &tile, const Paint &paint) {
  int w = tile.x1 - tile.x0, h = tile.y1 - tile.y0, stride = w * 3;
  std::vector<art_u8> start = ground_pixels(w, h, paint.ground), got = start;
  std::vector<art_u8> expected = libart_pixels(svp, tile, paint, start);
  VorlaCanvasBuf buf = {got.data(),  stride, {tile.x0, tile.y0, tile.x1, tile.y1},
                        kBackground, 0,      0};
  if (paint.ground == Ground::kBackground) {
    // Untouched: the bytes are not valid yet, and must not be relied on.
    std::fill(got.begin(), got.end(), 0x5a);
    buf.is_bg = 1;
  } else {
    buf.is_buf = 1;
  }
  vorla_canvas_render_svp(&buf, const_cast<ArtSVP *>(svp), paint.rgba);
  std::vector<std::vector<art_u8>> nudged;
  Comparison result;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t i = static_cast<size_t>(y) * stride + x * 3;
      result.changed += difference(expected, start, i) > 0;
      int d = difference(expected, got, i);
      if (d > 1) {
        if (nudged.empty())
          for (auto [dx, dy] :
               {std::pair{kNudge, 0.0}, {-kNudge, 0.0}, {0.0, kNudge}, {0.0, -kNudge}}) {
            ArtSVP *other = moved(svp, dx, dy);
            nudged.push_back(libart_pixels(other, tile, paint, start));
            art_svp_free(other);
          }
        for (const auto &other : nudged) d = std::min(d, difference(other, got, i));
        result.unsteady += d <= 1;
      }
      if (d > result.largest) {
        result.largest = d;
        result.where = "pixel (" + std::to_string(tile.x0 + x) + ", " +
                       std::to_string(tile.y0 + y) + "): libart " + std::to_string(expected[i]) +
                       " " + std::to_string(expected[i + 1]) + " " +
                       std::to_string(expected[i + 2]) + ", canvas " + std::to_string(got[i]) +
                       " " + std::to_string(got[i + 1]) + " " + std::to_string(got[i + 2]);
      }
    }
  return result;
}

// The tiles a region is checked in: the region itself, and the region cut
// into a grid of tiles of uneven sizes, whose edges cross the path.
std::vector<ArtIRect> tiles_of(const ArtIRect &region) {
  std::vector<ArtIRect> tiles = {region};
  int w = region.x1 - region.x0, h = region.y1 - region.y0;
  int tw = std::max(1, w / 3 + 1), th = std::max(1, h / 4 + 1);
  for (int y = region.y0; y < region.y1; y += th)
    for (int x = region.x0; x < region.x1; x += tw)
      tiles.push_back({x, y, std::min(x + tw, region.x1), std::min(y + th, region.y1)});
  return tiles;
}

// The region round the path's box (grown by two pixels), kept within the
// given limits for paths that reach far out.
ArtIRect region_of(const ArtSVP *svp, const ArtIRect &limits) {
  ArtDRect box;
  art_drect_svp(&box, svp);
  ArtIRect region = {static_cast<int>(std::max(floor(box.x0) - 2, double(limits.x0))),
                     static_cast<int>(std::max(floor(box.y0) - 2, double(limits.y0))),
                     static_cast<int>(std::min(ceil(box.x1) + 2, double(limits.x1))),
                     static_cast<int>(std::min(ceil(box.y1) + 2, double(limits.y1)))};
  return region;
}

// Checks the path in every tile with every paint; returns the pixels
// libart's rendering changed over them all. The pixels that match only
// libart's rendering of the path nudged must stay rare: a few corners on
// pixel edges and covers on rounding ties, not a way round a difference.
int expect_as_libart(const std::string &name, const ArtSVP *svp,
                     const ArtIRect &limits = {-40, -40, 360, 280}) {
  int changed = 0, unsteady = 0;
  ArtIRect region = region_of(svp, limits);
  if (region.x1 <= region.x0 || region.y1 <= region.y0) region = {0, 0, 40, 30};
  for (const ArtIRect &tile : tiles_of(region))
    for (const Paint &paint : kPaints) {
      Comparison c = compare_tile(svp, tile, paint);
      changed += c.changed;
      unsteady += c.unsteady;
      EXPECT_LE(c.largest, 1) << name << ", tile (" << tile.x0 << ", " << tile.y0 << ")-("
                              << tile.x1 << ", " << tile.y1 << "), colour " << std::hex
                              << paint.rgba << std::dec << ": " << c.where;
    }
  EXPECT_LE(unsteady, 4 + changed / 200) << name << ": " << changed << " pixels painted";
  return changed;
}

// ---------------------------------------------------------------------------
// Paths built with libart, as the items build theirs

using Points = std::vector<double>;

ArtVpath *vpath_of(const Points &xy, bool closed) {
  int n = static_cast<int>(xy.size() / 2);
  auto *vpath = art_new(ArtVpath, n + 2);
  int k = 0;
  for (int i = 0; i < n; ++i, ++k) {
    vpath[k].code = i == 0 ? ART_MOVETO : ART_LINETO;
    vpath[k].x = xy[2 * i];
    vpath[k].y = xy[2 * i + 1];
  }
  if (closed) {
    vpath[k] = vpath[0];
    vpath[k++].code = ART_LINETO;
  }
  vpath[k].code = ART_END;
  vpath[k].x = vpath[k].y = 0;
  return vpath;
}

// A fill as the items make it: uncrossed and rewound even-odd.
ArtSVP *fill_of(ArtVpath *vpath) {
  ArtSVP *raw = art_svp_from_vpath(vpath);
  art_free(vpath);
  ArtSvpWriter *writer = art_svp_writer_rewind_new(ART_WIND_RULE_ODDEVEN);
  art_svp_intersector(raw, writer);
  art_svp_free(raw);
  return art_svp_writer_rewind_reap(writer);
}

ArtSVP *fill(const Points &xy) { return fill_of(vpath_of(xy, true)); }

ArtSVP *stroke(const Points &xy, bool closed, double width,
               ArtPathStrokeJoinType join = ART_PATH_STROKE_JOIN_MITER,
               ArtPathStrokeCapType cap = ART_PATH_STROKE_CAP_BUTT) {
  ArtVpath *vpath = vpath_of(xy, closed);
  ArtSVP *svp = art_svp_vpath_stroke(vpath, join, cap, width, 4.0, 0.5);
  art_free(vpath);
  return svp;
}

ArtSVP *dashed(const Points &xy, double width, std::vector<double> dashes, double offset) {
  ArtVpath *vpath = vpath_of(xy, false);
  ArtVpathDash dash = {offset, static_cast<int>(dashes.size()), dashes.data()};
  ArtVpath *pieces = art_vpath_dash(vpath, &dash);
  art_free(vpath);
  ArtSVP *svp = art_svp_vpath_stroke(pieces, ART_PATH_STROKE_JOIN_MITER, ART_PATH_STROKE_CAP_BUTT,
                                     width, 4.0, 0.5);
  art_free(pieces);
  return svp;
}

Points rect(double x0, double y0, double x1, double y1) { return {x0, y0, x1, y0, x1, y1, x0, y1}; }

// n points round an ellipse, taking every step-th in turn: a star that
// crosses itself when step is above one.
Points ellipse(double cx, double cy, double rx, double ry, int n, int step = 1) {
  Points xy;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * (i * step % n) / n;
    xy.push_back(cx + rx * cos(a));
    xy.push_back(cy + ry * sin(a));
  }
  return xy;
}

Points zigzag(double x0, double y0, double dx, double dy, int n) {
  Points xy;
  for (int i = 0; i < n; ++i) {
    xy.push_back(x0 + i * dx);
    xy.push_back(y0 + (i % 2) * dy);
  }
  return xy;
}

ArtSVP *combined(ArtSVP *(*op)(const ArtSVP *, const ArtSVP *), ArtSVP *a, ArtSVP *b) {
  ArtSVP *result = op(a, b);
  art_svp_free(a);
  art_svp_free(b);
  return result;
}

struct PathCase {
  const char *name;
  std::function<ArtSVP *()> make;
  bool paints;  // libart's rendering changes some pixel in the region
};

const PathCase kPaths[] = {
    {"rectangle", [] { return fill(rect(10.3, 5.7, 40.6, 30.2)); }, true},
    {"rectangle on pixel edges", [] { return fill(rect(10, 5, 40, 30)); }, true},
    {"rectangle on half pixels", [] { return fill(rect(10.5, 5.5, 40.5, 30.5)); }, true},
    {"rectangle drawn the other way",
     [] {
       return fill({40.2, 30.1, 40.2, 5.3, 10.7, 5.3, 10.7, 30.1});
     },
     true},
    {"ellipse", [] { return fill(ellipse(60.4, 40.7, 35.2, 18.9, 64)); }, true},
    {"small circle", [] { return fill(ellipse(12.5, 12.5, 2.2, 2.2, 16)); }, true},
    {"rectangle outline", [] { return stroke(rect(8.5, 8.5, 60.5, 40.5), true, 3.0); }, true},
    {"ellipse outline", [] { return stroke(ellipse(50, 40, 30, 20, 48), true, 1.7); }, true},
    {"polyline, mitered and butt",
     [] {
       return stroke({5, 5, 60, 20.5, 12, 44, 70.3, 50}, false, 6.0);
     },
     true},
    {"polyline, round joins and caps",
     [] {
       return stroke({5, 5, 60, 20.5, 12, 44, 70.3, 50}, false, 6.0, ART_PATH_STROKE_JOIN_ROUND,
                     ART_PATH_STROKE_CAP_ROUND);
     },
     true},
    {"polyline, bevelled and square",
     [] {
       return stroke({5, 5, 60, 20.5, 12, 44, 70.3, 50}, false, 6.0, ART_PATH_STROKE_JOIN_BEVEL,
                     ART_PATH_STROKE_CAP_SQUARE);
     },
     true},
    {"sharp miter",
     [] {
       return stroke({5, 40, 40, 5, 75, 40.5}, false, 4.0);
     },
     true},
    {"dashed line",
     [] {
       return dashed({3, 7, 90, 33, 20, 60}, 2.5, {5, 3}, 0);
     },
     true},
    {"dashed, offset and uneven",
     [] {
       return dashed(zigzag(4, 4, 9.3, 17, 10), 1.3, {7, 2, 1, 2}, 3.5);
     },
     true},
    {"hairline",
     [] {
       return stroke({2.2, 3.3, 80.1, 47.9}, false, 0.5);
     },
     true},
    {"thin sliver",
     [] {
       return fill({5, 10, 90, 10.08, 5, 10.15});
     },
     true},
    {"thin upright sliver",
     [] {
       return fill({20.3, 2, 20.4, 2, 20.35, 60});
     },
     true},
    {"flat rectangle", [] { return fill(rect(3.1, 7.45, 70.9, 7.5)); }, true},
    {"zigzag of horizontal and vertical steps",
     [] {
       Points xy;
       for (int i = 0; i < 12; ++i) {
         xy.insert(xy.end(), {4.0 + 5 * i, 4.0 + 3.5 * i, 4.0 + 5 * (i + 1), 4.0 + 3.5 * i});
       }
       xy.insert(xy.end(), {64, 50, 4, 50});
       return fill(xy);
     },
     true},
    {"star crossing itself", [] { return fill(ellipse(50, 40, 36, 36, 7, 3)); }, true},
    {"many segments", [] { return fill(ellipse(80, 60, 70.3, 50.1, 1500)); }, true},
    {"many crossings", [] { return fill(ellipse(60, 60, 55, 55, 101, 50)); }, true},
    {"union of overlapping circles",
     [] {
       return combined(art_svp_union, fill(ellipse(30, 30, 22, 22, 40)),
                       fill(ellipse(52, 38, 20, 24, 40)));
     },
     true},
    {"intersection",
     [] {
       return combined(art_svp_intersect, fill(ellipse(30, 30, 22, 22, 40)),
                       fill(rect(20.5, 10.25, 80, 45.75)));
     },
     true},
    {"ring: a hole",
     [] {
       return combined(art_svp_diff, fill(ellipse(40, 40, 30, 30, 60)),
                       fill(ellipse(42, 38, 14.5, 12, 30)));
     },
     true},
    {"rectangle with a square hole",
     [] {
       return fill(
           {5, 5, 70, 5, 70, 50, 5, 50, 5, 5, 20, 15, 20, 35.5, 45.5, 35.5, 45.5, 15, 20, 15});
     },
     true},
    {"partly outside the tiles", [] { return fill(ellipse(-10, -15, 60, 40, 50)); }, true},
    {"reaching far out",
     [] {
       return fill({-1e6, -5e5, 1e6, 30.3, 120, 1e6});
     },
     true},
    {"long thin line far out",
     [] {
       return stroke({-3e6, -2e6, 3e6, 2e6 + 50}, false, 2.0);
     },
     true},
    {"far out, away from the tiles", [] { return fill(rect(1e6, 1e6, 1e6 + 30, 1e6 + 20)); },
     false},
    {"left of the tiles", [] { return fill(rect(-300.5, 10, -50.5, 40)); }, false},
};

TEST(CanvasCoverage, PathsPaintAsLibartPaintsThem) {
  for (const PathCase &c : kPaths) {
    ArtSVP *svp = c.make();
    int changed = expect_as_libart(c.name, svp);
    if (c.paints)
      EXPECT_GT(changed, 0) << c.name;
    else
      EXPECT_EQ(changed, 0) << c.name;
    art_svp_free(svp);
  }
}

// Far from the tiles a path's coordinates are large; inside them the
// pixels must still follow the path's edges exactly.
TEST(CanvasCoverage, PathsFarFromTheOriginPaintAsLibart) {
  ArtSVP *svp = fill(ellipse(100000.3, 200000.6, 40, 25, 80));
  expect_as_libart("ellipse far from the origin", svp, {99940, 200000 - 40, 100060, 200000 + 40});
  art_svp_free(svp);
}

// Random polygons, convex or crossing themselves, over a small area: many
// edges meet inside a pixel, and many pixels are hit by several edges.
TEST(CanvasCoverage, RandomPolygonsPaintAsLibart) {
  std::mt19937 random(2026);
  std::uniform_real_distribution<double> coordinate(-5.0, 45.0);
  for (int i = 0; i < 40; ++i) {
    Points xy;
    int n = 3 + i % 9;
    for (int k = 0; k < 2 * n; ++k) xy.push_back(coordinate(random));
    ArtSVP *svp = fill(xy);
    expect_as_libart("random polygon " + std::to_string(i), svp);
    art_svp_free(svp);
  }
}

// Where an edge turns inside a pixel that another edge crosses, libart's
// sum of the pixel's cover can come out a little below zero, and its
// colours then take it for a nearly full one: a speck of the path's colour
// beside a sliver of it. The canvas paints the sliver's share there; the
// pixels beside it stay as libart paints them.
TEST(CanvasCoverage, CornersMeetingInAPixelLeaveNoSpeck) {
  ArtSVP *svp = fill({1.312, 2.645, 2.882, 2.0, 0.053, 3.033});
  const ArtIRect tile = {0, 0, 6, 6};
  const Paint black = {0x000000ff, Ground::kBackground};
  std::vector<art_u8> start = ground_pixels(6, 6, Ground::kBackground), got = start;
  std::vector<art_u8> expected = libart_pixels(svp, tile, black, start);
  VorlaCanvasBuf buf = {got.data(), 6 * 3, {0, 0, 6, 6}, kBackground, 1, 1};
  vorla_canvas_render_svp(&buf, svp, black.rgba);
  // Red, 240 on the background: a sixteenth of cover takes 15 off it.
  size_t speck = (2 * 6 + 2) * 3;
  EXPECT_LT(expected[speck], 40);  // libart's speck
  EXPECT_GE(got[speck], 225);
  for (size_t i : {(2 * 6 + 0) * 3, (2 * 6 + 1) * 3}) {
    EXPECT_LT(expected[i], start[i]);
    EXPECT_LE(difference(expected, got, i), 1) << "pixel " << i / 3 % 6;
  }
  art_svp_free(svp);
}

// A path of the given lines, each a segment of two points going down (dir
// 1) or up: a copy, freed with art_svp_free.
struct Line {
  ArtPoint a, b;
  int dir;
};

ArtSVP *path_of_lines(const std::vector<Line> &lines) {
  int n = static_cast<int>(lines.size());
  auto *svp = static_cast<ArtSVP *>(art_alloc(sizeof(ArtSVP) + (n - 1) * sizeof(ArtSVPSeg)));
  svp->n_segs = n;
  for (int i = 0; i < n; ++i) {
    ArtSVPSeg &seg = svp->segs[i];
    seg.n_points = 2;
    seg.dir = lines[i].dir;
    seg.points = art_new(ArtPoint, 2);
    seg.points[0] = lines[i].a;
    seg.points[1] = lines[i].b;
    // A box taking in the whole tile, so that every line is looked at.
    seg.bbox = {-1e9, std::min(lines[i].a.y, lines[i].b.y), 1e9,
                std::max(lines[i].a.y, lines[i].b.y)};
  }
  return svp;
}

// Lines far beyond any pixel, or with points that are not numbers, are
// read without writing outside the tile, and the rest of the path still
// paints: here the square (4, 2)-(12, 10) beside lines of no picture, or
// of pairs that cancel each other.
TEST(CanvasCoverage, LinesOfNoPlaceLeaveTheRestOfThePath) {
  const double kHuge = 1.7e308;
  const std::vector<Line> square = {{{4, 2}, {4, 10}, 1}, {{12, 2}, {12, 10}, 0}};
  const struct {
    const char *name;
    std::vector<Line> more;
  } cases[] = {
      {"crossing the tile from one end of the numbers to the other",
       {{{kHuge, 0}, {-kHuge, 12}, 1}, {{kHuge, 0}, {-kHuge, 12}, 0}}},
      {"from the far right to a point in the tile",
       {{{kHuge, 1}, {3, 9}, 1}, {{kHuge, 1}, {3, 9}, 0}}},
      {"with a point not a number", {{{NAN, 1}, {5, 9}, 1}}},
      {"with an infinite point", {{{INFINITY, 1}, {6, 9}, 1}, {{-INFINITY, 3}, {6, 8}, 0}}},
  };
  for (const auto &c : cases) {
    std::vector<Line> lines = square;
    lines.insert(lines.end(), c.more.begin(), c.more.end());
    ArtSVP *svp = path_of_lines(lines);
    std::vector<art_u8> pixels(16 * 12 * 3, 0xff);
    VorlaCanvasBuf buf = {pixels.data(), 16 * 3, {0, 0, 16, 12}, 0xffffff, 0, 1};
    vorla_canvas_render_svp(&buf, svp, 0x000000ff);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        bool inside = x >= 4 && x < 12 && y >= 2 && y < 10;
        EXPECT_EQ(pixels[(y * 16 + x) * 3], inside ? 0 : 0xff)
            << c.name << ": pixel (" << x << ", " << y << ")";
      }
    art_svp_free(svp);
  }
}

// ---------------------------------------------------------------------------
// The paths of the canvas's own items

VorlaCanvasPoints *points_of(const Points &xy) {
  VorlaCanvasPoints *p = vorla_canvas_points_new(static_cast<int>(xy.size() / 2));
  std::copy(xy.begin(), xy.end(), p->coords);
  return p;
}

TEST(CanvasCoverage, ItemPathsPaintAsLibartPaintsThem) {
  CanvasWindow w(true);
  VorlaCanvasGroup *root = w.root();
  auto *re = VORLA_CANVAS_RE(vorla_canvas_item_new(
      root, vorla_canvas_rect_get_type(), "x1", 10.25, "y1", 12.5, "x2", 90.75, "y2", 61.0,
      "fill_color_rgba", 0x336699ffu, "outline_color_rgba", 0x000000ffu, "width_units", 2.5, NULL));
  auto *ellipse_item = VORLA_CANVAS_RE(vorla_canvas_item_new(
      root, vorla_canvas_ellipse_get_type(), "x1", 100.5, "y1", 20.0, "x2", 180.3, "y2", 70.7,
      "fill_color_rgba", 0xcc3300ffu, "outline_color_rgba", 0x0000ffffu, "width_pixels", 3u, NULL));
  VorlaCanvasPoints *line_points = points_of({20, 90, 120.5, 140.3, 60.2, 180, 200, 110});
  auto *line = VORLA_CANVAS_LINE(vorla_canvas_item_new(
      root, vorla_canvas_line_get_type(), "points", line_points, "fill_color_rgba", 0x008000ffu,
      "width_units", 4.0, "first_arrowhead", TRUE, "last_arrowhead", TRUE, "arrow_shape_a", 9.0,
      "arrow_shape_b", 12.0, "arrow_shape_c", 4.5, NULL));
  vorla_canvas_points_free(line_points);
  VorlaCanvasPoints *polygon_points =
      points_of({210, 20, 290, 60, 230.5, 95.5, 280, 150, 205, 120});
  auto *polygon = VORLA_CANVAS_POLYGON(vorla_canvas_item_new(
      root, vorla_canvas_polygon_get_type(), "points", polygon_points, "fill_color", "orange",
      "outline_color", "black", "width_pixels", 2u, NULL));
  vorla_canvas_points_free(polygon_points);
  w.paint();
  struct {
    const char *name;
    const ArtSVP *svp;
  } paths[] = {
      {"rectangle fill", re->fill_shape},
      {"rectangle outline", re->outline_shape},
      {"ellipse fill", ellipse_item->fill_shape},
      {"ellipse outline", ellipse_item->outline_shape},
      {"line", line->fill_path},
      {"first arrowhead", line->first_arrow_path},
      {"last arrowhead", line->last_arrow_path},
      {"polygon fill", polygon->fill_path},
      {"polygon outline", polygon->outline_path},
  };
  for (const auto &p : paths) {
    ASSERT_NE(p.svp, nullptr) << p.name;
    EXPECT_GT(expect_as_libart(p.name, p.svp), 0) << p.name;
  }
}

}  // namespace
