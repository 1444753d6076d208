// The polyline canvas item.

#include "vorla-canvas-line.h"

#include <libart_lgpl/art_affine.h>
#include <libart_lgpl/art_misc.h>
#include <libart_lgpl/art_rect.h>
#include <libart_lgpl/art_svp.h>
#include <libart_lgpl/art_svp_ops.h>
#include <libart_lgpl/art_vpath.h>
#include <math.h>
#include <string.h>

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

using vorla_canvas::DPoint;
using vorla_canvas::Paint;

// The record without a checked cast, for the update, the repaint and the
// pick: they reach many items, and the class's slots are called for
// lines only.
VorlaCanvasLine *line_of(VorlaCanvasItem *item) {
  // This holds because GTK's object layout puts the parent record first, so the item and the line
  // share one address.
  return reinterpret_cast<VorlaCanvasLine *>(item);
}

// Six x, y pairs, or twelve doubles. The sixth pair repeats the first, so the outline is closed as
// it stands.
constexpr int kArrowPoints = 6;
constexpr int kSplineSteps = 12;

// The ids that the table in line_class_init ties to argument names, and on which line_set_arg and
// line_get_arg switch. Zero is taken by a placeholder, so real ids start at 1.
enum {
  ARG_0,
  ARG_POINTS,
  ARG_FILL_COLOR,
  ARG_FILL_COLOR_GDK,
  ARG_FILL_COLOR_RGBA,
  ARG_FILL_STIPPLE,
  ARG_WIDTH_PIXELS,
  ARG_WIDTH_UNITS,
  ARG_CAP_STYLE,
  ARG_JOIN_STYLE,
  ARG_LINE_STYLE,
  ARG_FIRST_ARROWHEAD,
  ARG_LAST_ARROWHEAD,
  ARG_SMOOTH,
  ARG_SPLINE_STEPS,
  ARG_ARROW_SHAPE_A,
  ARG_ARROW_SHAPE_B,
  ARG_ARROW_SHAPE_C
};

// Set once in line_class_init. The update, realize, unrealize and destroy slots chain up through
// it, so it has to be filled before a line is created.
VorlaCanvasItemClass *line_parent_class;

// The line's one paint: its colour, GC, stipple and path.
Paint stroke_of(VorlaCanvasLine *line) {
  // The arrowheads' paths are not part of it: code that paints, frees or repaints the line has to
  // deal with those two separately.
  return {line->fill_pixel, line->fill_rgba, line->gc, line->fill_stipple, line->fill_path};
}

// Line width in item units.
double effective_width(VorlaCanvasLine *line) { return vorla_canvas::width_in_units(line); }

// Does nothing while there is no GC. line_update calls it again when it works out new bounds, so
// settings made before the GC exists still reach it.
void set_line_gc(VorlaCanvasLine *line) {
  if (!line->gc) return;
  int w = vorla_canvas::width_in_gc_pixels(line);
  // One arrowhead is enough to make both ends butt. make_arrow has ended the shaft inside the
  // arrow, and a round or projecting cap would carry it further towards the tip.
  GdkCapStyle cap =
      (line->first_arrowhead || line->last_arrowhead) ? GDK_CAP_BUTT : line->cap_style;
  gdk_gc_set_line_attributes(line->gc, w, line->line_style, cap, line->join_style);
}

// Puts the end point back from an arrow polygon's tip.
void restore_tip(double *end, const double *polygon) {
  // make_arrow stores the tip as the polygon's first pair. While an arrowhead is on, that pair is
  // the one record of where the line really ends, since the point in coords has been moved back.
  end[0] = polygon[0];
  end[1] = polygon[1];
}

// One end's arrow: the polygon around the tip `end`, pointing away from
// `from`; the end point then moves back to where the shaft meets the arrow.
void make_arrow(double *end, const double *from, double *poly, double a, double b, double c,
                double f, double backup) {
  // For a tip at (100, 0), from at (0, 0), a = 8, b = 10, c = 4, f = 0.25 and backup = 5.5, the
  // polygon runs (100, 0), (90, -4), (91.5, -1), (91.5, 1), (90, 4), (100, 0), and the end point
  // becomes (94.5, 0). The shaft, 2 wide, then ends inside the arrow, with its edges meeting the
  // arrow's back at y = -1 and y = 1.
  double px = end[0], py = end[1];
  double dx = px - from[0], dy = py - from[1];
  double length = sqrt(dx * dx + dy * dy);
  double cosv = 0.0, sinv = 0.0;
  // Coinciding points would divide by zero. With sine and cosine left at 0, all six points fall on
  // the tip and the end point stays where it is.
  if (length >= VORLA_CANVAS_EPSILON) {
    cosv = dx / length;
    sinv = dy / length;
  }
  // The notch in the arrow's back, on the shaft's axis at distance a behind the tip.
  double vx = px - a * cosv, vy = py - a * sinv;
  // The vector (t, -u) is c long and at right angles to the shaft. It leads from the axis out to
  // one barb.
  double t = c * sinv, u = c * cosv;
  poly[0] = poly[10] = px;
  poly[1] = poly[11] = py;
  poly[2] = px - b * cosv + t;
  poly[3] = py - b * sinv - u;
  // The other barb is the first one mirrored across the axis, hence twice the offset, taken the
  // opposite way.
  poly[8] = poly[2] - 2.0 * t;
  poly[9] = poly[3] + 2.0 * u;
  // The two inner points lie between barb and notch, weighted by f. With f = 0.25 they are a
  // quarter of the way from the notch to the barb, which is where the shaft's edge crosses the
  // arrow's back.
  poly[4] = f * poly[2] + (1.0 - f) * vx;
  poly[5] = f * poly[3] + (1.0 - f) * vy;
  poly[6] = f * poly[8] + (1.0 - f) * vx;
  poly[7] = f * poly[9] + (1.0 - f) * vy;
  end[0] = px - backup * cosv;
  end[1] = py - backup * sinv;
}

