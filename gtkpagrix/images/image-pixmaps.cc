// Pixmaps of image frames: the frame's indices are scaled to the size the
// document asks for, its colours allocated in the widget's colour context,
// and a client-side image of the visual's depth is filled with the pixel
// values and drawn into a new pixmap; the clip bitmap becomes the mask.
//
// GTK 2 cannot wrap a client-side image of our own in a GdkImage, so the
// client-side image is GDK's own normal image, filled through its memory,
// line length, bytes per pixel and byte order. The fill is a pure function
// of those, so every byte layout is tested without a server of its kind.

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "images-private.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-images.h"
#include "vorla-check.h"
#include "vorla-guard.h"
#include "vorla-color-context.h"

namespace {

const char *name_for(const PagrixWidgetImage *image) {
  return image && image->url ? image->url : "(animation frame)";
}

GdkDrawable *drawable_for(GtkPagrix *html) {
  GtkWidget *widget = GTK_WIDGET(html);
  if (GTK_WIDGET_REALIZED(widget)) {
    if (GTK_IS_PAGRIX(widget) && html->work_area && html->work_area->window)
      return html->work_area->window;
    if (widget->window) return widget->window;
  }
  return pagrix_root_window(widget);
}

void put_pixel(guint8 *dest, int bytes, bool msb_first, unsigned long v) {
  switch (bytes) {
    case 1: dest[0] = guint8(v); break;
    case 2:
      if (msb_first) {
        dest[0] = guint8(v >> 8);
        dest[1] = guint8(v);
      } else {
        dest[0] = guint8(v);
        dest[1] = guint8(v >> 8);
      }
      break;
    case 3:
      if (msb_first) {
        dest[0] = guint8(v >> 16), dest[1] = guint8(v >> 8), dest[2] = guint8(v);
      } else {
        dest[0] = guint8(v), dest[1] = guint8(v >> 8), dest[2] = guint8(v >> 16);
      }
      break;
    default:
      if (msb_first) {
        dest[0] = 0, dest[1] = guint8(v >> 16), dest[2] = guint8(v >> 8), dest[3] = guint8(v);
      } else {
        dest[0] = guint8(v), dest[1] = guint8(v >> 8), dest[2] = guint8(v >> 16), dest[3] = 0;
      }
      break;
  }
}

}  // namespace

/* ------------------------------------------------------- the fill */

void pagrix_fill_pixels(guint8 *mem, int bytes_per_line, int bytes_per_pixel, int msb_first,
                        int depth, int width, const guint8 *indices, const unsigned long *pixels,
                        int from, int to) {
  if (width <= 0 || from >= to || depth <= 1 || depth > 32) return;
  int bytes = depth <= 8 ? 1 : depth <= 16 ? 2 : (bytes_per_pixel == 3 ? 3 : 4);
  int pos = from;
  while (pos < to) {
    int row = pos / width, col = pos % width;
    int end = (row + 1) * width < to ? (row + 1) * width : to;
    guint8 *dest = mem + size_t(row) * size_t(bytes_per_line) + size_t(col) * size_t(bytes);
    for (int p = pos; p < end; p++, dest += bytes)
      put_pixel(dest, bytes, msb_first != 0, pixels[*indices++]);
    // A finished row of an 8-bit image is padded with zeros.
    if (bytes == 1 && end == (row + 1) * width) {
      guint8 *line_end = mem + size_t(row + 1) * size_t(bytes_per_line);
      while (dest < line_end) *dest++ = 0;
    }
    pos = end;
  }
}

void _PagrixFillXImage(GtkPagrix *, GdkImage *image, VorlaColorContext *cc, const guint8 *indices,
                       const unsigned long *pixels, int *from, int *to) {
  int pixels_in_image = image->width * image->height;
  int start = from ? *from : 0;
  int end = to ? *to : pixels_in_image;
  // A range reaching before the first pixel or past the last fills the
  // pixels the image has: the indices of those before it are passed over.
  if (start < 0) {
    if (end <= 0) return;
    indices += -static_cast<long long>(start);
    start = 0;
  }
  end = std::min(end, pixels_in_image);
  int depth = cc && cc->visual ? cc->visual->depth : image->depth;
  pagrix_fill_pixels(static_cast<guint8 *>(image->mem), image->bpl, image->bpp,
                     image->byte_order == GDK_MSB_FIRST, depth, image->width, indices, pixels,
                     start, end);
}

/* ------------------------------------------------ client-side images */

