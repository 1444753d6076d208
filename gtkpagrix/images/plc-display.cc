// The display of progressive images: after every decoder step the rows the
// decoder added are given colours, converted into pixels, copied into the
// image's pixmap and drawn in the document (in every copy of the image as
// well); when the context ends the indices and colours go to the
// PagrixImageInfo, and the image behaves like one loaded at once.
//
// Colours are numbered in the order their file indices first occur (slot
// 1, 2, ...); every transferred byte of data holds its slot - 1, so the
// finished image has exactly the colours that occur in it. Only the rows
// since the previous transfer are converted and drawn (interlaced and
// scaled images redraw from the top).

#include <stdlib.h>
#include <string.h>

#include "gtk-pagrix.h"
#include "images-private.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-format.h"
#include "pagrix-images.h"
#include "pagrix-modules.h"
#include "pagrix-plc.h"
#include "pagrix-private.h"
#include "vorla-color-context.h"

namespace {

// The most colour slots a load numbers: one per file index.
constexpr int kSlots = 256;

void abort_with(PLC *plc, const char *fmt) {
  GtkPagrix *html = plc->object->widget;
  __PagrixWarning(html ? GTK_WIDGET(html) : nullptr, __FILE__, __LINE__, "_PLC_IMG_Transfer", fmt,
                  plc->url);
  plc->status = PLC_ABORT;
}

void make_clip_mask(PLCObject *obj, GtkPagrix *html, int width, int height) {
  if (obj->clip_mask) g_object_unref(obj->clip_mask);
  obj->clip_mask = gdk_bitmap_create_from_data(
      pagrix_image_drawable(html), reinterpret_cast<const gchar *>(obj->clip_bits), width, height);
  obj->image->clip = obj->clip_mask;
}

// The first transfer: the displayed size, the pixmap over the background,
// the clip mask, the colour arrays and the client-side image.
bool first_transfer(PLC *plc) {
  PLCObject *obj = plc->object;
  GtkPagrix *html = obj->widget;
  PagrixImageInfo *info = obj->info;
  PagrixWidgetImage *image = nullptr;
  for (PagrixWidgetImage *img = html->images; img; img = img->next)
    if (img->info == info && !(img->options & WIMG_COPY)) {
      image = img;
      break;
    }
  if (!image) {
    abort_with(plc, "%s: Internal PLC error\n    No image registered!");
    return false;
  }
  // A size the server cannot hold, or a scaled picture beyond the bound
  // of scaled pictures, is refused before anything is made for it; the
  // image stays what it was.
  bool to_tag = (image->options & WIMG_SIZE_GIVEN) && (info->options & PagrixIMAGE_SCALABLE);
  bool scaled = to_tag && (image->spec_width != obj->width || image->spec_height != obj->height);
  if (scaled ? !pagrix_scaled_size_ok(image->spec_width, image->spec_height)
             : !pagrix_pixmap_size_ok(to_tag ? image->spec_width : obj->width,
                                      to_tag ? image->spec_height : obj->height)) {
    abort_with(plc, "%s: failed to create pixmap.");
    return false;
  }
  image->options |= WIMG_PROGRESSIVE;
  obj->image = image;
  info->orig_width = guint16(obj->width);
  info->orig_height = guint16(obj->height);
  if (to_tag) {
    image->width = image->spec_width;
    image->height = image->spec_height;
    if (image->width != obj->width || image->height != obj->height) {
      obj->is_scaled = 1;
      obj->scaled = static_cast<guint8 *>(
          __wzl_calloc(size_t(image->width) * size_t(image->height) + 1, 1, __FILE__, __LINE__));
    }
  } else {
    image->width = obj->width;
    image->height = obj->height;
    if (!(image->options & WIMG_SIZE_GIVEN)) {
      image->spec_width = obj->width;
      image->spec_height = obj->height;
      pagrix_image_resized(html, image);
    }
  }
  info->width = guint16(image->width);
  info->height = guint16(image->height);
  bool relayout = false;
  PagrixLayoutWord *word = pagrix_image_word(image);
  if (word && (word->width != image->width || word->height != image->height)) {
    word->width = pagrix_clamp16(image->width);
    word->height = pagrix_clamp16(image->height);
    relayout = true;
  }
  int width = image->width, height = image->height;
  if (width <= 0 || height <= 0) {
    abort_with(plc, "%s: failed to create pixmap.");
    return false;
  }
  _PagrixCheckXCC(html);
  if (!image->xcc) image->xcc = html->xcc;
  GdkPixmap *pixmap =
      gdk_pixmap_new(pagrix_image_drawable(html), width, height, html->xcc->visual->depth);
  if (!pixmap) {
    abort_with(plc, "%s: failed to create pixmap.");
    return false;
  }
  int wx = word ? word->x : 0, wy = word ? word->y : 0;
  GdkPixmap *tile = nullptr;
  int tw = 0, th = 0;
  if (_PagrixImageTile(html->body_image, &tile, &tw, &th) && html->body_gc && tw > 0 && th > 0) {
    gdk_gc_set_fill(html->body_gc, GDK_TILED);
    gdk_gc_set_tile(html->body_gc, tile);
    // The tiles line up with those of the document around the image.
    gdk_gc_set_ts_origin(html->body_gc, -(wx % tw), -(wy % th));
    gdk_draw_rectangle(pixmap, html->body_gc, TRUE, 0, 0, width, height);
  } else if (html->gc) {
    GdkColor bg = {html->body_bg, 0, 0, 0}, fg = {html->body_fg, 0, 0, 0};
    gdk_gc_set_foreground(html->gc, &bg);
    gdk_draw_rectangle(pixmap, html->gc, TRUE, 0, 0, width, height);
    gdk_gc_set_foreground(html->gc, &fg);
  }
  if (image->pixmap && !(image->options & WIMG_BUILTIN)) g_object_unref(image->pixmap);
  image->pixmap = pixmap;
  obj->pixmap = pixmap;
  if (obj->transparent_index >= 0) {
    info->options |= PagrixIMAGE_HAS_CLIP;
    obj->clip_bits = static_cast<guint8 *>(
        __wzl_calloc(size_t(height) * size_t((width + 7) / 8) + 1, 1, __FILE__, __LINE__));
    make_clip_mask(obj, html, width, height);
  }
  image->clip = obj->clip_mask;
  info->clip = obj->clip_bits;
  info->options |= PagrixIMAGE_ONE_COLOR_BLOCK;
  free(info->reds);
  // Room for every slot: indices past the file's table may take slots
  // before the table's own colours do.
  int n = kSlots;
  info->reds =
      static_cast<guint16 *>(__wzl_calloc(size_t(3 * n), sizeof(guint16), __FILE__, __LINE__));
  info->greens = info->reds + n;
  info->blues = info->greens + n;
  memset(obj->slot, 0, sizeof obj->slot);
  memset(obj->pixels, 0, sizeof obj->pixels);
  obj->slot_count = 1;
  _PagrixImageUpdateChilds(image);
  obj->ximage = _PagrixCreateXImage(html, html->xcc, width, height, plc->url);
  if (!obj->ximage) {
    plc->status = PLC_ABORT;
    return false;
  }
  if (relayout) PagrixRedisplay(GTK_WIDGET(html));
  return true;
}

// Numbers the file indices of data[from, to) seen for the first time;
// true when new ones appeared.
bool assign_slots(PLCObject *obj, int from, int to) {
  bool fresh = false;
  for (int i = from; i < to; i++) {
    int index = obj->data[i];
    if (!obj->slot[index] && obj->slot_count <= 256) {
      obj->slot[index] = obj->slot_count++;
      fresh = true;
    }
  }
  return fresh;
}

// Entries each of the info's colour arrays holds (one block: greens
// follow reds).
int held_colors(const PagrixImageInfo *info) {
  return info->reds && info->greens ? int(info->greens - info->reds) : 0;
}

// Sets the colours of every slot: a file index past the table is black.
void copy_colors(PLCObject *obj, guint8 used[256]) {
  PagrixImageInfo *info = obj->info;
  int held = held_colors(info);
  memset(used, 0, 256);
  for (int i = 0; i < 256; i++) {
    int s = obj->slot[i];
    if (!s || s - 1 >= held) continue;
    used[s - 1] = 1;
    if (i < obj->cmap_size) {
      info->reds[s - 1] = guint16(obj->cmap[i].red & 0xFF);
      info->greens[s - 1] = guint16(obj->cmap[i].green & 0xFF);
      info->blues[s - 1] = guint16(obj->cmap[i].blue & 0xFF);
    }
  }
}

void convert(PLCObject *obj, guint8 *bytes, int from, int to) {
  for (int i = from; i < to; i++)
    bytes[i] = guint8(obj->slot[bytes[i]] > 0 ? obj->slot[bytes[i]] - 1 : 0);
}

}  // namespace

