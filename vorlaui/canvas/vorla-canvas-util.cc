// Operations shared by the canvas items.

#include "vorla-canvas-util.h"

#include <libart_lgpl/art_affine.h>
#include <libart_lgpl/art_misc.h>
#include <libart_lgpl/art_rect.h>
#include <libart_lgpl/art_rect_svp.h>
#include <libart_lgpl/art_rgb.h>
#include <libart_lgpl/art_svp_ops.h>
#include <libart_lgpl/art_uta.h>
#include <libart_lgpl/art_uta_rect.h>
#include <libart_lgpl/art_uta_svp.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "canvas/canvas-clip.h"
#include "canvas/canvas-coverage.h"
#include "canvas/canvas-tiles.h"
#include "canvas/vorla-canvas-private.h"
#include "canvas/vorla-canvas-util-private.h"
#include "vorla-check.h"

VorlaCanvasPoints *vorla_canvas_points_new(int num_points) {
  vorla_return_val_if_fail(num_points > 1, NULL);
  // Two coordinates a point, counted in an int like the points.
  vorla_return_val_if_fail(num_points <= G_MAXINT / 2, NULL);
  auto *points = g_new(VorlaCanvasPoints, 1);
  points->num_points = num_points;
  points->coords = g_new(double, 2 * num_points);
  points->ref_count = 1;
  return points;
}

VorlaCanvasPoints *vorla_canvas_points_ref(VorlaCanvasPoints *points) {
  vorla_return_val_if_fail(points != NULL, NULL);
  points->ref_count++;
  return points;
}

void vorla_canvas_points_free(VorlaCanvasPoints *points) {
  vorla_return_if_fail(points != NULL);
  if (--points->ref_count > 0) return;
  g_free(points->coords);
  g_free(points);
}

int vorla_canvas_get_miter_points(double x1, double y1, double x2, double y2, double x3, double y3,
                                  double width, double *mx1, double *my1, double *mx2,
                                  double *my2) {
  double theta1, theta2;
  if (y2 == y1)
    theta1 = x2 < x1 ? 0.0 : M_PI;
  else if (x2 == x1)
    theta1 = y2 < y1 ? M_PI_2 : -M_PI_2;
  else
    theta1 = atan2(y1 - y2, x1 - x2);
  if (y3 == y2)
    theta2 = x3 > x2 ? 0.0 : M_PI;
  else if (x3 == x2)
    theta2 = y3 > y2 ? M_PI_2 : -M_PI_2;
  else
    theta2 = atan2(y3 - y2, x3 - x2);

  double theta = theta1 - theta2;
  if (theta > M_PI)
    theta -= 2.0 * M_PI;
  else if (theta < -M_PI)
    theta += 2.0 * M_PI;
  // Too sharp a corner: the miter would reach far beyond the line.
  constexpr double kMinAngle = 11.0 * M_PI / 180.0;
  if (theta > -kMinAngle && theta < kMinAngle) return FALSE;

  double dist = fabs(0.5 * width / sin(0.5 * theta));
  double theta3 = (theta1 + theta2) / 2.0;
  if (sin(theta3 - (theta1 + M_PI)) < 0.0) theta3 += M_PI;
  double dx = dist * cos(theta3), dy = dist * sin(theta3);
  *mx1 = x2 + dx;
  *my1 = y2 + dy;
  *mx2 = x2 - dx;
  *my2 = y2 - dy;
  return TRUE;
}

void vorla_canvas_get_butt_points(double x1, double y1, double x2, double y2, double width,
                                  int project, double *bx1, double *by1, double *bx2, double *by2) {
  double half = width / 2.0;
  double length = sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  if (length < VORLA_CANVAS_EPSILON) {
    *bx1 = *bx2 = x2;
    *by1 = *by2 = y2;
    return;
  }
  double dx = -half * (y2 - y1) / length, dy = half * (x2 - x1) / length;
  *bx1 = x2 + dx;
  *by1 = y2 + dy;
  *bx2 = x2 - dx;
  *by2 = y2 - dy;
  if (project) {
    *bx1 += dy;
    *bx2 += dy;
    *by1 -= dx;
    *by2 -= dx;
  }
}

