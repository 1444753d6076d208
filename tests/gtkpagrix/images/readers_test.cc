// The PNG, JPEG and XPM readers on files made by libpng, libjpeg and as
// XPM text, without a widget (the process-wide settings apply); the PNG
// alpha blend on a widget on the test server.

#include <gtest/gtest.h>
#include <string.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "debug-file.h"
#include "image-buffer.h"
#include "image-fixtures.h"
#include "pagrix-fixture.h"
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

// The colours of an image's pixels, "r,g,b" for indices through their
// table and "r,g,b,a" for RGBA data, one per pixel, space separated.
std::string pixel_colours(const PagrixRawImage *raw) {
  std::string out;
  for (int i = 0; i < raw->width * raw->height; i++) {
    if (i) out += ' ';
    if (raw->delayed) {
      const guint8 *p = raw->data + 4 * i;
      out += std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
             std::to_string(p[3]);
    } else {
      const GdkColor &c = raw->cmap[raw->data[i]];
      out += std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
    }
  }
  return out;
}

// Each colour type and depth: what comes back, how deep the buffer says
// the file is, and the colours of two pixels. RGBA data is handed on as
// the file has it, without gamma correction; a tRNS chunk makes palette
// and grey images RGBA but is not used for an RGB image.
TEST(ReadPNG, ColourTypesAndDepths) {
  const std::vector<Rgb> two = {{10, 20, 30}, {200, 100, 50}, {1, 2, 3}};
  struct {
    const char *name;
    int color_type, bit_depth;
    std::vector<uint8_t> samples;
    std::vector<Rgb> palette;
    std::vector<uint8_t> trns;
    int trns_value;
    int delayed, color_class, depth, cmap_size;
    const char *pixels;
  } cases[] = {
      // clang-format off
      {"palette with tRNS", PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, two, {0}, -1,
       1, 2, 8, 3, "10,20,30,0 200,100,50,255"},
      {"4-bit palette", PNG_COLOR_TYPE_PALETTE, 4, {0x21}, two, {}, -1,
       0, 2, 4, 3, "1,2,3 200,100,50"},
      {"16-bit grey with tRNS", PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xAB, 0xCD}, {}, {}, 0x1234,
       1, 1, 8, 0, "18,18,18,0 171,171,171,255"},
      {"8-bit grey", PNG_COLOR_TYPE_GRAY, 8, {0, 255}, {}, {}, -1,
       0, 1, 8, 256, "0,0,0 255,255,255"},
      {"4-bit grey", PNG_COLOR_TYPE_GRAY, 4, {0x1F}, {}, {}, -1,
       0, 1, 8, 16, "17,17,17 255,255,255"},
      {"1-bit grey", PNG_COLOR_TYPE_GRAY, 1, {0x80}, {}, {}, -1,
       0, 1, 8, 2, "255,255,255 0,0,0"},
      {"16-bit RGB", PNG_COLOR_TYPE_RGB, 16, {255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255}, {}, {}, -1,
       0, 3, 8, 2, "255,0,0 0,0,255"},
      {"RGB with tRNS", PNG_COLOR_TYPE_RGB, 8, {0, 0, 0, 255, 255, 255}, {}, {}, 0,
       0, 3, 8, 2, "0,0,0 255,255,255"},
      {"16-bit RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 16, {1, 2, 3, 4, 5, 6, 255, 255, 9, 0, 8, 0, 7, 0, 0, 0}, {}, {}, -1,
       1, 3, 16, 0, "1,3,5,255 9,8,7,0"},
      {"8-bit grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {50, 128, 60, 255}, {}, {}, -1,
       1, 1, 8, 0, "50,50,50,128 60,60,60,255"},
      {"16-bit grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x50, 1, 0x80, 2, 0, 0, 0, 0}, {}, {}, -1,
       1, 1, 16, 0, "80,80,80,128 0,0,0,0"},
      // clang-format on
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PngSpec s;
    s.width = 2;
    s.color_type = c.color_type;
    s.bit_depth = c.bit_depth;
    s.samples = c.samples;
    s.palette = c.palette;
    s.trns = c.trns;
    s.trns_value = c.trns_value;
    std::string png = pagrix_test::make_png(s);
    PagrixImageBuffer ib = buffer_of(png, "type.png");
    PagrixRawImage *raw = _PagrixReadPNG(nullptr, &ib);
    ASSERT_NE(nullptr, raw);
    EXPECT_EQ(c.delayed, raw->delayed);
    EXPECT_EQ(c.color_class, raw->color_class);
    EXPECT_EQ(c.depth, ib.depth);
    EXPECT_EQ(-1, raw->transparent_index);
    if (c.delayed) {
      EXPECT_FLOAT_EQ(0.45f, raw->gamma);
    } else {
      EXPECT_EQ(c.cmap_size, raw->cmap_size);
      for (int i = 0; i < raw->cmap_size && c.color_type != PNG_COLOR_TYPE_RGB; i++)
        EXPECT_EQ(gulong(i), raw->cmap[i].pixel) << i;
    }
    EXPECT_EQ(c.pixels, pixel_colours(raw));
    _PagrixFreeRawImage(raw);
  }
}