void _PLCDrawImageLines(GtkPagrix *html, PagrixWidgetImage *image, PagrixObjectElement *owner,
                        int first_row, int rows) {
  if (!owner) return;
  // The element is drawn from first_row on for image->height rows.
  int height = image->height;
  image->height = rows;
  _PagrixDrawImage(html, owner, first_row, FALSE);
  image->height = height;
}

void _PLCDrawImageCopies(GtkPagrix *html, PagrixWidgetImage *image, int first_row, int rows) {
  for (PagrixWidgetImage *copy = image->child; copy; copy = copy->child)
    if (copy->owner) _PLCDrawImageLines(html, copy, copy->owner, first_row, rows);
}

void _PLC_IMG_Transfer(PLC *plc) {
  PLCObject *obj = plc->object;
  GtkPagrix *html = obj->widget;
  if (!obj->info) {
    abort_with(plc, "%s: Internal PLC error\n    No PagrixImageInfo structure bound!");
    return;
  }
  if (!html || obj->data_pos == obj->prev_pos || !obj->data || obj->width <= 0) return;
  // The redisplay the first rows ask for runs the document's handlers,
  // which may end the load or free its image.
  if (!obj->image && (!first_transfer(plc) || !obj->image || plc->status == PLC_ABORT)) return;
  PagrixImageInfo *info = obj->info;
  PagrixWidgetImage *image = obj->image;
  int w = obj->width, dw = image->width, dh = image->height;
  int from = obj->prev_pos, to = obj->data_pos > obj->data_size ? obj->data_size : obj->data_pos;
  // The clip test reads file indices: it runs before the conversion.
  bool fresh = assign_slots(obj, from, to);
  if (obj->transparent_index >= 0 && obj->clip_bits) {
    size_t row_bytes = size_t((dw + 7) / 8);
    if (!obj->is_scaled) {
      for (int r = from / w; r < to / w && r < dh; r++) {
        guint8 *bits = obj->clip_bits + size_t(r) * row_bytes;
        memset(bits, 0, row_bytes);
        const guint8 *row = obj->data + size_t(r) * size_t(w);
        for (int x = 0; x < w && x < dw; x++)
          if (row[x] != obj->transparent_index) bits[x >> 3] |= guint8(1 << (x & 7));
      }
    } else {
      // The rows the scaled image has, sampled from what has arrived.
      for (int r = 0; r < dh; r++) {
        int src = int(long(obj->height) * r / dh);
        if (long(src + 1) * w > to) break;
        guint8 *bits = obj->clip_bits + size_t(r) * row_bytes;
        memset(bits, 0, row_bytes);
        const guint8 *row = src * w >= from ? obj->data + size_t(src) * size_t(w) : nullptr;
        for (int x = 0; x < dw; x++) {
          int sx = int(long(w) * x / dw);
          // Converted rows hold slots: the transparent index has its own.
          bool clear = row ? row[sx] == obj->transparent_index
                           : obj->slot[obj->transparent_index] &&
                                 obj->data[size_t(src) * size_t(w) + size_t(sx)] ==
                                     obj->slot[obj->transparent_index] - 1;
          if (!clear) bits[x >> 3] |= guint8(1 << (x & 7));
        }
      }
    }
    make_clip_mask(obj, html, dw, dh);
    _PagrixImageUpdateChilds(image);
  }
  convert(obj, obj->data, from, to);
  if (fresh) {
    guint8 used[256];
    copy_colors(obj, used);
    int n = held_colors(info) < 256 ? held_colors(info) : 256;
    wrap_gdk_cc_get_pixels(1, image->xcc ? image->xcc : html->xcc, info->reds, info->greens,
                           info->blues, n, used, obj->pixels, &image->pixel_count);
  }
  int start, end;
  if (!obj->is_scaled) {
    start = to >= from ? from / w * w : 0;
    end = to;
    if (end > dw * dh) end = dw * dh;
    _PagrixFillXImage(html, obj->ximage, image->xcc, obj->data + start, obj->pixels, &start, &end);
  } else {
    // Every scaled row comes from converted data now: slots throughout.
    int rows = 0;
    for (; rows < dh; rows++) {
      int src = int(long(obj->height) * rows / dh);
      if (long(src + 1) * w > to) break;
      guint8 *dest = obj->scaled + size_t(rows) * size_t(dw);
      const guint8 *row = obj->data + size_t(src) * size_t(w);
      for (int x = 0; x < dw; x++) dest[x] = row[long(w) * x / dw];
    }
    obj->scaled_start = 0;
    obj->scaled_end = rows * dw;
    start = 0;
    end = obj->scaled_end;
    _PagrixFillXImage(html, obj->ximage, image->xcc, obj->scaled, obj->pixels, &start, &end);
  }
  obj->prev_pos = to / w * w;
  int first_row = start / dw, rows = (end - start) / dw;
  if (first_row + rows > dh) rows = dh - first_row;
  if (rows <= 0) return;
  if (!html->plc_gc) return;
  gdk_draw_image(obj->pixmap, html->plc_gc, obj->ximage, 0, first_row, 0, first_row, dw, rows);
  _PLCDrawImageLines(html, image, image->owner, first_row, rows);
  _PLCDrawImageCopies(html, image, first_row, rows);
}

