// The image layer: loading keeps or emulates transparency, rendering gives a
// mask only when something is transparent, sizes are checked, and the
// rendered pixels are the image's.

#include "gdk_imlib.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fifo-test.h"
#include "test-support.h"
#include "x-test.h"

using vorla_test::LogCapture;
using vorla_test::ScratchHome;

namespace {

struct Rgb {
  guchar r, g, b;
};

// The pixel at (x, y) of a drawable, read back from the server.
Rgb pixel_of(GdkDrawable *d, int x, int y) {
  GdkPixbuf *pb =
      gdk_pixbuf_get_from_drawable(nullptr, d, gdk_imlib_get_colormap(), x, y, 0, 0, 1, 1);
  Rgb c{0, 0, 0};
  if (pb) {
    const guchar *p = gdk_pixbuf_get_pixels(pb);
    c = Rgb{p[0], p[1], p[2]};
    g_object_unref(pb);
  }
  return c;
}

bool mask_bit(GdkBitmap *mask, int x, int y) {
  GdkImage *img = gdk_drawable_get_image(mask, x, y, 1, 1);
  bool set = gdk_image_get_pixel(img, 0, 0) != 0;
  g_object_unref(img);
  return set;
}

// A 2 x 2 PNG: red, green / blue, and a transparent or white fourth pixel.
std::string write_png(const std::string &dir, bool transparent_corner) {
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 2);
  guchar *p = gdk_pixbuf_get_pixels(pb);
  int s = gdk_pixbuf_get_rowstride(pb);
  const guchar px[4][4] = {{255, 0, 0, 255},
                           {0, 255, 0, 255},
                           {0, 0, 255, 255},
                           {255, 255, 255, guchar(transparent_corner ? 0 : 255)}};
  for (int i = 0; i < 4; ++i) memcpy(p + (i / 2) * s + (i % 2) * 4, px[i], 4);
  std::string path = dir + (transparent_corner ? "/shaped.png" : "/opaque.png");
  gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, NULL);
  g_object_unref(pb);
  return path;
}

TEST(ImageLayerTest, LoadTurnsTransparentPixelsIntoTheShapeColour) {
  ScratchHome home;
  GdkImlibImage *im = gdk_imlib_load_image(write_png(home.path(), true).c_str());
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->rgb_width, 2);
  EXPECT_EQ(im->rgb_height, 2);
  EXPECT_EQ(im->alpha_data, nullptr);
  EXPECT_EQ(im->shape_color.r, 255);
  EXPECT_EQ(im->shape_color.g, 0);
  EXPECT_EQ(im->shape_color.b, 255);
  const guchar *last = im->rgb_data + 9;
  EXPECT_EQ(last[0], 255);
  EXPECT_EQ(last[1], 0);
  EXPECT_EQ(last[2], 255);
  ASSERT_TRUE(gdk_imlib_render(im, 2, 2));
  ASSERT_NE(im->shape_mask, nullptr);
  EXPECT_TRUE(mask_bit(im->shape_mask, 0, 0));
  EXPECT_TRUE(mask_bit(im->shape_mask, 0, 1));
  EXPECT_FALSE(mask_bit(im->shape_mask, 1, 1));
  gdk_imlib_destroy_image(im);
}

TEST(ImageLayerTest, OpaqueImageRendersWithoutMask) {
  ScratchHome home;
  // The file has an alpha channel, but every pixel is opaque.
  GdkImlibImage *im = gdk_imlib_load_image(write_png(home.path(), false).c_str());
  ASSERT_NE(im, nullptr);
  EXPECT_LT(im->shape_color.r, 0);
  ASSERT_TRUE(gdk_imlib_render(im, 2, 2));
  EXPECT_NE(im->pixmap, nullptr);
  EXPECT_EQ(im->shape_mask, nullptr);
  EXPECT_EQ(gdk_imlib_copy_mask(im), nullptr);
  ASSERT_TRUE(gdk_imlib_render(im, 7, 5));
  EXPECT_EQ(im->shape_mask, nullptr);
  gdk_imlib_destroy_image(im);
}

TEST(ImageLayerTest, LoadAlphaKeepsTheAlphaChannel) {
  ScratchHome home;
  GdkImlibImage *im = gdk_imlib_load_alpha(write_png(home.path(), true).c_str());
  ASSERT_NE(im, nullptr);
  ASSERT_NE(im->alpha_data, nullptr);
  EXPECT_EQ(im->alpha_data[0], 255);
  EXPECT_EQ(im->alpha_data[3], 0);
  EXPECT_LT(im->shape_color.r, 0);
  ASSERT_TRUE(gdk_imlib_render(im, 2, 2));
  ASSERT_NE(im->shape_mask, nullptr);
  EXPECT_FALSE(mask_bit(im->shape_mask, 1, 1));
  gdk_imlib_destroy_image(im);
}