// The colours libpng itself gives for an opaque PNG read as 8-bit RGB,
// gamma-corrected from the file gamma (0.45 without a gAMA chunk) to
// the screen gamma, in the form of pixel_colours.
std::string libpng_colours(const std::string &file, double screen) {
  struct Reader {
    const std::string *file;
    size_t pos;
  } reader = {&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, png_size_t n) {
    auto *r = static_cast<Reader *>(png_get_io_ptr(p));
    memcpy(data, r->file->data() + r->pos, n);
    r->pos += n;
  });
  png_read_info(png, info);
  double file_gamma = 0.45;
  png_get_gAMA(png, info, &file_gamma);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_gamma(png, screen, file_gamma);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  std::vector<png_byte> rgb(size_t(width) * height * 3);
  std::vector<png_bytep> rows;
  for (png_uint_32 y = 0; y < height; y++) rows.push_back(rgb.data() + size_t(y) * width * 3);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::string out;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    if (i) out += ' ';
    out += std::to_string(rgb[i]) + "," + std::to_string(rgb[i + 1]) + "," +
           std::to_string(rgb[i + 2]);
  }
  return out;
}

// Every opaque colour type and bit depth, interlaced and not, with and
// without a gAMA chunk, gives the colours libpng gives: the palette of a
// palette image is gamma-corrected as grey and RGB samples are. (Grey
// below 8 bits has no gAMA chunk here: libpng corrects it at its own
// depth.)
TEST(ReadPNG, OpaqueImagesGiveLibpngsColours) {
  std::vector<Rgb> palette;
  for (int i = 0; i < 16; i++)
    palette.push_back(Rgb{uint8_t(i * 17), uint8_t(255 - i * 13), uint8_t(i * 7 + 40)});
  struct {
    const char *name;
    int color_type, bit_depth, channels;
    double gamma;
  } cases[] = {
      {"1-bit palette", PNG_COLOR_TYPE_PALETTE, 1, 1, 1.0},
      {"2-bit palette", PNG_COLOR_TYPE_PALETTE, 2, 1, 1.0},
      {"4-bit palette", PNG_COLOR_TYPE_PALETTE, 4, 1, 1.0},
      {"8-bit palette", PNG_COLOR_TYPE_PALETTE, 8, 1, 0.8},
      {"8-bit palette without gAMA", PNG_COLOR_TYPE_PALETTE, 8, 1, 0},
      {"1-bit grey", PNG_COLOR_TYPE_GRAY, 1, 1, 0},
      {"2-bit grey", PNG_COLOR_TYPE_GRAY, 2, 1, 0},
      {"4-bit grey", PNG_COLOR_TYPE_GRAY, 4, 1, 0},
      {"8-bit grey", PNG_COLOR_TYPE_GRAY, 8, 1, 1.0},
      {"16-bit grey", PNG_COLOR_TYPE_GRAY, 16, 1, 1.0},
      {"8-bit RGB", PNG_COLOR_TYPE_RGB, 8, 3, 1.0},
      {"16-bit RGB", PNG_COLOR_TYPE_RGB, 16, 3, 0.8},
  };
  const int width = 7, height = 5;
  for (const auto &c : cases) {
    for (bool interlace : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (interlace ? ", interlaced" : ""));
      PngSpec s;
      s.width = width;
      s.height = height;
      s.color_type = c.color_type;
      s.bit_depth = c.bit_depth;
      s.interlace = interlace;
      s.gamma = c.gamma;
      if (c.color_type == PNG_COLOR_TYPE_PALETTE)
        s.palette.assign(palette.begin(), palette.begin() + std::min(16, 1 << c.bit_depth));
      // Packed rows of distinct values, each row padded to whole bytes.
      int bits = c.bit_depth * c.channels;
      size_t row = size_t(width * bits + 7) / 8;
      int top = c.color_type == PNG_COLOR_TYPE_PALETTE ? int(s.palette.size()) : 1 << c.bit_depth;
      for (int y = 0; y < height; y++) {
        std::vector<uint8_t> r(row, 0);
        for (int x = 0; x < width * c.channels; x++) {
          int v = (x * 5 + y * 3 + 1) % std::min(top, 256);
          if (c.bit_depth == 16) {
            r[size_t(2 * x)] = uint8_t(v * 37 % 256);
            r[size_t(2 * x + 1)] = uint8_t(v);
          } else {
            int at = x * c.bit_depth;
            r[size_t(at / 8)] |= uint8_t(v << (8 - c.bit_depth - at % 8));
          }
        }
        s.samples.insert(s.samples.end(), r.begin(), r.end());
      }
      std::string png = pagrix_test::make_png(s);
      PagrixImageBuffer ib = buffer_of(png, "opaque.png");
      PagrixRawImage *raw = _PagrixReadPNG(nullptr, &ib);
      ASSERT_NE(nullptr, raw);
      EXPECT_EQ(0, raw->delayed);
      EXPECT_EQ(libpng_colours(png, 2.2), pixel_colours(raw));
      _PagrixFreeRawImage(raw);
    }
  }
}

