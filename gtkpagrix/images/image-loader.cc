// The built-in image loader: reads an image file (or takes one already in
// memory), tells its format from its first bytes, has the format's reader
// decode it and turns the reader's raw image into a PagrixImageInfo: the
// colours really used, numbered in order of first use, the clip bitmap of
// a transparent image, and the colours reduced to the widget's limit. The
// two built-in icons go through the same conversion.
//
// Only regular files are read, whole, up to a size bound, so that a FIFO
// or a device named as an image cannot hold up the main loop.

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "image-icons.h"
#include "images-private.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"

namespace {

// Larger files are not images the widget is meant to show.
constexpr off_t kMaxImageFile = off_t(64) << 20;
constexpr int kMagicBytes = 30;

PagrixImageInfo *suspended_icon = nullptr;
PagrixImageInfo *unsupported_icon = nullptr;

bool starts_with(const PagrixImageBuffer *ib, const char *magic, size_t n) {
  size_t have = ib->size < size_t(kMagicBytes) ? ib->size : size_t(kMagicBytes);
  return n <= have && memcmp(ib->buffer, magic, n) == 0;
}

void rewind_buffer(PagrixImageBuffer *ib) {
  ib->next = 0;
  ib->curr_pos = ib->buffer;
}

// The image of file: the size bytes at buffer when there are any (in
// local, which _PagrixFreeImageBuffer leaves alone), else the file read
// whole; NULL when it cannot be read.
PagrixImageBuffer *open_buffer(char *file, unsigned char *buffer, int size,
                               PagrixImageBuffer *local) {
  if (!buffer || size <= 0) return _PagrixImageFileToBuffer(file);
  memset(local, 0, sizeof *local);
  local->file = file;
  local->buffer = local->curr_pos = buffer;
  local->size = guint32(size);
  return local;
}

// Numbers the indices that occur 1, 2, ... in order of first use; sets
// the clip bits of the pixels that are not transparent. Returns the count.
int census(const PagrixRawImage *raw, int map[256], guint8 *clip, bool *transparent_seen) {
  for (int i = 0; i < 256; i++) map[i] = 0;
  int count = 0;
  *transparent_seen = false;
  size_t clip_row = size_t(raw->width + 7) / 8;
  const guint8 *p = raw->data;
  for (int y = 0; y < raw->height; y++) {
    guint8 *clip_bytes = clip ? clip + size_t(y) * clip_row : nullptr;
    for (int x = 0; x < raw->width; x++, p++) {
      int index = *p;
      if (!map[index]) map[index] = ++count;
      if (index == raw->transparent_index)
        *transparent_seen = true;
      else if (clip_bytes)
        clip_bytes[x >> 3] |= guint8(1 << (x & 7));
    }
  }
  return count;
}

}  // namespace

int pagrix_first_clear_pixel(const PagrixRawImage *raw, const guint8 *clip) {
  size_t clip_row = size_t(raw->width + 7) / 8;
  for (int y = 0; y < raw->height; y++)
    for (int x = 0; x < raw->width; x++)
      if (!(clip[size_t(y) * clip_row + size_t(x >> 3)] & (1 << (x & 7))))
        return raw->data[size_t(y) * size_t(raw->width) + size_t(x)];
  return -1;
}

int pagrix_own_transparent_index(PagrixRawImage *raw, const guint8 *clip) {
  int first = pagrix_first_clear_pixel(raw, clip);
  if (first < 0) return -1;
  bool opaque[256] = {false};
  size_t clip_row = size_t(raw->width + 7) / 8;
  auto is_clear = [&](int x, int y) {
    return !(clip[size_t(y) * clip_row + size_t(x >> 3)] & (1 << (x & 7)));
  };
  bool spread = false;
  for (int y = 0; y < raw->height; y++)
    for (int x = 0; x < raw->width; x++) {
      int index = raw->data[size_t(y) * size_t(raw->width) + size_t(x)];
      if (!is_clear(x, y))
        opaque[index] = true;
      else if (index != first)
        spread = true;
    }
  int own = first;
  if (opaque[own]) {
    own = -1;
    for (int i = 0; i < raw->cmap_size && i < 256 && own < 0; i++)
      if (!opaque[i]) own = i;
    if (own < 0 && raw->cmap_size < 256) {
      // The new entry takes the colour the transparent pixels had; it is
      // never shown.
      GdkColor *cmap = pagrix_new_cmap(raw->cmap_size + 1);
      if (raw->cmap_size) memcpy(cmap, raw->cmap, sizeof(GdkColor) * size_t(raw->cmap_size));
      if (first < raw->cmap_size) cmap[raw->cmap_size] = raw->cmap[first];
      cmap[raw->cmap_size].pixel = gulong(raw->cmap_size);
      free(raw->cmap);
      raw->cmap = cmap;
      own = raw->cmap_size++;
    }
    // Every index is taken by opaque pixels: the transparent ones keep
    // sharing the first one's.
    if (own < 0) return first;
  } else if (!spread) {
    return first;
  }
  for (int y = 0; y < raw->height; y++)
    for (int x = 0; x < raw->width; x++)
      if (is_clear(x, y)) raw->data[size_t(y) * size_t(raw->width) + size_t(x)] = guint8(own);
  return own;
}

