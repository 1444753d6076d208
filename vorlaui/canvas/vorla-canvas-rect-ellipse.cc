// Rectangle and ellipse canvas items and their shared base.

#include "vorla-canvas-rect-ellipse.h"

#include <libart_lgpl/art_affine.h>
#include <libart_lgpl/art_misc.h>
#include <libart_lgpl/art_svp.h>
#include <libart_lgpl/art_vpath.h>
#include <math.h>

#include <algorithm>
#include <vector>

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

namespace {

using vorla_canvas::DPoint;
using vorla_canvas::Paint;

// The step between points is a full turn over one less than this, 360/126 or about 2.86 degrees.
// Point 63 lands on the leftmost point, but no point lands exactly on the top or bottom, since a
// quarter turn falls between points 31 and 32.
constexpr int kEllipsePoints = 127;

// These ids tie the argument table in re_class_init to the switches in re_set_arg and re_get_arg.
// ARG_0 takes the value zero so that the real ids start at 1, as GTK needs.
enum {
  ARG_0,
  ARG_X1,
  ARG_Y1,
  ARG_X2,
  ARG_Y2,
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

// Set in re_class_init to the plain canvas item class. Rectangles and ellipses both chain up
// through it, so a call from either goes past the slots this file installs and does not come back
// to them.
VorlaCanvasItemClass *re_parent_class;

// Outline half width in item units.
double half_width(VorlaCanvasRE *re) { return vorla_canvas::width_in_units(re) / 2.0; }

// The corners in order: first corner top-left, second bottom-right.
void sorted_corners(VorlaCanvasRE *re, double *x1, double *y1, double *x2, double *y2) {
  *x1 = MIN(re->x1, re->x2);
  *y1 = MIN(re->y1, re->y2);
  *x2 = MAX(re->x1, re->x2);
  *y2 = MAX(re->y1, re->y2);
}

// Without a GC there is nothing to set: a width given before realize stays in the item and reaches
// the GC through re_update_shared. Projecting caps and mitred joins keep a rectangle's corners
// square.
void set_gc_line_width(VorlaCanvasRE *re) {
  if (!re->outline_gc) return;
  int w = vorla_canvas::width_in_gc_pixels(re);
  gdk_gc_set_line_attributes(re->outline_gc, w, GDK_LINE_SOLID, GDK_CAP_PROJECTING, GDK_JOIN_MITER);
}

// The box in canvas pixels that the plain-mode drawing covers. The drawing
// spans the two corners as given, mapped to the canvas: under a rotation,
// corners sorted first would map to the other diagonal's points.
void pixel_bbox(VorlaCanvasRE *re, int *bx1, int *by1, int *bx2, int *by2) {
  // The order of the corners is settled after the mapping, since a flip or rotation can exchange
  // which one is smaller on an axis. Where world and canvas coordinates coincide, corners (10,10)
  // and (20,20) with a half width of 1 give 9 to 21, and the two-pixel margin makes it 7 to 23.
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(re);
  double hw = half_width(re);
  double x1 = re->x1, y1 = re->y1, x2 = re->x2, y2 = re->y2;
  vorla_canvas_item_i2w(item, &x1, &y1);
  vorla_canvas_item_i2w(item, &x2, &y2);
  vorla_canvas_w2c(item->canvas, MIN(x1, x2) - hw, MIN(y1, y2) - hw, bx1, by1);
  vorla_canvas_w2c(item->canvas, MAX(x1, x2) + hw, MAX(y1, y2) + hw, bx2, by2);
  *bx1 -= 2;
  *by1 -= 2;
  *bx2 += 2;
  *by2 += 2;
}

// The Paint refers to the item's own fields rather than holding copies: realize_gc gets just this
// temporary, yet the item's GC is set through it. The initialisers go by position (pixel, RGBA,
// GC, stipple, path), so their order has to match the struct.
Paint fill_of(VorlaCanvasRE *re) {
  return {re->fill_pixel, re->fill_color, re->fill_gc, re->fill_stipple, re->fill_shape};
}

Paint outline_of(VorlaCanvasRE *re) {
  return {re->outline_pixel, re->outline_color, re->outline_gc, re->outline_stipple,
          re->outline_shape};
}

Paint paint_of(VorlaCanvasRE *re, bool fill) { return fill ? fill_of(re) : outline_of(re); }

// Turning a paint on or off adds or removes a shape, so it needs an update. Setting the same state
// again queues none, and a mere change of colour is left to the redraw its caller asks for.
void set_paint_on(VorlaCanvasRE *re, bool fill, bool on) {
  bool was = fill ? re->fill_set : re->outline_set;
  if (fill)
    re->fill_set = on;
  else
    re->outline_set = on;
  if (was != on) vorla_canvas_item_request_update(VORLA_CANVAS_ITEM(re));
}

// An allocated colour for the fill or outline, which it turns on.
void set_color(VorlaCanvasRE *re, bool fill, const GdkColor *color) {
  set_paint_on(re, fill, true);
  vorla_canvas::set_color(re->item.canvas, paint_of(re, fill), *color);
}

// The form says how the argument carries the colour: 0 a name, 1 a GdkColor, otherwise a packed
// number. A null name or null GdkColor turns the paint off and zeroes its RGBA value. The numbers
// are matched by hand in re_set_arg.
void set_color_arg(VorlaCanvasRE *re, bool fill, GtkArg *arg, int form) {
  VorlaCanvas *canvas = re->item.canvas;
  // Taken before the paint is switched, which is fine because it refers to the item's fields:
  // clearing p.rgba below clears fill_color or outline_color itself.
  Paint p = paint_of(re, fill);
  if (form == 0) {  // a colour name
    const char *color_name = GTK_VALUE_STRING(*arg);
    GdkColor color;
    if (!color_name) {
      set_paint_on(re, fill, false);
      p.rgba = 0;
    } else if (vorla_canvas_get_color(canvas, color_name, &color)) {
      set_color(re, fill, &color);
    } else {
      return;  // a colour name that does not parse changes nothing
    }
  } else if (form == 1) {  // a GdkColor
    auto *color = static_cast<GdkColor *>(GTK_VALUE_BOXED(*arg));
    if (!color) {
      set_paint_on(re, fill, false);
      p.rgba = 0;
    } else {
      set_color(re, fill, color);
    }
  } else {  // 0xRRGGBBAA
    // A packed number has no null, so this form turns the paint on whatever the value. Zero gives
    // a fully transparent paint that is on, not one that is off.
    set_paint_on(re, fill, true);
    vorla_canvas::set_rgba(canvas, p, GTK_VALUE_UINT(*arg));
  }
  vorla_canvas_item_request_redraw_svp(VORLA_CANVAS_ITEM(re), p.path);
}

// Corners are stored just as given, even when the second lies left of or above the first. Code
// that needs them in order sorts its own copies, while the plain drawing maps them as they stand.
// Ids without a case are ignored.
void re_set_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasRE *re = VORLA_CANVAS_RE(object);
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(object);
  switch (arg_id) {
    case ARG_X1:
      re->x1 = GTK_VALUE_DOUBLE(*arg);
      vorla_canvas_item_request_update(item);
      break;
    case ARG_Y1:
      re->y1 = GTK_VALUE_DOUBLE(*arg);
      vorla_canvas_item_request_update(item);
      break;
    case ARG_X2:
      re->x2 = GTK_VALUE_DOUBLE(*arg);
      vorla_canvas_item_request_update(item);
      break;
    case ARG_Y2:
      re->y2 = GTK_VALUE_DOUBLE(*arg);
      vorla_canvas_item_request_update(item);
      break;
    case ARG_FILL_COLOR: set_color_arg(re, true, arg, 0); break;
    case ARG_FILL_COLOR_GDK: set_color_arg(re, true, arg, 1); break;
    case ARG_FILL_COLOR_RGBA: set_color_arg(re, true, arg, 2); break;
    case ARG_OUTLINE_COLOR: set_color_arg(re, false, arg, 0); break;
    case ARG_OUTLINE_COLOR_GDK: set_color_arg(re, false, arg, 1); break;
    case ARG_OUTLINE_COLOR_RGBA: set_color_arg(re, false, arg, 2); break;
    case ARG_FILL_STIPPLE:
    case ARG_OUTLINE_STIPPLE:
      // A stipple works through a GC, and GCs are made in plain mode alone, so on an anti-aliased
      // canvas the argument is dropped without being stored.
      if (!item->canvas->antialiased) {
        vorla_canvas::set_stipple(paint_of(re, arg_id == ARG_FILL_STIPPLE),
                                  static_cast<GdkBitmap *>(GTK_VALUE_POINTER(*arg)));
        // The shape shows its new stipple though the toolkit's own setter
        // queues no redraw around the set.
        vorla_canvas_item_request_redraw_svp(item, nullptr);
      }
      break;
    case ARG_WIDTH_PIXELS:
    case ARG_WIDTH_UNITS:
      // The width is stored first because set_gc_line_width reads it back from the item. The
      // update then takes the new width into the box or the outline path.
      vorla_canvas::set_width(re, arg, arg_id == ARG_WIDTH_PIXELS);
      set_gc_line_width(re);
      vorla_canvas_item_request_update(item);
      break;
    default: break;
  }
}

// Colour names and widths can be set but not read. They have no case here and end in the default,
// which marks the argument invalid.
void re_get_arg(GtkObject *object, GtkArg *arg, guint arg_id) {
  VorlaCanvasRE *re = VORLA_CANVAS_RE(object);
  VorlaCanvas *canvas = re->item.canvas;
  switch (arg_id) {
    case ARG_X1: GTK_VALUE_DOUBLE(*arg) = re->x1; break;
    case ARG_Y1: GTK_VALUE_DOUBLE(*arg) = re->y1; break;
    case ARG_X2: GTK_VALUE_DOUBLE(*arg) = re->x2; break;
    case ARG_Y2: GTK_VALUE_DOUBLE(*arg) = re->y2; break;
    case ARG_FILL_COLOR_GDK:
      GTK_VALUE_BOXED(*arg) = vorla_canvas::color_for_pixel(canvas, re->fill_pixel);
      break;
    case ARG_OUTLINE_COLOR_GDK:
      GTK_VALUE_BOXED(*arg) = vorla_canvas::color_for_pixel(canvas, re->outline_pixel);
      break;
    case ARG_FILL_COLOR_RGBA: GTK_VALUE_UINT(*arg) = re->fill_color; break;
    case ARG_OUTLINE_COLOR_RGBA: GTK_VALUE_UINT(*arg) = re->outline_color; break;
    // The stipple is handed out as the item's own pointer, with no reference added for the reader.
    case ARG_FILL_STIPPLE: GTK_VALUE_POINTER(*arg) = re->fill_stipple; break;
    case ARG_OUTLINE_STIPPLE: GTK_VALUE_POINTER(*arg) = re->outline_stipple; break;
    default: arg->type = GTK_TYPE_INVALID; break;
  }
}

// GTK can run destroy more than once on the same object, so anything added here has to leave the
// fields fit for a second pass. The paints are released before the parent class takes its turn.
void vorla_canvas_re_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_CANVAS_RE (object));
  VorlaCanvasRE *re = VORLA_CANVAS_RE(object);
  vorla_canvas::release(fill_of(re));
  vorla_canvas::release(outline_of(re));
  vorla::chain_destroy(GTK_OBJECT_CLASS(re_parent_class), object);
}

