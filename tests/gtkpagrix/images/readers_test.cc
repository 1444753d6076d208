// The PNG, JPEG and XPM readers on files made by libpng, libjpeg and as
// XPM text, without a widget (the process-wide settings apply).

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "debug-file.h"
#include "image-buffer.h"
#include "image-fixtures.h"
#include "pagrix-images.h"

namespace {

using pagrix_test::PngSpec;
using pagrix_test::Rgb;

using pagrix_test::buffer_of;

TEST(ReadPNG, TwoBitGreyGivesFourGreys) {
  PngSpec s;
  s.width = 4;
  s.height = 1;
  s.bit_depth = 2;
  s.samples = {0x1B};  // 0, 1, 2, 3
  std::string png = pagrix_test::make_png(s);
  PagrixImageBuffer ib = buffer_of(png, "grey.png");
  PagrixRawImage *raw = _PagrixReadPNG(nullptr, &ib);
  ASSERT_NE(nullptr, raw);
  ASSERT_EQ(4, raw->cmap_size);
  const int greys[4] = {0, 85, 170, 255};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(greys[i], raw->cmap[i].red);
    EXPECT_EQ(greys[i], raw->cmap[i].blue);
    EXPECT_EQ(i, raw->data[i]) << "one byte per pixel";
  }
  EXPECT_EQ(1, raw->color_class);
  EXPECT_EQ(8, ib.depth);
  _PagrixFreeRawImage(raw);
}

TEST(ReadPNG, PaletteBackgroundNamesTheTransparentIndex) {
  PngSpec s;
  s.width = 3;
  s.height = 2;
  s.color_type = PNG_COLOR_TYPE_PALETTE;
  for (int i = 0; i < 8; i++) s.palette.push_back(Rgb{uint8_t(i * 30), uint8_t(i), 0});
  s.samples = {0, 5, 7, 5, 5, 1};
  s.bkgd_index = 5;
  std::string png = pagrix_test::make_png(s);
  PagrixImageBuffer ib = buffer_of(png, "palette.png");
  PagrixRawImage *raw = _PagrixReadPNG(nullptr, &ib);
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(5, raw->transparent_index);
  EXPECT_EQ(8, raw->cmap_size);
  EXPECT_EQ(0, memcmp(s.samples.data(), raw->data, 6));
  EXPECT_EQ(2, raw->color_class);
  _PagrixFreeRawImage(raw);

  PngSpec g;
  g.width = g.height = 1;
  g.samples = {9};
  g.bkgd_grey = 9;
  png = pagrix_test::make_png(g);
  ib = buffer_of(png, "grey.png");
  raw = _PagrixReadPNG(nullptr, &ib);
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(-1, raw->transparent_index);
  _PagrixFreeRawImage(raw);
}

TEST(ReadPNG, TruncatedFileFailsWithReadError) {
  pagrix_test::DebugFile out;
  PngSpec s;
  s.width = s.height = 64;
  s.samples.assign(64 * 64, 0);
  for (size_t i = 0; i < s.samples.size(); i++) s.samples[i] = uint8_t(i * 31);
  std::string png = pagrix_test::make_png(s);
  png.resize(png.size() / 2);
  PagrixImageBuffer ib = buffer_of(png, "cut.png");
  EXPECT_EQ(nullptr, _PagrixReadPNG(nullptr, &ib));
  EXPECT_NE(std::string::npos, out.text().find("libpng error on image cut.png: Read Error"))
      << out.text();
}

TEST(ReadPNG, RgbBecomesIndicesAndAlphaWaits) {
  PngSpec s;
  s.width = 2;
  s.height = 2;
  s.color_type = PNG_COLOR_TYPE_RGB;
  s.samples = {255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255};
  std::string png = pagrix_test::make_png(s);
  PagrixImageBuffer ib = buffer_of(png, "rgb.png");
  PagrixRawImage *raw = _PagrixReadPNG(nullptr, &ib);
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(3, raw->cmap_size);  // exact: three colours
  EXPECT_EQ(raw->data[0], raw->data[2]);
  EXPECT_EQ(255, raw->cmap[raw->data[0]].red);
  EXPECT_EQ(3, raw->color_class);
  EXPECT_EQ(0, raw->delayed);
  _PagrixFreeRawImage(raw);

  s.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  s.bit_depth = 16;
  s.samples.assign(2 * 2 * 8, 0x80);
  png = pagrix_test::make_png(s);
  ib = buffer_of(png, "rgba.png");
  raw = _PagrixReadPNG(nullptr, &ib);
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(1, raw->delayed);
  EXPECT_EQ(16, ib.depth);
  EXPECT_FLOAT_EQ(0.45f, raw->gamma);
  _PagrixFreeRawImage(raw);
}

std::vector<uint8_t> gradient(int width, int height, int components) {
  std::vector<uint8_t> px(size_t(width * height * components));
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      for (int c = 0; c < components; c++)
        px[size_t((y * width + x) * components + c)] = uint8_t((x * 4 + y * 2 + c * 60) & 0xFF);
  return px;
}

