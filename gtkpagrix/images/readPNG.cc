// The PNG reader: palette and grey images come back as indices with their
// colour table, RGB images are reduced to indices, and images with an
// alpha channel (or a palette or grey image with a tRNS chunk) come back
// as RGBA data whose creation waits until the background behind them is
// known; _PagrixReReadPNG blends them against it.
//
// libpng reports errors by a long jump back into _PagrixReadPNG, so that
// function owns nothing with a destructor: what it allocates is reached
// through the module-wide record below and freed after the jump.

#include <math.h>
#include <png.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include "images-private.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"

namespace {

constexpr double kDefaultFileGamma = 0.45;
constexpr double kDefaultScreenGamma = 2.2;

// What the jump handler frees.
struct Reading {
  PagrixRawImage *raw;
  guint8 *rows_data;
  png_bytep *row_pointers;
};
// There is one record for the whole module, so only one read can be under way at a time. A pointer
// here must be cleared once its block is freed or handed on, or free_reading would free it again.
Reading reading;

// libpng requires its error handler not to return. The jump lands at the setjmp in _PagrixReadPNG,
// so code after a png_error call does not run.
void pngError(png_structp png, png_const_charp message) {
  auto *ib = static_cast<PagrixImageBuffer *>(png_get_error_ptr(png));
  __PagrixWarning(nullptr, __FILE__, __LINE__, "png_error", "libpng error on image %s: %s",
                  ib && ib->file ? ib->file : "<unknown image>", message);
  png_longjmp(png, 1);
}

// libpng's own warnings are of no use to the widget's user.
void pngWarning(png_structp, png_const_charp) {}

void pngReadData(png_structp png, png_bytep data, png_size_t length) {
  auto *ib = static_cast<PagrixImageBuffer *>(png_get_io_ptr(png));
  // This test must come before the subtraction below: the sizes are unsigned, and a next beyond
  // size would wrap to a huge remainder.
  if (ib->next >= ib->size) png_error(png, "Read Error");
  size_t left = ib->size - ib->next;
  size_t n = length < left ? length : left;
  memcpy(data, ib->buffer + ib->next, n);
  ib->next += guint32(n);
  ib->curr_pos = ib->buffer + ib->next;
  // libpng takes what it asked for as read: a file cut short ends here.
  if (n < length) png_error(png, "Read Error");
}

// A screen gamma that is not positive cannot be corrected for (libpng
// refuses it): the default stands in for it.
double screen_gamma(GtkWidget *widget) {
  double gamma = kDefaultScreenGamma;
  if (widget && GTK_IS_PAGRIX(widget))
    gamma = GTK_PAGRIX(widget)->screen_gamma;
  else if (_PAGRIXIMAGE_CFG && (_PAGRIXIMAGE_CFG->flags & 0x800))
    gamma = _PAGRIXIMAGE_CFG->gamma;
  // Written as a test for greater than zero, so a NaN also falls back to the default.
  return gamma > 0 ? gamma : kDefaultScreenGamma;
}

void conversion_settings(GtkWidget *widget, int *limit, int *mode) {
  if (widget && GTK_IS_PAGRIX(widget)) {
    *limit = GTK_PAGRIX(widget)->max_image_colors;
    *mode = GTK_PAGRIX(widget)->rgb_conv_mode;
  } else {
    *limit = 256;
    *mode = 1;
  }
}

void free_reading() {
  _PagrixFreeRawImage(reading.raw);
  free(reading.rows_data);
  free(reading.row_pointers);
  reading = Reading{nullptr, nullptr, nullptr};
}

// Spreads the grey levels evenly over 0 to 255, so that a sample can serve directly as its colour
// index. A depth of 2 gives n = 4 and the values 0, 85, 170 and 255; a depth of 8 gives each index
// its own value.
void grey_table(PagrixRawImage *raw, int bit_depth) {
  int n = 1 << bit_depth;
  raw->cmap = pagrix_new_cmap(n);
  raw->cmap_size = n;
  for (int i = 0; i < n; i++) {
    guint16 v = guint16(i * 255 / (n - 1));
    raw->cmap[i].red = raw->cmap[i].green = raw->cmap[i].blue = v;
  }
}

// Gamma correction of 8-bit colours by the power g, left out when g is
// within 0.05 of 1, as libpng leaves it out.
void correct_gamma(GdkColor *cmap, int n, double g) {
  // Black and white stay fixed under a positive power and only the tones between move. With file
  // gamma 1.0 and screen gamma 2.0, g is 0.5 and 64 becomes floor(127.75 + 0.5) = 128.
  if (fabs(g - 1.0) < 0.05) return;
  for (int i = 0; i < n; i++) {
    guint16 *c[3] = {&cmap[i].red, &cmap[i].green, &cmap[i].blue};
    for (guint16 *v : c) *v = guint16(floor(255.0 * pow(*v / 255.0, g) + 0.5));
  }
}

double component(double c, double power) { return float(pow(c, power)); }

// Rounds to the nearest byte, so 0.5 gives 128, and clamps results outside 0 to 1 instead of
// letting them wrap.
int to_byte(double v) {
  int b = int(v * 255.0 + 0.5);
  return b < 0 ? 0 : b > 255 ? 255 : b;
}

// The reading itself; libpng's errors jump out of it, past nothing that
// needs a destructor.
PagrixRawImage *read_png(png_structp png, png_infop info, GtkWidget *widget,
                         PagrixImageBuffer *ib) {
  double gamma_screen = screen_gamma(widget);
  png_set_read_fn(png, ib, pngReadData);
  // Reading starts behind the 8 signature bytes, and png_set_sig_bytes must be told the same
  // number or libpng would look for the signature in the wrong place. If the buffer is shorter
  // than that, the first read finds next at or past size and fails.
  ib->next = 8;
  ib->curr_pos = ib->buffer + (ib->size < 8 ? ib->size : 8);
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);

  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  int bit_depth = png_get_bit_depth(png, info);
  int color_type = png_get_color_type(png, info);
  // Checked before the dimensions are narrowed to int and multiplied into buffer sizes below.
  if (!pagrix_image_size_ok(long(width), long(height))) png_error(png, "image too large");
  PagrixRawImage *raw =
      static_cast<PagrixRawImage *>(__wzl_calloc(1, sizeof(PagrixRawImage), __FILE__, __LINE__));
  // Recorded at once, because any libpng call from here on may jump out and the handler can free
  // only what the record holds.
  reading.raw = raw;
  raw->transparent_index = -1;
  raw->width = int(width);
  raw->height = int(height);
  ib->depth = bit_depth;
  png_colorp palette = nullptr;
  int num_palette = 0;
  if (png_get_PLTE(png, info, &palette, &num_palette)) raw->cmap_size = num_palette;
  size_t pixels = size_t(width) * size_t(height);
  bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // These two flags fix the row layout for the rest of the function: 4 bytes a pixel for rgba, 3
  // for rgb, and one index byte when both are false.
  bool rgba = false, rgb = false;
  int color_class = 2;

