// Rectangle and ellipse items: arguments, hit tests and what they paint in
// both modes.

#include "vorla-canvas-rect-ellipse.h"

#include <gtest/gtest.h>
#include <libart_lgpl/art_affine.h>
#include <math.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <tuple>

#include "canvas-fixture.h"
#include "private-x-server.h"
#include "screenshot.h"
#include "x-test.h"

namespace {

using vorla_test::CanvasWindow;
using vorla_test::distance;
using vorla_test::LogCapture;

VorlaCanvasItem *new_shape(CanvasWindow &w, GtkType type, double x1, double y1, double x2,
                           double y2) {
  return vorla_canvas_item_new(w.root(), type, "x1", x1, "y1", y1, "x2", x2, "y2", y2, NULL);
}

VorlaCanvasItem *new_rect(CanvasWindow &w, double x1, double y1, double x2, double y2,
                          const char *fill) {
  VorlaCanvasItem *item = new_shape(w, vorla_canvas_rect_get_type(), x1, y1, x2, y2);
  vorla_canvas_item_set(item, "fill_color", fill, NULL);
  return item;
}

// The summed coverage of a black shape over the background, in pixels.
double black_coverage(const CanvasWindow &w, int x0, int y0, int x1, int y1) {
  double bg = w.background() & 0xff;
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) sum += (bg - (w.at(x, y) & 0xff)) / bg;
  return sum;
}

class ShapePaint : public ::testing::TestWithParam<bool> {};

TEST_P(ShapePaint, RectFillsInteriorExactlyAndLeavesExteriorAlone) {
  CanvasWindow w(GetParam());
  new_rect(w, 10, 10, 50, 40, "red");
  w.paint();
  EXPECT_EQ(w.at(30, 25), 0xff0000u);
  EXPECT_EQ(w.at(11, 11), 0xff0000u);
  EXPECT_EQ(w.at(5, 5), w.background());
  EXPECT_EQ(w.at(60, 25), w.background());
  EXPECT_EQ(w.at(30, 45), w.background());
  // The exact extent: GDK mode fills the corners' pixels both ends
  // included, anti-aliased mode the area between the corners.
  const int last = GetParam() ? 49 : 50, last_y = GetParam() ? 39 : 40;
  for (auto [x, y, inside] : {std::tuple{10, 10, true},
                              {last, last_y, true},
                              {last + 1, 25, false},
                              {30, last_y + 1, false},
                              {9, 25, false},
                              {30, 9, false}})
    EXPECT_EQ(w.at(x, y), inside ? 0xff0000u : w.background()) << x << "," << y;
}

TEST_P(ShapePaint, EllipseFillsItsInsideOnly) {
  CanvasWindow w(GetParam());
  new_rect(w, 0, 0, 0, 0, nullptr);
  VorlaCanvasItem *e = new_shape(w, vorla_canvas_ellipse_get_type(), 60, 20, 140, 100);
  vorla_canvas_item_set(e, "fill_color", "#00ff00", NULL);
  w.paint();
  EXPECT_EQ(w.at(100, 60), 0x00ff00u);
  EXPECT_EQ(w.at(70, 60), 0x00ff00u);
  EXPECT_EQ(w.at(64, 24), w.background());  // the box's corner is outside
  EXPECT_EQ(w.at(150, 60), w.background());
}

TEST_P(ShapePaint, NewItemDrawsNothingUntilAColourIsSet) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *r = new_shape(w, vorla_canvas_rect_get_type(), 10, 10, 50, 50);
  w.paint();
  EXPECT_EQ(w.at(30, 30), w.background());
  vorla_canvas_item_set(r, "fill_color_rgba", 0x0000ffffu, NULL);
  w.paint();
  EXPECT_EQ(w.at(30, 30), 0x0000ffu);
  vorla_canvas_item_set(r, "fill_color", NULL, NULL);
  EXPECT_EQ(VORLA_CANVAS_RE(r)->fill_set, 0u);
  w.paint();
  EXPECT_EQ(w.at(30, 30), w.background());
}

