// The GIF and GZF reader: classifies a file held in memory as one image,
// an animation or a looping animation, reads its first image, and reads an
// animation frame by frame. GZF is GIF whose image data holds a zlib
// stream; the LZW codes of a real GIF go to the application's decoding
// procedure or to the LZW stream and its outside command.
//
// Every read is bounded by the buffer's size: a short read of a header,
// a colour table or a descriptor makes the file corrupt.

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "images-private.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"
#include "pagrix-lzw.h"
#include "vorla-destroy.h"

// Consulted for a GIF that is not GZF when the widget is no GtkPagrix or has no gif_proc of its
// own. If it is set, the uncompress command is not used at all.
PagrixDecodeGIFProc PAGRIXIMAGEGIFPROC_PLUGIN = nullptr;
// Used only when there is no GtkPagrix widget. With one, InflateRaster takes the widget's
// uncompress_command, even when that is null.
char *PAGRIXIMAGEGIFZCMD_PLUGIN = nullptr;

namespace {

// The graphic control and loop state the extension reader fills.
struct GraphicControl {
  // The -1 defaults mean that no graphic control set the value. A transparent index of -1 is
  // passed on as it stands, while a delay of -1 becomes a 10 ms timeout in
  // _PagrixGifAnimNextFrame.
  int transparent = -1;
  int delay = -1;
  int input_flag = -1;
  int disposal = 0;
  int loop_count = 0;
};

// The logical screen descriptor read last. read_screen overwrites it for every entry point that
// starts on a file, and _PagrixGifAnimNextFrame still needs colors from it afterwards.
struct Screen {
  int width = 0, height = 0;
  int flags = 0;
  // Derived from the low three flag bits, so it runs from 2 to 256. It is set even when bit 0x80
  // says that no global table follows.
  int colors = 0;  // 2 << (flags & 7)
  int background = 0;
  int aspect = 0;
};

// State shared by the reader functions, so the code handles one file at a time. GifDoExtension
// fills it, and the entry points reset it first and then copy out what the image needs.
GraphicControl gc_state;
Screen screen;
// The frames of an animation are compared with these tables, so between _PagrixGifAnimInit and the
// last _PagrixGifAnimNextFrame they must keep the values of that same file. _PagrixIsGifAnimated
// and _PagrixReadGIF overwrite them too.
guint8 global_red[256], global_green[256], global_blue[256];
// Kept from _PagrixGifAnimInit because _PagrixGifAnimNextFrame has no widget parameter but needs
// one for its warnings and for choosing the decoder. It is null unless the widget is a GtkPagrix.
GtkWidget *anim_widget = nullptr;
int frame_counter = 0;
// A copy of the uncompress command the last raster decode chose: the
// setting it came from may be changed or freed before the converter runs.
char *current_command = nullptr;
// A decoding procedure that keeps asking for more after the input is
// gone gets this many calls more.
constexpr int kExhaustedCalls = 8;

// With with_loop true the loop count is cleared as well; with false it survives, so reading a
// still image leaves a count found earlier in place.
void reset_control(bool with_loop) {
  int loop = gc_state.loop_count;
  gc_state = GraphicControl();
  if (!with_loop) gc_state.loop_count = loop;
}

const char *url_of(PagrixImageBuffer *ib) { return ib->file ? ib->file : "<unknown image>"; }

bool read_byte(PagrixImageBuffer *ib, guint8 *c) { return _PagrixGifReadOK(ib, c, 1) == 1; }

// Sets next and curr_pos together, as the two must always agree. A position past the end is
// clamped to the size, after which reads return 0.
void seek(PagrixImageBuffer *ib, guint32 pos) {
  ib->next = pos <= ib->size ? pos : ib->size;
  ib->curr_pos = ib->buffer + ib->next;
}

// Expects the position to be just after the six signature bytes. The 16-bit fields are
// little-endian: bytes 0x40 0x01 give a width of 320.
bool read_screen(PagrixImageBuffer *ib) {
  guint8 b[7];
  if (_PagrixGifReadOK(ib, b, 7) != 7) return false;
  screen.width = b[0] | b[1] << 8;
  screen.height = b[2] | b[3] << 8;
  screen.flags = b[4];
  screen.colors = 2 << (b[4] & 7);
  screen.background = b[5];
  screen.aspect = b[6];
  return true;
}

// n entries into the arrays, the rest 0; grey when every entry read is.
bool GifReadColormap(PagrixImageBuffer *ib, int n, guint8 *r, guint8 *g, guint8 *b, int *grey) {
  *grey = 1;
  // n is at most 256, since callers derive it from three bits, so the arrays cannot overrun. On a
  // short read the entries read so far stay changed.
  for (int i = 0; i < n; i++) {
    guint8 rgb[3];
    if (_PagrixGifReadOK(ib, rgb, 3) != 3) return false;
    r[i] = rgb[0];
    g[i] = rgb[1];
    b[i] = rgb[2];
    if (rgb[0] != rgb[1] || rgb[1] != rgb[2]) *grey = 0;
  }
  // The cleared tail lets _PagrixGifAnimNextFrame compare whole 256-byte tables with memcmp
  // without stale entries making equal tables differ.
  for (int i = n; i < 256; i++) r[i] = g[i] = b[i] = 0;
  return true;
}

// The 8-bit table values are stored without scaling, and pixel holds the entry's own index. cmap
// must have room for n entries.
void FillColormap(GdkColor *cmap, int n, const guint8 *r, const guint8 *g, const guint8 *b) {
  for (int i = 0; i < n; i++) {
    cmap[i].pixel = gulong(i);
    cmap[i].red = r[i];
    cmap[i].green = g[i];
    cmap[i].blue = b[i];
  }
}

// Reads up to and including the empty sub-block, or to the end of the data. Calling it after that
// empty sub-block has been consumed would eat into the next block.
void skip_blocks(PagrixImageBuffer *ib) {
  guint8 block[256];
  while (_PagrixGifGetDataBlock(ib, block) > 0) {
  }
}

// 4, or 6 for a loop extension.
int GifDoExtension(PagrixImageBuffer *ib, int label) {
  guint8 b[256];
  int result = 4;
  switch (label) {
    case 0xF9: {
      size_t n = _PagrixGifGetDataBlock(ib, b);
      // The empty sub-block ends the extension: nothing is left to skip.
      if (n == 0) return result;
      // Packed byte 0x09, for example, gives disposal 2, input flag 0 and a transparent index
      // taken from b[3]. When the lowest bit is clear, the index keeps its value from
      // reset_control or an earlier extension.
      if (n >= 4) {
        gc_state.disposal = (b[0] >> 2) & 7;
        gc_state.input_flag = (b[0] >> 1) & 1;
        gc_state.delay = b[1] | b[2] << 8;
        if (b[0] & 1) gc_state.transparent = b[3];
      }
      break;
    }
    case 0xFF: {
      size_t n = _PagrixGifGetDataBlock(ib, b);
      if (n == 0) return result;
      // The length test comes first so that memcmp looks only at bytes this block really
      // delivered.
      if (n >= 11 && memcmp(b, "NETSCAPE2.0", 11) == 0) {
        result = 6;
        size_t m = _PagrixGifGetDataBlock(ib, b);
        // b[0] is the sub-block's id; the count follows it in little-endian order, so bytes 5 and
        // 0 give 5. A sub-block of one or two bytes leaves the count alone but still reports a
        // loop.
        if (m >= 3)
          gc_state.loop_count = b[1] | b[2] << 8;
        else if (m == 0)
          return 1;
      }
      break;
    }
    // Other extensions, such as comments, need no parsing: the shared skip below passes over all
    // their sub-blocks.
    default: break;
  }
  skip_blocks(ib);
  return result;
}

// Expects the position at the code size byte. Passing over the sub-blocks without decoding lets
// _PagrixIsGifAnimated count images cheaply.
void SkipImage(PagrixImageBuffer *ib) {
  guint8 c;
  if (read_byte(ib, &c)) skip_blocks(ib);
}

// GIF interlace order: rows 0, 8, ...; 4, 12, ...; 2, 6, ...; 1, 3, ...
guint8 *DeInterlace(guint8 *data, int width, int height) {
  // data must hold width * height bytes, which InflateRaster's count check ensures. The function
  // takes ownership of data, frees it and returns a new block that the caller must free.
  size_t w = size_t(width);
  auto *out = static_cast<guint8 *>(__wzl_malloc(w * size_t(height), __FILE__, __LINE__));
  static const int start[4] = {0, 4, 2, 1};
  static const int step[4] = {8, 8, 4, 2};
  // row counts the stored rows across all four passes while y is the target row. With a height of
  // 10, stored rows 0 to 4 land on rows 0, 8, 4, 2 and 6, and rows 5 to 9 on 1, 3, 5, 7 and 9.
  int row = 0;
  for (int pass = 0; pass < 4; pass++)
    for (int y = start[pass]; y < height; y += step[pass], row++)
      memcpy(out + size_t(y) * w, data + size_t(row) * w, w);
  free(data);
  return out;
}

/* ------------------------------------------------------- raster decode */

size_t read_ok_proc(gpointer ib, guint8 *dest, int n) {
  return _PagrixGifReadOK(static_cast<PagrixImageBuffer *>(ib), dest, n);
}

size_t get_data_proc(gpointer ib, guint8 *dest) {
  return _PagrixGifGetDataBlock(static_cast<PagrixImageBuffer *>(ib), dest);
}

guint8 *InflateGZFInternal(PagrixImageBuffer *ib, size_t expected, size_t *size) {
  *size = 0;
  guint8 c;
  // The code size byte precedes the data in GZF as well. zlib has no use for it, so it is only
  // stepped over.
  if (!read_byte(ib, &c)) return nullptr;
  auto *out = static_cast<guint8 *>(__wzl_malloc(expected + 1, __FILE__, __LINE__));
  z_stream z;
  memset(&z, 0, sizeof z);
  if (inflateInit(&z) != Z_OK) {
    __PagrixWarning(nullptr, __FILE__, __LINE__, "InflateGZFInternal", "inflateInit failed: %s\n",
                    z.msg ? z.msg : "(unknown zlib error)");
    free(out);
    return nullptr;
  }
  guint8 block[256];
  size_t produced = 0;
  bool ended = false;
  while (!ended) {
    // The zlib stream is cut into sub-blocks of at most 255 bytes, and z carries the inflate state
    // from one to the next.
    size_t n = _PagrixGifGetDataBlock(ib, block);
    if (n == 0) break;
    z.next_in = block;
    z.avail_in = uInt(n);
    // One sub-block can take several inflate calls, each writing after the last. With 100 bytes
    // expected and 40 produced, avail_out starts at 60; if 35 remain, produced becomes 65. The
    // second condition stops inflate from being called with no output room.
    while (z.avail_in > 0 && produced < expected) {
      z.next_out = out + produced;
      z.avail_out = uInt(expected - produced);
      int err = inflate(&z, Z_PARTIAL_FLUSH);
      produced = expected - z.avail_out;
      if (err == Z_STREAM_END) {
        ended = true;
        break;
      }
      if (err != Z_OK) {
        __PagrixWarning(nullptr, __FILE__, __LINE__, "InflateGZFInternal", "inflate failed: %s\n",
                        z.msg ? z.msg : "(unknown zlib error)");
        inflateEnd(&z);
        free(out);
        return nullptr;
      }
    }
    if (produced >= expected) break;
  }
  skip_blocks(ib);
  if (inflateEnd(&z) != Z_OK)
    __PagrixWarning(nullptr, __FILE__, __LINE__, "InflateGZFInternal", "inflateEnd failed: %s\n",
                    z.msg ? z.msg : "(unknown zlib error)");
  *size = produced;
  return out;
}

guint8 *InflateGIFExternal(PagrixDecodeGIFProc proc, PagrixImageBuffer *ib, size_t expected,
                           size_t *size) {
  *size = 0;
  guint8 c;
  if (!read_byte(ib, &c)) return nullptr;
  auto *out = static_cast<guint8 *>(__wzl_calloc(expected + 1, 1, __FILE__, __LINE__));
  PagrixGIFStream gstream;
  // The procedure is told of one byte more than expected here, which matches the allocation; the
  // decoding calls below offer only the room left up to expected.
  pagrix_gif_stream_begin(&gstream, c, out, guint32(expected + 1), 0);
  // The first call, in state -1, only initialises, and 2 is the one answer that lets decoding go
  // on. On failure the message is reported and the finishing call is not made.
  if (proc(&gstream) != 2) {
    if (gstream.message)
      __PagrixWarning(nullptr, __FILE__, __LINE__, "InflateGIFExternal",
                      "PagrixNdecodeGIFProc initalization failed for image\n    %s:\n    %s",
                      url_of(ib), gstream.message);
    free(out);
    return nullptr;
  }
  gstream.state = 2;
  guint8 block[256];
  int exhausted_calls = 0;
  // Once the empty sub-block has been read the raster is over: the bytes
  // after it belong to the next block and are neither handed over nor
  // skipped.
  bool ended = false;
  for (;;) {
    size_t n = ended ? 0 : _PagrixGifGetDataBlock(ib, block);
    if (n == 0) ended = true;
    // A procedure that keeps answering "more" without input is stopped.
    if (n == 0 && ++exhausted_calls > kExhaustedCalls) break;
    gstream.input = n ? block : nullptr;
    gstream.input_left = guint32(n);
    // Clamping comes before the subtraction below, because a total above expected would make the
    // unsigned output_left wrap to a huge value.
    if (gstream.output_total > expected) gstream.output_total = guint32(expected);
    gstream.output = out + gstream.output_total;
    gstream.output_left = guint32(expected - gstream.output_total);
    int r = proc(&gstream);
    // An answer of 1 means finished and 2 means more input is wanted. On any other the loop ends
    // but the output is kept, and InflateRaster's count check decides whether it is complete.
    if (r != 1 && r != 2) {
      __PagrixWarning(nullptr, __FILE__, __LINE__, "InflateGIFExternal",
                      "external GIF decoder failed: %s\n",
                      gstream.message ? gstream.message : "(unknown error)");
      break;
    }
    if (r == 1 || gstream.output_total >= expected) break;
  }
  *size = gstream.output_total > expected ? expected + 1 : gstream.output_total;
  if (!ended) skip_blocks(ib);
  pagrix_gif_stream_finish(proc, &gstream);
  return out;
}

// The indices of one image, or NULL (with the read-error warning when the
// decoder gave a wrong count).
guint8 *InflateRaster(GtkWidget *widget, PagrixImageBuffer *ib, int width, int height) {
  size_t expected = size_t(width) * size_t(height);
  size_t size = 0;
  guint8 *data;
  GtkPagrix *html = widget && GTK_IS_PAGRIX(widget) ? GTK_PAGRIX(widget) : nullptr;
  // The range test relies on the GZF types being consecutive in the enum, and ib->type must be set
  // before the raster is read. GZF never reaches the application's procedure.
  if (ib->type >= PagrixIMAGE_TYPE_GZF && ib->type <= PagrixIMAGE_TYPE_GZF_ANIM_LOOP) {
    data = InflateGZFInternal(ib, expected, &size);
  } else if ((html && html->gif_proc) || PAGRIXIMAGEGIFPROC_PLUGIN) {
    data = InflateGIFExternal(html && html->gif_proc ? html->gif_proc : PAGRIXIMAGEGIFPROC_PLUGIN,
                              ib, expected, &size);
  } else {
    vorla::replace_copy(current_command,
                        html ? html->uncompress_command : PAGRIXIMAGEGIFZCMD_PLUGIN);
    data = InflateGIFInternal(ib, expected, &size);
  }
  // Both too few and too many bytes are refused, so callers may index the whole width * height
  // raster. free accepts the null that a failed decoder returns.
  if (!data || size != expected) {
    __PagrixWarning(widget, __FILE__, __LINE__, "InflateRaster",
                    "Read Error on image %s:\n    uncompress returned %i bytes while %i bytes "
                    "are expected.",
                    url_of(ib), int(size), int(expected));
    free(data);
    return nullptr;
  }
  return data;
}

// Reads the code size into the buffer's depth and steps back over it.
bool peek_code_size(PagrixImageBuffer *ib) {
  // The decoders read this byte again themselves, so the position has to be put back. The step
  // back cannot underflow, as one byte has just been read.
  guint8 c;
  if (!read_byte(ib, &c)) return false;
  ib->depth = c;
  seek(ib, ib->next - 1);
  return true;
}

// Frees raw, so callers must not touch it afterwards. The constant null result lets them write the
// cleanup as one return statement.
PagrixRawImage *fail(GtkWidget *widget, PagrixImageBuffer *ib, PagrixRawImage *raw,
                     const char *what) {
  __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixReadGIF", "%s: %s", url_of(ib), what);
  _PagrixFreeRawImage(raw);
  return nullptr;
}

}  // namespace

