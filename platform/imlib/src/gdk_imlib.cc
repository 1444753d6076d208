// The image layer over GdkPixbuf: images are RGB data with a shape colour
// or alpha data, rendered into a pixmap of the system visual and a mask that
// exists only when something is transparent.

#include "gdk_imlib.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "vorla-check.h"
#include "vorla-fd.h"
#include "vorla-guard.h"

namespace {

// Loads, copies and scales images held in client memory and turns them into server-side pixmaps on
// request. Pixels from files, XPM data or drawables pass through image_from_pixbuf into packed
// RGB. Rendering goes the other way: rgba_of folds shape colour and alpha into one channel, the
// result is scaled and colour-corrected, and pixmap_of and mask_of split it again. Changing an
// image's shape or modifier drops its rendering, so it must be rendered again before a pixmap can
// be copied or moved out. The visual and colormap are shared through state(), which start() fills.
constexpr guchar kShapeR = 255, kShapeG = 0, kShapeB = 255;
// Alpha below this is transparent once rendered.
constexpr guchar kAlphaCut = 128;

// std::unique_ptr does not call its deleter for NULL, so the result of a failed load can be
// wrapped first and tested afterwards.
struct PixbufUnref {
  void operator()(GdkPixbuf *p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

// One instance serves the whole process. The visual and colormap stay NULL until start() has run,
// so code that uses them must come after it.
struct State {
  bool started = false;
  GdkVisual *visual = nullptr;
  GdkColormap *colormap = nullptr;
  gint cache_pixmaps = 0;
  gint cache_images = 0;
};

State &state() {
  static State s;
  return s;
}

// May be called any number of times; only the first call asks GDK, which must be initialised by
// then. The visual and colormap remain GDK's own and are not released here.
void start() {
  State &s = state();
  if (s.started) return;
  s.started = true;
  s.visual = gdk_visual_get_system();
  s.colormap = gdk_colormap_get_system();
}

// width x height x 3 bytes must fit in an int, the size GdkPixbuf and the
// callers count in.
bool size_fits(gint width, gint height) {
  // The product is taken in 64 bits because it can pass the int range: 30000 x 30000 x 3 is
  // 2700000000, above G_MAXINT (2147483647), and is refused.
  return width > 0 && height > 0 && gint64(width) * gint64(height) * 3 <= G_MAXINT;
}

// X servers make no pixmap wider or taller than this; asking for one is an
// X error, which ends the program.
constexpr gint kMaxPixmapSide = 32767;

// A negative red alone means that there is no shape colour; green and blue are not looked at.
bool has_shape(const GdkImlibColor &c) { return c.r >= 0; }

// A new image of that size, with an alpha channel when asked, or NULL when
// the memory for its pixels cannot be had: images come from files and data
// of any size, and one too large must fail alone, not end the program.
GdkImlibImage *new_image(gint width, gint height, bool with_alpha = false) {
  const gsize pixels = gsize(width) * gsize(height);
  auto *rgb = static_cast<guchar *>(g_try_malloc(pixels * 3));
  auto *alpha = with_alpha ? static_cast<guchar *>(g_try_malloc(pixels)) : nullptr;
  // One of the two allocations may have succeeded, so both are freed; g_free accepts NULL.
  if (!rgb || (with_alpha && !alpha)) {
    g_free(rgb);
    g_free(alpha);
    return nullptr;
  }
  // Zeroing leaves the pixmap, mask and filename NULL, so an image that was never rendered can be
  // destroyed like any other. The pixel buffers are not cleared: the caller must fill them.
  auto *im = g_new0(GdkImlibImage, 1);
  im->rgb_width = width;
  im->rgb_height = height;
  im->rgb_data = rgb;
  im->alpha_data = alpha;
  im->shape_color.r = im->shape_color.g = im->shape_color.b = -1;
  // 256 stands for a factor of 1, the value modifier_is_neutral tests for.
  im->mod.gamma = im->mod.brightness = im->mod.contrast = 256;
  return im;
}

// Releases only what the image still holds: a pixmap or mask taken by the move functions has left
// its field NULL and survives. Clearing the fields makes a second call harmless.
void drop_rendering(GdkImlibImage *im) {
  if (im->pixmap) g_object_unref(im->pixmap);
  if (im->shape_mask) g_object_unref(im->shape_mask);
  im->pixmap = nullptr;
  im->shape_mask = nullptr;
  im->width = im->height = 0;
}

// Turns a loaded pixbuf into an image. With keep_alpha the alpha channel
// becomes alpha_data; otherwise transparent pixels take the shape colour
// magenta, and an image without transparent pixels gets no shape colour.
GdkImlibImage *image_from_pixbuf(GdkPixbuf *pb, bool keep_alpha) {
  gint w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  if (!size_fits(w, h) || gdk_pixbuf_get_bits_per_sample(pb) != 8 ||
      gdk_pixbuf_get_colorspace(pb) != GDK_COLORSPACE_RGB)
    return nullptr;
  // Without alpha the step from pixel to pixel still follows the channel count, so any fourth byte
  // is skipped.
  int nch = gdk_pixbuf_get_n_channels(pb);
  bool alpha = gdk_pixbuf_get_has_alpha(pb) && nch == 4;
  int stride = gdk_pixbuf_get_rowstride(pb);
  const guchar *pixels = gdk_pixbuf_get_pixels(pb);
  GdkImlibImage *im = new_image(w, h, alpha && keep_alpha);
  if (!im) return nullptr;
  bool any_transparent = false;
  for (int y = 0; y < h; ++y) {
    // Pixbuf rows may be padded while rgb_data is packed: five RGB pixels take 15 bytes in the
    // image but usually 16 in a pixbuf. The two offsets must be computed separately.
    const guchar *p = pixels + gsize(y) * stride;
    guchar *out = im->rgb_data + gsize(y) * w * 3;
    for (int x = 0; x < w; ++x, p += nch, out += 3) {
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      if (!alpha) continue;
      if (keep_alpha) {
        im->alpha_data[gsize(y) * w + x] = p[3];
      } else if (p[3] < kAlphaCut) {
        out[0] = kShapeR;
        out[1] = kShapeG;
        out[2] = kShapeB;
        any_transparent = true;
      }
    }
  }
  // With no transparent pixel the shape colour stays unset, so an opaque image that happens to
  // contain magenta keeps it visible.
  if (any_transparent) {
    im->shape_color.r = kShapeR;
    im->shape_color.g = kShapeG;
    im->shape_color.b = kShapeB;
  }
  return im;
}

// The image as a pixbuf with an alpha channel from its shape colour or its
// alpha data (fully opaque without either).
Pixbuf rgba_of(const GdkImlibImage *im) {
  Pixbuf pb(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, im->rgb_width, im->rgb_height));
  if (!pb) return pb;
  int stride = gdk_pixbuf_get_rowstride(pb.get());
  guchar *pixels = gdk_pixbuf_get_pixels(pb.get());
  bool shaped = has_shape(im->shape_color);
  for (int y = 0; y < im->rgb_height; ++y) {
    const guchar *in = im->rgb_data + gsize(y) * im->rgb_width * 3;
    guchar *p = pixels + gsize(y) * stride;
    for (int x = 0; x < im->rgb_width; ++x, in += 3, p += 4) {
      p[0] = in[0];
      p[1] = in[1];
      p[2] = in[2];
      guchar a = 255;
      if (im->alpha_data) a = im->alpha_data[gsize(y) * im->rgb_width + x];
      // The shape colour wins over alpha data: a pixel that matches it exactly becomes fully
      // transparent whatever its alpha was.
      if (shaped && in[0] == im->shape_color.r && in[1] == im->shape_color.g &&
          in[2] == im->shape_color.b)
        a = 0;
      p[3] = a;
    }
  }
  return pb;
}

Pixbuf scaled_rgba(const GdkImlibImage *im, gint width, gint height) {
  Pixbuf pb = rgba_of(im);
  // At its own size the image skips interpolation, so its pixels come through exactly. Scaling
  // blends alpha as well, giving values between 0 and 255 along a shape's edge that kAlphaCut
  // later decides.
  if (!pb || (width == im->rgb_width && height == im->rgb_height)) return pb;
  return Pixbuf(gdk_pixbuf_scale_simple(pb.get(), width, height, GDK_INTERP_BILINEAR));
}

bool modifier_is_neutral(const GdkImlibColorModifier &m) {
  return m.gamma == 256 && m.brightness == 256 && m.contrast == 256;
}

// Builds one table of 256 entries and applies it to red, green and blue, leaving alpha alone. The
// order is gamma, contrast, brightness. The pixbuf must have four channels, as those from rgba_of
// do.
void apply_modifier(GdkPixbuf *pb, const GdkImlibColorModifier &m) {
  if (modifier_is_neutral(m)) return;
  guchar map[256];
  // Gamma 512 gives the exponent 0.5, which turns 64 into 128. A gamma of zero or less counts as
  // neutral, which also avoids dividing by zero.
  double gamma = m.gamma > 0 ? 256.0 / m.gamma : 1.0;
  for (int v = 0; v < 256; ++v) {
    double x = pow(v / 255.0, gamma);
    // Contrast stretches or shrinks the distance from mid-grey: 128 halves it, so 200 becomes 164.
    x = (x - 0.5) * m.contrast / 256.0 + 0.5;
    x = x * m.brightness / 256.0;
    // Adding 0.5 rounds to the nearest value. The clamp must come before the cast, since
    // converting a double outside the range of guchar is undefined.
    map[v] = guchar(CLAMP(x * 255.0 + 0.5, 0.0, 255.0));
  }
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int stride = gdk_pixbuf_get_rowstride(pb);
  guchar *pixels = gdk_pixbuf_get_pixels(pb);
  for (int y = 0; y < h; ++y) {
    guchar *p = pixels + gsize(y) * stride;
    for (int x = 0; x < w; ++x, p += 4) {
      p[0] = map[p[0]];
      p[1] = map[p[1]];
      p[2] = map[p[2]];
    }
  }
}

// A 1-bit mask of the pixels whose alpha is at least the cut; NULL when
// every pixel is.
GdkBitmap *mask_of(GdkPixbuf *pb) {
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int stride = gdk_pixbuf_get_rowstride(pb);
  const guchar *pixels = gdk_pixbuf_get_pixels(pb);
  // Rows are padded to whole bytes: a width of 10 takes 2 bytes.
  int bytes_per_row = (w + 7) / 8;
  std::vector<gchar> bits(gsize(bytes_per_row) * h, 0);
  bool any_transparent = false;
  for (int y = 0; y < h; ++y) {
    const guchar *p = pixels + gsize(y) * stride;
    for (int x = 0; x < w; ++x, p += 4) {
      // Bits run from the least significant one up, as in XBM data: x = 10 sets bit 2 of byte 1.
      if (p[3] >= kAlphaCut)
        bits[gsize(y) * bytes_per_row + x / 8] |= gchar(1 << (x % 8));
      else
        any_transparent = true;
    }
  }
  if (!any_transparent) return nullptr;
  // The bits are copied into the new bitmap, so the vector may go when the function returns.
  return gdk_bitmap_create_from_data(nullptr, bits.data(), w, h);
}

GdkPixmap *pixmap_of(GdkPixbuf *pb) {
  State &s = state();
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  // Without a drawable to take after, the pixmap needs an explicit depth and gets no colormap. It
  // is set next because gdk_draw_rgb_image needs one to turn RGB into pixel values.
  GdkPixmap *pixmap = gdk_pixmap_new(nullptr, w, h, s.visual->depth);
  gdk_drawable_set_colormap(pixmap, s.colormap);
  GdkGC *gc = gdk_gc_new(pixmap);
  // Drawn without its alpha: transparent parts are cut by the mask.
  Pixbuf opaque(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h));
  int stride = gdk_pixbuf_get_rowstride(pb);
  const guchar *src = gdk_pixbuf_get_pixels(pb);
  // The two pixbufs have different strides, as one holds 3 bytes a pixel and the other 4.
  int ostride = gdk_pixbuf_get_rowstride(opaque.get());
  guchar *dst = gdk_pixbuf_get_pixels(opaque.get());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      memcpy(dst + gsize(y) * ostride + x * 3, src + gsize(y) * stride + x * 4, 3);
  gdk_draw_rgb_image(pixmap, gc, 0, 0, w, h, GDK_RGB_DITHER_NORMAL, dst, ostride);
  g_object_unref(gc);
  return pixmap;
}

GdkDrawable *copy_drawable(GdkDrawable *src, gint depth) {
  gint w = 0, h = 0;
  gdk_drawable_get_size(src, &w, &h);
  GdkPixmap *copy = gdk_pixmap_new(nullptr, w, h, depth);
  // A bitmap of depth 1 has no colours to look up, so only deeper copies get the colormap.
  if (depth != 1) gdk_drawable_set_colormap(copy, state().colormap);
  GdkGC *gc = gdk_gc_new(copy);
  gdk_draw_drawable(copy, gc, src, 0, 0, 0, 0, w, h);
  g_object_unref(gc);
  return copy;
}

}  // namespace