  switch (color_type) {
    case PNG_COLOR_TYPE_PALETTE:
      if (num_palette > 256) {
        char text[80];
        g_snprintf(text, sizeof text,
                   "PNG_COLOR_TYPE_PALETTE: %i colors reported while max is 256.", num_palette);
        png_error(png, text);
      }
      if (has_trns) {
        // Expansion replaces the palette indices with RGBA samples, so no colour table is built on
        // this branch.
        png_set_expand(png);
        rgba = true;
      } else {
        // Unpacks small indices to one per byte. Eight pixels at depth 2 fill 2 bytes in the file
        // but 8 in the row, as the row size check further down expects.
        if (bit_depth < 8) png_set_packing(png);
        // The entries are copied because the palette belongs to libpng and goes away with its info
        // struct.
        raw->cmap = pagrix_new_cmap(num_palette);
        for (int i = 0; i < num_palette; i++) {
          raw->cmap[i].red = palette[i].red;
          raw->cmap[i].green = palette[i].green;
          raw->cmap[i].blue = palette[i].blue;
        }
      }
      color_class = 2;
      break;
    case PNG_COLOR_TYPE_GRAY:
      if (bit_depth == 16) png_set_strip_16(png);
      ib->depth = 8;
      if (has_trns) {
        // Grey becomes three equal samples and the tRNS chunk becomes the fourth, giving the same
        // RGBA layout as a true alpha image.
        png_set_gray_to_rgb(png);
        png_set_expand(png);
        rgba = true;
      } else {
        if (bit_depth < 8) png_set_packing(png);
        grey_table(raw, bit_depth == 16 ? 8 : bit_depth);
      }
      color_class = 1;
      break;
    case PNG_COLOR_TYPE_RGB:
      if (bit_depth == 16) {
        png_set_strip_16(png);
        ib->depth = 8;
      }
      rgb = true;
      color_class = 3;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      if (bit_depth == 16) png_set_strip_16(png);
      rgba = true;
      color_class = 3;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      if (bit_depth == 16) png_set_strip_16(png);
      png_set_gray_to_rgb(png);
      rgba = true;
      color_class = 1;
      break;
    default: {
      char text[80];
      g_snprintf(text, sizeof text, "bad PNG image: unknown color type (%d)", color_type);
      png_error(png, text);
    }
  }
  if (!rgba) {
    reading.rows_data =
        static_cast<guint8 *>(__wzl_malloc(pixels * (rgb ? 3 : 1) + 1, __FILE__, __LINE__));
  }
  double file_gamma = kDefaultFileGamma;
  // libpng writes file_gamma only when the file has the chunk; otherwise the default set above
  // remains.
  png_get_gAMA(png, info, &file_gamma);
  // RGBA rows are left uncorrected here: they must be blended with the background first, and
  // _PagrixReReadPNG does both using the gamma stored in raw.
  if (!rgba) {
    png_color_16p background;
    if (png_get_bKGD(png, info, &background)) {
      png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
      if (color_type == PNG_COLOR_TYPE_PALETTE) raw->transparent_index = background->index;
    }
    // libpng corrects a palette image's gamma in its palette only when
    // some other change to the rows is asked for as well: the reader
    // corrects the colour table itself, as libpng corrects samples.
    if (color_type == PNG_COLOR_TYPE_PALETTE)
      correct_gamma(raw->cmap, raw->cmap_size, 1.0 / (file_gamma * gamma_screen));
    else
      png_set_gamma(png, gamma_screen, file_gamma);
  }
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  // Transformations have to be requested before this call, which settles the final row format;
  // png_get_rowbytes reports the transformed size only afterwards.
  png_read_update_info(png, info);