namespace {

// For each slot - 1 that a shown byte holds, its file index.
void file_indices_of_slots(const PLCObject *obj, guint8 index_of[256]) {
  memset(index_of, 0, 256);
  for (int i = 0; i < 256; i++)
    if (obj->slot[i] > 0) index_of[obj->slot[i] - 1] = guint8(i);
}

// The bytes of data the display has turned into slots: those below
// prev_pos, once it shows an image.
int shown_bytes(const PLCObject *obj) {
  if (!obj->image || !obj->data) return 0;
  return obj->prev_pos < obj->data_size ? obj->prev_pos : obj->data_size;
}

// Lets go of what the rows are built in on their way to the pixmap: the X
// image and the rows scaled to the tag's size.
void drop_row_buffers(PLCObject *obj) {
  if (obj->ximage) g_object_unref(obj->ximage);
  obj->ximage = nullptr;
  free(obj->scaled);
  obj->scaled = nullptr;
  obj->is_scaled = 0;
}

}  // namespace

void pagrix_plc_unshow(PLCObject *obj) {
  guint8 index_of[256];
  file_indices_of_slots(obj, index_of);
  for (int i = 0, n = shown_bytes(obj); i < n; i++) obj->data[i] = index_of[obj->data[i]];
  obj->prev_pos = 0;
}

