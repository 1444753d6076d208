// The GIF-to-GZF converter and the FLG reader, without a widget: a GIF
// converted and read back gives the GIF's picture; cut or foreign input
// leaves no file behind; FLG frames are read as they stand and a cut file
// is refused.

#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "debug-file.h"
#include "image-buffer.h"
#include "image-fixtures.h"
#include "pagrix-images.h"

namespace {

using pagrix_test::flg_file;
using pagrix_test::flg_payload;
using pagrix_test::FlgFrame;
using pagrix_test::GifFrame;
using pagrix_test::Rgb;

using pagrix_test::buffer_of;

std::vector<uint8_t> read_indices(std::string data, int *type) {
  PagrixImageBuffer ib = buffer_of(data, "x");
  ib.type = _PagrixGetImageType(&ib);
  *type = ib.type;
  PagrixRawImage *raw = _PagrixReadGIF(nullptr, &ib);
  if (!raw) return {};
  std::vector<uint8_t> out(raw->data, raw->data + raw->width * raw->height);
  _PagrixFreeRawImage(raw);
  return out;
}

class GifToGzf : public ::testing::Test {
 protected:
  void SetUp() override { PAGRIXIMAGEGIFZCMD_PLUGIN = const_cast<char *>("gzip -d"); }
  void TearDown() override { PAGRIXIMAGEGIFZCMD_PLUGIN = nullptr; }
  // The converter uses the command the last GIF decode chose.
  void choose_command() {
    int type;
    read_indices(small_gif(), &type);
  }
  static std::string small_gif() {
    GifFrame f;
    f.width = f.height = 10;
    f.pixels.assign(100, 1);
    return pagrix_test::make_gif(10, 10, {{0, 0, 0}, {255, 0, 0}}, {f});
  }
  pagrix_test::TempDir dir;
};

TEST_F(GifToGzf, ConvertedFileReadsBackAsTheGif) {
  GifFrame a, b;
  a.width = 31, a.height = 17, b.width = 12, b.height = 9;
  b.x = 3, b.y = 2;
  for (int i = 0; i < 31 * 17; i++) a.pixels.push_back(uint8_t(i * 7 % 16));
  for (int i = 0; i < 12 * 9; i++) b.pixels.push_back(uint8_t(i % 3));
  a.interlace = true;
  a.delay = 10;
  b.dispose = 2;
  std::vector<Rgb> pal;
  for (int i = 0; i < 16; i++) pal.push_back(Rgb{uint8_t(i * 16), uint8_t(i), uint8_t(255 - i)});
  std::string gif = pagrix_test::make_gif(31, 17, pal, {a, b}, 3, false, true);
  std::string in = dir.file("anim.gif", gif), out = dir.path() + "/anim.gzf";
  choose_command();
  ASSERT_EQ(1, PagrixGIFtoGZF(in.c_str(), nullptr, 0, out.c_str()));
  std::string gzf = pagrix_test::read_file(out);
  ASSERT_EQ("GZF89a", gzf.substr(0, 6));
  // The loop extension and every frame stay.
  EXPECT_NE(std::string::npos, gzf.find("NETSCAPE2.0"));
  int gif_type, gzf_type;
  std::vector<uint8_t> expected = read_indices(gif, &gif_type);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, read_indices(gzf, &gzf_type));
  EXPECT_EQ(PagrixIMAGE_TYPE_GIF_ANIM_LOOP, gif_type);
  EXPECT_EQ(PagrixIMAGE_TYPE_GZF_ANIM_LOOP, gzf_type);
  // From memory it writes the same file.
  std::string again = dir.path() + "/again.gzf";
  ASSERT_EQ(1, PagrixGIFtoGZF(nullptr, reinterpret_cast<unsigned char *>(&gif[0]), int(gif.size()),
                              again.c_str()));
  EXPECT_EQ(gzf, pagrix_test::read_file(again));
}

// Data sub-blocks after an image's end code are part of its raster: the
// next image is converted after them.
TEST_F(GifToGzf, SubBlocksAfterTheEndCodeStayWithTheirImage) {
  GifFrame a = pagrix_test::frame_with_block_after_end({0, 1, 1, 0}), b;
  b.width = b.height = 2;
  b.pixels = {1, 0, 0, 1};
  std::string gif = pagrix_test::make_gif(2, 2, {{0, 0, 0}, {255, 0, 0}}, {a, b}, -1, false, true);
  std::string out = dir.path() + "/two.gzf";
  choose_command();
  ASSERT_EQ(1, PagrixGIFtoGZF(nullptr, reinterpret_cast<unsigned char *>(&gif[0]), int(gif.size()),
                              out.c_str()));
  std::string gzf = pagrix_test::read_file(out);
  PagrixImageBuffer ib = buffer_of(gzf, "two.gzf");
  EXPECT_EQ(PagrixIMAGE_TYPE_GZF_ANIM, _PagrixGetImageType(&ib));
}