// After this call a polygon exists exactly when its arrowhead is on, and the end point is the true
// tip again. Without the restoring step each update would shorten the line a little more. A newly
// allocated polygon holds no values until make_arrow fills it, which reconfigure_arrows does
// before it returns.
void sync_arrow(bool on, double **polygon, double *end) {
  if (on) {
    if (*polygon)
      restore_tip(end, *polygon);
    else
      *polygon = g_new(double, 2 * kArrowPoints);
  } else if (*polygon) {
    // The tip has to be read back before the polygon is freed, or the line would stay shortened
    // for good.
    restore_tip(end, *polygon);
    g_free(*polygon);
    *polygon = nullptr;
  }
}

// Rebuilds both arrows from the true end points and can be run any number of times. Both ends are
// restored before either arrow is made, because in a line of two points each end gives the other
// its direction.
void reconfigure_arrows(VorlaCanvasLine *line) {
  if (line->num_points == 0) return;
  double *first = line->coords, *last = line->coords + 2 * (line->num_points - 1);
  sync_arrow(line->first_arrowhead, &line->first_arrow_polygon, first);
  sync_arrow(line->last_arrowhead, &line->last_arrow_polygon, last);
  if (!line->first_arrowhead && !line->last_arrowhead) return;
  // A single point gives no direction: the arrow polygons collapse on it.
  double w = effective_width(line);
  // Shape c is counted from the shaft's edge, so half the width is added to measure it from the
  // axis.
  double a = line->arrow_shape_a, b = line->arrow_shape_b, c = line->arrow_shape_c + w / 2.0;
  if (line->width_pixels) {
    double z = line->item.canvas->pixels_per_unit;
    a /= z;
    b /= z;
    c /= z;
  }
  // The small additions keep c above zero, so the division below is defined even when shape c and
  // the width are both 0.
  a += 0.001;
  b += 0.001;
  c += 0.001;
  // The share of the barb's reach that the shaft's half width takes up. For a width of 2 units and
  // a shape of 8, 10, 3, c is 3 + 1 = 4 and f is 1 / 4, leaving out the added thousandths.
  double f = (line->width / 2.0) / c;
  // How far the end point moves back: a mean of b and half of a, weighted by f. With the same
  // numbers it is 0.25 * 10 + 8 * 0.75 / 2 = 5.5, short of the notch at 8, so the shaft overlaps
  // the arrow and no gap shows.
  double backup = f * b + a * (1.0 - f) / 2.0;
  if (line->first_arrowhead) {
    const double *from = line->num_points > 1 ? first + 2 : first;
    make_arrow(first, from, line->first_arrow_polygon, a, b, c, f, backup);
  }
  if (line->last_arrowhead) {
    const double *from = line->num_points > 1 ? last - 2 : last;
    make_arrow(last, from, line->last_arrow_polygon, a, b, c, f, backup);
  }
}

// Widens the box in place to take in one point. The box must already hold a real point, as
// item_bounds sees to by starting from the first coordinate; starting from zeros would pull the
// origin in.
void grow(double *x1, double *y1, double *x2, double *y2, double x, double y) {
  *x1 = MIN(*x1, x);
  *y1 = MIN(*y1, y);
  *x2 = MAX(*x2, x);
  *y2 = MAX(*y2, y);
}