void gdk_imlib_init(void) { start(); }

GdkVisual *gdk_imlib_get_visual(void) {
  start();
  return state().visual;
}

GdkColormap *gdk_imlib_get_colormap(void) {
  start();
  return state().colormap;
}

void gdk_imlib_get_cache_info(gint *cache_pixmaps, gint *cache_images) {
  if (cache_pixmaps) *cache_pixmaps = state().cache_pixmaps;
  if (cache_images) *cache_images = state().cache_images;
}

void gdk_imlib_set_cache_info(gint cache_pixmaps, gint cache_images) {
  state().cache_pixmaps = cache_pixmaps;
  state().cache_images = cache_images;
}

namespace {
GdkImlibImage *load(const char *file, bool keep_alpha) {
  // Only a regular file is an image: GdkPixbuf opens the file blocking, so
  // a FIFO (or a device) in its place would hang the caller until some
  // writer came. What stands there is opened without blocking and looked
  // at first.
  if (vorla::Fd(vorla::open_regular_file(file)).get() < 0) return nullptr;
  Pixbuf pb(gdk_pixbuf_new_from_file(file, nullptr));
  if (!pb) return nullptr;
  GdkImlibImage *im = image_from_pixbuf(pb.get(), keep_alpha);
  // Only images loaded from a file get a name here; those made from data or a drawable keep NULL.
  if (im) im->filename = g_strdup(file);
  return im;
}
}  // namespace

