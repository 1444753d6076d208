// The progressive JPEG decoder. libjpeg runs in buffered-image mode over a
// suspending data source that takes the context's bytes as they arrive:
// when the source has nothing more, libjpeg suspends and the step ends;
// the next step goes on where it stopped. Each new input scan of a
// progressive file is shown from the top with one-pass colours and ordered
// dithering; once the file is complete a final pass with two-pass colours
// and Floyd-Steinberg dithering may follow.
//
// libjpeg backs up to the start of the unit it was decoding when its source
// suspends, so the source keeps every byte from there on and appends the
// new ones behind; it then suspends, and the step calls libjpeg again over
// the longer data. At most one request is made per step.
// libjpeg reports errors by a long jump back into the step, so the steps
// own nothing with a destructor.

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

#include "images-private.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"
#include "pagrix-plc.h"

namespace {

// What the source may hold for libjpeg to back up over.
constexpr size_t kMaxHeld = size_t(16) << 20;

struct ErrorManager {
  struct jpeg_error_mgr pub;
  jmp_buf jump;
  PLC *plc;
};

struct PlcSource {
  struct jpeg_source_mgr pub;
  PLC *plc;
  JOCTET *buffer;
  size_t buffer_size;
  long skip_count;
  guint8 appended;  /* bytes were added: calling again goes on */
  guint8 requested; /* this step has asked for data */
  guint8 ended;     /* the end of the image was handed over */
};

struct JpegDecoder {
  struct jpeg_decompress_struct cinfo;
  ErrorManager err;
  guint8 jpeg_created;
  guint8 in_pass;
  guint8 cmap_made;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

JpegDecoder *jpeg_of(PLC *plc) {
  if (!plc->object->decoder)
    plc->object->decoder = __wzl_calloc(1, sizeof(JpegDecoder), __FILE__, __LINE__);
  return static_cast<JpegDecoder *>(plc->object->decoder);
}

void warn(PLC *plc, const char *func, const char *fmt) {
  __PagrixWarning(pagrix_plc_widget(plc), __FILE__, __LINE__, func, "%s", fmt);
}

void _PLC_JPEG_ErrorExit(j_common_ptr cinfo) {
  auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
  char message[JMSG_LENGTH_MAX > 200 ? JMSG_LENGTH_MAX : 200];
  (*cinfo->err->format_message)(cinfo, message);
  __PagrixWarning(pagrix_plc_widget(err->plc), __FILE__, __LINE__, "_PLC_JPEG_ErrorExit",
                  "libjpeg error on image %s:\n    %s", err->plc->url, message);
  longjmp(err->jump, 1);
}

/* ------------------------------------------------- the suspending source */

void _PLC_JPEG_InitSource(j_decompress_ptr cinfo) {
  auto *src = reinterpret_cast<PlcSource *>(cinfo->src);
  if (src->buffer_size == 0) {
    src->buffer_size = size_t(src->plc->request_size > 0 ? src->plc->request_size : 2048);
    src->buffer = static_cast<JOCTET *>(__wzl_malloc(src->buffer_size, __FILE__, __LINE__));
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = 0;
}

// Room for n more bytes behind the held ones.
bool make_room(PlcSource *src, size_t held, size_t n) {
  if (held + n <= src->buffer_size) return true;
  if (held + n > kMaxHeld) return false;
  size_t size = src->buffer_size * 2 > held + n ? src->buffer_size * 2 : held + n;
  src->buffer = static_cast<JOCTET *>(__wzl_realloc(src->buffer, size, __FILE__, __LINE__));
  src->buffer_size = size;
  return true;
}

boolean _PLC_JPEG_FillInputBuffer(j_decompress_ptr cinfo) {
  auto *src = reinterpret_cast<PlcSource *>(cinfo->src);
  PLC *plc = src->plc;
  if (src->ended) {
    // Asked again past the end: the end marker once more, as the bytes
    // before it were consumed.
    memcpy(src->buffer, kEndOfImage, 2);
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  // What libjpeg may back up over stays, at the start of the buffer.
  size_t held = src->pub.bytes_in_buffer;
  if (held && src->pub.next_input_byte != src->buffer)
    memmove(src->buffer, src->pub.next_input_byte, held);
  src->pub.next_input_byte = src->buffer;
  if (plc->unread == 0) {
    if (src->requested) return FALSE;
    src->requested = 1;
    plc->min_request = 0;
    plc->max_request = guint32(plc->request_size);
    if (!_PLCDataRequest(plc)) {
      if (plc->data_status != 0 || !make_room(src, held, 2)) return FALSE;
      // The data ended: libjpeg sees the end of the image.
      src->pub.next_input_byte = src->buffer;
      memcpy(src->buffer + held, kEndOfImage, 2);
      src->pub.bytes_in_buffer = held + 2;
      src->ended = 1;
      src->appended = 1;
      return FALSE;
    }
  }
  if (!plc->read_pos) plc->read_pos = plc->buffer;
  while (src->skip_count > 0 && plc->unread > 0) {
    guint32 n = plc->unread < guint32(src->skip_count) ? plc->unread : guint32(src->skip_count);
    plc->read_pos += n;
    plc->unread -= n;
    src->skip_count -= long(n);
    src->appended = 1;
  }
  if (plc->unread == 0) return FALSE;
  size_t n = plc->unread;
  if (!make_room(src, held, n)) {
    __PagrixWarning(pagrix_plc_widget(plc), __FILE__, __LINE__, "_PLC_JPEG_FillInputBuffer",
                    "Read error while filling jpeg input buffer: _PLCReadOK failed for %i\n    "
                    "bytes. Skipping this image.",
                    int(n));
    plc->status = PLC_ABORT;
    return FALSE;
  }
  // Growing the buffer moved the held bytes.
  src->pub.next_input_byte = src->buffer;
  memcpy(src->buffer + held, plc->read_pos, n);
  plc->read_pos += n;
  plc->unread = 0;
  src->pub.bytes_in_buffer = held + n;
  src->appended = 1;
  return FALSE;
}

void _PLC_JPEG_SkipInputData(j_decompress_ptr cinfo, long n) {
  auto *src = reinterpret_cast<PlcSource *>(cinfo->src);
  if (n <= 0) return;
  if (size_t(n) > src->pub.bytes_in_buffer) {
    src->skip_count += n - long(src->pub.bytes_in_buffer);
    src->pub.next_input_byte += src->pub.bytes_in_buffer;
    src->pub.bytes_in_buffer = 0;
  } else {
    src->pub.next_input_byte += n;
    src->pub.bytes_in_buffer -= size_t(n);
  }
}

void _PLC_JPEG_TermSource(j_decompress_ptr) {}

void _PLC_JPEG_SetSource(j_decompress_ptr cinfo, PLC *plc) {
  if (!cinfo->src)
    cinfo->src = static_cast<struct jpeg_source_mgr *>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(PlcSource)));
  auto *src = reinterpret_cast<PlcSource *>(cinfo->src);
  src->plc = plc;
  src->buffer = nullptr;
  src->buffer_size = 0;
  src->skip_count = 0;
  src->appended = src->requested = src->ended = 0;
  src->pub.init_source = _PLC_JPEG_InitSource;
  src->pub.fill_input_buffer = _PLC_JPEG_FillInputBuffer;
  src->pub.skip_input_data = _PLC_JPEG_SkipInputData;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = _PLC_JPEG_TermSource;
  src->pub.next_input_byte = nullptr;
  src->pub.bytes_in_buffer = 0;
}

/* ------------------------------------------------------------ helpers */

void settings(PLC *plc, int *colors, double *gamma, int *perfect) {
  GtkPagrix *html = plc->object->widget;
  *colors = pagrix_jpeg_colors(html ? html->max_image_colors : 256);
  *gamma = html && html->screen_gamma > 0 ? html->screen_gamma : 2.2;
  *perfect = html ? html->perfect_colors : 0;
}

void ReadJPEGColormap(PLCObject *obj, j_decompress_ptr cinfo) {
  free(obj->cmap);
  obj->cmap = pagrix_jpeg_colormap(cinfo, &obj->cmap_size, &obj->color_class);
  int d = 1;
  while ((1 << d) < obj->cmap_size) d++;
  obj->depth = d;
}

PlcSource *source_of(j_decompress_ptr cinfo) { return reinterpret_cast<PlcSource *>(cinfo->src); }

// A new step may ask for data once.
void new_step(j_decompress_ptr cinfo) {
  source_of(cinfo)->requested = 0;
  source_of(cinfo)->appended = 0;
}

// After libjpeg suspended: whether the source added bytes, so that calling
// it again goes on.
bool go_on(j_decompress_ptr cinfo) {
  PlcSource *src = source_of(cinfo);
  bool more = src->appended;
  src->appended = 0;
  return more;
}

// Reads scanlines of the current output pass until it ends or libjpeg
// suspends; true when the pass has all its rows.
bool read_rows(PLCObject *obj, j_decompress_ptr cinfo) {
  size_t stride = size_t(obj->decoder_words[3]);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = obj->data + size_t(cinfo->output_scanline) * stride;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1 && !go_on(cinfo)) break;
  }
  obj->data_pos = gint32(size_t(cinfo->output_scanline) * stride);
  return cinfo->output_scanline >= cinfo->output_height;
}

}  // namespace

