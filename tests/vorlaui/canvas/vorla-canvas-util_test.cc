// The geometry of thick lines and polygons, and the point arrays: plain
// data, no display.

#include "vorla-canvas-util.h"

#include <gtest/gtest.h>
#include <math.h>

#include "test-support.h"

namespace {

// Checks the canvas geometry helpers and the reference-counted point arrays by their results
// alone. The geometry tests run tables of hand-worked cases, name the running case with
// SCOPED_TRACE and compare numbers within 1e-9. The point-array tests cover the counts that are
// refused, seen as a null result with a logged assertion, and one array shared by two references.
struct MiterCase {
  const char *what;
  double x1, y1, x2, y2, x3, y3, width;
  bool ok;
  double mx1, my1, mx2, my2;
};

TEST(CanvasGeometry, MiterPointsOfJoins) {
  // At the right-angle turn the half width is 1, so the edges y = 1 and x = 9 meet at (9, 1), and
  // y = -1 and x = 11 at (11, -1). The fold to (0, 1) leaves atan(1 / 10), about 5.7 degrees, and
  // is refused.
  const MiterCase cases[] = {
      {"straight continuation", 0, 0, 10, 0, 20, 0, 4, true, 10, 2, 10, -2},
      {"right-angle turn", 0, 0, 10, 0, 10, 10, 2, true, 9, 1, 11, -1},
      {"fold back within 11 degrees", 0, 0, 10, 0, 0, 1, 2, false, 0, 0, 0, 0},
      {"fold back onto itself", 0, 0, 10, 0, 0, 0, 2, false, 0, 0, 0, 0},
  };
  for (const MiterCase &c : cases) {
    SCOPED_TRACE(c.what);
    // No case expects -99, so a refused join that wrote mx1 would be noticed.
    double mx1 = -99, my1 = -99, mx2 = -99, my2 = -99;
    int ok = vorla_canvas_get_miter_points(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.width, &mx1, &my1,
                                           &mx2, &my2);
    EXPECT_EQ(ok != 0, c.ok);
    if (!c.ok) {
      EXPECT_EQ(mx1, -99);  // outputs untouched
      continue;
    }
    EXPECT_NEAR(mx1, c.mx1, 1e-9);
    EXPECT_NEAR(my1, c.my1, 1e-9);
    EXPECT_NEAR(mx2, c.mx2, 1e-9);
    EXPECT_NEAR(my2, c.my2, 1e-9);
  }
}

struct ButtCase {
  const char *what;
  double x1, y1, x2, y2, width;
  int project;
  double bx1, by1, bx2, by2;
};

TEST(CanvasGeometry, ButtPointsOfCaps) {
  // A projecting cap adds half the width along the segment: 10 + 4 / 2 = 12. The order of the two
  // points counts: heading along +x the first lies on the +y side, heading along +y on the -x
  // side.
  const ButtCase cases[] = {
      {"butt at the end of a horizontal segment", 0, 0, 10, 0, 4, 0, 10, 2, 10, -2},
      {"projecting cap reaches half the width further", 0, 0, 10, 0, 4, 1, 12, 2, 12, -2},
      {"vertical segment", 5, 0, 5, 10, 2, 0, 4, 10, 6, 10},
      {"zero-length segment gives the end point twice", 5, 5, 5, 5, 4, 1, 5, 5, 5, 5},
  };
  for (const ButtCase &c : cases) {
    SCOPED_TRACE(c.what);
    double bx1, by1, bx2, by2;
    vorla_canvas_get_butt_points(c.x1, c.y1, c.x2, c.y2, c.width, c.project, &bx1, &by1, &bx2,
                                 &by2);
    EXPECT_NEAR(bx1, c.bx1, 1e-9);
    EXPECT_NEAR(by1, c.by1, 1e-9);
    EXPECT_NEAR(bx2, c.bx2, 1e-9);
    EXPECT_NEAR(by2, c.by2, 1e-9);
  }
}

TEST(CanvasGeometry, PolygonToPointDistances) {
  double square[] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
  double triangle[] = {0, 0, 10, 0, 0, 10, 0, 0};
  // n counts the repeated closing point, hence 5 for the square. From the corner (10, 10) to (13,
  // 14) is 3 by 4, so 5.
  const struct {
    const char *what;
    double *poly;
    int n;
    double x, y, distance;
  } cases[] = {
      {"inside the square", square, 5, 5, 5, 0.0},
      {"3 left of the left edge, level with its middle", square, 5, -3, 5, 3.0},
      {"below the bottom edge", square, 5, 5, -2, 2.0},
      {"beyond a corner", square, 5, 13, 14, 5.0},
      {"on an edge counts as near, not inside", square, 5, 10, 5, 0.0},
      {"inside the triangle", triangle, 4, 2, 2, 0.0},
      {"off the slanted edge", triangle, 4, 10, 10, 10 / sqrt(2.0)},
      {"one point has no distance", square, 1, 5, 5, 1.0e36},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(vorla_canvas_polygon_to_point(c.poly, c.n, c.x, c.y), c.distance, 1e-9);
  }
}

TEST(CanvasPoints, RefusesFewerThanTwoPoints) {
  vorla_test::LogCapture logs;
  EXPECT_EQ(vorla_canvas_points_new(1), nullptr);
  EXPECT_TRUE(logs.contains("assertion `num_points > 1' failed."));
}

// The record holds two coordinates a point, counted in an int: a count
// whose coordinates that int cannot count is refused, not allocated short.
TEST(CanvasPoints, RefusesCountsWhoseCoordinatesOverflowTheCount) {
  // G_MAXINT / 2 + 1 is the smallest count refused: doubled, it is one more than G_MAXINT.
  for (int n : {G_MAXINT, G_MAXINT / 2 + 1}) {
    vorla_test::LogCapture logs;
    EXPECT_EQ(vorla_canvas_points_new(n), nullptr) << n;
    EXPECT_TRUE(logs.contains("assertion `num_points <= G_MAXINT / 2' failed.")) << n;
  }
}

TEST(CanvasPoints, SurvivesFreeWhileAnotherReferenceExists) {
  VorlaCanvasPoints *p = vorla_canvas_points_new(2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ref_count, 1);
  EXPECT_EQ(vorla_canvas_points_ref(p), p);
  vorla_canvas_points_free(p);
  // The first free only drops the count from 2 to 1; the second releases the array.
  EXPECT_EQ(p->ref_count, 1);
  p->coords[3] = 7.0;  // still owned memory: the sanitizer build checks
  vorla_canvas_points_free(p);
}

}  // namespace