// The bounds in item coordinates, with the width, the miters and the arrows.
void item_bounds(VorlaCanvasLine *line, double *x1, double *y1, double *x2, double *y2) {
  if (line->num_points == 0) {
    *x1 = *y1 = *x2 = *y2 = 0.0;
    return;
  }
  const double *c = line->coords;
  *x1 = *x2 = c[0];
  *y1 = *y2 = c[1];
  for (int i = 1; i < line->num_points; ++i) grow(x1, y1, x2, y2, c[2 * i], c[2 * i + 1]);
  // The whole width is added, not half: the corner of a projecting cap lies about 0.71 of the
  // width from the end point, which on a slanted line can exceed half the width along one axis.
  double w = effective_width(line);
  *x1 -= w;
  *y1 -= w;
  *x2 += w;
  *y2 += w;
  // A sharp join's miter can stick out further than the margin above. Inner points alone have a
  // join, so a line of two points skips the loop, and a join for which no miter is found adds
  // nothing.
  if (line->join_style == GDK_JOIN_MITER) {
    for (int i = 1; i + 1 < line->num_points; ++i) {
      const double *p = c + 2 * (i - 1);
      double mx1, my1, mx2, my2;
      if (vorla_canvas_get_miter_points(p[0], p[1], p[2], p[3], p[4], p[5], w, &mx1, &my1, &mx2,
                                        &my2)) {
        grow(x1, y1, x2, y2, mx1, my1);
        grow(x1, y1, x2, y2, mx2, my2);
      }
    }
  }
  // The end points in coords stop short of the tips while arrowheads are on, so the polygons have
  // to be added for the box to reach the tips and the barbs.
  const double *arrows[2] = {line->first_arrowhead ? line->first_arrow_polygon : nullptr,
                             line->last_arrowhead ? line->last_arrow_polygon : nullptr};
  for (const double *poly : arrows)
    if (poly)
      for (int i = 0; i < kArrowPoints; ++i) grow(x1, y1, x2, y2, poly[2 * i], poly[2 * i + 1]);
}

// Queues the repaint of what the line shows after a change of its colour
// or stipple. The anti-aliased arrowheads take the stroke's colour and
// reach beyond its path; on a plain canvas the line's box holds them.
void request_redraw(VorlaCanvasLine *line) {
  VorlaCanvasItem *item = &line->item;
  vorla_canvas_item_request_redraw_svp(item, line->fill_path);
  if (!item->canvas->antialiased) return;
  vorla_canvas_item_request_redraw_svp(item, line->first_arrow_path);
  vorla_canvas_item_request_redraw_svp(item, line->last_arrow_path);
}

// Asks for a repaint and not for an update: a colour moves no edge, so the paths and bounds still
// hold.
void set_fill_color(VorlaCanvasLine *line, const GdkColor &color) {
  vorla_canvas::set_color(line->item.canvas, stroke_of(line), color);
  request_redraw(line);
}

// The arrow polygons have to go with the points. One left behind would make sync_arrow write the
// old line's tip over an end point of the new line.
void clear_points(VorlaCanvasLine *line) {
  vorla::clear(line->coords, g_free);
  line->num_points = 0;
  vorla::clear(line->first_arrow_polygon, g_free);
  vorla::clear(line->last_arrow_polygon, g_free);
}

// The check comes first, so a rejected list leaves the old points in place. The line keeps its own
// copy, x and y in turn: three points make six doubles. A NULL or empty list leaves a line without
// points. The arrows are built again in the update asked for here.
void set_points(VorlaCanvasLine *line, const VorlaCanvasPoints *points) {
  vorla_return_if_fail(vorla_canvas::finite_coordinates(points));
  clear_points(line);
  if (points && points->num_points > 0) {
    line->num_points = points->num_points;
    line->coords =
        static_cast<double *>(g_memdup(points->coords, sizeof(double) * 2 * points->num_points));
  }
  vorla_canvas_item_request_update(VORLA_CANVAS_ITEM(line));
}

