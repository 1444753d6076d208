// Operations shared by the canvas items.

#include "vorla-canvas-util.h"

#include "vorla-check.h"

VorlaCanvasPoints *vorla_canvas_points_new(int num_points) {
  vorla_return_val_if_fail(num_points > 1, NULL);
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