double vorla_canvas_polygon_to_point(double *poly, int num_points, double x, double y) {
  double best = 1.0e36;
  if (num_points < 2) return best;
  int crossings = 0;
  for (int i = 0; i < num_points - 1; ++i) {
    double x1 = poly[2 * i], y1 = poly[2 * i + 1];
    double x2 = poly[2 * i + 2], y2 = poly[2 * i + 3];
    double px, py;
    if (x2 == x1) {
      px = x1;
      py = CLAMP(y, MIN(y1, y2), MAX(y1, y2));
    } else if (y2 == y1) {
      py = y1;
      px = CLAMP(x, MIN(x1, x2), MAX(x1, x2));
      if (y < py && x >= MIN(x1, x2) && x < MAX(x1, x2)) crossings++;
    } else {
      double m1 = (y2 - y1) / (x2 - x1), b1 = y1 - m1 * x1;
      double m2 = -1.0 / m1, b2 = y - m2 * x;
      px = (b2 - b1) / (m1 - m2);
      py = m1 * px + b1;
      // The foot of the perpendicular, kept on the segment.
      double lo_x = MIN(x1, x2), hi_x = MAX(x1, x2);
      if (px < lo_x) {
        px = lo_x;
        py = lo_x == x1 ? y1 : y2;
      } else if (px > hi_x) {
        px = hi_x;
        py = hi_x == x1 ? y1 : y2;
      }
      if (m1 * x + b1 > y && x >= lo_x && x < hi_x) crossings++;
    }
    double d = sqrt((x - px) * (x - px) + (y - py) * (y - py));
    if (d < best) best = d;
  }
  return (crossings & 1) ? 0.0 : best;
}

void vorla_canvas_buf_ensure_buf(VorlaCanvasBuf *buf) {
  if (buf->is_buf) return;
  guchar *row = buf->buf;
  auto r = static_cast<art_u8>(buf->bg_color >> 16), g = static_cast<art_u8>(buf->bg_color >> 8),
       b = static_cast<art_u8>(buf->bg_color);
  for (int y = buf->rect.y0; y < buf->rect.y1; ++y) {
    art_rgb_fill_run(row, r, g, b, buf->rect.x1 - buf->rect.x0);
    row += buf->buf_rowstride;
  }
  buf->is_buf = 1;
}

namespace {

using vorla_canvas::whole_pixel;

// The part of the tile the path can touch: the path's box in whole pixels,
// or nothing. No pixel outside it takes any of the path's colour, and each
// pixel's cover comes from the path's own segments (those left of the part
// count as covering its left edge), so painting only this part leaves every
// pixel as painting the whole tile would; rows and columns the path misses
// cost nothing.
bool path_area(const VorlaCanvasBuf *buf, const ArtSVP *svp, ArtIRect *area) {
  ArtDRect box;
  art_drect_svp(&box, svp);
  ArtIRect ibox = {whole_pixel(floor(box.x0)), whole_pixel(floor(box.y0)),
                   whole_pixel(ceil(box.x1)), whole_pixel(ceil(box.y1))};
  ArtIRect tile = {buf->rect.x0, buf->rect.y0, buf->rect.x1, buf->rect.y1};
  art_irect_intersect(area, &ibox, &tile);
  return !art_irect_empty(area);
}

art_u8 *pixel_at(const VorlaCanvasBuf *buf, int x, int y) {
  return buf->buf + (y - buf->rect.y0) * buf->buf_rowstride + (x - buf->rect.x0) * 3;
}

}  // namespace

void vorla_canvas_render_svp(VorlaCanvasBuf *buf, ArtSVP *svp, guint32 rgba) {
  ArtIRect area;
  bool touches = path_area(buf, svp, &area);
  // An opaque colour on untouched background can be painted over the
  // background directly; a translucent one must blend with it, as it does
  // on a tile that is already painted, or tile edges show.
  if (buf->is_bg && (rgba & 0xff) == 0xff) {
    // The tile holds the background, which the path's colour is mixed with.
    vorla_canvas_buf_ensure_buf(buf);
    if (touches)
      vorla_canvas::paint_svp_over_bg(svp, area.x0, area.y0, area.x1, area.y1, rgba >> 8,
                                      buf->bg_color, pixel_at(buf, area.x0, area.y0),
                                      buf->buf_rowstride);
    buf->is_bg = 0;
    buf->is_buf = 1;
    return;
  }
  vorla_canvas_buf_ensure_buf(buf);
  if (touches)
    vorla_canvas::paint_svp_blend(svp, area.x0, area.y0, area.x1, area.y1, rgba,
                                  pixel_at(buf, area.x0, area.y0), buf->buf_rowstride);
  buf->is_bg = 0;
}