TEST_P(ShapePaint, OutlineLeavesTheInsideOpen) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *r = new_shape(w, vorla_canvas_rect_get_type(), 20, 20, 80, 80);
  vorla_canvas_item_set(r, "outline_color", "black", "width_units", 4.0, NULL);
  w.paint();
  EXPECT_EQ(w.at(20, 50), 0x000000u);  // on the stroke
  EXPECT_EQ(w.at(50, 50), w.background());
  EXPECT_EQ(w.at(10, 50), w.background());
}

TEST_P(ShapePaint, HidingAShapeEndingOnAFractionLeavesNoTrail) {
  CanvasWindow w(GetParam());
  VorlaCanvasItem *r = new_rect(w, 10, 10, 30.5, 40, "black");
  w.paint();
  ASSERT_NE(w.at(20, 20), w.background());
  vorla_canvas_item_hide(r);
  w.paint();
  for (int x = 8; x < 34; ++x) EXPECT_EQ(w.at(x, 20), w.background()) << "x = " << x;
}

// Shapes whose canvas pixels lie beyond an int's range: what shows of them
// in the window is painted as for any shape reaching past the window.
TEST_P(ShapePaint, ShapesBeyondAnIntOfPixelsShowTheirPartInTheWindow) {
  const double far = 1e10;
  const struct {
    bool ellipse, outline;
    double x1, y1, x2, y2;
    guint32 at_50_50, at_150_150;
  } cases[] = {{false, false, -far, -far, far, far, 0x0000ff, 0x0000ff},
               {false, false, -far, -far, 100, 100, 0x0000ff, 0},
               {false, false, 100, 100, far, far, 0, 0x0000ff},
               {true, false, -far, -far, far, far, 0x0000ff, 0x0000ff},
               {false, true, -far, -far, far, far, 0, 0}};
  for (const auto &c : cases) {
    CanvasWindow w(GetParam());
    VorlaCanvasItem *item =
        new_shape(w, c.ellipse ? vorla_canvas_ellipse_get_type() : vorla_canvas_rect_get_type(),
                  c.x1, c.y1, c.x2, c.y2);
    vorla_canvas_item_set(item, c.outline ? "outline_color" : "fill_color", "blue", NULL);
    w.paint();
    EXPECT_EQ(w.at(50, 50), c.at_50_50 ? c.at_50_50 : w.background())
        << (c.ellipse ? "ellipse " : "rectangle ") << c.x1 << "," << c.y1 << " " << c.x2 << ","
        << c.y2;
    EXPECT_EQ(w.at(150, 150), c.at_150_150 ? c.at_150_150 : w.background())
        << (c.ellipse ? "ellipse " : "rectangle ") << c.x1 << "," << c.y1 << " " << c.x2 << ","
        << c.y2;
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, ShapePaint, ::testing::Values(false, true));

TEST(ShapeAntialiased, CoverageMatchesTheArea) {
  CanvasWindow w(true);
  new_rect(w, 10.25, 10.5, 50.75, 30.25, "black");
  VorlaCanvasItem *e = new_shape(w, vorla_canvas_ellipse_get_type(), 100, 20, 180, 100);
  vorla_canvas_item_set(e, "fill_color", "black", NULL);
  w.paint();
  const double rect_area = 40.5 * 19.75;
  EXPECT_NEAR(black_coverage(w, 0, 0, 70, 50), rect_area, rect_area * 0.001);
  const double circle_area = M_PI * 40 * 40;
  EXPECT_NEAR(black_coverage(w, 90, 10, 190, 110), circle_area, circle_area * 0.001);
  // The ellipse is a polygon of 126 sides (127 points, the last closing
  // it): its area is that polygon's, measurably short of the true circle's.
  const double polygon_area = 63 * 1600 * sin(2 * M_PI / 126);
  EXPECT_NEAR(black_coverage(w, 90, 10, 190, 110), polygon_area, 1.0);
}

// An outline too thick for its shape leaves no hole: the outline covers
// the whole outer box. Thin outlines are drawn half a unit wide.
TEST(ShapeAntialiased, OutlineTooThickForAHoleIsSolidAndThinOnesAreHalfAUnit) {
  CanvasWindow w(true);
  const struct {
    GtkType type;
    double x1, y1, x2, y2;
    bool hole;  // at the centre
  } cases[] = {
      {vorla_canvas_rect_get_type(), 20, 20, 26, 80, false},       // too narrow
      {vorla_canvas_rect_get_type(), 40, 20, 100, 26, false},      // too low
      {vorla_canvas_ellipse_get_type(), 120, 20, 126, 80, false},  // too narrow
      {vorla_canvas_rect_get_type(), 150, 20, 190, 80, true},
      {vorla_canvas_ellipse_get_type(), 150, 100, 190, 180, true},
  };
  for (const auto &c : cases) {
    VorlaCanvasItem *s = new_shape(w, c.type, c.x1, c.y1, c.x2, c.y2);
    vorla_canvas_item_set(s, "outline_color", "black", "width_units", 8.0, NULL);
  }
  VorlaCanvasItem *thin = new_shape(w, vorla_canvas_rect_get_type(), 220, 20, 280, 80);
  vorla_canvas_item_set(thin, "outline_color", "black", "width_units", 0.1, NULL);
  w.paint();
  for (const auto &c : cases) {
    int x = int((c.x1 + c.x2) / 2), y = int((c.y1 + c.y2) / 2);
    EXPECT_EQ(w.at(x, y), c.hole ? w.background() : 0x000000u) << x << "," << y;
  }
  // The left side of the thin outline: from 219.75 to 220.25.
  EXPECT_NEAR(black_coverage(w, 216, 50, 224, 51), 0.5, 0.03);
}

TEST(ShapeAntialiased, TranslucentShapeBlendsEvenlyAcrossTiles) {
  CanvasWindow w(true, 300, 200);
  // Opaque shapes paint some tiles first, so the translucent one meets
  // both untouched and painted tiles.
  new_rect(w, 200, 70, 210, 80, "black");
  new_rect(w, 5, 120, 15, 130, "black");
  VorlaCanvasItem *t = new_shape(w, vorla_canvas_rect_get_type(), 0, 20, 300, 180);
  vorla_canvas_item_set(t, "fill_color_rgba", 0xff000080u, NULL);
  w.paint();
  guint32 bg = w.background();
  auto blend = [](guint32 fg, guint32 bgc) {
    return (bgc + (((fg - bgc) * 0x80 + 0x80) >> 8)) & 0xff;
  };
  guint32 r = w.at(100, 100) >> 16, g = (w.at(100, 100) >> 8) & 0xff, b = w.at(100, 100) & 0xff;
  EXPECT_NEAR(double(r), double(blend(0xff, bg >> 16)), 1.0);
  EXPECT_NEAR(double(g), double(blend(0x00, (bg >> 8) & 0xff)), 1.0);
  EXPECT_NEAR(double(b), double(blend(0x00, bg & 0xff)), 1.0);
  guint32 reference = w.at(100, 100);
  int seams = 0;
  for (int y = 21; y < 179; ++y)
    for (int x = 1; x < 299; ++x) {
      bool under_opaque =
          (x >= 200 && x < 210 && y >= 70 && y < 80) || (x >= 5 && x < 15 && y >= 120 && y < 130);
      if (!under_opaque && w.at(x, y) != reference) ++seams;
    }
  EXPECT_EQ(seams, 0);
}

TEST(ShapeArgs, ColoursStipplesAndWidths) {
  CanvasWindow w(true);
  VorlaCanvasItem *r = new_shape(w, vorla_canvas_rect_get_type(), 0, 0, 10, 10);
  VorlaCanvasRE *re = VORLA_CANVAS_RE(r);
  vorla_canvas_item_set(r, "fill_color_rgba", 0x12345600u, NULL);
  EXPECT_EQ(re->fill_set, 1u);  // even a fully transparent colour turns the fill on
  vorla_canvas_item_set(r, "outline_color", "#ff8000", NULL);
  EXPECT_EQ(re->outline_color, 0xff8000ffu);
  vorla_canvas_item_set(r, "width_units", -3.0, NULL);
  EXPECT_EQ(re->width, 3.0);
  EXPECT_EQ(re->width_pixels, 0u);
  GdkPixmap *bitmap = gdk_pixmap_new(nullptr, 8, 8, 1);
  vorla_canvas_item_set(r, "fill_stipple", bitmap, NULL);
  EXPECT_EQ(re->fill_stipple, nullptr);  // anti-aliased mode ignores stipples
  g_object_unref(bitmap);
  GdkColor *c = nullptr;
  g_object_get(r, "outline_color_gdk", &c, NULL);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->red >> 8, 0xff);
  EXPECT_EQ(c->green >> 8, 0x80);
  gdk_color_free(c);
  guint rgba = 0;
  g_object_get(r, "fill_color_rgba", &rgba, NULL);
  EXPECT_EQ(rgba, 0x12345600u);
}

