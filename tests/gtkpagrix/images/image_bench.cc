// Decoding speed of the image readers beside the decoders as their users
// call them: PNG beside libpng, JPEG beside libjpeg (with the same colour
// quantizing the reader asks of it), GIF beside gdk-pixbuf; small icons
// and 4-megapixel photos made here. The two sides run in alternating
// rounds in one run; each round checks that both produced the same
// pixels. Also the time of reducing a 4-megapixel RGB picture to 256
// colours. A program to run by hand in a Release (-O2) build:
//   build-release/tests/gtkpagrix/images/pagrix-image-bench [rounds]

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <jpeglib.h>
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench-spread.h"
#include "image-buffer.h"
#include "image-fixtures.h"
#include "images-private.h"
#include "pagrix-images.h"

namespace {

using pagrix_test::GifFrame;
using pagrix_test::PngSpec;
using pagrix_test::Rgb;

// RGB pixels, row after row.
using Pixels = std::vector<guint8>;

// A photograph-like picture: smooth light over shapes, with grain.
Pixels photo(int width, int height) {
  Pixels px(size_t(width) * size_t(height) * 3);
  // The fixed seed gives the same grain on every run, so timings from different runs are of the
  // same pictures.
  guint32 seed = 1;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      // The 32-bit product wraps, which is defined for an unsigned type. The top four bits give 0
      // to 15, so the grain runs from -8 to 7.
      seed = seed * 1664525 + 1013904223;
      int grain = int(seed >> 28) - 8;
      double fx = double(x) / width, fy = double(y) / height;
      double sky = 1.0 - fy;
      // The edge of the hill is a sine wave around 55% of the height: at x = 0 it lies at 0.55,
      // and it swings by up to 0.1 of the height either way.
      bool hill = fy > 0.55 + 0.1 * sin(fx * 9.0);
      int r = hill ? int(60 + 80 * fx) : int(90 + 150 * sky);
      int g = hill ? int(110 + 60 * fy) : int(120 + 100 * sky * sky);
      int b = hill ? int(40 + 30 * fx) : int(200 + 55 * sky);
      guint8 *p = &px[(size_t(y) * size_t(width) + size_t(x)) * 3];
      // Grain can push a channel out of range: blue in the top row is 200 + 55 = 255, and grain of
      // 7 would make it 262, which would wrap to 6 in a guint8.
      p[0] = guint8(std::clamp(r + grain, 0, 255));
      p[1] = guint8(std::clamp(g + grain, 0, 255));
      p[2] = guint8(std::clamp(b + grain, 0, 255));
    }
  return px;
}

// The picture reduced to at most 256 colours: indices and a palette.
struct Indexed {
  int width, height;
  std::vector<guint8> index;
  std::vector<Rgb> palette;
};

Indexed indexed(const Pixels &rgb, int width, int height) {
  PagrixRawImage *raw = pagrix_new_raw_image(width, height);
  // The converter takes a writable pointer, so it gets a copy and the caller's picture stays
  // const.
  Pixels copy = rgb;
  _PagrixConvert24to8(copy.data(), raw, 256, 1);
  // The indices are copied out here because raw is freed before the return.
  Indexed out{
      width, height, std::vector<guint8>(raw->data, raw->data + size_t(width * height)), {}};
  // cmap_size can be below 256 for a picture with few colours, so the palette is only as long as
  // the entries in use.
  for (int i = 0; i < raw->cmap_size; i++)
    out.palette.push_back(
        Rgb{guint8(raw->cmap[i].red), guint8(raw->cmap[i].green), guint8(raw->cmap[i].blue)});
  _PagrixFreeRawImage(raw);
  return out;
}

/* ----------------------------------------------------- our readers */

Pixels ours(const std::string &file, const char *name) {
  // This copy is made on each call and so counts in our side of the timing in run().
  std::string data = file;
  PagrixImageBuffer ib = pagrix_test::buffer_of(data, name);
  // The type is found from the buffer and stored in it before a reader is chosen; whatever is
  // neither PNG nor JPEG goes to the GIF reader.
  ib.type = _PagrixGetImageType(&ib);
  PagrixRawImage *raw = nullptr;
  switch (ib.type) {
    case PagrixIMAGE_TYPE_PNG: raw = _PagrixReadPNG(nullptr, &ib); break;
    case PagrixIMAGE_TYPE_JPEG: raw = _PagrixreadJPEG(nullptr, &ib); break;
    default: raw = _PagrixReadGIF(nullptr, &ib); break;
  }
  Pixels out;
  // An empty result stands for a failed decode, and run() rejects it.
  if (!raw) return out;
  size_t n = size_t(raw->width) * size_t(raw->height);
  out.resize(n * 3);
  for (size_t i = 0; i < n; i++) {
    // Indices are expanded to RGB, since two decoders may order their palettes differently and
    // still show the same picture. The peers do the same, which keeps the work on both sides
    // alike.
    const GdkColor &c = raw->cmap[raw->data[i]];
    out[i * 3] = guint8(c.red), out[i * 3 + 1] = guint8(c.green), out[i * 3 + 2] = guint8(c.blue);
  }
  _PagrixFreeRawImage(raw);
  return out;
}

