// The calls the formatter and the widget make into the image, form,
// image-map and event modules. Until those modules exist their entry points
// give the interim behaviour described beside each.
#ifndef PAGRIX_MODULES_H
#define PAGRIX_MODULES_H

#include "gtk-pagrix.h"

struct _PagrixFormComponent;
struct _PagrixElementEvents;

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

/* Image maps: a map is made and dropped again at its end. */
struct _PagrixImageMap *_PagrixCreateImagemap(const char *name);
void _PagrixAddAreaToMap(GtkPagrix *html, struct _PagrixImageMap *map, PagrixObject *object);
void _PagrixStoreImagemap(GtkPagrix *html, struct _PagrixImageMap *map);
void _PagrixFreeImagemaps(GtkPagrix *html);

/* HTML 4 events: none are collected yet. */
struct _PagrixElementEvents *_PagrixCheckCoreEvents(GtkPagrix *html, const char *attributes);
void _PagrixFreeEventDatabase(GtkPagrix *html, GtkPagrix *dest);

#endif
