// The XBM reader, whole and progressive. An X11 bitmap is C text: "#define"
// lines for the size, then a "static char" array of hexadecimal bytes, each
// one eight pixels of a row, the leftmost in the least significant bit. Set
// bits take the widget's foreground colour (index 0), clear bits its
// background (index 1). X10 bitmaps ("static short") and XPM text are
// refused.
//
// Both readers take the text in lines of at most 80 characters and share
// the header and value scanners. The progressive one decodes only complete
// lines and remembers where it stopped, so each step goes on from there and
// never rewrites pixels already shown.

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "images-private.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"
#include "pagrix-plc.h"

namespace {

constexpr size_t kLineSize = 81;
// Header text the progressive reader holds before giving up on it.
constexpr guint32 kMaxHeaderText = guint32(64) << 10;
constexpr guint32 kTextBuffer = 2048;
// The image readers' debug level.
constexpr int kTraceLevel = 15;

enum { kHeaderIgnore, kHeaderDataStart, kHeaderRefuse };

// One line of a header; width and height are set by their defines.
int header_line(const char *line, int *width, int *height) {
  if (strlen(line) == kLineSize - 1) return kHeaderRefuse;
  char name[kLineSize];
  int value;
  if (sscanf(line, "#define %80s %d", name, &value) == 2) {
    const char *key = strrchr(name, '_');
    key = key ? key + 1 : name;
    if (strcmp(key, "width") == 0) *width = value;
    if (strcmp(key, "height") == 0) *height = value;
    return kHeaderIgnore;
  }
  if (sscanf(line, "static short %80s = {", name) == 1) return kHeaderRefuse;
  if (sscanf(line, "static char * %80s = {", name) == 1) return kHeaderRefuse;
  if (sscanf(line, "static char %80s = [", name) == 1) return kHeaderDataStart;
  return kHeaderIgnore;
}

// Where the bitmap's values go.
struct Bits {
  guint8 *data;
  int width;
  size_t size;   // width x height
  size_t pos;    // next pixel
  int column;    // bit column in the row, wrapping at row_bytes x 8
  int row_bits;  // (width + 7) / 8 x 8
  int lines;     // data lines decoded
  int bytes;     // the bitmap's byte count, (width + 7) / 8 x height
  bool ended;    // the closing brace was seen
};

// The decoding state at the start of a width x height bitmap's values.
Bits start_bits(guint8 *data, int width, int height) {
  int row_bytes = (width + 7) / 8;
  return Bits{
      data, width, size_t(width) * size_t(height), 0, 0, row_bytes * 8, 0, row_bytes * height,
      false};
}

// Decodes the values of one data line: false for a value that does not
// scan.
bool data_line(const char *line, Bits *b) {
  const char *p = line;
  for (;;) {
    while (*p && isspace(guchar(*p))) p++;
    if (!*p) return true;
    if (*p == '}') {
      b->ended = true;
      return true;
    }
    if (p[0] != '0' || (p[1] != 'x' && p[1] != 'X') || !isxdigit(guchar(p[2]))) return false;
    p += 2;
    unsigned value = 0;
    while (isxdigit(guchar(*p))) {
      value = (value << 4) | unsigned(g_ascii_xdigit_value(*p));
      value &= 0xFF;
      p++;
    }
    while (*p && isspace(guchar(*p)) && *p != '\n') p++;
    if (*p != ',' && *p != '}') return false;
    for (int bit = 0; bit < 8; bit++) {
      if (b->column < b->width && b->pos < b->size) b->data[b->pos++] = (value >> bit) & 1 ? 0 : 1;
      if (++b->column >= b->row_bits) b->column = 0;
    }
    if (*p == '}') {
      b->ended = true;
      return true;
    }
    p++;
  }
}

// The next line of text from pos: up to 80 characters, ending after a
// newline (or a closing brace, when brace_ends). Without its end in the
// text it is a line only when the text is complete. Returns the characters
// taken (0: no line).
size_t next_line(const guint8 *text, size_t n, size_t pos, bool complete, bool brace_ends,
                 char line[kLineSize]) {
  size_t i = 0;
  bool ends = false;
  while (pos + i < n && i < kLineSize - 1) {
    char c = char(text[pos + i]);
    if (c == '\0') {
      // A NUL ends the text.
      ends = i > 0;
      break;
    }
    line[i++] = c;
    if (c == '\n' || (brace_ends && c == '}')) {
      ends = true;
      break;
    }
  }
  if (i == kLineSize - 1) ends = true;
  line[i] = '\0';
  if (!ends && !(complete && i > 0)) return 0;
  return i;
}

void bitmap_colors(GtkWidget *widget, GdkColor cmap[2]) {
  cmap[0].red = cmap[0].green = cmap[0].blue = 0;
  cmap[1].red = cmap[1].green = cmap[1].blue = 255;
  cmap[0].pixel = 0;
  cmap[1].pixel = 1;
  if (!widget || !GTK_IS_PAGRIX(widget)) return;
  GtkPagrix *html = GTK_PAGRIX(widget);
  GdkColormap *colormap = gtk_widget_get_colormap(widget);
  if (!colormap) return;
  GdkColor c[2] = {{html->style_fg, 0, 0, 0}, {html->style_bg, 0, 0, 0}};
  my_x_query_colors(colormap, c, 2);
  for (int i = 0; i < 2; i++) {
    cmap[i].pixel = c[i].pixel;
    cmap[i].red = c[i].red >> 8;
    cmap[i].green = c[i].green >> 8;
    cmap[i].blue = c[i].blue >> 8;
  }
}

void trace(const char *text) {
  if (PAGRIX_DEBUG_LEVELS_DEFINED[kTraceLevel]) __wzl_fprintf("%s", text);
}

/* --------------------------------------------------------- progressive */

// The text buffer holds only what follows the last decoded line.
struct XbmDecoder {
  Bits bits;
};

XbmDecoder *xbm_of(PLC *plc) {
  if (!plc->object->decoder)
    plc->object->decoder = __wzl_calloc(1, sizeof(XbmDecoder), __FILE__, __LINE__);
  return static_cast<XbmDecoder *>(plc->object->decoder);
}

// Moves what has arrived into the text buffer; false when nothing came.
bool take_text(PLC *plc) {
  PLCObject *obj = plc->object;
  if (plc->unread == 0) {
    plc->min_request = 0;
    plc->max_request = guint32(plc->request_size);
    if (!_PLCDataRequest(plc)) return false;
  }
  guint32 n = plc->unread;
  if (obj->raw_count + n > obj->raw_size) {
    obj->raw_size = obj->raw_count + n;
    obj->raw =
        static_cast<guint8 *>(__wzl_realloc(obj->raw, obj->raw_size + 1, __FILE__, __LINE__));
  }
  return _PLCReadOK(plc, obj->raw + obj->raw_count, n) == n && (obj->raw_count += n, true);
}

}  // namespace

