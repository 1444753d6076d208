// The progressive GIF and GZF decoders. The init reads the header up to
// the first image's code size byte (a step that runs out of data goes on
// after the last whole item or sub-block the step before read, so the
// header is read once however many pieces it comes in); the scanline
// procedure consumes the image's data sub-blocks as they arrive. GZF data
// is inflated block by block and shown row by row; GIF data goes block by
// block to the application's GIF decoding procedure, or without one is
// collected whole and expanded at the end through the LZW stream. Only the
// first image of a file is loaded.
//
// A data sub-block is taken only once it has arrived whole, so a step that
// runs out of data leaves the stream where it was and the next step goes
// on from there.

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "images-private.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"
#include "pagrix-lzw.h"
#include "pagrix-plc.h"

namespace {

// The collected raw data of a GIF may outgrow width x height (codes are
// up to 12 bits wide, plus the count bytes), but not by more than this.
constexpr size_t kRawSlack = 4096;
// The bytes both GIF paths hand on after the last data sub-block of a
// raster, ending with the trailer.
const guint8 kRasterEnd[3] = {0x00, 0x01, 0x3B};

struct GifDecoder {
  guint8 block[256];
  PagrixDecodeGIFProc proc; /* the application's decoder, or NULL */
  PagrixGIFStream *gstream;
  PagrixImageBuffer ib; /* the collected raw data, over the object's raw */
  LZWStream *lzw;
  z_stream z;
  guint8 z_ready;
  // Where the header's next item starts in the context's buffer, which
  // keeps every byte until the header is complete; 0 before the logical
  // screen and its colours have been read.
  guint32 header_pos;
  guint8 skipping; /* header_pos is at a sub-block of an extension */
};

enum { kPasses, kPass, kRow, kStep };

void abort_with(PLC *plc, const char *func, const char *fmt) {
  __PagrixWarning(pagrix_plc_widget(plc), __FILE__, __LINE__, func, fmt, plc->url);
  plc->status = PLC_ABORT;
}

GifDecoder *decoder_of(PLC *plc) {
  if (!plc->object->decoder)
    plc->object->decoder = __wzl_calloc(1, sizeof(GifDecoder), __FILE__, __LINE__);
  return static_cast<GifDecoder *>(plc->object->decoder);
}

// The unread bytes hold at least n, asking for more as needed; nothing is
// consumed.
bool have(PLC *plc, guint32 n) {
  while (plc->unread < n) {
    plc->min_request = n - plc->unread;
    plc->max_request = 2048;
    if (!_PLCDataRequest(plc)) return false;
  }
  if (!plc->read_pos) plc->read_pos = plc->buffer;
  return true;
}

// One data sub-block, taken only when it is there whole: false when the
// data could not be had; *n 0 for the empty block.
bool get_block(PLC *plc, guint8 *dest, guint32 *n) {
  if (!have(plc, 1)) return false;
  guint32 count = plc->read_pos[0];
  if (!have(plc, 1 + count)) return false;
  memcpy(dest, plc->read_pos + 1, count);
  plc->read_pos += 1 + count;
  plc->unread -= 1 + count;
  *n = count;
  return true;
}

bool read_bytes(PLC *plc, guint8 *dest, guint32 n) { return _PLCReadOK(plc, dest, n) == n; }

// The ended data turns a short read into one of the corrupt-image warnings;
// otherwise the step is repeated once more data came.
bool ended(PLC *plc) { return plc->data_status == 0; }

bool ReadColormap(PLC *plc, PLCObject *obj) {
  for (int i = 0; i < obj->cmap_size; i++) {
    guint8 rgb[3];
    if (!read_bytes(plc, rgb, 3)) return false;
    obj->cmap[i].pixel = gulong(i);
    obj->cmap[i].red = rgb[0];
    obj->cmap[i].green = rgb[1];
    obj->cmap[i].blue = rgb[2];
  }
  return true;
}

void new_cmap(PLCObject *obj, int size) {
  free(obj->cmap);
  obj->cmap_size = size;
  obj->cmap =
      static_cast<GdkColor *>(__wzl_calloc(size_t(size), sizeof(GdkColor), __FILE__, __LINE__));
}

// Reads what an extension's first sub-blocks tell: 1 read (*more: sub-blocks
// that tell nothing follow), 0 a loop extension without its data block, -1
// no data now.
int DoExtension(PLC *plc, int label, bool *more) {
  guint8 *b = decoder_of(plc)->block;
  guint32 n = 0;
  if (!get_block(plc, b, &n)) return -1;
  if (label == 0xF9 && n >= 4 && (b[0] & 1)) {
    plc->object->transparent_index = b[3];
    plc->object->transparency = 1;
  } else if (label == 0xFF && n == 11 && memcmp(b, "NETSCAPE2.0", 11) == 0) {
    if (!get_block(plc, b, &n)) return ended(plc) ? 0 : -1;
    if (n == 0) return 0;
  }
  *more = n != 0;
  return 1;
}

// The header up to the first image's code size byte; true once it is
// complete (object sized, colours read, interlace state set).
bool ReadHeader(PLC *plc) {
  PLCObject *obj = plc->object;
  GifDecoder *dec = decoder_of(plc);
  plc->status = PLC_ACTIVE;
  _PLCRewind(plc);
  if (obj->info) obj->info->type = PagrixIMAGE_TYPE_GIF;
  if (dec->header_pos) {
    // What comes before was read by an earlier step.
    plc->read_pos = plc->buffer + dec->header_pos;
    plc->unread = plc->buffered - dec->header_pos;
  } else {
    guint8 head[13];
    if (!read_bytes(plc, head, 13)) {
      if (ended(plc))
        abort_with(plc, "_PLC_GIF_Init", "%s: corrupt image\n    Image contains no data.");
      return false;
    }
    int flags = head[10];
    obj->color_class = 2;
    obj->transparency = 0;
    obj->transparent_index = -1;
    new_cmap(obj, 2 << (flags & 7));
    if ((flags & 0x80) && !ReadColormap(plc, obj)) {
      if (ended(plc))
        abort_with(plc, "_PLC_GIF_Init", "%s: bad image\n    Could not read global colormap.");
      return false;
    }
  }
  for (;;) {
    dec->header_pos = guint32(plc->read_pos - plc->buffer);
    if (dec->skipping) {
      // The sub-blocks that tell nothing go one by one: an extension may
      // hold megabytes, and a step that waits for more of it goes on after
      // the last whole one.
      guint32 n = 0;
      if (!get_block(plc, dec->block, &n)) {
        if (ended(plc))
          abort_with(plc, "_PLC_GIF_Init", "%s: corrupt image\n    Empty extension block.");
        return false;
      }
      dec->skipping = n != 0;
      continue;
    }
    guint8 c;
    if (!read_bytes(plc, &c, 1)) {
      if (ended(plc))
        abort_with(plc, "_PLC_GIF_Init", "%s: corrupt image\n    Image contains no data.");
      return false;
    }
    if (c == ';') {
      abort_with(plc, "_PLC_GIF_Init", "%s: corrupt image\n    Image contains no data.");
      return false;
    }
    if (c == '!') {
      guint8 label;
      if (!read_bytes(plc, &label, 1)) {
        if (ended(plc))
          abort_with(plc, "_PLC_GIF_Init",
                     "%s: corrupt image\n    Could notread extension block type.");
        return false;
      }
      bool more = false;
      int r = DoExtension(plc, label, &more);
      if (r == 0 || (r < 0 && ended(plc))) {
        abort_with(plc, "_PLC_GIF_Init", "%s: corrupt image\n    Empty extension block.");
        return false;
      }
      if (r < 0) return false;
      dec->skipping = more;
      continue;
    }
    if (c == ',') break;
  }
  guint8 d[9];
  if (!read_bytes(plc, d, 9)) {
    if (ended(plc))
      abort_with(plc, "_PLC_GIF_Init", "%s: corrupt image\n    Bad image descriptor.");
    return false;
  }
  // The image's own size (the logical screen may be larger).
  int width = d[4] | d[5] << 8, height = d[6] | d[7] << 8;
  if (!pagrix_image_size_ok(width, height)) {
    abort_with(plc, "_PLC_GIF_Init", "%s: bad image\n    Invalid image dimensions.");
    return false;
  }
  if (d[8] & 0x80) {
    new_cmap(obj, 1 << ((d[8] & 7) + 1));
    if (!ReadColormap(plc, obj)) {
      if (ended(plc))
        abort_with(plc, "_PLC_GIF_Init", "%s: bad image\n    Could not read local colormap.");
      return false;
    }
  }
  obj->orig_color_count = obj->cmap_size;
  guint8 code_size;
  if (!read_bytes(plc, &code_size, 1)) {
    if (ended(plc))
      abort_with(plc, "_PLC_GIF_Init", "%s: corrupt image\n    Image contains no data.");
    return false;
  }
  obj->depth = code_size;
  obj->width = width;
  obj->height = height;
  size_t pixels = size_t(width) * size_t(height);
  obj->raw_size = guint32(pixels);
  obj->raw_count = obj->raw_pos = 0;
  free(obj->raw);
  obj->raw = static_cast<guint8 *>(__wzl_calloc(pixels + 1, 1, __FILE__, __LINE__));
  free(obj->data);
  obj->data = static_cast<guint8 *>(__wzl_calloc(pixels + 1, 1, __FILE__, __LINE__));
  obj->data_size = gint32(pixels);
  obj->data_pos = obj->prev_pos = 0;
  bool interlaced = (d[8] & 0x40) != 0;
  obj->decoder_words[kPasses] = interlaced ? 4 : 1;
  obj->decoder_words[kPass] = 0;
  obj->decoder_words[kRow] = 0;
  obj->decoder_words[kStep] = interlaced ? 8 : 0;
  return true;
}

void ready(PLC *plc) {
  plc->object_ready = 1;
  plc->current_proc = 0;
}

// Places the rows decoded so far (raw_count bytes of src, in the order the
// file stores them) into data; true when the whole image is there.
bool PlaceRows(PLCObject *obj, const guint8 *src) {
  size_t w = size_t(obj->width);
  int height = obj->height;
  size_t rows = obj->raw_count / w;
  if (rows > size_t(height)) rows = size_t(height);
  if (obj->decoder_words[kPasses] == 1) {
    size_t end = rows * w, from = size_t(obj->prev_pos);
    if (end > from) memcpy(obj->data + from, src + from, end - from);
    obj->data_pos = gint32(end);
    return obj->data_pos >= obj->data_size;
  }
  // Interlaced: rows 0, 8, ...; 4, 12, ...; 2, 6, ...; 1, 3, ...
  static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  size_t placed = 0;
  int passes_done = 0, first_pass_rows = 0;
  guint8 *known = static_cast<guint8 *>(__wzl_calloc(size_t(height) + 1, 1, __FILE__, __LINE__));
  for (int pass = 0; pass < 4; pass++) {
    bool whole = true;
    for (int y = start[pass]; y < height; y += step[pass]) {
      if (placed >= rows) {
        whole = false;
        break;
      }
      memcpy(obj->data + size_t(y) * w, src + placed * w, w);
      known[y] = 1;
      placed++;
      if (pass == 0) first_pass_rows++;
    }
    if (!whole) break;
    passes_done++;
  }
  int shown = passes_done ? height : first_pass_rows * 8 < height ? first_pass_rows * 8 : height;
  // Rows not decoded yet show the nearest decoded row above them, so the
  // image appears at the resolution of the passes that have arrived.
  int above = -1;
  for (int y = 0; y < shown; y++) {
    if (known[y])
      above = y;
    else if (above >= 0)
      memcpy(obj->data + size_t(y) * w, obj->data + size_t(above) * w, w);
  }
  free(known);
  obj->decoder_words[kPass] = passes_done;
  // Every transfer shows the whole placed image again.
  obj->prev_pos = 0;
  obj->data_pos = gint32(size_t(shown) * w);
  return passes_done == 4;
}

/* ----------------------------------------------- the GIF raster paths */

void start_external(PLC *plc, GifDecoder *dec) {
  PLCObject *obj = plc->object;
  if (!dec->gstream)
    dec->gstream = static_cast<PagrixGIFStream *>(
        __wzl_calloc(1, sizeof(PagrixGIFStream), __FILE__, __LINE__));
  PagrixGIFStream *gs = dec->gstream;
  pagrix_gif_stream_begin(gs, obj->depth, obj->raw, obj->raw_size + 1, 1);
  if (dec->proc(gs) != 2) {
    if (gs->message)
      __PagrixWarning(pagrix_plc_widget(plc), __FILE__, __LINE__, "_PLC_GIF_Init",
                      "PagrixNdecodeGIFProc initalization failed for image\n    %s:\n    %s",
                      plc->url, gs->message);
    plc->status = PLC_ABORT;
    return;
  }
  gs->state = 2;
}

void start_collecting(PLC *plc, GifDecoder *dec) {
  PLCObject *obj = plc->object;
  memset(&dec->ib, 0, sizeof dec->ib);
  dec->ib.file = plc->url;
  dec->ib.buffer = dec->ib.curr_pos = obj->raw;
  dec->ib.type = PagrixIMAGE_TYPE_GIF;
  dec->ib.depth = obj->depth;
  obj->raw[0] = guint8(obj->depth);
  obj->raw_count = 1;
}

void collect(PLCObject *obj, const guint8 *bytes, guint32 n) {
  if (obj->raw_count + n > obj->raw_size) {
    obj->raw_size = obj->raw_count + n + 4096;
    obj->raw =
        static_cast<guint8 *>(__wzl_realloc(obj->raw, obj->raw_size + 1, __FILE__, __LINE__));
  }
  memcpy(obj->raw + obj->raw_count, bytes, n);
  obj->raw_count += n;
}

// The whole raster has been collected: expand it and place its rows.
void expand_collected(PLC *plc, GifDecoder *dec) {
  PLCObject *obj = plc->object;
  dec->ib.buffer = dec->ib.curr_pos = obj->raw;
  dec->ib.size = obj->raw_count;
  dec->ib.next = 0;
  GtkPagrix *html = obj->widget;
  const char *command = html ? html->uncompress_command : PAGRIXIMAGEGIFZCMD_PLUGIN;
  if (!dec->lzw) dec->lzw = LZWStreamCreate(&dec->ib, command);
  LZWStream *lzw = dec->lzw;
  pagrix_lzw_read_buffer(lzw);
  lzw->result_limit = size_t(obj->data_size) + 1;
  if (LZWStreamInit(lzw) <= 0) {
    __PagrixWarning(pagrix_plc_widget(plc), __FILE__, __LINE__, "_PLC_GIF_ScanlineProc", "%s",
                    lzw->error ? lzw->error : "");
    plc->status = PLC_ABORT;
    return;
  }
  LZWStreamConvert(lzw);
  int size = 0;
  guint8 *indices = LZWStreamUncompress(lzw, &size);
  if (!indices) {
    __PagrixWarning(pagrix_plc_widget(plc), __FILE__, __LINE__, "_PLC_GIF_ScanlineProc", "%s",
                    lzw->error ? lzw->error : "");
    __PagrixWarning(pagrix_plc_widget(plc), __FILE__, __LINE__, "_PLC_GIF_ScanlineProc",
                    "LZWStreamUncompress failed for image %s", plc->url);
    plc->status = PLC_ABORT;
    return;
  }
  obj->raw_count = guint32(size < obj->data_size ? size : obj->data_size);
  PlaceRows(obj, indices);
  free(indices);
  plc->object_done = 1;
}

void scan_collecting(PLC *plc, GifDecoder *dec) {
  PLCObject *obj = plc->object;
  guint32 received = plc->received;
  for (;;) {
    guint32 n = 0;
    bool got = get_block(plc, dec->block, &n);
    // Only the end of the data ends the raster: a read that brought
    // nothing else (a suspension, a refused resize) is repeated later.
    if (!got && !ended(plc)) return;
    if (got && n) {
      if (obj->raw_count + n + 1 > size_t(obj->data_size) * 2 + kRawSlack) {
        abort_with(plc, "_PLC_GIF_ScanlineProc", "%s: corrupt image\n    Too much raster data.");
        return;
      }
      guint8 count = guint8(n);
      collect(obj, &count, 1);
      collect(obj, dec->block, n);
      if (plc->received != received) return;
      continue;
    }
    // The empty block, or the end of the data: what was collected is all.
    collect(obj, kRasterEnd, sizeof kRasterEnd);
    expand_collected(plc, dec);
    return;
  }
}

void scan_external(PLC *plc, GifDecoder *dec) {
  PLCObject *obj = plc->object;
  PagrixGIFStream *gs = dec->gstream;
  guint32 received = plc->received;
  do {
    guint32 n = 0;
    bool got = get_block(plc, dec->block, &n);
    if (!got && !ended(plc)) return;
    if (!got || n == 0) {
      memcpy(dec->block, kRasterEnd, sizeof kRasterEnd);
      n = sizeof kRasterEnd;
      gs->state = -2;
    }
    gs->input = dec->block;
    gs->input_left = n;
    if (gs->output_total > obj->raw_size) gs->output_total = obj->raw_size;
    gs->output = obj->raw + gs->output_total;
    gs->output_left = obj->raw_size - gs->output_total;
    int r = dec->proc(gs);
    if (r != 1 && r != 2) {
      __PagrixWarning(nullptr, __FILE__, __LINE__, "_PLC_GIF_ScanlineProc",
                      "Error while decoding GIF image %s:\n    external decoder failed: %s\n",
                      plc->url, gs->message ? gs->message : "(unknown error)");
      plc->status = PLC_ABORT;
      return;
    }
    obj->raw_count = gs->output_total < obj->raw_size ? gs->output_total : obj->raw_size;
    bool complete = PlaceRows(obj, obj->raw);
    if (r == 1 || complete || gs->state == -2) {
      plc->object_done = 1;
      return;
    }
  } while (plc->received == received);
}

}  // namespace