TEST(ShapeArgs, UnknownColourChangesNothing) {
  CanvasWindow w(false);
  VorlaCanvasItem *r = new_rect(w, 0, 0, 10, 10, "red");
  gulong pixel = VORLA_CANVAS_RE(r)->fill_pixel;
  LogCapture logs;
  vorla_canvas_item_set(r, "fill_color", "no-such-colour", NULL);
  EXPECT_TRUE(logs.contains("no-such-colour"));
  EXPECT_EQ(VORLA_CANVAS_RE(r)->fill_pixel, pixel);
  EXPECT_EQ(VORLA_CANVAS_RE(r)->fill_set, 1u);
  GdkColor color;
  EXPECT_EQ(vorla_canvas_get_color(w.canvas(), nullptr, &color), 0);
  EXPECT_EQ(color.pixel, 0u);
  EXPECT_EQ(color.red, 0);
}

// A private server whose one screen has a colormap (8-bit PseudoColor),
// opened beside the test's own display, which stays the default one.
GdkDisplay *colour_mapped_display() {
  GdkDisplay *own = gdk_display_get_default();
  std::string name = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  GdkDisplay *display = vorla_test::use_x_server(100, 8, 3);
  gdk_display_manager_set_default_display(gdk_display_manager_get(), own);
  if (!name.empty()) setenv("DISPLAY", name.c_str(), 1);
  return display;
}

