// The polygon canvas item.

#include "vorla-canvas-polygon.h"

#include <libart_lgpl/art_misc.h>
#include <libart_lgpl/art_rect.h>
#include <libart_lgpl/art_svp.h>
#include <libart_lgpl/art_vpath.h>
#include <math.h>

#include "canvas/canvas-clip.h"
#include "canvas/canvas-paint.h"
#include "canvas/canvas-paths.h"
#include "canvas/vorla-canvas-util-private.h"
#include "vorla-guard.h"
#include "vorla-object-args.h"
#include "vorla-type-register.h"
#include "vorla-canvas-util.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorlatypes.h"

namespace {

using vorla_canvas::Paint;

// The record without a checked cast, for the update, the repaint and the
// pick: they reach many items, and the class's slots are called for
// polygons only.
VorlaCanvasPolygon *poly_of(VorlaCanvasItem *item) {
  // Relies on the parent record being the first member, as GTK's object layout has it.
  return reinterpret_cast<VorlaCanvasPolygon *>(item);
}

enum {
  ARG_0,
  ARG_POINTS,
  ARG_FILL_COLOR,
  ARG_FILL_COLOR_GDK,
  ARG_FILL_COLOR_RGBA,
  ARG_OUTLINE_COLOR,
  ARG_OUTLINE_COLOR_GDK,
  ARG_OUTLINE_COLOR_RGBA,
  ARG_FILL_STIPPLE,
  ARG_OUTLINE_STIPPLE,
  ARG_WIDTH_PIXELS,
  ARG_WIDTH_UNITS
};

// Filled in polygon_class_init and used by the update, realize, unrealize and destroy slots to
// chain up.
VorlaCanvasItemClass *polygon_parent_class;

// Fill and outline are two separate paints, each with its own colour, GC, stipple and path.
// Whatever is done for one, such as realizing or releasing, has to be done for the other as well.
Paint fill_of(VorlaCanvasPolygon *poly) {
  return {poly->fill_pixel, poly->fill_rgba, poly->fill_gc, poly->fill_stipple, poly->fill_path};
}

Paint outline_of(VorlaCanvasPolygon *poly) {
  return {poly->outline_pixel, poly->outline_rgba, poly->outline_gc, poly->outline_stipple,
          poly->outline_path};
}

// The line is solid with round joins, which reach no further than half the width from a corner.
// item_bounds relies on this and leaves out any miters.
void set_outline_gc(VorlaCanvasPolygon *poly) {
  if (poly->outline_gc)
    gdk_gc_set_line_attributes(poly->outline_gc, vorla_canvas::width_in_gc_pixels(poly),
                               GDK_LINE_SOLID, GDK_CAP_ROUND, GDK_JOIN_ROUND);
}

// Stores the points as a closed ring, the last equal to the first. The triangle (0, 0), (4, 0),
// (0, 3) is kept as four points, while a list that already returns to its start is copied
// unchanged. A rejected list returns before the old points are freed; NULL or an empty one leaves
// the polygon empty. The update is left to polygon_set_arg.
void set_points(VorlaCanvasPolygon *poly, const VorlaCanvasPoints *points) {
  vorla_return_if_fail(vorla_canvas::finite_coordinates(points));
  g_free(poly->coords);
  poly->coords = nullptr;
  poly->num_points = 0;
  if (!points || points->num_points < 1) return;
  int n = points->num_points;
  const double *c = points->coords;
  // An exact comparison: a last point that misses the first by a rounding error counts as open and
  // gets one more point, which adds a tiny edge. A single point equals itself and stays alone.
  bool closed = c[0] == c[2 * n - 2] && c[1] == c[2 * n - 1];
  poly->num_points = closed ? n : n + 1;
  poly->coords = g_new(double, 2 * poly->num_points);
  memcpy(poly->coords, c, sizeof(double) * 2 * n);
  if (!closed) {
    poly->coords[2 * n] = c[0];
    poly->coords[2 * n + 1] = c[1];
  }
}

// Sets the fill (fill true) or outline from an allocated colour, or turns
// it off for NULL.
void set_color(VorlaCanvasPolygon *poly, bool fill, const GdkColor *color) {
  // Paint has to refer to the polygon's own fields for the assignments below to reach it; copies
  // would lose them.
  Paint paint = fill ? fill_of(poly) : outline_of(poly);
  if (fill)
    poly->fill_set = color != nullptr;
  else
    poly->outline_set = color != nullptr;
  // Turning a paint off clears its rgba but leaves the pixel and the GC as they were. The set flag
  // is what keeps polygon_draw from using them.
  paint.rgba = color ? vorla_canvas::rgba_from_color(color) : 0;
  if (color) {
    paint.pixel = color->pixel;
    vorla_canvas::set_gc_pixel(paint.gc, paint.pixel);
  }
}

// NULL turns the paint off. A name that does not parse changes nothing, not even the set flag.
void set_color_name(VorlaCanvasPolygon *poly, bool fill, const char *color_name) {
  GdkColor color;
  if (!color_name)
    set_color(poly, fill, nullptr);
  else if (vorla_canvas_get_color(poly->item.canvas, color_name, &color))
    set_color(poly, fill, &color);
}

// Cases that change something break out to the one update request at the end, and those that
// change nothing return before it. Colours need the update too, since turning a paint on or off
// decides whether its path exists.
void polygon_set_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasPolygon *poly = VORLA_CANVAS_POLYGON(object);
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(object);
  switch (arg_id) {
    case ARG_POINTS:
      set_points(poly, static_cast<VorlaCanvasPoints *>(GTK_VALUE_BOXED(*arg)));
      break;
    case ARG_FILL_COLOR: set_color_name(poly, true, GTK_VALUE_STRING(*arg)); break;
    case ARG_OUTLINE_COLOR: set_color_name(poly, false, GTK_VALUE_STRING(*arg)); break;
    case ARG_FILL_COLOR_GDK:
      set_color(poly, true, static_cast<GdkColor *>(GTK_VALUE_BOXED(*arg)));
      break;
    case ARG_OUTLINE_COLOR_GDK:
      set_color(poly, false, static_cast<GdkColor *>(GTK_VALUE_BOXED(*arg)));
      break;
    case ARG_FILL_COLOR_RGBA:
      // Any value turns the fill on, 0 included; turning it off takes a NULL colour or name.
      poly->fill_set = TRUE;
      vorla_canvas::set_rgba(item->canvas, fill_of(poly), GTK_VALUE_UINT(*arg));
      break;
    case ARG_OUTLINE_COLOR_RGBA: return;  // inert: nothing changes, nothing updates
    case ARG_FILL_STIPPLE:
      vorla_canvas::set_stipple(fill_of(poly), static_cast<GdkBitmap *>(GTK_VALUE_POINTER(*arg)));
      break;
    case ARG_OUTLINE_STIPPLE:
      vorla_canvas::set_stipple(outline_of(poly),
                                static_cast<GdkBitmap *>(GTK_VALUE_POINTER(*arg)));
      break;
    case ARG_WIDTH_PIXELS:
    case ARG_WIDTH_UNITS:
      vorla_canvas::set_width(poly, arg, arg_id == ARG_WIDTH_PIXELS);
      // Has to follow set_width, because it reads the new width back from the polygon.
      set_outline_gc(poly);
      break;
    default: return;
  }
  vorla_canvas_item_request_update(item);
}