// The parent is realized first and the GCs are made after it; re_unrealize goes the other way
// round. An anti-aliased item paints from its paths and gets no GCs.
void re_realize(VorlaCanvasItem *item) {
  re_parent_class->realize(item);
  VorlaCanvasRE *re = VORLA_CANVAS_RE(item);
  if (!item->canvas->antialiased) {
    vorla_canvas::realize_gc(item, fill_of(re));
    vorla_canvas::realize_gc(item, outline_of(re));
  }
}

void re_unrealize(VorlaCanvasItem *item) {
  VorlaCanvasRE *re = VORLA_CANVAS_RE(item);
  vorla_canvas::unrealize_gc(fill_of(re));
  vorla_canvas::unrealize_gc(outline_of(re));
  re_parent_class->unrealize(item);
}

// The fill goes first so that the outline lies on top of it. The outline is centred on the shape's
// edge, so its inner half covers the rim of the fill.
void re_render(VorlaCanvasItem *item, VorlaCanvasBuf *buf) {
  VorlaCanvasRE *re = VORLA_CANVAS_RE(item);
  vorla_canvas::render(buf, fill_of(re));
  vorla_canvas::render(buf, outline_of(re));
}

// Moves both corners by the same amount, which keeps their order and the size. The new box is then
// worked out and stored directly instead of waiting for an update.
void re_translate(VorlaCanvasItem *item, double dx, double dy) {
  VorlaCanvasRE *re = VORLA_CANVAS_RE(item);
  re->x1 += dx;
  re->x2 += dx;
  re->y1 += dy;
  re->y2 += dy;
  int bx1, by1, bx2, by2;
  pixel_bbox(re, &bx1, &by1, &bx2, &by2);
  item->x1 = bx1;
  item->y1 = by1;
  item->x2 = bx2;
  item->y2 = by2;
  // The group reads the box from the item, so this has to follow the four assignments above. The
  // root item has no parent to tell.
  if (item->parent) vorla_canvas_group_child_bounds(VORLA_CANVAS_GROUP(item->parent), item);
  // An anti-aliased item paints from stored paths, which still lie at the old place until an
  // update. Plain drawing maps the corners anew at each draw and needs none.
  if (item->canvas->antialiased) vorla_canvas_item_request_update(item);
}

