// Animations and alpha-channel images. An animated GIF or GZF is read frame
// by frame into a chain of infos that share the first frame's colour table
// where they can; a document image of it gets one pixmap per frame, scaled
// to the size the document asks for, and the painter shows them in turn.
// A PNG with an alpha channel keeps its full-colour data until layout has
// placed it; then it is blended against the background colour or the body
// image behind it and becomes an indexed picture.

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "images-private.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-format.h"
#include "pagrix-images.h"
#include "pagrix-modules.h"
#include "pagrix-private.h"
#include "vorla-color-context.h"

namespace {

constexpr int kDefaultTimeout = 50;

// Numbers the indices of a frame in order of first use from `from` on,
// keeping the numbers table already has; returns how many the frame uses.
int census(const PagrixRawImage *f, int table[256], int *next) {
  bool seen[256] = {false};
  int distinct = 0;
  size_t n = size_t(f->width) * size_t(f->height);
  for (size_t i = 0; i < n; i++) {
    int index = f->data[i];
    if (!seen[index]) seen[index] = true, distinct++;
    if (!table[index]) table[index] = ++*next;
  }
  return distinct;
}

void set_colors(PagrixImageInfo *info, int n, const GdkColor *cmap, int cmap_size,
                const int table[256]) {
  free(info->reds);
  auto *block =
      static_cast<guint16 *>(__wzl_calloc(size_t(3 * n + 1), sizeof(guint16), __FILE__, __LINE__));
  info->reds = block;
  info->greens = block + n;
  info->blues = block + 2 * n;
  for (int i = 0; i < 256 && i < cmap_size; i++) {
    int k = table[i];
    if (!k || k > n) continue;
    info->reds[k - 1] = cmap[i].red & 0xFF;
    info->greens[k - 1] = cmap[i].green & 0xFF;
    info->blues[k - 1] = cmap[i].blue & 0xFF;
  }
  info->color_count = guint32(n);
}

// The frame gets a colour table of its own: a copy of the screen's.
void copy_screen_colors(PagrixRawImage *frame, const PagrixRawImage *screen) {
  frame->cmap = pagrix_new_cmap(screen->cmap_size);
  memcpy(frame->cmap, screen->cmap, size_t(screen->cmap_size) * sizeof(GdkColor));
  frame->cmap_size = screen->cmap_size;
}

// Whether the first frame's colours are the screen's under the global
// numbering, so that later frames without colour tables may share them.
bool shares_screen_colors(const PagrixImageInfo *first, const PagrixRawImage *screen,
                          const int global[256]) {
  for (int i = 0; i < 256; i++) {
    int k = global[i];
    if (!k) continue;
    if (guint32(k) > first->color_count || !first->reds) return false;
    int r = 0, g = 0, b = 0;
    if (i < screen->cmap_size) {
      r = screen->cmap[i].red & 0xFF;
      g = screen->cmap[i].green & 0xFF;
      b = screen->cmap[i].blue & 0xFF;
    }
    if (first->reds[k - 1] != r || first->greens[k - 1] != g || first->blues[k - 1] != b)
      return false;
  }
  return true;
}

// The largest logical screen a first frame is set into.
constexpr size_t kMaxScreenPixels = size_t(1) << 24;

// A first frame that covers only part of the logical screen is set into a
// frame of the screen's size, transparent around it: the animation is as
// large as its screen, and the frame shows at its place in it. The gap
// takes the frame's transparent colour, or an index the frame does not
// use. Returns whether the frame was set in.
bool fill_screen(PagrixRawImage *frame, const PagrixRawImage *screen, int *x, int *y) {
  int sw = screen->width, sh = screen->height;
  if (sw <= 0 || sh <= 0 || !frame->data ||
      (*x == 0 && *y == 0 && frame->width == sw && frame->height == sh) ||
      size_t(sw) * size_t(sh) > kMaxScreenPixels)
    return false;
  int fill = frame->transparent_index;
  if (fill < 0 || fill > 255) {
    bool used[256] = {false};
    size_t n = size_t(frame->width) * size_t(frame->height);
    for (size_t i = 0; i < n; i++) used[frame->data[i]] = true;
    fill = 0;
    while (fill < 256 && used[fill]) fill++;
    if (fill == 256) return false;
  }
  auto *data = static_cast<guint8 *>(__wzl_malloc(size_t(sw) * size_t(sh), __FILE__, __LINE__));
  memset(data, fill, size_t(sw) * size_t(sh));
  int x0 = MAX(*x, 0), x1 = MIN(*x + frame->width, sw);
  for (int row = 0; row < frame->height && x1 > x0; row++) {
    int to = *y + row;
    if (to < 0 || to >= sh) continue;
    memcpy(data + size_t(to) * size_t(sw) + size_t(x0),
           frame->data + size_t(row) * size_t(frame->width) + size_t(x0 - *x), size_t(x1 - x0));
  }
  free(frame->data);
  frame->data = data;
  frame->width = sw;
  frame->height = sh;
  frame->transparent_index = fill;
  *x = *y = 0;
  return true;
}

GdkDrawable *drawable_of(GtkPagrix *html) {
  return html->gc && html->work_area && html->work_area->window
             ? html->work_area->window
             : pagrix_root_window(GTK_WIDGET(html));
}

}  // namespace