namespace {

// Adds the pixels each edge of the path passes through to the microtile
// array, a microtile at a time. libart's array of a path can leave out
// part of an edge where another edge crosses the same microtile, and the
// anti-aliased edge then leaves a trail when the path moves. The pixels
// that fall outside the array are queued on their own.
void add_edges(VorlaCanvas *canvas, ArtUta *uta, const ArtSVP *svp) {
  std::vector<double> cuts;
  for (int i = 0; i < svp->n_segs; ++i) {
    const ArtSVPSeg &seg = svp->segs[i];
    for (int k = 0; k + 1 < seg.n_points; ++k) {
      const ArtPoint a = seg.points[k], b = seg.points[k + 1];
      // Where the edge crosses the microtiles' lines, as fractions of it.
      cuts.assign({0.0, 1.0});
      for (int axis = 0; axis < 2; ++axis) {
        double from = axis ? a.y : a.x, to = axis ? b.y : b.x;
        if (from == to) continue;
        double lo = std::min(from, to), hi = std::max(from, to);
        for (double m = (floor(lo / ART_UTILE_SIZE) + 1) * ART_UTILE_SIZE; m < hi;
             m += ART_UTILE_SIZE)
          cuts.push_back((m - from) / (to - from));
      }
      std::sort(cuts.begin(), cuts.end());
      for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        double px = a.x + (b.x - a.x) * cuts[c], py = a.y + (b.y - a.y) * cuts[c];
        double qx = a.x + (b.x - a.x) * cuts[c + 1], qy = a.y + (b.y - a.y) * cuts[c + 1];
        ArtIRect r = {static_cast<int>(floor(std::min(px, qx))),
                      static_cast<int>(floor(std::min(py, qy))),
                      static_cast<int>(floor(std::max(px, qx))) + 1,
                      static_cast<int>(floor(std::max(py, qy))) + 1};
        if (!vorla_canvas::add_irect_to_uta(uta, r))
          vorla_canvas_request_redraw(canvas, r.x0, r.y0, r.x1, r.y1);
      }
    }
  }
}

// Whether the rectangle lies within a square of 2 x 2 microtiles, where
// the microtiles of a path inside it would leave out little of it.
bool within_few_utiles(const ArtIRect &r) {
  return ((r.x1 - 1) >> ART_UTILE_SHIFT) - (r.x0 >> ART_UTILE_SHIFT) < 2 &&
         ((r.y1 - 1) >> ART_UTILE_SHIFT) - (r.y0 >> ART_UTILE_SHIFT) < 2;
}

// Queues the repaint of the path's area. Only the visible part counts: at
// a high zoom a path may be far larger than the window, and the microtile
// array of all of it would be huge. A small path asks for its box, which
// holds its microtiles and its edges' pixels: making them costs far more
// than the few pixels of the box they leave out, and a move of many small
// items asks for two areas of each.
void request_redraw_svp_area(VorlaCanvas *canvas, const ArtSVP *svp) {
  GtkWidget *widget = &canvas->layout.container.widget;
  if (!GTK_WIDGET_DRAWABLE(widget) || svp->n_segs == 0) return;
  ArtDRect box;
  art_drect_svp(&box, svp);
  ArtIRect visible = vorla_canvas::visible_area(canvas);
  ArtIRect ibox = {whole_pixel(floor(box.x0)), whole_pixel(floor(box.y0)),
                   whole_pixel(ceil(box.x1)) + 1, whole_pixel(ceil(box.y1)) + 1};
  if (ibox.x0 >= visible.x0 && ibox.y0 >= visible.y0 && ibox.x1 <= visible.x1 &&
      ibox.y1 <= visible.y1) {
    if (within_few_utiles(ibox)) {
      vorla_canvas_request_redraw(canvas, ibox.x0, ibox.y0, ibox.x1, ibox.y1);
      return;
    }
    ArtUta *uta = art_uta_from_svp(svp);
    add_edges(canvas, uta, svp);
    vorla_canvas_request_redraw_uta(canvas, uta);
    return;
  }
  ArtIRect clip;
  art_irect_intersect(&clip, &ibox, &visible);
  if (art_irect_empty(&clip)) return;
  vorla_canvas_request_redraw_uta(canvas, art_uta_from_irect(&clip));
}

void redraw_int_box(VorlaCanvasItem *item) {
  vorla_canvas_request_redraw(item->canvas, whole_pixel(floor(item->x1)),
                              whole_pixel(floor(item->y1)), whole_pixel(ceil(item->x2)),
                              whole_pixel(ceil(item->y2)));
}

void grow_to_svp(VorlaCanvasItem *item, const ArtSVP *svp) {
  ArtDRect box = {item->x1, item->y1, item->x2, item->y2};
  art_drect_svp_union(&box, svp);
  item->x1 = box.x0;
  item->y1 = box.y0;
  item->x2 = box.x1;
  item->y2 = box.y1;
  vorla_canvas::note_boxes_changed();
}