// The box is in item units, before the item's affine. Corners (10,10) and (0,0) with a width of 2
// give (-1,-1) to (11,11).
void re_bounds(VorlaCanvasItem *item, double *x1, double *y1, double *x2, double *y2) {
  VorlaCanvasRE *re = VORLA_CANVAS_RE(item);
  double hw = half_width(re);
  sorted_corners(re, x1, y1, x2, y2);
  *x1 -= hw;
  *y1 -= hw;
  *x2 += hw;
  *y2 += hw;
}

// The part of update both shapes share.
void re_update_shared(VorlaCanvasItem *item, double *affine, ArtSVP *clip_path, int flags) {
  re_parent_class->update(item, affine, clip_path, flags);
  VorlaCanvasRE *re = VORLA_CANVAS_RE(item);
  if (item->canvas->antialiased) return;
  // Setters may have run before realize made the GCs, so the stored colours, stipples and width
  // are brought to them here on each plain-mode update.
  vorla_canvas::sync_gc(fill_of(re));
  vorla_canvas::sync_gc(outline_of(re));
  set_gc_line_width(re);
}

void update_plain_box(VorlaCanvasRE *re) {
  int bx1, by1, bx2, by2;
  pixel_bbox(re, &bx1, &by1, &bx2, &by2);
  vorla_canvas_update_bbox(VORLA_CANVAS_ITEM(re), bx1, by1, bx2, by2);
}

