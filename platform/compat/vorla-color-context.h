// Colour contexts: pixel allocation and lookup over a colormap, for the
// widgets that draw with X pixels (the canvas's plain mode, the HTML widget
// and its images, the terminal's palette). GTK 2 has no GdkColorContext;
// this layer gives its calls over GdkColormap and GdkRGB.
//
// One record serves every such widget: it holds the visual, the colormap
// and every pixel it allocated, and gives the pixels back when it is
// freed. Its mode follows the visual: TrueColor pixels are computed from
// the visual's masks, a one-bit screen is black and white, a grey visual
// takes the intensity, and colour-mapped visuals allocate with the nearest
// colour of a full map as the fallback; once a dither palette is added,
// every colour maps to its nearest palette entry. Each widget's calls have
// a section of their own below and in the source file, all allocating
// through the shared allocation so that what they take is given back with
// the rest.
#ifndef VORLA_COLOR_CONTEXT_H
#define VORLA_COLOR_CONTEXT_H

#include <gdk/gdk.h>

G_BEGIN_DECLS

typedef enum {
  VORLA_CC_MODE_UNDEFINED,  // allocated colours, the nearest when the map is full
  VORLA_CC_MODE_BW,         // one bit: black or white by intensity
  VORLA_CC_MODE_TRUE,       // pixels computed from the visual's masks
  VORLA_CC_MODE_MY_GRAY,    // grey visuals: the intensity is allocated
  VORLA_CC_MODE_PALETTE     // a dither palette was added: its nearest entry
} VorlaColorContextMode;

// The fast dither tables: for every colour whose components are cut to
// five bits, the nearest palette index and the error components.
typedef struct {
  guchar fast_rgb[32][32][32];
  gint fast_err[32][32][32];
  gint fast_erg[32][32][32];
  gint fast_erb[32][32][32];
} VorlaColorContextDither;

typedef struct _VorlaColorContextPrivate VorlaColorContextPrivate;

// Read by the widgets; changed only through the calls below.
typedef struct _VorlaColorContext {
  GdkVisual *visual;
  GdkColormap *colormap;  // one reference
  gint num_colors;        // colours the display shows at once
  gint num_allocated;     // colours this context allocated in the colormap
  VorlaColorContextMode mode;
  // The dither palette: components 0 to 255, pixels allocated; NULL without.
  GdkColor *palette;
  gint num_palette;
  VorlaColorContextDither *fast_dither;  // NULL until init_dither
  VorlaColorContextPrivate *priv;
} VorlaColorContext;

// ---------------------------------------------------------------------------
// The record

// A context for the visual and colormap (it holds a reference to the
// colormap); free it with vorla_color_context_free, which gives back the
// pixels it allocated. Freeing NULL does nothing.
VorlaColorContext *vorla_color_context_new(GdkVisual *visual, GdkColormap *colormap);
void vorla_color_context_free(VorlaColorContext *cc);
// The mode a visual gives a context before any palette is added.
VorlaColorContextMode vorla_color_context_visual_mode(const GdkVisual *visual);
// The pixel of the colour with these 16-bit components in the context's
// mode; FALSE when no pixel could be had.
gboolean vorla_color_context_try_pixel(VorlaColorContext *cc, gushort red, gushort green,
                                       gushort blue, gulong *pixel);

// ---------------------------------------------------------------------------
// The canvas's calls

// The pixel of the colour with these 16-bit components, allocated in the
// colormap (the closest one when the colormap is full).
gulong vorla_color_context_get_pixel(VorlaColorContext *cc, gushort red, gushort green,
                                     gushort blue);
// The pixel for a 0xRRGGBBAA colour (alpha ignored), allocated as
// vorla_color_context_get_pixel allocates it.
gulong vorla_color_context_rgba_pixel(VorlaColorContext *cc, guint32 rgba);
// Fills the red, green and blue of the colour from its pixel.
void vorla_color_context_query_color(VorlaColorContext *cc, GdkColor *color);

// ---------------------------------------------------------------------------
// The HTML widget's and its images' calls

// Pixels for count colours of 16-bit components; *allocated counts the
// colours that got a pixel.
void vorla_color_context_get_pixels(VorlaColorContext *cc, const gushort *reds,
                                    const gushort *greens, const gushort *blues, gint count,
                                    gulong *pixels, gint *allocated);
// The same for the entries whose used flag is non-zero; the others get 0.
void vorla_color_context_get_pixels_incremental(VorlaColorContext *cc, const gushort *reds,
                                                const gushort *greens, const gushort *blues,
                                                gint count, const guchar *used, gulong *pixels,
                                                gint *allocated);
// Makes the palette (components 0 to 255, at most 256 entries) the
// context's dither palette, allocating a pixel for each entry; a count of
// 0 removes the palette. Returns the number of palette entries.
gint vorla_color_context_add_palette(VorlaColorContext *cc, const GdkColor *palette, gint count);
// Builds or frees the fast dither tables over the palette.
void vorla_color_context_init_dither(VorlaColorContext *cc);
void vorla_color_context_free_dither(VorlaColorContext *cc);
// The index of the palette entry nearest to (*red, *green, *blue),
// components 0 to 255, which are replaced by the error components (the
// colour less the entry). Without a palette *failed is TRUE and 0 returned.
guchar vorla_color_context_get_index_from_palette(VorlaColorContext *cc, gint *red, gint *green,
                                                  gint *blue, gboolean *failed);

// ---------------------------------------------------------------------------
// The terminal's calls

// Gives back every pixel the context allocated and keeps the context, for
// a palette that a new one replaces (the pixels come from
// vorla_color_context_get_pixel).
void vorla_color_context_free_pixels(VorlaColorContext *cc);

// ---------------------------------------------------------------------------
// Window backgrounds

// Gives the window the background of a pixel the widget allocated. GDK 2
// paints the background of a window that has no X window of its own (a
// child window GDK keeps on the client side) through cairo, which on a
// visual with a colormap shows its own nearest colour of a small cube
// instead of the pixel: on such a visual the window gets an X window,
// whose background the server paints with the pixel itself.
void vorla_window_set_background_pixel(GdkWindow *window, gulong pixel);

G_END_DECLS

#endif
