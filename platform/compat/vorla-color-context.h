// The colour context of a canvas: pixel allocation and lookup over a
// colormap. GTK 2 has no GdkColorContext; this small layer gives the canvas
// and its items the three calls they make, over GdkColormap and GdkRGB.
#ifndef VORLA_COLOR_CONTEXT_H
#define VORLA_COLOR_CONTEXT_H

#include <gdk/gdk.h>

typedef struct _VorlaColorContext VorlaColorContext;

// A context for the visual and colormap; free it with
// vorla_color_context_free, which gives back the pixels it allocated.
VorlaColorContext *vorla_color_context_new(GdkVisual *visual, GdkColormap *colormap);
void vorla_color_context_free(VorlaColorContext *cc);
// The pixel of the colour with these 16-bit components, allocated in the
// colormap (the closest one when the colormap is full).
gulong vorla_color_context_get_pixel(VorlaColorContext *cc, gushort red, gushort green,
                                     gushort blue);
// The pixel for a 0xRRGGBBAA colour (alpha ignored), through GdkRGB.
gulong vorla_color_context_rgba_pixel(VorlaColorContext *cc, guint32 rgba);
// Fills the red, green and blue of the colour from its pixel.
void vorla_color_context_query_color(VorlaColorContext *cc, GdkColor *color);

#endif
