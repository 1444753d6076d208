// The image canvas item.
//
// Plain mode renders the image through the image layer at the item's pixel
// size, lazily: an update only marks the rendering stale, and the next draw
// or hit test makes it (again only when the image or its size in pixels
// changed). Anti-aliased mode keeps a libart pixel buffer of the
// image at its own size and lets the image affine do the scaling.

#include "vorla-canvas-image.h"

#include <libart_lgpl/art_affine.h>
#include <libart_lgpl/art_misc.h>
#include <libart_lgpl/art_pixbuf.h>
#include <libart_lgpl/art_rect.h>
#include <libart_lgpl/art_rgb_pixbuf_affine.h>
#include <libart_lgpl/art_svp.h>
#include <math.h>
#include <string.h>

#include <algorithm>

#include "canvas/canvas-anchor.h"
#include "canvas/canvas-clip.h"
#include "vorla-canvas-util.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-object-args.h"
#include "vorla-screen-copy.h"
#include "vorla-type-register.h"
#include "vorlatypes.h"

namespace {

using vorla_canvas::whole_pixel;

enum { ARG_0, ARG_IMAGE, ARG_X, ARG_Y, ARG_WIDTH, ARG_HEIGHT, ARG_ANCHOR };

VorlaCanvasItemClass *parent_class;

// The image's box in item units: also the item's bounds.
ArtDRect item_box(const VorlaCanvasImage *image) {
  double x = image->x, y = image->y;
  vorla_canvas::anchor_top_left(image->anchor, image->width, image->height, &x, &y);
  return {x, y, x + image->width, y + image->height};
}

// The mask's bits read back from the X server, kept beside the rendering
// for hit tests: reading them again for every pick cost a round trip each.
GQuark mask_bits_quark() {
  static const GQuark quark = g_quark_from_static_string("vorla-canvas-image-mask-bits");
  return quark;
}

void release_rendering(VorlaCanvasImage *image) {
  g_object_set_qdata(reinterpret_cast<GObject *>(image), mask_bits_quark(), nullptr);
  vorla::clear(image->pixmap, gdk_imlib_free_pixmap);
  vorla::clear(image->mask, gdk_imlib_free_bitmap);
}

// The bits of the whole mask, read once per rendering; NULL when they
// cannot be read.
GdkImage *mask_bits(VorlaCanvasImage *image) {
  auto *object = reinterpret_cast<GObject *>(image);
  auto *bits = static_cast<GdkImage *>(g_object_get_qdata(object, mask_bits_quark()));
  if (bits) return bits;
  bits = gdk_drawable_get_image(image->mask, 0, 0, image->pixel_width, image->pixel_height);
  if (bits) g_object_set_qdata_full(object, mask_bits_quark(), bits, g_object_unref);
  return bits;
}

// ---------------------------------------------------------------------------
// The pixel buffer of anti-aliased mode

// RGBA from the image's RGB and one alpha byte a pixel, given by alpha(i)
// for pixel i.
template <typename Alpha>
ArtPixBuf *rgba_pixbuf(const GdkImlibImage *im, Alpha alpha) {
  int w = im->rgb_width, h = im->rgb_height;
  art_u8 *pixels = art_new(art_u8, static_cast<size_t>(w) * h * 4);
  for (int i = 0; i < w * h; ++i) {
    const guchar *rgb = im->rgb_data + 3 * i;
    art_u8 a = alpha(i, rgb);
    art_u8 *p = pixels + 4 * i;
    if (a == 0) {
      p[0] = p[1] = p[2] = p[3] = 0;
    } else {
      p[0] = rgb[0];
      p[1] = rgb[1];
      p[2] = rgb[2];
      p[3] = a;
    }
  }
  return art_pixbuf_new_rgba(pixels, w, h, 4 * w);
}

ArtPixBuf *make_pixbuf(const GdkImlibImage *im) {
  int w = im->rgb_width, h = im->rgb_height;
  if (im->alpha_data)
    return rgba_pixbuf(im, [im](int i, const guchar *) { return im->alpha_data[i]; });
  const GdkImlibColor &shape = im->shape_color;
  if (shape.r >= 0 && shape.g >= 0 && shape.b >= 0)
    return rgba_pixbuf(im, [&shape](int, const guchar *rgb) {
      bool transparent = rgb[0] == shape.r && rgb[1] == shape.g && rgb[2] == shape.b;
      return static_cast<art_u8>(transparent ? 0 : 255);
    });
  int rowstride = (3 * w + 3) & ~3;
  art_u8 *pixels = art_new(art_u8, static_cast<size_t>(rowstride) * h);
  for (int y = 0; y < h; ++y) memcpy(pixels + y * rowstride, im->rgb_data + y * 3 * w, 3 * w);
  return art_pixbuf_new_rgb(pixels, w, h, rowstride);
}

// ---------------------------------------------------------------------------
// The rendering of plain mode and hit tests

// Renders the image at the item's pixel size when the last update made the
// rendering stale. A size of no pixels gives no pixmap: the item then draws
// nothing and is hit nowhere.
void ensure_rendering(VorlaCanvasImage *image) {
  if (!image->geometry_stale) return;
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(image);
  double i2c[6];
  vorla_canvas_item_i2c_affine(item, i2c);
  ArtDRect box = item_box(image), out;
  art_drect_affine_transform(&out, &box, i2c);
  item->x1 = out.x0 - 1;
  item->y1 = out.y0 - 1;
  item->x2 = out.x1 + 1;
  item->y2 = out.y1 + 1;
  // A rendering the update kept is still of the image at this size.
  if (image->pixmap) {
    image->geometry_stale = FALSE;
    return;
  }
  release_rendering(image);
  if (image->image && image->pixel_width > 0 && image->pixel_height > 0 &&
      gdk_imlib_render(image->image, image->pixel_width, image->pixel_height)) {
    image->pixmap = gdk_imlib_move_image(image->image);
    image->mask = gdk_imlib_move_mask(image->image);
    // The image layer renders for the default screen: a canvas on another
    // one draws a copy on its own.
    vorla::move_pixmap_to_screen(&image->pixmap, &image->mask, gdk_imlib_get_colormap(),
                                 gtk_widget_get_colormap(GTK_WIDGET(item->canvas)));
  }
  image->geometry_stale = FALSE;
}

// The distance from the point (relative to the image's top left) to the
// nearest opaque pixel of the mask within the square of side 2 t + 1
// around it; the square's area when the square misses the image or holds
// no opaque pixel.
double mask_distance(VorlaCanvasImage *image, int px, int py, int t) {
  if (!image->mask) return 0.0;
  int side = 2 * t + 1;
  double best = double(side) * side;
  int x0 = std::max(px - t, 0), y0 = std::max(py - t, 0);
  int x1 = std::min(px + t + 1, image->pixel_width), y1 = std::min(py + t + 1, image->pixel_height);
  if (x0 >= x1 || y0 >= y1) return best;
  GdkImage *bits = mask_bits(image);
  if (!bits) return best;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (gdk_image_get_pixel(bits, x, y)) {
        double dx = x - px, dy = y - py;
        best = std::min(best, sqrt(dx * dx + dy * dy));
      }
  return best;
}

// Whether the image shows turned or mirrored on the canvas: its pixels do
// not lie in the canvas's rows and columns, as the rendering for plain
// mode and its hit tests has them. An image of no size shows nowhere.
bool turned(const VorlaCanvasImage *image) {
  const double *m = image->affine;
  if (fabs(m[0] * m[3] - m[1] * m[2]) < VORLA_CANVAS_EPSILON) return false;
  return fabs(m[1]) >= VORLA_CANVAS_EPSILON || fabs(m[2]) >= VORLA_CANVAS_EPSILON || m[0] < 0 ||
         m[3] < 0;
}

// Whether canvas pixel (x, y) shows an opaque pixel of the image in
// anti-aliased mode: the pixel's centre mapped back into the image, as the
// compositing samples it.
bool shows_opaque(const VorlaCanvasImage *image, const double inverse[6], int x, int y) {
  const ArtPixBuf *pb = image->pixbuf;
  ArtPoint c = {x + 0.5, y + 0.5}, p;
  art_affine_point(&p, &c, inverse);
  if (!(p.x >= 0 && p.y >= 0 && p.x < pb->width && p.y < pb->height)) return false;
  if (!pb->has_alpha) return true;
  int ix = static_cast<int>(p.x), iy = static_cast<int>(p.y);
  return pb->pixels[iy * pb->rowstride + ix * pb->n_channels + 3] != 0;
}

// The hit test, in canvas pixels, of an image turned or mirrored in
// anti-aliased mode: beyond the tolerance the distance to the area it
// covers; within it the distance to the nearest canvas pixel of the
// square of side 2 t + 1 that shows an opaque pixel of it, or the square's
// area when none does.
double turned_distance(VorlaCanvasImage *image, int px, int py, int t) {
  const ArtPixBuf *pb = image->pixbuf;
  const double *m = image->affine;
  const double corners[] = {
      0, 0, double(pb->width), 0, double(pb->width), double(pb->height), 0, double(pb->height),
      0, 0};
  double poly[10];
  for (int i = 0; i < 5; ++i) {
    ArtPoint c = {corners[2 * i], corners[2 * i + 1]}, p;
    art_affine_point(&p, &c, m);
    poly[2 * i] = p.x;
    poly[2 * i + 1] = p.y;
  }
  double d = vorla_canvas_polygon_to_point(poly, 5, px + 0.5, py + 0.5);
  if (!(d <= t)) return d;
  double inverse[6];
  art_affine_invert(inverse, m);
  int side = 2 * t + 1;
  double best = double(side) * side;
  for (int y = py - t; y <= py + t; ++y)
    for (int x = px - t; x <= px + t; ++x)
      if (shows_opaque(image, inverse, x, y)) {
        double dx = x - px, dy = y - py;
        best = std::min(best, sqrt(dx * dx + dy * dy));
      }
  return best;
}

// ---------------------------------------------------------------------------
// Class

void set_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasImage *image = VORLA_CANVAS_IMAGE(object);
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(object);
  switch (arg_id) {
    case ARG_IMAGE:
      image->image = static_cast<GdkImlibImage *>(GTK_VALUE_BOXED(*arg));
      if (item->canvas->antialiased) {
        vorla::clear(image->pixbuf, art_pixbuf_free);
        if (image->image) image->pixbuf = make_pixbuf(image->image);
      }
      break;
    case ARG_X: image->x = GTK_VALUE_DOUBLE(*arg); break;
    case ARG_Y: image->y = GTK_VALUE_DOUBLE(*arg); break;
    case ARG_WIDTH: image->width = fabs(GTK_VALUE_DOUBLE(*arg)); break;
    case ARG_HEIGHT: image->height = fabs(GTK_VALUE_DOUBLE(*arg)); break;
    case ARG_ANCHOR: image->anchor = static_cast<GtkAnchorType>(GTK_VALUE_ENUM(*arg)); break;
    default: return;
  }
  vorla_canvas_item_request_update(item);
}

