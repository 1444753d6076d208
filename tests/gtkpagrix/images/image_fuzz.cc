// Fuzz targets of the image readers, one per format (PAGRIX_FUZZ_FORMAT):
// a well-formed file of the format, made once, is changed by the input
// (its first byte picks a variant and a cut, the rest are (offset, byte)
// edits) and handed to the built-in loader, so that mutations reach deep
// into the headers, tables and data instead of stopping at the magic.
// GIF rasters go to a decoding procedure in this file, GZF rasters to
// zlib: no outside command runs per input. The progressive targets feed the
// changed file to their decoder in pieces the input chooses.

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "image-buffer.h"
#include "image-fixtures.h"
#include "pagrix-images.h"
#include "plc-feeder.h"

#if PAGRIX_FUZZ_FORMAT == 4  // XPM
// libXpm (3.5.12) leaks the per-character index tables of a pixel section
// with two characters per pixel when the section breaks off, inside its
// own parser (under xpmParseData, in a function of its own without a
// name); the XPM target makes such sections. Only this program leaves
// them out of its leak check: the reader's tests still check the
// reader's own frees. libXpm has no frame pointers, so the stacks of its
// allocations are taken the slow way, to reach the named function.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
  return "leak:xpmParseData\n";
}
extern "C" __attribute__((visibility("default"))) const char *__asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
#endif

namespace {

using pagrix_test::GifFrame;
using pagrix_test::PngSpec;
using pagrix_test::Rgb;

[[maybe_unused]] std::vector<uint8_t> ramp(size_t n, int mod) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = uint8_t((i * 7 + i / 5) % size_t(mod));
  return v;
}

std::vector<std::string> seeds() {
  std::vector<std::string> out;
#if PAGRIX_FUZZ_FORMAT == 1 || PAGRIX_FUZZ_FORMAT == 5  // GIF and GZF
  std::vector<Rgb> pal;
  for (int i = 0; i < 16; i++) pal.push_back(Rgb{uint8_t(i * 16), uint8_t(i), uint8_t(255 - i)});
  GifFrame a;
  a.width = 8;
  a.height = 6;
  a.pixels = ramp(48, 16);
  a.transparent = 3;
  a.delay = 5;
  GifFrame b = a;
  b.interlace = true;
  b.local = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  b.pixels = ramp(48, 4);
  b.x = 2;
  out.push_back(pagrix_test::make_gif(10, 8, pal, {a}));
  out.push_back(pagrix_test::make_gif(10, 8, pal, {a, b}, 2));
  out.push_back(pagrix_test::make_gif(10, 8, pal, {a, b}, -1, true));
  out.push_back(pagrix_test::make_gif(8, 6, pal, {b}, -1, true));
#elif PAGRIX_FUZZ_FORMAT == 2                             // PNG
  PngSpec s;
  s.width = 9;
  s.height = 5;
  s.color_type = PNG_COLOR_TYPE_PALETTE;
  for (int i = 0; i < 12; i++) s.palette.push_back(Rgb{uint8_t(i * 20), 0, uint8_t(i)});
  s.samples = ramp(45, 12);
  s.bkgd_index = 5;
  out.push_back(pagrix_test::make_png(s));
  s.trns = {0, 128, 255};
  s.interlace = true;
  out.push_back(pagrix_test::make_png(s));
  PngSpec g;
  g.width = 8;
  g.height = 4;
  g.bit_depth = 2;
  g.samples = ramp(8, 256);
  out.push_back(pagrix_test::make_png(g));
  PngSpec rgb;
  rgb.width = 6;
  rgb.height = 6;
  rgb.color_type = PNG_COLOR_TYPE_RGB;
  rgb.samples = ramp(108, 256);
  out.push_back(pagrix_test::make_png(rgb));
  rgb.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  rgb.samples = ramp(144, 256);
  out.push_back(pagrix_test::make_png(rgb));
#elif PAGRIX_FUZZ_FORMAT == 3 || PAGRIX_FUZZ_FORMAT == 6  // JPEG
  out.push_back(pagrix_test::make_jpeg(16, 16, 3, ramp(16 * 16 * 3, 256)));
  out.push_back(pagrix_test::make_jpeg(9, 17, 1, ramp(9 * 17, 256), 50));
  out.push_back(pagrix_test::make_jpeg(24, 16, 3, ramp(24 * 16 * 3, 256), 80, true));
#elif PAGRIX_FUZZ_FORMAT == 7                             // XBM
  out.push_back(
      "#define f_width 11\n#define f_height 3\n#define f_x_hot 2\nstatic char f_bits[] = {\n"
      "0x01, 0x02, 0x40, 0xff,\n0x1f, 0x07};\n");
  out.push_back(
      "/* a comment */\n#define g_width 8\n#define g_height 2\nstatic char g_bits[] = {"
      "0xaa, 0x55};\n");
#elif PAGRIX_FUZZ_FORMAT == 8                             // FLG
  pagrix_test::FlgFrame a{5, 3}, b{4, 4}, c{3, 2};
  b.transparent = 2;
  b.transparency = 1;
  c.transparency = 2;
  c.colors = 0;
  std::string payload = pagrix_test::flg_payload({a, b, c}, 2);
  out.push_back(pagrix_test::flg_file(payload, 0));
  out.push_back(pagrix_test::flg_file(payload, 1));
#else                                                     // XPM
  out.push_back(pagrix_test::make_xpm(5, 3, {"None", "red", "#00ff00", "gray40", "#123"},
                                      {0, 1, 2, 3, 4, 4, 3, 2, 1, 0, 0, 0, 1, 1, 2}));
  std::vector<std::string> many;
  for (int i = 0; i < 120; i++) many.push_back(i % 7 ? "#" + std::to_string(100000 + i) : "None");
  std::vector<int> px;
  for (int i = 0; i < 40; i++) px.push_back(i * 3 % 120);
  out.push_back(pagrix_test::make_xpm(8, 5, many, px));
#endif
  return out;
}

