// The calls the formatter and the widget make into the image and
// image-map modules. Where a module does not exist yet its entry points give
// the interim behaviour described beside each.
#ifndef PAGRIX_MODULES_H
#define PAGRIX_MODULES_H

#include "gtk-pagrix.h"
#include "pagrix-images.h"

struct _PagrixObjectElement;

/* Images (the records, loaders and painting are in pagrix-images.h). */
/* Frees every image of the widget and empties its list; the document's
 * cycle calls it once nothing it frees is used any more. */
void _PagrixFreeAllImages(GtkPagrix *html);
/* Keeps the document's images for the next format: each loses its owner
 * element and is marked detached (the next format takes it over). */
void _PagrixDetachImages(GtkPagrix *html);
/* Makes the pixmaps of the images again, on the widget's screen with its
 * colour context, from the data their records keep; FALSE when some
 * image has none to make them from (its data was freed, is still loading
 * or waits for a blend). */
gboolean _PagrixRemakeImagePixmaps(GtkPagrix *html);
/* Marks the images that wait for delayed creation and sets
 * delayed_creation. */
void _PagrixMarkDelayedImages(GtkPagrix *html);
void _PagrixImageCheckDelayedCreation(GtkPagrix *html);
/* Whether an image of the document needs its colours again for a new
 * colour limit (count, after old_limit). */
gboolean _PagrixImagesNeedColors(GtkPagrix *html, int count, int old_limit);
/* The alignment code of an image word's image: bottom without a record. */
int _PagrixGetImageAlign(const struct _PagrixWidgetImage *image);
/* An image as a background tile once it is complete (not waiting for
 * creation, not pending, not loading progressively): its pixmap and its
 * displayed size. FALSE while there is none to tile. */
gboolean _PagrixImageTile(struct _PagrixWidgetImage *image, GdkPixmap **pixmap, int *width,
                          int *height);
/* What an image under a document point tells PagrixXYToInfo: FALSE when no
 * image holds the point; otherwise whether it is a map, the library's image
 * record for it (or NULL) and its owner's line. */
gboolean _PagrixImageAtPoint(GtkPagrix *html, int x, int y, guint8 *is_map,
                             struct _PagrixImageInfo **image, int *line);
/* The image-map anchor under a work-area point among the document's
 * images, or NULL. */
struct _PagrixAnchor *_PagrixImageMapAnchorAt(GtkPagrix *html, int x, int y);

/* Progressive loading: pagrix-plc.h. */

/* Image maps (the lookups are in pagrix-images.h). */
struct _PagrixImageMap *_PagrixCreateImagemap(const char *name);
void _PagrixAddAreaToMap(GtkPagrix *html, struct _PagrixImageMap *map, PagrixObject *object);
void _PagrixStoreImagemap(GtkPagrix *html, struct _PagrixImageMap *map);
void _PagrixFreeImagemaps(GtkPagrix *html);
/* Asks for ("imagemap") the maps the document's images name but lack. */
void _PagrixCheckImagemaps(GtkPagrix *html);

#endif
