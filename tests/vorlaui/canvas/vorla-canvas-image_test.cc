// The image item: its size on screen at each zoom, its anchors, its hit
// tests through the shape mask, and the transparency of its pixels in
// anti-aliased mode, from images made in memory and from files.

#include "vorla-canvas-image.h"

#include <gtest/gtest.h>
#include <math.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "canvas-fixture.h"
#include "second-display.h"
#include "test-support.h"
#include "vorla-canvas-rect-ellipse.h"
#include "vorla-canvas-util.h"
#include "x-test.h"

namespace {

using vorla_test::CanvasWindow;
using vorla_test::LogCapture;

// A w x h image of one colour; its pixel (tx, ty), when given, in another.
GdkImlibImage *solid_image(int w, int h, guint32 rgb, int tx = -1, int ty = -1, guint32 other = 0) {
  std::vector<guchar> data(3 * w * h);
  for (int i = 0; i < w * h; ++i) {
    guint32 c = (i % w == tx && i / w == ty) ? other : rgb;
    data[3 * i] = c >> 16;
    data[3 * i + 1] = (c >> 8) & 0xff;
    data[3 * i + 2] = c & 0xff;
  }
  return gdk_imlib_create_image_from_data(data.data(), nullptr, w, h);
}

// An image that outlives the canvas declared after it, as the items need.
class Image {
 public:
  explicit Image(GdkImlibImage *im) : im_(im) {}
  ~Image() {
    if (im_) gdk_imlib_destroy_image(im_);
  }
  Image(const Image &) = delete;
  Image &operator=(const Image &) = delete;
  operator GdkImlibImage *() const { return im_; }
  GdkImlibImage *operator->() const { return im_; }

 private:
  GdkImlibImage *im_;
};

void set_shape(GdkImlibImage *im, int r, int g, int b) {
  GdkImlibColor c = {r, g, b, 0};
  gdk_imlib_set_image_shape(im, &c);
}

VorlaCanvasImage *new_image(CanvasWindow &w, GdkImlibImage *im, double x, double y, double width,
                            double height, GtkAnchorType anchor = GTK_ANCHOR_NORTH_WEST) {
  return VORLA_CANVAS_IMAGE(vorla_canvas_item_new(w.root(), vorla_canvas_image_get_type(), "image",
                                                  im, "x", x, "y", y, "width", width, "height",
                                                  height, "anchor", anchor, NULL));
}

// The item's distance from a canvas pixel.
double distance_at(VorlaCanvasImage *image, int cx, int cy) {
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(image), *hit = nullptr;
  return VORLA_CANVAS_ITEM_GET_CLASS(item)->point(item, 0, 0, cx, cy, &hit);
}

// The window pixel of a world point.
void window_point(CanvasWindow &w, double x, double y, int *wx, int *wy) {
  double fx, fy;
  vorla_canvas_world_to_window(w.canvas(), x, y, &fx, &fy);
  *wx = static_cast<int>(fx);
  *wy = static_cast<int>(fy);
}

class ImagePaint : public ::testing::TestWithParam<bool> {};

TEST_P(ImagePaint, DrawsAtItsSizeInUnitsAtEveryZoom) {
  Image im(solid_image(40, 20, 0xff0000));
  CanvasWindow w(GetParam());
  VorlaCanvasImage *image = new_image(w, im, 10, 10, 80, 40);
  const struct {
    double zoom;
    int pixel_width, pixel_height;
  } cases[] = {{1.0, 80, 40}, {0.5, 40, 20}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.zoom);
    vorla_canvas_set_pixels_per_unit(w.canvas(), c.zoom);
    w.paint();
    EXPECT_EQ(image->pixel_width, c.pixel_width);
    EXPECT_EQ(image->pixel_height, c.pixel_height);
    int x, y;
    window_point(w, 10, 10, &x, &y);
    EXPECT_EQ(w.at(x, y), 0xff0000u);
    EXPECT_EQ(w.at(x + c.pixel_width - 1, y + c.pixel_height - 1), 0xff0000u);
    EXPECT_EQ(w.at(x + c.pixel_width, y + c.pixel_height / 2), w.background());
    EXPECT_EQ(w.at(x + c.pixel_width / 2, y + c.pixel_height), w.background());
    EXPECT_EQ(w.at(x - 1, y), w.background());
  }
  gtk_object_destroy(GTK_OBJECT(image));
}