void polygon_get_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasPolygon *poly = VORLA_CANVAS_POLYGON(object);
  switch (arg_id) {
    case ARG_POINTS:
      // The closing point is part of the answer, so a triangle set with three points reads back as
      // four.
      GTK_VALUE_BOXED(*arg) = vorla_canvas::copy_points(poly->coords, poly->num_points);
      break;
    case ARG_FILL_COLOR_GDK:
      GTK_VALUE_BOXED(*arg) = vorla_canvas::color_for_pixel(poly->item.canvas, poly->fill_pixel);
      break;
    case ARG_OUTLINE_COLOR_GDK:
      GTK_VALUE_BOXED(*arg) = vorla_canvas::color_for_pixel(poly->item.canvas, poly->outline_pixel);
      break;
    case ARG_FILL_COLOR_RGBA: GTK_VALUE_UINT(*arg) = poly->fill_rgba; break;
    case ARG_FILL_STIPPLE: GTK_VALUE_POINTER(*arg) = poly->fill_stipple; break;
    case ARG_OUTLINE_STIPPLE: GTK_VALUE_POINTER(*arg) = poly->outline_stipple; break;
    default: arg->type = GTK_TYPE_INVALID; break;
  }
}

// The count goes to zero along with the array, so that no loop over the points can run into freed
// memory. Both paints are released before the parent's destroy runs.
void polygon_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_POLYGON (object));
  VorlaCanvasPolygon *poly = VORLA_CANVAS_POLYGON(object);
  vorla::clear(poly->coords, g_free);
  poly->num_points = 0;
  vorla_canvas::release(fill_of(poly));
  vorla_canvas::release(outline_of(poly));
  vorla::chain_destroy(GTK_OBJECT_CLASS(polygon_parent_class), object);
}

