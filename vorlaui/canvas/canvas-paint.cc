// How the shape items paint: colours, stipples, GCs, paths and widths.

#include "canvas/canvas-paint.h"

#include <libart_lgpl/art_svp.h>
#include <math.h>

#include "vorla-canvas-util.h"
#include "vorla-color-context.h"
#include "vorla-destroy.h"

namespace vorla_canvas {

// Keeps an item's stored colour and stipple in step with its plain-mode GC. A Paint holds
// references into the item's record, so functions that take it const still write the item's
// fields. In plain mode the setters update the record first and then the GC, if there is one;
// sync_gc later copies the record into a GC that realize_gc made. Anti-aliased painting uses only
// the path and the RGBA.
guint32 rgba_from_color(const GdkColor *color) {
  // Components have 16 bits: red 0xffff, green 0x8000, blue 0 give 0xff8000ff.
  return (static_cast<guint32>(color->red >> 8) << 24) |
         (static_cast<guint32>(color->green >> 8) << 16) |
         (static_cast<guint32>(color->blue >> 8) << 8) | 0xff;
}

GdkColor *color_for_pixel(VorlaCanvas *canvas, gulong pixel) {
  GdkColor color = {static_cast<guint32>(pixel), 0, 0, 0};
  vorla_color_context_query_color(canvas->color_context, &color);
  return gdk_color_copy(&color);
}

gulong pixel_for_rgba(VorlaCanvas *canvas, guint32 rgba) {
  return vorla_color_context_rgba_pixel(canvas->color_context, rgba);
}

void set_gc_pixel(GdkGC *gc, gulong pixel) {
  if (!gc) return;
  GdkColor color = {static_cast<guint32>(pixel), 0, 0, 0};
  gdk_gc_set_foreground(gc, &color);
}

void apply_stipple(GdkGC *gc, GdkBitmap *stipple) {
  if (!gc) return;
  if (stipple) {
    gdk_gc_set_stipple(gc, stipple);
    gdk_gc_set_fill(gc, GDK_STIPPLED);
  } else {
    // A bitmap set earlier may stay in the GC; solid fill ignores it.
    gdk_gc_set_fill(gc, GDK_SOLID);
  }
}

void replace_stipple(GdkBitmap **slot, GdkBitmap *stipple, GdkGC *gc) {
  // Referenced before the old one is released: if both are the same bitmap, the slot's reference
  // may be its last.
  if (stipple) g_object_ref(stipple);
  if (*slot) g_object_unref(*slot);
  *slot = stipple;
  apply_stipple(gc, stipple);
}

void realize_gc(VorlaCanvasItem *item, const Paint &paint) {
  // The new GC has default colour and fill until sync_gc runs.
  paint.gc = gdk_gc_new(GTK_LAYOUT(item->canvas)->bin_window);
}

void unrealize_gc(const Paint &paint) { vorla::clear(paint.gc, g_object_unref); }

void release(const Paint &paint) {
  vorla::clear(paint.stipple, g_object_unref);
  vorla::clear(paint.path, art_svp_free);
}

void sync_gc(const Paint &paint) {
  set_gc_pixel(paint.gc, paint.pixel);
  apply_stipple(paint.gc, paint.stipple);
}

void align_stipple(VorlaCanvas *canvas, const Paint &paint) {
  if (paint.stipple) vorla_canvas_set_stipple_origin(canvas, paint.gc);
}

void render(VorlaCanvasBuf *buf, const Paint &paint) {
  if (paint.path) vorla_canvas_render_svp(buf, paint.path, paint.rgba);
}

void set_stipple(const Paint &paint, GdkBitmap *stipple) {
  replace_stipple(&paint.stipple, stipple, paint.gc);
}

void set_color(VorlaCanvas *canvas, const Paint &paint, const GdkColor &color) {
  paint.pixel = color.pixel;
  // In plain mode rgba keeps its earlier value.
  if (canvas->antialiased)
    paint.rgba = rgba_from_color(&color);
  else
    set_gc_pixel(paint.gc, paint.pixel);
}

void set_rgba(VorlaCanvas *canvas, const Paint &paint, guint32 rgba) {
  paint.rgba = rgba;
  // Here pixel keeps its earlier value, unlike in set_color.
  if (canvas->antialiased) return;
  paint.pixel = pixel_for_rgba(canvas, rgba);
  set_gc_pixel(paint.gc, paint.pixel);
}

double width_in_units(const VorlaCanvas *canvas, double width, bool in_pixels) {
  return in_pixels ? width / canvas->pixels_per_unit : width;
}

int width_in_gc_pixels(const VorlaCanvas *canvas, double width, bool in_pixels) {
  // X carries a line's width in 16 bits: a wider one is drawn as wide as
  // X goes, which covers any window, instead of wrapping to a thin one.
  constexpr double kWidestLine = 65535.0;
  // Units round to the nearest pixel: 1.5 units at 3 pixels per unit make 4.5, so 5.
  double pixels = in_pixels ? width : floor(width * canvas->pixels_per_unit + 0.5);
  // Limited before the cast, since converting a double beyond int's range is undefined; NaN fails
  // the comparison and also gives the widest line.
  return static_cast<int>(pixels < kWidestLine ? pixels : kWidestLine);
}

}  // namespace vorla_canvas