// Installs the fill of the vector path (item units) mapped by the affine,
// or nothing when the path is NULL.
void install_shape(VorlaCanvasItem *item, ArtSVP **slot, ArtVpath *vpath, double *affine,
                   ArtSVP *clip_path) {
  // A null path empties the slot, which is how a fill or outline that was turned off leaves the
  // picture.
  if (!vpath) {
    vorla_canvas_item_update_svp(item, slot, nullptr);
    return;
  }
  // The transform returns a new path that belongs to this function and is freed once the fill has
  // been made from it. The caller keeps its own path, and the finished SVP is handed on rather
  // than freed here.
  ArtVpath *mapped = art_vpath_affine_transform(vpath, affine);
  ArtSVP *svp = vorla_canvas::fill_svp(mapped);
  art_free(mapped);
  vorla_canvas_item_update_svp_clip(item, slot, svp, clip_path);
}

void add_point(std::vector<ArtVpath> &path, ArtPathcode code, double x, double y) {
  path.push_back({code, x, y});
}

// Both directions start and end at the first corner, so the outline is closed. An inner rectangle
// added in reverse cancels the winding of the outer one (1 - 1 = 0), which leaves a hole between
// the outline's edges.
void add_rect(std::vector<ArtVpath> &path, double x1, double y1, double x2, double y2,
              bool reverse) {
  if (!reverse) {
    add_point(path, ART_MOVETO, x1, y1);
    add_point(path, ART_LINETO, x1, y2);
    add_point(path, ART_LINETO, x2, y2);
    add_point(path, ART_LINETO, x2, y1);
  } else {
    add_point(path, ART_MOVETO, x1, y1);
    add_point(path, ART_LINETO, x2, y1);
    add_point(path, ART_LINETO, x2, y2);
    add_point(path, ART_LINETO, x1, y2);
  }
  add_point(path, ART_LINETO, x1, y1);
}

// The ellipse inscribed in the box, 127 points, the last repeating the
// first; exchanging the vertical corners reverses its direction.
void add_ellipse(std::vector<ArtVpath> &path, double x1, double y1, double x2, double y2) {
  // The walk starts at the middle of the right side. The sine is subtracted because y grows
  // downwards, so it goes by the top to the left side, turning the same way as add_rect without
  // reverse.
  for (int i = 0; i < kEllipsePoints; ++i) {
    double t = i * 2.0 * M_PI / (kEllipsePoints - 1);
    add_point(path, i == 0 ? ART_MOVETO : ART_LINETO, (x1 + x2) * 0.5 + (x2 - x1) * 0.5 * cos(t),
              (y1 + y2) * 0.5 - (y2 - y1) * 0.5 * sin(t));
  }
}

