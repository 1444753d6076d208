// The calls the formatter and the widget make into the image, form,
// image-map and event modules. Until those modules exist their entry points
// give the interim behaviour described beside each.
#ifndef PAGRIX_MODULES_H
#define PAGRIX_MODULES_H

#include "gtk-pagrix.h"

struct _PagrixFormComponent;
struct _PagrixElementEvents;
struct _PagrixObjectElement;

/* Images. No image records yet: _PagrixNewImage returns NULL with the size
 * the element's width and height attributes give (0 when absent), and the
 * formatter shows the image as its alternative text at that size. */
struct _PagrixWidgetImage *_PagrixNewImage(GtkPagrix *html, const char *attributes, guint16 *width,
                                           guint16 *height);
/* Remembers the location of the document's background image. */
void _PagrixLoadBodyImage(GtkPagrix *html, const char *url);
/* Releases the document's images; in dithering mode 4 the colour context
 * goes with them. */
void PagrixImageFreeAllImages(GtkWidget *widget);
/* Keeps the document's images for the next format: each loses its owner
 * element (the next format takes it over). No image records: nothing. */
void _PagrixDetachImages(GtkPagrix *html);
/* Marks the images that wait for delayed creation and sets
 * delayed_creation; without image records nothing is marked. */
void _PagrixMarkDelayedImages(GtkPagrix *html);
void _PagrixImageCheckDelayedCreation(GtkPagrix *html);
void _PagrixRestartAnimations(GtkPagrix *html);
/* Whether an image of the document needs its colours again for a new
 * colour limit (count, after old_limit). No image records: FALSE. */
gboolean _PagrixImagesNeedColors(GtkPagrix *html, int count, int old_limit);
/* The alignment code of an image word's image: bottom without a record. */
int _PagrixGetImageAlign(const struct _PagrixWidgetImage *image);
/* Paints the image word of an element: its alternative text for now. */
void _PagrixDrawImage(GtkPagrix *html, struct _PagrixObjectElement *element, int frame,
                      gboolean from_timer);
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

/* Progressive loading: no loaders yet, both do nothing. */
void _PagrixKillPLCCycler(GtkPagrix *html);
void _PagrixPLCCycler(GtkPagrix *html);

/* Forms. No form controls yet: each control is left out with a warning. */
void _PagrixStartForm(GtkPagrix *html, const char *attributes);
void _PagrixEndForm(GtkPagrix *html);
struct _PagrixFormComponent *_PagrixFormAddInput(GtkPagrix *html, const char *attributes);
struct _PagrixFormComponent *_PagrixFormAddSelect(GtkPagrix *html, const char *attributes);
void _PagrixFormSelectAddOption(GtkPagrix *html, struct _PagrixFormComponent *select,
                                const char *attributes, const char *label);
void _PagrixFormSelectClose(GtkPagrix *html, struct _PagrixFormComponent *select);
struct _PagrixFormComponent *_PagrixFormAddTextArea(GtkPagrix *html, const char *attributes,
                                                    const char *text);
void _PagrixFreeForm(GtkPagrix *html, struct _PagrixFormInfo *forms);
/* Moves the form controls with the scroll position; FALSE when nothing
 * moved. No controls yet: FALSE. */
gboolean _PagrixScrollForms(GtkPagrix *html);
void _PagrixFormActivate(GtkPagrix *html, GdkEvent *event, struct _PagrixFormComponent *component);

/* Image maps: a map is made and dropped again at its end. */
struct _PagrixImageMap *_PagrixCreateImagemap(const char *name);
void _PagrixAddAreaToMap(GtkPagrix *html, struct _PagrixImageMap *map, PagrixObject *object);
void _PagrixStoreImagemap(GtkPagrix *html, struct _PagrixImageMap *map);
void _PagrixFreeImagemaps(GtkPagrix *html);
/* Asks for ("imagemap") the maps the document's images name but lack. */
void _PagrixCheckImagemaps(GtkPagrix *html);

/* HTML 4 events: none are collected yet. */
struct _PagrixElementEvents *_PagrixCheckCoreEvents(GtkPagrix *html, const char *attributes);
void _PagrixFreeEventDatabase(GtkPagrix *html, GtkPagrix *dest);
/* The mouse events an anchor's events may hold a handler for. */
enum { PAGRIX_EVENT_MOUSEDOWN, PAGRIX_EVENT_MOUSEUP, PAGRIX_EVENT_CLICK };
/* The handler of one of them, or NULL (always, until events are kept). */
gpointer _PagrixGetEventHandler(struct _PagrixElementEvents *events, int which);
/* Runs an event handler of an element. */
void _PagrixProcessEvent(GtkPagrix *html, GdkEvent *event, gpointer handler);

/* Frames: no frame documents yet; a document never has frames. */
int _PagrixCheckForFrames(GtkPagrix *html, PagrixObject *objects);
gboolean _PagrixCreateFrames(GtkPagrix *old, GtkPagrix *html);
void _PagrixDestroyFrames(GtkPagrix *html, int nframes);
void _PagrixReconfigureFrames(GtkPagrix *html);

#endif