// On a screen with a colormap, which the screen's clients share, the
// colours a plain canvas's items take in either form, by name or as
// RGBA, are the canvas's: they show as given and go back to the
// colormap with the canvas.
TEST(ShapePlain, OnAColourMappedScreenTheCanvasGivesBackItsItemsColours) {
  GdkDisplay *display = colour_mapped_display();
  GdkScreen *screen = gdk_display_get_default_screen(display);
  { CanvasWindow first(false, 60, 40, true, screen); }  // the style's own colours stay
  const int before = vorla_test::free_colormap_cells(display);
  {
    CanvasWindow w(false, 60, 40, true, screen);
    ASSERT_EQ(GDK_VISUAL_PSEUDO_COLOR, gtk_widget_get_visual(w.widget())->type);
    VorlaCanvasItem *r = new_shape(w, vorla_canvas_rect_get_type(), 10, 10, 50, 30);
    vorla_canvas_item_set(r, "width_pixels", 4u, NULL);
    for (guint32 round = 0; round < 20; round++) {
      const guint32 fill = 0x204060u + round * 0x080402u, outline = 0xc08020u - round * 0x040204u;
      char name[8];
      snprintf(name, sizeof name, "#%06x", outline);
      vorla_canvas_item_set(r, "fill_color_rgba", fill << 8 | 0xff, "outline_color", name, NULL);
      w.paint();
      EXPECT_EQ(fill, w.at(30, 20)) << round;
      EXPECT_EQ(outline, w.at(10, 20)) << round;
    }
  }
  EXPECT_EQ(before, vorla_test::free_colormap_cells(display));
}