void pagrix_lzw_read_buffer(LZWStream *lzw) {
  lzw->read_ok = read_ok_proc;
  lzw->get_data = get_data_proc;
}

// The LZW codes at the buffer's position (its code size byte) expanded by
// the uncompress command the last raster decode chose ("compress -d"
// before any).
guint8 *InflateGIFInternal(PagrixImageBuffer *ib, size_t expected, size_t *size) {
  *size = 0;
  LZWStream *lzw = LZWStreamCreate(ib, current_command);
  pagrix_lzw_read_buffer(lzw);
  // One byte beyond the expected count leaves room for an overlong raster to show up as a wrong
  // size in InflateRaster.
  lzw->result_limit = expected + 1;
  if (LZWStreamInit(lzw) <= 0) {
    // The message is reached through lzw, so the warning has to come before the stream is
    // destroyed.
    __PagrixWarning(nullptr, __FILE__, __LINE__, "InflateGIFInternal", "%s",
                    lzw->error ? lzw->error : "");
    LZWStreamDestroy(lzw);
    return nullptr;
  }
  // Converting reads the codes from the buffer and must come before both the skip and
  // LZWStreamUncompress, which delivers the indices.
  LZWStreamConvert(lzw);
  // The codes end at the end code; sub-blocks after it (and the empty one
  // that ends the raster) still belong to this image.
  if (!lzw->done) skip_blocks(ib);
  int n = 0;
  guint8 *data = LZWStreamUncompress(lzw, &n);
  if (!data)
    __PagrixWarning(nullptr, __FILE__, __LINE__, "InflateGIFInternal", "%s",
                    lzw->error ? lzw->error : "");
  LZWStreamDestroy(lzw);
  *size = size_t(n);
  return data;
}