/* ---------------------------------------------------- the peers */

struct PngSource {
  // Borrowed, not owned: the string must outlive the reading.
  const std::string *data;
  // Offset of the next unread byte; the read callback moves it on by each amount libpng asks for.
  size_t pos;
};

// Takes palette PNGs only: the pixels read are used directly as indices into PLTE.
Pixels libpng_palette(const std::string &file) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngSource src{&file, 0};
  png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
    auto *s = static_cast<PngSource *>(png_get_io_ptr(p));
    memcpy(out, s->data->data() + s->pos, n);
    s->pos += n;
  });
  png_read_info(png, info);
  int width = int(png_get_image_width(png, info)), height = int(png_get_image_height(png, info));
  // Samples of 1, 2 or 4 bits are spread to one per byte, the layout that the index vector and its
  // row pointers assume.
  if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
  // Must follow the choice of transformations and precede the reading of rows, so that libpng
  // applies them to its row layout.
  png_read_update_info(png, info);
  png_colorp palette;
  int n;
  png_get_PLTE(png, info, &palette, &n);
  std::vector<guint8> index(size_t(width) * size_t(height));
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  // The row pointers lead into one block, so libpng writes the whole picture straight into index.
  for (int y = 0; y < height; y++) rows[size_t(y)] = &index[size_t(y) * size_t(width)];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  Pixels out(index.size() * 3);
  // The palette belongs to info, so the colours are looked up before the structures are destroyed.
  for (size_t i = 0; i < index.size(); i++) {
    const png_color &c = palette[index[i]];
    out[i * 3] = c.red, out[i * 3 + 1] = c.green, out[i * 3 + 2] = c.blue;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

Pixels libjpeg_quantized(const std::string &file) {
  struct jpeg_decompress_struct c;
  struct jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, reinterpret_cast<const unsigned char *>(file.data()), file.size());
  jpeg_read_header(&c, TRUE);
  // These settings belong between the two calls around them: jpeg_read_header fills in defaults
  // that would overwrite earlier values, and jpeg_start_decompress acts on what it finds.
  c.quantize_colors = TRUE;
  c.two_pass_quantize = TRUE;
  c.desired_number_of_colors = 256;
  c.dither_mode = JDITHER_ORDERED;
  c.output_gamma = 2.2;
  jpeg_start_decompress(&c);
  size_t width = c.output_width;
  // Quantized output is one index byte per pixel, even for a colour picture, so a row takes width
  // bytes and not three times that.
  std::vector<guint8> index(width * c.output_height);
  // jpeg_read_scanlines advances output_scanline, which both ends the loop and selects the row to
  // fill.
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = &index[size_t(c.output_scanline) * width];
    jpeg_read_scanlines(&c, &row, 1);
  }
  Pixels out(index.size() * 3);
  // The colour map is indexed by component first, then by pixel value. A grey picture has only
  // component 0, which is repeated for red, green and blue. The map belongs to the decompressor,
  // so it is read before that is torn down.
  bool colour = c.out_color_components == 3;
  for (size_t i = 0; i < index.size(); i++)
    for (int k = 0; k < 3; k++) out[i * 3 + size_t(k)] = c.colormap[colour ? k : 0][index[i]];
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  return out;
}

Pixels pixbuf_decode(const std::string &file) {
  GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar *>(file.data()), file.size(),
                          nullptr);
  // Closing tells the loader that no more data will come, so it finishes the decoding before the
  // pixbuf is fetched.
  gdk_pixbuf_loader_close(loader, nullptr);
  // The loader keeps ownership of this pixbuf, so its pixels are copied before the unref below.
  GdkPixbuf *pb = gdk_pixbuf_loader_get_pixbuf(loader);
  Pixels out;
  if (pb) {
    int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    // Rows may be padded and pixels may carry alpha, so the copy steps by stride and n and takes
    // just the first three bytes of each pixel.
    int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
    const guchar *px = gdk_pixbuf_get_pixels(pb);
    out.resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        memcpy(&out[(size_t(y) * size_t(w) + size_t(x)) * 3], px + y * stride + x * n, 3);
  }
  g_object_unref(loader);
  return out;
}

/* ---------------------------------------------------------- rounds */

struct Case {
  const char *name;
  std::string file;
  std::function<Pixels(const std::string &)> peer;
  int repeats;  // decodes per timed side and round
};