int pagrix_plc_colors_used(const PLCObject *obj) {
  guint8 index_of[256];
  file_indices_of_slots(obj, index_of);
  bool used[256] = {false};
  int count = 0, shown = shown_bytes(obj);
  for (int i = 0; obj->data && i < obj->data_size; i++) {
    int index = i < shown ? index_of[obj->data[i]] : obj->data[i];
    if (!used[index]) used[index] = true, count++;
  }
  return count;
}

void pagrix_plc_forget_image(GtkPagrix *html, PagrixWidgetImage *image) {
  if (!(image->options & WIMG_PROGRESSIVE) || !html->plc_ring) return;
  PLC *plc = html->plc_ring;
  do {
    PLCObject *obj = plc->object;
    if (obj->image == image) {
      // The load ends unfinished, as the loads of a replaced document do;
      // the pixmap and the clip mask go with the image. The bytes shown
      // become file indices again, in case an image of the same info
      // takes the load up before it is removed.
      pagrix_plc_unshow(obj);
      obj->image = nullptr;
      obj->pixmap = nullptr;
      obj->clip_mask = nullptr;
      if (obj->info && obj->info->clip == obj->clip_bits) obj->info->clip = nullptr;
      free(obj->clip_bits);
      obj->clip_bits = nullptr;
      drop_row_buffers(obj);
      image->options &= ~guint32(WIMG_PROGRESSIVE);
      plc->status = PLC_ABORT;
    }
    plc = plc->next;
  } while (plc != html->plc_ring);
}