GdkImage *_PagrixCreateXImage(GtkPagrix *html, VorlaColorContext *cc, int width, int height,
                              const char *url) {
  GtkWidget *widget = html ? GTK_WIDGET(html) : nullptr;
  const char *name = url ? url : "(animation frame)";
  int depth = cc->visual->depth;
  switch (depth) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 8:
    case 12:
    case 15:
    case 16:
    case 24:
    case 32: break;
    default:
      __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixCreateXImage",
                      "no code to handle this display type (%d bits deep)", depth);
      return nullptr;
  }
  // No pixels, a negative size or more pixels than an image may have make
  // no image: GDK takes the size as it comes, and a negative one crashes
  // it.
  GdkImage *image = pagrix_image_size_ok(width, height)
                        ? gdk_image_new(GDK_IMAGE_NORMAL, cc->visual, width, height)
                        : nullptr;
  if (!image) {
    __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixCreateXImage",
                    "%s: Internal error:\n    Could not create ximage", name);
    return nullptr;
  }
  int bits = image->bits_per_pixel;
  bool fits;
  switch (depth) {
    case 2: fits = bits == 2 || bits == 4 || bits == 8; break;
    case 4: fits = bits == 4 || bits == 8; break;
    case 5:
    case 6: fits = bits == 8; break;
    case 12: fits = bits == 16; break;
    default: fits = true; break;
  }
  // The fill writes whole bytes: smaller pixels than a byte are not drawn.
  if (!fits || (depth > 1 && bits < 8)) {
    __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixCreateXImage",
                    "This display's too bizarre (depth = %d bits, bytes per pixel = "
                    "%d).\n     Can't create XImage.",
                    depth, image->bpp);
    g_object_unref(image);
    return nullptr;
  }
  return image;
}

void my_gdk_image_put_normal(GdkDrawable *drawable, GdkGC *gc, GdkImage *image, int xsrc, int ysrc,
                             int xdest, int ydest, int width, int height) {
  vorla_return_if_fail(drawable != NULL);
  vorla_return_if_fail(image != NULL);
  vorla_return_if_fail(gc != NULL);
  vorla_return_if_fail(image->type == GDK_IMAGE_NORMAL);
  gdk_draw_image(drawable, gc, image, xsrc, ysrc, xdest, ydest, width, height);
}

/* ------------------------------------------------- scaling, cropping */

void pagrix_set_clip_bits(guint8 *clip, const guint8 *data, int width, int height,
                          int transparent) {
  size_t row = size_t(width + 7) / 8;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++, data++)
      if (*data != transparent) clip[size_t(y) * row + size_t(x >> 3)] |= guint8(1 << (x & 7));
}

guint8 *pagrix_new_clip(const guint8 *data, int width, int height, int rows, int transparent) {
  size_t row = size_t(width + 7) / 8;
  auto *clip = static_cast<guint8 *>(__wzl_calloc(size_t(height) * row + 1, 1, __FILE__, __LINE__));
  pagrix_set_clip_bits(clip, data, width, rows, transparent);
  return clip;
}

void scaleImage(PagrixImageInfo *info, int width, int height) try {
  // A size the record's 16-bit fields cannot hold, or more pixels than an
  // image may have, leaves the frame as it is; so does a record whose
  // indices are not there yet.
  if (!pagrix_image_size_ok(width, height) || !info->data) return;
  int ow = info->width, oh = info->height;
  auto *data =
      static_cast<guint8 *>(__wzl_malloc(size_t(width) * size_t(height) + 1, __FILE__, __LINE__));
  std::vector<int> columns(size_t(width), 0);
  for (int j = 0; j < width; j++) columns[size_t(j)] = int(long(ow) * j / width);
  guint8 *out = data;
  for (int i = 0; i < height; i++) {
    const guint8 *src = info->data + size_t(long(oh) * i / height) * size_t(ow);
    for (int j = 0; j < width; j++) *out++ = src[columns[size_t(j)]];
  }
  free(info->data);
  info->data = data;
  if (info->options & PagrixIMAGE_HAS_CLIP) {
    free(info->clip);
    info->clip = pagrix_new_clip(data, width, height, height, info->transparent_index);
  }
  info->width = guint16(width);
  info->height = guint16(height);
} catch (...) {
  vorla::caught(__func__);
}

void clipImage(PagrixImageInfo *info, int width, int height) {
  if (width > info->width) width = info->width;
  if (height > info->height) height = info->height;
  if (width <= 0 || height <= 0 || !info->data) return;
  auto *data =
      static_cast<guint8 *>(__wzl_malloc(size_t(width) * size_t(height) + 1, __FILE__, __LINE__));
  for (int y = 0; y < height; y++)
    memcpy(data + size_t(y) * size_t(width), info->data + size_t(y) * info->width, size_t(width));
  free(info->data);
  info->data = data;
  if (info->clip) {
    size_t old_row = size_t(info->width + 7) / 8, row = size_t(width + 7) / 8;
    auto *clip =
        static_cast<guint8 *>(__wzl_calloc(size_t(height) * row + 1, 1, __FILE__, __LINE__));
    for (int y = 0; y < height; y++)
      memcpy(clip + size_t(y) * row, info->clip + size_t(y) * old_row, row);
    free(info->clip);
    info->clip = clip;
  }
  info->width = guint16(width);
  info->height = guint16(height);
}