TEST(ShapeArgs, PlainStippleIsKeptWithAReference) {
  CanvasWindow w(false);
  VorlaCanvasItem *r = new_rect(w, 0, 0, 10, 10, "red");
  GdkPixmap *bitmap = gdk_pixmap_new(nullptr, 8, 8, 1);
  vorla_canvas_item_set(r, "fill_stipple", bitmap, NULL);
  EXPECT_EQ(VORLA_CANVAS_RE(r)->fill_stipple, bitmap);
  EXPECT_GT(G_OBJECT(bitmap)->ref_count, 1u);
  // Destroying the item gives back its reference (and its GC's).
  gtk_object_destroy(GTK_OBJECT(r));
  EXPECT_EQ(G_OBJECT(bitmap)->ref_count, 1u);
  g_object_unref(bitmap);
}

// A stipple set with the toolkit's own setter on a shape already shown
// shows as on a shape made with it: the set queues no redraw around it,
// as vorla_canvas_item_set does, and the new stipple still shows.
TEST(ShapeArgs, PlainStippleSetByTheToolkitsSetterShows) {
  static const gchar bits[] = {0x05, 0x0a, 0x05, 0x0a};
  for (const char *arg : {"fill_stipple", "outline_stipple"}) {
    SCOPED_TRACE(arg);
    auto shape = [](CanvasWindow &w) {
      VorlaCanvasItem *r = new_rect(w, 20, 20, 120, 100, "red");
      vorla_canvas_item_set(r, "outline_color", "blue", "width_pixels", 5u, NULL);
      return r;
    };
    GdkBitmap *stipple = gdk_bitmap_create_from_data(nullptr, bits, 4, 4);
    GdkPixbuf *set_when_shown, *made_so;
    {
      CanvasWindow w(false);
      VorlaCanvasItem *r = shape(w);
      w.paint();
      gtk_object_set(GTK_OBJECT(r), arg, stipple, NULL);
      w.paint();
      set_when_shown = GDK_PIXBUF(g_object_ref(w.pixbuf()));
    }
    {
      CanvasWindow w(false);
      vorla_canvas_item_set(shape(w), arg, stipple, NULL);
      w.paint();
      made_so = GDK_PIXBUF(g_object_ref(w.pixbuf()));
    }
    vorla_test::expect_same_picture(made_so, set_when_shown);
    g_object_unref(set_when_shown);
    g_object_unref(made_so);
    g_object_unref(stipple);
  }
}

TEST(ShapeHitTest, RectangleDistances) {
  CanvasWindow w(false);
  VorlaCanvasItem *filled = new_rect(w, 0, 0, 100, 50, "red");
  EXPECT_EQ(distance(filled, 50, 25), 0.0);
  EXPECT_DOUBLE_EQ(distance(filled, 103, 54), 5.0);
  VorlaCanvasItem *ring = new_shape(w, vorla_canvas_rect_get_type(), 0, 0, 100, 50);
  vorla_canvas_item_set(ring, "outline_color", "black", "width_units", 4.0, NULL);
  EXPECT_EQ(distance(ring, 0, 25), 0.0);           // middle of the stroke
  EXPECT_DOUBLE_EQ(distance(ring, 50, 25), 23.0);  // to the stroke's inner edge
  EXPECT_DOUBLE_EQ(distance(ring, -5, 25), 3.0);
}

