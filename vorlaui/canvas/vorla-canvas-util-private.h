// What the shape items share beyond the public utilities: colours, stipples,
// the paths they build and the conversion of their points for GDK.
#ifndef VORLA_CANVAS_UTIL_PRIVATE_H
#define VORLA_CANVAS_UTIL_PRIVATE_H

#include <libart_lgpl/art_rect.h>
#include <libart_lgpl/art_svp.h>
#include <libart_lgpl/art_vpath.h>

#include <vector>

#include "vorla-canvas-util.h"

namespace vorla_canvas {

// 0xRRGGBBFF from the high bytes of the colour's components.
guint32 rgba_from_color(const GdkColor *color);

// A new GdkColor (freed with gdk_color_free) with the pixel and its
// components as the canvas's colormap holds them.
GdkColor *color_for_pixel(VorlaCanvas *canvas, gulong pixel);

// The pixel a plain-mode item draws a 0xRRGGBBAA colour with.
gulong pixel_for_rgba(VorlaCanvas *canvas, guint32 rgba);

// The canvas-pixel rectangle the window shows.
ArtIRect visible_area(VorlaCanvas *canvas);

// Sets the GC's foreground pixel; nothing without a GC.
void set_gc_pixel(GdkGC *gc, gulong pixel);

// A new point record (one reference) holding a copy of the coordinates, or
// NULL for none; also for a single point, which the public constructor
// refuses.
VorlaCanvasPoints *copy_points(const double *coords, int num_points);

// A plain-mode item's box from its bounds in item coordinates: mapped by
// the item-to-canvas affine, grown by 1 pixel and truncated; (0, 0, 0, 0)
// when empty is set.
void update_plain_bbox(VorlaCanvasItem *item, const double affine[6], bool empty, double x1,
                       double y1, double x2, double y2);

// Replaces the stipple held in *slot (one reference each) and applies it.
void replace_stipple(GdkBitmap **slot, GdkBitmap *stipple, GdkGC *gc);
// Stippled fill with the bitmap, solid without one.
void apply_stipple(GdkGC *gc, GdkBitmap *stipple);

// The fill of a closed vector path. The path is uncrossed and rewound, so
// that either orientation and self-intersecting outlines fill as GDK fills
// them (even-odd).
ArtSVP *fill_svp(ArtVpath *vpath);

// A vector path through the points mapped by the affine: one move-to, a
// line-to per further point; caller frees with art_free.
ArtVpath *vpath_from_points(const double *coords, int num_points, const double affine[6]);

// Points for GDK, in drawable pixels. X carries coordinates as 16 bits, so
// shapes are first clipped to a guard box well inside that range: far-off
// parts are invisible anyway, and nothing wraps around at high zoom.
struct DPoint {
  double x, y;
};
constexpr double kGuard = 16000.0;
// Maps the item's points through the affine minus the drawable origin.
std::vector<DPoint> drawable_points(const double *coords, int num_points, const double i2c[6],
                                    int x, int y);
// The part of a closed polygon inside the guard box.
std::vector<DPoint> clip_polygon(const std::vector<DPoint> &points);
// The runs of a polyline that lie inside the guard box.
std::vector<std::vector<DPoint>> clip_polyline(const std::vector<DPoint> &points);
// Rounds to whole pixels (floor(v + 0.5)); drop_repeats leaves out a point
// equal to the one before it.
std::vector<GdkPoint> gdk_points(const std::vector<DPoint> &points, bool drop_repeats);

// The box in canvas pixels of item-space bounds after a translation of the
// item: shifted by the world position of its origin, grown by 1 pixel, and
// merged into the parent's box.
void translated_box(VorlaCanvasItem *item, double x1, double y1, double x2, double y2);

// An item's outline width, given in pixels or in item units, as item units
// and as the whole-pixel width of a plain-mode GC.
double width_in_units(const VorlaCanvas *canvas, double width, bool in_pixels);
int width_in_gc_pixels(const VorlaCanvas *canvas, double width, bool in_pixels);

}  // namespace vorla_canvas

#endif
