// What the image modules share and applications do not see: the bounds
// every reader keeps. (The modules' own steps the tests reach are declared
// at the end of pagrix-images.h.)
#ifndef PAGRIX_IMAGES_PRIVATE_H
#define PAGRIX_IMAGES_PRIVATE_H

#include <stddef.h>

#include "gtk-pagrix.h"
#include "pagrix-format.h"
#include "pagrix-images.h"
#include "pagrix-plc.h"

struct _VorlaColorContext;

// The records hold 16-bit sizes; beyond that, and beyond the pixel count
// below, a reader refuses the image rather than allocate for it.
constexpr int kPagrixMaxImageSide = 65535;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Under the fuzzer's instrumentation a 256M-pixel image takes seconds to
// decode: a fuzzing build refuses images over 4M pixels, so that a file of
// a few bytes cannot time the target out.
constexpr size_t kPagrixMaxImagePixels = size_t(1) << 22;
#else
constexpr size_t kPagrixMaxImagePixels = size_t(1) << 28;
#endif

inline bool pagrix_image_size_ok(long width, long height) {
  return width > 0 && height > 0 && width <= kPagrixMaxImageSide && height <= kPagrixMaxImageSide &&
         size_t(width) * size_t(height) <= kPagrixMaxImagePixels;
}

// The X server refuses a pixmap with a side beyond 32767 by an error that
// ends the program, and a document may ask for any size up to 65535
// square: a pixmap is made only of a size that passes here.
constexpr int kPagrixMaxPixmapSide = 32767;
inline bool pagrix_pixmap_size_ok(long width, long height) {
  return width <= kPagrixMaxPixmapSide && height <= kPagrixMaxPixmapSide &&
         size_t(width) * size_t(height) <= kPagrixMaxImagePixels;
}

// A document's WIDTH and HEIGHT may scale an image of a few pixels to any
// size the server holds: the scaled indices, the client-side image (four
// bytes a pixel) and the pixmap are each made at that size. A scaled
// picture is made only up to 16M pixels (64M bytes of client-side image at
// 32 bits), more than any screen shows at once.
constexpr size_t kPagrixMaxScaledPixels = size_t(1) << 24;
inline bool pagrix_scaled_size_ok(long width, long height) {
  return width > 0 && height > 0 && pagrix_pixmap_size_ok(width, height) &&
         size_t(width) * size_t(height) <= kPagrixMaxScaledPixels;
}

// Indices of the raw image beyond its colour table become 0 (a table of
// none gets one black colour for them); TRUE when one was found. With
// keep_transparent a transparent index beyond the table still names the
// transparent pixels: they keep it, and the table grows to hold it.
bool pagrix_clamp_indices(PagrixRawImage *raw, bool keep_transparent = false);

// The width x height indices of the GIF raster at the buffer's position
// (its code size byte), expanded through the LZW stream; NULL on failure.
guint8 *InflateGIFInternal(PagrixImageBuffer *ib, size_t expected, size_t *size);

// Sets in clip (rows of (width + 7) / 8 bytes) the bit of every pixel of
// the width x height indices at data that is not transparent; the other
// bits are left as they are.
void pagrix_set_clip_bits(guint8 *clip, const guint8 *data, int width, int height, int transparent);
// A new clip (free with free) of width x height pixels, clear but for the
// bits pagrix_set_clip_bits sets over the first rows of the indices at
// data.
guint8 *pagrix_new_clip(const guint8 *data, int width, int height, int rows, int transparent);

// The colour index of the first pixel of raw, in scan order, whose bit in
// clip (rows of (width + 7) / 8 bytes) is clear, a transparent one; -1
// when there is none.
int pagrix_first_clear_pixel(const PagrixRawImage *raw, const guint8 *clip);
// After a colour reduction the transparent pixels of raw (those clear in
// clip) may share their index with opaque pixels, or be spread over
// several; scaling rebuilds the clip from one index, so they are given
// one no opaque pixel uses: the first transparent pixel's when it is
// free, else a free entry of the table, else a new one. Returns the
// index (-1 without transparent pixels).
int pagrix_own_transparent_index(PagrixRawImage *raw, const guint8 *clip);

// The root window of the widget's screen, which may be on another
// display than the default one.
inline GdkDrawable *pagrix_root_window(GtkWidget *widget) {
  return gdk_screen_get_root_window(gtk_widget_get_screen(widget));
}