// The blend of RGBA data: alpha 0 takes the background exactly, alpha 255
// the gamma-corrected colour, other alphas a mix; over a body image the
// background is the body image's pattern, repeating with its size and
// shifted by the image's position.
TEST(ReReadPNG, BlendsOverTheBackgroundOrTheBodyImage) {
  pagrix_test::Widget w;
  GtkPagrix *html = w.html;
  html->screen_gamma = 2.2f;
  html->body_bg = 0x0C2238;  // 12, 34, 56 on the TrueColor server
  initAlphaChannels(html, TRUE);
  auto blend = [&](const std::vector<uint8_t> &rgba, int width, int x, int y, int no_owner) {
    PagrixRawImage in;
    memset(&in, 0, sizeof in);
    in.data = const_cast<guint8 *>(rgba.data());
    in.width = width;
    in.height = int(rgba.size() / 4) / width;
    in.transparent_index = -1;
    in.type = PagrixIMAGE_TYPE_PNG;
    in.color_class = 3;
    in.gamma = 0.45f;
    in.delayed = 1;
    PagrixRawImage *out = _PagrixReReadPNG(GTK_WIDGET(html), &in, x, y, no_owner);
    EXPECT_EQ(0, out->delayed);
    EXPECT_EQ(3, out->color_class);
    EXPECT_EQ(PagrixIMAGE_TYPE_PNG, out->type);
    std::string colours = pixel_colours(out);
    _PagrixFreeRawImage(out);
    return colours;
  };
  EXPECT_EQ(
      "12,34,56 255,0,0 82,82,82 4,15,28",
      blend({200, 200, 200, 0, 255, 0, 0, 255, 100, 100, 100, 255, 0, 0, 0, 128}, 4, 0, 0, 1));

  // A 2 x 2 body image of the colours A (index 0) and B (index 1).
  guint16 colours[6] = {1, 250, 2, 251, 3, 252};
  guint8 indices[4] = {0, 1, 1, 0};
  PagrixImageInfo info;
  memset(&info, 0, sizeof info);
  info.width = info.orig_width = 2;
  info.height = info.orig_height = 2;
  info.data = indices;
  info.color_count = 2;
  info.reds = colours;
  info.greens = colours + 2;
  info.blues = colours + 4;
  PagrixWidgetImage body;
  memset(&body, 0, sizeof body);
  body.info = &info;
  body.width = body.height = 2;
  html->body_image = &body;
  initAlphaChannels(html, FALSE);
  std::vector<uint8_t> clear(3 * 2 * 4, 0);
  const char *a = "1,2,3", *b = "250,251,252";
  // Shifted by one column: row 0 starts on the body's column 1.
  EXPECT_EQ(std::string(b) + " " + a + " " + b + " " + a + " " + b + " " + a,
            blend(clear, 3, 1, 0, 0));
  // The body image itself blends over the plain background.
  EXPECT_EQ("12,34,56 12,34,56 12,34,56 12,34,56 12,34,56 12,34,56", blend(clear, 3, 1, 0, 1));
  html->body_image = nullptr;
}

