// The progressive decoders without a widget: every image fed whole, in
// 1-byte pieces and in random pieces (with rounds of no data) gives the
// same picture, and rows once shown never change but to their final
// content; images whose data ends early keep what arrived.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "debug-file.h"
#include "image-buffer.h"
#include "image-fixtures.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"
#include "pagrix-plc.h"
#include "plc-feeder.h"
#include "test-support.h"

namespace {

using pagrix_test::Decoded;
using pagrix_test::GifFrame;
using pagrix_test::Pieces;
using pagrix_test::Rgb;

std::vector<uint8_t> pattern(int width, int height, int colours) {
  std::vector<uint8_t> px(size_t(width) * size_t(height));
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      px[size_t(y * width + x)] = uint8_t((x / 3 + y * 7 + x * y) % colours);
  return px;
}

// Rows of bytes zlib cannot shrink, each row its own.
std::vector<uint8_t> noise(int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> px(size_t(width) * size_t(height));
  for (auto &p : px) p = uint8_t(rng());
  return px;
}

std::vector<Rgb> palette(int n) {
  std::vector<Rgb> p;
  for (int i = 0; i < n; i++) p.push_back(Rgb{uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7)});
  return p;
}

std::string gif(int width, int height, int colours, bool interlace, bool gzf, bool lzw = false) {
  GifFrame f;
  f.width = width;
  f.height = height;
  f.pixels = pattern(width, height, colours);
  f.interlace = interlace;
  return pagrix_test::make_gif(width, height, palette(colours), {f}, -1, gzf, lzw);
}

// An XBM of the pattern's low bit: set bits where the index is odd.
std::string xbm(int width, int height, std::vector<uint8_t> *indices) {
  std::vector<uint8_t> px = pattern(width, height, 2);
  std::string out = "#define t_width " + std::to_string(width) + "\n#define t_height " +
                    std::to_string(height) + "\n#define t_x_hot 1\nstatic char t_bits[] = {\n";
  int row_bytes = (width + 7) / 8, count = 0;
  indices->clear();
  for (int y = 0; y < height; y++)
    for (int b = 0; b < row_bytes; b++) {
      unsigned v = 0;
      for (int bit = 0; bit < 8; bit++) {
        int x = b * 8 + bit;
        if (x < width && px[size_t(y * width + x)]) v |= 1u << bit;
      }
      char hex[8];
      snprintf(hex, sizeof hex, "0x%02x", v);
      out += hex;
      bool last = y == height - 1 && b == row_bytes - 1;
      out += last ? "};\n" : ++count % 12 == 0 ? ",\n" : ", ";
    }
  for (uint8_t p : px) indices->push_back(p ? 0 : 1);
  return out;
}

struct Case {
  const char *name;
  std::string file;
  int width, height;
  std::vector<uint8_t> expected;  // file indices, rows top to bottom
  bool interlaced;
};

std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"GIF", gif(37, 23, 4, false, false), 37, 23, pattern(37, 23, 4), false});
  c.push_back(
      {"GIF interlaced", gif(40, 41, 16, true, false, true), 40, 41, pattern(40, 41, 16), true});
  c.push_back({"GZF", gif(64, 50, 256, false, true), 64, 50, pattern(64, 50, 256), false});
  c.push_back({"GZF interlaced", gif(33, 20, 8, true, true), 33, 20, pattern(33, 20, 8), true});
  std::vector<uint8_t> bits;
  std::string text = xbm(37, 20, &bits);
  c.push_back({"XBM", text, 37, 20, bits, false});
  text = xbm(10, 3, &bits);
  c.push_back({"XBM 10 wide", text, 10, 3, bits, false});
  return c;
}

class Progressive : public ::testing::Test {
 protected:
  void SetUp() override { PAGRIXIMAGEGIFZCMD_PLUGIN = const_cast<char *>("gzip -d"); }
  void TearDown() override { PAGRIXIMAGEGIFZCMD_PLUGIN = nullptr; }
};