void get_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasImage *image = VORLA_CANVAS_IMAGE(object);
  switch (arg_id) {
    case ARG_IMAGE: GTK_VALUE_BOXED(*arg) = image->image; break;
    case ARG_X: GTK_VALUE_DOUBLE(*arg) = image->x; break;
    case ARG_Y: GTK_VALUE_DOUBLE(*arg) = image->y; break;
    case ARG_WIDTH: GTK_VALUE_DOUBLE(*arg) = image->width; break;
    case ARG_HEIGHT: GTK_VALUE_DOUBLE(*arg) = image->height; break;
    case ARG_ANCHOR: GTK_VALUE_ENUM(*arg) = image->anchor; break;
    default: arg->type = GTK_TYPE_INVALID; break;
  }
}

void vorla_canvas_image_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_IMAGE (object));
  VorlaCanvasImage *image = VORLA_CANVAS_IMAGE(object);
  release_rendering(image);
  vorla::clear(image->pixbuf, art_pixbuf_free);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void update(VorlaCanvasItem *item, double *affine, ArtSVP *clip_path, int flags) {
  parent_class->update(item, affine, clip_path, flags);
  VorlaCanvasImage *image = VORLA_CANVAS_IMAGE(item);
  // Sizes and places beyond an int of pixels are kept to the canvas's
  // pixel limit: such an image is too large to render as a pixmap, and its
  // box still covers what it reaches of the window.
  int pixel_width = whole_pixel(trunc(image->width * affine[0] + 0.5));
  int pixel_height = whole_pixel(trunc(image->height * affine[3] + 0.5));
  // The rendering stays while only the image's place changes: a change of
  // the item's own or of its size in pixels makes it again.
  if ((flags & VORLA_CANVAS_UPDATE_SELF) || pixel_width != image->pixel_width ||
      pixel_height != image->pixel_height)
    release_rendering(image);
  image->pixel_width = pixel_width;
  image->pixel_height = pixel_height;
  if (image->image) image->geometry_stale = TRUE;
  ArtDRect box = item_box(image), out;
  art_drect_affine_transform(&out, &box, affine);
  image->cx = whole_pixel(trunc(out.x0));
  image->cy = whole_pixel(trunc(out.y0));
  vorla_canvas_update_bbox(item, whole_pixel(trunc(out.x0 - 1)), whole_pixel(trunc(out.y0 - 1)),
                           whole_pixel(trunc(out.x1 + 1)), whole_pixel(trunc(out.y1 + 1)));
  double w = image->image ? image->image->rgb_width : 1;
  double h = image->image ? image->image->rgb_height : 1;
  const double *a = affine;
  double *m = image->affine;
  m[0] = a[0] * image->width / w;
  m[1] = a[1] * image->height / h;
  m[2] = a[2] * image->width / w;
  m[3] = a[3] * image->height / h;
  m[4] = box.x0 * a[0] + box.y0 * a[2] + a[4];
  m[5] = box.x0 * a[1] + box.y0 * a[3] + a[5];
}

