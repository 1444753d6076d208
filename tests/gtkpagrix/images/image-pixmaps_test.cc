// Scaling, cropping and the pixel fill for every byte layout, without a
// server of each kind: the fill is a function of the buffer's layout.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "debug-file.h"
#include "images-private.h"
#include "pagrix-colors.h"
#include "pagrix-fixture.h"
#include "pagrix-images.h"
#include "test-support.h"

namespace {

PagrixImageInfo frame(int width, int height, std::vector<guint8> data, bool clip) {
  PagrixImageInfo info = {};
  info.width = guint16(width);
  info.height = guint16(height);
  info.data = static_cast<guint8 *>(malloc(data.size()));
  memcpy(info.data, data.data(), data.size());
  info.transparent_index = 9;
  if (clip) {
    info.options = PagrixIMAGE_HAS_CLIP;
    info.clip = static_cast<guint8 *>(calloc(size_t(height) * size_t((width + 7) / 8), 1));
  }
  return info;
}

TEST(ImagePixmaps, ScalingRepeatsIndicesAndRebuildsTheClip) {
  PagrixImageInfo info = frame(3, 2, {1, 2, 9, 4, 9, 6}, true);
  scaleImage(&info, 6, 4);
  ASSERT_EQ(6, info.width);
  ASSERT_EQ(4, info.height);
  const guint8 want[24] = {1, 1, 2, 2, 9, 9, 1, 1, 2, 2, 9, 9, 4, 4, 9, 9, 6, 6, 4, 4, 9, 9, 6, 6};
  EXPECT_EQ(0, memcmp(want, info.data, 24));
  // The clip says opaque wherever the index is not the transparent one.
  const guint8 clip[4] = {0x0F, 0x0F, 0x33, 0x33};
  EXPECT_EQ(0, memcmp(clip, info.clip, 4));
  free(info.data);
  free(info.clip);
}

// The record holds 16-bit sizes: a size beyond them, or a picture of more
// pixels than an image may have, leaves the frame as it was.
TEST(ImagePixmaps, ScalingRefusesSizesTheRecordCannotHold) {
  struct {
    int width, height;
  } cases[] = {{65536 + 6, 4}, {6, 65536 + 4}, {65535, 65535}, {0, 4}, {-6, 4}};
  for (auto &c : cases) {
    PagrixImageInfo info = frame(3, 2, {1, 2, 9, 4, 9, 6}, true);
    info.clip[0] = 0x03;
    guint8 *data = info.data, *clip = info.clip;
    scaleImage(&info, c.width, c.height);
    EXPECT_EQ(3, info.width) << c.width << "x" << c.height;
    EXPECT_EQ(2, info.height) << c.width << "x" << c.height;
    EXPECT_EQ(data, info.data) << c.width << "x" << c.height;
    EXPECT_EQ(clip, info.clip) << c.width << "x" << c.height;
    const guint8 want[6] = {1, 2, 9, 4, 9, 6};
    EXPECT_EQ(0, memcmp(want, info.data, 6));
    EXPECT_EQ(0x03, info.clip[0]);
    free(info.data);
    free(info.clip);
  }
}

// An application's record whose indices are not there yet has nothing to
// scale or crop: it stays as it is.
TEST(ImagePixmaps, ScalingAndCroppingLeaveARecordWithoutIndices) {
  PagrixImageInfo info = {};
  info.width = 3;
  info.height = 2;
  info.options = PagrixIMAGE_HAS_CLIP;
  scaleImage(&info, 6, 4);
  clipImage(&info, 2, 1);
  EXPECT_EQ(3, info.width);
  EXPECT_EQ(2, info.height);
  EXPECT_EQ(nullptr, info.data);
  EXPECT_EQ(nullptr, info.clip);
}

TEST(ImagePixmaps, CroppingKeepsTheTopLeft) {
  std::vector<guint8> data;
  for (int i = 0; i < 30; i++) data.push_back(guint8(i));
  PagrixImageInfo info = frame(10, 3, data, true);
  memset(info.clip, 0xFF, 6);
  clipImage(&info, 6, 2);
  EXPECT_EQ(6, info.width);
  EXPECT_EQ(2, info.height);
  const guint8 want[12] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15};
  EXPECT_EQ(0, memcmp(want, info.data, 12));
  free(info.data);
  free(info.clip);
}