void _PLC_JPEG_Init(PLC *plc) {
  PLCObject *obj = plc->object;
  JpegDecoder *dec = jpeg_of(plc);
  j_decompress_ptr cinfo = &dec->cinfo;
  plc->status = PLC_ACTIVE;
  plc->max_request = 2048;
  if (!dec->jpeg_created) {
    _PLCRewind(plc);
    cinfo->err = jpeg_std_error(&dec->err.pub);
    dec->err.pub.error_exit = _PLC_JPEG_ErrorExit;
    dec->err.plc = plc;
    jpeg_create_decompress(cinfo);
    _PLC_JPEG_SetSource(cinfo, plc);
    dec->jpeg_created = 1;
  }
  if (setjmp(dec->err.jump)) {
    plc->status = PLC_ABORT;
    return;
  }
  new_step(cinfo);
  int r;
  do {
    r = jpeg_read_header(cinfo, TRUE);
  } while (r == JPEG_SUSPENDED && go_on(cinfo));
  if (r == JPEG_SUSPENDED) {
    if (plc->status == PLC_SUSPEND) return;
    if (plc->data_status == 0) plc->status = PLC_ABORT;
    return;
  }
  if (r != JPEG_HEADER_OK) {
    plc->status = PLC_ABORT;
    return;
  }
  if (obj->info) obj->info->type = PagrixIMAGE_TYPE_JPEG;
  obj->transparency = 0;
  obj->transparent_index = -1;
  int colors, perfect;
  double gamma;
  settings(plc, &colors, &gamma, &perfect);
  cinfo->quantize_colors = TRUE;
  cinfo->two_pass_quantize = FALSE;
  cinfo->enable_1pass_quant = TRUE;
  cinfo->enable_2pass_quant = TRUE;
  cinfo->desired_number_of_colors = colors;
  cinfo->output_gamma = gamma;
  cinfo->dither_mode = JDITHER_ORDERED;
  cinfo->buffered_image = TRUE;
  if (cinfo->out_color_space != JCS_GRAYSCALE && cinfo->out_color_space != JCS_RGB) {
    char text[256];
    snprintf(text, sizeof text, "Unsupported JPEG colorspace %s on image\n    %s. Skipping.",
             pagrix_jpeg_colorspace_name(cinfo->jpeg_color_space), plc->url);
    warn(plc, "_PLC_JPEG_Init", text);
    plc->status = PLC_ABORT;
    return;
  }
  jpeg_calc_output_dimensions(cinfo);
  if (!pagrix_image_size_ok(long(cinfo->output_width), long(cinfo->output_height))) {
    plc->status = PLC_ABORT;
    return;
  }
  // In buffered-image mode this reads no further than the first scan.
  boolean started;
  do {
    started = jpeg_start_decompress(cinfo);
  } while (!started && go_on(cinfo));
  if (!started) {
    plc->status = PLC_ABORT;
    return;
  }
  obj->orig_color_count = colors;
  obj->width = int(cinfo->output_width);
  obj->height = int(cinfo->output_height);
  obj->decoder_words[3] = int(cinfo->output_width) * cinfo->output_components;
  size_t size = size_t(obj->decoder_words[3]) * size_t(obj->height);
  obj->data_size = gint32(size);
  free(obj->data);
  obj->data = static_cast<guint8 *>(__wzl_calloc(size + 1, 1, __FILE__, __LINE__));
  obj->data_pos = obj->prev_pos = 0;
  plc->object_procs[1] = _PLC_JPEG_FinalPass;
  plc->current_proc = 0;
  plc->object_ready = 1;
}