/* -------------------------------------------------------------- whole */

PagrixRawImage *_PagrixReadBitmap(GtkWidget *widget, PagrixImageBuffer *ib) {
  ib->depth = 2;
  int width = 0, height = 0;
  char line[kLineSize];
  size_t pos = ib->next, line_start = pos;
  bool started = false;
  for (;;) {
    size_t n = next_line(ib->buffer, ib->size, pos, true, false, line);
    if (!n) break;
    line_start = pos;
    pos += n;
    int r = header_line(line, &width, &height);
    if (r == kHeaderRefuse) {
      trace("_PagrixReadBitmap: end, not a xbm image\n");
      return nullptr;
    }
    if (r == kHeaderDataStart) {
      started = true;
      break;
    }
  }
  if (!pagrix_image_size_ok(width, height)) {
    trace("_PagrixReadBitmap: end, not a xbm image\n");
    return nullptr;
  }
  // Each value takes at least four characters ("0x0," or "0x0}"): text
  // from the line that opens the values on too short for the values the
  // size needs is no bitmap of that size, whose picture would be made
  // from nothing.
  if (started && size_t((width + 7) / 8) * size_t(height) > (ib->size - line_start) / 4) {
    trace("readXbmBitmap: end, unexpected end of data.\n");
    return nullptr;
  }
  PagrixRawImage *raw = pagrix_new_raw_image(width, height);
  raw->cmap = pagrix_new_cmap(2);
  raw->cmap_size = 2;
  bitmap_colors(widget, raw->cmap);
  raw->color_class = 1;
  Bits b = start_bits(raw->data, width, height);
  while (started && !b.ended && b.lines < b.bytes) {
    size_t n = next_line(ib->buffer, ib->size, pos, true, false, line);
    if (!n) break;
    pos += n;
    b.lines++;
    if (!data_line(line, &b)) {
      trace("readXbmBitmap: end, unexpected end of data.\n");
      _PagrixFreeRawImage(raw);
      return nullptr;
    }
  }
  ib->next = guint32(pos);
  ib->curr_pos = ib->buffer + pos;
  return raw;
}