// The state field tells the procedure which call this is: -1 here for initialising, 2 while
// decoding, 1 in pagrix_gif_stream_finish. Clearing the whole structure first also zeroes
// output_total and message, which InflateGIFExternal reads.
void pagrix_gif_stream_begin(PagrixGIFStream *gs, int code_size, guint8 *output,
                             guint32 output_left, guint8 progressive) {
  memset(gs, 0, sizeof *gs);
  gs->state = -1;
  gs->code_size = code_size;
  gs->output = output;
  gs->output_left = output_left;
  gs->progressive = progressive;
}

// The last call gives the procedure a chance to release what it holds. The buffers are nulled
// first, so it has nothing to read or write.
void pagrix_gif_stream_finish(PagrixDecodeGIFProc proc, PagrixGIFStream *gs) {
  gs->state = 1;
  gs->input = gs->output = nullptr;
  gs->input_left = gs->output_left = 0;
  proc(gs);
}

/* ------------------------------------------------------------ public */

size_t _PagrixGifReadOK(PagrixImageBuffer *ib, guint8 *buf, int len) {
  // Returns the number of bytes copied, which may be fewer than asked: with 5 bytes left, a
  // request for 9 copies 5 and moves to the end. Callers therefore compare the result with the
  // exact length they need.
  if (len <= 0 || ib->next >= ib->size) return 0;
  size_t n = size_t(len) < size_t(ib->size - ib->next) ? size_t(len) : size_t(ib->size - ib->next);
  memcpy(buf, ib->buffer + ib->next, n);
  ib->next += guint32(n);
  ib->curr_pos = ib->buffer + ib->next;
  return n;
}