TEST_P(ImagePaint, ImageOfNoSizeShowsAndHitsNothing) {
  Image im(solid_image(10, 10, 0x0000ff));
  CanvasWindow w(GetParam());
  VorlaCanvasImage *image = VORLA_CANVAS_IMAGE(vorla_canvas_item_new(
      w.root(), vorla_canvas_image_get_type(), "image", static_cast<GdkImlibImage *>(im), NULL));
  EXPECT_EQ(image->width, 0.0);
  EXPECT_EQ(image->height, 0.0);
  w.paint();
  EXPECT_EQ(image->pixel_width, 0);
  EXPECT_EQ(image->pixel_height, 0);
  EXPECT_GE(distance_at(image, 0, 0), 1e30);
  EXPECT_EQ(image->pixmap, nullptr);
  // A size that rounds to no pixels, in one direction only.
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(image), "x", 50.0, "y", 50.0, "width", 0.3, "height",
                        20.0, NULL);
  w.paint();
  EXPECT_EQ(image->pixel_width, 0);
  EXPECT_GE(distance_at(image, 50, 55), 1e30);
  EXPECT_EQ(w.at(50, 55), w.background());
  gtk_object_destroy(GTK_OBJECT(image));
}

// X makes no pixmap wider or taller than 32767 pixels: an image zoomed
// past that is not rendered (in plain mode it shows nothing, in either
// mode it is hit nowhere), and the program lives on. One within the size
// shows where the view is scrolled to.
TEST_P(ImagePaint, ImageLargerThanAPixmapCanBeIsLeftUnrendered) {
  Image im(solid_image(40, 20, 0xff0000));
  const struct {
    double width;
    bool rendered;
  } cases[] = {{30000, true}, {40000, false}, {1e10, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.width);
    CanvasWindow w(GetParam());
    vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 50000, 200);
    vorla_canvas_scroll_to(w.canvas(), 20000, 0);
    VorlaCanvasImage *image = new_image(w, im, 0, 10, c.width, 20);
    w.paint();
    EXPECT_EQ(w.at(100, 20) == 0xff0000u, c.rendered || GetParam());
    int cx, cy;
    vorla_canvas_w2c(w.canvas(), 20100, 20, &cx, &cy);
    EXPECT_EQ(distance_at(image, cx, cy) < 1e30, c.rendered);
    EXPECT_EQ(image->pixmap != nullptr, c.rendered);
  }
}

TEST_P(ImagePaint, ShapeColourPixelsAreTransparent) {
  Image im(solid_image(20, 20, 0x00ff00, 5, 5, 0xff00ff));
  CanvasWindow w(GetParam());
  set_shape(im, 255, 0, 255);
  new_image(w, im, 10, 10, 20, 20);
  w.paint();
  EXPECT_EQ(w.at(15, 15), w.background());
  EXPECT_EQ(w.at(16, 15), 0x00ff00u);
}

// On another display, on a screen of another depth, the image is drawn
// there with its shape, with nothing of the default display's.
TEST_P(ImagePaint, OnAnotherDisplayItIsDrawnThereWithItsShape) {
  Image im(solid_image(20, 20, 0x00ff00, 5, 5, 0xff00ff));
  GdkScreen *screen = vorla_test::second_display_screen();
  vorla_test::XErrors errors;
  LogCapture log;
  {
    CanvasWindow w(GetParam(), 300, 200, false, screen);
    set_shape(im, 255, 0, 255);
    new_image(w, im, 10, 10, 20, 20);
    w.paint();
    EXPECT_EQ(w.at(15, 15), w.at(100, 100));
    EXPECT_EQ(w.at(16, 15), 0x00ff00u);
  }
  EXPECT_EQ(errors.seen(gdk_screen_get_display(screen)), 0);
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothModes, ImagePaint, ::testing::Values(false, true));