ArtSVP *clipped(ArtSVP *svp, ArtSVP *clip_svp) {
  if (!svp || !clip_svp) return svp;
  ArtSVP *result = art_svp_intersect(svp, clip_svp);
  art_svp_free(svp);
  return result;
}

}  // namespace

void vorla_canvas_update_svp(VorlaCanvas *canvas, ArtSVP **p_svp, ArtSVP *new_svp) {
  if (*p_svp) {
    request_redraw_svp_area(canvas, *p_svp);
    art_svp_free(*p_svp);
  }
  if (new_svp) request_redraw_svp_area(canvas, new_svp);
  *p_svp = new_svp;
}

void vorla_canvas_update_svp_clip(VorlaCanvas *canvas, ArtSVP **p_svp, ArtSVP *new_svp,
                                  ArtSVP *clip_svp) {
  vorla_canvas_update_svp(canvas, p_svp, clipped(new_svp, clip_svp));
}

void vorla_canvas_item_reset_bounds(VorlaCanvasItem *item) {
  item->x1 = item->y1 = item->x2 = item->y2 = 0.0;
  vorla_canvas::note_boxes_changed();
}

void vorla_canvas_item_update_svp(VorlaCanvasItem *item, ArtSVP **p_svp, ArtSVP *new_svp) {
  vorla_canvas_update_svp(item->canvas, p_svp, new_svp);
  if (new_svp) grow_to_svp(item, new_svp);
}

void vorla_canvas_item_update_svp_clip(VorlaCanvasItem *item, ArtSVP **p_svp, ArtSVP *new_svp,
                                       ArtSVP *clip_svp) {
  vorla_canvas_item_update_svp(item, p_svp, clipped(new_svp, clip_svp));
}

void vorla_canvas_item_request_redraw_svp(VorlaCanvasItem *item, const ArtSVP *svp) {
  VorlaCanvas *canvas = item->canvas;
  if (!canvas) return;
  if (!canvas->antialiased)
    redraw_int_box(item);
  else if (svp)
    request_redraw_svp_area(canvas, svp);
}

void vorla_canvas_update_bbox(VorlaCanvasItem *item, int x1, int y1, int x2, int y2) {
  redraw_int_box(item);
  item->x1 = x1;
  item->y1 = y1;
  item->x2 = x2;
  item->y2 = y2;
  redraw_int_box(item);
}

