// The line item: bounds, arrowheads, hit tests, arguments and painting.

#include "vorla-canvas-line.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <math.h>

#include <vector>

#include "canvas-fixture.h"
#include "vorla-canvas-util.h"
#include "x-test.h"

namespace {

using vorla_test::CanvasWindow;
using vorla_test::distance;

VorlaCanvasPoints *points(std::vector<double> coords) {
  VorlaCanvasPoints *p = vorla_canvas_points_new(static_cast<int>(coords.size() / 2));
  for (size_t i = 0; i < coords.size(); ++i) p->coords[i] = coords[i];
  return p;
}

VorlaCanvasItem *new_line(CanvasWindow &w, std::vector<double> coords) {
  VorlaCanvasPoints *p = points(coords);
  VorlaCanvasItem *item =
      vorla_canvas_item_new(w.root(), vorla_canvas_line_get_type(), "points", p, NULL);
  vorla_canvas_points_free(p);
  return item;
}

TEST(CanvasLine, BoundsGrowByTheFullWidth) {
  CanvasWindow w(false);
  VorlaCanvasItem *line = new_line(w, {0, 0, 100, 0});
  vorla_canvas_item_set(line, "width_units", 10.0, NULL);
  double x1, y1, x2, y2;
  vorla_canvas_item_get_bounds(line, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, -10.0);
  EXPECT_EQ(y1, -10.0);
  EXPECT_EQ(x2, 110.0);
  EXPECT_EQ(y2, 10.0);
}

// A line 2 units wide with the arrowhead the argument names, of shape
// a = 8, b = 10, c = 3, after its update.
VorlaCanvasItem *arrowed_line(CanvasWindow &w, std::vector<double> coords, const char *arrowhead) {
  VorlaCanvasItem *line = new_line(w, coords);
  vorla_canvas_item_set(line, "width_units", 2.0, arrowhead, TRUE, "arrow_shape_a", 8.0,
                        "arrow_shape_b", 10.0, "arrow_shape_c", 3.0, NULL);
  w.paint();
  return line;
}

TEST(CanvasLine, FirstArrowheadMovesTheEndBackAndKeepsTheTip) {
  CanvasWindow w(false);
  VorlaCanvasItem *line = arrowed_line(w, {0, 0, 100, 0}, "first_arrowhead");
  VorlaCanvasPoints *read = nullptr;
  g_object_get(line, "points", &read, NULL);
  ASSERT_NE(read, nullptr);
  double f = 1 / 4.001;
  double backup = f * 10.001 + 8.001 * (1 - f) / 2;
  EXPECT_NEAR(read->coords[0], backup, 1e-9);
  EXPECT_NEAR(read->coords[1], 0.0, 1e-9);
  EXPECT_EQ(read->coords[2], 100.0);
  vorla_canvas_points_free(read);
  const double *poly = VORLA_CANVAS_LINE(line)->first_arrow_polygon;
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly[0], 0.0);  // the tip is the first point that was set
  EXPECT_EQ(poly[1], 0.0);
  EXPECT_NEAR(poly[2], 10.001, 1e-9);  // trailing corners b back, c to the side
  EXPECT_NEAR(fabs(poly[3]), 4.001, 1e-9);
  EXPECT_NEAR(poly[10], 0.0, 1e-9);
  // Turning the arrow off gives the tip back.
  vorla_canvas_item_set(line, "first_arrowhead", FALSE, NULL);
  w.paint();
  EXPECT_EQ(VORLA_CANVAS_LINE(line)->coords[0], 0.0);
  EXPECT_EQ(VORLA_CANVAS_LINE(line)->first_arrow_polygon, nullptr);
}

// A translation between turning an arrowhead off and the next update
// moves the tip that the update gives back to the line.
TEST(CanvasLine, MovedBeforeTheUpdateKeepsTheTipOfAnArrowTurnedOff) {
  CanvasWindow w(false);
  VorlaCanvasItem *line = arrowed_line(w, {0, 10, 100, 10}, "last_arrowhead");
  vorla_canvas_item_set(line, "last_arrowhead", FALSE, NULL);
  VORLA_CANVAS_ITEM_GET_CLASS(line)->translate(line, 50.0, 5.0);
  w.paint();
  const double *c = VORLA_CANVAS_LINE(line)->coords;
  EXPECT_EQ(c[0], 50.0);
  EXPECT_EQ(c[1], 15.0);
  EXPECT_EQ(c[2], 150.0);
  EXPECT_EQ(c[3], 15.0);
}

