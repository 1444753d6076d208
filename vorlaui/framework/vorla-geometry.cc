// Geometry strings: reading them into position and size, and describing a
// window in the same form.

#include "vorla-geometry.h"

#include <stdio.h>
#include <string.h>

#include "geometry-parse.h"
#include "root-origin.h"
#include "vorla-check.h"

gboolean vorla_parse_geometry(const gchar *geometry, gint *xpos, gint *ypos, gint *width,
                              gint *height) {
  vorla_return_val_if_fail(xpos != NULL, FALSE);
  vorla_return_val_if_fail(ypos != NULL, FALSE);
  vorla_return_val_if_fail(width != NULL, FALSE);
  vorla_return_val_if_fail(height != NULL, FALSE);

  // The screen is asked only when an offset counts from its far edge, so
  // strings without one are read without a display.
  int screen_width = 0, screen_height = 0;
  if (geometry && strchr(geometry, '-')) {
    screen_width = gdk_screen_width();
    screen_height = gdk_screen_height();
  }
  vorla::geometry::Geometry g;
  gboolean ok = vorla::geometry::parse(geometry, screen_width, screen_height, &g);
  *xpos = g.xpos;
  *ypos = g.ypos;
  *width = g.width;
  *height = g.height;
  return ok;
}

gchar *vorla_geometry_string(GdkWindow *window) {
  vorla_return_val_if_fail(window != NULL, NULL);
  gint x, y, width, height;
  vorla::held_root_origin(window, &x, &y);
  gdk_drawable_get_size(window, &width, &height);
  char buffer[33];
  snprintf(buffer, sizeof buffer, "%dx%d+%d+%d", width, height, x, y);
  return g_strdup(buffer);
}
