// The colour context: pixel allocation and lookup over a visual and its
// colormap, shared by the canvas and the HTML widget. GTK 2 dropped GDK's
// colour contexts; this layer gives their callers what they relied on:
// pixels for colour tables (at once or only for the entries in use),
// TrueColor pixels computed from the visual's masks, black-and-white and
// grey displays, a fixed dither palette with its nearest-index search and
// the fast 32x32x32 dither tables, and the number of colours the display
// shows at once. Allocation goes through gdk_colormap_alloc_color; a full
// colormap answers with its nearest colour.
#ifndef VORLA_COLOR_CONTEXT_H
#define VORLA_COLOR_CONTEXT_H

#include <gdk/gdk.h>

G_BEGIN_DECLS

typedef enum {
  VORLA_CC_MODE_UNDEFINED,  // allocated colours, nearest colour when the map is full
  VORLA_CC_MODE_BW,         // one bit: black or white by intensity
  VORLA_CC_MODE_TRUE,       // pixels computed from the visual's masks
  VORLA_CC_MODE_MY_GRAY,    // grey displays: the intensity is allocated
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

typedef struct _VorlaColorContext {
  GdkVisual *visual;
  GdkColormap *colormap;
  gint num_colors;     // colours the display shows at once
  gint num_allocated;  // colours this context allocated in the colormap
  VorlaColorContextMode mode;
  // The dither palette: components 0 to 255, pixel allocated; NULL without.
  GdkColor *palette;
  gint num_palette;
  VorlaColorContextDither *fast_dither;  // NULL until vorla_color_context_init_dither
  VorlaColorContextPrivate *priv;
} VorlaColorContext;

// A context for the visual and colormap; free it with
// vorla_color_context_free, which gives back the pixels it allocated.
VorlaColorContext *vorla_color_context_new(GdkVisual *visual, GdkColormap *colormap);
void vorla_color_context_free(VorlaColorContext *cc);

// The pixel of the colour with these 16-bit components. *failed, when
// given, is set to TRUE when no pixel could be had (the result is then 0).
gulong vorla_color_context_get_pixel(VorlaColorContext *cc, gushort red, gushort green,
                                     gushort blue, gboolean *failed);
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
// The pixel for a 0xRRGGBBAA colour (alpha ignored), through GdkRGB.
gulong vorla_color_context_rgba_pixel(VorlaColorContext *cc, guint32 rgba);
// Fills the red, green and blue of the colour from its pixel.
void vorla_color_context_query_color(VorlaColorContext *cc, GdkColor *color);

// Makes the palette (components 0 to 255) the context's dither palette,
// allocating a pixel for each entry; from now on every colour maps to its
// nearest palette entry. A count of 0 removes the palette. Returns the
// number of palette entries.
gint vorla_color_context_add_palette(VorlaColorContext *cc, const GdkColor *palette, gint count);
// Builds or frees the fast dither tables over the palette.
void vorla_color_context_init_dither(VorlaColorContext *cc);
void vorla_color_context_free_dither(VorlaColorContext *cc);
// The index of the palette entry nearest to (*red, *green, *blue),
// components 0 to 255, which are replaced by the error components (the
// colour less the entry). Without a palette *failed is TRUE and 0 returned.
guchar vorla_color_context_get_index_from_palette(VorlaColorContext *cc, gint *red, gint *green,
                                                  gint *blue, gboolean *failed);

G_END_DECLS

#endif