TEST(ImagePixmaps, EightBitRowsArePaddedWithZeros) {
  std::vector<guint8> mem(2 * 8, 0xAA);
  const guint8 indices[10] = {0, 1, 2, 3, 4, 4, 3, 2, 1, 0};
  const unsigned long pixels[5] = {10, 11, 12, 13, 14};
  pagrix_fill_pixels(mem.data(), 8, 1, false, 8, 5, indices, pixels, 0, 10);
  const guint8 want[16] = {10, 11, 12, 13, 14, 0, 0, 0, 14, 13, 12, 11, 10, 0, 0, 0};
  EXPECT_EQ(0, memcmp(want, mem.data(), 16));
}

TEST(ImagePixmaps, ByteOrdersOfSixteenAndThirtyTwoBits) {
  const guint8 index[1] = {0};
  struct {
    int depth, bpp;
    bool msb;
    unsigned long pixel;
    std::vector<guint8> bytes;
  } cases[] = {
      {16, 2, true, 0xABCD, {0xAB, 0xCD}},
      {16, 2, false, 0xABCD, {0xCD, 0xAB}},
      {24, 4, false, 0xAABBCC, {0xCC, 0xBB, 0xAA, 0}},
      {24, 4, true, 0xAABBCC, {0, 0xAA, 0xBB, 0xCC}},
      {24, 3, false, 0xAABBCC, {0xCC, 0xBB, 0xAA}},
      {24, 3, true, 0xAABBCC, {0xAA, 0xBB, 0xCC}},
      {32, 4, false, 0xAABBCC, {0xCC, 0xBB, 0xAA, 0}},
  };
  for (auto &c : cases) {
    std::vector<guint8> mem(8, 0x55);
    pagrix_fill_pixels(mem.data(), 8, c.bpp, c.msb, c.depth, 1, index, &c.pixel, 0, 1);
    EXPECT_EQ(c.bytes, std::vector<guint8>(mem.begin(), mem.begin() + long(c.bytes.size())))
        << c.depth << " " << c.bpp << " " << c.msb;
  }
}

TEST(ImagePixmaps, SixteenBitRowsKeepTheirLineLength) {
  // An odd width: each line holds 3 pixels in 8 bytes.
  std::vector<guint8> mem(16, 0);
  const guint8 indices[6] = {0, 1, 0, 1, 0, 1};
  const unsigned long pixels[2] = {0x0102, 0x0304};
  pagrix_fill_pixels(mem.data(), 8, 2, false, 16, 3, indices, pixels, 0, 6);
  const guint8 want[16] = {2, 1, 4, 3, 2, 1, 0, 0, 4, 3, 2, 1, 4, 3, 0, 0};
  EXPECT_EQ(0, memcmp(want, mem.data(), 16));
}

TEST(ImagePixmaps, OneBitAndUnknownDepthsWriteNothing) {
  std::vector<guint8> mem(4, 0x77);
  const guint8 index[1] = {0};
  const unsigned long pixel = 1;
  pagrix_fill_pixels(mem.data(), 4, 1, false, 1, 1, index, &pixel, 0, 1);
  pagrix_fill_pixels(mem.data(), 4, 1, false, 40, 1, index, &pixel, 0, 1);
  EXPECT_EQ(std::vector<guint8>(4, 0x77), mem);
}