TEST(CanvasImage, WithoutShapeColourAllOfItIsOpaque) {
  Image im(solid_image(20, 20, 0x00ff00, 5, 5, 0xff00ff));
  CanvasWindow w(true);
  set_shape(im, -1, 0, 255);  // a negative component: no shape colour
  new_image(w, im, 10, 10, 20, 20);
  w.paint();
  EXPECT_EQ(w.at(15, 15), 0xff00ffu);
}

TEST(CanvasImage, AlphaDataBlendsWithWhatLiesBelow) {
  std::vector<guchar> rgb(3 * 10 * 10, 0), alpha(10 * 10, 128);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 255;  // red
  alpha[0] = 0;
  alpha[1] = 255;
  Image im(gdk_imlib_create_image_from_data(rgb.data(), alpha.data(), 10, 10));
  CanvasWindow w(true);
  vorla_canvas_item_new(w.root(), vorla_canvas_rect_get_type(), "x1", 0.0, "y1", 0.0, "x2", 100.0,
                        "y2", 100.0, "fill_color", "#0000ff", NULL);
  new_image(w, im, 20, 20, 10, 10);
  w.paint();
  EXPECT_EQ(w.at(20, 20), 0x0000ffu);  // alpha 0
  EXPECT_EQ(w.at(21, 20), 0xff0000u);  // alpha 255
  guint32 half = w.at(25, 25);
  EXPECT_NEAR(static_cast<int>(half >> 16), 128, 3);
  EXPECT_NEAR(static_cast<int>(half & 0xff), 127, 3);
}

TEST(CanvasImage, AnchorsTheImageAtThePoint) {
  Image im(solid_image(4, 4, 0));
  CanvasWindow w(false);
  VorlaCanvasImage *image = new_image(w, im, 100, 50, 40, 20);
  const struct {
    GtkAnchorType anchor;
    double x1, y1;
  } cases[] = {
      {GTK_ANCHOR_CENTER, 80, 40},      {GTK_ANCHOR_NORTH_WEST, 100, 50},
      {GTK_ANCHOR_NORTH, 80, 50},       {GTK_ANCHOR_NORTH_EAST, 60, 50},
      {GTK_ANCHOR_WEST, 100, 40},       {GTK_ANCHOR_EAST, 60, 40},
      {GTK_ANCHOR_SOUTH_WEST, 100, 30}, {GTK_ANCHOR_SOUTH, 80, 30},
      {GTK_ANCHOR_SOUTH_EAST, 60, 30},
  };
  for (const auto &c : cases) {
    vorla_canvas_item_set(VORLA_CANVAS_ITEM(image), "anchor", c.anchor, NULL);
    double x1, y1, x2, y2;
    vorla_canvas_item_get_bounds(VORLA_CANVAS_ITEM(image), &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, c.x1) << c.anchor;
    EXPECT_EQ(y1, c.y1) << c.anchor;
    EXPECT_EQ(x2, c.x1 + 40) << c.anchor;
    EXPECT_EQ(y2, c.y1 + 20) << c.anchor;
    w.paint();
    EXPECT_EQ(image->cx, static_cast<int>(c.x1)) << c.anchor;
    EXPECT_EQ(image->cy, static_cast<int>(c.y1)) << c.anchor;
  }
}

TEST(CanvasImage, HitTestsThroughTheMaskWithinTheTolerance) {
  // Transparent but for one opaque pixel at (10, 10) of the image.
  Image im(solid_image(20, 20, 0xff00ff, 10, 10, 0x000000));
  CanvasWindow w(false);
  set_shape(im, 255, 0, 255);
  VorlaCanvasImage *image = new_image(w, im, 50, 50, 20, 20);
  w.canvas()->pick_tolerance = 3;
  w.paint();
  ASSERT_NE(image->mask, nullptr);
  EXPECT_EQ(distance_at(image, 60, 60), 0.0);
  EXPECT_EQ(distance_at(image, 62, 60), 2.0);
  EXPECT_DOUBLE_EQ(distance_at(image, 62, 62), sqrt(8.0));
  // No opaque pixel within the 7 x 7 window: its area.
  EXPECT_EQ(distance_at(image, 52, 52), 49.0);
  // Outside the box widened by the tolerance: the distance to the box.
  EXPECT_EQ(distance_at(image, 40, 60), 10.0);
}