TEST(ReadJPEG, DecodesToIndicesWithinTheLimit) {
  std::string jpeg = pagrix_test::make_jpeg(40, 30, 3, gradient(40, 30, 3));
  PagrixImageBuffer ib = buffer_of(jpeg, "photo.jpg");
  PagrixImageConfig cfg = {};
  cfg.flags = 0x02;
  cfg.color_count = 32;
  _PAGRIXIMAGE_CFG = &cfg;
  PagrixRawImage *raw = _PagrixreadJPEG(nullptr, &ib);
  _PAGRIXIMAGE_CFG = nullptr;
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(40, raw->width);
  EXPECT_EQ(30, raw->height);
  EXPECT_LE(raw->cmap_size, 32);
  EXPECT_GT(raw->cmap_size, 1);
  EXPECT_EQ(3, raw->color_class);
  EXPECT_EQ(8, ib.depth);
  for (int i = 0; i < 40 * 30; i++) ASSERT_LT(raw->data[i], raw->cmap_size);
  _PagrixFreeRawImage(raw);
}

TEST(ReadJPEG, TruncatedFileEndsThroughTheEndMarker) {
  std::string jpeg = pagrix_test::make_jpeg(64, 64, 1, gradient(64, 64, 1));
  std::string cut = jpeg.substr(0, jpeg.size() * 2 / 3);
  PagrixImageBuffer ib = buffer_of(cut, "cut.jpg");
  PagrixRawImage *raw = _PagrixreadJPEG(nullptr, &ib);
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(64, raw->height);
  EXPECT_EQ(1, raw->color_class);
  _PagrixFreeRawImage(raw);
}

TEST(ReadJPEG, CmykIsRefused) {
  pagrix_test::DebugFile out;
  std::string jpeg = pagrix_test::make_jpeg(8, 8, 4, gradient(8, 8, 4));
  PagrixImageBuffer ib = buffer_of(jpeg, "print.jpg");
  EXPECT_EQ(nullptr, _PagrixreadJPEG(nullptr, &ib));
  EXPECT_NE(std::string::npos,
            out.text().find("Unsupported JPEG colorspace CMYK on image\n    print.jpg. Skipping."));
}

TEST(ReadJPEG, GarbageGivesNothing) {
  std::string bad("\xFF\xD8\xFF\xE0garbage", 11);
  PagrixImageBuffer ib = buffer_of(bad, "bad.jpg");
  EXPECT_EQ(nullptr, _PagrixreadJPEG(nullptr, &ib));
}

TEST(ReadXPM, ThreeHundredColoursAndNone) {
  std::vector<std::string> colours = {"None"};
  for (int i = 1; i < 300; i++) {
    char c[16];
    g_snprintf(c, sizeof c, "#%02x%02x%02x", i & 0xFF, i >> 8, 7);
    colours.push_back(c);
  }
  std::vector<int> pixels = {0, 1, 255, 256, 299, 2};
  std::string xpm = pagrix_test::make_xpm(3, 2, colours, pixels);
  PagrixImageBuffer ib = buffer_of(xpm, "many.xpm");
  PagrixRawImage *raw = _PagrixReadXPM(nullptr, &ib);
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(300, raw->cmap_size);
  EXPECT_EQ(0, raw->transparent_index);
  EXPECT_EQ(12, ib.depth);
  const guint8 want[6] = {0, 1, 255, 0, 0, 2};
  EXPECT_EQ(0, memcmp(want, raw->data, 6));
  EXPECT_EQ(0x22, raw->cmap[0x22].red);
  EXPECT_EQ(2, raw->color_class);
  // Without a widget or a configured background the transparent colour is white.
  EXPECT_EQ(255, raw->cmap[0].green);
  _PagrixFreeRawImage(raw);
}

TEST(ReadXPM, GreysAndAnExactlyFilledBuffer) {
  std::string xpm = pagrix_test::make_xpm(2, 1, {"#101010", "gray50"}, {0, 1});
  // No NUL after the text: the buffer ends with the file.
  std::string exact = xpm;
  PagrixImageBuffer ib = buffer_of(exact, "grey.xpm");
  PagrixRawImage *raw = _PagrixReadXPM(nullptr, &ib);
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(1, raw->color_class);
  EXPECT_EQ(2, ib.depth);
  _PagrixFreeRawImage(raw);
}

TEST(ReadXPM, BrokenTextWarns) {
  pagrix_test::DebugFile out;
  std::string bad = "/* XPM */\nstatic char *x[] = {\"2 2 1\"};";
  PagrixImageBuffer ib = buffer_of(bad, "bad.xpm");
  EXPECT_EQ(nullptr, _PagrixReadXPM(nullptr, &ib));
  EXPECT_NE(std::string::npos, out.text().find("libXpm failed on image bad.xpm:\n    "));
}

}  // namespace
