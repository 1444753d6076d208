/* VorlaPixmap: a widget that shows one image, rendered once into a
 * server-side pixmap with an optional shape mask.
 *
 * The image comes from a file, XPM data, packed RGB data (optionally with a
 * colour that marks transparent pixels) or an image of the image layer, at
 * its own size or scaled. A source that cannot be turned into an image
 * leaves the widget empty (0 x 0), without a message. */
#ifndef VORLA_PIXMAP_H
#define VORLA_PIXMAP_H

#include <gtk/gtk.h>
#include "gdk_imlib.h"
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_PIXMAP (vorla_pixmap_get_type())
#define VORLA_PIXMAP(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_PIXMAP, VorlaPixmap))
#define VORLA_PIXMAP_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_PIXMAP, VorlaPixmapClass))
#define VORLA_IS_PIXMAP(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_PIXMAP))
#define VORLA_IS_PIXMAP_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_PIXMAP))

typedef struct _VorlaPixmap VorlaPixmap;
typedef struct _VorlaPixmapClass VorlaPixmapClass;

struct _VorlaPixmap {
  GtkWidget widget;
  GdkPixmap *pixmap; /* the rendered image, or NULL; owned */
  GdkBitmap *mask;   /* its shape mask, NULL when opaque or empty; owned */
};

struct _VorlaPixmapClass {
  GtkWidgetClass parent_class;
};

VORLA_EXPORT GtkType vorla_pixmap_get_type(void);

VORLA_EXPORT GtkWidget *vorla_pixmap_new_from_file(const char *filename);
VORLA_EXPORT GtkWidget *vorla_pixmap_new_from_file_at_size(const char *filename, int width,
                                                           int height);
VORLA_EXPORT GtkWidget *vorla_pixmap_new_from_xpm_d(char **xpm_data);
VORLA_EXPORT GtkWidget *vorla_pixmap_new_from_xpm_d_at_size(char **xpm_data, int width, int height);
/* data: rgb_width x rgb_height x 3 bytes; alpha: one byte a pixel or NULL. */
VORLA_EXPORT GtkWidget *vorla_pixmap_new_from_rgb_d(unsigned char *data, unsigned char *alpha,
                                                    int rgb_width, int rgb_height);
VORLA_EXPORT GtkWidget *vorla_pixmap_new_from_rgb_d_shaped(unsigned char *data,
                                                           unsigned char *alpha, int rgb_width,
                                                           int rgb_height,
                                                           GdkImlibColor *shape_color);
VORLA_EXPORT GtkWidget *vorla_pixmap_new_from_rgb_d_at_size(unsigned char *data,
                                                            unsigned char *alpha, int rgb_width,
                                                            int rgb_height, int width, int height);
VORLA_EXPORT GtkWidget *vorla_pixmap_new_from_rgb_d_shaped_at_size(unsigned char *data,
                                                                   unsigned char *alpha,
                                                                   int rgb_width, int rgb_height,
                                                                   int width, int height,
                                                                   GdkImlibColor *shape_color);
/* The image stays the caller's. */
VORLA_EXPORT GtkWidget *vorla_pixmap_new_from_imlib(GdkImlibImage *im);
VORLA_EXPORT GtkWidget *vorla_pixmap_new_from_imlib_at_size(GdkImlibImage *im, int width,
                                                            int height);
/* A copy with server resources of its own. */
VORLA_EXPORT GtkWidget *vorla_pixmap_new_from_vorla_pixmap(VorlaPixmap *gpixmap_old);

/* Loaders replace the widget's image. */
VORLA_EXPORT void vorla_pixmap_load_file(VorlaPixmap *gpixmap, const char *filename);
VORLA_EXPORT void vorla_pixmap_load_file_at_size(VorlaPixmap *gpixmap, const char *filename,
                                                 int width, int height);
VORLA_EXPORT void vorla_pixmap_load_xpm_d(VorlaPixmap *gpixmap, char **xpm_data);
VORLA_EXPORT void vorla_pixmap_load_xpm_d_at_size(VorlaPixmap *gpixmap, char **xpm_data, int width,
                                                  int height);
VORLA_EXPORT void vorla_pixmap_load_rgb_d(VorlaPixmap *gpixmap, unsigned char *data,
                                          unsigned char *alpha, int rgb_width, int rgb_height);
VORLA_EXPORT void vorla_pixmap_load_rgb_d_shaped(VorlaPixmap *gpixmap, unsigned char *data,
                                                 unsigned char *alpha, int rgb_width,
                                                 int rgb_height, GdkImlibColor *shape_color);
VORLA_EXPORT void vorla_pixmap_load_rgb_d_at_size(VorlaPixmap *gpixmap, unsigned char *data,
                                                  unsigned char *alpha, int rgb_width,
                                                  int rgb_height, int width, int height);
VORLA_EXPORT void vorla_pixmap_load_rgb_d_shaped_at_size(VorlaPixmap *gpixmap, unsigned char *data,
                                                         unsigned char *alpha, int rgb_width,
                                                         int rgb_height, int width, int height,
                                                         GdkImlibColor *shape_color);
VORLA_EXPORT void vorla_pixmap_load_imlib(VorlaPixmap *gpixmap, GdkImlibImage *im);
VORLA_EXPORT void vorla_pixmap_load_imlib_at_size(VorlaPixmap *gpixmap, GdkImlibImage *im,
                                                  int width, int height);

VORLA_END_DECLS

#endif