// buf needs room for 255 bytes. A result of 0 stands for the empty sub-block as well as for the
// end of the data, and a truncated sub-block returns just the bytes present.
size_t _PagrixGifGetDataBlock(PagrixImageBuffer *ib, guint8 *buf) {
  guint8 count;
  if (!read_byte(ib, &count) || count == 0) return 0;
  return _PagrixGifReadOK(ib, buf, count);
}

int _PagrixIsGifAnimated(PagrixImageBuffer *ib) {
  reset_control(true);
  guint8 sig[6];
  seek(ib, 0);
  // The signature is only read past, not compared; fewer than six bytes make the type unknown.
  if (_PagrixGifReadOK(ib, sig, 6) != 6 || !read_screen(ib)) return PagrixIMAGE_TYPE_UNKNOWN;
  int grey;
  if ((screen.flags & 0x80) &&
      !GifReadColormap(ib, screen.colors, global_red, global_green, global_blue, &grey))
    return PagrixIMAGE_TYPE_UNKNOWN;
  int images = 0;
  // Two images are enough to call the file an animation, so the scan ends there. A loop extension
  // settles the type at once, even before the first image. Bytes that start no known block are
  // skipped.
  while (images < 2) {
    guint8 c;
    if (!read_byte(ib, &c) || c == ';') break;
    if (c == '!') {
      if (!read_byte(ib, &c)) return PagrixIMAGE_TYPE_UNKNOWN;
      if (GifDoExtension(ib, c) == 6) return PagrixIMAGE_TYPE_GIF_ANIM_LOOP;
    } else if (c == ',') {
      guint8 d[9];
      // A truncated descriptor ends the scan rather than failing it, so the images counted so far
      // decide the type.
      if (_PagrixGifReadOK(ib, d, 9) != 9) break;
      if (d[8] & 0x80) {
        guint8 r[256], g[256], b[256];
        if (!GifReadColormap(ib, 2 << (d[8] & 7), r, g, b, &grey)) return PagrixIMAGE_TYPE_UNKNOWN;
      }
      SkipImage(ib);
      images++;
    }
  }
  return images < 2 ? PagrixIMAGE_TYPE_GIF : PagrixIMAGE_TYPE_GIF_ANIM;
}