namespace vorla_canvas {

// The canvas's records reached as members, not through checked casts: every
// redraw request reads them.
ArtIRect visible_area(VorlaCanvas *canvas) {
  GtkLayout *layout = &canvas->layout;
  GtkWidget *widget = &canvas->layout.container.widget;
  ArtIRect r;
  r.x0 = static_cast<int>(layout->hadjustment->value) - canvas->center_x_offset;
  r.y0 = static_cast<int>(layout->vadjustment->value) - canvas->center_y_offset;
  r.x1 = r.x0 + widget->allocation.width;
  r.y1 = r.y0 + widget->allocation.height;
  return r;
}

VorlaCanvasPoints *copy_points(const double *coords, int num_points) {
  if (num_points <= 0) return nullptr;
  auto *points = g_new(VorlaCanvasPoints, 1);
  points->num_points = num_points;
  points->coords = static_cast<double *>(g_memdup(coords, sizeof(double) * 2 * num_points));
  points->ref_count = 1;
  return points;
}

bool finite_coordinates(const VorlaCanvasPoints *points) {
  if (!points) return true;
  for (int i = 0; i < 2 * points->num_points; ++i)
    if (!isfinite(points->coords[i])) return false;
  return true;
}

void update_plain_bbox(VorlaCanvasItem *item, const double affine[6], bool empty, double x1,
                       double y1, double x2, double y2) {
  if (empty) {
    vorla_canvas_update_bbox(item, 0, 0, 0, 0);
    return;
  }
  ArtDRect box = {x1, y1, x2, y2}, canvas_box;
  art_drect_affine_transform(&canvas_box, &box, affine);
  vorla_canvas_update_bbox(
      item, whole_pixel(trunc(canvas_box.x0 - 1)), whole_pixel(trunc(canvas_box.y0 - 1)),
      whole_pixel(trunc(canvas_box.x1 + 1)), whole_pixel(trunc(canvas_box.y1 + 1)));
}

void translated_box(VorlaCanvasItem *item, double x1, double y1, double x2, double y2) {
  double ox = 0.0, oy = 0.0;
  vorla_canvas_item_i2w(item, &ox, &oy);
  int cx1, cy1, cx2, cy2;
  vorla_canvas_w2c(item->canvas, x1 + ox, y1 + oy, &cx1, &cy1);
  vorla_canvas_w2c(item->canvas, x2 + ox, y2 + oy, &cx2, &cy2);
  item->x1 = cx1 - 1;
  item->y1 = cy1 - 1;
  item->x2 = cx2 + 1;
  item->y2 = cy2 + 1;
  if (item->parent) vorla_canvas_group_child_bounds(VORLA_CANVAS_GROUP(item->parent), item);
}

namespace {

GQuark paths_affine_quark() {
  static const GQuark quark = g_quark_from_static_string("vorla-canvas-paths-affine");
  return quark;
}

void translate_svp(ArtSVP *svp, double dx, double dy) {
  for (int i = 0; i < svp->n_segs; ++i) {
    ArtSVPSeg &seg = svp->segs[i];
    for (int k = 0; k < seg.n_points; ++k) {
      seg.points[k].x += dx;
      seg.points[k].y += dy;
    }
    seg.bbox.x0 += dx;
    seg.bbox.x1 += dx;
    seg.bbox.y0 += dy;
    seg.bbox.y1 += dy;
  }
}

}  // namespace

bool moved_paths(VorlaCanvasItem *item, const double affine[6], const ArtSVP *clip_path, int flags,
                 std::initializer_list<ArtSVP **> paths) {
  if (clip_path || (flags & (VORLA_CANVAS_UPDATE_SELF | VORLA_CANVAS_UPDATE_CLIP))) return false;
  auto *made = static_cast<const double *>(
      g_object_get_qdata(reinterpret_cast<GObject *>(item), paths_affine_quark()));
  if (!made || made[0] != affine[0] || made[1] != affine[1] || made[2] != affine[2] ||
      made[3] != affine[3])
    return false;
  double dx = affine[4] - made[4], dy = affine[5] - made[5];
  // A move that is not finite leaves the paths no picture: made again,
  // they have none.
  if (!isfinite(dx) || !isfinite(dy)) return false;
  vorla_canvas_item_reset_bounds(item);
  for (ArtSVP **path : paths) {
    if (!*path) continue;
    request_redraw_svp_area(item->canvas, *path);
    translate_svp(*path, dx, dy);
    request_redraw_svp_area(item->canvas, *path);
    grow_to_svp(item, *path);
  }
  remember_affine(item, affine);
  return true;
}

void remember_affine(VorlaCanvasItem *item, const double affine[6]) {
  auto *object = reinterpret_cast<GObject *>(item);
  auto *made = static_cast<double *>(g_object_get_qdata(object, paths_affine_quark()));
  if (!made) {
    made = g_new(double, 6);
    g_object_set_qdata_full(object, paths_affine_quark(), made, g_free);
  }
  memcpy(made, affine, 6 * sizeof(double));
}

namespace {

// The bounds of a plain item as an update last found them, and the zoom
// they were found at (a width in pixels is a zoom-dependent width in
// units).
struct KnownBounds {
  double pixels_per_unit, x1, y1, x2, y2;
};

GQuark known_bounds_quark() {
  static const GQuark quark = g_quark_from_static_string("vorla-canvas-known-bounds");
  return quark;
}

}  // namespace

bool known_bounds(VorlaCanvasItem *item, int flags, double *x1, double *y1, double *x2,
                  double *y2) {
  auto *known = static_cast<const KnownBounds *>(
      g_object_get_qdata(reinterpret_cast<GObject *>(item), known_bounds_quark()));
  if (!known || (flags & VORLA_CANVAS_UPDATE_SELF) ||
      known->pixels_per_unit != item->canvas->pixels_per_unit)
    return false;
  *x1 = known->x1, *y1 = known->y1, *x2 = known->x2, *y2 = known->y2;
  return true;
}

void remember_bounds(VorlaCanvasItem *item, double x1, double y1, double x2, double y2) {
  auto *object = reinterpret_cast<GObject *>(item);
  auto *known = static_cast<KnownBounds *>(g_object_get_qdata(object, known_bounds_quark()));
  if (!known) {
    known = g_new(KnownBounds, 1);
    g_object_set_qdata_full(object, known_bounds_quark(), known, g_free);
  }
  *known = {item->canvas->pixels_per_unit, x1, y1, x2, y2};
}

void forget_shapes(VorlaCanvasItem *item) {
  auto *object = reinterpret_cast<GObject *>(item);
  g_object_set_qdata(object, paths_affine_quark(), nullptr);
  g_object_set_qdata(object, known_bounds_quark(), nullptr);
}

}  // namespace vorla_canvas