// libart reads a path up to its ART_END element and is given no length, so each path needs this
// before its data is passed on. The coordinates of the end mark mean nothing.
void end_path(std::vector<ArtVpath> &path) { add_point(path, ART_END, 0, 0); }

// In plain mode just the GCs and the pixel box are brought up to date, as drawing works from the
// corners. In anti-aliased mode the fill and outline are rebuilt as paths in item units and mapped
// through the affine, unless moved_paths has already dealt with them.
void update_shape(VorlaCanvasItem *item, double *affine, ArtSVP *clip_path, int flags,
                  bool ellipse) {
  re_update_shared(item, affine, clip_path, flags);
  VorlaCanvasRE *re = VORLA_CANVAS_RE(item);
  if (!item->canvas->antialiased) {
    update_plain_box(re);
    return;
  }
  // A true result ends the update with the item's existing shapes, so the box is not reset and the
  // rebuild below is skipped.
  if (vorla_canvas::moved_paths(item, affine, clip_path, flags,
                                {&re->fill_shape, &re->outline_shape}))
    return;
  // No code below sets the box directly in this mode. It is emptied here and left to the installs,
  // so the reset has to stay ahead of them.
  vorla_canvas_item_reset_bounds(item);
  double x1, y1, x2, y2;
  sorted_corners(re, &x1, &y1, &x2, &y2);
  if (re->fill_set) {
    std::vector<ArtVpath> path;
    if (ellipse)
      add_ellipse(path, x1, y1, x2, y2);
    else
      add_rect(path, x1, y1, x2, y2, false);
    end_path(path);
    install_shape(item, &re->fill_shape, path.data(), affine, clip_path);
  } else {
    install_shape(item, &re->fill_shape, nullptr, affine, clip_path);
  }
  if (re->outline_set) {
    // A very thin outline is kept at least half a unit wide, so that it still has an area to fill:
    // a width of 0 gives h = 0.25 and a band from 0.25 outside the edge to 0.25 inside.
    double h = MAX(half_width(re), 0.25);
    // There is a hole only while the inner box has some size. For corners (0,0) and (10,4), h = 1
    // leaves 1 to 9 by 1 to 3, but h = 2 leaves no height, and the outline becomes one solid
    // shape. Without the test the inner corners would meet or cross.
    bool hole = x1 + h < x2 - h && y2 - h > y1 + h;
    std::vector<ArtVpath> path;
    if (ellipse) {
      add_ellipse(path, x1 - h, y1 - h, x2 + h, y2 + h);
      if (hole) add_ellipse(path, x1 + h, y2 - h, x2 - h, y1 + h);
    } else {
      add_rect(path, x1 - h, y1 - h, x2 + h, y2 + h, false);
      if (hole) add_rect(path, x1 + h, y1 + h, x2 - h, y2 - h, true);
    }
    end_path(path);
    install_shape(item, &re->outline_shape, path.data(), affine, clip_path);
  } else {
    install_shape(item, &re->outline_shape, nullptr, affine, clip_path);
  }
  // Reached only after both shapes were rebuilt with this affine, so the remembered one matches
  // the paths now in the slots.
  vorla_canvas::remember_affine(item, affine);
}

// Building the paths allocates vectors, which can throw. The exception is stopped here because the
// caller is GTK-style C code reached through a class slot.
void rect_update(VorlaCanvasItem *item, double *affine, ArtSVP *clip_path, int flags) try {
  update_shape(item, affine, clip_path, flags, false);
} catch (...) {
  vorla::caught(__func__);
}

void ellipse_update(VorlaCanvasItem *item, double *affine, ArtSVP *clip_path, int flags) try {
  update_shape(item, affine, clip_path, flags, true);
} catch (...) {
  vorla::caught(__func__);
}