/* ------------------------------------------------------ reading frames */

PagrixImageInfo *animDefaultProc(GtkWidget *widget, PagrixRawImage *frame, PagrixRawImage *screen,
                                 int global[256], int *global_count, gboolean first,
                                 const char *url) {
  int limit;
  bool dither;
  pagrix_reduction_settings(widget, &limit, &dither);
  bool own = frame->cmap_size != 0;
  auto *info =
      static_cast<PagrixImageInfo *>(__wzl_calloc(1, sizeof(PagrixImageInfo), __FILE__, __LINE__));
  info->url = url ? __wzl_strdup(url, __FILE__, __LINE__) : nullptr;
  info->width = info->orig_width = guint16(frame->width);
  info->height = info->orig_height = guint16(frame->height);
  info->transparent_index = frame->transparent_index;
  info->color_class = frame->color_class ? frame->color_class : 2;
  info->transparency = frame->transparent_index >= 0 ? 1 : 0;
  info->options =
      PagrixIMAGE_FREE_WITH_DOCUMENT | PagrixIMAGE_ONE_COLOR_BLOCK | PagrixIMAGE_SCALABLE;
  // The colours the frame uses: its own numbering, or the global one.
  int table[256] = {0};
  int n = 0;
  if (!own && !first) {
    memcpy(table, global, sizeof table);
    n = *global_count;
  }
  // A frame's own table may be smaller than the indices it uses: those
  // beyond it take its first colour, so that every index keeps to the
  // colours the frame is drawn with. A transparent index beyond it still
  // names the pixels the clip bitmap masks: the table grows to hold it.
  if (own) pagrix_clamp_indices(frame, true);
  int distinct = census(frame, table, &n);
  const GdkColor *cmap = own ? frame->cmap : screen->cmap;
  int cmap_size = own ? frame->cmap_size : screen->cmap_size;
  if (frame->transparent_index >= 0) {
    info->clip = pagrix_new_clip(frame->data, frame->width, frame->height, frame->height,
                                 frame->transparent_index);
    info->options |= PagrixIMAGE_HAS_CLIP;
  }
  bool reduced = dither || (limit > 0 && distinct > limit);
  // The colours the frame had before any reduction.
  int before = own && distinct > cmap_size ? (cmap_size > 0 ? cmap_size : 1) : distinct;
  if (reduced) {
    // Reduced frames carry colours of their own.
    if (!own) {
      copy_screen_colors(frame, screen);
      own = true;
    }
    if (dither)
      _PagrixDitherImage(GTK_PAGRIX(widget), frame);
    else
      _PagrixQuantizeImage(frame, limit);
    pagrix_clamp_indices(frame);
    // The transparent colour becomes the colour the first transparent
    // pixel was reduced to: the old index numbered the colour table the
    // reduction replaced, and scaling rebuilds the clip bitmap from it, so
    // opaque pixels must not share it.
    if (info->clip)
      frame->transparent_index = info->transparent_index =
          pagrix_own_transparent_index(frame, info->clip);
    memset(table, 0, sizeof table);
    n = 0;
    distinct = census(frame, table, &n);
    cmap = frame->cmap;
    cmap_size = frame->cmap_size;
  }
  if (own) {
    if (n > cmap_size) n = cmap_size > 0 ? cmap_size : 1;
    set_colors(info, n, cmap, cmap_size, table);
    info->orig_color_count = guint32(reduced ? before : n);
    if (first) {
      memcpy(global, table, sizeof table);
      *global_count = n;
    }
  } else if (first || n > *global_count) {
    set_colors(info, n, cmap, cmap_size, table);
    info->orig_color_count = guint32(first ? distinct : n);
    memcpy(global, table, sizeof table);
    *global_count = n;
  } else {
    // Drawn with the animation's global colours.
    info->color_count = 0;
    info->orig_color_count = 0;
  }
  size_t count = size_t(frame->width) * size_t(frame->height);
  for (size_t i = 0; i < count; i++)
    frame->data[i] = guint8(table[frame->data[i]] ? table[frame->data[i]] - 1 : 0);
  if (info->transparent_index >= 0 && info->transparent_index < 256)
    info->transparent_index =
        table[info->transparent_index] ? table[info->transparent_index] - 1 : -1;
  info->data = frame->data;
  frame->data = nullptr;
  free(frame->cmap);
  frame->cmap = nullptr;
  frame->cmap_size = 0;
  return info;
}