bool pagrix_clamp_indices(PagrixRawImage *raw, bool keep_transparent) {
  if (raw->cmap_size >= 256) return false;
  bool found = false, kept = false;
  int ti = keep_transparent ? raw->transparent_index : -1;
  size_t n = size_t(raw->width) * size_t(raw->height);
  for (size_t i = 0; i < n; i++)
    if (raw->data[i] == ti && ti >= raw->cmap_size) {
      kept = true;
    } else if (raw->data[i] >= raw->cmap_size) {
      raw->data[i] = 0;
      found = true;
    }
  if (kept) {
    // The table grows to hold the transparent index; its new entries are
    // black and used by no other pixel.
    GdkColor *cmap = pagrix_new_cmap(ti + 1);
    if (raw->cmap_size) memcpy(cmap, raw->cmap, sizeof(GdkColor) * size_t(raw->cmap_size));
    free(raw->cmap);
    raw->cmap = cmap;
    raw->cmap_size = ti + 1;
    return true;
  }
  if (found && raw->cmap_size == 0) {
    free(raw->cmap);
    raw->cmap = pagrix_new_cmap(1);
    raw->cmap_size = 1;
  }
  return found;
}

void pagrix_reduction_settings(GtkWidget *widget, int *limit, bool *dither) {
  if (widget && GTK_IS_PAGRIX(widget)) {
    GtkPagrix *html = GTK_PAGRIX(widget);
    *limit = html->max_image_colors;
    *dither = html->dithering != 4;
    return;
  }
  *dither = false;
  const PagrixImageConfig *cfg = _PAGRIXIMAGE_CFG;
  *limit = getMaxColors(widget, cfg && cfg->flags ? cfg->color_count : 0);
}

/* ---------------------------------------------------- reading files */

PagrixImageBuffer *_PagrixImageFileToBuffer(const char *file) {
  int fd = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    perror(file);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxImageFile) {
    int err = errno;
    if (fstat(fd, &st) == 0)
      err = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? EFBIG : EINVAL;
    errno = err;
    perror(file);
    close(fd);
    return nullptr;
  }
  size_t size = size_t(st.st_size);
  if (size == 0) {
    close(fd);
    return nullptr;
  }
  auto *data = static_cast<guint8 *>(__wzl_malloc(size + 1, __FILE__, __LINE__));
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  if (got == 0) {
    perror(file);
    free(data);
    close(fd);
    return nullptr;
  }
  close(fd);
  auto *ib = static_cast<PagrixImageBuffer *>(
      __wzl_calloc(1, sizeof(PagrixImageBuffer), __FILE__, __LINE__));
  ib->file = __wzl_strdup(file, __FILE__, __LINE__);
  ib->buffer = data;
  ib->curr_pos = data;
  ib->size = guint32(got);
  ib->may_free = 1;
  ib->depth = 8;
  return ib;
}

void _PagrixFreeImageBuffer(PagrixImageBuffer *ib) {
  if (!ib || !ib->may_free) return;
  free(ib->file);
  free(ib->buffer);
  free(ib);
}

/* ---------------------------------------------------- type detection */