// The item's corners in whole canvas pixels (truncated), in order. Kept
// as doubles: a corner far off may lie beyond an int's range, and the
// drawing clips it to the guard box first. False when a corner is no
// number (a transform that is not finite): such an item has no picture.
bool canvas_corners(VorlaCanvasRE *re, double *cx1, double *cy1, double *cx2, double *cy2) {
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(re);
  double i2w[6], w2c[6], i2c[6];
  vorla_canvas_item_i2w_affine(item, i2w);
  vorla_canvas_w2c_affine(item->canvas, w2c);
  // libart applies the first factor first: item to world, then world to canvas.
  art_affine_multiply(i2c, i2w, w2c);
  ArtPoint p1 = {re->x1, re->y1}, p2 = {re->x2, re->y2}, c1, c2;
  art_affine_point(&c1, &p1, i2c);
  art_affine_point(&c2, &p2, i2c);
  *cx1 = trunc(MIN(c1.x, c2.x));
  *cy1 = trunc(MIN(c1.y, c2.y));
  *cx2 = trunc(MAX(c1.x, c2.x));
  *cy2 = trunc(MAX(c1.y, c2.y));
  return !isnan(*cx1) && !isnan(*cy1) && !isnan(*cx2) && !isnan(*cy2);
}

// A rectangle in drawable pixels kept inside the guard box, so that X's
// 16-bit coordinates do not wrap; the visible part is unchanged.
void guarded_rect(GdkDrawable *d, GdkGC *gc, bool filled, double x, double y, double w, double h) {
  // The two edges are clamped, not the position and size, so the size shrinks by what is cut off.
  // With the guard at g, x = -g - 100 and w = 300 become -g and a width of 200, and the right edge
  // stays where it was.
  double x1 = vorla_canvas::clamp_to_guard(x), y1 = vorla_canvas::clamp_to_guard(y);
  double x2 = vorla_canvas::clamp_to_guard(x + w), y2 = vorla_canvas::clamp_to_guard(y + h);
  gdk_draw_rectangle(d, gc, filled, static_cast<int>(x1), static_cast<int>(y1),
                     static_cast<int>(x2 - x1), static_cast<int>(y2 - y1));
}

// The x and y passed in are the canvas pixel at the drawable's origin, so subtracting them turns
// canvas pixels into drawable ones.
void rect_draw(VorlaCanvasItem *item, GdkDrawable *drawable, int x, int y, int, int) {
  VorlaCanvasRE *re = VORLA_CANVAS_RE(item);
  double cx1, cy1, cx2, cy2;
  if (!canvas_corners(re, &cx1, &cy1, &cx2, &cy2)) return;
  if (re->fill_set) {
    vorla_canvas::align_stipple(item->canvas, fill_of(re));
    // X fills exactly w by h pixels, but an outlined rectangle reaches one pixel further. For
    // corners at 10 and 20 the fill needs a width of 11 to cover pixels 10 to 20, while the
    // outline call below gets 10 and draws columns 10 and 20.
    guarded_rect(drawable, re->fill_gc, true, cx1 - x, cy1 - y, cx2 - cx1 + 1, cy2 - cy1 + 1);
  }
  if (re->outline_set) {
    vorla_canvas::align_stipple(item->canvas, outline_of(re));
    guarded_rect(drawable, re->outline_gc, false, cx1 - x, cy1 - y, cx2 - cx1, cy2 - cy1);
  }
}

// An ellipse in drawable pixels: an X arc when it fits the guard box, else
// its polygon clipped to the box.
void guarded_ellipse(GdkDrawable *d, GdkGC *gc, bool filled, double x, double y, double w,
                     double h) {
  const double g = vorla_canvas::kGuard;
  if (x >= -g && y >= -g && x + w <= g && y + h <= g) {
    // X measures arc angles in 64ths of a degree, so 360 * 64 is the full turn.
    gdk_draw_arc(d, gc, filled, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                 static_cast<int>(h), 0, 360 * 64);
    return;
  }
  // Clamping the box, as guarded_rect does, would bend the curve into another ellipse. The curve
  // is sampled at its true size instead, and the points are clipped.
  std::vector<DPoint> points(kEllipsePoints);
  for (int i = 0; i < kEllipsePoints; ++i) {
    double t = i * 2.0 * M_PI / (kEllipsePoints - 1);
    points[i] = {x + w * 0.5 + w * 0.5 * cos(t), y + h * 0.5 - h * 0.5 * sin(t)};
  }
  std::vector<GdkPoint> gp = vorla_canvas::gdk_points(vorla_canvas::clip_polygon(points), false);
  // Clipping can leave nothing of the ellipse, and fewer than three points enclose no area.
  if (gp.size() >= 3) gdk_draw_polygon(d, gc, filled, gp.data(), static_cast<gint>(gp.size()));
}