PagrixImageInfo *readGifAnimation(GtkWidget *widget, PagrixImageBuffer *ib) {
  PagrixRawImage screen, frame;
  int loop = _PagrixGifAnimInit(widget, ib, &screen);
  if (loop < 0) {
    free(screen.cmap);
    return nullptr;
  }
  if (PAGRIX_DEBUG_LEVELS_DEFINED[6]) loop = 0;
  int global[256] = {0}, global_count = 0;
  int dispose = 1, timeout = kDefaultTimeout, frames = 0;
  PagrixImageInfo *first = nullptr, *last = nullptr;
  int x, y, t, d;
  bool share = true;
  // Frames are bounded by the file: each takes at least its descriptor.
  while (_PagrixGifAnimNextFrame(ib, &frame, &x, &y, &t, &d)) {
    int before = global_count;
    // A first frame drawn with colours of its own (its local table, or
    // reduced ones) leaves nothing to share: a later frame without a
    // table is then coloured from a copy of the screen's.
    if (first && !share && frame.cmap_size == 0) copy_screen_colors(&frame, &screen);
    bool set_in = !first && fill_screen(&frame, &screen, &x, &y);
    PagrixImageInfo *info = animDefaultProc(widget, &frame, &screen, global, &global_count, !first,
                                            first ? nullptr : ib->file);
    if (!first) {
      first = last = info;
      share = shares_screen_colors(first, &screen, global);
    } else {
      last->next_frame = info;
      last = info;
      if (global_count > before && info->color_count == info->orig_color_count &&
          info->color_count && info->reds) {
        // The complete global table moves to the first frame.
        free(first->reds);
        first->reds = info->reds;
        first->greens = info->greens;
        first->blues = info->blues;
        first->color_count = first->orig_color_count = info->color_count;
        info->reds = info->greens = info->blues = nullptr;
        info->color_count = info->orig_color_count = 0;
      }
    }
    if (d) dispose = d;
    if (t) timeout = t;
    info->depth = guint8(ib->depth);
    info->x = x;
    info->y = y;
    info->dispose = guint8(dispose);
    info->timeout = timeout;
    if (!set_in && x == 0 && y == 0 && info->width == screen.width &&
        info->height == screen.height && screen.transparent_index == -1)
      info->dispose = 1;
    int w = info->width, h = info->height;
    if (x + w > screen.width) w = screen.width - x;
    if (y + h > screen.height) h = screen.height - y;
    if (w != info->width || h != info->height) {
      if (x < screen.width && y < screen.height && w > 0 && h > 0)
        clipImage(info, w, h);
      else
        info->options |= PagrixIMAGE_SKIP_FRAME;
    }
    frames++;
  }
  free(screen.cmap);
  _PagrixGifAnimTerminate(ib);
  if (first) {
    first->loop_count = loop;
    first->frame_count = frames;
  }
  return first;
}

