// Colour contexts over GdkColormap and GdkRGB.

#include "vorla-color-context.h"

#include <gdk/gdkrgb.h>

#include <vector>

struct _VorlaColorContext {
  GdkVisual *visual;
  GdkColormap *colormap;            // one reference
  std::vector<GdkColor> allocated;  // given back when the context is freed
};

namespace {

// The shared allocation: the colour's pixel, allocated in the colormap and
// remembered for the free, or the nearest the colormap holds when it is
// full (a pseudo-colour map; nothing is then allocated).
gulong allocate(VorlaColorContext *cc, GdkColor *color) {
  if (gdk_colormap_alloc_color(cc->colormap, color, FALSE, TRUE)) {
    cc->allocated.push_back(*color);
    return color->pixel;
  }
  gdk_rgb_find_color(cc->colormap, color);
  return color->pixel;
}

}  // namespace

// ---------------------------------------------------------------------------
// The record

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

// ---------------------------------------------------------------------------
// The canvas's calls

gulong vorla_color_context_get_pixel(VorlaColorContext *cc, gushort red, gushort green,
                                     gushort blue) {
  GdkColor color = {0, red, green, blue};
  return allocate(cc, &color);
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