guint8 _PagrixGetImageType(PagrixImageBuffer *ib) {
  static const guint8 png_signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static const guint8 jpeg_magic[3] = {0xFF, 0xD8, 0xFF};
  guint8 type = PagrixIMAGE_TYPE_UNKNOWN;
  if (starts_with(ib, "GIF87a", 6) || starts_with(ib, "GIF89a", 6)) {
    type = guint8(_PagrixIsGifAnimated(ib));
  } else if (starts_with(ib, "GZF87a", 6) || starts_with(ib, "GZF89a", 6)) {
    int t = _PagrixIsGifAnimated(ib);
    type = t == PagrixIMAGE_TYPE_UNKNOWN ? t : guint8(t + 3);
  } else if (starts_with(ib, "eX!flg", 6)) {
    type = PagrixIMAGE_TYPE_FLG;
  } else if (starts_with(ib, reinterpret_cast<const char *>(jpeg_magic), 3)) {
    type = PagrixIMAGE_TYPE_JPEG;
  } else if (starts_with(ib, reinterpret_cast<const char *>(png_signature), 8)) {
    type = PagrixIMAGE_TYPE_PNG;
  } else if (starts_with(ib, "/* XPM */", 9)) {
    type = PagrixIMAGE_TYPE_XPM;
  } else if (starts_with(ib, "#define", 7) || starts_with(ib, "/*", 2)) {
    type = PagrixIMAGE_TYPE_XBM;
  }
  rewind_buffer(ib);
  return type;
}

int PagrixImageGetType(char *file, unsigned char *buffer, int size) {
  if (!file) return 0;
  PagrixImageBuffer local;
  PagrixImageBuffer *ib = open_buffer(file, buffer, size, &local);
  if (!ib) return 0;
  int type = _PagrixGetImageType(ib);
  _PagrixFreeImageBuffer(ib);
  return type;
}

/* ------------------------------------------------------- conversion */

int getMaxColors(GtkWidget *widget, int requested) {
  GdkVisual *visual = widget ? gtk_widget_get_visual(widget) : nullptr;
  // Without a widget there is no visual to ask: indices hold 256 colours.
  int n = visual ? visual->colormap_size : 256;
  if (n <= 0 || n > 256) n = 256;
  if (requested > n) {
    __PagrixWarning(widget, __FILE__, __LINE__, "getMaxColors",
                    "Bad value for PagrixNmaxImageColors: %i colors selected while display "
                    "only\n    supports %i colors. Reset to %i",
                    requested, n, n);
    return n;
  }
  return requested == 0 ? n : requested;
}

PagrixRawImage *readImage(GtkWidget *widget, PagrixImageBuffer *ib) {
  rewind_buffer(ib);
  switch (ib->type) {
    case PagrixIMAGE_TYPE_XPM: return _PagrixReadXPM(widget, ib);
    case PagrixIMAGE_TYPE_GIF:
    case PagrixIMAGE_TYPE_GIF_ANIM:
    case PagrixIMAGE_TYPE_GIF_ANIM_LOOP:
    case PagrixIMAGE_TYPE_GZF:
    case PagrixIMAGE_TYPE_GZF_ANIM:
    case PagrixIMAGE_TYPE_GZF_ANIM_LOOP: return _PagrixReadGIF(widget, ib);
    case PagrixIMAGE_TYPE_JPEG: return _PagrixreadJPEG(widget, ib);
    case PagrixIMAGE_TYPE_PNG: return _PagrixReadPNG(widget, ib);
    case PagrixIMAGE_TYPE_XBM: return _PagrixReadBitmap(widget, ib);
    default: return nullptr;
  }
}