/* ------------------------------------------------------- the frames */

namespace {

// A frame offset at the scale the image is shown, truncated, within the
// numbers an int holds.
int scaled_offset(float scale, int offset) {
  double v = double(scale * float(offset));
  return v >= double(G_MAXINT) ? G_MAXINT : v <= double(G_MININT) ? G_MININT : int(v);
}

}  // namespace

void _PagrixMakeAnimation(GtkPagrix *html, PagrixWidgetImage *image, int width, int height) {
  PagrixImageInfo *info = image->info;
  image->options |= WIMG_ANIMATED;
  image->frame_total = info->frame_count;
  image->frames = static_cast<PagrixAnimationFrame *>(
      __wzl_calloc(size_t(image->frame_total > 0 ? image->frame_total : 1),
                   sizeof(PagrixAnimationFrame), __FILE__, __LINE__));
  image->widget = html;
  image->current_frame = 0;
  float sx = info->width ? float(width) / float(info->width) : 1.0f;
  float sy = info->height ? float(height) / float(info->height) : 1.0f;
  if (!image->xcc) {
    _PagrixCheckXCC(html);
    image->xcc = html->xcc;
  }
  unsigned long *global = allocImagePixels(html, image, info);
  int i = 0;
  for (PagrixImageInfo *f = info; f && i < image->frame_total; f = f->next_frame, i++) {
    PagrixAnimationFrame &fr = image->frames[i];
    int w = int(sx * float(f->width)), h = int(sy * float(f->height));
    int x = scaled_offset(sx, f->x), y = scaled_offset(sy, f->y);
    // A frame scaled to nothing, or lying off the picture, is left out as
    // one outside the screen: X would draw it where its 16-bit
    // coordinates wrap to.
    bool off = x >= width || y >= height || gint64(x) + w <= 0 || gint64(y) + h <= 0;
    if (!(f->options & PagrixIMAGE_SKIP_FRAME) && w > 0 && h > 0 && !off) {
      if (w != width || h != height || f->dispose != 1) image->options |= WIMG_STATE_PIXMAP;
      GdkBitmap *clip = nullptr;
      unsigned long *pixels = i == 0 || f->color_count == 0 ? global : nullptr;
      fr.pixmap = _PagrixInfoToPixmap(html, image, f, w, h, pixels, &clip);
      if (!fr.pixmap) {
        info->frame_count = i;
        image->frame_total = i;
        break;
      }
      fr.clip = clip;
      // A later frame lets through what the frames before it left: that
      // is kept in a picture of its own, which an exposure shows again.
      if (clip && i > 0) image->options |= WIMG_STATE_PIXMAP;
    }
    fr.x = x;
    fr.y = y;
    fr.width = w;
    fr.height = h;
    fr.dispose = f->dispose;
    // No delay, or a negative one, is no time to show the frame for.
    fr.timeout = f->timeout > 0 ? f->timeout : kDefaultTimeout;
    image->pixel_count = 0;
  }
  free(global);
  image->width = width;
  image->height = height;
  if (image->frame_total > 0 && (image->options & WIMG_STATE_PIXMAP)) {
    GdkPixmap *state = gdk_pixmap_new(drawable_of(html), width, height, image->xcc->visual->depth);
    GdkGC *gc = html->gc ? html->gc : gdk_gc_new(state);
    GdkColor bg = {html->body_bg, 0, 0, 0};
    gdk_gc_set_foreground(gc, &bg);
    gdk_draw_rectangle(state, gc, TRUE, 0, 0, width, height);
    if (image->frames[0].pixmap) {
      PagrixAnimationFrame &f0 = image->frames[0];
      if (f0.clip) {
        gdk_gc_set_clip_mask(gc, f0.clip);
        gdk_gc_set_clip_origin(gc, f0.x, f0.y);
      }
      gdk_draw_drawable(state, gc, f0.pixmap, 0, 0, f0.x, f0.y, f0.width, f0.height);
      gdk_gc_set_clip_mask(gc, nullptr);
      gdk_gc_set_clip_origin(gc, 0, 0);
    }
    GdkColor fg = {html->body_fg, 0, 0, 0};
    gdk_gc_set_foreground(gc, &fg);
    if (gc != html->gc) g_object_unref(gc);
    image->pixmap = state;
    image->clip = nullptr;
  } else if (image->frame_total > 0) {
    image->pixmap = image->frames[0].pixmap;
    image->clip = image->frames[0].clip;
  }
  image->loop_count = info->loop_count;
  image->current_loop = 0;
  image->current_frame = 0;
  image->options |= WIMG_REDRAW_FRAME;
}