GdkImlibImage *gdk_imlib_load_image(const char *file) {
  vorla_return_val_if_fail(file != NULL, NULL);
  return load(file, false);
}

GdkImlibImage *gdk_imlib_load_alpha(const char *file) {
  vorla_return_val_if_fail(file != NULL, NULL);
  return load(file, true);
}

GdkImlibImage *gdk_imlib_create_image_from_xpm_data(char **data) {
  vorla_return_val_if_fail(data != NULL, NULL);
  Pixbuf pb(gdk_pixbuf_new_from_xpm_data(const_cast<const char **>(data)));
  if (!pb) return nullptr;
  return image_from_pixbuf(pb.get(), false);
}

GdkImlibImage *gdk_imlib_create_image_from_data(const guchar *data, const guchar *alpha, gint width,
                                                gint height) {
  vorla_return_val_if_fail(data != NULL, NULL);
  vorla_return_val_if_fail(width > 0, NULL);
  vorla_return_val_if_fail(height > 0, NULL);
  vorla_return_val_if_fail(size_fits(width, height), NULL);
  GdkImlibImage *im = new_image(width, height, alpha != nullptr);
  if (!im) return nullptr;
  // Both buffers are copied and must be packed, without padding between rows. The caller keeps its
  // own.
  memcpy(im->rgb_data, data, gsize(width) * height * 3);
  if (alpha) memcpy(im->alpha_data, alpha, gsize(width) * height);
  return im;
}

