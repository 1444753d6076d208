// Painting of image elements: the image itself through its clip mask, the
// frame of an anchored image, the alternative text while images are off
// or not delivered yet; and animations, whose frames are composed with
// their disposal methods and advanced by one GTK timeout per image. An
// animation runs while it is visible: each frame shown arms exactly one
// timer for the next, scrolling it out of view pauses it and freezing
// stops it until the animations are restarted.

#include <stdlib.h>

#include "gtk-pagrix.h"
#include "pagrix-colors.h"
#include "pagrix-format.h"
#include "pagrix-images.h"
#include "pagrix-modules.h"
#include "pagrix-private.h"
#include "paint-private.h"

namespace {

using pagrix_paint::set_foreground;

GdkWindow *window_of(GtkPagrix *html) { return html->work_area->window; }

void reset_clip(GdkGC *gc) {
  gdk_gc_set_clip_mask(gc, nullptr);
  gdk_gc_set_clip_origin(gc, 0, 0);
}

void copy_through(GdkDrawable *dest, GdkGC *gc, GdkPixmap *src, GdkBitmap *clip, int sx, int sy,
                  int x, int y, int width, int height) {
  if (!src || width <= 0 || height <= 0) return;
  if (clip) {
    gdk_gc_set_clip_mask(gc, clip);
    gdk_gc_set_clip_origin(gc, x - sx, y - sy);
  }
  gdk_draw_drawable(dest, gc, src, sx, sy, x, y, width, height);
  if (clip) reset_clip(gc);
}

void draw_word_text(GtkPagrix *html, GdkGC *gc, const PagrixLayoutWord *w, guint32 pixel, int x,
                    int y) {
  if (w->len <= 0 || !w->font || !w->font->gdk_font) return;
  set_foreground(gc, pixel);
  pagrix_paint::draw_text(window_of(html), w->font, gc, x, y, w->word, w->len);
}

void fill_box(GtkPagrix *html, GdkGC *gc, guint32 pixel, int x, int y, int width, int height) {
  set_foreground(gc, pixel);
  pagrix_paint::fill_rectangle(window_of(html), gc, x, y, width, height);
}

// The frame, highlight and alternative text of an image inside an anchor.
void DrawImageAnchor(GtkPagrix *html, PagrixObjectElement *el) {
  const PagrixLayoutWord *w = &el->words[0];
  PagrixWidgetImage *image = w->image;
  int sx = w->x - html->scroll_x, sy = w->y - html->scroll_y;
  int x = sx - 1 - image->border, y = sy - 1 - image->border;
  int width = w->width + 2, height = w->height + 2;
  int state = el->anchor_state;
  GdkGC *gc = html->gc;
  if (image->border) {
    bool fill_under = !html->body_image && image->clip;
    if (html->anchor_buttons) {
      if (html->highlight_on_enter && fill_under) {
        if (state == 0)
          fill_box(html, gc, html->body_bg, x, y, width, height);
        else if (html->highlight_gc)
          pagrix_paint::fill_rectangle(window_of(html), html->highlight_gc, x, y, width, height);
      }
      if (state == 2)
        pagrix_paint::DrawAnchorShadows(html, x, y, width, height, html->bottom_shadow_gc,
                                        html->top_shadow_gc);
      else
        pagrix_paint::DrawAnchorShadows(html, x, y, width, height, html->top_shadow_gc,
                                        html->bottom_shadow_gc);
    } else {
      gdk_gc_set_line_attributes(gc, image->border, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_ROUND);
      if (!html->body_image) {
        guint32 pixel = state == 1   ? html->highlight_pixel
                        : state == 2 ? html->anchor_activated_bg
                                     : html->body_bg;
        fill_box(html, gc, pixel, x, y, width, height);
      }
      set_foreground(gc, state == 2 ? html->anchor_activated_fg : html->anchor_fg);
      gdk_draw_rectangle(window_of(html), gc, FALSE, x, y, width, height);
      gdk_gc_set_line_attributes(gc, 1, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_ROUND);
    }
  }
  if (!html->allow_images)
    draw_word_text(html, gc, w, state == 2 ? html->anchor_activated_fg : html->anchor_fg,
                   x + image->width + 4, y + image->height / 2 + 4);
}

gboolean TimerCB(gpointer data);

// The clock the frame timers run on: GLib's main loop, or a test's.
guint (*clock_add)(guint, GSourceFunc, gpointer) = g_timeout_add;
gboolean (*clock_remove)(guint) = g_source_remove;

void arm_timer(PagrixWidgetImage *image, int delay) {
  pagrix_remove_animation_timer(image);
  image->timer = clock_add(guint(delay > 0 ? delay : 1), TimerCB, image);
}

// Fills a rectangle of the state pixmap with what the document shows
// behind it: the body image as a tile, else the background colour. The
// image is shown at (x, y) of the work area: the tiles line up with the
// document's at the image's own place in it.
void restore_background(GtkPagrix *html, PagrixWidgetImage *image, const PagrixAnimationFrame &f,
                        int x, int y) {
  GdkPixmap *tile = nullptr;
  int tw = 0, th = 0, ox = 0, oy = 0;
  if (html->body_image && html->body_gc && _PagrixImageTile(html->body_image, &tile, &tw, &th) &&
      pagrix_tile_origin(f.x, f.y, x + html->scroll_x, y + html->scroll_y, tw, th, &ox, &oy)) {
    gdk_gc_set_fill(html->body_gc, GDK_TILED);
    gdk_gc_set_tile(html->body_gc, tile);
    gdk_gc_set_ts_origin(html->body_gc, ox, oy);
    pagrix_paint::fill_rectangle(image->pixmap, html->body_gc, f.x, f.y, f.width, f.height);
  } else {
    set_foreground(html->gc, html->body_bg);
    pagrix_paint::fill_rectangle(image->pixmap, html->gc, f.x, f.y, f.width, f.height);
  }
}

// The frame shown goes; the next one is due after its delay.
void advance(PagrixWidgetImage *image, int delay) {
  image->current_frame++;
  image->options &= ~guint32(WIMG_REDRAW_FRAME);
  if (image->current_frame >= image->frame_total) {
    image->current_frame = 0;
    if (image->loop_count) {
      image->current_loop++;
      if (image->current_loop >= image->loop_count) {
        // The animation is over: from now on the image is a still one.
        image->options &= ~guint32(WIMG_ANIMATED);
        pagrix_remove_animation_timer(image);
        return;
      }
    }
  }
  arm_timer(image, delay);
}

// The key of the frame last composed in a state pixmap, counted from 1.
const char kComposedFrame[] = "pagrix-composed-frame";

// Shows the current frame and advances the animation when a frame is due.
void DrawFrame(GtkPagrix *html, PagrixWidgetImage *image, int x, int y) {
  GdkGC *gc = html->gc;
  reset_clip(gc);
  if (!image->frames || image->frame_total <= 0) return;
  if (image->current_frame >= image->frame_total) image->current_frame = 0;
  PagrixAnimationFrame *cur = &image->frames[image->current_frame];
  int prev_index = image->current_frame ? image->current_frame - 1 : image->frame_total - 1;
  PagrixAnimationFrame *prev = &image->frames[prev_index];
  bool due = (image->options & WIMG_REDRAW_FRAME) != 0;
  GdkWindow *win = window_of(html);
  if (!(image->options & WIMG_STATE_PIXMAP)) {
    // Between two frames the current one is the next to show: an exposure
    // repaints the one on show.
    PagrixAnimationFrame *shown = !due && prev->pixmap ? prev : cur;
    copy_through(win, gc, shown->pixmap, shown->clip, 0, 0, x, y, shown->width, shown->height);
    if (!due) return;
  } else {
    if (!due) {
      gdk_draw_drawable(win, gc, image->pixmap, 0, 0, x, y, image->width, image->height);
      return;
    }
    // Every use of the animation in the document composes into this one
    // picture, which knows the frame composed in it last. A use finding
    // its frame composed already shows it; one that waited (out of view)
    // while another played on takes up the frame the picture holds: a
    // frame composed over the state of another would show a mixture no
    // step of the animation shows.
    GObject *state = G_OBJECT(image->pixmap);
    int composed = GPOINTER_TO_INT(g_object_get_data(state, kComposedFrame)) - 1;
    if (composed >= 0 && composed != prev_index) {
      if (composed != image->current_frame) {
        image->current_frame = composed;
        cur = &image->frames[composed];
      }
      gdk_draw_drawable(win, gc, image->pixmap, 0, 0, x, y, image->width, image->height);
      advance(image, cur->timeout);
      return;
    }
    g_object_set_data(state, kComposedFrame, GINT_TO_POINTER(image->current_frame + 1));
    if (prev->pixmap) {
      if (prev->dispose == 2) {
        restore_background(html, image, *prev, x, y);
      } else if (prev->dispose == 1 && prev_index == 0 && prev->clip) {
        restore_background(html, image, *prev, x, y);
        copy_through(image->pixmap, gc, prev->pixmap, prev->clip, 0, 0, prev->x, prev->y,
                     prev->width, prev->height);
      } else if (prev->prev_state) {
        copy_through(image->pixmap, gc, prev->prev_state, prev->clip, 0, 0, prev->x, prev->y,
                     prev->width, prev->height);
      }
    }
    if (cur->pixmap) {
      if (cur->dispose == 3 && !cur->prev_state) {
        // A picture just made holds the first frame already: what that
        // frame covers before it is the background.
        if (composed < 0) restore_background(html, image, *cur, x, y);
        cur->prev_state = gdk_pixmap_new(image->pixmap, cur->width, cur->height, -1);
        gdk_draw_drawable(cur->prev_state, gc, image->pixmap, cur->x, cur->y, 0, 0, cur->width,
                          cur->height);
      }
      copy_through(image->pixmap, gc, cur->pixmap, cur->clip, 0, 0, cur->x, cur->y, cur->width,
                   cur->height);
      reset_clip(gc);
      gdk_draw_drawable(win, gc, image->pixmap, 0, 0, x, y, image->width, image->height);
    }
  }
  advance(image, cur->timeout);
}

gboolean TimerCB(gpointer data) {
  auto *image = static_cast<PagrixWidgetImage *>(data);
  GtkPagrix *html = image->widget;
  image->timer = 0;
  if (!html || html->freeze_animations) return FALSE;
  image->options |= WIMG_REDRAW_FRAME;
  if (image->owner) _PagrixDrawImage(html, image->owner, 0, TRUE);
  return FALSE;
}

}  // namespace