void _PLC_IMG_Finalize(PLC *plc) {
  if (!plc->initialized) return;
  PLCObject *obj = plc->object;
  GtkPagrix *html = obj->widget;
  bool scaled = obj->is_scaled;
  drop_row_buffers(obj);
  PagrixImageInfo *info = obj->info;
  if (info && obj->image && obj->data) {
    // Bytes never transferred (the decoder's last partial row, rows that
    // never arrived) take their colours too, so the indices match the
    // colour arrays.
    int size = obj->data_size;
    bool fresh = assign_slots(obj, obj->prev_pos, size);
    convert(obj, obj->data, obj->prev_pos, size);
    if (fresh && info->reds) {
      guint8 used[256];
      copy_colors(obj, used);
    }
    info->data = obj->data;
    info->transparent_index = obj->transparent_index >= 0 && obj->slot[obj->transparent_index]
                                  ? obj->slot[obj->transparent_index] - 1
                                  : -1;
    if (scaled && obj->clip_bits) {
      // The bits were those of the picture shown; the info's clip follows
      // its indices, at the size read, over the rows that were decoded.
      int rows =
          obj->data_pos / obj->width < obj->height ? obj->data_pos / obj->width : obj->height;
      free(obj->clip_bits);
      obj->clip_bits =
          pagrix_new_clip(obj->data, obj->width, obj->height, rows, info->transparent_index);
    }
    info->clip = obj->clip_bits;
    info->color_class = obj->color_class;
    info->transparency = obj->transparency;
    info->depth = guint8(obj->depth);
    info->color_count = guint32(obj->slot_count - 1);
    info->orig_color_count = guint32(obj->orig_color_count);
    info->width = guint16(obj->width);
    info->height = guint16(obj->height);
    info->options &= ~guint32(PagrixIMAGE_PROGRESSIVE);
    if (!info->clip) info->options &= ~guint32(PagrixIMAGE_HAS_CLIP);
    guint32 count = info->color_count;
    guint32 held = guint32(held_colors(info));
    if (count && info->reds && held != count) {
      auto *block =
          static_cast<guint16 *>(__wzl_calloc(3 * count, sizeof(guint16), __FILE__, __LINE__));
      // Slots past the arrays stay black, as their pixels were drawn.
      size_t kept = (count < held ? count : held) * sizeof(guint16);
      memcpy(block, info->reds, kept);
      memcpy(block + count, info->greens, kept);
      memcpy(block + 2 * count, info->blues, kept);
      free(info->reds);
      info->reds = block;
      info->greens = block + count;
      info->blues = block + 2 * count;
      info->orig_color_count = count;
    }
    obj->data = nullptr;
  } else if (info) {
    // Ended before a row was shown: an empty picture, no colour count of
    // -1 handed on.
    free(obj->data);
    obj->data = nullptr;
    info->options &= ~guint32(PagrixIMAGE_PROGRESSIVE);
    info->color_count = 0;
  } else {
    free(obj->data);
    obj->data = nullptr;
  }
  if (obj->image) {
    obj->image->options &= ~guint32(WIMG_PROGRESSIVE);
    if (obj->image->child) _PagrixImageUpdateChilds(obj->image);
  }
  free(obj->cmap);
  obj->cmap = nullptr;
  free(obj->raw);
  obj->raw = nullptr;
  if (!html) return;
  if (obj->image && (obj->image->options & WIMG_BODY) && html->gc && html->work_area &&
      html->work_area->window)
    gdk_window_clear_area_e(html->work_area->window, 0, 0, html->work_width, html->work_height);
  gtk_widget_draw(GTK_WIDGET(html), nullptr);
}
