// The image library, as the canvas's image items use it.

#include "vorla-canvas-util.h"
#include "vorla-check.h"

GdkImlibImage *vorla_canvas_load_alpha(const char *file) {
  vorla_return_val_if_fail(file != NULL, NULL);
  return gdk_imlib_load_alpha(file);
}

void vorla_canvas_destroy_image(GdkImlibImage *image) {
  vorla_return_if_fail(image != NULL);
  gdk_imlib_destroy_image(image);
}
