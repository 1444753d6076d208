// What the image modules share and applications do not see: the bounds
// every reader keeps, the loader's conversion of a raw image, the pixel
// fill as a pure function and the pieces of colour reduction the tests
// reach.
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
  return width > 0 && height > 0 && width <= kPagrixMaxImageSide &&
         height <= kPagrixMaxImageSide &&
         size_t(width) * size_t(height) <= kPagrixMaxImagePixels;
}

// The helpers below are C names, so that the tests reach them in the
// shared library.
PAGRIX_BEGIN_DECLS

// A zeroed raw image of width x height with a zeroed index block.
PAGRIX_EXPORT PagrixRawImage *pagrix_new_raw_image(int width, int height);
// A colour table of n entries, each carrying its own index.
PAGRIX_EXPORT GdkColor *pagrix_new_cmap(int n);

/* The built-in loader. */
PAGRIX_EXPORT PagrixRawImage *readImage(GtkWidget *widget, PagrixImageBuffer *ib);
PAGRIX_EXPORT PagrixImageInfo *imageDefaultProc(GtkWidget *widget, PagrixRawImage *raw, const char *url);
PAGRIX_EXPORT PagrixImageInfo *delayedImageInfo(GtkWidget *widget, PagrixRawImage *raw, PagrixImageBuffer *ib);
// kind 1 the suspended icon, 2 the unsupported icon.
PAGRIX_EXPORT PagrixImageInfo *defaultImage(GtkWidget *widget, const char *url, int kind);
PAGRIX_EXPORT int getMaxColors(GtkWidget *widget, int requested);
PAGRIX_EXPORT void _PagrixFreeImageBuffer(PagrixImageBuffer *ib);

/* Pixmaps. */
PAGRIX_EXPORT unsigned long *allocImagePixels(GtkPagrix *html, PagrixWidgetImage *image, PagrixImageInfo *info);
PAGRIX_EXPORT void freePixmaps(GtkPagrix *html, PagrixWidgetImage *image);
// Writes pixels[indices[i]] for the frame pixels from..to (row-major) into
// an image buffer laid out for the depth: bytes_per_pixel 1 to 4, lines of
// bytes_per_line, msb_first for most-significant-byte-first images. The
// indices start at the range's first pixel.
PAGRIX_EXPORT void pagrix_fill_pixels(guint8 *mem, int bytes_per_line, int bytes_per_pixel, bool msb_first,
                        int depth, int width, const guint8 *indices, const unsigned long *pixels,
                        int from, int to);

/* Colour reduction. */
// Entry i of the 3-3-2 cube, components 0 to 255.
PAGRIX_EXPORT void pagrix_cube_color(int i, int *red, int *green, int *blue);
PAGRIX_EXPORT bool QuickRGB(const guint8 *rgb, PagrixRawImage *raw, int max_colors);
PAGRIX_EXPORT void QuickQuantize(const guint8 *rgb, PagrixRawImage *raw);
PAGRIX_EXPORT void ppm_quant(const guint8 *rgb, guint8 **rows, PagrixRawImage *raw, int wanted);

PAGRIX_END_DECLS

#endif