PagrixRawImage *_PagrixReadGIF(GtkWidget *widget, PagrixImageBuffer *ib) {
  reset_control(false);
  // Starts over behind the signature, so the result does not depend on where an earlier scan left
  // the buffer.
  seek(ib, 6);
  if (!read_screen(ib)) return nullptr;
  auto *raw =
      static_cast<PagrixRawImage *>(__wzl_calloc(1, sizeof(PagrixRawImage), __FILE__, __LINE__));
  raw->transparent_index = -1;
  raw->width = screen.width;
  raw->height = screen.height;
  raw->cmap_size = screen.colors;
  raw->cmap = pagrix_new_cmap(raw->cmap_size);
  int grey = 0;
  if (screen.flags & 0x80) {
    if (!GifReadColormap(ib, screen.colors, global_red, global_green, global_blue, &grey))
      return fail(widget, ib, raw, "bad gif\n    Image contains no global colormap.");
  } else {
    // Without a global table the colours are all black instead of left over from the file read
    // before.
    memset(global_red, 0, sizeof global_red);
    memset(global_green, 0, sizeof global_green);
    memset(global_blue, 0, sizeof global_blue);
  }
  for (;;) {
    guint8 c;
    if (!read_byte(ib, &c)) {
      _PagrixFreeRawImage(raw);
      return nullptr;
    }
    if (c == ';') return fail(widget, ib, raw, "corrupt gif\n    Image contains no data.");
    if (c == '!') {
      if (!read_byte(ib, &c)) return fail(widget, ib, raw, "corrupt gif\n    Bad extension block.");
      GifDoExtension(ib, c);
      continue;
    }
    if (c != ',') continue;
    guint8 d[9];
    if (_PagrixGifReadOK(ib, d, 9) != 9)
      return fail(widget, ib, raw, "corrupt gif\n    Bad image descriptor.");
    raw->width = d[4] | d[5] << 8;
    raw->height = d[6] | d[7] << 8;
    if (raw->width == 0 || raw->height == 0 || !pagrix_image_size_ok(raw->width, raw->height)) {
      _PagrixFreeRawImage(raw);
      return nullptr;
    }
    if (d[8] & 0x80) {
      // The same count as 2 << (flags & 7): low bits of 3 give 16 entries.
      int n = 1 << ((d[8] & 7) + 1);
      guint8 r[256], g[256], b[256];
      if (!GifReadColormap(ib, n, r, g, b, &grey))
        return fail(widget, ib, raw,
                    "corrupt gif\n    Image contains no local colormap while there should be "
                    "one.");
      // The map was allocated for the screen's colour count, so it is replaced when the local
      // table has another size.
      if (n != raw->cmap_size) {
        free(raw->cmap);
        raw->cmap_size = n;
        raw->cmap = pagrix_new_cmap(n);
      }
      FillColormap(raw->cmap, n, r, g, b);
    } else {
      FillColormap(raw->cmap, raw->cmap_size, global_red, global_green, global_blue);
    }
    // The depth has to be taken before InflateRaster, which consumes the code size byte.
    if (!peek_code_size(ib)) {
      _PagrixFreeRawImage(raw);
      return nullptr;
    }
    guint8 *data = InflateRaster(widget, ib, raw->width, raw->height);
    if (!data) {
      _PagrixFreeRawImage(raw);
      return nullptr;
    }
    if (d[8] & 0x40) data = DeInterlace(data, raw->width, raw->height);
    raw->data = data;
    break;
  }
  // A graphic control precedes its image, so by now the state holds the value for the image just
  // read.
  raw->transparent_index = gc_state.transparent;
  // grey reflects the table read last, the local one if there is one. With no table at all it is
  // still 0, which gives class 2.
  raw->color_class = grey ? 1 : 2;
  return raw;
}

