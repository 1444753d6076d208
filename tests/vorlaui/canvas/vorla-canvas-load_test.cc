// Loading images with their alpha channel for the canvas's image items.

#include <gtest/gtest.h>

#include "vorla-canvas-util.h"
#include "x-test.h"

namespace {

TEST(CanvasLoad, KeepsTheAlphaChannelAndRefusesBadInput) {
  vorla_test::ScratchHome home;
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 1);
  guchar *px = gdk_pixbuf_get_pixels(pb);
  // One row of two RGBA pixels, an opaque red and a blue with alpha 64. With a single row there is
  // no row padding to step over, so one copy of eight bytes fills the image.
  const guchar pixels[] = {255, 0, 0, 255, 0, 0, 255, 64};
  memcpy(px, pixels, sizeof pixels);
  std::string file = home.path() + "/half.png";
  ASSERT_TRUE(gdk_pixbuf_save(pb, file.c_str(), "png", nullptr, NULL));
  g_object_unref(pb);

  GdkImlibImage *im = vorla_canvas_load_alpha(file.c_str());
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->rgb_width, 2);
  EXPECT_EQ(im->rgb_height, 1);
  ASSERT_NE(im->alpha_data, nullptr);
  EXPECT_EQ(im->alpha_data[0], 255);
  EXPECT_EQ(im->alpha_data[1], 64);
  // Colour is stored as three bytes a pixel, apart from the alpha, so index 5 is the second
  // pixel's blue. It stays 255 although that pixel's alpha is 64: the colour is not scaled by it.
  EXPECT_EQ(im->rgb_data[3 + 2], 255) << "blue of the second pixel";
  vorla_canvas_destroy_image(im);

  EXPECT_EQ(vorla_canvas_load_alpha((home.path() + "/missing.png").c_str()), nullptr);
  vorla_test::LogCapture log;
  EXPECT_EQ(vorla_canvas_load_alpha(nullptr), nullptr);
  vorla_canvas_destroy_image(nullptr);
  EXPECT_TRUE(log.contains("(vorla_canvas_load_alpha): assertion `file != NULL' failed."));
  EXPECT_TRUE(log.contains("(vorla_canvas_destroy_image): assertion `image != NULL' failed."));
}

}  // namespace
