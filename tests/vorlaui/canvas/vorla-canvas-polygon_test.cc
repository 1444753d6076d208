// The polygon item: closing, hit tests, arguments and painting.

#include "vorla-canvas-polygon.h"

#include <gtest/gtest.h>
#include <math.h>
#include <unistd.h>

#include <vector>

#include "canvas-fixture.h"
#include "vorla-canvas-line.h"
#include "vorla-canvas-util.h"
#include "x-test.h"

namespace {

using vorla_test::CanvasWindow;
using vorla_test::distance;

// Takes a flat list of x, y pairs, so the length must be even: the point count is half of it, and
// an odd last value would be written past the array. The caller's points are freed once the item
// exists.
VorlaCanvasItem *new_polygon(CanvasWindow &w, std::vector<double> coords) {
  VorlaCanvasPoints *p = vorla_canvas_points_new(static_cast<int>(coords.size() / 2));
  for (size_t i = 0; i < coords.size(); ++i) p->coords[i] = coords[i];
  VorlaCanvasItem *item =
      vorla_canvas_item_new(w.root(), vorla_canvas_polygon_get_type(), "points", p, NULL);
  vorla_canvas_points_free(p);
  return item;
}

// Goes by the property name, so it serves lines as well as polygons. The structure handed back is
// the caller's to free; an item without points gives an empty vector.
std::vector<double> read_points(VorlaCanvasItem *item) {
  VorlaCanvasPoints *p = nullptr;
  g_object_get(item, "points", &p, NULL);
  std::vector<double> v;
  if (!p) return v;
  v.assign(p->coords, p->coords + 2 * p->num_points);
  vorla_canvas_points_free(p);
  return v;
}

TEST(CanvasPolygon, IsClosedWithACopyOfTheFirstPoint) {
  CanvasWindow w(false);
  VorlaCanvasItem *open = new_polygon(w, {0, 0, 10, 0, 10, 10});
  EXPECT_EQ(read_points(open), (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 0}));
  VorlaCanvasItem *closed = new_polygon(w, {0, 0, 10, 0, 10, 10, 0, 0});
  EXPECT_EQ(read_points(closed), (std::vector<double>{0, 0, 10, 0, 10, 10, 0, 0}));
  // The first NULL is the value, which drops the points; the second ends the argument list.
  vorla_canvas_item_set(closed, "points", NULL, NULL);
  EXPECT_TRUE(read_points(closed).empty());
}

TEST(CanvasPolygon, OutlineWidthCountsForPicking) {
  CanvasWindow w(false);
  VorlaCanvasItem *p = new_polygon(w, {0, 0, 20, 0, 20, 20, 0, 20});
  vorla_canvas_item_set(p, "outline_color", "black", "width_units", 2.0, NULL);
  // Half of the width of 2 lies outside the edge at x = 0, so the outline reaches x = -1, which is
  // 2 away from x = -3.
  EXPECT_DOUBLE_EQ(distance(p, -3, 10), 2.0);
  EXPECT_EQ(distance(p, 10, 10), 0.0);  // inside, fill or not
  // Without an outline colour the width no longer counts, though it is still set: the distance is
  // measured from the edge itself, 3 away.
  vorla_canvas_item_set(p, "outline_color", NULL, NULL);
  EXPECT_DOUBLE_EQ(distance(p, -3, 10), 3.0);
}

TEST(CanvasPolygon, OutlineRgbaIsInert) {
  CanvasWindow w(true);
  VorlaCanvasItem *p = new_polygon(w, {0, 0, 20, 0, 20, 20});
  // Even in anti-aliased mode, setting this argument neither turns the outline on nor stores the
  // colour.
  vorla_canvas_item_set(p, "outline_color_rgba", 0xff0000ffu, NULL);
  EXPECT_EQ(VORLA_CANVAS_POLYGON(p)->outline_set, 0u);
  EXPECT_EQ(VORLA_CANVAS_POLYGON(p)->outline_rgba, 0u);
}