// A 3 x 2 frame of red, green, blue and a transparent white, made into a
// pixmap on servers of depth 8 (PseudoColor), 16 and 24 and read back: the
// colours land where the indices say in every byte layout, scaling repeats
// them in 2 x 2 blocks, and the mask hides the transparent pixels. A
// built-in icon keeps its own size whatever the document asks.
TEST(ImagePixmaps, FramesBecomePixmapsOnEveryDepth) {
  struct {
    int depth;
    bool builtin;
  } cases[] = {{8, false}, {16, false}, {24, false}, {24, true}};
  const guint32 colours[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
  for (auto &c : cases) {
    pagrix_test::Widget w(100, c.depth);
    PagrixImageInfo info = frame(3, 2, {0, 1, 3, 2, 3, 0}, true);
    info.transparent_index = 3;
    info.options |= PagrixIMAGE_SCALABLE;
    info.clip[0] = 0x03;  // the white pixels are clear
    info.clip[1] = 0x05;
    guint16 reds[4], greens[4], blues[4];
    for (int i = 0; i < 4; i++) {
      reds[i] = guint16(colours[i] >> 16);
      greens[i] = guint16((colours[i] >> 8) & 0xFF);
      blues[i] = guint16(colours[i] & 0xFF);
    }
    info.reds = reds;
    info.greens = greens;
    info.blues = blues;
    info.color_count = 4;
    PagrixWidgetImage image = {};
    image.options = c.builtin ? WIMG_BUILTIN : 0;
    image.width = 3;
    image.height = 2;
    GdkBitmap *clip = nullptr;
    GdkPixmap *pixmap = _PagrixInfoToPixmap(w.html, &image, &info, 6, 4, nullptr, &clip);
    ASSERT_NE(nullptr, pixmap) << c.depth;
    ASSERT_NE(nullptr, clip) << c.depth;
    int scale = c.builtin ? 1 : 2;
    EXPECT_EQ(3 * scale, info.width) << c.depth;
    EXPECT_EQ(3 * scale, image.width) << c.depth;
    int width, height;
    gdk_drawable_get_size(pixmap, &width, &height);
    ASSERT_EQ(3 * scale, width) << c.depth;
    ASSERT_EQ(2 * scale, height) << c.depth;
    GdkPixbuf *pic = gdk_pixbuf_get_from_drawable(
        nullptr, pixmap, gtk_widget_get_colormap(GTK_WIDGET(w.html)), 0, 0, 0, 0, width, height);
    GdkImage *mask = gdk_drawable_get_image(clip, 0, 0, width, height);
    ASSERT_NE(nullptr, pic);
    ASSERT_NE(nullptr, mask);
    const int indices[2][3] = {{0, 1, 3}, {2, 3, 0}};
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) {
        int index = indices[y / scale][x / scale];
        EXPECT_EQ(colours[index], pagrix_test::pixel_at(pic, x, y))
            << c.depth << " " << x << "," << y;
        EXPECT_EQ(index == 3 ? 0u : 1u, gdk_image_get_pixel(mask, x, y))
            << c.depth << " " << x << "," << y;
      }
    g_object_unref(mask);
    g_object_unref(pic);
    image.pixmap = pixmap;
    image.clip = clip;
    freePixmaps(w.html, &image);
    EXPECT_EQ(nullptr, image.pixmap);
    free(info.data);
    free(info.clip);
  }
}

// A fill range that reaches past the image's pixels, before its first or
// beyond its last, fills the pixels the image has and writes nothing
// outside its buffer; the indices given for pixels outside are passed
// over. (The sanitizer build shows writes outside.)
TEST(ImagePixmaps, AFillRangePastTheImageFillsOnlyItsPixels) {
  pagrix_test::Widget w(100, 24);
  _PagrixCheckXCC(w.html);
  constexpr int kWidth = 4, kHeight = 3, kPixels = kWidth * kHeight;
  const struct {
    int from, to;
  } ranges[] = {{0, kPixels + 100},     {-8, kPixels},           {-8, kPixels + 8},
                {kPixels, kPixels + 9}, {kPixels - 2, G_MAXINT}, {-30, 2}};
  const unsigned long pixels[2] = {0x000000, 0xFFFFFF};
  for (const auto &r : ranges) {
    GdkImage *image = _PagrixCreateXImage(w.html, w.html->xcc, kWidth, kHeight, "fill");
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) gdk_image_put_pixel(image, x, y, 0);
    // Indices for the pixels of the range that the image has: index 1
    // (white); the caller's indices start at the range's first pixel.
    long long first = std::max<long long>(r.from, 0), last = std::min<long long>(r.to, kPixels);
    std::vector<guint8> indices(size_t(std::max<long long>(first - r.from, 0)) + kPixels + 16, 0);
    for (long long p = first; p < last; p++) indices[size_t(p - r.from)] = 1;
    int from = r.from, to = r.to;
    _PagrixFillXImage(w.html, image, w.html->xcc, indices.data(), pixels, &from, &to);
    for (int p = 0; p < kPixels; p++) {
      guint32 want = p >= first && p < last ? 0xFFFFFF : 0;
      EXPECT_EQ(want, gdk_image_get_pixel(image, p % kWidth, p / kWidth) & 0xFFFFFF)
          << r.from << ".." << r.to << " pixel " << p;
    }
    g_object_unref(image);
  }
}

