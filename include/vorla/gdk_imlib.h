/* The image layer: images held as client-side RGB data and rendered into
 * server-side pixmaps with an optional 1-bit shape mask, over GdkPixbuf.
 *
 * An image is a GdkImlibImage record. Its RGB data is packed, three bytes a
 * pixel, rows of rgb_width pixels without padding. Transparency comes from
 * one of two sources: the shape colour (a colour whose pixels are
 * transparent; r = -1 means none) or the alpha data (one byte a pixel,
 * below 128 is transparent when rendered; NULL for none). Files and XPM
 * data with transparent pixels load with the shape colour magenta
 * (255, 0, 255) written into those pixels.
 *
 * Rendering makes a pixmap of the given size in the layer's visual and, only
 * when some pixel of the result is transparent, a shape mask. The image
 * keeps the last rendering: gdk_imlib_copy_image / gdk_imlib_copy_mask hand
 * out new copies of it, gdk_imlib_move_image / gdk_imlib_move_mask hand it
 * over (the image then forgets it). Pixmaps and masks handed out belong to
 * the caller, who releases them with gdk_imlib_free_pixmap /
 * gdk_imlib_free_bitmap. An image belongs to its creator, who releases it
 * with gdk_imlib_destroy_image (or gdk_imlib_kill_image).
 *
 * Sizes must be positive and width x height x 3 must fit in an int; other
 * sizes are failed checks (logged, NULL returned). A file that cannot be
 * read gives NULL without a message. */
#ifndef GDK_IMLIB_H
#define GDK_IMLIB_H

#include <gdk/gdk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

typedef struct _GdkImlibColor {
  gint r, g, b;
  gint pixel;
} GdkImlibColor;

/* 256 leaves a channel unchanged; brightness scales it, contrast spreads it
 * around the middle, gamma bends it. */
typedef struct _GdkImlibColorModifier {
  gint gamma;
  gint brightness;
  gint contrast;
} GdkImlibColorModifier;

typedef struct _GdkImlibImage {
  gint rgb_width;
  gint rgb_height;
  guchar *rgb_data;
  guchar *alpha_data;
  gchar *filename; /* the file it was loaded from, or NULL */
  gint width;      /* size of the last rendering (0 before any) */
  gint height;
  GdkImlibColor shape_color;
  GdkPixmap *pixmap;     /* last rendering, owned by the image, or NULL */
  GdkBitmap *shape_mask; /* its mask, or NULL when all of it is opaque */
  GdkImlibColorModifier mod;
} GdkImlibImage;

/* Starts the layer; every other call starts it when needed. */
VORLA_EXPORT void gdk_imlib_init(void);
VORLA_EXPORT GdkVisual *gdk_imlib_get_visual(void);
VORLA_EXPORT GdkColormap *gdk_imlib_get_colormap(void);

/* The layer keeps no cache of its own; these keep the two sizes an
 * application sets and give them back. */
VORLA_EXPORT void gdk_imlib_get_cache_info(gint *cache_pixmaps, gint *cache_images);
VORLA_EXPORT void gdk_imlib_set_cache_info(gint cache_pixmaps, gint cache_images);

/* Loaders and makers; each result belongs to the caller. */
VORLA_EXPORT GdkImlibImage *gdk_imlib_load_image(const char *file);
/* As gdk_imlib_load_image, but an alpha channel is kept as alpha_data
 * instead of being turned into the shape colour. */
VORLA_EXPORT GdkImlibImage *gdk_imlib_load_alpha(const char *file);
VORLA_EXPORT GdkImlibImage *gdk_imlib_create_image_from_xpm_data(char **data);
/* Copies data (width x height x 3 bytes) and alpha (width x height bytes,
 * or NULL). */
VORLA_EXPORT GdkImlibImage *gdk_imlib_create_image_from_data(const guchar *data,
                                                             const guchar *alpha, gint width,
                                                             gint height);
/* Reads a rectangle of a drawable; where mask (may be NULL) is 0 the pixels
 * take the shape colour magenta. */
VORLA_EXPORT GdkImlibImage *gdk_imlib_create_image_from_drawable(GdkDrawable *drawable,
                                                                 GdkBitmap *mask, gint x, gint y,
                                                                 gint width, gint height);
VORLA_EXPORT GdkImlibImage *gdk_imlib_clone_image(GdkImlibImage *im);
/* A new image of width x height; transparent pixels stay transparent. */
VORLA_EXPORT GdkImlibImage *gdk_imlib_clone_scaled_image(GdkImlibImage *im, gint width,
                                                         gint height);
VORLA_EXPORT void gdk_imlib_destroy_image(GdkImlibImage *im);
VORLA_EXPORT void gdk_imlib_kill_image(GdkImlibImage *im);

/* shape (NULL or r = -1 for none) names the transparent colour from now on. */
VORLA_EXPORT void gdk_imlib_set_image_shape(GdkImlibImage *im, const GdkImlibColor *color);
VORLA_EXPORT void gdk_imlib_get_image_shape(GdkImlibImage *im, GdkImlibColor *color);
VORLA_EXPORT void gdk_imlib_set_image_modifier(GdkImlibImage *im, const GdkImlibColorModifier *mod);
VORLA_EXPORT void gdk_imlib_get_image_modifier(GdkImlibImage *im, GdkImlibColorModifier *mod);
/* The caller changed rgb_data or alpha_data: the last rendering is dropped. */
VORLA_EXPORT void gdk_imlib_changed_image(GdkImlibImage *im);

/* Renders at width x height; 1 on success, 0 when there is nothing to render
 * (an empty size, or a side past the 32767 pixels an X pixmap can have, gives
 * no pixmap, quietly). */
VORLA_EXPORT gint gdk_imlib_render(GdkImlibImage *im, gint width, gint height);
VORLA_EXPORT GdkPixmap *gdk_imlib_copy_image(GdkImlibImage *im);
VORLA_EXPORT GdkBitmap *gdk_imlib_copy_mask(GdkImlibImage *im);
VORLA_EXPORT GdkPixmap *gdk_imlib_move_image(GdkImlibImage *im);
VORLA_EXPORT GdkBitmap *gdk_imlib_move_mask(GdkImlibImage *im);
VORLA_EXPORT void gdk_imlib_free_pixmap(GdkPixmap *pixmap);
VORLA_EXPORT void gdk_imlib_free_bitmap(GdkBitmap *bitmap);

/* Loads and renders a file at its own size: 1 and the caller's pixmap and
 * mask (NULL when opaque; mask may be NULL to not want it), or 0. */
VORLA_EXPORT gint gdk_imlib_load_file_to_pixmap(const char *file, GdkPixmap **pixmap,
                                                GdkBitmap **mask);

/* Allocates the closest colour in the layer's colour map, fills in
 * color->pixel and returns it. */
VORLA_EXPORT gint gdk_imlib_best_color_get(GdkColor *color);

VORLA_END_DECLS

#endif