// The points of a thin arrowhead lie almost on one line: the fill is made
// and painted, in bounded time (the alarm ends a test that hangs).
TEST(CanvasPolygon, AnAlmostFlatOutlineFillsWithoutHanging) {
  CanvasWindow w(true, 300, 500);
  VorlaCanvasItem *sliver =
      new_polygon(w, {114.63624467022538, 402.67175014906536, 113.9707407674739, 403.63364082192464,
                      108.64242699146692, 411.29289616533254, 120.63498773915154,
                      394.05403057872587, 115.3066739631445, 401.71328592213405});
  vorla_canvas_item_set(sliver, "fill_color", "red", NULL);
  alarm(20);
  w.paint();
  // Cancels the pending alarm, which would otherwise end the process during a later test.
  alarm(0);
  // The outermost points are at x = 108.64 and x = 120.63, so the item's box must reach past both
  // limits.
  EXPECT_LT(sliver->x1, 109.0);
  EXPECT_GT(sliver->x2, 120.0);
}

// The parameter goes to CanvasWindow: false for plain GDK drawing, true for anti-aliased.
class PolygonPaint : public ::testing::TestWithParam<bool> {};

TEST_P(PolygonPaint, BothOrientationsFill) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *cw = new_polygon(w, {10, 10, 60, 10, 60, 60});
  // The same triangle 100 further right, walked the other way round.
  VorlaCanvasItem *ccw = new_polygon(w, {160, 60, 160, 10, 110, 10});
  vorla_canvas_item_set(cw, "fill_color", "blue", NULL);
  vorla_canvas_item_set(ccw, "fill_color", "blue", NULL);
  w.paint();
  // Each triangle lies above its diagonal, so (50, 20) is inside the first and its mirror point
  // (20, 50) is outside.
  EXPECT_EQ(w.at(50, 20), 0x0000ffu);
  EXPECT_EQ(w.at(150, 20), 0x0000ffu);
  EXPECT_EQ(w.at(20, 50), w.background());
  EXPECT_EQ(w.at(120, 50), w.background());
}

TEST_P(PolygonPaint, SelfIntersectingOutlineFillsEvenOdd) {
  CanvasWindow w(GetParam());
  // A bow tie: two triangles meeting at (50, 50).
  VorlaCanvasItem *p = new_polygon(w, {10, 10, 90, 90, 90, 10, 10, 90});
  vorla_canvas_item_set(p, "fill_color", "red", NULL);
  w.paint();
  // The left and right triangles wind in opposite directions, yet both are filled; (50, 20) lies
  // in the open gap above the crossing.
  EXPECT_EQ(w.at(20, 50), 0xff0000u);
  EXPECT_EQ(w.at(80, 50), 0xff0000u);
  EXPECT_EQ(w.at(50, 20), w.background());
}

TEST_P(PolygonPaint, RemovingTheFillRepaintsItsArea) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *p = new_polygon(w, {10, 10, 60, 10, 60, 60, 10, 60});
  vorla_canvas_item_set(p, "fill_color", "red", NULL);
  w.paint();
  // Shows that the red was really there, so that finding the background after the second paint
  // proves a repaint.
  EXPECT_EQ(w.at(30, 30), 0xff0000u);
  vorla_canvas_item_set(p, "fill_color", NULL, NULL);
  w.paint();
  EXPECT_EQ(w.at(30, 30), w.background());
}

TEST_P(PolygonPaint, RgbaFillPaintsInEitherMode) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *p = new_polygon(w, {10, 10, 60, 10, 60, 60, 10, 60});
  // The value is red, green, blue, alpha from the top byte down: an opaque green. The pixel read
  // back has no alpha byte.
  vorla_canvas_item_set(p, "fill_color_rgba", 0x00ff00ffu, NULL);
  w.paint();
  EXPECT_EQ(w.at(30, 30), 0x00ff00u);
}