  size_t rowbytes = png_get_rowbytes(png, info);
  if (rgba) {
    // The rows must be exactly 4 bytes a pixel, since _PagrixReReadPNG steps through the data
    // without any row padding.
    if (rowbytes != size_t(width) * 4) png_error(png, "bad PNG image: unexpected row size");
    reading.rows_data =
        static_cast<guint8 *>(__wzl_malloc(rowbytes * height + 1, __FILE__, __LINE__));
  } else if (rowbytes != size_t(width) * (rgb ? 3 : 1)) {
    png_error(png, "bad PNG image: unexpected row size");
  }
  reading.row_pointers =
      static_cast<png_bytep *>(__wzl_malloc(sizeof(png_bytep) * height, __FILE__, __LINE__));
  for (png_uint_32 y = 0; y < height; y++)
    reading.row_pointers[y] = reading.rows_data + y * rowbytes;
  png_read_image(png, reading.row_pointers);
  free(reading.row_pointers);
  // Cleared because png_read_end below can still jump to the handler, which frees whatever the
  // record holds.
  reading.row_pointers = nullptr;

  if (rgba) {
    raw->data = reading.rows_data;
    raw->delayed = 1;
    raw->gamma = float(file_gamma);
    raw->type = PagrixIMAGE_TYPE_PNG;
  } else if (!rgb) {
    raw->data = reading.rows_data;
  } else {
    // raw needs a separate buffer here, as the conversion turns 3 bytes a pixel into one index.
    // The RGB rows are freed afterwards, while the other layouts hand their rows to raw as they
    // are.
    raw->data = static_cast<guint8 *>(__wzl_calloc(pixels + 1, 1, __FILE__, __LINE__));
    int limit, mode;
    conversion_settings(widget, &limit, &mode);
    raw->color_class = 0;
    _PagrixConvert24to8(reading.rows_data, raw, limit, guint8(mode));
    free(reading.rows_data);
  }
  // The rows now belong to raw or are freed. No libpng call lies between the handover and this
  // line, so an error cannot find the same block under two owners.
  reading.rows_data = nullptr;
  raw->color_class = guint8(color_class);
  // raw stays in the record until this succeeds, so an error in the chunks after the pixels still
  // discards the whole image.
  png_read_end(png, nullptr);
  // From here the caller owns raw.
  reading.raw = nullptr;
  return raw;
}

}  // namespace