void _PLC_JPEG_ScanlineProc(PLC *plc) {
  PLCObject *obj = plc->object;
  JpegDecoder *dec = jpeg_of(plc);
  j_decompress_ptr cinfo = &dec->cinfo;
  if (setjmp(dec->err.jump)) {
    plc->status = PLC_ABORT;
    return;
  }
  new_step(cinfo);
  if (!dec->in_pass) {
    // The input goes ahead as far as the data allows; the display then
    // starts over with the newest scan.
    int r;
    do {
      r = jpeg_consume_input(cinfo);
    } while ((r != JPEG_SUSPENDED && r != JPEG_REACHED_EOI) ||
             (r == JPEG_SUSPENDED && go_on(cinfo)));
    if (cinfo->output_scan_number == cinfo->input_scan_number && !jpeg_input_complete(cinfo))
      return;
    cinfo->do_block_smoothing = TRUE;
    // The new scan is drawn from the top; the rows it has not reached yet
    // keep those of the scan before, as file indices like the new ones.
    pagrix_plc_unshow(obj);
    obj->data_pos = 0;
    boolean started;
    do {
      started = jpeg_start_output(cinfo, cinfo->input_scan_number);
    } while (!started && go_on(cinfo));
    if (!started) return;
    dec->in_pass = 1;
    if (!dec->cmap_made) {
      ReadJPEGColormap(obj, cinfo);
      dec->cmap_made = 1;
    }
  }
  if (!read_rows(obj, cinfo)) return;
  boolean finished;
  do {
    finished = jpeg_finish_output(cinfo);
  } while (!finished && go_on(cinfo));
  if (!finished) return;
  dec->in_pass = 0;
  if (!jpeg_input_complete(cinfo) || cinfo->output_scan_number != cinfo->input_scan_number) return;
  int colors, perfect;
  double gamma;
  settings(plc, &colors, &gamma, &perfect);
  // The colours the finished image uses, counted as the display's slots
  // count them (one more than used), so the choice does not depend on the
  // pieces the data came in (nor on the rows shown already).
  int slots = pagrix_plc_colors_used(obj) + 1;
  if (perfect == 1 || (perfect == 0 && obj->cmap_size > 3 * slots - 1)) {
    plc->current_proc = 1;
    return;
  }
  plc->status = PLC_COMPLETE;
  plc->object_done = 1;
}