void ellipse_draw(VorlaCanvasItem *item, GdkDrawable *drawable, int x, int y, int, int) try {
  VorlaCanvasRE *re = VORLA_CANVAS_RE(item);
  double cx1, cy1, cx2, cy2;
  if (!canvas_corners(re, &cx1, &cy1, &cx2, &cy2)) return;
  if (re->fill_set) {
    vorla_canvas::align_stipple(item->canvas, fill_of(re));
    guarded_ellipse(drawable, re->fill_gc, true, cx1 - x, cy1 - y, cx2 - cx1, cy2 - cy1);
  }
  if (re->outline_set) {
    vorla_canvas::align_stipple(item->canvas, outline_of(re));
    guarded_ellipse(drawable, re->outline_gc, false, cx1 - x, cy1 - y, cx2 - cx1, cy2 - cy1);
  }
} catch (...) {
  vorla::caught(__func__);
}

// Gives the distance in item units from the point to the painted part, 0 on it. The box is first
// grown to the outline's outer edge.
double rect_point(VorlaCanvasItem *item, double x, double y, int, int, VorlaCanvasItem **hit) {
  VorlaCanvasRE *re = VORLA_CANVAS_RE(item);
  *hit = item;
  double hw = re->outline_set ? half_width(re) : 0.0;
  double x1, y1, x2, y2;
  sorted_corners(re, &x1, &y1, &x2, &y2);
  x1 -= hw;
  y1 -= hw;
  x2 += hw;
  y2 += hw;
  if (x >= x1 && x <= x2 && y >= y1 && y <= y2) {
    // Inside the box, a filled rectangle is hit everywhere, and so is one with neither paint on.
    // Only an outline without a fill goes on to measure the distance to its band.
    if (re->fill_set || !re->outline_set) return 0.0;
    // The gap to the nearest outer edge less the full width is the gap to the band's inner edge.
    // For corners 0 and 10 and a width of 2, the point (5,5) is 6 from the outer edge and so 4
    // from the band. On the band the result is negative and becomes 0.
    double d = std::min({x - x1, x2 - x, y - y1, y2 - y}) - 2.0 * hw;
    return d < 0.0 ? 0.0 : d;
  }
  // On an axis where the point lies within the box the gap is 0, so beside an edge the distance is
  // straight and off a corner it is diagonal: gaps of 3 and 4 give 5.
  double dx = x < x1 ? x1 - x : (x > x2 ? x - x2 : 0.0);
  double dy = y < y1 ? y1 - y : (y > y2 ? y - y2 : 0.0);
  return sqrt(dx * dx + dy * dy);
}

double ellipse_point(VorlaCanvasItem *item, double x, double y, int, int, VorlaCanvasItem **hit) {
  VorlaCanvasRE *re = VORLA_CANVAS_RE(item);
  *hit = item;
  double w = re->outline_set ? 2.0 * half_width(re) : 0.0;
  double x1, y1, x2, y2;
  sorted_corners(re, &x1, &y1, &x2, &y2);
  double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  double dx = x - cx, dy = y - cy;
  double c = sqrt(dx * dx + dy * dy);
  // Scaled so that s is 1 on the outline's outer edge. Then c / s is the distance from the centre
  // to that edge along the ray through the point.
  double sx = dx / ((w + x2 - x1) / 2.0), sy = dy / ((w + y2 - y1) / 2.0);
  double s = sqrt(sx * sx + sy * sy);
  double d;
  // Distances run along the ray from the centre, which is exact for a circle. With corners 0 and
  // 10 and a width of 2 the outer radius is 6: the point (13,5) has c = 8 and d = 2, and the
  // unfilled (8,5) has c = 3 and d = 6 * 0.5 - 2 = 1. At the centre c / s would be 0 / 0, so half
  // the smaller inner extent is used, here 4.
  if (s > 1.0)
    d = c / s * (s - 1.0);
  else if (re->fill_set)
    d = 0.0;
  else if (s > VORLA_CANVAS_EPSILON)
    d = c / s * (1.0 - s) - w;
  else
    d = (MIN(x2 - x1, y2 - y1) - w) / 2.0;
  return d < 0.0 ? 0.0 : d;
}

