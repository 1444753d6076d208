// Image files the image tests, the fuzz targets' seeds, the demo and the
// benchmark make for themselves: GIF files written code by code, GZF files
// through zlib, PNG and JPEG files through libpng and libjpeg, XPM text,
// and a fake uncompress command that records how it was run.
#ifndef PAGRIX_TEST_IMAGE_FIXTURES_H
#define PAGRIX_TEST_IMAGE_FIXTURES_H

#include <jpeglib.h>
#include <png.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

namespace pagrix_test {

struct Rgb {
  uint8_t r, g, b;
};

/* ------------------------------------------------------------- GIF */

// Packs (code, width) pairs least significant bit first into GIF data
// sub-blocks after the code size byte, ending with the empty sub-block.
inline std::string gif_raster(int code_size, const std::vector<std::pair<int, int>> &codes) {
  std::string bytes;
  uint32_t acc = 0;
  int bits = 0;
  for (auto &c : codes) {
    acc |= uint32_t(c.first) << bits;
    bits += c.second;
    while (bits >= 8) {
      bytes += char(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits) bytes += char(acc & 0xFF);
  std::string out(1, char(code_size));
  for (size_t i = 0; i < bytes.size(); i += 255) {
    size_t n = std::min<size_t>(255, bytes.size() - i);
    out += char(n);
    out += bytes.substr(i, n);
  }
  out += '\0';
  return out;
}

// Every pixel as a literal code, with a clear code before the table could
// widen the codes: valid LZW data for any decoder.
inline std::string gif_literal_raster(int code_size, const std::vector<uint8_t> &pixels) {
  int clear = 1 << code_size, width = code_size + 1;
  std::vector<std::pair<int, int>> codes;
  codes.push_back({clear, width});
  int run = 0;
  for (uint8_t p : pixels) {
    if (run == clear - 2) {
      codes.push_back({clear, width});
      run = 0;
    }
    codes.push_back({p, width});
    run++;
  }
  codes.push_back({clear + 1, width});
  return gif_raster(code_size, codes);
}

// Real LZW compression (as GIF encoders write it), for large files. With
// deferred_clear a full table stays as it is, and 12-bit codes go on
// without a clear code, as some encoders write them.
inline std::string gif_lzw_raster(int code_size, const std::vector<uint8_t> &pixels,
                                  bool deferred_clear = false) {
  int clear = 1 << code_size;
  std::vector<std::pair<int, int>> codes;
  std::vector<int> table(4096 * 256, -1);
  std::vector<size_t> used;  // the slots to clear again at a clear code
  int width = code_size + 1, next = clear + 2;
  codes.push_back({clear, width});
  int prefix = -1;
  for (uint8_t p : pixels) {
    if (prefix < 0) {
      prefix = p;
      continue;
    }
    int &slot = table[size_t(prefix) * 256 + p];
    if (slot >= 0) {
      prefix = slot;
      continue;
    }
    codes.push_back({prefix, width});
    if (next < 4096) {
      slot = next++;
      used.push_back(size_t(prefix) * 256 + p);
      if (next > (1 << width) && width < 12) width++;
    } else if (!deferred_clear) {
      codes.push_back({clear, width});
      for (size_t u : used) table[u] = -1;
      used.clear();
      width = code_size + 1;
      next = clear + 2;
    }
    prefix = p;
  }
  if (prefix >= 0) codes.push_back({prefix, width});
  codes.push_back({clear + 1, width});
  return gif_raster(code_size, codes);
}

struct GifFrame {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom
  std::vector<Rgb> local;       // a local colour table when not empty
  int transparent = -1;         // graphic control only when set or delay set
  int delay = -1;
  int dispose = 0;
  bool interlace = false;
  std::string raster;  // ready-made raster data in place of pixels
};

inline std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

inline int table_bits(size_t n) {
  int bits = 1;
  while ((size_t(1) << bits) < n) bits++;
  return bits;
}

inline std::string colour_table(std::vector<Rgb> table) {
  int bits = table_bits(table.size());
  table.resize(size_t(1) << bits, Rgb{0, 0, 0});
  std::string out;
  for (const Rgb &c : table) out += {char(c.r), char(c.g), char(c.b)};
  return out;
}

inline std::vector<uint8_t> interlaced(const std::vector<uint8_t> &pixels, int width, int height) {
  std::vector<uint8_t> out;
  const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; pass++)
    for (int y = start[pass]; y < height; y += step[pass])
      out.insert(out.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
  return out;
}

// A 2 x 2 frame whose raster (LZW codes, code size 2) has, after its end
// code, a data sub-block holding the bytes of an image and an extension
// introducer.
inline GifFrame frame_with_block_after_end(const std::vector<uint8_t> &pixels) {
  GifFrame f;
  f.width = f.height = 2;
  f.pixels = pixels;
  f.raster = gif_lzw_raster(2, pixels);
  f.raster.insert(f.raster.size() - 1, std::string("\x03,!,", 4));
  return f;
}

// A GIF (or GZF, whose rasters are zlib streams) file; loop >= 0 adds the
// looping extension before the first frame.
inline std::string make_gif(int width, int height, const std::vector<Rgb> &global,
                            const std::vector<GifFrame> &frames, int loop = -1, bool gzf = false,
                            bool compress = false) {
  std::string out = gzf ? "GZF89a" : "GIF89a";
  out += le16(width) + le16(height);
  int gbits = global.empty() ? 1 : table_bits(global.size());
  out += char(global.empty() ? 0 : 0x80 | (gbits - 1));
  out += '\0';
  out += '\0';
  if (!global.empty()) out += colour_table(global);
  if (loop >= 0) out += std::string("!\xFF\x0BNETSCAPE2.0\x03\x01", 16) + le16(loop) + '\0';
  for (const GifFrame &f : frames) {
    if (f.transparent >= 0 || f.delay >= 0 || f.dispose) {
      out += "!\xF9\x04";
      out += char((f.dispose << 2) | (f.transparent >= 0 ? 1 : 0));
      out += le16(f.delay < 0 ? 0 : f.delay);
      out += char(f.transparent >= 0 ? f.transparent : 0);
      out += '\0';
    }
    out += ',';
    out += le16(f.x) + le16(f.y) + le16(f.width) + le16(f.height);
    int lbits = f.local.empty() ? 0 : table_bits(f.local.size());
    out += char((f.local.empty() ? 0 : 0x80 | (lbits - 1)) | (f.interlace ? 0x40 : 0));
    if (!f.local.empty()) out += colour_table(f.local);
    if (!f.raster.empty()) {
      out += f.raster;
      continue;
    }
    int bits = std::max(2, f.local.empty() ? gbits : lbits);
    std::vector<uint8_t> px = f.interlace ? interlaced(f.pixels, f.width, f.height) : f.pixels;
    if (gzf) {
      uLongf n = compressBound(uLong(px.size()));
      std::string z(n, '\0');
      ::compress(reinterpret_cast<Bytef *>(&z[0]), &n, px.data(), uLong(px.size()));
      z.resize(n);
      out += char(bits);
      for (size_t i = 0; i < z.size(); i += 255) {
        size_t k = std::min<size_t>(255, z.size() - i);
        out += char(k);
        out += z.substr(i, k);
      }
      out += '\0';
    } else {
      out += compress ? gif_lzw_raster(bits, px) : gif_literal_raster(bits, px);
    }
  }
  out += ';';
  return out;
}

/* ------------------------------------------------------- PNG, JPEG */

inline void png_to_string(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<char *>(data), n);
}

struct PngSpec {
  int width = 1, height = 1;
  int color_type = PNG_COLOR_TYPE_GRAY;
  int bit_depth = 8;
  std::vector<uint8_t> samples;  // packed rows as libpng takes them
  std::vector<Rgb> palette;
  int bkgd_index = -1;
  int bkgd_grey = -1;
  std::vector<uint8_t> trns;  // palette alphas
  int trns_value = -1;        // grey images: the transparent grey; RGB: grey r = g = b
  bool interlace = false;
  double gamma = 0;  // the gAMA chunk's file gamma; 0: none
};

inline std::string make_png(const PngSpec &s) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, png_to_string, nullptr);
  png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bit_depth, s.color_type,
               s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> pal;
  for (const Rgb &c : s.palette) pal.push_back(png_color{c.r, c.g, c.b});
  if (!pal.empty()) png_set_PLTE(png, info, pal.data(), int(pal.size()));
  if (!s.trns.empty())
    png_set_tRNS(png, info, const_cast<png_bytep>(s.trns.data()), int(s.trns.size()), nullptr);
  if (s.trns_value >= 0) {
    png_color_16 t = {};
    t.gray = t.red = t.green = t.blue = png_uint_16(s.trns_value);
    png_set_tRNS(png, info, nullptr, 0, &t);
  }
  if (s.gamma > 0) png_set_gAMA(png, info, s.gamma);
  png_color_16 bg = {};
  if (s.bkgd_index >= 0) {
    bg.index = png_byte(s.bkgd_index);
    png_set_bKGD(png, info, &bg);
  } else if (s.bkgd_grey >= 0) {
    bg.gray = png_uint_16(s.bkgd_grey);
    png_set_bKGD(png, info, &bg);
  }
  png_write_info(png, info);
  size_t row = s.samples.size() / size_t(s.height);
  std::vector<png_bytep> rows;
  for (int y = 0; y < s.height; y++)
    rows.push_back(const_cast<png_bytep>(s.samples.data()) + size_t(y) * row);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// An RGBA PNG of one opaque colour: an image with an alpha channel.
inline std::string solid_rgba_png(int width, int height, Rgb colour) {
  PngSpec s;
  s.width = width;
  s.height = height;
  s.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int i = 0; i < width * height; i++)
    s.samples.insert(s.samples.end(), {colour.r, colour.g, colour.b, 255});
  return make_png(s);
}