TEST(CanvasLine, SmoothingIsInert) {
  CanvasWindow w(false);
  VorlaCanvasItem *line = new_line(w, {0, 0, 10, 10});
  vorla_canvas_item_set(line, "smooth", TRUE, "spline_steps", 40u, NULL);
  gboolean smooth = TRUE;
  guint steps = 0;
  g_object_get(line, "smooth", &smooth, "spline_steps", &steps, NULL);
  EXPECT_FALSE(smooth);
  EXPECT_EQ(steps, 12u);
}

TEST(CanvasLine, ColourForms) {
  CanvasWindow w(false);
  VorlaCanvasItem *line = new_line(w, {0, 0, 10, 10});
  vorla_canvas_item_set(line, "fill_color", "white", NULL);
  gulong white = VORLA_CANVAS_LINE(line)->fill_pixel;
  vorla_canvas_item_set(line, "fill_color_rgba", 0xff0000ffu, NULL);
  EXPECT_EQ(VORLA_CANVAS_LINE(line)->fill_pixel, white);  // plain mode keeps its pixel
  EXPECT_EQ(VORLA_CANVAS_LINE(line)->fill_rgba, 0xff0000ffu);
  vorla_canvas_item_set(line, "fill_color", NULL, NULL);
  GdkColor *c = nullptr;
  g_object_get(line, "fill_color_gdk", &c, NULL);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->red, 0);
  EXPECT_EQ(c->green, 0);
  EXPECT_EQ(c->blue, 0);
  gdk_color_free(c);
}

TEST(CanvasLine, ThinLinesCountAsOnePixelWide) {
  CanvasWindow w(false);
  VorlaCanvasItem *line = new_line(w, {0, 10, 100, 10});
  vorla_canvas_item_set(line, "width_pixels", 1u, NULL);
  EXPECT_NEAR(distance(line, 50, 12), 1.5, 1e-9);
  EXPECT_EQ(distance(line, 50, 10), 0.0);
  vorla_canvas_item_set(line, "width_pixels", 0u, NULL);
  EXPECT_NEAR(distance(line, 50, 12), 1.5, 1e-9);
}

TEST(CanvasLine, JoinsCapsAndArrowsAreHit) {
  CanvasWindow w(false);
  VorlaCanvasItem *line = new_line(w, {0, 0, 50, 0, 50, 50});
  vorla_canvas_item_set(line, "width_units", 10.0, NULL);
  EXPECT_EQ(distance(line, 54, -4), 0.0);  // inside the miter corner
  EXPECT_NEAR(distance(line, 25, 20), 15.0, 1e-9);
  vorla_canvas_item_set(line, "join_style", GDK_JOIN_ROUND, "cap_style", GDK_CAP_ROUND, NULL);
  EXPECT_NEAR(distance(line, -8, 0), 3.0, 1e-9);  // past the round cap
  vorla_canvas_item_set(line, "last_arrowhead", TRUE, "arrow_shape_a", 10.0, "arrow_shape_b", 10.0,
                        "arrow_shape_c", 10.0, NULL);
  w.paint();
  EXPECT_EQ(distance(line, 58, 44), 0.0);  // inside the arrow's wing
}

class LinePaint : public ::testing::TestWithParam<bool> {};

TEST_P(LinePaint, DrawsTheStrokeAndArrowhead) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *line = new_line(w, {20, 50, 200, 50});
  vorla_canvas_item_set(line, "fill_color", "black", "width_pixels", 4u, "last_arrowhead", TRUE,
                        "arrow_shape_a", 20.0, "arrow_shape_b", 20.0, "arrow_shape_c", 10.0, NULL);
  w.paint();
  EXPECT_EQ(w.at(100, 50), 0x000000u);
  EXPECT_EQ(w.at(100, 56), w.background());
  EXPECT_EQ(w.at(190, 54), 0x000000u);  // inside the arrowhead, wider than the stroke
  EXPECT_EQ(w.at(170, 54), w.background());
  EXPECT_EQ(w.at(210, 50), w.background());
}

// A translucent line is one shade from its shaft into its arrowheads:
// where the shaft runs into an arrowhead nothing is painted twice.
TEST_P(LinePaint, ATranslucentLineIsOneShadeIntoItsArrowheads) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *line = new_line(w, {20, 50, 200, 50});
  vorla_canvas_item_set(line, "fill_color", "blue", "fill_color_rgba", 0x0000ff80u, "width_units",
                        6.0, "first_arrowhead", TRUE, "last_arrowhead", TRUE, "arrow_shape_a", 20.0,
                        "arrow_shape_b", 24.0, "arrow_shape_c", 8.0, NULL);
  w.paint();
  const guint32 shaft = w.at(110, 50);
  ASSERT_NE(shaft, w.background());
  for (int x = 24; x < 196; ++x) EXPECT_EQ(w.at(x, 50), shaft) << "x = " << x;
}