// The box in item coordinates, or zeros when there are no points. Callers test num_points
// themselves, since zeros could also be a real box.
void item_bounds(VorlaCanvasPolygon *poly, double *x1, double *y1, double *x2, double *y2) {
  if (poly->num_points == 0) {
    *x1 = *y1 = *x2 = *y2 = 0.0;
    return;
  }
  const double *c = poly->coords;
  *x1 = *x2 = c[0];
  *y1 = *y2 = c[1];
  for (int i = 1; i < poly->num_points; ++i) {
    *x1 = MIN(*x1, c[2 * i]);
    *x2 = MAX(*x2, c[2 * i]);
    *y1 = MIN(*y1, c[2 * i + 1]);
    *y2 = MAX(*y2, c[2 * i + 1]);
  }
  // Half the width lies outside the edges: a square from 0 to 10 with a width of 2 gives -1 to 11.
  // It is added whether or not the outline is on.
  double hw = vorla_canvas::width_in_units(poly) / 2.0;
  *x1 -= hw;
  *y1 -= hw;
  *x2 += hw;
  *y2 += hw;
}

void polygon_bounds(VorlaCanvasItem *item, double *x1, double *y1, double *x2, double *y2) {
  vorla_return_if_fail(item != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_POLYGON (item));
  item_bounds(VORLA_CANVAS_POLYGON(item), x1, y1, x2, y2);
}

// On an anti-aliased canvas this builds the two paths that polygon_render paints. On a plain one
// it prepares the GCs and the box, and polygon_draw works from the points.
void polygon_update(VorlaCanvasItem *item, double *affine, ArtSVP *clip_path, int flags) {
  polygon_parent_class->update(item, affine, clip_path, flags);
  VorlaCanvasPolygon *poly = poly_of(item);
  if (item->canvas->antialiased) {
    if (vorla_canvas::moved_paths(item, affine, clip_path, flags,
                                  {&poly->fill_path, &poly->outline_path}))
      return;
    vorla_canvas_item_reset_bounds(item);
    // Without points the vpath is null, and so are both new paths. They are still passed on, so
    // that they replace the ones from before.
    ArtVpath *vpath = poly->num_points > 0
                          ? vorla_canvas::vpath_from_points(poly->coords, poly->num_points, affine)
                          : nullptr;
    // A fill that is off also yields null. polygon_render does not look at the set flags, so the
    // missing path is what keeps the fill from being painted.
    ArtSVP *fill = vpath && poly->fill_set ? vorla_canvas::fill_svp(vpath) : nullptr;
    vorla_canvas_item_update_svp_clip(item, &poly->fill_path, fill, clip_path);
    ArtSVP *outline = nullptr;
    // A width in units becomes pixels by the canvas zoom: 2 units at 3 pixels per unit give 6.
    if (vpath && poly->outline_set)
      outline = vorla_canvas::stroke_svp(
          vpath, poly->width_pixels ? poly->width : poly->width * item->canvas->pixels_per_unit);
    vorla_canvas_item_update_svp_clip(item, &poly->outline_path, outline, clip_path);
    // Fill and stroke are both made from this one vpath, so it can be freed only after the second.
    if (vpath) art_free(vpath);
    vorla_canvas::remember_affine(item, affine);
    return;
  }
  // A polygon that only moved keeps its bounds and its contexts.
  double x1, y1, x2, y2;
  if (!vorla_canvas::known_bounds(item, flags, &x1, &y1, &x2, &y2)) {
    set_outline_gc(poly);
    vorla_canvas::sync_gc(fill_of(poly));
    vorla_canvas::sync_gc(outline_of(poly));
    item_bounds(poly, &x1, &y1, &x2, &y2);
    vorla_canvas::remember_bounds(item, x1, y1, x2, y2);
  }
  // Runs for known and new bounds alike, since the affine can differ while the item's own box
  // stays the same.
  vorla_canvas::update_plain_bbox(item, affine, poly->num_points == 0, x1, y1, x2, y2);
}