// components 1 grey, 3 RGB, 4 CMYK; a restart marker every restart_rows
// rows of blocks (0: none); exif_only writes an APP1 "Exif" marker in place
// of the JFIF one.
inline std::string make_jpeg(int width, int height, int components,
                             const std::vector<uint8_t> &samples, int quality = 90,
                             bool progressive = false, int restart_rows = 0,
                             bool exif_only = false) {
  struct jpeg_compress_struct c;
  struct jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char *mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  c.restart_in_rows = restart_rows;
  if (exif_only) c.write_JFIF_header = FALSE;
  jpeg_start_compress(&c, TRUE);
  if (exif_only) {
    static const char exif[] = "Exif\0\0MM\0*\0\0\0\x08\0\0";
    jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(exif), sizeof exif - 1);
  }
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data()) +
                   size_t(c.next_scanline) * size_t(width) * size_t(components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char *>(mem), size);
  free(mem);
  return out;
}

/* ---------------------------------------------------------------- XPM */

// An XPM of width x height whose pixel i has colour colours[pixels[i]];
// "None" colours are written as such.
inline std::string make_xpm(int width, int height, const std::vector<std::string> &colours,
                            const std::vector<int> &pixels) {
  static const char chars[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&*+-=.,:;<>?@[]^_{|}~";
  const int n = int(sizeof chars) - 1;
  int cpp = int(colours.size()) > n ? 2 : 1;
  auto code = [&](int i) {
    std::string s(1, chars[i % n]);
    if (cpp == 2) s = std::string(1, chars[i / n]) + s;
    return s;
  };
  std::ostringstream out;
  out << "/* XPM */\nstatic char *x[] = {\n\"" << width << " " << height << " " << colours.size()
      << " " << cpp << "\",\n";
  for (size_t i = 0; i < colours.size(); i++)
    out << "\"" << code(int(i)) << " c " << colours[i] << "\",\n";
  for (int y = 0; y < height; y++) {
    out << "\"";
    for (int x = 0; x < width; x++) out << code(pixels[size_t(y * width + x)]);
    out << "\"" << (y + 1 < height ? "," : "") << "\n";
  }
  out << "};\n";
  return out.str();
}

/* ---------------------------------------------------------------- FLG */

inline void le32(std::string &s, uint32_t v, int n) {
  for (int i = 0; i < n; i++) s += char((v >> (8 * i)) & 0xFF);
}

// One frame record of an FLG file (colors: the count field, colours - 1).
struct FlgFrame {
  int width, height, x = 0, y = 0, timeout = 100, dispose = 1, transparent = -1, transparency = 0,
                     colors = 1;
};

inline std::string flg_payload(const std::vector<FlgFrame> &frames, int loop) {
  std::string s(9, 'h');
  le32(s, uint32_t(frames.size()), 4);
  le32(s, uint32_t(loop), 4);
  for (const FlgFrame &f : frames) {
    le32(s, uint32_t(f.width), 2);
    le32(s, uint32_t(f.height), 2);
    le32(s, uint32_t(f.x), 4);
    le32(s, uint32_t(f.y), 4);
    le32(s, uint32_t(f.timeout), 4);
    le32(s, uint32_t(f.dispose), 1);
    le32(s, 8, 1);
    le32(s, uint32_t(f.transparent), 4);
    le32(s, uint32_t(f.transparency), 1);
    le32(s, 2, 1);
    le32(s, uint32_t(f.colors), 4);
    if (f.colors)
      for (int i = 0; i < 3 * (f.colors + 1); i++) le32(s, uint32_t(i), 2);
    for (int i = 0; i < f.width * f.height; i++) s += char(i % (f.colors + 1));
    if (f.transparent != -1 && f.transparency == 1)
      s += std::string(size_t((f.width + 7) / 8 * f.height), '\xff');
    if (f.transparency == 2) {
      le32(s, 45455, 4);
      s += std::string(size_t(f.width * f.height), '\x80');
    }
    s += '\0';
  }
  return s;
}

inline std::string flg_file(const std::string &payload, int compression, int declared_extra = 0) {
  std::string out = "eX!flg";
  out += '\0';
  out += char(compression);
  if (compression != 1) return out + payload.substr(8);
  le32(out, uint32_t(payload.size() + size_t(declared_extra)), 4);
  uLongf n = compressBound(uLong(payload.size()));
  std::string z(n, '\0');
  ::compress(reinterpret_cast<Bytef *>(&z[0]), &n, reinterpret_cast<const Bytef *>(payload.data()),
             uLong(payload.size()));
  z.resize(n);
  return out + z;
}

/* ------------------------------------------------------------- files */

// A private folder that goes with the test.
class TempDir {
 public:
  TempDir() {
    gchar *path = g_dir_make_tmp("pagrix-test-XXXXXX", nullptr);
    if (path) path_ = path;
    g_free(path);
  }
  ~TempDir() {
    std::string cmd = "rm -rf '" + path_ + "'";
    if (system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path_.c_str());
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  std::string file(const std::string &name, const std::string &content) const {
    std::string p = path_ + "/" + name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An uncompress command that writes its arguments (one a line) and what
// its standard input is to record/argv, keeps a copy of the ".Z" file as
// record/copy.Z and then expands the file with gzip.
inline std::string fake_command(const TempDir &dir) {
  std::string record = dir.path() + "/record";
  std::string script =
      "#!/bin/sh\n"
      "for a in \"$@\"; do printf '%s\\n' \"$a\"; last=$a; done > '" +
      record + "-argv'\n" + "readlink /proc/self/fd/0 > '" + record + "-stdin'\n" +
      "cp \"$last\" '" + record + "-copy.Z'\n" + "exec gzip -d \"$last\"\n";
  std::string path = dir.file("fake-uncompress", script);
  g_chmod(path.c_str(), 0755);
  return path;
}

}  // namespace pagrix_test

#endif
