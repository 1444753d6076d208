// The image records and the built-in loader without a widget: sizes and
// freeing, type detection, the colour census and compaction, and reading
// only regular files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "debug-file.h"
#include "image-fixtures.h"
#include "images-private.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"

namespace {

using pagrix_test::GifFrame;
using pagrix_test::TempDir;

PagrixImageInfo *new_info(int width, int height, int colours, bool clip, guint32 options) {
  auto *info =
      static_cast<PagrixImageInfo *>(__wzl_calloc(1, sizeof(PagrixImageInfo), __FILE__, __LINE__));
  info->url = __wzl_strdup("frame.gif", __FILE__, __LINE__);
  info->width = guint16(width);
  info->height = guint16(height);
  info->data = static_cast<guint8 *>(__wzl_calloc(size_t(width * height), 1, __FILE__, __LINE__));
  info->color_count = guint32(colours);
  info->options = options;
  if (clip) {
    info->options |= PagrixIMAGE_HAS_CLIP;
    info->clip = static_cast<guint8 *>(
        __wzl_calloc(size_t(height * ((width + 7) / 8)), 1, __FILE__, __LINE__));
  }
  // One block for the three arrays, or three blocks.
  if (options & PagrixIMAGE_ONE_COLOR_BLOCK) {
    info->reds = static_cast<guint16 *>(__wzl_calloc(size_t(3 * colours), 2, __FILE__, __LINE__));
    info->greens = info->reds + colours;
    info->blues = info->reds + 2 * colours;
  } else {
    info->reds = static_cast<guint16 *>(__wzl_calloc(size_t(colours), 2, __FILE__, __LINE__));
    info->greens = static_cast<guint16 *>(__wzl_calloc(size_t(colours), 2, __FILE__, __LINE__));
    info->blues = static_cast<guint16 *>(__wzl_calloc(size_t(colours), 2, __FILE__, __LINE__));
  }
  return info;
}

TEST(ImageRecords, SizeOfAChain) {
  PagrixImageInfo *info = new_info(10, 3, 4, true, PagrixIMAGE_ONE_COLOR_BLOCK);
  EXPECT_EQ(int(sizeof(PagrixImageInfo)) + 30 + 3 * 2 + 24, PagrixImageGetImageInfoSize(info));
  info->next_frame = new_info(2, 2, 1, false, PagrixIMAGE_ONE_COLOR_BLOCK);
  EXPECT_EQ(2 * int(sizeof(PagrixImageInfo)) + 30 + 6 + 24 + 4 + 6,
            PagrixImageGetImageInfoSize(info));
  EXPECT_EQ(0, PagrixImageGetImageInfoSize(nullptr));
  // One colour block is released once, three blocks three times: a wrong
  // count frees a pointer into a block, which the allocator refuses.
  _PagrixFreeImageInfo(nullptr, info);
  _PagrixFreeImageInfo(nullptr, new_info(3, 3, 5, false, 0));
}

TEST(ImageRecords, SharedFrameKeepsItsDataAndLosesItsUrl) {
  PagrixImageInfo *info =
      new_info(2, 2, 2, false, PagrixIMAGE_SHARED | PagrixIMAGE_ONE_COLOR_BLOCK);
  info->data[3] = 7;
  _PagrixFreeImageInfo(nullptr, info);
  EXPECT_EQ(nullptr, info->url);
  EXPECT_EQ(7, info->data[3]);
  info->options &= ~guint32(PagrixIMAGE_SHARED);
  _PagrixFreeImageInfo(nullptr, info);
}

TEST(ImageRecords, PublicFreeChecksItsArguments) {
  pagrix_test::DebugFile out;
  PagrixImageFreeImageInfo(nullptr, nullptr);
  EXPECT_NE(std::string::npos, out.text().find("NULL parent passed to PagrixImageFreeImageInfo."));
  EXPECT_EQ(1, PagrixImageJPEGSupported() + PagrixImagePNGSupported() - PagrixImageGZFSupported());
}

TEST(ImageLoader, TypesByFirstBytes) {
  GifFrame f;
  f.width = f.height = 1;
  f.pixels = {0};
  std::string gif = pagrix_test::make_gif(1, 1, {{0, 0, 0}, {1, 1, 1}}, {f});
  std::string gzf = pagrix_test::make_gif(1, 1, {{0, 0, 0}, {1, 1, 1}}, {f, f}, 2, true);
  struct {
    std::string data;
    int type;
  } cases[] = {
      {gif, PagrixIMAGE_TYPE_GIF},
      {gzf, PagrixIMAGE_TYPE_GZF_ANIM_LOOP},
      {std::string("GZF87a\1\0\1\0\x80\0", 12), PagrixIMAGE_TYPE_UNKNOWN},
      {std::string("GIF87a\1\0\1\0\x80\0", 12), PagrixIMAGE_TYPE_UNKNOWN},
      {"eX!flg....", PagrixIMAGE_TYPE_FLG},
      {std::string("\xFF\xD8\xFF\xE0", 4), PagrixIMAGE_TYPE_JPEG},
      {std::string("\x89PNG\r\n\x1A\n", 8), PagrixIMAGE_TYPE_PNG},
      {std::string("\x89PNG\r\n\x1A", 7), PagrixIMAGE_TYPE_UNKNOWN},
      {"/* XPM */\nstatic", PagrixIMAGE_TYPE_XPM},
      {"/* not XPM */", PagrixIMAGE_TYPE_XBM},
      {"#define x_width 8", PagrixIMAGE_TYPE_XBM},
      {"G", PagrixIMAGE_TYPE_UNKNOWN},
      {"plain text", PagrixIMAGE_TYPE_UNKNOWN},
  };
  for (auto &c : cases)
    EXPECT_EQ(c.type,
              PagrixImageGetType(const_cast<char *>("x"),
                                 reinterpret_cast<unsigned char *>(&c.data[0]), int(c.data.size())))
        << c.data.substr(0, 9);
  EXPECT_EQ(0, PagrixImageGetType(nullptr, nullptr, 0));
}

TEST(ImageLoader, MemoryBufferOfSizeZeroIsReadAsAFile) {
  TempDir dir;
  std::string xpm = pagrix_test::make_xpm(1, 1, {"red"}, {0});
  std::string path = dir.file("red.xpm", xpm);
  EXPECT_EQ(PagrixIMAGE_TYPE_XPM,
            PagrixImageGetType(const_cast<char *>(path.c_str()),
                               reinterpret_cast<unsigned char *>(const_cast<char *>("GIF")), 0));
  PagrixImageInfo *info =
      PagrixImageDefaultProc(nullptr, const_cast<char *>(path.c_str()), nullptr, 0);
  ASSERT_NE(nullptr, info);
  EXPECT_EQ(PagrixIMAGE_TYPE_XPM, info->type);
  EXPECT_STREQ(path.c_str(), info->url);
  EXPECT_EQ(255, info->reds[0]);
  _PagrixFreeImageInfo(nullptr, info);
}

TEST(ImageLoader, CompactsColoursInOrderOfFirstUse) {
  std::string xpm = pagrix_test::make_xpm(
      4, 1,
      {"#000000", "#010101", "#020202", "#030303", "#040404", "#050505", "#060606", "#070707"},
      {7, 3, 7, 0});
  PagrixImageInfo *info =
      PagrixImageDefaultProc(nullptr, const_cast<char *>("c.xpm"),
                             reinterpret_cast<unsigned char *>(&xpm[0]), int(xpm.size()));
  ASSERT_NE(nullptr, info);
  const guint8 want[4] = {0, 1, 0, 2};
  EXPECT_EQ(0, memcmp(want, info->data, 4));
  ASSERT_EQ(3u, info->color_count);
  EXPECT_EQ(7, info->reds[0]);
  EXPECT_EQ(3, info->reds[1]);
  EXPECT_EQ(0, info->reds[2]);
  EXPECT_EQ(0x34u, info->options);
  _PagrixFreeImageInfo(nullptr, info);
}

TEST(ImageLoader, UnusedTransparentColourMakesAnOpaqueImage) {
  PAGRIXIMAGEGIFZCMD_PLUGIN = const_cast<char *>("gzip -d");
  for (bool used : {false, true}) {
    GifFrame f;
    f.width = 9;
    f.height = 2;
    f.pixels = std::vector<uint8_t>(18, 1);
    if (used) f.pixels[10] = 2;
    f.transparent = 2;
    std::string gif =
        pagrix_test::make_gif(9, 2, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {f});
    PagrixImageInfo *info =
        PagrixImageDefaultProc(nullptr, const_cast<char *>("t.gif"),
                               reinterpret_cast<unsigned char *>(&gif[0]), int(gif.size()));
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(PagrixIMAGE_TYPE_GIF, info->type);
    if (!used) {
      EXPECT_EQ(-1, info->transparent_index);
      EXPECT_EQ(nullptr, info->clip);
      EXPECT_EQ(0, info->transparency);
    } else {
      EXPECT_EQ(1, info->transparent_index) << "renumbered with the colours";
      ASSERT_NE(nullptr, info->clip);
      const guint8 clip[4] = {0xFF, 0x01, 0xFD, 0x01};  // rows of 9 pixels
      EXPECT_EQ(0, memcmp(clip, info->clip, 4));
    }
    _PagrixFreeImageInfo(nullptr, info);
  }
  PAGRIXIMAGEGIFZCMD_PLUGIN = nullptr;
}

// Loads a GIF 16 pixels wide whose sixteen colours are light greys but for
// the transparent one, black (no widget: no colormap to ask for a
// substituted background either), under an image config of flags whose
// colour limit forces a reduction.
PagrixImageInfo *load_reduced_greys(guint32 flags, int limit, int transparent,
                                    const std::vector<uint8_t> &pixels) {
  PAGRIXIMAGEGIFZCMD_PLUGIN = const_cast<char *>("gzip -d");
  PagrixImageConfig cfg;
  memset(&cfg, 0, sizeof cfg);
  cfg.flags = flags;
  cfg.color_count = limit;
  _PAGRIXIMAGE_CFG = &cfg;
  std::vector<pagrix_test::Rgb> pal;
  for (int i = 0; i < 16; i++) {
    uint8_t v = uint8_t(i == transparent ? 0 : 100 + i * 10);
    pal.push_back({v, v, v});
  }
  GifFrame f;
  f.width = 16;
  f.height = int(pixels.size() / 16);
  f.pixels = pixels;
  f.transparent = transparent;
  std::string gif = pagrix_test::make_gif(f.width, f.height, pal, {f});
  PagrixImageInfo *info =
      PagrixImageDefaultProc(nullptr, const_cast<char *>("r.gif"),
                             reinterpret_cast<unsigned char *>(&gif[0]), int(gif.size()));
  _PAGRIXIMAGE_CFG = nullptr;
  PAGRIXIMAGEGIFZCMD_PLUGIN = nullptr;
  return info;
}

// With background substitution, the transparent colour becomes the colour
// its pixels were reduced to; the other pixels keep their reduced colours.
TEST(ImageLoader, SubstitutedBackgroundKeepsTheOtherReducedColours) {
  // Four rows of the sixteen colours in order; colour 3 is transparent.
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 16; x++) pixels.push_back(uint8_t(x));
  PagrixImageInfo *info = load_reduced_greys(0x20, 8, 3, pixels);
  ASSERT_NE(nullptr, info);
  ASSERT_LE(info->color_count, 8u);
  EXPECT_EQ(nullptr, info->clip);
  for (int x = 0; x < 16; x++) {
    int shown = info->reds[info->data[x]];
    if (x == 3)
      EXPECT_EQ(info->transparent_index, info->data[x]);
    else
      EXPECT_GE(shown, 90) << "pixel " << x << " of grey " << 100 + x * 10;
  }
  _PagrixFreeImageInfo(nullptr, info);
}