// In anti-aliased mode the image turns and mirrors with its item's
// transform, and is hit where it shows: on its opaque pixels, not on its
// transparent ones, nor beside it.
TEST(CanvasImage, ATurnedOrMirroredImageIsHitWhereItShows) {
  // 4 x 2 pixels, drawn 40 x 20 units: each pixel 10 units square; the
  // first pixel is of the shape colour, transparent.
  Image im(solid_image(4, 2, 0x0000ff, 0, 0, 0xff00ff));
  set_shape(im, 255, 0, 255);
  CanvasWindow w(true);
  VorlaCanvasImage *image = new_image(w, im, 0, 0, 40, 20);
  const struct {
    const char *name;
    double affine[6];
    double opaque_x, opaque_y, hole_x, hole_y, beside_x, beside_y;
  } cases[] = {
      // Image pixel (1, 1) is opaque, pixel (0, 0) the hole.
      {"turned a quarter", {0, 1, -1, 0, 100, 50}, 85, 65, 95, 55, 75, 65},
      {"turned a half", {-1, 0, 0, -1, 100, 100}, 85, 85, 95, 95, 105, 85},
      {"mirrored", {-1, 0, 0, 1, 100, 50}, 85, 65, 95, 55, 105, 65},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    vorla_canvas_item_affine_absolute(VORLA_CANVAS_ITEM(image), c.affine);
    w.paint();
    EXPECT_EQ(w.at(static_cast<int>(c.opaque_x), static_cast<int>(c.opaque_y)), 0x0000ffu);
    EXPECT_EQ(w.at(static_cast<int>(c.hole_x), static_cast<int>(c.hole_y)), w.background());
    EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), c.opaque_x, c.opaque_y),
              VORLA_CANVAS_ITEM(image));
    EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), c.hole_x, c.hole_y), nullptr);
    EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), c.beside_x, c.beside_y), nullptr);
  }
}

// Hit tests follow the mask of the image now shown: after a move, and
// after another image or size is given, not the mask of the first one
// picked through.
TEST(CanvasImage, HitTestsFollowANewImageOrSize) {
  Image first(solid_image(20, 20, 0xff00ff, 2, 2, 0x000000));
  Image second(solid_image(20, 20, 0xff00ff, 17, 17, 0x000000));
  set_shape(first, 255, 0, 255);
  set_shape(second, 255, 0, 255);
  CanvasWindow w(false);
  VorlaCanvasImage *image = new_image(w, first, 50, 50, 20, 20);
  w.canvas()->pick_tolerance = 0;
  w.paint();
  EXPECT_EQ(distance_at(image, 52, 52), 0.0);
  EXPECT_NE(distance_at(image, 67, 67), 0.0);
  // A move keeps the rendering, and the mask goes with it.
  GdkPixmap *rendered = image->pixmap;
  vorla_canvas_item_move(VORLA_CANVAS_ITEM(image), 30, 0);
  w.paint();
  EXPECT_EQ(image->pixmap, rendered);
  EXPECT_EQ(distance_at(image, 82, 52), 0.0);
  EXPECT_NE(distance_at(image, 52, 52), 0.0);
  EXPECT_EQ(w.at(82, 52), 0x000000u);
  vorla_canvas_item_move(VORLA_CANVAS_ITEM(image), -30, 0);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(image), "image", (GdkImlibImage *)second, NULL);
  w.paint();
  EXPECT_NE(distance_at(image, 52, 52), 0.0);
  EXPECT_EQ(distance_at(image, 67, 67), 0.0);
  // At twice the size the opaque pixel covers (84, 84) to (85, 85).
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(image), "width", 40.0, "height", 40.0, NULL);
  w.paint();
  EXPECT_EQ(distance_at(image, 85, 85), 0.0);
  EXPECT_NE(distance_at(image, 67, 67), 0.0);
}