PagrixRawImage *_PagrixReadPNG(GtkWidget *widget, PagrixImageBuffer *ib) {
  reading = Reading{nullptr, nullptr, nullptr};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, ib, pngError, pngWarning);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  // The jump target must be set before read_png makes its first libpng call. png and info are
  // assigned earlier and not changed afterwards, so their values still hold after a jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    free_reading();
    return nullptr;
  }
  PagrixRawImage *raw = read_png(png, info, widget, ib);
  png_destroy_read_struct(&png, &info, nullptr);
  return raw;
}

// Blends each RGBA pixel over the tiled body image or, failing that, a plain colour, then reduces
// the result to indices in a new image. The input is only read and stays with the caller.
PagrixRawImage *_PagrixReReadPNG(GtkWidget *widget, PagrixRawImage *rgba, int x_off, int y_off,
                                 int no_owner) {
  GtkPagrix *html = GTK_PAGRIX(widget);
  PagrixAlphaChannelInfo *alpha = html->alpha_info;
  const PagrixWidgetImage *body = nullptr;
  // A non-null body implies a non-null alpha, which the pixel loop relies on when it reads
  // bg_cmap.
  if (!no_owner && alpha && alpha->bg_color_count && html->body_image && html->body_image->info &&
      html->body_image->info->data)
    body = html->body_image;
  int width = rgba->width, height = rgba->height;
  PagrixRawImage *out = pagrix_new_raw_image(width, height);
  out->color_class = 2;
  size_t n = size_t(width) * size_t(height);
  auto *rgb = static_cast<guint8 *>(__wzl_malloc(n * 3 + 1, __FILE__, __LINE__));
  double file_gamma = rgba->gamma > 0 ? rgba->gamma : kDefaultFileGamma;
  double screen = screen_gamma(widget);
  const guint8 *in = rgba->data;
  guint8 *o = rgb;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++, in += 4, o += 3) {
      // The plain background colour, or white without alpha information. It also remains in use
      // where a body pixel's index lies outside bg_cmap.
      int k[3] = {alpha ? alpha->background_red : 255, alpha ? alpha->background_green : 255,
                  alpha ? alpha->background_blue : 255};
      if (body) {
        int bx = (x + x_off) % body->width, by = (y + y_off) % body->height;
        // The remainder keeps the sign of a negative offset. With x = 2, x_off = -5 and a body 8
        // wide, -3 % 8 is -3, and adding 8 gives column 5.
        if (bx < 0) bx += body->width;
        if (by < 0) by += body->height;
        int index = body->info->data[size_t(by) * body->info->width + size_t(bx)];
        if (index < alpha->bg_color_count) {
          k[0] = alpha->bg_cmap[index].red;
          k[1] = alpha->bg_cmap[index].green;
          k[2] = alpha->bg_cmap[index].blue;
        }
      }
      int a = in[3];
      for (int c = 0; c < 3; c++) {
        // A fully transparent pixel takes the background byte unchanged; sending it through the
        // powers below could shift it away from the surrounding background.
        if (a == 0) {
          o[c] = guint8(k[c]);
          continue;
        }
        double f = component(in[c] / 255.0, 1.0 / file_gamma);
        double v = f;
        if (a != 255) {
          double al = a / 255.0;
          // The background is raised to a fixed power, independent of the file's gamma, so that
          // both colours are mixed on a linear scale.
          double l = component(k[c] / 255.0, 2.2222222222);
          v = f * al + l * (1.0 - al);
        }
        // With file gamma 0.45 and screen gamma 2.2, an opaque 128 is raised to 2.2222 and then to
        // 0.5455, giving about 0.434, which is stored as 111.
        o[c] = guint8(to_byte(component(v, 1.2 / screen)));
      }
    }
  }
  _PagrixConvert24to8(rgb, out, html->max_image_colors, html->rgb_conv_mode);
  free(rgb);
  out->transparent_index = rgba->transparent_index;
  out->type = rgba->type;
  // Replaces the class set before the conversion with the one read_png derived from the file's
  // colour type.
  out->color_class = rgba->color_class;
  return out;
}