TEST_F(GifToGzf, SingleColourImageIsOneSubBlock) {
  std::string gif = small_gif(), out = dir.path() + "/one.gzf";
  choose_command();
  ASSERT_EQ(1, PagrixGIFtoGZF(dir.file("one.gif", gif).c_str(), nullptr, 0, out.c_str()));
  std::string gzf = pagrix_test::read_file(out);
  // Header, 2-entry table, ',', descriptor; then code size, one sub-block
  // holding the whole zlib stream, the empty sub-block and the trailer.
  size_t image = 6 + 7 + 6 + 1 + 9;
  ASSERT_GT(gzf.size(), image + 3);
  EXPECT_EQ(2, gzf[image]);
  size_t n = guint8(gzf[image + 1]);
  ASSERT_EQ(gzf.size(), image + 2 + n + 2);
  EXPECT_EQ('\0', gzf[image + 2 + n]);
  EXPECT_EQ(';', gzf.back());
  std::vector<uint8_t> inflated(101);
  uLongf size = 101;
  ASSERT_EQ(Z_OK, uncompress(inflated.data(), &size,
                             reinterpret_cast<const Bytef *>(gzf.data() + image + 2), n));
  EXPECT_EQ(100u, size);
}

TEST_F(GifToGzf, LargeImageIsCutInto254ByteBlocks) {
  GifFrame f;
  f.width = f.height = 64;
  guint32 x = 1;
  for (int i = 0; i < 64 * 64; i++) {
    x = x * 1103515245u + 12345u;
    f.pixels.push_back(uint8_t(x >> 23));
  }
  std::vector<Rgb> pal(256);
  std::string out = dir.path() + "/big.gzf";
  choose_command();
  ASSERT_EQ(
      1, PagrixGIFtoGZF(
             dir.file("big.gif", pagrix_test::make_gif(64, 64, pal, {f}, -1, false, true)).c_str(),
             nullptr, 0, out.c_str()));
  std::string gzf = pagrix_test::read_file(out);
  size_t pos = 6 + 7 + 768 + 1 + 9 + 1;
  int full = 0;
  while (guint8(gzf[pos]) == 254) {
    full++;
    pos += 255;
  }
  EXPECT_GT(full, 10);
  EXPECT_LT(guint8(gzf[pos]), 254);
}

TEST_F(GifToGzf, CutOrForeignInputLeavesNoFile) {
  std::string gif = small_gif();
  std::string cut = gif.substr(0, gif.size() - 4);
  std::string out = dir.path() + "/out.gzf";
  choose_command();
  {
    pagrix_test::DebugFile log;
    EXPECT_EQ(0, PagrixGIFtoGZF(dir.file("cut.gif", cut).c_str(), nullptr, 0, out.c_str()));
    EXPECT_NE(std::string::npos,
              log.text().find("is a corrupt GIF file.\n    Cannot convert to GZF format."));
  }
  std::string gzf_in = gif;
  gzf_in.replace(0, 3, "GZF");
  EXPECT_EQ(0, PagrixGIFtoGZF(dir.file("in.gzf", gzf_in).c_str(), nullptr, 0, out.c_str()));
  EXPECT_EQ(0, PagrixGIFtoGZF(nullptr, nullptr, 5, out.c_str()));
  EXPECT_EQ(0, PagrixGIFtoGZF(nullptr, nullptr, 0, out.c_str()));
  // Nothing under the target's name, and no temporary file left beside it.
  EXPECT_FALSE(g_file_test(out.c_str(), G_FILE_TEST_EXISTS));
  GDir *d = g_dir_open(dir.path().c_str(), 0, nullptr);
  int entries = 0;
  while (g_dir_read_name(d)) entries++;
  g_dir_close(d);
  EXPECT_EQ(2, entries);  // cut.gif, in.gzf
  // A failed conversion keeps an earlier file of the target's name.
  std::string kept = dir.file("kept.gzf", "earlier");
  EXPECT_EQ(0, PagrixGIFtoGZF(dir.file("cut2.gif", cut).c_str(), nullptr, 0, kept.c_str()));
  EXPECT_EQ("earlier", pagrix_test::read_file(kept));
}

TEST_F(GifToGzf, RefusesToOverwriteItsInput) {
  std::string gif = small_gif(), in = dir.file("self.gif", gif);
  choose_command();
  pagrix_test::DebugFile log;
  EXPECT_EQ(0, PagrixGIFtoGZF(in.c_str(), nullptr, 0, in.c_str()));
  EXPECT_EQ(gif, pagrix_test::read_file(in));
  EXPECT_NE(std::string::npos, log.text().find("is the input file"));
}