/* ---------------------------------------------------- alpha channels */

void initAlphaChannels(GtkPagrix *html, gboolean use_background) {
  if (!html->alpha_info)
    html->alpha_info = static_cast<PagrixAlphaChannelInfo *>(
        __wzl_calloc(1, sizeof(PagrixAlphaChannelInfo), __FILE__, __LINE__));
  PagrixAlphaChannelInfo *alpha = html->alpha_info;
  free(alpha->bg_cmap);
  alpha->bg_cmap = nullptr;
  alpha->bg_color_count = 0;
  PagrixWidgetImage *body = html->body_image;
  GdkColormap *colormap = gtk_widget_get_colormap(GTK_WIDGET(html));
  if (!body || !body->info || (body->options & WIMG_INFO_GONE) || use_background ||
      !body->info->data) {
    GdkColor bg = {html->body_bg, 0, 0, 0};
    my_x_query_colors(colormap, &bg, 1);
    alpha->background_red = bg.red >> 8;
    alpha->background_green = bg.green >> 8;
    alpha->background_blue = bg.blue >> 8;
    return;
  }
  // The body image's own colours: what its pixmap was made of.
  PagrixImageInfo *info = body->info;
  int n = int(info->color_count);
  if (n <= 0 || !info->reds) return;
  alpha->bg_cmap =
      static_cast<GdkColor *>(__wzl_calloc(size_t(n), sizeof(GdkColor), __FILE__, __LINE__));
  for (int i = 0; i < n; i++) {
    alpha->bg_cmap[i].red = info->reds[i] & 0xFF;
    alpha->bg_cmap[i].green = info->greens[i] & 0xFF;
    alpha->bg_cmap[i].blue = info->blues[i] & 0xFF;
  }
  alpha->bg_color_count = n;
}