// A screen gamma that is not positive (libpng refuses to correct for it)
// reads the image as the default screen gamma does, as the blend does.
TEST(ReadPNG, ScreenGammaNotPositiveTakesTheDefault) {
  pagrix_test::Widget w;
  PngSpec s;
  s.width = 3;
  s.samples = {0, 100, 255};
  std::string png = pagrix_test::make_png(s);
  auto read = [&](float gamma) {
    w.html->screen_gamma = gamma;
    PagrixImageBuffer ib = buffer_of(png, "grey.png");
    PagrixRawImage *raw = _PagrixReadPNG(GTK_WIDGET(w.html), &ib);
    std::string colours = raw ? pixel_colours(raw) : "refused";
    _PagrixFreeRawImage(raw);
    return colours;
  };
  std::string usual = read(2.2f);
  ASSERT_NE("refused", usual);
  pagrix_test::DebugFile out;
  for (float gamma : {0.0f, -3.0f}) EXPECT_EQ(usual, read(gamma)) << gamma;
  EXPECT_EQ("", out.text());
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

// The samples libjpeg itself gives for a JPEG, without colour reduction:
// one grey or three RGB bytes a pixel.
std::vector<uint8_t> libjpeg_samples(const std::string &file, int *components) {
  struct jpeg_decompress_struct d;
  struct jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char *>(file.data()), file.size());
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  *components = d.output_components;
  size_t stride = size_t(d.output_width) * size_t(d.output_components);
  std::vector<uint8_t> out(stride * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out.data() + stride * d.output_scanline;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

// Grey and RGB JPEGs, baseline and progressive, with restart markers,
// with only an Exif marker, and of odd sizes, decode to libjpeg's own
// pixels within what reducing them to the colour limit allows: grey
// keeps its 256 levels, each pixel within one level of the ordered
// dither; colour is reduced to 256 colours with
// error diffusion, so a pixel may differ but the picture on average
// may not.
TEST(ReadJPEG, PixelsAreLibjpegsWithinTheColourReduction) {
  struct {
    const char *name;
    int width, height, components;
    bool progressive;
    int restart_rows;
    bool exif_only;
  } cases[] = {
      {"grey", 40, 30, 1, false, 0, false},
      {"RGB", 40, 30, 3, false, 0, false},
      {"progressive grey", 33, 21, 1, true, 0, false},
      {"progressive RGB", 33, 21, 3, true, 0, false},
      {"restart markers", 40, 40, 3, false, 1, false},
      {"Exif only", 24, 16, 3, false, 0, true},
      {"1 x 1", 1, 1, 3, false, 0, false},
      {"1 x 10000", 1, 10000, 1, false, 0, false},
      {"17 x 3", 17, 3, 3, false, 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string jpeg = pagrix_test::make_jpeg(c.width, c.height, c.components,
                                              gradient(c.width, c.height, c.components), 90,
                                              c.progressive, c.restart_rows, c.exif_only);
    int components = 0;
    std::vector<uint8_t> want = libjpeg_samples(jpeg, &components);
    ASSERT_EQ(c.components, components);
    PagrixImageBuffer ib = buffer_of(jpeg, "photo.jpg");
    PagrixRawImage *raw = _PagrixreadJPEG(nullptr, &ib);
    ASSERT_NE(nullptr, raw);
    ASSERT_EQ(c.width, raw->width);
    ASSERT_EQ(c.height, raw->height);
    EXPECT_EQ(c.components == 1 ? 1 : 3, raw->color_class);
    long total = 0;
    int worst = 0;
    size_t n = size_t(c.width) * size_t(c.height);
    for (size_t i = 0; i < n; i++) {
      ASSERT_LT(raw->data[i], raw->cmap_size) << i;
      const GdkColor &got = raw->cmap[raw->data[i]];
      const guint16 rgb[3] = {got.red, got.green, got.blue};
      for (int k = 0; k < 3; k++) {
        int d =
            abs(int(rgb[k]) - int(want[i * size_t(components) + size_t(components == 1 ? 0 : k)]));
        total += d;
        worst = std::max(worst, d);
      }
    }
    if (c.components == 1) {
      EXPECT_LE(worst, 1);
    }
    EXPECT_LE(double(total) / double(3 * n), 4.0) << "worst " << worst;
    _PagrixFreeRawImage(raw);
  }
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

// The most memory the process has held, in kilobytes.
long peak_kilobytes() {
  struct rusage use;
  getrusage(RUSAGE_SELF, &use);
  return use.ru_maxrss;
}

// The JPEG with the size its frame header declares set to width x height.
std::string with_declared_size(std::string jpeg, int width, int height) {
  size_t at = jpeg.find("\xFF\xC0");
  if (at == std::string::npos) at = jpeg.find("\xFF\xC2");
  EXPECT_NE(std::string::npos, at);
  if (at == std::string::npos) return jpeg;
  jpeg[at + 5] = char(height >> 8), jpeg[at + 6] = char(height & 0xFF);
  jpeg[at + 7] = char(width >> 8), jpeg[at + 8] = char(width & 0xFF);
  return jpeg;
}

// A file of a few hundred bytes whose header declares a picture of
// millions of pixels holds far too little data for them: it is refused
// before the picture is made. A large picture whose data is there, even
// one as plain as can be, is read.
TEST(ReadJPEG, ADeclaredSizeTheDataCannotHoldIsRefused) {
  const std::vector<uint8_t> flat(size_t(1024) * 1024 * 3, 200);
  struct {
    const char *name;
    std::string file;
    bool read;
  } cases[] = {
      {"16 x 16 declaring 4096 x 4096",
       with_declared_size(pagrix_test::make_jpeg(16, 16, 3, gradient(16, 16, 3)), 4096, 4096),
       false},
      {"progressive 16 x 16 declaring 4096 x 4096",
       with_declared_size(pagrix_test::make_jpeg(16, 16, 3, gradient(16, 16, 3), 90, true), 4096,
                          4096),
       false},
      {"plain 1024 x 1024", pagrix_test::make_jpeg(1024, 1024, 3, flat), true},
      {"plain progressive 1024 x 1024", pagrix_test::make_jpeg(1024, 1024, 3, flat, 90, true),
       true},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    PagrixImageBuffer ib = buffer_of(c.file, "declared.jpg");
    const long before = peak_kilobytes();
    PagrixRawImage *raw = _PagrixreadJPEG(nullptr, &ib);
    if (!c.read) {
      EXPECT_EQ(nullptr, raw);
      EXPECT_LT(peak_kilobytes() - before, 16 * 1024);
    } else {
      ASSERT_NE(nullptr, raw);
      EXPECT_EQ(1024, raw->width);
      EXPECT_EQ(1024, raw->height);
    }
    _PagrixFreeRawImage(raw);
  }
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

// "None", "mask" and "background" in any case are the transparent colour
// (the last of them names the index) and take the widget's background
// colour, or the configured background pixel's when a process-wide
// configuration asks for it.
TEST(ReadXPM, TransparentColourTakesTheBackground) {
  pagrix_test::Widget w;
  w.html->style_bg = 0x102030;
  std::string xpm = pagrix_test::make_xpm(3, 1, {"NONE", "red", "Mask"}, {0, 1, 2});
  PagrixImageBuffer ib = buffer_of(xpm, "clear.xpm");
  PagrixRawImage *raw = _PagrixReadXPM(GTK_WIDGET(w.html), &ib);
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(2, raw->transparent_index);
  EXPECT_EQ("16,32,48 255,0,0 16,32,48", pixel_colours(raw));
  _PagrixFreeRawImage(raw);

  PagrixImageConfig cfg;
  memset(&cfg, 0, sizeof cfg);
  cfg.flags = 0x20;
  cfg.background_pixel = 0x405060;
  _PAGRIXIMAGE_CFG = &cfg;
  xpm = pagrix_test::make_xpm(2, 1, {"Background", "#808080"}, {1, 0});
  ib = buffer_of(xpm, "clear.xpm");
  raw = _PagrixReadXPM(GTK_WIDGET(w.html), &ib);
  _PAGRIXIMAGE_CFG = nullptr;
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(0, raw->transparent_index);
  EXPECT_EQ("128,128,128 64,80,96", pixel_colours(raw));
  EXPECT_EQ(2, raw->color_class);
  _PagrixFreeRawImage(raw);
}

// Every pixel of a transparent colour is transparent, also when the file
// names several such colours: their pixels all take the transparent index,
// however many characters a pixel has.
TEST(ReadXPM, EveryTransparentColourIsTransparent) {
  std::vector<std::string> colours = {"None", "#FF0000", "none", "#00FF00"};
  for (int extra = 0; extra < 2; extra++) {
    // With more colours than one character can name, two characters a pixel.
    std::vector<std::string> table = colours;
    if (extra)
      for (int i = 0; i < 100; i++)
        table.push_back("#0000" + std::string(i < 10 ? "0" : "") + std::to_string(i % 100));
    SCOPED_TRACE(std::to_string(table.size()) + " colours");
    std::string xpm = pagrix_test::make_xpm(4, 2, table, {0, 1, 2, 3, 2, 2, 0, 1});
    PagrixImageBuffer ib = buffer_of(xpm, "clear.xpm");
    PagrixRawImage *raw = _PagrixReadXPM(nullptr, &ib);
    ASSERT_NE(nullptr, raw);
    ASSERT_EQ(2, raw->transparent_index);
    const guint8 want[8] = {2, 1, 2, 3, 2, 2, 2, 1};
    EXPECT_EQ(0, memcmp(want, raw->data, 8));
    _PagrixFreeRawImage(raw);
  }
}

TEST(ReadXPM, BrokenTextWarns) {
  pagrix_test::DebugFile out;
  std::string bad = "/* XPM */\nstatic char *x[] = {\"2 2 1\"};";
  PagrixImageBuffer ib = buffer_of(bad, "bad.xpm");
  EXPECT_EQ(nullptr, _PagrixReadXPM(nullptr, &ib));
  EXPECT_NE(std::string::npos, out.text().find("libXpm failed on image bad.xpm:\n    "));
}

}  // namespace
