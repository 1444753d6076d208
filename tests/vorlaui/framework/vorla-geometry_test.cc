// Geometry strings, read without a display: the screen size for offsets
// from the right and bottom is given to the parser.

#include <gtest/gtest.h>

#include "geometry-parse.h"
#include "test-support.h"
#include "vorla-geometry.h"

namespace {

using vorla::geometry::Geometry;

struct Case {
  const char *text;
  bool ok;
  int width, height, xpos, ypos;
};

// The screen of these cases is 1024 x 768.
const Case cases[] = {
    {"=640x480+10+20", true, 640, 480, 10, 20},
    {"640x480", true, 640, 480, -1, -1},
    {"+5+7", true, -1, -1, 5, 7},
    // The right offset counts from the screen's edge, not reduced by the
    // width.
    {"100x100-10+0", true, 100, 100, 1014, 0},
    {"100x100+0-8", true, 100, 100, 0, 760},
    {"640*480", false, 640, -1, -1, -1},
    // No digits after "x" give 0; "+" followed by a negative number.
    {"x+-5+3", true, -1, 0, -5, 3},
    {"640X480", true, 640, 480, -1, -1},
    {"640", true, 640, -1, -1, -1},
    {"640x480+10", true, 640, 480, 10, -1},
    {"640x480+10*5", false, 640, 480, 10, -1},
    {"640x480+1+2junk", true, 640, 480, 1, 2},
    // Blanks are no part of the syntax: reading stops at the first one.
    {" 640x480", false, -1, -1, -1, -1},
    {"640 x480", false, 640, -1, -1, -1},
    {"640x480 +10+20", false, 640, 480, -1, -1},
    {"640x480+10 +20", false, 640, 480, 10, -1},
    {"=", false, -1, -1, -1, -1},
    {"", false, -1, -1, -1, -1},
    {"abc", false, -1, -1, -1, -1},
    // Long digit runs are clamped instead of overflowing.
    {"99999999999999999999x5", true, 2147483647, 5, -1, -1},
    {"5x5+-99999999999999999999+0", true, 5, 5, -2147483647, 0},
    {"5x5-99999999999999999999+0", true, 5, 5, 1024 - 2147483647, 0},
    {"5x5--99999999999999999999+0", true, 5, 5, 2147483647, 0},
};

TEST(GeometryParse, CaseTable) {
  for (const Case &c : cases) {
    Geometry g;
    EXPECT_EQ(vorla::geometry::parse(c.text, 1024, 768, &g), c.ok) << c.text;
    EXPECT_EQ(g.width, c.width) << c.text;
    EXPECT_EQ(g.height, c.height) << c.text;
    EXPECT_EQ(g.xpos, c.xpos) << c.text;
    EXPECT_EQ(g.ypos, c.ypos) << c.text;
  }
}

TEST(GeometryParse, NullStringIsRefused) {
  Geometry g;
  g.width = 3;
  EXPECT_FALSE(vorla::geometry::parse(nullptr, 1024, 768, &g));
  EXPECT_EQ(g.width, -1);
}

// Strings without a far-edge offset need no screen, so the exported call
// works without a display too.
TEST(ParseGeometry, FillsEveryResult) {
  gint x = 0, y = 0, w = 0, h = 0;
  EXPECT_TRUE(vorla_parse_geometry("=640x480+10+20", &x, &y, &w, &h));
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{10, 20, 640, 480}));
  EXPECT_FALSE(vorla_parse_geometry("640*480", &x, &y, &w, &h));
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{-1, -1, 640, -1}));
  EXPECT_FALSE(vorla_parse_geometry(nullptr, &x, &y, &w, &h));
}

TEST(ParseGeometry, ChecksEveryResultPointer) {
  gint v = 0;
  const struct {
    gint *x, *y, *w, *h;
    const char *check;
  } rows[] = {{nullptr, &v, &v, &v, "xpos != NULL"},
              {&v, nullptr, &v, &v, "ypos != NULL"},
              {&v, &v, nullptr, &v, "width != NULL"},
              {&v, &v, &v, nullptr, "height != NULL"}};
  for (const auto &r : rows) {
    vorla_test::LogCapture log;
    EXPECT_FALSE(vorla_parse_geometry("1x1", r.x, r.y, r.w, r.h));
    EXPECT_TRUE(
        log.contains(std::string("(vorla_parse_geometry): assertion `") + r.check + "' failed."))
        << r.check;
  }
}

}  // namespace
