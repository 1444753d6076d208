// What the image modules share and applications do not see: the bounds
// every reader keeps. (The modules' own steps the tests reach are declared
// at the end of pagrix-images.h.)
#ifndef PAGRIX_IMAGES_PRIVATE_H
#define PAGRIX_IMAGES_PRIVATE_H

#include <stddef.h>

#include "gtk-pagrix.h"
#include "pagrix-images.h"

struct _VorlaColorContext;

// The records hold 16-bit sizes; beyond that, and beyond the pixel count
// below, a reader refuses the image rather than allocate for it.
constexpr int kPagrixMaxImageSide = 65535;
constexpr size_t kPagrixMaxImagePixels = size_t(1) << 28;

inline bool pagrix_image_size_ok(long width, long height) {
  return width > 0 && height > 0 && width <= kPagrixMaxImageSide && height <= kPagrixMaxImageSide &&
         size_t(width) * size_t(height) <= kPagrixMaxImagePixels;
}

#endif