// With a clip bitmap, reducing the colours keeps the transparent index on
// the colour the transparent pixels were reduced to, so that scaling, which
// rebuilds the clip bitmap from that index, still leaves them out; when
// the reduction puts the transparent colour in one box with opaque ones,
// the transparent pixels get an index of their own, so that the opaque
// ones stay shown. With every reduced colour in use by opaque pixels,
// that index is one colour more, which is never shown.
TEST(ImageLoader, ReducedTransparentImageKeepsItsClipWhenScaled) {
  // Row 0 uses the colours in order; rows 1 and 2, most of the image, are
  // colour 15. Black colour 15 transparent is kept apart by the reduction;
  // black colour 1 transparent shares a box with the darker greys.
  std::vector<uint8_t> pixels;
  for (int x = 0; x < 16; x++) pixels.push_back(uint8_t(x));
  pixels.resize(48, 15);
  struct {
    int transparent;
    guint32 colours;
    int x0, x1, rows, full;  // the scaled clip's clear pixels
  } cases[] = {{15, 4, 30, 32, 2, 2}, {1, 5, 2, 4, 2, 6}};
  for (const auto &k : cases) {
    SCOPED_TRACE("transparent colour " + std::to_string(k.transparent));
    PagrixImageInfo *info = load_reduced_greys(0x10, 4, k.transparent, pixels);
    ASSERT_NE(nullptr, info);
    ASSERT_LE(info->color_count, k.colours);
    ASSERT_NE(nullptr, info->clip);
    ASSERT_GE(info->transparent_index, 0);
    ASSERT_LT(info->transparent_index, int(info->color_count));
    EXPECT_EQ(info->transparent_index, info->data[k.transparent]);
    if (k.transparent == 15) {
      EXPECT_EQ(info->transparent_index, info->data[47]);
      EXPECT_EQ(0, info->reds[info->transparent_index]);
    } else {
      // Black was reduced to the colour of greys 100 to 160, which keep it.
      EXPECT_NE(info->transparent_index, info->data[0]);
      EXPECT_EQ(info->data[0], info->data[2]);
    }
    // Twice the size.
    scaleImage(info, 32, 6);
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 32; x++) {
        bool clear = y >= k.full || (y < k.rows && x >= k.x0 && x < k.x1);
        bool set = info->clip[y * 4 + x / 8] & (1 << (x % 8));
        EXPECT_EQ(!clear, set) << "pixel " << x << "," << y;
      }
    _PagrixFreeImageInfo(nullptr, info);
  }
}