TEST_F(Progressive, EveryScheduleGivesTheSamePicture) {
  for (const Case &c : cases()) {
    for (Pieces p : {Pieces::Whole, Pieces::OneByte, Pieces::Random}) {
      for (unsigned seed : {1u, 2u, 3u}) {
        if (p != Pieces::Random && seed > 1) continue;
        SCOPED_TRACE(std::string(c.name) + " " + pagrix_test::pieces_name(p) + " seed " +
                     std::to_string(seed));
        Decoded d = pagrix_test::decode(c.file, p, seed);
        EXPECT_EQ(PLC_COMPLETE, d.status);
        ASSERT_EQ(c.width, d.width);
        ASSERT_EQ(c.height, d.height);
        ASSERT_EQ(c.expected, d.image);
        // Every row was shown, and a row of an image that is not
        // interlaced showed only its final content.
        ASSERT_EQ(size_t(c.height), d.shown.size());
        for (int r = 0; r < c.height; r++) {
          std::string final_row(c.expected.begin() + r * c.width,
                                c.expected.begin() + (r + 1) * c.width);
          EXPECT_EQ(1u, d.shown[size_t(r)].count(final_row)) << "row " << r;
          if (!c.interlaced) {
            EXPECT_EQ(1u, d.shown[size_t(r)].size()) << "row " << r;
          }
        }
      }
    }
  }
}

using NamedFile = std::pair<std::string, std::string>;

// The files of the table shorter than limit, with a baseline and a
// progressive JPEG.
std::vector<NamedFile> named_files(size_t limit) {
  std::vector<NamedFile> files;
  for (const Case &c : cases())
    if (c.file.size() < limit) files.push_back({c.name, c.file});
  std::vector<uint8_t> samples;
  for (int i = 0; i < 16 * 12; i++)
    samples.insert(samples.end(), {uint8_t(i * 5), uint8_t(i * 3), uint8_t(255 - i)});
  files.push_back({"JPEG", pagrix_test::make_jpeg(16, 12, 3, samples, 80, false)});
  files.push_back({"JPEG progressive", pagrix_test::make_jpeg(16, 12, 3, samples, 80, true)});
  return files;
}

// Whether a load ended complete with the picture and colours of want.
::testing::AssertionResult same_picture(const Decoded &want, const Decoded &got) {
  if (got.status != PLC_COMPLETE) return ::testing::AssertionFailure() << "status " << got.status;
  if (got.width != want.width || got.height != want.height || got.image != want.image)
    return ::testing::AssertionFailure() << "other indices";
  if (got.cmap.size() != want.cmap.size())
    return ::testing::AssertionFailure() << got.cmap.size() << " colours";
  for (size_t i = 0; i < got.cmap.size(); i++)
    if (got.cmap[i].red != want.cmap[i].red || got.cmap[i].green != want.cmap[i].green ||
        got.cmap[i].blue != want.cmap[i].blue)
      return ::testing::AssertionFailure() << "colour " << i;
  return ::testing::AssertionSuccess();
}

// A JPEG of many kilobytes, delivered in reads as large as the buffers
// allow: libjpeg keeps the bytes of an unfinished block across reads, so
// its buffer grows under it. Full reads, small pieces and smaller buffers
// all end with the same picture.
TEST_F(Progressive, LargeJpegLoadsAlikeInFullReadsAndInPieces) {
  int w = 200, h = 150;
  std::vector<uint8_t> samples;
  std::mt19937 rng(3);
  for (int i = 0; i < w * h; i++)
    samples.insert(samples.end(), {uint8_t(rng()), uint8_t(i), uint8_t(i / 7)});
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    std::string file = pagrix_test::make_jpeg(w, h, 3, samples, 90, progressive);
    ASSERT_GT(file.size(), 8192u);
    Decoded whole = pagrix_test::decode(file, Pieces::Whole);
    ASSERT_EQ(PLC_COMPLETE, whole.status);
    ASSERT_EQ(size_t(w * h), whole.image.size());
    EXPECT_TRUE(same_picture(whole, pagrix_test::decode(file, Pieces::Random)));
    EXPECT_TRUE(same_picture(whole, pagrix_test::decode(file, Pieces::Whole, 7, nullptr, 3, 700)));
  }
}