// The rectangle is read from the drawable, and the mask is looked up at the same coordinates.
// Hidden pixels are overwritten with the shape colour instead of getting alpha data.
GdkImlibImage *gdk_imlib_create_image_from_drawable(GdkDrawable *drawable, GdkBitmap *mask, gint x,
                                                    gint y, gint width, gint height) {
  vorla_return_val_if_fail(drawable != NULL, NULL);
  vorla_return_val_if_fail(width > 0, NULL);
  vorla_return_val_if_fail(height > 0, NULL);
  vorla_return_val_if_fail(size_fits(width, height), NULL);
  start();
  // NULL makes GDK use the drawable's own colormap; a pixmap without one is read through the
  // system colormap.
  GdkColormap *cmap = gdk_drawable_get_colormap(drawable);
  Pixbuf pb(gdk_pixbuf_get_from_drawable(nullptr, drawable, cmap ? nullptr : state().colormap, x, y,
                                         0, 0, width, height));
  if (!pb) return nullptr;
  GdkImlibImage *im = image_from_pixbuf(pb.get(), false);
  if (!im || !mask) return im;
  // Only the part of the rectangle that the mask covers is read from it
  // (asking X for more is an error that ends the program); past the mask's
  // edge nothing shows, as with an X clip mask.
  gint mask_w = 0, mask_h = 0;
  gdk_drawable_get_size(mask, &mask_w, &mask_h);
  const gint x0 = MAX(x, 0), y0 = MAX(y, 0);
  // The sums are taken in 64 bits so that x + width cannot overflow. With x = -2, width 10 and a
  // mask 5 wide, columns 0 to 4 are fetched.
  const gint x1 = gint(MIN(gint64(x) + width, gint64(mask_w)));
  const gint y1 = gint(MIN(gint64(y) + height, gint64(mask_h)));
  GdkImage *bits =
      x1 > x0 && y1 > y0 ? gdk_drawable_get_image(mask, x0, y0, x1 - x0, y1 - y0) : nullptr;
  // A mask that overlaps but could not be fetched leaves the image unmasked. With no overlap at
  // all bits is also NULL, but the loop runs and hides the whole image.
  if (!bits && x1 > x0 && y1 > y0) return im;
  auto shown = [&](gint mx, gint my) {
    return bits && mx >= x0 && mx < x1 && my >= y0 && my < y1 &&
           gdk_image_get_pixel(bits, mx - x0, my - y0);
  };
  bool any = false;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i)
      if (!shown(x + i, y + j)) {
        guchar *p = im->rgb_data + (gsize(j) * width + i) * 3;
        p[0] = kShapeR;
        p[1] = kShapeG;
        p[2] = kShapeB;
        any = true;
      }
  if (bits) g_object_unref(bits);
  if (any) {
    im->shape_color.r = kShapeR;
    im->shape_color.g = kShapeG;
    im->shape_color.b = kShapeB;
  }
  return im;
}

