/* A C application of the image layer, built with vorlaimlib.pc alone: it
 * makes an image from RGB data and scales a copy of it (no display
 * needed). */
#include <stdio.h>

#include <gdk_imlib.h>

int main(void) {
  static const guchar red[2 * 2 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
  GdkImlibImage *im = gdk_imlib_create_image_from_data(red, NULL, 2, 2);
  if (!im || im->rgb_width != 2) return 1;
  GdkImlibImage *big = gdk_imlib_clone_scaled_image(im, 4, 6);
  if (!big || big->rgb_width != 4 || big->rgb_height != 6) return 2;
  gdk_imlib_kill_image(big);
  gdk_imlib_kill_image(im);
  printf("ok\n");
  return 0;
}
