// Colour contexts: pixel allocation and lookup over a colormap, for the
// widgets that draw with X pixels (the canvas's plain mode today). GTK 2
// has no GdkColorContext; this layer gives its calls over GdkColormap and
// GdkRGB.
//
// One record serves every such widget: it holds the visual, the colormap
// and every pixel it allocated, and gives the pixels back when it is
// freed. Each widget's calls have a section of their own below and in the
// source file; a widget that needs more of a context (a palette, named
// colours) adds its section, allocating through the shared allocation so
// that what it takes is given back with the rest.
#ifndef VORLA_COLOR_CONTEXT_H
#define VORLA_COLOR_CONTEXT_H

#include <gdk/gdk.h>

typedef struct _VorlaColorContext VorlaColorContext;

// ---------------------------------------------------------------------------
// The record

// A context for the visual and colormap (it holds a reference to the
// colormap); free it with vorla_color_context_free, which gives back the
// pixels it allocated. Freeing NULL does nothing.
VorlaColorContext *vorla_color_context_new(GdkVisual *visual, GdkColormap *colormap);
void vorla_color_context_free(VorlaColorContext *cc);

// ---------------------------------------------------------------------------
// The canvas's calls

// The pixel of the colour with these 16-bit components, allocated in the
// colormap (the closest one when the colormap is full).
gulong vorla_color_context_get_pixel(VorlaColorContext *cc, gushort red, gushort green,
                                     gushort blue);
// The pixel for a 0xRRGGBBAA colour (alpha ignored), through GdkRGB.
gulong vorla_color_context_rgba_pixel(VorlaColorContext *cc, guint32 rgba);
// Fills the red, green and blue of the colour from its pixel.
void vorla_color_context_query_color(VorlaColorContext *cc, GdkColor *color);

#endif