namespace {

// Blends an image with its background. FALSE when the handler told of it
// replaced the document or destroyed the widget: the image is gone, or
// the widget shows nothing more.
bool blend_alpha_channel(GtkPagrix *html, PagrixWidgetImage *image) {
  GtkWidget *widget = GTK_WIDGET(html);
  const char *url = image->url ? image->url : "<unknown image>";
  PagrixImageInfo *info = (image->options & WIMG_INFO_GONE) ? nullptr : image->info;
  const char *problem = nullptr;
  if (!info)
    problem =
        "Alpha channel processing failed for image\n    %s:\n    No PagrixImageInfo attached.";
  else if (info->type != PagrixIMAGE_TYPE_PNG)
    problem = "Alpha channel processing failed for image\n    %s:\n    Image is not PNG (id = %i).";
  else if (!(info->options & PagrixIMAGE_DELAYED_CREATION))
    problem =
        "Alpha channel processing failed for image\n    %s:\n    "
        "PagrixIMAGE_DELAYED_CREATION bit not set.";
  if (problem) {
    __PagrixWarning(widget, __FILE__, __LINE__, "doAlphaChannel", problem, url,
                    info ? int(info->type) : 0);
    image->options &= ~guint32(WIMG_AWAITS_CREATION);
    return true;
  }
  if (_PagrixHasHandler(html, GTK_PAGRIX_ANCHOR_TRACK)) {
    char *text = g_strdup_printf("%s: processing alpha channel", url);
    PagrixAnchorCallbackInfo cb;
    memset(&cb, 0, sizeof cb);
    cb.reason = PAGRIX_CR_ANCHOR_TRACK;
    cb.url_type = 3;
    cb.href = text;
    // Under the update's or the creation's hold: a destroy counts as a
    // format of the widget.
    unsigned runs = PagrixFormatRunsOf(html);
    gtk_signal_emit(GTK_OBJECT(html), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_ANCHOR_TRACK], &cb);
    g_free(text);
    if (runs != PagrixFormatRunsOf(html)) return false;
    // The handler handed the image another picture: that one stands (and
    // the info blended so far may be freed).
    if (image->info != info || (image->options & WIMG_INFO_GONE)) return true;
    gdk_flush();
  }
  PagrixRawImage rgba;
  memset(&rgba, 0, sizeof rgba);
  rgba.data = info->alpha_data;
  rgba.width = info->orig_width;
  rgba.height = info->orig_height;
  rgba.transparent_index = -1;
  rgba.type = info->type;
  rgba.color_class = info->color_class;
  rgba.gamma = info->gamma;
  rgba.delayed = 1;
  int x = 0, y = 0;
  bool body = !image->owner;
  if (image->owner && image->owner->n_words > 0) {
    x = image->owner->words[0].x;
    y = image->owner->words[0].y;
  }
  PagrixRawImage *blended = _PagrixReReadPNG(widget, &rgba, x, y, body);
  PagrixImageInfo *fresh = nullptr;
  if (blended) {
    blended->type = PagrixIMAGE_TYPE_PNG;
    fresh = imageDefaultProc(widget, blended, url);
    _PagrixFreeRawImage(blended);
  }
  if (!fresh) {
    image->options &= ~guint32(WIMG_AWAITS_CREATION);
    return true;
  }
  if (!(info->options & PagrixIMAGE_SHARED)) {
    free(info->data);
    free(info->clip);
    free(info->reds);
  }
  info->data = fresh->data;
  info->clip = fresh->clip;
  info->reds = fresh->reds;
  info->greens = fresh->greens;
  info->blues = fresh->blues;
  info->color_count = fresh->color_count;
  info->depth = 8;
  if (!info->orig_color_count) info->orig_color_count = fresh->color_count;
  guint32 keep = info->options & (PagrixIMAGE_SCALABLE | PagrixIMAGE_SHARED);
  keep |= (info->options & PagrixIMAGE_FREE_WITH_DOCUMENT)
              ? guint32(PagrixIMAGE_FREE_WITH_DOCUMENT)
              : (info->options & PagrixIMAGE_FREE_AFTER_PIXMAP);
  info->options = keep | PagrixIMAGE_DELAYED_CREATION | PagrixIMAGE_ONE_COLOR_BLOCK |
                  (info->clip ? PagrixIMAGE_HAS_CLIP : 0);
  info->transparency = 2;
  info->width = fresh->width;
  info->height = fresh->height;
  free(fresh->url);
  free(fresh);
  freePixmaps(html, image);
  GdkBitmap *clip = nullptr;
  image->pixmap =
      _PagrixInfoToPixmap(html, image, info, image->width, image->height, nullptr, &clip);
  image->clip = clip;
  if ((image->options & WIMG_BODY) || !html->body_image)
    image->options &= ~guint32(WIMG_AWAITS_CREATION);
  _PagrixImageUpdateChilds(image);
  return true;
}

}  // namespace

void doAlphaChannel(GtkPagrix *html, PagrixWidgetImage *image) { blend_alpha_channel(html, image); }

void _PagrixImageCheckDelayedCreation(GtkPagrix *html) {
  PagrixWidgetImage *body = html->body_image;
  if (body && !(body->options & WIMG_AWAITS_CREATION) && body->info &&
      !(body->options & WIMG_INFO_GONE) &&
      (body->info->options & (PagrixIMAGE_PENDING | PagrixIMAGE_PROGRESSIVE)))
    return;
  bool first = body && (body->options & WIMG_AWAITS_CREATION);
  PagrixHold hold(html);
  initAlphaChannels(html, first);
  if (first) {
    if (!blend_alpha_channel(html, body)) return;
    initAlphaChannels(html, FALSE);
  }
  for (PagrixWidgetImage *img = html->images; img; img = img->next)
    if (img != body && (img->options & WIMG_AWAITS_CREATION) && !(img->options & WIMG_COPY))
      if (!blend_alpha_channel(html, img)) return;
  if (!html->body_image) html->delayed_creation = 0;
}