/* ---------------------------------------------------------- pixmaps */

unsigned long *allocImagePixels(GtkPagrix *, PagrixWidgetImage *image, PagrixImageInfo *info) {
  image->pixel_count = 0;
  auto *pixels = static_cast<unsigned long *>(
      __wzl_calloc(size_t(info->color_count) + 1, sizeof(unsigned long), __FILE__, __LINE__));
  wrap_gdk_cc_get_pixels(0, image->xcc, info->reds, info->greens, info->blues,
                         int(info->color_count), nullptr, pixels, &image->pixel_count);
  return pixels;
}

GdkPixmap *_PagrixInfoToPixmap(GtkPagrix *html, PagrixWidgetImage *image, PagrixImageInfo *info,
                               int width, int height, unsigned long *pixels, GdkBitmap **clip) {
  GtkWidget *widget = GTK_WIDGET(html);
  *clip = nullptr;
  bool scale = !(image->options & WIMG_BUILTIN) && (info->options & PagrixIMAGE_SCALABLE) &&
               width > 0 && height > 0 && (width != info->width || height != info->height);
  // A pixmap the server cannot make is refused here, before anything is
  // scaled or allocated for it.
  int made_width = scale ? width : info->width, made_height = scale ? height : info->height;
  if (scale ? !pagrix_scaled_size_ok(made_width, made_height)
            : !pagrix_pixmap_size_ok(made_width, made_height)) {
    __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixInfoToPixmap",
                    "%s: failed to create Pixmap.", name_for(image));
    return nullptr;
  }
  // An info without indices (an application's record not filled yet)
  // makes no pixmap, and has nothing to scale.
  if (!info->data) return nullptr;
  if (scale) {
    scaleImage(info, width, height);
    image->width = width;
    image->height = height;
  }
  GdkDrawable *drawable = drawable_for(html);
  if (!image->xcc && GTK_IS_PAGRIX(widget)) {
    _PagrixCheckXCC(html);
    image->xcc = html->xcc;
  }
  if (!image->xcc) return nullptr;
  unsigned long *own = pixels ? nullptr : allocImagePixels(html, image, info);
  GdkImage *ximage = _PagrixCreateXImage(html, image->xcc, info->width, info->height, image->url);
  if (ximage)
    _PagrixFillXImage(html, ximage, image->xcc, info->data, pixels ? pixels : own, nullptr,
                      nullptr);
  free(own);
  if (!ximage) {
    __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixInfoToPixmap",
                    "XCreateImage failed for %s, ignoring this image.", name_for(image));
    return nullptr;
  }
  GdkPixmap *pixmap =
      gdk_pixmap_new(drawable, info->width, info->height, image->xcc->visual->depth);
  if (!pixmap) {
    __PagrixWarning(widget, __FILE__, __LINE__, "_PagrixInfoToPixmap",
                    "%s: failed to create Pixmap.", name_for(image));
    g_object_unref(ximage);
    return nullptr;
  }
  GdkGC *gc = gdk_gc_new(pixmap);
  gdk_gc_set_function(gc, GDK_COPY);
  my_gdk_image_put_normal(pixmap, gc, ximage, 0, 0, 0, 0, info->width, info->height);
  g_object_unref(gc);
  g_object_unref(ximage);
  if ((info->options & PagrixIMAGE_HAS_CLIP) && info->clip)
    *clip = gdk_bitmap_create_from_data(drawable, reinterpret_cast<const gchar *>(info->clip),
                                        info->width, info->height);
  return pixmap;
}

void freePixmaps(GtkPagrix *, PagrixWidgetImage *image) {
  auto unref = [](GdkPixmap *p) {
    if (p) g_object_unref(p);
  };
  if (image->frames) {
    for (int i = 0; i < image->frame_total; i++) {
      unref(image->frames[i].pixmap);
      unref(image->frames[i].clip);
      unref(image->frames[i].prev_state);
    }
    if (image->options & WIMG_STATE_PIXMAP) unref(image->pixmap);
    free(image->frames);
    image->frames = nullptr;
  } else {
    unref(image->pixmap);
    unref(image->clip);
  }
  image->pixmap = nullptr;
  image->clip = nullptr;
  image->pixel_count = 0;
}