// An application that makes the buffers smaller in the middle of a file
// (answering a read with a resize) is asked again for the bytes it had
// delivered but were not read yet: the picture is the whole file's.
TEST_F(Progressive, BuffersMadeSmallerMidFileLoseNothing) {
  for (const NamedFile &f : named_files(size_t(-1))) {
    Decoded whole = pagrix_test::decode(f.second, Pieces::Whole);
    ASSERT_EQ(PLC_COMPLETE, whole.status) << f.first;
    for (Pieces p : {Pieces::Whole, Pieces::Random})
      for (int at = 1; at <= 8; at++)
        for (unsigned size : {16u, 300u, 1000u}) {
          SCOPED_TRACE(f.first + " " + pagrix_test::pieces_name(p) + " resize to " +
                       std::to_string(size) + " at read " + std::to_string(at));
          ASSERT_TRUE(same_picture(whole, pagrix_test::decode(f.second, p, 7, nullptr, at, size)));
        }
  }
}

// The file in two pieces, cut at every offset (inside the header, the
// colour table, an extension, a data block and its count byte, a JPEG
// marker and its length, the XBM text): each cut ends with the picture
// and the colours of the whole file.
TEST_F(Progressive, CutAtEveryOffsetGivesTheWholePicture) {
  std::vector<NamedFile> files = named_files(500);
  files.push_back({"GIF small", gif(9, 7, 4, false, false)});
  files.push_back({"GZF small interlaced", gif(9, 11, 8, true, true)});
  GifFrame frame;
  frame.width = 5;
  frame.height = 3;
  frame.pixels = pattern(5, 3, 4);
  frame.transparent = 2;
  frame.delay = 10;
  frame.local = palette(4);
  files.push_back({"GIF with extensions and a local table",
                   pagrix_test::make_gif(5, 3, palette(2), {frame}, 0, true)});
  std::vector<uint8_t> bits;
  std::string text = xbm(12, 4, &bits), crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  files.push_back({"XBM with CR LF", crlf});
  for (const NamedFile &f : files) {
    Decoded whole = pagrix_test::decode(f.second, Pieces::Whole);
    ASSERT_EQ(PLC_COMPLETE, whole.status) << f.first;
    for (size_t cut = 1; cut < f.second.size(); cut++)
      ASSERT_TRUE(
          same_picture(whole, pagrix_test::decode(f.second, Pieces::Cut, 7, nullptr, 0, 0, cut)))
          << f.first << " cut at " << cut;
  }
}

// JPEG files, baseline and progressive: the picture of the whole file is
// the one every schedule ends with. A gradient uses most of the one-pass
// colours and ends with the last scan; three flat colours use few of them
// and get the final pass, whose colour table holds only what is used.
TEST_F(Progressive, JpegEndsAlikeInEverySchedule) {
  int w = 48, h = 40;
  std::vector<uint8_t> gradient, flat;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      gradient.insert(gradient.end(), {uint8_t(x * 5), uint8_t(y * 6), uint8_t((x + y) * 2)});
      int band = x < 16 ? 0 : x < 32 ? 1 : 2;
      flat.insert(flat.end(), {uint8_t(band == 0 ? 250 : 10), uint8_t(band == 1 ? 240 : 20),
                               uint8_t(band == 2 ? 230 : 30)});
    }
  for (bool progressive : {false, true}) {
    for (const auto *samples : {&gradient, &flat}) {
      std::string file = pagrix_test::make_jpeg(w, h, 3, *samples, 90, progressive);
      Decoded whole = pagrix_test::decode(file, Pieces::Whole);
      ASSERT_EQ(PLC_COMPLETE, whole.status);
      ASSERT_EQ(w, whole.width);
      ASSERT_EQ(size_t(w * h), whole.image.size());
      bool final_pass = samples == &flat;
      if (final_pass)
        EXPECT_LT(whole.cmap.size(), 40u);
      else
        EXPECT_GT(whole.cmap.size(), 100u);
      for (Pieces p : {Pieces::OneByte, Pieces::Random}) {
        SCOPED_TRACE(std::string(progressive ? "progressive " : "baseline ") +
                     (final_pass ? "flat " : "gradient ") + pagrix_test::pieces_name(p));
        Decoded d = pagrix_test::decode(file, p);
        EXPECT_EQ(PLC_COMPLETE, d.status);
        EXPECT_EQ(whole.image, d.image);
        ASSERT_EQ(whole.cmap.size(), d.cmap.size());
        for (size_t i = 0; i < d.cmap.size(); i++) EXPECT_EQ(whole.cmap[i].red, d.cmap[i].red);
        // A progressive file shown in pieces is drawn once a scan, from the
        // top each time.
        if (progressive && p == Pieces::OneByte) {
          EXPECT_GT(d.transfers, 3);
        }
      }
    }
  }
}