// A GZF of a two-colour table (greys 10 and 20) whose four pixels use the
// indices 1, 3, 2 and 0; a graphic control names the transparent index
// when it is not -1.
std::string two_colour_gzf(int transparent) {
  std::string gif = pagrix_test::make_gif(4, 1, {{10, 10, 10}, {20, 20, 20}}, {}, -1, true);
  gif.pop_back();
  if (transparent >= 0) gif += std::string("!\xF9\x04\x01\0\0", 6) + char(transparent) + '\0';
  gif += std::string(",\0\0\0\0\4\0\1\0\0", 10);
  const uint8_t pixels[4] = {1, 3, 2, 0};
  uLongf n = 64;
  std::string z(64, '\0');
  compress(reinterpret_cast<Bytef *>(&z[0]), &n, pixels, 4);
  gif += char(2);
  gif += char(n);
  gif += z.substr(0, n);
  gif += std::string("\0;", 2);
  return gif;
}

TEST(ImageLoader, IndicesBeyondTheTableBecomeTheFirstColour) {
  pagrix_test::DebugFile out;
  // A two-colour table whose pixels use four indices.
  std::string gif = two_colour_gzf(-1);
  PagrixImageInfo *info =
      PagrixImageDefaultProc(nullptr, const_cast<char *>("x.gzf"),
                             reinterpret_cast<unsigned char *>(&gif[0]), int(gif.size()));
  ASSERT_NE(nullptr, info);
  EXPECT_NE(std::string::npos,
            out.text().find("Detected 4 colors in image while 2 have been specified! Recovering."));
  ASSERT_EQ(2u, info->color_count);
  EXPECT_EQ(20, info->reds[info->data[0]]);
  EXPECT_EQ(10, info->reds[info->data[1]]);
  EXPECT_EQ(10, info->reds[info->data[2]]);
  _PagrixFreeImageInfo(nullptr, info);
}