TEST_P(LinePaint, FarEndsAtHighZoomDoNotWrap) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *line = new_line(w, {0, 0, 100000, 50000});
  vorla_canvas_item_set(line, "fill_color", "black", "width_pixels", 3u, NULL);
  w.paint();
  EXPECT_EQ(w.at(100, 50), 0x000000u);
  EXPECT_EQ(w.at(100, 70), w.background());
}

// Widths far beyond what X draws, in units or in pixels: the stroke still
// covers what it reaches of the window, in bounded time (the alarm ends a
// test that hangs).
TEST_P(LinePaint, WidthsBeyondWhatXDrawsCoverTheWindow) {
  const std::vector<double> straight = {0, 100, 300, 100}, bent = {10, 70, 60, 120, 120, 70};
  const struct {
    const char *arg;
    bool in_pixels;
    double units;
    guint pixels;
    const std::vector<double> &points;
  } widths[] = {{"width_units", false, 1e10, 0, straight},
                {"width_pixels", true, 0, G_MAXUINT, straight},
                {"width_units", false, 1e10, 0, bent},
                {"width_units", false, 1e50, 0, bent},
                {"width_units", false, 1e200, 0, bent}};
  for (const auto &c : widths) {
    CanvasWindow w(GetParam());
    VorlaCanvasItem *line = new_line(w, c.points);
    if (c.in_pixels)
      vorla_canvas_item_set(line, "fill_color", "black", c.arg, c.pixels, NULL);
    else
      vorla_canvas_item_set(line, "fill_color", "black", c.arg, c.units, NULL);
    alarm(20);
    w.paint();
    alarm(0);
    EXPECT_EQ(w.at(150, 20), 0x000000u) << c.arg << " " << c.units;
  }
}

// A line that moved keeps its stroke; a zoom after the move widens a
// width in units, a new colour shows at once.
TEST_P(LinePaint, AMovedLineKeepsItsStrokeThroughZoomsAndNewColours) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *line = new_line(w, {20, 50, 200, 50});
  vorla_canvas_item_set(line, "fill_color", "black", "width_units", 4.0, NULL);
  w.paint();
  vorla_canvas_item_move(line, 0, 10);
  w.paint();
  EXPECT_EQ(w.at(100, 61), 0x000000u);
  EXPECT_EQ(w.at(100, 64), w.background());
  vorla_canvas_set_pixels_per_unit(w.canvas(), 2.0);
  vorla_canvas_scroll_to(w.canvas(), 0, 0);
  w.paint();
  // 8 pixels wide about y 120.
  EXPECT_EQ(w.at(200, 123), 0x000000u);
  EXPECT_EQ(w.at(200, 126), w.background());
  vorla_canvas_item_move(line, 0, -10);
  vorla_canvas_item_set(line, "fill_color", "white", NULL);
  w.paint();
  EXPECT_EQ(w.at(200, 103), 0xffffffu);
  EXPECT_EQ(w.at(200, 123), w.background());
}

// A line translated through its class's slot and then moved shows where
// both took it: the move's update does not go back to the shape made
// before the translation.
TEST_P(LinePaint, ALineTranslatedThenMovedShowsWhereBothTookIt) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *line = new_line(w, {20, 50, 80, 50});
  vorla_canvas_item_set(line, "fill_color", "black", "width_pixels", 4u, NULL);
  w.paint();
  VORLA_CANVAS_ITEM_GET_CLASS(line)->translate(line, 100.0, 0.0);
  vorla_canvas_item_move(line, 0, 10);
  w.paint();
  EXPECT_EQ(w.at(150, 60), 0x000000u);
  EXPECT_LE(line->x1, 120.0);
  EXPECT_GE(line->x2, 180.0);
}

INSTANTIATE_TEST_SUITE_P(BothModes, LinePaint, ::testing::Values(false, true));

}  // namespace