TEST_F(Progressive, JpegCutInItsHeaderWaitsAndCmykIsRefused) {
  std::vector<uint8_t> grey(16 * 16, 128);
  std::string file = pagrix_test::make_jpeg(16, 16, 1, grey);
  Decoded cut = pagrix_test::decode(file.substr(0, 40), Pieces::OneByte);
  EXPECT_EQ(PLC_ABORT, cut.status);
  std::vector<uint8_t> cmyk(16 * 16 * 4, 100);
  pagrix_test::DebugFile log;
  Decoded d = pagrix_test::decode(pagrix_test::make_jpeg(16, 16, 4, cmyk), Pieces::Random);
  EXPECT_EQ(PLC_ABORT, d.status);
  EXPECT_NE(
      std::string::npos,
      log.text().find("Unsupported JPEG colorspace CMYK on image\n    test-image. Skipping."));
}

// A stand-in for an application's GIF decoder over rasters whose blocks
// hold the indices themselves: it copies its input to its output.
int copying_decoder(PagrixGIFStream *s) {
  if (s->state == -1 || s->state == 1) return 2;
  guint32 n = s->input_left < s->output_left ? s->input_left : s->output_left;
  if (s->state == -2) return 1;  // the end bytes
  memcpy(s->output, s->input, n);
  s->output_total += n;
  return 2;
}

int failing_decoder(PagrixGIFStream *s) { return s->state == -1 ? 2 : 0; }

// The indices themselves in data sub-blocks, as the copying decoder
// reads them.
std::string raw_raster(const std::vector<uint8_t> &px) {
  std::string out(1, char(8));
  for (size_t i = 0; i < px.size(); i += 255) {
    size_t n = std::min<size_t>(255, px.size() - i);
    out += char(n);
    out.append(reinterpret_cast<const char *>(px.data() + i), n);
  }
  out += '\0';
  return out;
}

// A GIF of the indices px, width x height, for the copying decoder.
std::string raw_gif(const std::vector<uint8_t> &px, int width, int height, int colours) {
  GifFrame f;
  f.width = width;
  f.height = height;
  f.raster = raw_raster(px);
  return pagrix_test::make_gif(width, height, palette(colours), {f});
}

TEST_F(Progressive, GifThroughTheApplicationsDecoderAppearsBlockByBlock) {
  std::vector<uint8_t> px = noise(50, 40, 3);
  std::string file = raw_gif(px, 50, 40, 256);
  PAGRIXIMAGEGIFPROC_PLUGIN = copying_decoder;
  for (Pieces p : {Pieces::Whole, Pieces::OneByte, Pieces::Random}) {
    SCOPED_TRACE(pagrix_test::pieces_name(p));
    Decoded d = pagrix_test::decode(file, p);
    EXPECT_EQ(PLC_COMPLETE, d.status);
    EXPECT_EQ(px, d.image);
    if (p == Pieces::OneByte) {
      EXPECT_GT(d.transfers, 5);
    }
  }
  pagrix_test::DebugFile log;
  PAGRIXIMAGEGIFPROC_PLUGIN = failing_decoder;
  Decoded d = pagrix_test::decode(file, Pieces::Whole);
  EXPECT_EQ(PLC_ABORT, d.status);
  EXPECT_NE(std::string::npos, log.text().find("Error while decoding GIF image test-image:\n    "
                                               "external decoder failed: (unknown error)"));
  PAGRIXIMAGEGIFPROC_PLUGIN = nullptr;
}

