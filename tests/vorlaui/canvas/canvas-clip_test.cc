// The clipping of plain-mode shapes to the guard box inside X's 16-bit
// coordinates: pure code, no display.

#include "canvas/canvas-clip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vorla_canvas::DPoint;
using vorla_canvas::kGuard;
using Points = std::vector<DPoint>;

// Formats points as "(x,y)" pairs run together. It is streamed into the checks below, which
// evaluate it only when they fail.
std::string text(const Points &points) {
  std::string s;
  for (const DPoint &p : points) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

// The same closed polygon: b is a, started at another of its points.
bool same_polygon(const Points &a, const Points &b) {
  if (a.size() != b.size()) return false;
  // Two empty polygons match. Without this line the loop below would have no start to try and
  // would return false.
  if (a.empty()) return true;
  for (size_t start = 0; start < b.size(); ++start) {
    bool all = true;
    for (size_t i = 0; i < a.size() && all; ++i) {
      // The index wraps past the end of b, so each rotation is compared whole. The direction must
      // agree too: the same corners listed in reverse do not match.
      const DPoint &p = a[i], &q = b[(start + i) % b.size()];
      all = fabs(p.x - q.x) < 1e-6 && fabs(p.y - q.y) < 1e-6;
    }
    if (all) return true;
  }
  return false;
}

// The literals below assume a G of at least 15000, so that points there are inside, and below
// 16250: the line from (17000,15500) to (15500,17000) keeps x + y = 32500 and misses the corner
// (G,G) only while 2G is less.
const double G = kGuard;

TEST(ClipPolygon, KeepsThePartInsideTheGuardBox) {
  struct Case {
    const char *what;
    Points in, expected;
  };
  const Case cases[] = {
      {"inside: unchanged", {{0, 0}, {100, 0}, {50, 80}}, {{0, 0}, {100, 0}, {50, 80}}},
      {"on the box's edge: unchanged", {{-G, -G}, {G, -G}, {G, G}}, {{-G, -G}, {G, -G}, {G, G}}},
      {"across the right edge: cut there",
       {{15000, 0}, {17000, 0}, {17000, 100}, {15000, 100}},
       {{15000, 0}, {G, 0}, {G, 100}, {15000, 100}}},
      {"across a corner: cut on both edges",
       {{15000, 15000}, {17000, 15000}, {17000, 17000}, {15000, 17000}},
       {{15000, 15000}, {G, 15000}, {G, G}, {15000, G}}},
      {"around the whole box: the box",
       {{-1e6, -1e6}, {1e6, -1e6}, {1e6, 1e6}, {-1e6, 1e6}},
       {{-G, -G}, {G, -G}, {G, G}, {-G, G}}},
      {"wholly outside: nothing", {{20000, 0}, {30000, 0}, {25000, 100}}, {}},
      {"no points: nothing", {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Points out = vorla_canvas::clip_polygon(c.in);
    EXPECT_TRUE(same_polygon(out, c.expected)) << text(out);
    // The comparison above forgives 1e-6, so each point is also put to the library's own test of
    // the box.
    for (const DPoint &p : out) EXPECT_TRUE(vorla_canvas::inside_guard(p)) << text(out);
  }
}

TEST(ClipPolyline, SplitsTheLineIntoTheRunsInsideTheGuardBox) {
  struct Case {
    const char *what;
    Points in;
    std::vector<Points> expected;
  };
  // Unlike polygons, runs must come in the order and direction of the line. In the second case the
  // line leaves at (G,0), its edge along x = 20000 adds nothing, and it comes back at (G,100).
  const Case cases[] = {
      {"inside: one run, unchanged",
       {{0, 0}, {100, 0}, {100, 100}},
       {{{0, 0}, {100, 0}, {100, 100}}}},
      {"out and back in: two runs",
       {{0, 0}, {20000, 0}, {20000, 100}, {0, 100}},
       {{{0, 0}, {G, 0}}, {{G, 100}, {0, 100}}}},
      {"through the box from outside to outside", {{-20000, 5}, {20000, 5}}, {{{-G, 5}, {G, 5}}}},
      {"in from outside, on inside", {{0, -20000}, {0, 0}, {50, 0}}, {{{0, -G}, {0, 0}, {50, 0}}}},
      {"wholly outside: no runs", {{20000, 0}, {30000, 0}}, {}},
      {"past a corner without entering: no runs", {{17000, 15500}, {15500, 17000}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Points> runs = vorla_canvas::clip_polyline(c.in);
    // Fatal, as is the size check in the loop: a differing count would index past the end of the
    // shorter list.
    ASSERT_EQ(runs.size(), c.expected.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      ASSERT_EQ(runs[i].size(), c.expected[i].size()) << text(runs[i]);
      for (size_t j = 0; j < runs[i].size(); ++j) {
        EXPECT_NEAR(runs[i][j].x, c.expected[i][j].x, 1e-6) << text(runs[i]);
        EXPECT_NEAR(runs[i][j].y, c.expected[i][j].y, 1e-6) << text(runs[i]);
      }
    }
  }
}

TEST(GdkPoints, RoundHalfUpAndDropRepeatsOnlyWhenAsked) {
  // Halves go towards positive infinity: -0.5 gives 0 and -2.5 gives -2, where rounding away from
  // zero would give -1 and -3. The second and third points differ here and become equal only once
  // rounded.
  Points in = {{0.4, 0.6}, {-0.5, 1.5}, {0.3, 1.6}, {10.5, -2.5}};
  std::vector<GdkPoint> all = vorla_canvas::gdk_points(in, false);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].x, 0);
  EXPECT_EQ(all[0].y, 1);
  EXPECT_EQ(all[1].x, 0);
  EXPECT_EQ(all[1].y, 2);
  EXPECT_EQ(all[3].x, 11);
  EXPECT_EQ(all[3].y, -2);
  std::vector<GdkPoint> kept = vorla_canvas::gdk_points(in, true);
  EXPECT_EQ(kept.size(), 3u);  // (0, 2) twice in a row counts once
}

}  // namespace