// Colours and stipples end in request_redraw, while whatever can change the shape asks for an
// update, in which the arrows, paths and bounds are worked out. A new argument has to pick the
// right one of the two.
void line_set_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasLine *line = VORLA_CANVAS_LINE(object);
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(object);
  switch (arg_id) {
    case ARG_POINTS:
      set_points(line, static_cast<VorlaCanvasPoints *>(GTK_VALUE_BOXED(*arg)));
      break;
    case ARG_FILL_COLOR: {
      // A NULL colour name gives black; one that does not parse changes nothing.
      GdkColor color;
      const char *color_name = GTK_VALUE_STRING(*arg);
      if (vorla_canvas_get_color(item->canvas, color_name, &color) || !color_name)
        set_fill_color(line, color);
      break;
    }
    case ARG_FILL_COLOR_GDK:
      // NULL is ignored here and the line keeps its colour; a polygon given NULL has its paint
      // turned off instead.
      if (GTK_VALUE_BOXED(*arg))
        set_fill_color(line, *static_cast<GdkColor *>(GTK_VALUE_BOXED(*arg)));
      break;
    case ARG_FILL_COLOR_RGBA:
      line->fill_rgba = GTK_VALUE_UINT(*arg);
      request_redraw(line);
      break;
    case ARG_FILL_STIPPLE:
      vorla_canvas::set_stipple(stroke_of(line), static_cast<GdkBitmap *>(GTK_VALUE_POINTER(*arg)));
      request_redraw(line);
      break;
    case ARG_WIDTH_PIXELS:
    case ARG_WIDTH_UNITS:
      vorla_canvas::set_width(line, arg, arg_id == ARG_WIDTH_PIXELS);
      set_line_gc(line);
      vorla_canvas_item_request_update(item);
      break;
    case ARG_CAP_STYLE:
      // The GC is not touched here: the cap and the join reach it through set_line_gc, when
      // line_update works out new bounds.
      line->cap_style = static_cast<GdkCapStyle>(GTK_VALUE_ENUM(*arg));
      vorla_canvas_item_request_update(item);
      break;
    case ARG_JOIN_STYLE:
      line->join_style = static_cast<GdkJoinStyle>(GTK_VALUE_ENUM(*arg));
      vorla_canvas_item_request_update(item);
      break;
    case ARG_LINE_STYLE:
      line->line_style = static_cast<GdkLineStyle>(GTK_VALUE_ENUM(*arg));
      set_line_gc(line);
      vorla_canvas_item_request_update(item);
      break;
    case ARG_FIRST_ARROWHEAD:
      // Turning the arrowhead off leaves its polygon alone until the update, because sync_arrow
      // still needs the tip stored in it.
      line->first_arrowhead = GTK_VALUE_BOOL(*arg) & 1;
      vorla_canvas_item_request_update(item);
      break;
    case ARG_LAST_ARROWHEAD:
      line->last_arrowhead = GTK_VALUE_BOOL(*arg) & 1;
      vorla_canvas_item_request_update(item);
      break;
    case ARG_ARROW_SHAPE_A:
      // A negative size counts by its magnitude. For shape c this also keeps the divisor in
      // reconfigure_arrows from falling to zero or below.
      line->arrow_shape_a = fabs(GTK_VALUE_DOUBLE(*arg));
      vorla_canvas_item_request_update(item);
      break;
    case ARG_ARROW_SHAPE_B:
      line->arrow_shape_b = fabs(GTK_VALUE_DOUBLE(*arg));
      vorla_canvas_item_request_update(item);
      break;
    case ARG_ARROW_SHAPE_C:
      line->arrow_shape_c = fabs(GTK_VALUE_DOUBLE(*arg));
      vorla_canvas_item_request_update(item);
      break;
    default: break;  // smooth and spline_steps: smoothing is not offered
  }
}

void line_get_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasLine *line = VORLA_CANVAS_LINE(object);
  switch (arg_id) {
    case ARG_POINTS:
      GTK_VALUE_BOXED(*arg) = vorla_canvas::copy_points(line->coords, line->num_points);
      break;
    case ARG_FILL_COLOR_GDK:
      GTK_VALUE_BOXED(*arg) = vorla_canvas::color_for_pixel(line->item.canvas, line->fill_pixel);
      break;
    case ARG_FILL_COLOR_RGBA: GTK_VALUE_UINT(*arg) = line->fill_rgba; break;
    case ARG_FILL_STIPPLE: GTK_VALUE_POINTER(*arg) = line->fill_stipple; break;
    case ARG_CAP_STYLE: GTK_VALUE_ENUM(*arg) = line->cap_style; break;
    case ARG_JOIN_STYLE: GTK_VALUE_ENUM(*arg) = line->join_style; break;
    case ARG_LINE_STYLE: GTK_VALUE_ENUM(*arg) = line->line_style; break;
    case ARG_FIRST_ARROWHEAD: GTK_VALUE_BOOL(*arg) = line->first_arrowhead; break;
    case ARG_LAST_ARROWHEAD: GTK_VALUE_BOOL(*arg) = line->last_arrowhead; break;
    // Smoothing reads as off and the steps as the constant, whatever was set, since line_set_arg
    // ignores both.
    case ARG_SMOOTH: GTK_VALUE_BOOL(*arg) = FALSE; break;
    case ARG_SPLINE_STEPS: GTK_VALUE_UINT(*arg) = kSplineSteps; break;
    case ARG_ARROW_SHAPE_A: GTK_VALUE_DOUBLE(*arg) = line->arrow_shape_a; break;
    case ARG_ARROW_SHAPE_B: GTK_VALUE_DOUBLE(*arg) = line->arrow_shape_b; break;
    case ARG_ARROW_SHAPE_C: GTK_VALUE_DOUBLE(*arg) = line->arrow_shape_c; break;
    // Ids without a case, such as the colour name and the two widths, answer with the invalid
    // type, by which GTK callers know that no value was read.
    default: arg->type = GTK_TYPE_INVALID; break;
  }
}