TEST_F(Progressive, GifColoursAndTransparencyComeFromTheHeader) {
  GifFrame f;
  f.width = 4;
  f.height = 2;
  f.pixels = {0, 1, 2, 3, 3, 2, 1, 0};
  f.transparent = 2;
  f.local = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  std::string file = pagrix_test::make_gif(4, 2, palette(2), {f}, 0, true);
  Decoded d = pagrix_test::decode(file, Pieces::OneByte);
  ASSERT_EQ(PLC_COMPLETE, d.status);
  ASSERT_EQ(4u, d.cmap.size());
  EXPECT_EQ(10, d.cmap[3].red);
  EXPECT_EQ(12, d.cmap[3].blue);
  EXPECT_EQ(f.pixels, d.image);
}

// An interlaced GZF shows, once its first pass is in, every eighth row over
// the seven below it.
TEST_F(Progressive, InterlacedImageShowsItsFirstPassRepeated) {
  int w = 300, h = 16;
  GifFrame f;
  f.width = w;
  f.height = h;
  f.pixels = noise(w, h, 5);
  f.interlace = true;
  std::string file = pagrix_test::make_gif(w, h, palette(256), {f}, -1, true);
  Decoded d = pagrix_test::decode(file, Pieces::OneByte);
  ASSERT_EQ(PLC_COMPLETE, d.status);
  EXPECT_EQ(f.pixels, d.image);
  auto row = [&](int r) {
    return std::string(f.pixels.begin() + r * w, f.pixels.begin() + (r + 1) * w);
  };
  // Row 5 showed row 0 while only the first pass was in, then row 4 (the
  // second pass), then itself; never a row below it.
  EXPECT_EQ(1u, d.shown[5].count(row(0)));
  EXPECT_EQ(1u, d.shown[5].count(row(4)));
  EXPECT_EQ(1u, d.shown[5].count(row(5)));
  EXPECT_EQ(0u, d.shown[5].count(row(8)));
  EXPECT_EQ(3u, d.shown[5].size());
}

// An application asks once, inside the image data, to resize the buffers
// to nothing: the request is refused with its warning, nothing arrived,
// and the image goes on with the data that comes next.
TEST_F(Progressive, RefusedResizeInTheDataLosesNothing) {
  std::vector<uint8_t> px = pattern(30, 20, 4);
  struct {
    const char *name;
    std::string file;
    PagrixDecodeGIFProc decoder;
  } cases[] = {{"LZW stream", gif(30, 20, 4, false, false, true), nullptr},
               {"application's decoder", raw_gif(px, 30, 20, 4), copying_decoder}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    PAGRIXIMAGEGIFPROC_PLUGIN = c.decoder;
    pagrix_test::DebugFile log;
    // One byte a read: the read before the last few bytes is in the data.
    Decoded d = pagrix_test::decode(c.file, Pieces::OneByte, 7, nullptr, int(c.file.size()) - 8);
    EXPECT_NE(std::string::npos, log.text().find("resizing my PLC buffers to zero"));
    EXPECT_EQ(PLC_COMPLETE, d.status);
    EXPECT_EQ(px, d.image);
  }
  PAGRIXIMAGEGIFPROC_PLUGIN = nullptr;
}

