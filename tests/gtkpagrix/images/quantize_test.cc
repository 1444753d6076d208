// Colour reduction without a display: the exact path and its limit, the
// 3-3-2 cube, median cut and requantizing.

#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <vector>

#include "images-private.h"
#include "pagrix-images.h"

namespace {

// A raw image of width x height whose index block is ready to be filled.
PagrixRawImage *raw_of(int width, int height) { return pagrix_new_raw_image(width, height); }

std::vector<guint8> rgb_colours(int count, int pixels) {
  std::vector<guint8> rgb;
  for (int i = 0; i < pixels; i++) {
    int c = i % count;
    rgb.push_back(guint8(c * 3));
    rgb.push_back(guint8(255 - c));
    rgb.push_back(guint8(c / 2));
  }
  return rgb;
}

TEST(Quantize, CubeEntries) {
  struct {
    int index, red, green, blue;
  } cases[] = {{0x20, 36, 0, 0},  {0, 0, 0, 0},      {0xFF, 255, 255, 255},
               {0x1C, 0, 255, 0}, {0x03, 0, 0, 255}, {0x04, 0, 36, 0}};
  for (auto &c : cases) {
    int r, g, b;
    pagrix_cube_color(c.index, &r, &g, &b);
    EXPECT_EQ(c.red, r) << c.index;
    EXPECT_EQ(c.green, g) << c.index;
    EXPECT_EQ(c.blue, b) << c.index;
  }
}

TEST(Quantize, LimitEqualToTheColoursTakesTheExactPath) {
  for (guint8 mode : {0, 1}) {
    std::vector<guint8> rgb = rgb_colours(20, 100);
    PagrixRawImage *raw = raw_of(10, 10);
    _PagrixConvert24to8(rgb.data(), raw, 20, mode);
    EXPECT_EQ(20, raw->cmap_size) << int(mode);
    for (int i = 0; i < 100; i++) {
      const GdkColor &c = raw->cmap[raw->data[i]];
      ASSERT_EQ(rgb[size_t(i) * 3], c.red);
      ASSERT_EQ(rgb[size_t(i) * 3 + 1], c.green);
    }
    _PagrixFreeRawImage(raw);
  }
  // One colour more: mode 0 falls back to the cube, mode 1 to median cut.
  std::vector<guint8> rgb = rgb_colours(21, 100);
  PagrixRawImage *raw = raw_of(10, 10);
  _PagrixConvert24to8(rgb.data(), raw, 20, 0);
  EXPECT_EQ(256, raw->cmap_size);
  _PagrixFreeRawImage(raw);
  raw = raw_of(10, 10);
  _PagrixConvert24to8(rgb.data(), raw, 20, 1);
  EXPECT_EQ(20, raw->cmap_size);
  std::set<int> used(raw->data, raw->data + 100);
  EXPECT_GT(used.size(), 10u);
  _PagrixFreeRawImage(raw);
}

TEST(Quantize, ModeTwoNeverKeepsExactColours) {
  std::vector<guint8> rgb = {10, 200, 30, 10, 200, 30, 240, 5, 99, 240, 5, 99};
  PagrixRawImage *raw = raw_of(2, 2);
  _PagrixConvert24to8(rgb.data(), raw, 256, 2);
  EXPECT_EQ(256, raw->cmap_size);
  // The first pixel carries no error yet: its cube entry, not its colour.
  EXPECT_EQ((10 & 0xE0) | ((200 & 0xE0) / 8) | (30 / 64), raw->data[0]);
  EXPECT_NE(200, raw->cmap[raw->data[0]].green);
  _PagrixFreeRawImage(raw);
}

TEST(Quantize, OneColourStaysOneBox) {
  std::vector<guint8> rgb;
  for (int i = 0; i < 16; i++) rgb.insert(rgb.end(), {70, 80, 90});
  PagrixRawImage *raw = raw_of(4, 4);
  ppm_quant(rgb.data(), nullptr, raw, 8);
  ASSERT_EQ(8, raw->cmap_size);
  EXPECT_EQ(70, raw->cmap[0].red);
  EXPECT_EQ(80, raw->cmap[0].green);
  EXPECT_EQ(90, raw->cmap[0].blue);
  for (int i = 1; i < 8; i++)
    EXPECT_EQ(0, raw->cmap[i].red + raw->cmap[i].green + raw->cmap[i].blue);
  for (int i = 0; i < 16; i++) EXPECT_EQ(0, raw->data[i]);
  _PagrixFreeRawImage(raw);
}

TEST(Quantize, SixteenColoursRequantizedToEight) {
  PagrixRawImage *raw = raw_of(16, 4);
  raw->cmap = pagrix_new_cmap(16);
  raw->cmap_size = 16;
  for (int i = 0; i < 16; i++) {
    raw->cmap[i].red = guint16(i * 16);
    raw->cmap[i].green = guint16(255 - i * 16);
    raw->cmap[i].blue = 40;
  }
  for (int i = 0; i < 64; i++) raw->data[i] = guint8(i % 16);
  _PagrixQuantizeImage(raw, 8);
  EXPECT_EQ(8, raw->cmap_size);
  for (int i = 0; i < 64; i++) ASSERT_LT(raw->data[i], 8);
  // Neighbouring colours share a representative, in order.
  EXPECT_LE(raw->cmap[raw->data[0]].red, raw->cmap[raw->data[15]].red);
  _PagrixFreeRawImage(raw);
}

TEST(Quantize, ManyColoursCoarsenToTheHistogramBound) {
  const int w = 256, h = 256;
  std::vector<guint8> rgb;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) rgb.insert(rgb.end(), {guint8(x), guint8(y), guint8(x ^ y)});
  PagrixRawImage *raw = raw_of(w, h);
  _PagrixConvert24to8(rgb.data(), raw, 256, 1);
  EXPECT_EQ(256, raw->cmap_size);
  long err = 0;
  for (int i = 0; i < w * h; i++) err += abs(raw->cmap[raw->data[i]].red - rgb[size_t(i) * 3]);
  EXPECT_LT(err / (w * h), 24) << "the representatives follow the picture";
  _PagrixFreeRawImage(raw);
}