void _PLC_JPEG_FinalPass(PLC *plc) {
  PLCObject *obj = plc->object;
  JpegDecoder *dec = jpeg_of(plc);
  j_decompress_ptr cinfo = &dec->cinfo;
  if (setjmp(dec->err.jump)) {
    plc->status = PLC_ABORT;
    return;
  }
  cinfo->quantize_colors = TRUE;
  cinfo->two_pass_quantize = TRUE;
  cinfo->dither_mode = JDITHER_FS;
  cinfo->colormap = nullptr;
  new_step(cinfo);
  if (obj->image && obj->image->pixel_count == 0) {
    warn(plc, "_PLC_JPEG_FinalPass",
         "PLC Internal Error: no colors found in final JPEG decoding pass.");
    plc->status = PLC_ABORT;
    return;
  }
  if (!jpeg_start_output(cinfo, cinfo->input_scan_number)) {
    warn(plc, "_PLC_JPEG_FinalPass",
         "JPEG Error: I/O suspension while initializing final decoding pass.\n    Final pass not "
         "performed.");
    plc->status = PLC_COMPLETE;
    plc->object_done = 1;
    return;
  }
  obj->data_pos = obj->prev_pos = 0;
  if (!read_rows(obj, cinfo)) {
    warn(plc, "_PLC_JPEG_FinalPass", "Aaaaie! JPEG I/O suspension in final decoding pass!");
    plc->status = PLC_ABORT;
    return;
  }
  if (!jpeg_finish_output(cinfo)) {
    warn(plc, "_PLC_JPEG_FinalPass",
         "Aaaaie! JPEG I/O suspension in final output pass! Aborting image load...");
    plc->status = PLC_ABORT;
    return;
  }
  PagrixImageInfo *info = obj->info;
  if (info) {
    free(info->reds);
    info->reds = info->greens = info->blues = nullptr;
  }
  memset(obj->slot, 0, sizeof obj->slot);
  memset(obj->pixels, 0, sizeof obj->pixels);
  obj->slot_count = 1;
  ReadJPEGColormap(obj, cinfo);
  if (info) {
    size_t n = size_t(obj->cmap_size);
    info->reds =
        static_cast<guint16 *>(__wzl_calloc(3 * n + 1, sizeof(guint16), __FILE__, __LINE__));
    info->greens = info->reds + n;
    info->blues = info->greens + n;
  }
  plc->object_done = 1;
}

void _PLC_JPEG_Destructor(PLC *plc) {
  auto *dec = static_cast<JpegDecoder *>(plc->object->decoder);
  if (!dec) return;
  if (dec->jpeg_created) {
    auto *src = reinterpret_cast<PlcSource *>(dec->cinfo.src);
    if (src && src->buffer_size) free(src->buffer);
    if (src) src->buffer = nullptr, src->buffer_size = 0;
    jpeg_destroy_decompress(&dec->cinfo);
  }
  free(dec);
  plc->object->decoder = nullptr;
  plc->status = PLC_COMPLETE;
}