TEST_F(Progressive, GifWithoutDecoderShowsNothingUntilItsLastBlock) {
  Decoded d = pagrix_test::decode(gif(30, 30, 4, false, false), Pieces::Random);
  ASSERT_EQ(PLC_COMPLETE, d.status);
  EXPECT_EQ(1, d.transfers);
  EXPECT_EQ(30, d.first_rows);
}

TEST_F(Progressive, GzfCutShortKeepsTheRowsThatArrived) {
  GifFrame f;
  f.width = 40;
  f.height = 40;
  f.pixels = noise(40, 40, 9);
  std::string file = pagrix_test::make_gif(40, 40, palette(256), {f}, -1, true);
  file.resize(file.size() - 700);
  Decoded d = pagrix_test::decode(file, Pieces::Random);
  EXPECT_EQ(PLC_COMPLETE, d.status);
  ASSERT_EQ(40u * 40u, d.image.size());
  const std::vector<uint8_t> &px = f.pixels;
  size_t shown_rows = 0;
  for (auto &rows : d.shown) shown_rows += rows.empty() ? 0 : 1;
  EXPECT_GT(shown_rows, 10u);
  EXPECT_LT(shown_rows, 30u);
  for (size_t r = 0; r < 40; r++) {
    std::vector<uint8_t> row(d.image.begin() + long(r * 40), d.image.begin() + long(r * 40 + 40));
    if (r < shown_rows)
      EXPECT_EQ(std::vector<uint8_t>(px.begin() + long(r * 40), px.begin() + long(r * 40 + 40)),
                row);
    else
      EXPECT_EQ(std::vector<uint8_t>(40, 0), row) << "row " << r;
  }
}

// Without a decoding procedure the blocks that arrived go to the LZW stream
// followed by the end bytes; the command expands nothing of a stream cut
// this short, so the image ends with the warning and keeps index 0.
TEST_F(Progressive, GifCutMidImageGoesToTheCommandAsItStands) {
  pagrix_test::TempDir dir;
  std::string command = pagrix_test::fake_command(dir);
  PAGRIXIMAGEGIFZCMD_PLUGIN = const_cast<char *>(command.c_str());
  std::string file = gif(20, 20, 4, false, false);
  file.resize(file.size() * 2 / 3);
  pagrix_test::DebugFile log;
  Decoded d = pagrix_test::decode(file, Pieces::Random);
  EXPECT_EQ(PLC_ABORT, d.status);
  EXPECT_NE(std::string::npos, log.text().find("LZWStreamUncompress failed for image test-image"));
  EXPECT_FALSE(pagrix_test::read_file(dir.path() + "/record-copy.Z").empty());
  EXPECT_EQ(std::vector<uint8_t>(400, 0), d.image);
}

TEST_F(Progressive, BadHeadersAbortWithTheirWarnings) {
  std::string no_data = std::string("GIF89a\x02\x00\x02\x00\x00\x00\x00;", 14);
  std::string no_colours = std::string("GIF89a\x02\x00\x02\x00\x80\x00\x00\x01\x02", 15);
  std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  std::string zero =
      std::string("GIF89a\x02\x00\x02\x00\x00\x00\x00,\0\0\0\0\0\0\x02\0\0\x02\0;", 24);
  struct {
    std::string file;
    const char *warning;
  } rows[] = {
      {no_data, "test-image: corrupt image\n    Image contains no data."},
      {no_colours, "test-image: bad image\n    Could not read global colormap."},
      {png, "test-image: unsupported by PLC/unknown image type!"},
      {zero, "test-image: bad image\n    Invalid image dimensions."},
      {"#define a_width 70000\n#define a_height 2\nstatic char a_bits[] = {\n0x00};\n", nullptr},
  };
  for (auto &r : rows) {
    pagrix_test::DebugFile log;
    Decoded d = pagrix_test::decode(r.file, Pieces::OneByte);
    EXPECT_EQ(PLC_ABORT, d.status) << r.file;
    if (r.warning) {
      EXPECT_NE(std::string::npos, log.text().find(r.warning)) << log.text();
    }
  }
}