char *XbmReadLine(char *line, int size, PagrixImageBuffer *ib) {
  if (size <= 1 || ib->next >= ib->size) return nullptr;
  int i = 0;
  while (ib->next < ib->size && i < size - 1) {
    char c = char(ib->buffer[ib->next]);
    if (c == '\0') break;
    line[i++] = c;
    ib->next++;
    if (c == '\n') break;
  }
  line[i] = '\0';
  ib->curr_pos = ib->buffer + ib->next;
  return i ? line : nullptr;
}

/* -------------------------------------------------------- progressive */

void _PLC_XBM_Init(PLC *plc) {
  PLCObject *obj = plc->object;
  plc->status = PLC_ACTIVE;
  if (!obj->raw) {
    obj->raw = static_cast<guint8 *>(__wzl_malloc(kTextBuffer + 1, __FILE__, __LINE__));
    obj->raw_size = kTextBuffer;
    obj->raw_count = 0;
  }
  XbmDecoder *dec = xbm_of(plc);
  int width = 0, height = 0;
  char line[kLineSize];
  size_t pos = 0;
  bool complete = plc->data_status == 0;
  for (;;) {
    size_t n = next_line(obj->raw, obj->raw_count, pos, complete, true, line);
    if (!n) {
      if (complete) {
        plc->status = PLC_ABORT;
        return;
      }
      if (obj->raw_count > kMaxHeaderText) {
        __PagrixWarning(pagrix_plc_widget(plc), __FILE__, __LINE__, "_PLC_XBM_Init",
                        "%s: bad image\n    XBM header too long.", plc->url);
        plc->status = PLC_ABORT;
        return;
      }
      // The header goes on in text still to come.
      take_text(plc);
      return;
    }
    pos += n;
    int r = header_line(line, &width, &height);
    if (r == kHeaderRefuse) {
      plc->status = PLC_ABORT;
      return;
    }
    if (r == kHeaderDataStart) break;
  }
  if (!pagrix_image_size_ok(width, height)) {
    plc->status = PLC_ABORT;
    return;
  }
  obj->color_class = 1;
  obj->transparency = 0;
  obj->transparent_index = -1;
  free(obj->cmap);
  obj->cmap = pagrix_new_cmap(2);
  obj->cmap_size = obj->orig_color_count = 2;
  bitmap_colors(pagrix_plc_widget(plc), obj->cmap);
  obj->width = width;
  obj->height = height;
  obj->depth = 1;
  size_t pixels = size_t(width) * size_t(height);
  obj->data = static_cast<guint8 *>(__wzl_calloc(pixels + 1, 1, __FILE__, __LINE__));
  obj->data_size = gint32(pixels);
  obj->data_pos = obj->prev_pos = 0;
  obj->decoder_words[0] = (width + 7) / 8;
  // The header's text is done with: the buffer keeps the data's text.
  memmove(obj->raw, obj->raw + pos, obj->raw_count - pos);
  obj->raw_count -= guint32(pos);
  dec->bits = start_bits(obj->data, width, height);
  plc->object_ready = 1;
  plc->current_proc = 0;
}

void _PLC_XBM_ScanlineProc(PLC *plc) {
  PLCObject *obj = plc->object;
  XbmDecoder *dec = xbm_of(plc);
  Bits *b = &dec->bits;
  // Every line the held text completes was decoded by the step before.
  if (!take_text(plc) && plc->data_status != 0) return;
  bool complete = plc->data_status == 0;
  char line[kLineSize];
  size_t pos = 0;
  while (!b->ended && b->lines < b->bytes && b->pos < b->size) {
    size_t n = next_line(obj->raw, obj->raw_count, pos, complete, true, line);
    if (!n) break;
    pos += n;
    b->lines++;
    if (!data_line(line, b)) {
      trace("_PLC_XBM_ScanlineProc: unexpected end of data.\n");
      plc->status = PLC_ABORT;
      return;
    }
  }
  // Only the text of a line still to come stays.
  memmove(obj->raw, obj->raw + pos, obj->raw_count - pos);
  obj->raw_count -= guint32(pos);
  bool done = b->ended || b->lines >= b->bytes || b->pos >= b->size || complete;
  // Whole rows are shown; the last row once the image is done.
  obj->data_pos = done ? obj->data_size : gint32(b->pos / size_t(obj->width) * size_t(obj->width));
  if (done) plc->object_done = 1;
}

void _PLC_XBM_Destructor(PLC *plc) {
  free(plc->object->decoder);
  plc->object->decoder = nullptr;
}
