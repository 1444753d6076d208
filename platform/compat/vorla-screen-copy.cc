/*
 * Pictures change screens by way of client memory. Colours are read into a pixbuf and drawn on a
 * new pixmap, while one-bit masks are read pixel by pixel and packed into a new bitmap. The
 * pixmap's screen decides whether anything moves, and its mask then follows through the bitmap
 * copy.
 */
#include "vorla-screen-copy.h"

#include <vector>

namespace vorla {

GdkBitmap *bitmap_on_screen(GdkBitmap *bitmap, GdkScreen *screen) {
  if (!bitmap) return nullptr;
  if (gdk_drawable_get_screen(bitmap) == screen)
    return static_cast<GdkBitmap *>(g_object_ref(bitmap));
  gint w = 0, h = 0;
  gdk_drawable_get_size(bitmap, &w, &h);
  GdkImage *bits = gdk_drawable_get_image(bitmap, 0, 0, w, h);
  // Rows are padded to whole bytes, lowest bit leftmost, as gdk_bitmap_create_from_data expects: a
  // width of 10 takes 2 bytes, and x = 9 sets bit 1 of the second.
  const gint row = (w + 7) / 8;
  std::vector<gchar> data(gsize(row) * gsize(h), 0);
  for (gint y = 0; bits && y < h; ++y)
    for (gint x = 0; x < w; ++x)
      if (gdk_image_get_pixel(bits, x, y)) data[gsize(y) * row + x / 8] |= gchar(1 << (x % 8));
  if (bits) g_object_unref(bits);
  return gdk_bitmap_create_from_data(gdk_screen_get_root_window(screen), data.data(), w, h);
}

void move_pixmap_to_screen(GdkPixmap **pixmap, GdkBitmap **mask, GdkColormap *from,
                           GdkColormap *to) {
  GdkScreen *screen = gdk_colormap_get_screen(to);
  if (!*pixmap || gdk_drawable_get_screen(*pixmap) == screen) return;
  gint w = 0, h = 0;
  gdk_drawable_get_size(*pixmap, &w, &h);
  // A picture moved once already has the colours of its screen.
  GdkColormap *own = gdk_drawable_get_colormap(*pixmap);
  GdkPixbuf *pb =
      gdk_pixbuf_get_from_drawable(nullptr, *pixmap, own ? own : from, 0, 0, 0, 0, w, h);
  GdkPixmap *copy = gdk_pixmap_new(gdk_screen_get_root_window(screen), w, h,
                                   gdk_visual_get_depth(gdk_colormap_get_visual(to)));
  // Drawing the pixbuf converts its colours through the destination's colormap, so this must come
  // first.
  gdk_drawable_set_colormap(copy, to);
  if (pb) {
    gdk_draw_pixbuf(copy, nullptr, pb, 0, 0, 0, 0, w, h, GDK_RGB_DITHER_NORMAL, 0, 0);
    g_object_unref(pb);
  }
  g_object_unref(*pixmap);
  *pixmap = copy;
  if (mask && *mask) {
    GdkBitmap *moved = bitmap_on_screen(*mask, screen);
    g_object_unref(*mask);
    *mask = moved;
  }
}

}  // namespace vorla