// Installs what both shapes share. GObject copies a parent's class record into each derived class
// before that class's own init runs, so rectangles and ellipses inherit these slots.
void re_class_init(VorlaCanvasREClass *klass) {
  re_parent_class = static_cast<VorlaCanvasItemClass *>(gtk_type_class(VORLA_TYPE_CANVAS_ITEM));
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  VorlaCanvasItemClass *item_class = VORLA_CANVAS_ITEM_CLASS(klass);
  // The access flags have to agree with the two switches: an argument marked readable needs a case
  // in re_get_arg, or reading it yields an invalid value.
  const vorla::ArgType args[] = {
      {"VorlaCanvasRE::x1", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_X1},
      {"VorlaCanvasRE::y1", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_Y1},
      {"VorlaCanvasRE::x2", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_X2},
      {"VorlaCanvasRE::y2", GTK_TYPE_DOUBLE, GTK_ARG_READWRITE, ARG_Y2},
      {"VorlaCanvasRE::fill_color", GTK_TYPE_STRING, GTK_ARG_WRITABLE, ARG_FILL_COLOR},
      {"VorlaCanvasRE::fill_color_gdk", GDK_TYPE_COLOR, GTK_ARG_READWRITE, ARG_FILL_COLOR_GDK},
      {"VorlaCanvasRE::fill_color_rgba", GTK_TYPE_UINT, GTK_ARG_READWRITE, ARG_FILL_COLOR_RGBA},
      {"VorlaCanvasRE::outline_color", GTK_TYPE_STRING, GTK_ARG_WRITABLE, ARG_OUTLINE_COLOR},
      {"VorlaCanvasRE::outline_color_gdk", GDK_TYPE_COLOR, GTK_ARG_READWRITE,
       ARG_OUTLINE_COLOR_GDK},
      {"VorlaCanvasRE::outline_color_rgba", GTK_TYPE_UINT, GTK_ARG_READWRITE,
       ARG_OUTLINE_COLOR_RGBA},
      {"VorlaCanvasRE::fill_stipple", GDK_TYPE_DRAWABLE, GTK_ARG_READWRITE, ARG_FILL_STIPPLE},
      {"VorlaCanvasRE::outline_stipple", GDK_TYPE_DRAWABLE, GTK_ARG_READWRITE, ARG_OUTLINE_STIPPLE},
      {"VorlaCanvasRE::width_pixels", GTK_TYPE_UINT, GTK_ARG_WRITABLE, ARG_WIDTH_PIXELS},
      {"VorlaCanvasRE::width_units", GTK_TYPE_DOUBLE, GTK_ARG_WRITABLE, ARG_WIDTH_UNITS},
  };
  vorla::add_arg_types(G_OBJECT_CLASS(klass), args, G_N_ELEMENTS(args));
  object_class->set_arg = re_set_arg;
  object_class->get_arg = re_get_arg;
  object_class->destroy = vorla_canvas_re_destroy;
  item_class->realize = re_realize;
  item_class->unrealize = re_unrealize;
  item_class->render = re_render;
  item_class->translate = re_translate;
  item_class->bounds = re_bounds;
}

// Fills in the three slots that depend on the shape; the rest come from re_class_init.
void rect_class_init(VorlaCanvasREClass *klass) {
  VorlaCanvasItemClass *item_class = VORLA_CANVAS_ITEM_CLASS(klass);
  item_class->update = rect_update;
  item_class->draw = rect_draw;
  item_class->point = rect_point;
}

void ellipse_class_init(VorlaCanvasREClass *klass) {
  VorlaCanvasItemClass *item_class = VORLA_CANVAS_ITEM_CLASS(klass);
  item_class->update = ellipse_update;
  item_class->draw = ellipse_draw;
  item_class->point = ellipse_point;
}

}  // namespace

// The shared base sets no update, draw or point slot of its own. None of the three types has an
// instance initialiser: GObject zeroes new instances, so an item starts with its corners at 0 and
// both paints off.
VORLA_DEFINE_TYPE(vorla_canvas_re_get_type, VorlaCanvasRE, VorlaCanvasREClass,
                  VORLA_TYPE_CANVAS_ITEM, re_class_init, nullptr)

VORLA_DEFINE_TYPE(vorla_canvas_rect_get_type, VorlaCanvasRect, VorlaCanvasRectClass,
                  VORLA_TYPE_CANVAS_RE, rect_class_init, nullptr)

VORLA_DEFINE_TYPE(vorla_canvas_ellipse_get_type, VorlaCanvasEllipse, VorlaCanvasEllipseClass,
                  VORLA_TYPE_CANVAS_RE, ellipse_class_init, nullptr)