// A client-side image of no pixels, a negative size or more pixels than
// an image may have is not made: the call warns that it could not make
// it and gives NULL, as for any image that cannot be made.
TEST(ImagePixmaps, AClientImageOfASizeNoImageHasIsNotMade) {
  pagrix_test::Widget w(100, 24);
  _PagrixCheckXCC(w.html);
  const struct {
    int width, height;
  } sizes[] = {{0, 0},        {0, 5},        {5, 0},     {-1, -1},      {-5, 5},
               {G_MAXINT, 1}, {1, G_MAXINT}, {65536, 2}, {40000, 40000}};
  for (const auto &z : sizes) {
    pagrix_test::DebugFile debug;
    EXPECT_EQ(_PagrixCreateXImage(w.html, w.html->xcc, z.width, z.height, "odd.gif"), nullptr)
        << z.width << "x" << z.height;
    EXPECT_NE(debug.text().find("odd.gif: Internal error:\n    Could not create ximage"),
              std::string::npos)
        << z.width << "x" << z.height;
  }
  GdkImage *image = _PagrixCreateXImage(w.html, w.html->xcc, 4, 3, "even.gif");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->height, 3);
  g_object_unref(image);
}

// The put operation checks each argument with the library's own check
// text and draws nothing when one is wrong.
TEST(ImagePixmaps, PutChecksItsArguments) {
  pagrix_test::Widget w;
  GdkWindow *root = gdk_get_default_root_window();
  GdkPixmap *target = gdk_pixmap_new(root, 1, 1, -1);
  GdkGC *gc = gdk_gc_new(target);
  GdkColor black = {0, 0, 0, 0};
  gdk_gc_set_foreground(gc, &black);
  gdk_draw_rectangle(target, gc, TRUE, 0, 0, 1, 1);
  GdkImage *image = gdk_image_new(GDK_IMAGE_NORMAL, gdk_drawable_get_visual(root), 1, 1);
  ASSERT_NE(nullptr, image);
  gdk_image_put_pixel(image, 0, 0, 0xffffff);
  struct {
    bool drawable, image, gc, normal;
    const char *text;
  } cases[] = {{false, true, true, true, "drawable != NULL"},
               {true, false, true, true, "image != NULL"},
               {true, true, false, true, "gc != NULL"},
               {true, true, true, false, "image->type == GDK_IMAGE_NORMAL"}};
  for (auto &c : cases) {
    vorla_test::LogCapture log;
    image->type = c.normal ? GDK_IMAGE_NORMAL : GDK_IMAGE_SHARED;
    my_gdk_image_put_normal(c.drawable ? target : nullptr, c.gc ? gc : nullptr,
                            c.image ? image : nullptr, 0, 0, 0, 0, 1, 1);
    image->type = GDK_IMAGE_NORMAL;
    EXPECT_TRUE(
        log.contains(std::string("(my_gdk_image_put_normal): assertion `") + c.text + "' failed."))
        << c.text;
    GdkImage *back = gdk_drawable_get_image(target, 0, 0, 1, 1);
    EXPECT_EQ(0u, gdk_image_get_pixel(back, 0, 0)) << c.text;
    g_object_unref(back);
  }
  // With every argument right it draws.
  my_gdk_image_put_normal(target, gc, image, 0, 0, 0, 0, 1, 1);
  GdkImage *back = gdk_drawable_get_image(target, 0, 0, 1, 1);
  EXPECT_EQ(0xffffffu, gdk_image_get_pixel(back, 0, 0));
  g_object_unref(back);
  g_object_unref(image);
  g_object_unref(gc);
  g_object_unref(target);
}

}  // namespace