// The copy owns its pixels and filename but starts without a rendering, even when the original has
// one.
GdkImlibImage *gdk_imlib_clone_image(GdkImlibImage *im) {
  vorla_return_val_if_fail(im != NULL, NULL);
  GdkImlibImage *c =
      gdk_imlib_create_image_from_data(im->rgb_data, im->alpha_data, im->rgb_width, im->rgb_height);
  if (!c) return nullptr;
  c->shape_color = im->shape_color;
  c->mod = im->mod;
  c->filename = g_strdup(im->filename);
  return c;
}

// Scales through an RGBA pixbuf and splits the result back into RGB with the original's kind of
// transparency. The modifier is carried over, not applied, so it takes effect once, at rendering.
GdkImlibImage *gdk_imlib_clone_scaled_image(GdkImlibImage *im, gint width, gint height) {
  vorla_return_val_if_fail(im != NULL, NULL);
  vorla_return_val_if_fail(width > 0, NULL);
  vorla_return_val_if_fail(height > 0, NULL);
  vorla_return_val_if_fail(size_fits(width, height), NULL);
  Pixbuf pb = scaled_rgba(im, width, height);
  if (!pb) return nullptr;
  GdkImlibImage *c = new_image(width, height, im->alpha_data != nullptr);
  if (!c) return nullptr;
  c->shape_color = im->shape_color;
  c->mod = im->mod;
  c->filename = g_strdup(im->filename);
  bool shaped = has_shape(im->shape_color);
  int stride = gdk_pixbuf_get_rowstride(pb.get());
  const guchar *pixels = gdk_pixbuf_get_pixels(pb.get());
  for (int y = 0; y < height; ++y) {
    const guchar *p = pixels + gsize(y) * stride;
    guchar *out = c->rgb_data + gsize(y) * width * 3;
    for (int x = 0; x < width; ++x, p += 4, out += 3) {
      if (c->alpha_data) c->alpha_data[gsize(y) * width + x] = p[3];
      // Blended edge pixels no longer equal the shape colour, and rgba_of recognises only exact
      // matches. Those that end up under the cut, say with alpha 100, therefore get that exact
      // colour back.
      if (shaped && p[3] < kAlphaCut) {
        out[0] = guchar(im->shape_color.r);
        out[1] = guchar(im->shape_color.g);
        out[2] = guchar(im->shape_color.b);
      } else {
        memcpy(out, p, 3);
      }
    }
  }
  return c;
}