PagrixImageInfo *imageDefaultProc(GtkWidget *widget, PagrixRawImage *raw, const char *url) {
  int limit;
  bool dither;
  pagrix_reduction_settings(widget, &limit, &dither);
  const PagrixImageConfig *cfg = _PAGRIXIMAGE_CFG;
  bool make_clip = false, substitute = false;
  GdkColor bg = {0, 0, 0, 0};
  if (raw->transparent_index >= 0) {
    if (!cfg || (cfg->flags & 0x10)) {
      make_clip = true;
    } else if (cfg->flags & 0x20) {
      substitute = true;
      make_clip = true;
      bg.pixel = cfg->background_pixel;
      GdkColormap *colormap = widget ? gtk_widget_get_colormap(widget) : nullptr;
      if (colormap) my_x_query_colors(colormap, &bg, 1);
    }
  }
  size_t clip_size = size_t(raw->height) * size_t((raw->width + 7) / 8);
  guint8 *clip = make_clip
                     ? static_cast<guint8 *>(__wzl_calloc(clip_size + 1, 1, __FILE__, __LINE__))
                     : nullptr;
  auto *info =
      static_cast<PagrixImageInfo *>(__wzl_calloc(1, sizeof(PagrixImageInfo), __FILE__, __LINE__));
  info->url = url ? __wzl_strdup(url, __FILE__, __LINE__) : nullptr;
  info->clip = clip;
  info->type = raw->type;
  info->depth = 8;
  info->width = info->orig_width = guint16(raw->width);
  info->height = info->orig_height = guint16(raw->height);
  info->transparent_index = raw->transparent_index;
  info->options = PagrixIMAGE_FREE_WITH_DOCUMENT | PagrixIMAGE_ONE_COLOR_BLOCK |
                  PagrixIMAGE_SCALABLE | (clip ? PagrixIMAGE_HAS_CLIP : 0);
  info->color_class = raw->color_class;
  info->transparency = raw->transparent_index != -1 ? 1 : 0;

  int map[256];
  bool seen;
  int count = census(raw, map, clip, &seen);
  if (count > raw->cmap_size)
    __PagrixWarning(widget, __FILE__, __LINE__, "imageDefaultProc",
                    "Detected %i colors in image while %i have been specified! Recovering.", count,
                    raw->cmap_size);
  // The pixels of colours the table does not have take its first colour.
  if (pagrix_clamp_indices(raw, true)) {
    if (clip) memset(clip, 0, clip_size);
    count = census(raw, map, clip, &seen);
  }
  // The background goes into the table entry of the transparent index
  // once the table holds it: one past the file's table has just been made.
  if (substitute && raw->transparent_index < raw->cmap_size) {
    raw->cmap[raw->transparent_index].red = bg.red >> 8;
    raw->cmap[raw->transparent_index].green = bg.green >> 8;
    raw->cmap[raw->transparent_index].blue = bg.blue >> 8;
  }
  info->orig_color_count = info->color_count = guint32(count);
  if (clip && !seen) {
    info->transparent_index = -1;
    free(clip);
    info->clip = clip = nullptr;
    info->options &= ~guint32(PagrixIMAGE_HAS_CLIP);
    info->transparency = 0;
    substitute = false;
  }

  bool reduced = false;
  if (dither) {
    _PagrixDitherImage(GTK_PAGRIX(widget), raw);
    reduced = true;
  } else if (limit > 0 && count > limit) {
    _PagrixQuantizeImage(raw, limit);
    reduced = true;
  }
  if (reduced) {
    pagrix_clamp_indices(raw);
    // The transparent colour becomes the colour the first transparent
    // pixel was reduced to: the old index numbered the colour table the
    // reduction replaced. With a substituted background, the table entry
    // of the old index now belongs to a colour of the reduced table, whose
    // pixels keep it; with a clip bitmap, scaling rebuilds the bitmap from
    // this index, which opaque pixels then must not share.
    int old_ti = raw->transparent_index;
    if (clip) old_ti = info->transparent_index = pagrix_own_transparent_index(raw, clip);
    bool unused;
    raw->transparent_index = -1;
    count = census(raw, map, nullptr, &unused);
    raw->transparent_index = old_ti;
    info->color_count = guint32(count);
  }
  if (substitute) {
    if (!reduced) {
      info->transparency = 0;
    }
    free(clip);
    info->clip = clip = nullptr;
    info->options &= ~guint32(PagrixIMAGE_HAS_CLIP);
  }

  // One block of three arrays in the order of first use.
  auto *colors = static_cast<guint16 *>(
      __wzl_calloc(size_t(3 * count + 1), sizeof(guint16), __FILE__, __LINE__));
  info->reds = colors;
  info->greens = colors + count;
  info->blues = colors + 2 * count;
  for (int i = 0; i < 256; i++) {
    int k = map[i];
    if (!k || i >= raw->cmap_size) continue;
    info->reds[k - 1] = raw->cmap[i].red & 0xFF;
    info->greens[k - 1] = raw->cmap[i].green & 0xFF;
    info->blues[k - 1] = raw->cmap[i].blue & 0xFF;
  }
  size_t n = size_t(raw->width) * size_t(raw->height);
  guint8 *data = raw->data;
  for (size_t i = 0; i < n; i++) data[i] = guint8(map[data[i]] - 1);
  // The transparent colour keeps its place among the renumbered ones.
  if (info->transparent_index >= 0 && info->transparent_index < 256 && map[info->transparent_index])
    info->transparent_index = map[info->transparent_index] - 1;
  info->data = data;
  raw->data = nullptr;
  free(raw->cmap);
  raw->cmap = nullptr;
  return info;
}

