// The JPEG reader for files held whole in memory. libjpeg decodes and
// reduces the colours itself (two-pass quantizing), so the result is
// indices with a colour table no larger than the widget's colour limit.
// A file that ends early is handed an end-of-image marker: decoding ends
// with the rows that could be decoded.
//
// libjpeg reports errors through an error exit that jumps back into
// _PagrixreadJPEG; the functions it jumps past own nothing with a
// destructor, and the raw image under construction is reached through a
// module-wide pointer.

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <jpeglib.h>

#include "images-private.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"

namespace {

struct ErrorManager {
  struct jpeg_error_mgr pub;
  jmp_buf jump;
};

// libjpeg's source fields followed by the data.
struct MemorySource {
  struct jpeg_source_mgr pub;
  const JOCTET *data;
  size_t size;
};

const JOCTET end_marker[2] = {0xFF, JPEG_EOI};
PagrixRawImage *building = nullptr;

void jpegErrorExit(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

void jpegInitSource(j_decompress_ptr) {}

boolean jpegFillInputBuffer(j_decompress_ptr cinfo) {
  cinfo->src->next_input_byte = end_marker;
  cinfo->src->bytes_in_buffer = 2;
  return TRUE;
}

void jpegSkipInputData(j_decompress_ptr cinfo, long n) {
  if (n <= 0) return;
  if (size_t(n) > cinfo->src->bytes_in_buffer) {
    jpegFillInputBuffer(cinfo);
    return;
  }
  cinfo->src->next_input_byte += n;
  cinfo->src->bytes_in_buffer -= size_t(n);
}

void jpegTermSource(j_decompress_ptr) {}

void jpegBufferSource(j_decompress_ptr cinfo, const guint8 *data, size_t size) {
  if (!cinfo->src)
    cinfo->src = static_cast<struct jpeg_source_mgr *>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
  auto *src = reinterpret_cast<MemorySource *>(cinfo->src);
  src->pub.init_source = jpegInitSource;
  src->pub.fill_input_buffer = jpegFillInputBuffer;
  src->pub.skip_input_data = jpegSkipInputData;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = jpegTermSource;
  src->pub.next_input_byte = data;
  src->pub.bytes_in_buffer = size;
  src->data = data;
  src->size = size;
}

void apply_settings(j_decompress_ptr cinfo, GtkWidget *widget) {
  int colors;
  cinfo->quantize_colors = TRUE;
  cinfo->two_pass_quantize = TRUE;
  cinfo->buffered_image = FALSE;
  if (widget && GTK_IS_PAGRIX(widget)) {
    GtkPagrix *html = GTK_PAGRIX(widget);
    colors = html->max_image_colors;
    cinfo->output_gamma = html->screen_gamma;
    cinfo->dither_mode = JDITHER_FS;
  } else {
    const PagrixImageConfig *cfg = _PAGRIXIMAGE_CFG;
    colors = cfg && cfg->flags ? cfg->color_count : 256;
    cinfo->output_gamma = cfg && (cfg->flags & 0x800) ? cfg->gamma : 2.2;
    cinfo->dither_mode = cfg && (cfg->flags & 0x02) ? JDITHER_FS : JDITHER_ORDERED;
  }
  cinfo->desired_number_of_colors = pagrix_jpeg_colors(colors);
}

// Huffman-coded data spends at least a bit on each block of a component
// in the scan that gives the blocks their first values: data after the
// header too short for the fewest blocks a component has cannot be the
// picture the header declares, which libjpeg would make in full from
// nothing. (Arithmetic coding has no such floor.)
bool data_may_hold(j_decompress_ptr cinfo) {
  if (cinfo->arith_code || cinfo->num_components < 1) return true;
  unsigned long long fewest = ~0ULL;
  for (int i = 0; i < cinfo->num_components; i++) {
    const jpeg_component_info &c = cinfo->comp_info[i];
    fewest = std::min(fewest, (unsigned long long)c.width_in_blocks * c.height_in_blocks);
  }
  return fewest <= (unsigned long long)cinfo->src->bytes_in_buffer * 8;
}

// Decodes after the jump point is set; NULL for a refused image.
PagrixRawImage *read_jpeg(j_decompress_ptr cinfo, GtkWidget *widget, PagrixImageBuffer *ib) {
  jpegBufferSource(cinfo, ib->buffer, ib->size);
  jpeg_read_header(cinfo, TRUE);
  if (cinfo->out_color_space != JCS_GRAYSCALE && cinfo->out_color_space != JCS_RGB) {
    // Colour tables of four-component data have no meaning as colours.
    __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixreadJPEG",
                    "Unsupported JPEG colorspace %s on image\n    %s. Skipping.",
                    pagrix_jpeg_colorspace_name(cinfo->jpeg_color_space),
                    ib->file ? ib->file : "<unknown image>");
    return nullptr;
  }
  if (!data_may_hold(cinfo)) {
    __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixreadJPEG",
                    "JPEG image\n    %s holds too little data for its size. Skipping.",
                    ib->file ? ib->file : "<unknown image>");
    return nullptr;
  }
  apply_settings(cinfo, widget);
  jpeg_calc_output_dimensions(cinfo);
  if (!pagrix_image_size_ok(long(cinfo->output_width), long(cinfo->output_height))) return nullptr;
  jpeg_start_decompress(cinfo);
  size_t stride = size_t(cinfo->output_width) * size_t(cinfo->output_components);
  building =
      static_cast<PagrixRawImage *>(__wzl_calloc(1, sizeof(PagrixRawImage), __FILE__, __LINE__));
  building->transparent_index = -1;
  building->color_class = 2;
  building->data = static_cast<guint8 *>(
      __wzl_calloc(size_t(cinfo->output_height) * stride + 1, 1, __FILE__, __LINE__));
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = building->data + size_t(cinfo->output_scanline) * stride;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) break;
  }
  building->width = int(cinfo->output_width);
  building->height = int(cinfo->output_height);
  ib->depth = cinfo->data_precision;
  building->cmap = pagrix_jpeg_colormap(cinfo, &building->cmap_size, &building->color_class);
  jpeg_finish_decompress(cinfo);
  PagrixRawImage *raw = building;
  building = nullptr;
  return raw;
}

}  // namespace