TEST(ImageLayerTest, MissingFileGivesNullQuietly) {
  LogCapture log;
  EXPECT_EQ(gdk_imlib_load_image("/nonexistent/picture.png"), nullptr);
  GdkPixmap *pixmap = reinterpret_cast<GdkPixmap *>(1);
  GdkBitmap *mask = reinterpret_cast<GdkBitmap *>(1);
  EXPECT_FALSE(gdk_imlib_load_file_to_pixmap("/nonexistent/picture.png", &pixmap, &mask));
  EXPECT_EQ(pixmap, nullptr);
  EXPECT_EQ(mask, nullptr);
  EXPECT_TRUE(log.records().empty());
}

// A FIFO where an image file should be (a folder of downloads, a preview
// of whatever the user points at) is no image, and loading never waits for
// a writer to it.
TEST(ImageLayerTest, AFifoIsNoImageAndNeverWaitedOn) {
  ScratchHome home;
  const struct {
    const char *call;
    bool (*load)(const char *file);
  } calls[] = {
      {"gdk_imlib_load_image", [](const char *f) { return gdk_imlib_load_image(f) != nullptr; }},
      {"gdk_imlib_load_alpha", [](const char *f) { return gdk_imlib_load_alpha(f) != nullptr; }},
      {"gdk_imlib_load_file_to_pixmap",
       [](const char *f) {
         GdkPixmap *pixmap = nullptr;
         return gdk_imlib_load_file_to_pixmap(f, &pixmap, nullptr) != 0;
       }},
  };
  for (const auto &c : calls) {
    bool loaded = true;
    EXPECT_TRUE(vorla_test::returns_on_a_silent_fifo(
        home.path() + "/picture.png", [&](const char *fifo) { loaded = c.load(fifo); }))
        << c.call << " waits for a writer to the FIFO";
    EXPECT_FALSE(loaded) << c.call;
  }
}

TEST(ImageLayerTest, RenderedPixelsAreTheImageData) {
  const guchar data[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
  GdkImlibImage *im = gdk_imlib_create_image_from_data(data, nullptr, 2, 2);
  ASSERT_NE(im, nullptr);
  {
    // Nothing below the layer complains either.
    LogCapture log;
    ASSERT_TRUE(gdk_imlib_render(im, 2, 2));
    EXPECT_TRUE(log.records().empty());
  }
  EXPECT_EQ(im->shape_mask, nullptr);
  GdkPixmap *copy = gdk_imlib_copy_image(im);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, im->pixmap);
  const Rgb want[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
  for (int i = 0; i < 4; ++i) {
    Rgb got = pixel_of(copy, i % 2, i / 2);
    EXPECT_EQ(got.r, want[i].r) << i;
    EXPECT_EQ(got.g, want[i].g) << i;
    EXPECT_EQ(got.b, want[i].b) << i;
  }
  gdk_imlib_free_pixmap(copy);
  gdk_imlib_destroy_image(im);
}

TEST(ImageLayerTest, ShapeColourOnRgbDataMakesTheMask) {
  const guchar data[] = {255, 0, 255, 1, 2, 3, 4, 5, 6, 255, 0, 255};
  GdkImlibImage *im = gdk_imlib_create_image_from_data(data, nullptr, 2, 2);
  ASSERT_NE(im, nullptr);
  ASSERT_TRUE(gdk_imlib_render(im, 2, 2));
  EXPECT_EQ(im->shape_mask, nullptr);
  GdkImlibColor magenta = {255, 0, 255, 0};
  gdk_imlib_set_image_shape(im, &magenta);
  ASSERT_TRUE(gdk_imlib_render(im, 2, 2));
  ASSERT_NE(im->shape_mask, nullptr);
  EXPECT_FALSE(mask_bit(im->shape_mask, 0, 0));
  EXPECT_TRUE(mask_bit(im->shape_mask, 1, 0));
  EXPECT_TRUE(mask_bit(im->shape_mask, 0, 1));
  EXPECT_FALSE(mask_bit(im->shape_mask, 1, 1));
  // Moving hands the rendering over: the image forgets it.
  GdkPixmap *pixmap = gdk_imlib_move_image(im);
  GdkBitmap *mask = gdk_imlib_move_mask(im);
  EXPECT_NE(pixmap, nullptr);
  EXPECT_NE(mask, nullptr);
  EXPECT_EQ(im->pixmap, nullptr);
  EXPECT_EQ(im->shape_mask, nullptr);
  gdk_imlib_destroy_image(im);
  gdk_imlib_free_pixmap(pixmap);
  gdk_imlib_free_bitmap(mask);
}

TEST(ImageLayerTest, ScaledCloneKeepsTransparency) {
  // Left column transparent, right column grey.
  const guchar data[] = {255, 0, 255, 100, 100, 100, 255, 0, 255, 100, 100, 100};
  GdkImlibImage *im = gdk_imlib_create_image_from_data(data, nullptr, 2, 2);
  GdkImlibColor magenta = {255, 0, 255, 0};
  gdk_imlib_set_image_shape(im, &magenta);
  GdkImlibImage *big = gdk_imlib_clone_scaled_image(im, 8, 8);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->rgb_width, 8);
  EXPECT_EQ(big->shape_color.r, 255);
  const guchar *left = big->rgb_data;
  const guchar *right = big->rgb_data + 7 * 3;
  EXPECT_EQ(left[0], 255);
  EXPECT_EQ(left[1], 0);
  EXPECT_EQ(right[0], 100);
  EXPECT_EQ(right[1], 100);
  gdk_imlib_destroy_image(big);
  gdk_imlib_destroy_image(im);
}