void gdk_imlib_destroy_image(GdkImlibImage *im) {
  vorla_return_if_fail(im != NULL);
  drop_rendering(im);
  g_free(im->rgb_data);
  g_free(im->alpha_data);
  g_free(im->filename);
  g_free(im);
}

void gdk_imlib_kill_image(GdkImlibImage *im) { gdk_imlib_destroy_image(im); }

// NULL or a negative red removes the shape colour. The old rendering goes too, since its mask was
// made from the previous colour.
void gdk_imlib_set_image_shape(GdkImlibImage *im, const GdkImlibColor *color) {
  vorla_return_if_fail(im != NULL);
  if (color && color->r >= 0) {
    im->shape_color = *color;
  } else {
    im->shape_color.r = im->shape_color.g = im->shape_color.b = -1;
  }
  drop_rendering(im);
}

void gdk_imlib_get_image_shape(GdkImlibImage *im, GdkImlibColor *color) {
  vorla_return_if_fail(im != NULL);
  vorla_return_if_fail(color != NULL);
  *color = im->shape_color;
}

// The modifier is only stored; rgb_data stays as it was, so successive settings replace each other
// and do not add up.
void gdk_imlib_set_image_modifier(GdkImlibImage *im, const GdkImlibColorModifier *mod) {
  vorla_return_if_fail(im != NULL);
  vorla_return_if_fail(mod != NULL);
  im->mod = *mod;
  drop_rendering(im);
}

void gdk_imlib_get_image_modifier(GdkImlibImage *im, GdkImlibColorModifier *mod) {
  vorla_return_if_fail(im != NULL);
  vorla_return_if_fail(mod != NULL);
  *mod = im->mod;
}

// To be called after writing to rgb_data or alpha_data directly, since an existing pixmap would
// still show the old pixels.
void gdk_imlib_changed_image(GdkImlibImage *im) {
  vorla_return_if_fail(im != NULL);
  drop_rendering(im);
}