// Frees what the line owns before the parent's destroy runs. The two arrow paths are freed by hand
// because the Paint given to release does not contain them.
void line_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_LINE (object));
  VorlaCanvasLine *line = VORLA_CANVAS_LINE(object);
  clear_points(line);
  vorla_canvas::release(stroke_of(line));
  vorla::clear(line->first_arrow_path, art_svp_free);
  vorla::clear(line->last_arrow_path, art_svp_free);
  vorla::chain_destroy(GTK_OBJECT_CLASS(line_parent_class), object);
}

// Stores a null path for an arrowhead that is off, which line_render takes as nothing to paint.
// Otherwise the polygon is turned into canvas coordinates by the affine and filled. The vpath is a
// temporary and is freed here; the finished path is handed to the item.
void update_arrow_path(VorlaCanvasItem *item, ArtSVP **path, bool on, const double *poly,
                       double *affine, ArtSVP *clip_path) {
  if (!on || !poly) {
    vorla_canvas_item_update_svp(item, path, nullptr);
    return;
  }
  ArtVpath *vpath = vorla_canvas::vpath_from_points(poly, kArrowPoints, affine);
  ArtSVP *svp = vorla_canvas::fill_svp(vpath);
  art_free(vpath);
  vorla_canvas_item_update_svp_clip(item, path, svp, clip_path);
}

void line_update(VorlaCanvasItem *item, double *affine, ArtSVP *clip_path, int flags) {
  line_parent_class->update(item, affine, clip_path, flags);
  VorlaCanvasLine *line = line_of(item);
  // Has to come before any path or bounds: it shortens the ends in coords and fills the polygons
  // that both are made from.
  reconfigure_arrows(line);
  if (item->canvas->antialiased) {
    if (vorla_canvas::moved_paths(
            item, affine, clip_path, flags,
            {&line->fill_path, &line->first_arrow_path, &line->last_arrow_path}))
      return;
    vorla_canvas_item_reset_bounds(item);
    if (line->num_points > 0) {
      // The vpath is already in canvas pixels, so a width in pixels is used as it is, and one in
      // units is scaled by the affine's expansion, the square root of its area factor. Under a
      // scale of 2 by 8 that is 4, and a width of 3 units becomes 12 pixels.
      ArtVpath *vpath = vorla_canvas::vpath_from_points(line->coords, line->num_points, affine);
      ArtSVP *svp = vorla_canvas::stroke_svp(
          vpath, line->width_pixels ? line->width : line->width * art_affine_expansion(affine));
      art_free(vpath);
      vorla_canvas_item_update_svp_clip(item, &line->fill_path, svp, clip_path);
    } else {
      // A line that has lost its points must drop its old stroke too, or line_render would go on
      // painting it.
      vorla_canvas_item_update_svp(item, &line->fill_path, nullptr);
    }
    update_arrow_path(item, &line->first_arrow_path, line->first_arrowhead,
                      line->first_arrow_polygon, affine, clip_path);
    update_arrow_path(item, &line->last_arrow_path, line->last_arrowhead, line->last_arrow_polygon,
                      affine, clip_path);
    // Recorded last, when all three paths have been built with this affine.
    vorla_canvas::remember_affine(item, affine);
    return;
  }
  // The miters cost trigonometry at every join: a line that only moved
  // keeps its bounds, and its context as it was set up.
  double x1, y1, x2, y2;
  if (!vorla_canvas::known_bounds(item, flags, &x1, &y1, &x2, &y2)) {
    vorla_canvas::sync_gc(stroke_of(line));
    set_line_gc(line);
    item_bounds(line, &x1, &y1, &x2, &y2);
    vorla_canvas::remember_bounds(item, x1, y1, x2, y2);
  }
  // The bounds are kept in item coordinates and go through the affine on each update, known or
  // new. The emptiness is passed separately, because a box of zeros alone would look like a point
  // at the origin.
  vorla_canvas::update_plain_bbox(item, affine, line->num_points == 0, x1, y1, x2, y2);
}

// The parent comes first here and last in line_unrealize, so the line's GC lives within the
// parent's realized state. Width, cap and join are not set here but in line_update.
void line_realize(VorlaCanvasItem *item) {
  line_parent_class->realize(item);
  vorla_canvas::realize_gc(item, stroke_of(VORLA_CANVAS_LINE(item)));
}

void line_unrealize(VorlaCanvasItem *item) {
  vorla_canvas::unrealize_gc(stroke_of(VORLA_CANVAS_LINE(item)));
  line_parent_class->unrealize(item);
}