// Returns -1 on failure, the loop count when a loop extension precedes the first image, and
// otherwise 1. It must run before _PagrixGifAnimNextFrame, which continues from the position and
// colour tables left here.
int _PagrixGifAnimInit(GtkWidget *widget, PagrixImageBuffer *ib, PagrixRawImage *gifscreen) {
  frame_counter = 0;
  memset(gifscreen, 0, sizeof *gifscreen);
  gifscreen->transparent_index = -1;
  reset_control(true);
  seek(ib, 6);
  if (!read_screen(ib)) return -1;
  gifscreen->width = screen.width;
  gifscreen->height = screen.height;
  anim_widget = widget && GTK_IS_PAGRIX(widget) ? widget : nullptr;
  // A global table is required because a frame without its own colours is returned with a null
  // cmap and depends on the screen's.
  if (!(screen.flags & 0x80)) {
    __PagrixWarning(anim_widget, __FILE__, __LINE__, "_PagrixGifAnimInit",
                    "No global colormap found in GIF animation %s, animation ignored.", url_of(ib));
    return -1;
  }
  int grey;
  if (!GifReadColormap(ib, screen.colors, global_red, global_green, global_blue, &grey)) {
    __PagrixWarning(anim_widget, __FILE__, __LINE__, "_PagrixGifAnimInit",
                    "Error reading global colormap in GIF animation %s, animation ignored.",
                    url_of(ib));
    return -1;
  }
  gifscreen->cmap_size = screen.colors;
  gifscreen->cmap = pagrix_new_cmap(screen.colors);
  FillColormap(gifscreen->cmap, screen.colors, global_red, global_green, global_blue);
  // The scan below looks ahead through the leading extensions for the loop count and transparency.
  // Returning to this mark lets the first _PagrixGifAnimNextFrame read the first frame's graphic
  // control again after its reset.
  guint32 mark = ib->next;
  bool loop = false;
  for (;;) {
    guint8 c;
    if (!read_byte(ib, &c)) return -1;
    if (c != '!') break;
    if (!read_byte(ib, &c)) return -1;
    if (GifDoExtension(ib, c) == 6) loop = true;
  }
  gifscreen->transparent_index = gc_state.transparent;
  seek(ib, mark);
  return loop ? gc_state.loop_count : 1;
}