void realize(VorlaCanvasItem *item) {
  parent_class->realize(item);
  if (!item->canvas->antialiased)
    VORLA_CANVAS_IMAGE(item)->gc = gdk_gc_new(GTK_LAYOUT(item->canvas)->bin_window);
}

void unrealize(VorlaCanvasItem *item) {
  vorla::clear(VORLA_CANVAS_IMAGE(item)->gc, g_object_unref);
  parent_class->unrealize(item);
}

void draw(VorlaCanvasItem *item, GdkDrawable *drawable, int x0, int y0, int, int) {
  VorlaCanvasImage *image = VORLA_CANVAS_IMAGE(item);
  if (!image->image || !image->gc) return;
  ensure_rendering(image);
  if (!image->pixmap) return;
  // The mask goes with every draw: a context made after the rendering (the
  // item realized again) has none yet.
  gdk_gc_set_clip_mask(image->gc, image->mask);
  if (image->mask) gdk_gc_set_clip_origin(image->gc, image->cx - x0, image->cy - y0);
  gdk_draw_drawable(drawable, image->gc, image->pixmap, 0, 0, image->cx - x0, image->cy - y0,
                    image->pixel_width, image->pixel_height);
}

void render(VorlaCanvasItem *item, VorlaCanvasBuf *buf) {
  VorlaCanvasImage *image = VORLA_CANVAS_IMAGE(item);
  if (!image->pixbuf) return;
  // An image of no size has an affine that cannot be inverted: nothing shows.
  const double *m = image->affine;
  if (fabs(m[0] * m[3] - m[1] * m[2]) < VORLA_CANVAS_EPSILON) return;
  vorla_canvas_buf_ensure_buf(buf);
  art_rgb_pixbuf_affine(buf->buf, buf->rect.x0, buf->rect.y0, buf->rect.x1, buf->rect.y1,
                        buf->buf_rowstride, image->pixbuf, image->affine, ART_FILTER_NEAREST,
                        nullptr);
  buf->is_bg = 0;
}

