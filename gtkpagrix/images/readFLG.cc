// The FLG reader. FLG is the widget's own animation container: ready-made
// frames, each already a PagrixImageInfo (indices, colours, clip bitmap,
// alpha data, position, timing, disposal), optionally compressed as a
// whole with zlib. Nothing is decoded or reduced: the frames are read as
// they stand.
//
// Every field is checked against the end of the data: a truncated file,
// a frame without size or a size beyond the records' 16 bits is refused.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "images-private.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"

namespace {

// A bounded little-endian reader over the frame data.
struct Cursor {
  const guint8 *p;
  size_t left;
  bool ok = true;

  bool take(void *dest, size_t n) {
    if (!ok || n > left) {
      ok = false;
      return false;
    }
    if (dest) memcpy(dest, p, n);
    p += n;
    left -= n;
    return true;
  }
  guint32 u(size_t n) {
    guint8 b[4] = {0, 0, 0, 0};
    if (!take(b, n)) return 0;
    return guint32(b[0]) | guint32(b[1]) << 8 | guint32(b[2]) << 16 | guint32(b[3]) << 24;
  }
  guint8 *block(size_t n) {
    if (!ok || n > left) {
      ok = false;
      return nullptr;
    }
    auto *b = static_cast<guint8 *>(__wzl_malloc(n + 1, __FILE__, __LINE__));
    take(b, n);
    return b;
  }
};

// Upper bound of frames a file may declare: every frame takes at least
// its 24 header bytes and one pixel.
constexpr guint32 kMinFrameBytes = 25;
constexpr guint32 kMaxPayload = guint32(256) << 20;

PagrixImageInfo *read_frame(Cursor *c, int index) {
  auto *f =
      static_cast<PagrixImageInfo *>(__wzl_calloc(1, sizeof(PagrixImageInfo), __FILE__, __LINE__));
  int width = int(c->u(2)), height = int(c->u(2));
  f->x = gint32(c->u(4));
  f->y = gint32(c->u(4));
  f->timeout = gint32(c->u(4));
  f->dispose = guint8(c->u(1));
  f->depth = guint8(c->u(1));
  f->transparent_index = gint32(c->u(4));
  f->transparency = guint8(c->u(1));
  f->color_class = guint8(c->u(1));
  guint32 colors = c->u(4);
  f->options = PagrixIMAGE_FREE_WITH_DOCUMENT | PagrixIMAGE_ONE_COLOR_BLOCK | PagrixIMAGE_SCALABLE;
  f->type = PagrixIMAGE_TYPE_FLG;
  if (!c->ok || !pagrix_image_size_ok(width, height) || colors > 255) {
    free(f);
    return nullptr;
  }
  f->width = f->orig_width = guint16(width);
  f->height = f->orig_height = guint16(height);
  if (colors) {
    size_t n = colors + 1;
    f->color_count = f->orig_color_count = guint32(n);
    f->reds = static_cast<guint16 *>(__wzl_calloc(3 * n, sizeof(guint16), __FILE__, __LINE__));
    f->greens = f->reds + n;
    f->blues = f->greens + n;
    for (size_t i = 0; i < 3 * n; i++) f->reds[i] = guint16(c->u(2));
  }
  size_t pixels = size_t(width) * size_t(height);
  f->data = c->block(pixels);
  if (f->transparent_index != -1 && f->transparency == 1) {
    f->clip = c->block(size_t((width + 7) / 8) * size_t(height));
    if (f->clip) f->options |= PagrixIMAGE_HAS_CLIP;
  }
  if (f->transparency == 2) {
    f->gamma = float(double(c->u(4)) / 100000.0);
    f->alpha_data = c->block(pixels);
  }
  guint8 separator = 1;
  c->take(&separator, 1);
  if (!c->ok) {
    _PagrixFreeImageInfo(nullptr, f);
    return nullptr;
  }
  if (separator != 0) fprintf(stderr, "readFLG: missing separator bit on frame %i!\n", index);
  return f;
}

// The frame's indices beyond the colours it is drawn with (count, at
// least the one pixel value every pixmap has) take the first colour.
void keep_to_colors(PagrixImageInfo *f, guint32 count) {
  if (count >= 256) return;
  if (count == 0) count = 1;
  size_t pixels = size_t(f->width) * size_t(f->height);
  for (size_t i = 0; i < pixels; i++)
    if (f->data[i] >= count) f->data[i] = 0;
}

}  // namespace

PagrixImageInfo *ReadFLGFrames(PagrixImageBuffer *ib) {
  Cursor c{ib->buffer, ib->size};
  c.take(nullptr, 9);
  guint32 count = c.u(4);
  gint32 loop = gint32(c.u(4));
  if (!c.ok || (count > 0 && count > c.left / kMinFrameBytes + 1)) return nullptr;
  if (count == 0) count = 1;
  PagrixImageInfo *first = nullptr, **tail = &first;
  for (guint32 i = 0; i < count; i++) {
    PagrixImageInfo *f = read_frame(&c, int(i));
    if (!f) {
      _PagrixFreeImageInfo(nullptr, first);
      return nullptr;
    }
    // A frame without colours of its own is drawn with the first frame's.
    keep_to_colors(f, f->color_count ? f->color_count : first ? first->color_count : 0);
    f->loop_count = loop;
    f->frame_count = gint32(count - i);
    *tail = f;
    tail = &f->next_frame;
  }
  return first;
}

PagrixImageInfo *_PagrixReadFLG(GtkWidget *widget, PagrixImageBuffer *ib) {
  const char *url = ib->file ? ib->file : "<unknown image>";
  if (ib->size < 12) return nullptr;
  PagrixImageBuffer payload_ib;
  PagrixImageBuffer *frames_ib = ib;
  guint8 *payload = nullptr;
  if (ib->buffer[7] == 1) {
    guint32 s = guint32(ib->buffer[8]) | guint32(ib->buffer[9]) << 8 |
                guint32(ib->buffer[10]) << 16 | guint32(ib->buffer[11]) << 24;
    if (s == 0 || s > kMaxPayload) {
      __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixReadFLG",
                      "%s: uncompress failed\n    Reason: %s.", url, "data corrupted");
      return nullptr;
    }
    payload = static_cast<guint8 *>(__wzl_malloc(size_t(s) + 1, __FILE__, __LINE__));
    uLongf got = uLongf(s) + 1;
    int err = uncompress(payload, &got, ib->buffer + 12, uLong(ib->size - 12));
    if (err != Z_OK) {
      __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixReadFLG",
                      "%s: uncompress failed\n    Reason: %s.", url,
                      err == Z_MEM_ERROR   ? "out of memory"
                      : err == Z_BUF_ERROR ? "not enough output room"
                                           : "data corrupted");
      free(payload);
      return nullptr;
    }
    if (got != s) {
      __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixReadFLG",
                      "%s: uncompress failed\n    %li bytes returned while %i are expected. Data "
                      "corrupt?",
                      url, long(got), int(s));
      free(payload);
      return nullptr;
    }
    memset(&payload_ib, 0, sizeof payload_ib);
    payload_ib.file = ib->file;
    payload_ib.buffer = payload_ib.curr_pos = payload;
    payload_ib.size = s;
    frames_ib = &payload_ib;
  }
  PagrixImageInfo *first = ReadFLGFrames(frames_ib);
  free(payload);
  if (first) first->url = __wzl_strdup(url, __FILE__, __LINE__);
  return first;
}