TEST(CanvasImage, WithoutMaskItIsHitAnywhereInItsBox) {
  Image im(solid_image(20, 20, 0x808080));
  CanvasWindow w(false);
  VorlaCanvasImage *image = new_image(w, im, 50, 50, 20, 20);
  w.canvas()->pick_tolerance = 2;
  w.paint();
  EXPECT_EQ(image->mask, nullptr);
  EXPECT_EQ(distance_at(image, 50, 50), 0.0);
  EXPECT_EQ(distance_at(image, 69, 69), 0.0);
  EXPECT_EQ(distance_at(image, 71, 60), 0.0);  // within the tolerance
  EXPECT_EQ(distance_at(image, 73, 60), 4.0);
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 60, 60), VORLA_CANVAS_ITEM(image));
}

TEST(CanvasImage, ReadsItsArgumentsBack) {
  Image im(solid_image(4, 4, 0));
  CanvasWindow w(false);
  VorlaCanvasImage *image = new_image(w, im, 1, 2, -30, 40, GTK_ANCHOR_EAST);
  GdkImlibImage *read = nullptr;
  double width = 0, height = 0;
  GtkAnchorType anchor = GTK_ANCHOR_CENTER;
  g_object_get(image, "image", &read, "width", &width, "height", &height, "anchor", &anchor, NULL);
  EXPECT_EQ(read, im);     // the caller's record, shared
  EXPECT_EQ(width, 30.0);  // the absolute value
  EXPECT_EQ(height, 40.0);
  EXPECT_EQ(anchor, GTK_ANCHOR_EAST);
  gtk_object_destroy(GTK_OBJECT(image));
  EXPECT_EQ(im->rgb_width, 4);  // the image outlives the item
}

TEST(CanvasImage, ShowsImagesLoadedFromFiles) {
  vorla_test::ScratchHome home;
  // A PNG with an alpha channel: its left half transparent.
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 8);
  gdk_pixbuf_fill(pb, 0xffff00ff);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      gdk_pixbuf_get_pixels(pb)[y * gdk_pixbuf_get_rowstride(pb) + 4 * x + 3] = 0;
  std::string png = home.path() + "/half.png";
  ASSERT_TRUE(gdk_pixbuf_save(pb, png.c_str(), "png", nullptr, NULL));
  g_object_unref(pb);
  // An XPM with one transparent pixel in the middle of blue.
  std::string xpm = home.path() + "/dot.xpm";
  vorla_test::write_file(xpm,
                         "/* XPM */\nstatic char *dot[] = {\n\"3 3 2 1\",\n\". c #0000ff\",\n"
                         "\"  c None\",\n\"...\",\n\". .\",\n\"...\"};\n");

  Image half(vorla_canvas_load_alpha(png.c_str()));
  Image dot(gdk_imlib_load_image(xpm.c_str()));
  CanvasWindow aa(true);
  ASSERT_NE(half, nullptr);
  ASSERT_NE(half->alpha_data, nullptr);
  new_image(aa, half, 10, 10, 16, 8);
  aa.paint();
  EXPECT_EQ(aa.at(12, 12), aa.background());
  EXPECT_EQ(aa.at(20, 12), 0xffff00u);

  CanvasWindow plain(false);
  ASSERT_NE(dot, nullptr);
  new_image(plain, dot, 10, 10, 30, 30);
  plain.paint();
  EXPECT_EQ(plain.at(15, 15), 0x0000ffu);
  EXPECT_EQ(plain.at(25, 25), plain.background());
}

TEST(CanvasImage, DestroyChecksItsObject) {
  CanvasWindow w(false);
  VorlaCanvasItem *rect = vorla_canvas_item_new(w.root(), vorla_canvas_rect_get_type(), NULL);
  LogCapture log;
  GTK_OBJECT_CLASS(gtk_type_class(vorla_canvas_image_get_type()))->destroy(GTK_OBJECT(rect));
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_CANVAS_IMAGE (object)' failed."));
}

}  // namespace