gint gdk_imlib_render(GdkImlibImage *im, gint width, gint height) try {
  vorla_return_val_if_fail(im != NULL, 0);
  // Dropped before the size is checked, so a refused or failed call does not leave the previous
  // rendering in place.
  drop_rendering(im);
  // The side limit is a check of its own: 40000 x 1 passes size_fits but is too wide for a pixmap.
  if (!size_fits(width, height) || width > kMaxPixmapSide || height > kMaxPixmapSide) return 0;
  start();
  Pixbuf pb = scaled_rgba(im, width, height);
  if (!pb) return 0;
  // Runs after rgba_of has matched the shape colour, so changing colours cannot change which
  // pixels are transparent.
  apply_modifier(pb.get(), im->mod);
  // Stored before the mask is built: should the mask's vector fail to allocate and throw, the
  // image already holds the pixmap and will release it.
  im->pixmap = pixmap_of(pb.get());
  im->shape_mask = mask_of(pb.get());
  im->width = width;
  im->height = height;
  return 1;
} catch (...) {
  return vorla::caught(__func__, 0);
}

// Gives the caller a separate pixmap to release, while the image keeps its own. NULL until the
// image is rendered, or once its pixmap has been moved out.
GdkPixmap *gdk_imlib_copy_image(GdkImlibImage *im) {
  vorla_return_val_if_fail(im != NULL, NULL);
  if (!im->pixmap) return nullptr;
  return copy_drawable(im->pixmap, state().visual->depth);
}

GdkBitmap *gdk_imlib_copy_mask(GdkImlibImage *im) {
  vorla_return_val_if_fail(im != NULL, NULL);
  if (!im->shape_mask) return nullptr;
  return copy_drawable(im->shape_mask, 1);
}

// Hands over the image's reference without copying: the caller must release it, and destroying the
// image no longer affects it. A second call returns NULL until the next rendering.
GdkPixmap *gdk_imlib_move_image(GdkImlibImage *im) {
  vorla_return_val_if_fail(im != NULL, NULL);
  GdkPixmap *p = im->pixmap;
  im->pixmap = nullptr;
  return p;
}

GdkBitmap *gdk_imlib_move_mask(GdkImlibImage *im) {
  vorla_return_val_if_fail(im != NULL, NULL);
  GdkBitmap *m = im->shape_mask;
  im->shape_mask = nullptr;
  return m;
}

void gdk_imlib_free_pixmap(GdkPixmap *pixmap) {
  if (pixmap) g_object_unref(pixmap);
}

void gdk_imlib_free_bitmap(GdkBitmap *bitmap) {
  if (bitmap) g_object_unref(bitmap);
}

gint gdk_imlib_load_file_to_pixmap(const char *file, GdkPixmap **pixmap, GdkBitmap **mask) {
  vorla_return_val_if_fail(file != NULL, 0);
  vorla_return_val_if_fail(pixmap != NULL, 0);
  *pixmap = nullptr;
  // The results are cleared before loading, so they read NULL on failure. A NULL mask after
  // success means that nothing is transparent.
  if (mask) *mask = nullptr;
  GdkImlibImage *im = gdk_imlib_load_image(file);
  if (!im) return 0;
  gint ok = gdk_imlib_render(im, im->rgb_width, im->rgb_height);
  if (ok) {
    *pixmap = gdk_imlib_move_image(im);
    // The mask is taken out even when the caller has no use for it, and is then released here.
    GdkBitmap *m = gdk_imlib_move_mask(im);
    if (mask)
      *mask = m;
    else if (m)
      g_object_unref(m);
  }
  gdk_imlib_destroy_image(im);
  return ok;
}

// Writes the allocated pixel into the caller's colour and returns it too. The last argument
// accepts the closest available colour when the exact one cannot be had.
gint gdk_imlib_best_color_get(GdkColor *color) {
  vorla_return_val_if_fail(color != NULL, 0);
  start();
  gdk_colormap_alloc_color(state().colormap, color, FALSE, TRUE);
  return gint(color->pixel);
}