TEST(Quantize, PixelizeKeepsEveryColour) {
  std::vector<guint8> rgb = rgb_colours(5, 12);
  PagrixRawImage raw = {};
  raw.width = 4;
  raw.height = 3;
  _PagrixPixelizeRGB(rgb.data(), &raw);
  EXPECT_EQ(5, raw.cmap_size);
  for (int i = 0; i < 12; i++) EXPECT_EQ(rgb[size_t(i) * 3 + 1], raw.cmap[raw.data[i]].green);
  free(raw.data);
  free(raw.cmap);
}

// Three reds, 3, 1 and 2 pixels of each. Two colours: the median falls
// after the first entry, and the second box is the count-weighted mean of
// 100 and 200. Three colours: the second box, the only one of more than
// one colour, is split, and the boxes are ordered by pixel count.
TEST(Quantize, MedianCutSplitsAtTheMedian) {
  const guint8 reds[6] = {0, 200, 0, 100, 200, 0};
  std::vector<guint8> rgb;
  for (guint8 r : reds) rgb.insert(rgb.end(), {r, 0, 0});
  struct {
    int wanted;
    std::vector<int> table;
    guint8 indices[6];
  } cases[] = {{2, {0, 166}, {0, 1, 0, 1, 1, 0}}, {3, {0, 200, 100}, {0, 1, 0, 2, 1, 0}}};
  for (auto &c : cases) {
    PagrixRawImage *raw = raw_of(6, 1);
    ppm_quant(rgb.data(), nullptr, raw, c.wanted);
    ASSERT_EQ(c.wanted, raw->cmap_size);
    for (int i = 0; i < c.wanted; i++) EXPECT_EQ(c.table[size_t(i)], raw->cmap[i].red) << i;
    for (int i = 0; i < 6; i++) EXPECT_EQ(c.indices[i], raw->data[i]) << c.wanted << " " << i;
    _PagrixFreeRawImage(raw);
  }
}

// The cube's error diffusion worked by hand: the first row's blue error
// carried down makes the blue of the first pixel below reach the next cube
// level (58 + 4 + 3 = 65), whose error carried right keeps the last pixel
// below at the lowest (58 + 6 - 8 = 56).
TEST(Quantize, CubeDiffusesTheError) {
  std::vector<guint8> rgb = {100, 100, 100, 100, 100, 100, 0, 0, 58, 0, 0, 58};
  PagrixRawImage *raw = raw_of(2, 2);
  _PagrixConvert24to8(rgb.data(), raw, 256, 2);
  const guint8 want[4] = {0x6D, 0x6D, 0x01, 0x00};
  for (int i = 0; i < 4; i++) EXPECT_EQ(want[i], raw->data[i]) << i;
  _PagrixFreeRawImage(raw);
}

}  // namespace