namespace {

TEST(CanvasLine, ALineWithoutSegmentsIsNeverPicked) {
  CanvasWindow w(false);
  // A hand-made record of one point: no segment, so no distance at all.
  VorlaCanvasPoints one = {1, new double[2]{50, 50}, 1};
  VorlaCanvasItem *line = vorla_canvas_item_new(w.root(), vorla_canvas_line_get_type(), "points",
                                                &one, "width_pixels", 4u, NULL);
  delete[] one.coords;
  w.paint();
  ASSERT_LT(line->x1, 50.0);  // its box covers the point
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 50, 50), nullptr);
}

TEST(CanvasLine, LongLinesAtHighZoomRepaintOnlyWhatShows) {
  CanvasWindow w(true);
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 1000, 1000);
  vorla_canvas_set_pixels_per_unit(w.canvas(), 1000.0);
  vorla_canvas_scroll_to(w.canvas(), 0, 0);
  // A million canvas pixels each way: its whole microtile area would take
  // gigabytes.
  VorlaCanvasItem *line = new_line(w, {0, 0, 1000, 1000});
  vorla_canvas_item_set(line, "fill_color", "black", "width_pixels", 3u, NULL);
  w.paint();
  EXPECT_EQ(w.at(50, 50), 0x000000u);
  EXPECT_EQ(w.at(50, 70), w.background());
}

// A plain line's box in canvas pixels follows its moves, a zoom (its
// width in pixels is fewer units) and changes of its own, each made after
// the line was last updated.
TEST(CanvasLine, ThePlainBoxFollowsMovesZoomsAndChangesOfItsOwn) {
  CanvasWindow w(false);
  VorlaCanvasItem *line = new_line(w, {10, 10, 40, 10, 40, 30});
  vorla_canvas_item_set(line, "width_pixels", 4u, "join_style", GDK_JOIN_MITER, NULL);
  w.paint();
  auto box = [&] { return std::vector<double>{line->x1, line->y1, line->x2, line->y2}; };
  std::vector<double> first = box();
  vorla_canvas_item_move(line, 5, 7);
  w.paint();
  EXPECT_EQ(box(), (std::vector<double>{first[0] + 5, first[1] + 7, first[2] + 5, first[3] + 7}));
  vorla_canvas_item_move(line, -5, -7);
  vorla_canvas_set_pixels_per_unit(w.canvas(), 2.0);
  w.paint();
  // The bounds grow by the width, 4 units at the first zoom and 2 at twice
  // it (4 pixels still), and the box by a pixel more.
  EXPECT_EQ(first, (std::vector<double>{5, 5, 45, 35}));
  EXPECT_EQ(box(), (std::vector<double>{2 * 8 - 1, 2 * 8 - 1, 2 * 42 + 1, 2 * 32 + 1}));
  vorla_canvas_set_pixels_per_unit(w.canvas(), 1.0);
  w.paint();
  EXPECT_EQ(box(), first);
  vorla_canvas_item_set(line, "width_pixels", 10u, NULL);
  vorla_canvas_item_move(line, 1, 0);
  w.paint();
  EXPECT_LT(line->x1, first[0]);
  EXPECT_GT(line->y2, first[3]);
}

// The arrowheads take the line's colour: a new colour, in any of its
// forms, repaints them too, where they reach beyond the stroke. The
// colours are set on the object itself, which queues only the repaints the
// line asks for (vorla_canvas_item_set queues the whole box besides).
TEST(CanvasLine, ANewColourRepaintsTheArrowheads) {
  CanvasWindow w(true);
  VorlaCanvasItem *line = new_line(w, {20, 50, 200, 50});
  vorla_canvas_item_set(line, "fill_color", "black", "width_pixels", 4u, "first_arrowhead", TRUE,
                        "last_arrowhead", TRUE, "arrow_shape_a", 20.0, "arrow_shape_b", 20.0,
                        "arrow_shape_c", 40.0, NULL);
  // The stroke, and a wing of each arrow, in rows of the window the stroke
  // does not reach.
  auto expect_colour = [&](guint32 rgb) {
    w.paint();
    EXPECT_EQ(w.at(100, 50), rgb);
    EXPECT_EQ(w.at(185, 75), rgb);
    EXPECT_EQ(w.at(35, 25), rgb);
  };
  expect_colour(0x000000u);
  g_object_set(line, "fill_color_rgba", 0xff0000ffu, NULL);
  expect_colour(0xff0000u);
  g_object_set(line, "fill_color", "blue", NULL);
  expect_colour(0x0000ffu);
  GdkColor green = {0, 0, 0xffff, 0};
  g_object_set(line, "fill_color_gdk", &green, NULL);
  expect_colour(0x00ff00u);
}

}  // namespace
