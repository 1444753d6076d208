// How the shape items paint: the fill and the outline (a line's one
// stroke), each a colour kept as a pixel for plain mode and as 0xRRGGBBAA
// for anti-aliased mode, a GC while a plain-mode item is realized, a
// stipple and the anti-aliased path; and the width of outlines and lines,
// given in pixels or in item units.
//
// Each item keeps these fields in its public record under names of its
// own; a Paint names one paint's fields, so that the handling is written
// once for every item.
#ifndef VORLA_CANVAS_PAINT_H
#define VORLA_CANVAS_PAINT_H

#include <gtk/gtk.h>
#include <libart_lgpl/art_svp.h>
#include <math.h>

#include "vorla-canvas.h"

namespace vorla_canvas {

// ---------------------------------------------------------------------------
// Colours and stipples

// 0xRRGGBBFF from the high bytes of the colour's components.
guint32 rgba_from_color(const GdkColor *color);
// A new GdkColor (freed with gdk_color_free) with the pixel and its
// components as the canvas's colormap holds them.
GdkColor *color_for_pixel(VorlaCanvas *canvas, gulong pixel);
// The pixel a plain-mode item draws a 0xRRGGBBAA colour with.
gulong pixel_for_rgba(VorlaCanvas *canvas, guint32 rgba);
// Sets the GC's foreground pixel; nothing without a GC.
void set_gc_pixel(GdkGC *gc, gulong pixel);
// Stippled fill with the bitmap, solid without one; nothing without a GC.
void apply_stipple(GdkGC *gc, GdkBitmap *stipple);
// Replaces the stipple held in *slot (one reference each) and applies it.
void replace_stipple(GdkBitmap **slot, GdkBitmap *stipple, GdkGC *gc);

// ---------------------------------------------------------------------------
// One paint of an item

struct Paint {
  gulong &pixel;        // plain mode
  guint32 &rgba;        // anti-aliased mode
  GdkGC *&gc;           // plain mode, while realized
  GdkBitmap *&stipple;  // one reference held
  ArtSVP *&path;        // anti-aliased mode; owned
};

// A GC for the paint on the item's drawing window (at realize).
void realize_gc(VorlaCanvasItem *item, const Paint &paint);
// Lets go of the paint's GC (at unrealize).
void unrealize_gc(const Paint &paint);
// Lets go of the stipple and the path (at destroy; a second run finds them
// gone).
void release(const Paint &paint);
// Brings the GC up to date with the pixel and the stipple (at a plain-mode
// update).
void sync_gc(const Paint &paint);
// Lines the stipple up with the canvas before the GC draws (plain mode).
void align_stipple(VorlaCanvas *canvas, const Paint &paint);
// Paints the path into the tile (anti-aliased mode); nothing without one.
void render(VorlaCanvasBuf *buf, const Paint &paint);
// A new stipple (NULL for none) for the paint, applied to its GC.
void set_stipple(const Paint &paint, GdkBitmap *stipple);
// An allocated colour: its pixel always, and then its RGBA in anti-aliased
// mode or the GC's pixel in plain mode.
void set_color(VorlaCanvas *canvas, const Paint &paint, const GdkColor &color);
// A 0xRRGGBBAA colour, and in plain mode the nearest pixel for it.
void set_rgba(VorlaCanvas *canvas, const Paint &paint, guint32 rgba);

// ---------------------------------------------------------------------------
// Widths

// A width given in pixels or in item units, as item units and as the
// whole-pixel width of a plain-mode GC.
double width_in_units(const VorlaCanvas *canvas, double width, bool in_pixels);
int width_in_gc_pixels(const VorlaCanvas *canvas, double width, bool in_pixels);

// The same for an item record with width and width_pixels fields.
template <typename Shape>
double width_in_units(const Shape *shape) {
  return width_in_units(shape->item.canvas, shape->width, shape->width_pixels);
}
template <typename Shape>
int width_in_gc_pixels(const Shape *shape) {
  return width_in_gc_pixels(shape->item.canvas, shape->width, shape->width_pixels);
}

// Sets the width from a width_pixels (a whole number of pixels) or a
// width_units argument (its size, in item units).
template <typename Shape>
void set_width(Shape *shape, const GtkArg *arg, bool in_pixels) {
  shape->width = in_pixels ? GTK_VALUE_UINT(*arg) : fabs(GTK_VALUE_DOUBLE(*arg));
  shape->width_pixels = in_pixels;
}

}  // namespace vorla_canvas

#endif