// The vectors may throw when memory runs out, and an exception must not pass into the C code that
// calls this slot, so the whole body is inside the try.
void line_draw(VorlaCanvasItem *item, GdkDrawable *drawable, int x, int y, int, int) try {
  VorlaCanvasLine *line = line_of(item);
  if (line->num_points == 0) return;
  double i2c[6];
  vorla_canvas_item_i2c_affine(item, i2c);
  vorla_canvas::align_stipple(item->canvas, stroke_of(line));
  auto points = vorla_canvas::drawable_points(line->coords, line->num_points, i2c, x, y);
  // Clipping can cut the line into several runs. Each is drawn by itself, so that no false segment
  // joins the end of one to the start of the next.
  for (const auto &run : vorla_canvas::clip_polyline(points)) {
    std::vector<GdkPoint> gp = vorla_canvas::gdk_points(run, true);
    // A run that comes down to fewer than two points has no segment to draw.
    if (gp.size() >= 2) gdk_draw_lines(drawable, line->gc, gp.data(), static_cast<gint>(gp.size()));
  }
  const double *arrows[2] = {line->first_arrowhead ? line->first_arrow_polygon : nullptr,
                             line->last_arrowhead ? line->last_arrow_polygon : nullptr};
  for (const double *poly : arrows) {
    if (!poly) continue;
    auto ap = vorla_canvas::drawable_points(poly, kArrowPoints, i2c, x, y);
    std::vector<GdkPoint> gp = vorla_canvas::gdk_points(vorla_canvas::clip_polygon(ap), false);
    // Fewer than three points enclose no area, as when the arrow is clipped away.
    if (gp.size() >= 3)
      gdk_draw_polygon(drawable, line->gc, TRUE, gp.data(), static_cast<gint>(gp.size()));
  }
} catch (...) {
  vorla::caught(__func__);
}

// The low byte of fill_rgba is the alpha. At 0x80, about half, two coats over the same spot would
// cover about 75 percent. At 0xff a second coat changes nothing, so the parts are painted one
// after another without the cost of a union.
void line_render(VorlaCanvasItem *item, VorlaCanvasBuf *buf) {
  VorlaCanvasLine *line = line_of(item);
  // A translucent stroke and arrowheads, composited one by one, would show
  // twice where the shaft runs into an arrowhead: they are painted as the
  // one area they cover together.
  if ((line->fill_rgba & 0xff) != 0xff && line->fill_path &&
      (line->first_arrow_path || line->last_arrow_path)) {
    ArtSVP *area = nullptr;
    for (ArtSVP *arrow : {line->first_arrow_path, line->last_arrow_path}) {
      if (!arrow) continue;
      // The first union starts from fill_path, which still belongs to the line and must not be
      // freed. A later one starts from area, a temporary that is freed once the new union exists.
      // The test above guarantees at least one arrow, so area is set after the loop.
      ArtSVP *joined = art_svp_union(area ? area : line->fill_path, arrow);
      if (area) art_svp_free(area);
      area = joined;
    }
    vorla_canvas_render_svp(buf, area, line->fill_rgba);
    art_svp_free(area);
    return;
  }
  vorla_canvas::render(buf, stroke_of(line));
  if (line->first_arrow_path) vorla_canvas_render_svp(buf, line->first_arrow_path, line->fill_rgba);
  if (line->last_arrow_path) vorla_canvas_render_svp(buf, line->last_arrow_path, line->fill_rgba);
}

double point_distance(const double *p, double x, double y) {
  return sqrt((x - p[0]) * (x - p[0]) + (y - p[1]) * (y - p[1]));
}

