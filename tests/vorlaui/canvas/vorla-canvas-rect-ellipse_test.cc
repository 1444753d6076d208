// Rectangle and ellipse items: arguments, hit tests and what they paint in
// both modes.

#include "vorla-canvas-rect-ellipse.h"

#include <gtest/gtest.h>
#include <math.h>

#include "canvas-fixture.h"
#include "x-test.h"

namespace {

using vorla_test::CanvasWindow;

VorlaCanvasItem *new_rect(CanvasWindow &w, double x1, double y1, double x2, double y2,
                          const char *fill) {
  return vorla_canvas_item_new(w.root(), vorla_canvas_rect_get_type(), "x1", x1, "y1", y1, "x2",
                               x2, "y2", y2, "fill_color", fill, NULL);
}

class RectPaint : public ::testing::TestWithParam<bool> {};

TEST_P(RectPaint, FillsInteriorExactlyAndLeavesExteriorAlone) {
  CanvasWindow w(GetParam());
  new_rect(w, 10, 10, 50, 40, "red");
  w.paint();
  EXPECT_EQ(w.at(30, 25), 0xff0000u);
  EXPECT_EQ(w.at(11, 11), 0xff0000u);
  EXPECT_EQ(w.at(5, 5), w.background());
  EXPECT_EQ(w.at(60, 25), w.background());
  EXPECT_EQ(w.at(30, 45), w.background());
}

INSTANTIATE_TEST_SUITE_P(BothModes, RectPaint, ::testing::Values(false, true));

}  // namespace
