// The colour context of a canvas over GdkColormap and GdkRGB.

#include "vorla-color-context.h"

#include <gdk/gdkrgb.h>

#include <vector>

struct _VorlaColorContext {
  GdkVisual *visual;
  GdkColormap *colormap;
  std::vector<GdkColor> allocated;  // given back when the context is freed
};

VorlaColorContext *vorla_color_context_new(GdkVisual *visual, GdkColormap *colormap) {
  auto *cc = new VorlaColorContext;
  cc->visual = visual;
  cc->colormap = GDK_COLORMAP(g_object_ref(colormap));
  return cc;
}

void vorla_color_context_free(VorlaColorContext *cc) {
  if (!cc) return;
  if (!cc->allocated.empty())
    gdk_colormap_free_colors(cc->colormap, cc->allocated.data(),
                             static_cast<gint>(cc->allocated.size()));
  g_object_unref(cc->colormap);
  delete cc;
}

gulong vorla_color_context_get_pixel(VorlaColorContext *cc, gushort red, gushort green,
                                     gushort blue) {
  GdkColor color = {0, red, green, blue};
  if (gdk_colormap_alloc_color(cc->colormap, &color, FALSE, TRUE)) {
    cc->allocated.push_back(color);
    return color.pixel;
  }
  // A full pseudo-colour map: GdkRGB finds the nearest colour it holds.
  gdk_rgb_find_color(cc->colormap, &color);
  return color.pixel;
}

gulong vorla_color_context_rgba_pixel(VorlaColorContext *cc, guint32 rgba) {
  GdkColor color;
  color.pixel = 0;
  color.red = static_cast<gushort>(((rgba >> 24) & 0xff) * 0x101);
  color.green = static_cast<gushort>(((rgba >> 16) & 0xff) * 0x101);
  color.blue = static_cast<gushort>(((rgba >> 8) & 0xff) * 0x101);
  gdk_rgb_find_color(cc->colormap, &color);
  return color.pixel;
}

void vorla_color_context_query_color(VorlaColorContext *cc, GdkColor *color) {
  GdkColor result;
  gdk_colormap_query_color(cc->colormap, color->pixel, &result);
  color->red = result.red;
  color->green = result.green;
  color->blue = result.blue;
}