const char *pagrix_jpeg_colorspace_name(int space) {
  switch (space) {
    case JCS_UNKNOWN: return "unspecified";
    case JCS_YCbCr: return "YCbCr (also known as YUV)";
    case JCS_CMYK: return "CMYK";
    default: return "YCCK";
  }
}

int pagrix_jpeg_colors(int limit) {
  // libjpeg's quantizers work with 8 to 256 colours.
  constexpr int kMinQuantizedColors = 8;
  if (limit <= 0 || limit > 256) return 256;
  return limit < kMinQuantizedColors ? kMinQuantizedColors : limit;
}

GdkColor *pagrix_jpeg_colormap(struct jpeg_decompress_struct *cinfo, int *size,
                               guint8 *color_class) {
  int n = cinfo->actual_number_of_colors;
  GdkColor *cmap = pagrix_new_cmap(n);
  *size = n;
  int shift = 16 - cinfo->data_precision;
  bool color = cinfo->out_color_components == 3;
  for (int i = 0; i < n; i++) {
    auto value = [&](int row) { return guint16(((cinfo->colormap[row][i] << shift) >> 8) & 0xFF); };
    cmap[i].red = value(0);
    cmap[i].green = value(color ? 1 : 0);
    cmap[i].blue = value(color ? 2 : 0);
  }
  *color_class = color ? 3 : 1;
  return cmap;
}

PagrixRawImage *_PagrixreadJPEG(GtkWidget *widget, PagrixImageBuffer *ib) {
  building = nullptr;
  struct jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpegErrorExit;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    _PagrixFreeRawImage(building);
    building = nullptr;
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  PagrixRawImage *raw = read_jpeg(&cinfo, widget, ib);
  jpeg_destroy_decompress(&cinfo);
  return raw;
}