// The drawable the widget's image pixmaps and GCs are made for: the work
// area's window once the widget is realized, the root window before.
inline GdkDrawable *pagrix_image_drawable(GtkPagrix *html) {
  return GTK_WIDGET_REALIZED(GTK_WIDGET(html)) && html->work_area && html->work_area->window
             ? html->work_area->window
             : pagrix_root_window(GTK_WIDGET(html));
}

// An application GIF decoder's stream set up for its initializing call
// (state -1) over the output buffer.
void pagrix_gif_stream_begin(PagrixGIFStream *gs, int code_size, guint8 *output,
                             guint32 output_left, guint8 progressive);
// The decoder's finishing call (state 1), with no input or output.
void pagrix_gif_stream_finish(PagrixDecodeGIFProc proc, PagrixGIFStream *gs);

struct _LZWStream;
// Has the LZW stream read its codes from the image buffer it was created
// over.
void pagrix_lzw_read_buffer(struct _LZWStream *lzw);

// The widget a loading context decodes for, as its warnings take it; NULL
// when it decodes without one.
inline GtkWidget *pagrix_plc_widget(PLC *plc) {
  return plc->object && plc->object->widget ? GTK_WIDGET(plc->object->widget) : nullptr;
}

// The bytes of a progressive image's data that were shown (they hold
// colour slots) become file indices again; none count as shown.
void pagrix_plc_unshow(PLCObject *obj);
// The number of file indices that occur in a progressive image's data,
// shown or not.
int pagrix_plc_colors_used(const PLCObject *obj);

// The image a progressive load shows is being freed: the load lets go of
// what it made for the image and ends unfinished. An image no load shows
// is left alone.
void pagrix_plc_forget_image(GtkPagrix *html, PagrixWidgetImage *image);

// The first word of the image's owner element, when that word shows the
// image; NULL otherwise.
inline PagrixLayoutWord *pagrix_image_word(PagrixWidgetImage *image) {
  PagrixObjectElement *el = image->owner;
  if (!el || el->n_words <= 0 || el->words[0].image != image) return nullptr;
  return &el->words[0];
}

// The image's spec_width or spec_height changed: later lookups of its
// location match it by its new size.
void pagrix_image_resized(GtkPagrix *html, PagrixWidgetImage *image);

// Frees an info the widget is to free, which the image showed. A record
// the application marks shared and a built-in icon's record are never
// freed; an application's pending record that shows one goes without the
// icon's picture: the icon keeps its data, clip and colours.
void pagrix_free_shown_info(GtkPagrix *html, const PagrixWidgetImage *image, PagrixImageInfo *info);

// A pending info whose data the application delivers: the clip bitmap of
// the suspended icon that it still carries is the icon's, not the
// delivered picture's, and leaves the record; so does the icon's claim
// that the colours lie in one block, unless the delivered ones do.
void pagrix_drop_suspended_parts(GtkPagrix *html, PagrixImageInfo *info);

// An info awaiting its alpha blend keeps its full-colour data for the
// blends of later layouts: one that was to be freed right after its
// pixmap goes with the document instead.
inline void pagrix_keep_delayed_info(PagrixImageInfo *info) {
  if ((info->options & PagrixIMAGE_DELAYED_CREATION) &&
      (info->options & PagrixIMAGE_FREE_AFTER_PIXMAP))
    info->options =
        (info->options & ~guint32(PagrixIMAGE_FREE_AFTER_PIXMAP)) | PagrixIMAGE_FREE_WITH_DOCUMENT;
}

// Colour limit (0: none) and dithering switch of a colour conversion: the
// widget's settings, or without a GtkPagrix the process-wide image
// settings' limit (no dithering).
void pagrix_reduction_settings(GtkWidget *widget, int *limit, bool *dither);

// The document's body image becomes a tile over the background colour
// (or stops being the body image when it cannot be one).
void processBodyImage(GtkPagrix *html, PagrixWidgetImage *image, int width, int height);

struct jpeg_decompress_struct;
// The text a JPEG colour space is named by in messages.
const char *pagrix_jpeg_colorspace_name(int space);
// The colour count libjpeg is asked for under a colour limit (0 or less
// for none): 8 to 256.
int pagrix_jpeg_colors(int limit);
// libjpeg's colour table as the readers keep it (components 0 to 255):
// RGB from a three-component table, grey from the first row otherwise.
GdkColor *pagrix_jpeg_colormap(struct jpeg_decompress_struct *cinfo, int *size,
                               guint8 *color_class);

#endif