/* ------------------------------------------------------------- GIF */

void _PLC_GIF_Init(PLC *plc) {
  if (!ReadHeader(plc)) return;
  GifDecoder *dec = decoder_of(plc);
  GtkPagrix *html = plc->object->widget;
  dec->proc = html && html->gif_proc ? html->gif_proc : PAGRIXIMAGEGIFPROC_PLUGIN;
  if (dec->proc) {
    start_external(plc, dec);
    if (plc->status == PLC_ABORT) return;
  } else {
    start_collecting(plc, dec);
  }
  ready(plc);
}

void _PLC_GIF_ScanlineProc(PLC *plc) {
  GifDecoder *dec = decoder_of(plc);
  if (dec->proc)
    scan_external(plc, dec);
  else
    scan_collecting(plc, dec);
}

void _PLC_GIF_Destructor(PLC *plc) {
  auto *dec = static_cast<GifDecoder *>(plc->object->decoder);
  if (!dec) return;
  if (dec->gstream) {
    pagrix_gif_stream_finish(dec->proc, dec->gstream);
    free(dec->gstream);
  }
  LZWStreamDestroy(dec->lzw);
  free(dec);
  plc->object->decoder = nullptr;
}

/* ------------------------------------------------------------- GZF */

void _PLC_GZF_Init(PLC *plc) {
  if (!ReadHeader(plc)) return;
  if (plc->status != PLC_ACTIVE) return;
  PLCObject *obj = plc->object;
  if (obj->info) obj->info->type = PagrixIMAGE_TYPE_GZF;
  GifDecoder *dec = decoder_of(plc);
  if (!dec->z_ready) {
    memset(&dec->z, 0, sizeof dec->z);
    if (inflateInit(&dec->z) != Z_OK) {
      __PagrixWarning(pagrix_plc_widget(plc), __FILE__, __LINE__, "_PLC_GZF_Init",
                      "inflateInit failed: %s\n", dec->z.msg ? dec->z.msg : "(unknown zlib error)");
      plc->status = PLC_ABORT;
      return;
    }
    dec->z_ready = 1;
  }
  ready(plc);
}

