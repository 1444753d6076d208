/* GtkPixmapMenuItem: a menu item that shows a small image in the column
 * where check and radio items draw their indicator, left of the label.
 *
 * The image is a second child beside the label (the bin child); every item
 * of the class reserves an 18-pixel column for it. */
#ifndef GTK_PIXMAP_MENU_ITEM_H
#define GTK_PIXMAP_MENU_ITEM_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

#define GTK_TYPE_PIXMAP_MENU_ITEM (gtk_pixmap_menu_item_get_type())
#define GTK_PIXMAP_MENU_ITEM(obj) \
  (GTK_CHECK_CAST((obj), GTK_TYPE_PIXMAP_MENU_ITEM, GtkPixmapMenuItem))
#define GTK_PIXMAP_MENU_ITEM_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), GTK_TYPE_PIXMAP_MENU_ITEM, GtkPixmapMenuItemClass))
#define GTK_IS_PIXMAP_MENU_ITEM(obj) (GTK_CHECK_TYPE((obj), GTK_TYPE_PIXMAP_MENU_ITEM))
#define GTK_IS_PIXMAP_MENU_ITEM_CLASS(klass) \
  (GTK_CHECK_CLASS_TYPE((klass), GTK_TYPE_PIXMAP_MENU_ITEM))

typedef struct _GtkPixmapMenuItem GtkPixmapMenuItem;
typedef struct _GtkPixmapMenuItemClass GtkPixmapMenuItemClass;

struct _GtkPixmapMenuItem {
  GtkMenuItem menu_item;
  GtkWidget *pixmap; /* the image, a child but not the bin child; NULL until set */
};

struct _GtkPixmapMenuItemClass {
  GtkMenuItemClass parent_class;
};

VORLA_EXPORT GtkType gtk_pixmap_menu_item_get_type(void);
/* A new item; add a label as its bin child as for any menu item. */
VORLA_EXPORT GtkWidget *gtk_pixmap_menu_item_new(void);
/* Sets the image once; it cannot be replaced, only removed through the
 * container and set again. */
VORLA_EXPORT void gtk_pixmap_menu_item_set_pixmap(GtkPixmapMenuItem *menu_item, GtkWidget *pixmap);

VORLA_END_DECLS

#endif