PagrixImageInfo *delayedImageInfo(GtkWidget *, PagrixRawImage *raw, PagrixImageBuffer *ib) {
  auto *info =
      static_cast<PagrixImageInfo *>(__wzl_calloc(1, sizeof(PagrixImageInfo), __FILE__, __LINE__));
  info->url = ib->file ? __wzl_strdup(ib->file, __FILE__, __LINE__) : nullptr;
  info->type = ib->type;
  info->depth = guint8(ib->depth);
  info->width = info->orig_width = guint16(raw->width);
  info->height = info->orig_height = guint16(raw->height);
  info->color_count = info->orig_color_count = guint32(raw->cmap_size);
  info->transparent_index = -1;
  info->transparency = 2;
  info->color_class = raw->color_class;
  // Like every info the built-in loader makes, it goes with the document.
  info->options =
      PagrixIMAGE_FREE_WITH_DOCUMENT | PagrixIMAGE_SCALABLE | PagrixIMAGE_DELAYED_CREATION;
  info->gamma = raw->gamma;
  info->alpha_data = raw->data;
  raw->data = nullptr;
  free(raw->cmap);
  raw->cmap = nullptr;
  return info;
}

PagrixImageInfo *defaultImage(GtkWidget *widget, const char *url, int kind) {
  PagrixImageInfo **slot;
  const char **xpm;
  if (kind == 1) {
    slot = &suspended_icon;
    xpm = suspended_xpm;
  } else if (kind == 2) {
    slot = &unsupported_icon;
    xpm = unsupported_xpm;
  } else {
    __PagrixError(widget, __FILE__, __LINE__, "defaultImage",
                  "Internal Error: default image requested but don't know the type!");
    return nullptr;
  }
  if (*slot) return *slot;
  PagrixRawImage *raw = _PagrixCreateXpmFromData(widget, const_cast<char **>(xpm), url);
  if (!raw) return nullptr;
  PagrixImageInfo *info = imageDefaultProc(widget, raw, url);
  _PagrixFreeRawImage(raw);
  info->type = PagrixIMAGE_TYPE_XPM;
  info->depth = 4;
  info->options |= PagrixIMAGE_SHARED;
  info->options &= ~guint32(PagrixIMAGE_FREE_WITH_DOCUMENT);
  *slot = info;
  return info;
}

/* ----------------------------------------------------------- public */

PagrixImageInfo *PagrixImageDefaultProc(GtkWidget *widget, char *file, unsigned char *buffer,
                                        int size) {
  if (!file) return nullptr;
  PagrixImageBuffer local;
  PagrixImageBuffer *ib = open_buffer(file, buffer, size, &local);
  if (!ib) return nullptr;
  ib->depth = 8;
  ib->type = _PagrixGetImageType(ib);
  PagrixImageInfo *info = nullptr;
  switch (ib->type) {
    case 0:
    case PagrixIMAGE_TYPE_UNKNOWN: break;
    case PagrixIMAGE_TYPE_FLG:
      // Its frames are ready-made: handed over as they stand.
      info = _PagrixReadFLG(widget, ib);
      _PagrixFreeImageBuffer(ib);
      return info;
    case PagrixIMAGE_TYPE_GIF_ANIM:
    case PagrixIMAGE_TYPE_GIF_ANIM_LOOP:
    case PagrixIMAGE_TYPE_GZF_ANIM:
    case PagrixIMAGE_TYPE_GZF_ANIM_LOOP: info = readGifAnimation(widget, ib); break;
    default: {
      PagrixRawImage *raw = readImage(widget, ib);
      if (!raw) break;
      info = raw->delayed ? delayedImageInfo(widget, raw, ib) : imageDefaultProc(widget, raw, file);
      _PagrixFreeRawImage(raw);
      break;
    }
  }
  if (info) {
    info->type = ib->type;
    info->depth = guint8(ib->depth);
  }
  _PagrixFreeImageBuffer(ib);
  return info;
}