double point(VorlaCanvasItem *item, double, double, int px, int py, VorlaCanvasItem **hit) {
  VorlaCanvasImage *image = VORLA_CANVAS_IMAGE(item);
  *hit = item;
  int t = item->canvas->pick_tolerance;
  // Turned or mirrored, the image is hit where it shows.
  if (item->canvas->antialiased && image->pixbuf && turned(image)) {
    ensure_rendering(image);
    return turned_distance(image, px, py, t) / item->canvas->pixels_per_unit;
  }
  ensure_rendering(image);
  if (!image->pixmap) return 1.0e36;
  int x1 = image->cx, y1 = image->cy;
  int x2 = x1 + image->pixel_width - 1, y2 = y1 + image->pixel_height - 1;
  double d;
  if (px >= x1 - t && px <= x2 + t && py >= y1 - t && py <= y2 + t) {
    d = mask_distance(image, px - x1, py - y1, t);
  } else {
    double dx = px < x1 ? x1 - px : px > x2 ? px - x2 : 0;
    double dy = py < y1 ? y1 - py : py > y2 ? py - y2 : 0;
    d = sqrt(dx * dx + dy * dy);
  }
  return d / item->canvas->pixels_per_unit;
}

void translate(VorlaCanvasItem *, double, double) {}

void bounds(VorlaCanvasItem *item, double *x1, double *y1, double *x2, double *y2) {
  ArtDRect box = item_box(VORLA_CANVAS_IMAGE(item));
  *x1 = box.x0;
  *y1 = box.y0;
  *x2 = box.x1;
  *y2 = box.y1;
}