// The parent is realized before the two GCs are set up, and polygon_unrealize goes the other way
// round.
void polygon_realize(VorlaCanvasItem *item) {
  polygon_parent_class->realize(item);
  VorlaCanvasPolygon *poly = VORLA_CANVAS_POLYGON(item);
  vorla_canvas::realize_gc(item, fill_of(poly));
  vorla_canvas::realize_gc(item, outline_of(poly));
}

void polygon_unrealize(VorlaCanvasItem *item) {
  VorlaCanvasPolygon *poly = VORLA_CANVAS_POLYGON(item);
  vorla_canvas::unrealize_gc(fill_of(poly));
  vorla_canvas::unrealize_gc(outline_of(poly));
  polygon_parent_class->unrealize(item);
}

// The body is a try block because the vectors can throw, and the caller is C code that an
// exception must not cross.
void polygon_draw(VorlaCanvasItem *item, GdkDrawable *drawable, int x, int y, int, int) try {
  VorlaCanvasPolygon *poly = poly_of(item);
  if (poly->num_points == 0) return;
  double i2c[6];
  vorla_canvas_item_i2c_affine(item, i2c);
  auto points = vorla_canvas::drawable_points(poly->coords, poly->num_points, i2c, x, y);
  std::vector<GdkPoint> gp = vorla_canvas::gdk_points(vorla_canvas::clip_polygon(points), false);
  // Nothing is left when the polygon lies wholly outside the clip.
  if (gp.empty()) return;
  auto n = static_cast<gint>(gp.size());
  // The fill goes first, so that the inner half of the outline, which lies over it, stays visible.
  if (poly->fill_set) {
    vorla_canvas::align_stipple(item->canvas, fill_of(poly));
    gdk_draw_polygon(drawable, poly->fill_gc, TRUE, gp.data(), n);
  }
  if (poly->outline_set) {
    vorla_canvas::align_stipple(item->canvas, outline_of(poly));
    gdk_draw_polygon(drawable, poly->outline_gc, FALSE, gp.data(), n);
  }
} catch (...) {
  vorla::caught(__func__);
}

// Keeps the same order as polygon_draw: the outline is composited over the fill.
void polygon_render(VorlaCanvasItem *item, VorlaCanvasBuf *buf) {
  VorlaCanvasPolygon *poly = poly_of(item);
  vorla_canvas::render(buf, fill_of(poly));
  vorla_canvas::render(buf, outline_of(poly));
}

// The distance is measured to the bare shape and then reduced by the outline's outer half: with a
// width of 4, a distance of 3 becomes 1, and a distance of 1 becomes 0 and not -1. The fill flag
// is not consulted, so an unfilled polygon is picked by its inside as well.
double polygon_point(VorlaCanvasItem *item, double x, double y, int, int, VorlaCanvasItem **hit) {
  VorlaCanvasPolygon *poly = poly_of(item);
  *hit = item;
  double d = vorla_canvas_polygon_to_point(poly->coords, poly->num_points, x, y);
  if (poly->outline_set) {
    d -= vorla_canvas::width_in_units(poly) / 2.0;
    if (d < 0.0) d = 0.0;
  }
  return d;
}