// Gives the distance in item units from (x, y) to the nearest part of the line, 0 when the point
// is on it. Each segment is tested as a closed four-cornered outline, with its start corners in
// poly[0] to poly[3] and its end corners in poly[4] to poly[7]. Joins, round caps and arrows are
// tested besides, and the first hit ends the search, as nothing can be nearer.
double line_point(VorlaCanvasItem *item, double x, double y, int, int, VorlaCanvasItem **hit) {
  VorlaCanvasLine *line = line_of(item);
  *hit = item;
  // Far beyond any ordinary distance. It is what a line without points returns, so the caller has
  // to judge by the distance: hit is set in every case.
  double best = 1.0e36;
  double w = effective_width(line);
  // At least one canvas pixel wide, so that thin lines can be picked.
  w = MAX(w, 1.0 / item->canvas->pixels_per_unit);
  const int n = line->num_points;
  const bool project = line->cap_style == GDK_CAP_PROJECTING;
  double poly[10];
  // Carries a failed miter from the end of one segment to the start of the next, where the gap is
  // then tested as a bevel.
  bool miter_to_bevel = false;
  for (int i = 0; i + 1 < n; ++i) {
    const double *c = line->coords + 2 * i;
    if ((line->cap_style == GDK_CAP_ROUND && i == 0) ||
        (i > 0 && line->join_style == GDK_JOIN_ROUND)) {
      // A round cap or join is a disc of radius w / 2 around the point: with w = 4, a point 5 away
      // is 3 from the edge. The disc at the line's last point is tested after the loop, which
      // looks at each segment's start.
      double d = point_distance(c, x, y) - w / 2.0;
      if (d < VORLA_CANVAS_EPSILON) return 0.0;
      best = MIN(best, d);
    }
    if (i == 0) {
      // The points are passed in reverse because the helper gives the corners at the second point,
      // and here the corners at the segment's start are wanted.
      vorla_canvas_get_butt_points(c[2], c[3], c[0], c[1], w, project, &poly[0], &poly[1], &poly[2],
                                   &poly[3]);
    } else if (line->join_style == GDK_JOIN_MITER && !miter_to_bevel) {
      // Both segments share the two miter corners. They are taken over in swapped order, so that
      // the outline runs round the segment and does not cross itself.
      double p2x = poly[4], p2y = poly[5];
      poly[0] = poly[6];
      poly[1] = poly[7];
      poly[2] = p2x;
      poly[3] = p2y;
    } else {
      double prev[4] = {poly[4], poly[5], poly[6], poly[7]};
      vorla_canvas_get_butt_points(c[2], c[3], c[0], c[1], w, FALSE, &poly[0], &poly[1], &poly[2],
                                   &poly[3]);
      // Where two square-ended segments meet at an angle, a gap stays open on the outer side. The
      // wedge between the previous segment's end corners and this one's start corners fills it. A
      // round join needs none, as its disc covers the gap.
      if (line->join_style == GDK_JOIN_BEVEL || miter_to_bevel) {
        double wedge[10] = {poly[0], poly[1], poly[2], poly[3], prev[0],
                            prev[1], prev[2], prev[3], poly[0], poly[1]};
        double d = vorla_canvas_polygon_to_point(wedge, 5, x, y);
        if (d < VORLA_CANVAS_EPSILON) return 0.0;
        best = MIN(best, d);
        miter_to_bevel = false;
      }
    }
    // The last segment, number 2 for a line of four points. It has no join at its end, so it gets
    // the cap.
    if (i == n - 2) {
      vorla_canvas_get_butt_points(c[0], c[1], c[2], c[3], w, project, &poly[4], &poly[5], &poly[6],
                                   &poly[7]);
    } else if (line->join_style == GDK_JOIN_MITER) {
      // When the helper finds no miter for this join, the segment ends square and the flag has the
      // next one test the wedge.
      if (!vorla_canvas_get_miter_points(c[0], c[1], c[2], c[3], c[4], c[5], w, &poly[4], &poly[5],
                                         &poly[6], &poly[7])) {
        miter_to_bevel = true;
        vorla_canvas_get_butt_points(c[0], c[1], c[2], c[3], w, FALSE, &poly[4], &poly[5], &poly[6],
                                     &poly[7]);
      }
    } else {
      vorla_canvas_get_butt_points(c[0], c[1], c[2], c[3], w, FALSE, &poly[4], &poly[5], &poly[6],
                                   &poly[7]);
    }
    // The first corner is repeated as the fifth point to close the outline.
    poly[8] = poly[0];
    poly[9] = poly[1];
    double d = vorla_canvas_polygon_to_point(poly, 5, x, y);
    if (d < VORLA_CANVAS_EPSILON) return 0.0;
    best = MIN(best, d);
  }
  // Also covers a line of one point, which the loop skips: with round caps it can be picked as a
  // single disc.
  if (line->cap_style == GDK_CAP_ROUND && n > 0) {
    double d = point_distance(line->coords + 2 * (n - 1), x, y) - w / 2.0;
    if (d < VORLA_CANVAS_EPSILON) return 0.0;
    best = MIN(best, d);
  }
  const double *arrows[2] = {line->first_arrowhead ? line->first_arrow_polygon : nullptr,
                             line->last_arrowhead ? line->last_arrow_polygon : nullptr};
  for (const double *poly6 : arrows) {
    if (!poly6) continue;
    double d = vorla_canvas_polygon_to_point(const_cast<double *>(poly6), kArrowPoints, x, y);
    if (d < VORLA_CANVAS_EPSILON) return 0.0;
    best = MIN(best, d);
  }
  return best;
}

// Moves the stored points themselves, not the affine, so whatever was worked out from them has to
// follow.
void line_translate(VorlaCanvasItem *item, double dx, double dy) {
  VorlaCanvasLine *line = VORLA_CANVAS_LINE(item);
  for (int i = 0; i < line->num_points; ++i) {
    line->coords[2 * i] += dx;
    line->coords[2 * i + 1] += dy;
  }
  // Every polygon there is moves: one whose arrowhead was just turned off
  // still holds the tip that the next update gives back to the line.
  double *arrows[2] = {line->first_arrow_polygon, line->last_arrow_polygon};
  for (double *poly : arrows) {
    if (!poly) continue;
    for (int i = 0; i < kArrowPoints; ++i) {
      poly[2 * i] += dx;
      poly[2 * i + 1] += dy;
    }
  }
  // What earlier updates kept was made from the old points and would show the line in its old
  // place.
  vorla_canvas::forget_shapes(item);
  if (line->num_points == 0) {
    item->x1 = item->y1 = item->x2 = item->y2 = 0.0;
    return;
  }
  double x1, y1, x2, y2;
  // Comes after both the points and the polygons have moved, since the box is built from the two
  // together.
  item_bounds(line, &x1, &y1, &x2, &y2);
  vorla_canvas::translated_box(item, x1, y1, x2, y2);
}