// Returns 1 with a frame filled in, or 0 at the end of the file and on any error, so a damaged
// frame ends the animation. On success the caller owns frame->data and frame->cmap.
int _PagrixGifAnimNextFrame(PagrixImageBuffer *ib, PagrixRawImage *frame, int *x, int *y,
                            int *timeout, int *dispose) {
  // Delay, disposal and transparency apply to one frame only; without the reset, a frame lacking a
  // graphic control would inherit those of the frame before.
  reset_control(true);
  memset(frame, 0, sizeof *frame);
  frame->transparent_index = -1;
  guint8 c;
  for (;;) {
    if (!read_byte(ib, &c) || c == ';') return 0;
    if (c == ',') break;
    if (c == '!') {
      if (!read_byte(ib, &c)) return 0;
      GifDoExtension(ib, c);
    }
  }
  guint8 d[9];
  if (_PagrixGifReadOK(ib, d, 9) != 9) return 0;
  *x = d[0] | d[1] << 8;
  *y = d[2] | d[3] << 8;
  frame->width = d[4] | d[5] << 8;
  frame->height = d[6] | d[7] << 8;
  if (frame->width == 0 || frame->height == 0 || !pagrix_image_size_ok(frame->width, frame->height))
    return 0;
  if (d[8] & 0x80) {
    int n = 1 << ((d[8] & 7) + 1);
    guint8 r[256], g[256], b[256];
    int grey;
    if (!GifReadColormap(ib, n, r, g, b, &grey)) {
      __PagrixWarning(anim_widget, __FILE__, __LINE__, "_PagrixGifAnimNextFrame",
                      "Error reading local colormap, ignoring remaining frames");
      return 0;
    }
    // A local table equal to the global one is dropped, and cmap stays null as for a frame with no
    // table. The size is compared too, since the zero padding would make a short table equal to a
    // longer one ending in black.
    bool same = n == screen.colors && memcmp(r, global_red, 256) == 0 &&
                memcmp(g, global_green, 256) == 0 && memcmp(b, global_blue, 256) == 0;
    if (!same) {
      frame->cmap_size = n;
      frame->cmap = pagrix_new_cmap(n);
      FillColormap(frame->cmap, n, r, g, b);
    }
  }
  if (!peek_code_size(ib)) {
    free(frame->cmap);
    frame->cmap = nullptr;
    return 0;
  }
  frame->data = InflateRaster(anim_widget, ib, frame->width, frame->height);
  // InflateRaster has already given the warning; only the local colour map is left to release
  // here.
  if (!frame->data) {
    free(frame->cmap);
    frame->cmap = nullptr;
    frame->cmap_size = 0;
    return 0;
  }
  if (d[8] & 0x40) frame->data = DeInterlace(frame->data, frame->width, frame->height);
  frame_counter++;
  *timeout = abs(gc_state.delay * 10);  // no graphic control: 10 ms
  *dispose = gc_state.disposal;
  frame->transparent_index = gc_state.transparent;
  return 1;
}

// Rewinds the buffer but frees nothing, so the buffer and the frames handed out stay with the
// caller.
void _PagrixGifAnimTerminate(PagrixImageBuffer *ib) {
  seek(ib, 0);
  frame_counter = 0;
}