// Returns false at the first round whose pixels differ, without printing a timing line for the
// case.
bool run(const Case &c, int rounds) {
  std::vector<double> ratios;
  double ours_total = 0, peer_total = 0;
  for (int r = 0; r < rounds; r++) {
    // Fresh in each round, so a result from an earlier round can't hide a failure.
    Pixels a, b;
    double t0 = vorla_test::wall_seconds();
    for (int i = 0; i < c.repeats; i++) a = ours(c.file, c.name);
    double t1 = vorla_test::wall_seconds();
    for (int i = 0; i < c.repeats; i++) b = c.peer(c.file);
    double t2 = vorla_test::wall_seconds();
    // Two failed decodes would compare equal as empty vectors, hence the separate test. Only the
    // last decode of each side is compared, outside the timed spans.
    if (a.empty() || a != b) {
      fprintf(stderr, "%s: the decoded pixels differ (%zu and %zu bytes)\n", c.name, a.size(),
              b.size());
      return false;
    }
    // Below 1 means our reader was faster in this round. Each ratio pairs spans that ran back to
    // back, so a slow spell of the machine tends to weigh on both.
    ratios.push_back((t1 - t0) / (t2 - t1));
    ours_total += t1 - t0;
    peer_total += t2 - t1;
  }
  vorla_test::Spread ratio = vorla_test::spread_of(ratios);
  // The times are means per decode: 1.8 s in total over 9 rounds of 200 decodes prints as 1.000
  // ms.
  printf("%-28s ours %8.3f ms  peer %8.3f ms  ratio median %.3f  min %.3f  max %.3f\n", c.name,
         ours_total * 1e3 / rounds / c.repeats, peer_total * 1e3 / rounds / c.repeats, ratio.median,
         ratio.min, ratio.max);
  return true;
}

std::string palette_png(const Indexed &img) {
  PngSpec s;
  s.width = img.width;
  s.height = img.height;
  s.color_type = PNG_COLOR_TYPE_PALETTE;
  s.palette = img.palette;
  s.samples = img.index;
  return pagrix_test::make_png(s);
}

std::string gif_of(const Indexed &img) {
  GifFrame f;
  f.width = img.width;
  f.height = img.height;
  f.pixels = img.index;
  std::vector<Rgb> pal = img.palette;
  // Padding goes at the end, so existing indices keep their colours.
  pal.resize(256, Rgb{0, 0, 0});
  return pagrix_test::make_gif(img.width, img.height, pal, {f}, -1, false, true);
}

}  // namespace

int main(int argc, char **argv) {
  int rounds = argc > 1 ? atoi(argv[1]) : 9;
  // Set before any case runs, as ours() calls the GIF reader.
  PAGRIXIMAGEGIFZCMD_PLUGIN = const_cast<char *>("gzip -d");
  const int big = 2048, small = 32;
  Pixels big_photo = photo(big, big), icon = photo(small, small);
  Indexed big_indexed = indexed(big_photo, big, big), icon_indexed = indexed(icon, small, small);

  // The PNG and GIF files hold the pictures already reduced to a palette, while the JPEG files are
  // made from the full RGB ones, which leaves the quantizing to the decoders.
  std::vector<Case> cases = {
      {"PNG icon 32x32", palette_png(icon_indexed), libpng_palette, 200},
      {"PNG photo 2048x2048", palette_png(big_indexed), libpng_palette, 1},
      {"JPEG icon 32x32", pagrix_test::make_jpeg(small, small, 3, icon), libjpeg_quantized, 200},
      {"JPEG photo 2048x2048", pagrix_test::make_jpeg(big, big, 3, big_photo), libjpeg_quantized,
       1},
      {"GIF icon 32x32", gif_of(icon_indexed), pixbuf_decode, 20},
      {"GIF photo 2048x2048", gif_of(big_indexed), pixbuf_decode, 1},
  };
  bool ok = true;
  // run() stands before the && so that a failed case doesn't keep the later ones from running.
  for (const Case &c : cases) ok = run(c, rounds) && ok;

  // Colour reduction of the 4-megapixel picture: exact path refused at the
  // 257th colour, then median cut to 256 colours.
  std::vector<double> times;
  for (int r = 0; r < rounds; r++) {
    PagrixRawImage *raw = pagrix_new_raw_image(big, big);
    // The allocation and this copy come before t0, so only the conversion is timed, and each round
    // starts from the same unreduced pixels.
    Pixels copy = big_photo;
    double t0 = vorla_test::wall_seconds();
    _PagrixConvert24to8(copy.data(), raw, 256, 1);
    times.push_back(vorla_test::wall_seconds() - t0);
    // The photo has to fill the whole palette; a smaller colour map makes the program exit with 1,
    // as a pixel mismatch does.
    ok = ok && raw->cmap_size == 256;
    _PagrixFreeRawImage(raw);
  }
  vorla_test::Spread time = vorla_test::spread_of(times);
  printf("%-28s median %.1f ms  min %.1f ms  max %.1f ms\n", "reduce 2048x2048 to 256",
         time.median * 1e3, time.min * 1e3, time.max * 1e3);
  return ok ? 0 : 1;
}