TEST_F(Progressive, LongXbmHeaderStillCompletes) {
  std::vector<uint8_t> bits;
  std::string text = xbm(9, 4, &bits);
  std::string comment;
  for (int i = 0; i < 100; i++) comment += "/* " + std::string(60, 'c') + " */\n";
  Decoded d = pagrix_test::decode(comment + text, Pieces::Random);
  EXPECT_EQ(PLC_COMPLETE, d.status);
  EXPECT_EQ(bits, d.image);
}

// How much more processor time (of this thread) decoding the large file
// takes than the small one, fed in random pieces with rounds of no data
// between them: each is timed five times, the fastest run counting. Both
// files must decode to an image of that many pixels.
double growth(const std::string &small_file, const std::string &large_file, size_t pixels) {
  auto timed = [pixels](const std::string &file) {
    double start = vorla_test::thread_cpu_seconds();
    Decoded d = pagrix_test::decode(file, Pieces::Random);
    double took = vorla_test::thread_cpu_seconds() - start;
    EXPECT_EQ(PLC_COMPLETE, d.status);
    EXPECT_EQ(pixels, d.image.size());
    return took;
  };
  double best_small = 1e9, best_large = 1e9;
  for (int round = 0; round < 5; ++round) {
    best_small = std::min(best_small, timed(small_file));
    best_large = std::min(best_large, timed(large_file));
  }
  return best_large / best_small;
}

// The extensions before a GIF's first image may run to megabytes (comments,
// application data). A header that arrives in pieces, with rounds of no
// data between them, is read once over, not again from its start at each
// round: the work grows with its length, not with its square.
TEST_F(Progressive, GifHeaderWorkGrowsLinearlyWithItsExtensions) {
  auto file_with = [](size_t extension_bytes) {
    GifFrame f;
    f.width = f.height = 2;
    f.pixels = {0, 1, 1, 0};
    std::string file = pagrix_test::make_gif(2, 2, palette(2), {f});
    std::string comment = "!\xFE";
    for (size_t n = 0; n < extension_bytes; n += 255) comment += '\xFF' + std::string(255, 'c');
    comment += '\0';
    file.insert(13 + 6, comment);  // after the header and its two colours
    return file;
  };
  const size_t small = 64 << 10, large = 8 * small;
  double times = growth(file_with(small), file_with(large), 4);
  EXPECT_LE(times, 24.0) << large << " bytes of extensions take " << times << " times the time of "
                         << small;
  Decoded d = pagrix_test::decode(file_with(small), Pieces::Random);
  EXPECT_EQ((std::vector<uint8_t>{0, 1, 1, 0}), d.image);
}

// The context keeps every byte of a header until its decoder has read it
// (here the comments before a JPEG's frame): arriving in small pieces, it
// is copied a bounded number of times per byte, not once per piece.
TEST_F(Progressive, KeptHeaderGrowsInLinearWork) {
  auto file_with = [](size_t comment_bytes) {
    std::string file = pagrix_test::make_jpeg(2, 2, 1, {0, 255, 255, 0});
    std::string comments;
    for (size_t n = 0; n < comment_bytes; n += 60000)
      comments += std::string("\xFF\xFE\xEA\x62", 4) + std::string(60000, 'c');
    file.insert(2, comments);  // after the start-of-image marker
    return file;
  };
  const size_t small = 128 << 10, large = 8 * small;
  double times = growth(file_with(small), file_with(large), 4);
  EXPECT_LE(times, 24.0) << large << " bytes of comments take " << times << " times the time of "
                         << small;
}

// XPM text reaches a decoder object of its own, and each of its steps
// refuses it.
TEST_F(Progressive, XpmIsRefusedByItsDecoderObject) {
  std::string xpm = "/* XPM */\nstatic char * a[] = {\n\"1 1 1 1\",\n\"a c #102030\",\n\"a\"};\n";
  EXPECT_EQ(PLC_ABORT, pagrix_test::decode(xpm, Pieces::Whole).status);
  PLC *plc = pagrix_plc_new(nullptr, nullptr, "icon.xpm", pagrix_test::feed_read, nullptr);
  for (void (*step)(PLC *) : {_PLC_XPM_Init, _PLC_XPM_ScanlineProc, _PLC_XPM_Destructor}) {
    plc->status = PLC_ACTIVE;
    step(plc);
    EXPECT_EQ(PLC_ABORT, plc->status);
  }
  pagrix_plc_free(plc);
}