// Copies the input into the output while there is room; a stand-in for
// an application's LZW decoder.
int copying_decoder(PagrixGIFStream *s) {
  if (s->state != 2) return 2;
  guint32 n = s->input_left < s->output_left ? s->input_left : s->output_left;
  if (n) memcpy(s->output, s->input, n);
  s->output_total += n;
  return s->input_left ? 2 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::vector<std::string> bases = seeds();
  if (size == 0) return 0;
  std::string file = bases[data[0] % bases.size()];
  // The high bits of the first byte cut the file short.
  if (data[0] & 0x80) file.resize(file.size() * ((data[0] >> 4) & 7) / 8);
  for (size_t i = 1; i + 2 < size; i += 3) {
    if (file.empty()) break;
    size_t pos = (size_t(data[i]) << 8 | data[i + 1]) % file.size();
    file[pos] = char(data[i + 2]);
  }
  if (file.empty()) return 0;
  PAGRIXIMAGEGIFPROC_PLUGIN = copying_decoder;
#if PAGRIX_FUZZ_FORMAT >= 5 && PAGRIX_FUZZ_FORMAT <= 7
  pagrix_test::decode(
      file, data[0] & 1 ? pagrix_test::Pieces::Random : pagrix_test::Pieces::OneByte, data[0]);
#endif
  PagrixImageInfo *info =
      PagrixImageDefaultProc(nullptr, const_cast<char *>("fuzz"),
                             reinterpret_cast<unsigned char *>(&file[0]), int(file.size()));
  if (info) _PagrixFreeImageInfo(nullptr, info);
#if PAGRIX_FUZZ_FORMAT == 1
  // The frame reader the animations are built with.
  PagrixImageBuffer ib = pagrix_test::buffer_of(file, "fuzz");
  ib.type = file.compare(0, 3, "GZF") == 0 ? PagrixIMAGE_TYPE_GZF_ANIM : PagrixIMAGE_TYPE_GIF_ANIM;
  PagrixRawImage screen, frame;
  if (_PagrixGifAnimInit(nullptr, &ib, &screen) >= 0) {
    int x, y, timeout, dispose;
    for (int n = 0; n < 8 && _PagrixGifAnimNextFrame(&ib, &frame, &x, &y, &timeout, &dispose);
         n++) {
      free(frame.data);
      free(frame.cmap);
    }
  }
  free(screen.cmap);
  _PagrixGifAnimTerminate(&ib);
#endif
  PAGRIXIMAGEGIFPROC_PLUGIN = nullptr;
  return 0;
}