// A transparent index beyond the colour table still names the transparent
// pixels: they are masked out, while the other indices beyond the table
// take its first colour.
TEST(ImageLoader, TransparentIndexBeyondTheTableIsMasked) {
  pagrix_test::DebugFile out;
  // A two-colour table, index 3 transparent, pixels of four indices.
  std::string gif = two_colour_gzf(3);
  PagrixImageInfo *info =
      PagrixImageDefaultProc(nullptr, const_cast<char *>("x.gzf"),
                             reinterpret_cast<unsigned char *>(&gif[0]), int(gif.size()));
  ASSERT_NE(nullptr, info);
  ASSERT_NE(nullptr, info->clip);
  EXPECT_EQ(0x0D, info->clip[0]) << "only pixel 1 is transparent";
  EXPECT_EQ(info->transparent_index, info->data[1]);
  ASSERT_LT(info->transparent_index, int(info->color_count));
  EXPECT_EQ(20, info->reds[info->data[0]]);
  EXPECT_EQ(10, info->reds[info->data[2]]);
  EXPECT_EQ(10, info->reds[info->data[3]]);
  _PagrixFreeImageInfo(nullptr, info);
}

TEST(ImageLoader, ReadsOnlyRegularFiles) {
  TempDir dir;
  std::string fifo = dir.path() + "/pipe";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // Neither a FIFO nor a folder blocks or is read.
  EXPECT_EQ(nullptr, _PagrixImageFileToBuffer(fifo.c_str()));
  EXPECT_EQ(nullptr, _PagrixImageFileToBuffer(dir.path().c_str()));
  EXPECT_EQ(nullptr, _PagrixImageFileToBuffer((dir.path() + "/none").c_str()));
  EXPECT_EQ(nullptr, _PagrixImageFileToBuffer(dir.file("empty", "").c_str()));
  PagrixImageBuffer *ib = _PagrixImageFileToBuffer(dir.file("two", "ab").c_str());
  ASSERT_NE(nullptr, ib);
  EXPECT_EQ(2u, ib->size);
  EXPECT_EQ(1, ib->may_free);
  _PagrixFreeImageBuffer(ib);
  EXPECT_EQ(nullptr, PagrixImageDefaultProc(nullptr, nullptr, nullptr, 0));
}

}  // namespace