void _PLC_GZF_ScanlineProc(PLC *plc) {
  PLCObject *obj = plc->object;
  GifDecoder *dec = decoder_of(plc);
  guint32 received = plc->received;
  do {
    guint32 n = 0;
    if (!get_block(plc, dec->block, &n)) return;
    if (n == 0) {
      // The image data ended before the zlib stream did.
      obj->raw_count = guint32(dec->z.total_out);
      PlaceRows(obj, obj->raw);
      plc->object_done = 1;
      return;
    }
    dec->z.next_in = dec->block;
    dec->z.avail_in = n;
    int err = Z_OK;
    while (dec->z.avail_in > 0 && dec->z.total_out < obj->raw_size) {
      dec->z.next_out = obj->raw + dec->z.total_out;
      dec->z.avail_out = uInt(obj->raw_size - dec->z.total_out);
      err = inflate(&dec->z, Z_PARTIAL_FLUSH);
      if (err == Z_STREAM_END) break;
      if (err != Z_OK) {
        __PagrixWarning(nullptr, __FILE__, __LINE__, "_PLC_GZF_ScanlineProc",
                        "Error while decoding image %s:\n    inflate failed: %s\n", plc->url,
                        dec->z.msg ? dec->z.msg : "(unknown zlib error)");
        plc->status = PLC_ABORT;
        return;
      }
    }
    obj->raw_count = guint32(dec->z.total_out);
    bool complete = PlaceRows(obj, obj->raw);
    if (err == Z_STREAM_END || complete) {
      plc->object_done = 1;
      return;
    }
  } while (plc->received == received);
}

void _PLC_GZF_Destructor(PLC *plc) {
  auto *dec = static_cast<GifDecoder *>(plc->object->decoder);
  if (!dec) return;
  if (dec->z_ready && inflateEnd(&dec->z) != Z_OK)
    __PagrixWarning(nullptr, __FILE__, __LINE__, "_PLC_GZF_Destructor", "inflateEnd failed: %s\n",
                    dec->z.msg ? dec->z.msg : "(unknown zlib error)");
  free(dec);
  plc->object->decoder = nullptr;
}