TEST(ShapeHitTest, EllipseDistances) {
  CanvasWindow w(false);
  VorlaCanvasItem *filled = new_shape(w, vorla_canvas_ellipse_get_type(), 0, 0, 100, 100);
  vorla_canvas_item_set(filled, "fill_color", "red", NULL);
  EXPECT_EQ(distance(filled, 50, 50), 0.0);
  EXPECT_NEAR(distance(filled, 50, 110), 10.0, 1e-9);
  VorlaCanvasItem *ring = new_shape(w, vorla_canvas_ellipse_get_type(), 0, 0, 100, 100);
  vorla_canvas_item_set(ring, "outline_color", "black", "width_units", 2.0, NULL);
  EXPECT_NEAR(distance(ring, 50, 50), 49.0, 1e-9);  // the centre
  EXPECT_NEAR(distance(ring, 50, 30), 29.0, 1e-9);  // to the ring's inner edge at 49
  EXPECT_NEAR(distance(ring, 50, 112), 11.0, 1e-9);
}

TEST(ShapeBounds, IncludeHalfTheOutline) {
  CanvasWindow w(false);
  VorlaCanvasItem *r = new_shape(w, vorla_canvas_rect_get_type(), 10, 20, 30, 40);
  vorla_canvas_item_set(r, "width_units", 4.0, NULL);
  double x1, y1, x2, y2;
  vorla_canvas_item_get_bounds(r, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 8.0);
  EXPECT_EQ(y1, 18.0);
  EXPECT_EQ(x2, 32.0);
  EXPECT_EQ(y2, 42.0);
}

TEST(ShapeArgs, DestroyChecksItsObject) {
  CanvasWindow w(false);
  VorlaCanvasItem *group = vorla_canvas_item_new(w.root(), vorla_canvas_group_get_type(), NULL);
  GtkObjectClass *re_class = GTK_OBJECT_CLASS(gtk_type_class(vorla_canvas_re_get_type()));
  LogCapture log;
  re_class->destroy(GTK_OBJECT(group));
  re_class->destroy(nullptr);
  EXPECT_TRUE(log.contains("vorla-canvas-rect-ellipse.cc: line "));
  EXPECT_TRUE(
      log.contains("(vorla_canvas_re_destroy): assertion `VORLA_IS_CANVAS_RE (object)' failed."));
  EXPECT_TRUE(log.contains("(vorla_canvas_re_destroy): assertion `object != NULL' failed."));
}

// In GDK mode a shape is drawn between its two corners as given, mapped to
// the canvas; under a rotation, corners given out of order span another
// box than the same corners sorted first. The item's box holds what it
// draws, so hiding it leaves nothing behind.
TEST(ShapePlain, ARotatedShapeWithCornersOutOfOrderLeavesNothingWhenHidden) {
  for (GtkType type : {vorla_canvas_rect_get_type(), vorla_canvas_ellipse_get_type()}) {
    CanvasWindow w(false);
    VorlaCanvasGroup *g =
        VORLA_CANVAS_GROUP(vorla_canvas_item_new(w.root(), vorla_canvas_group_get_type(), NULL));
    double rotate[6];
    art_affine_rotate(rotate, 30);
    vorla_canvas_item_affine_relative(VORLA_CANVAS_ITEM(g), rotate);
    // Drawn from about (39, 87) to (111, 92); sorted first, the corners map
    // to about (59, 57) and (91, 122): the box held x 57 to 93 only.
    VorlaCanvasItem *s = vorla_canvas_item_new(g, type, "x1", 140.0, "y1", 20.0, "x2", 80.0, "y2",
                                               60.0, "fill_color", "red", NULL);
    w.paint();
    // The whole window painted again, as after an exposure.
    vorla_canvas_request_redraw(w.canvas(), 0, 0, 300, 200);
    w.paint();
    ASSERT_EQ(w.at(75, 90), 0xff0000u) << g_type_name(type);
    vorla_canvas_item_hide(s);
    w.paint();
    for (int x = 30; x < 120; ++x)
      EXPECT_EQ(w.at(x, 90), w.background()) << g_type_name(type) << " x = " << x;
  }
}

}  // namespace