/* ----------------------------------------------------------------- FLG */

PagrixImageInfo *read_flg(std::string data) {
  PagrixImageBuffer ib = buffer_of(data, "movie.flg");
  return _PagrixReadFLG(nullptr, &ib);
}

TEST(ReadFLG, FramesAsTheyStand) {
  FlgFrame a{3, 2}, b{2, 2}, c{4, 1};
  a.colors = 255;
  b.transparency = 1;  // no transparent index: no clip bitmap in the file
  c.transparent = 1;
  c.transparency = 1;
  c.x = 5;
  std::string payload = flg_payload({a, b, c}, 4);
  for (int compression : {0, 1, 2}) {
    SCOPED_TRACE(compression);
    PagrixImageInfo *first = read_flg(flg_file(payload, compression));
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("movie.flg", first->url);
    EXPECT_EQ(256u, first->color_count);
    EXPECT_EQ(3, first->frame_count);
    EXPECT_EQ(4, first->loop_count);
    PagrixImageInfo *second = first->next_frame, *third = second->next_frame;
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(nullptr, second->clip);
    EXPECT_NE(nullptr, third->clip);
    EXPECT_TRUE(third->options & PagrixIMAGE_HAS_CLIP);
    EXPECT_EQ(5, third->x);
    EXPECT_EQ(1, third->frame_count);
    EXPECT_EQ(PagrixIMAGE_TYPE_FLG, third->type);
    _PagrixFreeImageInfo(nullptr, first);
  }
}

// The indices of a frame pick among the colours it is drawn with: its own
// (two here), or the first frame's for a frame without colours. Indices
// beyond them would pick pixel values past the allocated ones; they take
// the first colour.
TEST(ReadFLG, IndicesBeyondTheColoursTakeTheFirst) {
  FlgFrame a{3, 2}, b{2, 2};
  b.colors = 0;
  std::string payload = flg_payload({a, b}, 0);
  // The frames' indices: 17 bytes of file header, 28 of the first frame's
  // header and its 2 x 3 x 2 bytes of colours; then its 6 indices, the
  // separator, the second frame's header.
  const size_t first_data = 17 + 28 + 12, second_data = first_data + 6 + 1 + 28;
  const uint8_t first_indices[6] = {0, 1, 2, 200, 1, 255};
  for (size_t i = 0; i < 6; i++) payload[first_data + i] = char(first_indices[i]);
  payload[second_data + 1] = char(2);
  payload[second_data + 2] = char(1);
  payload[second_data + 3] = char(9);
  PagrixImageInfo *first = read_flg(flg_file(payload, 1));
  ASSERT_NE(nullptr, first);
  PagrixImageInfo *second = first->next_frame;
  ASSERT_NE(nullptr, second);
  ASSERT_EQ(2u, first->color_count);
  EXPECT_EQ(0u, second->color_count);
  const uint8_t want_first[6] = {0, 1, 0, 0, 1, 0}, want_second[4] = {0, 0, 1, 0};
  for (int i = 0; i < 6; i++) EXPECT_EQ(want_first[i], first->data[i]) << i;
  for (int i = 0; i < 4; i++) EXPECT_EQ(want_second[i], second->data[i]) << i;
  _PagrixFreeImageInfo(nullptr, first);
}

TEST(ReadFLG, RefusesCutAndBadFiles) {
  FlgFrame a{3, 2};
  a.transparency = 2;
  std::string payload = flg_payload({a}, 0);
  std::string plain = flg_file(payload, 0);
  PagrixImageInfo *whole = read_flg(plain);
  ASSERT_NE(nullptr, whole);
  EXPECT_NEAR(0.45455, whole->gamma, 1e-5);
  _PagrixFreeImageInfo(nullptr, whole);
  for (size_t cut = 8; cut < plain.size() - 1; cut += 3)
    EXPECT_EQ(nullptr, read_flg(plain.substr(0, cut))) << cut;
  FlgFrame zero{0, 4};
  EXPECT_EQ(nullptr, read_flg(flg_file(flg_payload({zero}, 0), 0)));
  pagrix_test::DebugFile log;
  EXPECT_EQ(nullptr, read_flg(flg_file(payload, 1, 1)));
  EXPECT_NE(std::string::npos, log.text().find("bytes returned while"));
  std::string corrupt = flg_file(payload, 1);
  corrupt[14] ^= 0x55;
  EXPECT_EQ(nullptr, read_flg(corrupt));
  EXPECT_NE(std::string::npos, log.text().find("uncompress failed"));
}

}  // namespace