// The closing point moves with the rest, so the ring stays closed.
void polygon_translate(VorlaCanvasItem *item, double dx, double dy) {
  VorlaCanvasPolygon *poly = VORLA_CANVAS_POLYGON(item);
  for (int i = 0; i < poly->num_points; ++i) {
    poly->coords[2 * i] += dx;
    poly->coords[2 * i + 1] += dy;
  }
  // Paths and bounds kept from earlier updates belong to the old position, so they are dropped
  // before the new box is set.
  vorla_canvas::forget_shapes(item);
  if (poly->num_points == 0) {
    item->x1 = item->y1 = item->x2 = item->y2 = 0.0;
    return;
  }
  double x1, y1, x2, y2;
  item_bounds(poly, &x1, &y1, &x2, &y2);
  vorla_canvas::translated_box(item, x1, y1, x2, y2);
}

// Ties the argument names to the ids above and fills the class's slots. The parent class is
// fetched here, before any slot that chains up can run.
void polygon_class_init(VorlaCanvasPolygonClass *klass) {
  polygon_parent_class =
      static_cast<VorlaCanvasItemClass *>(gtk_type_class(VORLA_TYPE_CANVAS_ITEM));
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  VorlaCanvasItemClass *item_class = VORLA_CANVAS_ITEM_CLASS(klass);
  const vorla::ArgType args[] = {
      {"VorlaCanvasPolygon::points", GTK_TYPE_VORLA_CANVAS_POINTS, GTK_ARG_READWRITE, ARG_POINTS},
      {"VorlaCanvasPolygon::fill_color", GTK_TYPE_STRING, GTK_ARG_WRITABLE, ARG_FILL_COLOR},
      {"VorlaCanvasPolygon::fill_color_gdk", GDK_TYPE_COLOR, GTK_ARG_READWRITE, ARG_FILL_COLOR_GDK},
      {"VorlaCanvasPolygon::fill_color_rgba", GTK_TYPE_UINT, GTK_ARG_READWRITE,
       ARG_FILL_COLOR_RGBA},
      {"VorlaCanvasPolygon::outline_color", GTK_TYPE_STRING, GTK_ARG_WRITABLE, ARG_OUTLINE_COLOR},
      {"VorlaCanvasPolygon::outline_color_gdk", GDK_TYPE_COLOR, GTK_ARG_READWRITE,
       ARG_OUTLINE_COLOR_GDK},
      {"VorlaCanvasPolygon::outline_color_rgba", GTK_TYPE_UINT, GTK_ARG_READWRITE,
       ARG_OUTLINE_COLOR_RGBA},
      {"VorlaCanvasPolygon::fill_stipple", GDK_TYPE_DRAWABLE, GTK_ARG_READWRITE, ARG_FILL_STIPPLE},
      {"VorlaCanvasPolygon::outline_stipple", GDK_TYPE_DRAWABLE, GTK_ARG_READWRITE,
       ARG_OUTLINE_STIPPLE},
      {"VorlaCanvasPolygon::width_pixels", GTK_TYPE_UINT, GTK_ARG_WRITABLE, ARG_WIDTH_PIXELS},
      {"VorlaCanvasPolygon::width_units", GTK_TYPE_DOUBLE, GTK_ARG_WRITABLE, ARG_WIDTH_UNITS},
  };
  vorla::add_arg_types(G_OBJECT_CLASS(klass), args, G_N_ELEMENTS(args));
  object_class->set_arg = polygon_set_arg;
  object_class->get_arg = polygon_get_arg;
  object_class->destroy = polygon_destroy;
  item_class->update = polygon_update;
  item_class->realize = polygon_realize;
  item_class->unrealize = polygon_unrealize;
  item_class->draw = polygon_draw;
  item_class->render = polygon_render;
  item_class->point = polygon_point;
  item_class->translate = polygon_translate;
  item_class->bounds = polygon_bounds;
}

}  // namespace

// No instance function is given: GTK clears a new record, and zeros are the right start, with no
// points and both fill and outline off.
VORLA_DEFINE_TYPE(vorla_canvas_polygon_get_type, VorlaCanvasPolygon, VorlaCanvasPolygonClass,
                  VORLA_TYPE_CANVAS_ITEM, polygon_class_init, nullptr)