void _PagrixDrawImage(GtkPagrix *html, PagrixObjectElement *el, int row_offset,
                      gboolean from_timer) {
  if (!el || el->n_words <= 0 || !html->gc || !html->work_area || !html->work_area->window) return;
  const PagrixLayoutWord *w = &el->words[0];
  PagrixWidgetImage *image = w->image;
  if (!image) return;
  GdkGC *gc = (image->options & WIMG_PROGRESSIVE) && html->plc_gc ? html->plc_gc : html->gc;
  int sx = w->x - html->scroll_x, sy = w->y - html->scroll_y;
  // The frame of a linked image lies round it, a pixel and the border
  // away: in view, it is drawn also while the image itself is not yet.
  int margin = 1 + image->border;
  bool in_view = sx + image->width + margin >= 0 && sx - margin <= html->work_width &&
                 sy + image->height + margin >= 0 && sy - margin <= html->work_height;
  // A hidden or unmapped widget shows nothing: its animations wait as
  // those scrolled out of view do, until an exposure shows them again.
  if ((image->options & WIMG_REDRAW_FRAME) &&
      (!in_view || !gdk_window_is_viewable(window_of(html)))) {
    // Out of view: the animation waits with its frame due.
    pagrix_remove_animation_timer(image);
    return;
  }
  bool anchored = el->anchor != nullptr;
  if (!from_timer) {
    if (!anchored &&
        !pagrix_paint::meets_paint_region(html, w->x, w->y, image->width, image->height))
      return;
    if (anchored && in_view) DrawImageAnchor(html, el);
  }
  if (image->options & WIMG_ANIMATED) {
    DrawFrame(html, image, sx, sy);
  } else if (image->pixmap) {
    copy_through(window_of(html), gc, image->pixmap, image->clip, 0, row_offset, sx,
                 sy + row_offset, image->width, image->height);
    reset_clip(gc);
  }
  bool pending = image->info && (image->info->options & PagrixIMAGE_PENDING);
  if ((!html->allow_images || pending) && !anchored)
    draw_word_text(html, html->gc, w, html->body_fg, sx + image->width + 4,
                   sy + image->height / 2 + 4);
  if (image->map_type == 3 && html->imagemap_draw) _PagrixDrawImagemapSelection(html, image);
}

void pagrix_remove_animation_timer(PagrixWidgetImage *image) {
  if (image->timer) clock_remove(image->timer);
  image->timer = 0;
}

void pagrix_set_animation_clock(guint (*add)(guint, GSourceFunc, gpointer),
                                gboolean (*remove)(guint)) {
  clock_add = add ? add : g_timeout_add;
  clock_remove = remove ? remove : g_source_remove;
}

void _PagrixRestartAnimations(GtkPagrix *html) {
  // A restart is no exposure: the paint region is what the last exposure
  // left, and an image outside it would wait with its frame due and no
  // timer. The due frame is drawn as the timer draws it, wherever the
  // image lies in the work area.
  for (PagrixWidgetImage *img = html->images; img; img = img->next)
    if (img->options & WIMG_ANIMATED) {
      img->options |= WIMG_REDRAW_FRAME;
      if (img->owner) _PagrixDrawImage(html, img->owner, 0, TRUE);
    }
}