TEST(ImageLayerTest, ModifierScalesBrightness) {
  const guchar data[] = {200, 100, 50};
  GdkImlibImage *im = gdk_imlib_create_image_from_data(data, nullptr, 1, 1);
  GdkImlibColorModifier mod = {256, 128, 256};
  gdk_imlib_set_image_modifier(im, &mod);
  ASSERT_TRUE(gdk_imlib_render(im, 1, 1));
  Rgb got = pixel_of(im->pixmap, 0, 0);
  EXPECT_EQ(got.r, 100);
  EXPECT_EQ(got.g, 50);
  EXPECT_EQ(got.b, 25);
  gdk_imlib_destroy_image(im);
}

TEST(ImageLayerTest, RefusesEmptyAndOversizedData) {
  static const guchar data[3] = {0, 0, 0};
  struct Case {
    gint w, h;
    const char *check;
  } cases[] = {
      {0, 1, "width > 0"},
      {-4, 1, "width > 0"},
      {1, 0, "height > 0"},
      {1, -1, "height > 0"},
      {65536, 65536, "size_fits(width, height)"},
      {G_MAXINT, 2, "size_fits(width, height)"},
  };
  for (const Case &c : cases) {
    LogCapture log;
    EXPECT_EQ(gdk_imlib_create_image_from_data(data, nullptr, c.w, c.h), nullptr);
    EXPECT_TRUE(log.contains(std::string("assertion `") + c.check + "' failed"))
        << c.w << "x" << c.h;
    EXPECT_EQ(log.records().at(0).domain, "Vorla");
  }
  GdkImlibImage *im = gdk_imlib_create_image_from_data(data, nullptr, 1, 1);
  LogCapture log;
  EXPECT_EQ(gdk_imlib_clone_scaled_image(im, 0, 3), nullptr);
  EXPECT_TRUE(log.contains("width > 0"));
  // An empty rendering is no error: there is just nothing to draw.
  log.clear();
  EXPECT_FALSE(gdk_imlib_render(im, 0, 3));
  EXPECT_EQ(im->pixmap, nullptr);
  EXPECT_TRUE(log.records().empty());
  // Nor is a side past what an X pixmap can have, which the X server
  // would answer with an error that ends the program.
  for (auto [w, h] : {std::pair{32768, 1}, {1, 40000}}) {
    EXPECT_FALSE(gdk_imlib_render(im, w, h)) << w << "x" << h;
    EXPECT_EQ(im->pixmap, nullptr);
  }
  EXPECT_TRUE(gdk_imlib_render(im, 32767, 1));
  EXPECT_NE(im->pixmap, nullptr);
  EXPECT_TRUE(log.records().empty());
  gdk_imlib_destroy_image(im);
}