void line_bounds(VorlaCanvasItem *item, double *x1, double *y1, double *x2, double *y2) {
  item_bounds(VORLA_CANVAS_LINE(item), x1, y1, x2, y2);
}

// The access flags have to agree with the two argument functions: the colour name and the widths
// are write-only because line_get_arg has no case for them.
void line_class_init(VorlaCanvasLineClass *klass) {
  line_parent_class = static_cast<VorlaCanvasItemClass *>(gtk_type_class(VORLA_TYPE_CANVAS_ITEM));
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  VorlaCanvasItemClass *item_class = VORLA_CANVAS_ITEM_CLASS(klass);
  const vorla::ArgType args[] = {
      {"VorlaCanvasLine::points", GTK_TYPE_VORLA_CANVAS_POINTS, GTK_ARG_READWRITE, ARG_POINTS},
      {"VorlaCanvasLine::fill_color", GTK_TYPE_STRING, GTK_ARG_WRITABLE, ARG_FILL_COLOR},
      {"VorlaCanvasLine::fill_color_gdk", GDK_TYPE_COLOR, GTK_ARG_READWRITE, ARG_FILL_COLOR_GDK},
      {"VorlaCanvasLine::fill_color_rgba", GTK_TYPE_UINT, GTK_ARG_READWRITE, ARG_FILL_COLOR_RGBA},
      {"VorlaCanvasLine::fill_stipple", GDK_TYPE_DRAWABLE, GTK_ARG_READWRITE, ARG_FILL_STIPPLE},
      {"VorlaCanvasLine::width_pixels", GTK_TYPE_UINT, GTK_ARG_WRITABLE, ARG_WIDTH_PIXELS},
      {"VorlaCanvasLine::width_units", GTK_TYPE_DOUBLE, GTK_ARG_WRITABLE, ARG_WIDTH_UNITS},
      {"VorlaCanvasLine::cap_style", GDK_TYPE_CAP_STYLE, GTK_ARG_READWRITE, ARG_CAP_STYLE},
      {"VorlaCanvasLine::join_style", GDK_TYPE_JOIN_STYLE, GTK_ARG_READWRITE, ARG_JOIN_STYLE},
      {"VorlaCanvasLine::line_style", GDK_TYPE_LINE_STYLE, GTK_ARG_READWRITE, ARG_LINE_STYLE},
      {"VorlaCanvasLine::first_arrowhead", GTK_TYPE_BOOL, GTK_ARG_READWRITE, ARG_FIRST_ARROWHEAD},
      {"VorlaCanvasLine::last_arrowhead", GTK_TYPE_BOOL, GTK_ARG_READWRITE, ARG_LAST_ARROWHEAD},
      {"VorlaCanvasLine::smooth", GTK_TYPE_BOOL, GTK_ARG_READWRITE, ARG_SMOOTH},
      {"VorlaCanvasLine::spline_steps", GTK_TYPE_UINT, GTK_ARG_READWRITE, ARG_SPLINE_STEPS},
      {"VorlaCanvasLine::arrow_shape_a", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_ARROW_SHAPE_A},
      {"VorlaCanvasLine::arrow_shape_b", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_ARROW_SHAPE_B},
      {"VorlaCanvasLine::arrow_shape_c", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_ARROW_SHAPE_C},
  };
  vorla::add_arg_types(G_OBJECT_CLASS(klass), args, G_N_ELEMENTS(args));
  object_class->set_arg = line_set_arg;
  object_class->get_arg = line_get_arg;
  object_class->destroy = line_destroy;
  item_class->update = line_update;
  item_class->realize = line_realize;
  item_class->unrealize = line_unrealize;
  item_class->draw = line_draw;
  item_class->render = line_render;
  item_class->point = line_point;
  item_class->translate = line_translate;
  item_class->bounds = line_bounds;
}

// Sets the drawing defaults. The remaining fields start at zero, as GTK clears a new instance: no
// points, no arrowheads, no GC and no paths.
void line_init(VorlaCanvasLine *line) {
  line->cap_style = GDK_CAP_BUTT;
  line->join_style = GDK_JOIN_MITER;
  line->line_style = GDK_LINE_SOLID;
  line->spline_steps = kSplineSteps;
}

}  // namespace

VORLA_DEFINE_TYPE(vorla_canvas_line_get_type, VorlaCanvasLine, VorlaCanvasLineClass,
                  VORLA_TYPE_CANVAS_ITEM, line_class_init, line_init)