void class_init(VorlaCanvasImageClass *klass) {
  parent_class = static_cast<VorlaCanvasItemClass *>(gtk_type_class(VORLA_TYPE_CANVAS_ITEM));
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  VorlaCanvasItemClass *item_class = VORLA_CANVAS_ITEM_CLASS(klass);
  // The image argument's type is registered at library start-up; a class
  // met before it registers it here rather than fail.
  vorla_type_init();
  const vorla::ArgType args[] = {
      {"VorlaCanvasImage::image", GTK_TYPE_GDK_IMLIB_IMAGE, GTK_ARG_READWRITE, ARG_IMAGE},
      {"VorlaCanvasImage::x", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_X},
      {"VorlaCanvasImage::y", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_Y},
      {"VorlaCanvasImage::width", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_WIDTH},
      {"VorlaCanvasImage::height", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_HEIGHT},
      {"VorlaCanvasImage::anchor", GTK_TYPE_ANCHOR_TYPE, GTK_ARG_READWRITE, ARG_ANCHOR},
  };
  vorla::add_arg_types(G_OBJECT_CLASS(klass), args, G_N_ELEMENTS(args));
  object_class->set_arg = set_arg;
  object_class->get_arg = get_arg;
  object_class->destroy = vorla_canvas_image_destroy;
  item_class->update = update;
  item_class->realize = realize;
  item_class->unrealize = unrealize;
  item_class->draw = draw;
  item_class->render = render;
  item_class->point = point;
  item_class->translate = translate;
  item_class->bounds = bounds;
}

void init(VorlaCanvasImage *image) { image->anchor = GTK_ANCHOR_CENTER; }

}  // namespace

VORLA_DEFINE_TYPE(vorla_canvas_image_get_type, VorlaCanvasImage, VorlaCanvasImageClass,
                  VORLA_TYPE_CANVAS_ITEM, class_init, init)