// The plain reader and the progressive one agree; the plain one refuses
// what is not an X11 bitmap.
TEST(ReadXBM, PlainReaderMatchesAndRefuses) {
  std::vector<uint8_t> bits;
  std::string text = xbm(10, 3, &bits);
  PagrixImageBuffer ib = pagrix_test::buffer_of(text, nullptr);
  PagrixRawImage *raw = _PagrixReadBitmap(nullptr, &ib);
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(2, ib.depth);
  EXPECT_EQ(std::vector<uint8_t>(raw->data, raw->data + 30), bits);
  EXPECT_EQ(2, raw->cmap_size);
  EXPECT_EQ(1, raw->color_class);
  _PagrixFreeRawImage(raw);
  std::vector<const char *> refused = {
      "#define a_width 2\n#define a_height 2\nstatic short a_bits[] = {\n0x00, 0x00};\n",
      "/* XPM */\nstatic char * a[] = {\n\"1 1 1 1\",\n};\n",
      "#define a_width 0\n#define a_height 2\nstatic char a_bits[] = {\n0x00};\n",
      "#define a_width 8\n#define a_height 1\nstatic char a_bits[] = {\n0xzz};\n",
  };
  // A header line that fills the 80-character line buffer is no bitmap's.
  std::string long_line = "/* " + std::string(74, 'x') + " */\n";
  std::string long_header = long_line +
                            "#define a_width 8\n#define a_height 1\n"
                            "static char a_bits[] = {\n0x01};\n";
  refused.push_back(long_header.c_str());
  for (const char *r : refused) {
    std::string t = r;
    ib = pagrix_test::buffer_of(t, nullptr);
    EXPECT_EQ(nullptr, _PagrixReadBitmap(nullptr, &ib)) << r;
  }
  // An unsigned char array never starts: all foreground.
  std::string u =
      "#define a_width 16\n#define a_height 8\nstatic unsigned char a_bits[] = {\n0xff};\n";
  ib = pagrix_test::buffer_of(u, nullptr);
  raw = _PagrixReadBitmap(nullptr, &ib);
  ASSERT_NE(nullptr, raw);
  EXPECT_EQ(16, raw->width);
  EXPECT_EQ(8, raw->height);
  EXPECT_EQ(std::vector<uint8_t>(128, 0), std::vector<uint8_t>(raw->data, raw->data + 128));
  _PagrixFreeRawImage(raw);
}

// The reader says why it refused a file at the image readers' debug
// level, and at no other.
TEST(ReadXBM, RefusalsAreTracedAtTheReadersLevel) {
  struct {
    const char *text, *trace;
  } files[] = {
      {"/* XPM */\nstatic char * a[] = {\n\"1 1 1 1\",\n};\n",
       "_PagrixReadBitmap: end, not a xbm image\n"},
      {"#define a_width 8\n#define a_height 1\nstatic char a_bits[] = {\n0xzz};\n",
       "readXbmBitmap: end, unexpected end of data.\n"},
  };
  for (int level : {3, 6, 15}) {
    for (const auto &f : files) {
      SCOPED_TRACE(std::to_string(level) + " " + f.text);
      pagrix_test::DebugFile out;
      __wzl_initDebug(level);
      std::string t = f.text;
      PagrixImageBuffer ib = pagrix_test::buffer_of(t, nullptr);
      EXPECT_EQ(nullptr, _PagrixReadBitmap(nullptr, &ib));
      __wzl_initDebug(0);
      EXPECT_EQ(level == 15 ? f.trace : "", out.text());
    }
  }
}

}  // namespace