// A polygon translated through its class's slot and then moved shows
// where both took it.
TEST_P(PolygonPaint, APolygonTranslatedThenMovedShowsWhereBothTookIt) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *p = new_polygon(w, {10, 10, 60, 10, 60, 60, 10, 60});
  vorla_canvas_item_set(p, "fill_color", "blue", NULL);
  w.paint();
  // Calls the class's function directly instead of going through vorla_canvas_item_move, as the
  // next step does.
  VORLA_CANVAS_ITEM_GET_CLASS(p)->translate(p, 100.0, 0.0);
  vorla_canvas_item_move(p, 0, 10);
  w.paint();
  // The square from 10 to 60 ends at x 110 to 160 and y 20 to 70, with (135, 45) at its centre.
  // Losing the first shift would leave this pixel unpainted.
  EXPECT_EQ(w.at(135, 45), 0x0000ffu);
  EXPECT_LE(p->x1, 110.0);
  EXPECT_GE(p->x2, 160.0);
}

// Points of which a coordinate is not a number, or infinite, have no
// place on the canvas: a line or polygon refuses them and keeps the points
// it had.
TEST_P(PolygonPaint, PointsThatAreNotNumbersAreRefused) {
  const std::vector<double> square = {20, 20, 60, 20, 60, 60, 20, 60};
  const double bad[] = {NAN, INFINITY, -INFINITY};
  for (GtkType type : {vorla_canvas_polygon_get_type(), vorla_canvas_line_get_type()})
    for (double b : bad)
      for (size_t at : {size_t(0), size_t(3)}) {
        CanvasWindow w(GetParam());
        VorlaCanvasItem *item = new_polygon(w, square);
        // new_polygon makes only polygons, so for the line type its item is replaced by a line
        // through the same four points.
        if (type == vorla_canvas_line_get_type()) {
          gtk_object_destroy(GTK_OBJECT(item));
          VorlaCanvasPoints *p = vorla_canvas_points_new(4);
          for (size_t i = 0; i < square.size(); ++i) p->coords[i] = square[i];
          item = vorla_canvas_item_new(w.root(), type, "points", p, "width_pixels", 3u, NULL);
          vorla_canvas_points_free(p);
        }
        vorla_canvas_item_set(item, "fill_color", "black", NULL);
        // Read back instead of compared with the square, since a polygon also returns its closing
        // point.
        std::vector<double> before = read_points(item);
        std::vector<double> coords = square;
        coords[at] = b;
        VorlaCanvasPoints *p = vorla_canvas_points_new(4);
        for (size_t i = 0; i < coords.size(); ++i) p->coords[i] = coords[i];
        vorla_test::LogCapture logs;
        vorla_canvas_item_set(item, "points", p, NULL);
        vorla_canvas_points_free(p);
        w.paint();
        // The capture spans the set and the paint, so exactly one message means that the refusal
        // is reported once and painting adds none.
        EXPECT_EQ(logs.count(G_LOG_LEVEL_CRITICAL), 1u) << b << " at " << at;
        // A stored NaN would fail here too, as it compares unequal even to itself.
        EXPECT_EQ(read_points(item), before) << b << " at " << at;
        // (40, 20) is on the edge from (20, 20) to (60, 20), which the line's stroke and the
        // polygon's fill both cover.
        EXPECT_EQ(w.at(40, 20), 0x000000u) << b << " at " << at;
      }
}

// Outlines far wider than the window, in units: the outline covers what it
// reaches of the window, in bounded time (the alarm ends a test that
// hangs).
TEST_P(PolygonPaint, OutlinesWiderThanTheWindowCoverIt) {
  // The widths start beyond a 32-bit int's range and end at 1e200, whose square overflows a
  // double.
  for (double units : {1e10, 1e20, 1e100, 1e200}) {
    SCOPED_TRACE(units);
    CanvasWindow w(GetParam());
    VorlaCanvasItem *p = new_polygon(w, {10, 70, 60, 120, 120, 70});
    vorla_canvas_item_set(p, "outline_color", "black", "width_units", units, NULL);
    alarm(20);
    w.paint();
    alarm(0);
    // Both pixels lie outside the triangle, so only the outline can blacken them.
    EXPECT_EQ(w.at(150, 190), 0x000000u);
    EXPECT_EQ(w.at(290, 10), 0x000000u);
  }
}

// Runs each PolygonPaint test once per mode; without it none of them would run.
INSTANTIATE_TEST_SUITE_P(BothModes, PolygonPaint, ::testing::Values(false, true));

}  // namespace