// Runs body in a child process that may use at most extra_mb more memory
// than it has now: its exit code, or 100 + the signal that ended it.
int in_child_with_memory(int (*body)(const void *), const void *arg, long extra_mb) {
  pid_t kid = fork();
  if (kid == 0) {
    alarm(60);
    // The size of the address space now, in pages, is statm's first field.
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    const rlim_t limit = rlim_t(pages * sysconf(_SC_PAGESIZE)) + (rlim_t(extra_mb) << 20);
    struct rlimit lim;
    getrlimit(RLIMIT_AS, &lim);
    lim.rlim_cur = std::min(limit, lim.rlim_max);
    setrlimit(RLIMIT_AS, &lim);
    _exit(body(arg));
  }
  int status = 0;
  waitpid(kid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// An image too large for the memory left is not made: the call gives NULL
// and the program goes on, whether the image comes from data or from a
// file whose decoded pixels still fit while their copy does not.
TEST(ImageLayerTest, ImagesLargerThanTheMemoryLeftFailAlone) {
#ifdef VORLA_TEST_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer needs the address space this test limits";
#endif
  // 75 MB of RGB data, 100 MB decoded with alpha: more than the C library's
  // malloc can find in the address space it already holds for its arenas
  // (64 MB each), so the limit below is what the calls run into.
  constexpr gint kSide = 5120;
  ScratchHome home;
  const std::string png = home.path() + "/large.png";
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kSide, kSide);
  gdk_pixbuf_fill(pb, 0x336699ff);
  ASSERT_TRUE(gdk_pixbuf_save(pb, png.c_str(), "png", nullptr, NULL));
  std::vector<guchar> data(size_t(kSide) * kSide * 3, 7);
  g_object_unref(pb);
  const struct {
    const char *call;
    int (*body)(const void *);
    const void *arg;
    long extra_mb;
  } rows[] = {
      {"gdk_imlib_create_image_from_data",
       [](const void *d) {
         LogCapture log;
         return gdk_imlib_create_image_from_data(static_cast<const guchar *>(d), nullptr, kSide,
                                                 kSide) == nullptr
                    ? 0
                    : 1;
       },
       data.data(), 32},
      {"gdk_imlib_load_image",
       [](const void *f) {
         LogCapture log;
         return gdk_imlib_load_image(static_cast<const char *>(f)) == nullptr ? 0 : 1;
       },
       png.c_str(), 140},
  };
  for (const auto &r : rows)
    EXPECT_EQ(in_child_with_memory(r.body, r.arg, r.extra_mb), 0) << r.call;
}

TEST(ImageLayerTest, XpmDataWithNoneColourIsShaped) {
  static const char *xpm[] = {"3 1 2 1", ". c None", "# c #102030", ".#."};
  GdkImlibImage *im = gdk_imlib_create_image_from_xpm_data(const_cast<char **>(xpm));
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(im->rgb_width, 3);
  EXPECT_EQ(im->shape_color.r, 255);
  EXPECT_EQ(im->rgb_data[3], 0x10);
  ASSERT_TRUE(gdk_imlib_render(im, 3, 1));
  ASSERT_NE(im->shape_mask, nullptr);
  EXPECT_FALSE(mask_bit(im->shape_mask, 0, 0));
  EXPECT_TRUE(mask_bit(im->shape_mask, 1, 0));
  gdk_imlib_destroy_image(im);
}

TEST(ImageLayerTest, DrawableReadBackHonoursTheMask) {
  const guchar data[] = {9, 8, 7, 6, 5, 4};
  GdkImlibImage *im = gdk_imlib_create_image_from_data(data, nullptr, 2, 1);
  ASSERT_TRUE(gdk_imlib_render(im, 2, 1));
  const gchar bits[] = {0x01};
  GdkBitmap *mask = gdk_bitmap_create_from_data(nullptr, bits, 2, 1);
  GdkImlibImage *back = gdk_imlib_create_image_from_drawable(im->pixmap, mask, 0, 0, 2, 1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->rgb_data[0], 9);
  EXPECT_EQ(back->rgb_data[3], 255);
  EXPECT_EQ(back->shape_color.r, 255);
  g_object_unref(mask);
  gdk_imlib_destroy_image(back);
  gdk_imlib_destroy_image(im);
}

// A mask smaller than the rectangle read covers only its own part: the
// pixels it does not reach take the shape colour, as an X clip mask shows
// nothing past its edge, and reading them is no X error that ends the
// program.
TEST(ImageLayerTest, DrawableReadBackPastTheMasksEdge) {
  guchar data[4 * 4 * 3];
  memset(data, 7, sizeof data);
  GdkImlibImage *im = gdk_imlib_create_image_from_data(data, nullptr, 4, 4);
  ASSERT_TRUE(gdk_imlib_render(im, 4, 4));
  const gchar bits[] = {0x03, 0x03};  // 2 x 2, every pixel shown
  GdkBitmap *mask = gdk_bitmap_create_from_data(nullptr, bits, 2, 2);
  const struct {
    gint x, y, w, h;
    const char *shown;  // row by row: '#' the pixel's colour, '.' the shape colour
  } rows[] = {
      {0, 0, 4, 4, "##..##.........."},
      {1, 1, 3, 2, "#....."},
      {2, 0, 2, 2, "...."},
      {0, 1, 2, 3, "##...."},
  };
  for (const auto &r : rows) {
    GdkImlibImage *back =
        gdk_imlib_create_image_from_drawable(im->pixmap, mask, r.x, r.y, r.w, r.h);
    ASSERT_NE(back, nullptr) << r.shown;
    std::string shown;
    for (int i = 0; i < r.w * r.h; ++i) shown += back->rgb_data[i * 3] == 7 ? '#' : '.';
    EXPECT_EQ(shown, r.shown) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    EXPECT_EQ(back->shape_color.r, 255);
    gdk_imlib_destroy_image(back);
  }
  gdk_flush();
  g_object_unref(mask);
  gdk_imlib_destroy_image(im);
}

}  // namespace
