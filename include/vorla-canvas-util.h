/* Operations shared by the canvas items. */
#ifndef VORLA_CANVAS_UTIL_H
#define VORLA_CANVAS_UTIL_H

#include <glib.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* A reference-counted array of points: x and y of each point in turn. */
typedef struct {
  int num_points;
  double *coords; /* 2 * num_points doubles, owned by the record */
  int ref_count;
} VorlaCanvasPoints;

/* A new record with room for num_points points (contents undefined) and one
 * reference. */
VORLA_EXPORT VorlaCanvasPoints *vorla_canvas_points_new(int num_points);
VORLA_EXPORT VorlaCanvasPoints *vorla_canvas_points_ref(VorlaCanvasPoints *points);
/* Drops a reference; the last one frees the coordinates and the record. */
VORLA_EXPORT void vorla_canvas_points_free(VorlaCanvasPoints *points);

VORLA_END_DECLS

#endif
