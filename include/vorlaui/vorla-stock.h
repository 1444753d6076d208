/* Stock images, buttons, menu items and accelerators.
 *
 * The stock registry names every standard image ("Button_Ok", "Menu_New",
 * "Save As") in up to three subtypes: "regular", "disabled" and "focused".
 * A key is the icon name, a dot and the subtype; a NULL subtype means
 * "regular". Applications register images of their own. VorlaStock is an
 * image widget that shows one registered icon in the look that matches the
 * state of the widget it sits in: focused while the pointer is over it,
 * disabled while it is insensitive, regular otherwise.
 *
 * Stock buttons show an image, a label or both as "/Vorla/Icons/" in the
 * configuration store says; the accelerators of the standard menu items are
 * read from "/Vorla/Accelerators/". */
#ifndef VORLA_STOCK_H
#define VORLA_STOCK_H

#include <gtk/gtk.h>
#include "gdk_imlib.h"
#include "vorla-export.h"
#include "vorla-pixmap.h"

VORLA_BEGIN_DECLS

#define VORLA_STOCK_PIXMAP_REGULAR "regular"
#define VORLA_STOCK_PIXMAP_DISABLED "disabled"
#define VORLA_STOCK_PIXMAP_FOCUSED "focused"

typedef enum {
  VORLA_STOCK_PIXMAP_TYPE_NONE,
  VORLA_STOCK_PIXMAP_TYPE_DATA,
  VORLA_STOCK_PIXMAP_TYPE_FILE,
  VORLA_STOCK_PIXMAP_TYPE_PATH,
  VORLA_STOCK_PIXMAP_TYPE_WIDGET,
  VORLA_STOCK_PIXMAP_TYPE_IMLIB,
  VORLA_STOCK_PIXMAP_TYPE_IMLIB_SCALED,
  VORLA_STOCK_PIXMAP_TYPE_GPIXMAP
} VorlaStockPixmapType;

/* One registry entry: the common head, then the fields of its kind. Entries
 * belong to whoever made them; the registry never frees one. */
#define VORLA_STOCK_ICON_HEAD \
  VorlaStockPixmapType type;  \
  gint width;                 \
  gint height;                \
  gchar *label

typedef struct {
  VORLA_STOCK_ICON_HEAD;
} VorlaStockIconAny;

typedef struct {
  VORLA_STOCK_ICON_HEAD;
  gchar **xpm_data;
} VorlaStockIconData;

/* Kinds file and path. */
typedef struct {
  VORLA_STOCK_ICON_HEAD;
  gchar *filename;
} VorlaStockIconFile;

typedef struct {
  VORLA_STOCK_ICON_HEAD;
  GtkWidget *widget;
} VorlaStockIconWidget;

typedef struct {
  VORLA_STOCK_ICON_HEAD;
  const guchar *rgb_data; /* width x height x 3 bytes */
  GdkImlibColor shape_color;
} VorlaStockIconImlib;

typedef struct {
  VORLA_STOCK_ICON_HEAD;
  const guchar *rgb_data;
  GdkImlibColor shape_color;
  gint scaled_width; /* the size the image is shown at */
  gint scaled_height;
} VorlaStockIconImlibScaled;

typedef struct {
  VORLA_STOCK_ICON_HEAD;
  VorlaPixmap *pixmap; /* the image widget whose image is copied */
} VorlaStockIconGPixmap;

typedef union _VorlaStockIconRecord {
  VorlaStockPixmapType type;
  VorlaStockIconAny any;
  VorlaStockIconData data;
  VorlaStockIconFile file;
  VorlaStockIconFile path;
  VorlaStockIconWidget widget;
  VorlaStockIconImlib imlib;
  VorlaStockIconImlibScaled imlib_s;
  VorlaStockIconGPixmap gpixmap;
} VorlaStockIconRecord;

#define VORLA_TYPE_STOCK (vorla_stock_get_type())
#define VORLA_STOCK(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_STOCK, VorlaStock))
#define VORLA_STOCK_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_STOCK, VorlaStockClass))
#define VORLA_IS_STOCK(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_STOCK))
#define VORLA_IS_STOCK_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_STOCK))

typedef struct _VorlaStock VorlaStock;
typedef struct _VorlaStockClass VorlaStockClass;

/* Its own pixmap and mask hold a copy of the variant on show. */
struct _VorlaStock {
  VorlaPixmap pixmap;
  VorlaPixmap *regular; /* cached variants, or NULL */
  VorlaPixmap *disabled;
  VorlaPixmap *focused;
  VorlaPixmap *current; /* the variant on show: one of the three */
  gchar *icon;          /* the registered icon name; owned */
  guint32 regular_bg;   /* background key each variant was built for */
  guint32 disabled_bg;
  guint32 focused_bg;
};

struct _VorlaStockClass {
  VorlaPixmapClass parent_class;
};

VORLA_EXPORT GtkType vorla_stock_get_type(void);
VORLA_EXPORT GtkWidget *vorla_stock_new(void);
/* NULL when icon is not registered. */
VORLA_EXPORT GtkWidget *vorla_stock_new_with_icon(const char *icon);
/* FALSE when icon is not registered. */
VORLA_EXPORT gboolean vorla_stock_set_icon(VorlaStock *stock, const char *icon);

/* A stock image widget; a name that is not registered is taken as an image
 * file (found directly or in the pixmaps folder) and registered. The window
 * argument is not used. NULL when neither gives an image. */
VORLA_EXPORT GtkWidget *vorla_stock_pixmap_widget(GtkWidget *window, const char *icon);
VORLA_EXPORT GtkWidget *vorla_stock_pixmap_widget_new(GtkWidget *window, const char *icon);
/* The icon scaled to width x height, registered once as icon + "WxH". */
VORLA_EXPORT GtkWidget *vorla_stock_pixmap_widget_at_size(GtkWidget *window, const char *icon,
                                                          guint width, guint height);
/* Deprecated: use vorla_stock_set_icon. */
VORLA_EXPORT void vorla_stock_pixmap_widget_set_icon(GtkWidget *widget, const char *icon);
/* A new image widget of the icon's subtype (falling back to its regular
 * entry), blended with window's background where that matters. */
VORLA_EXPORT GtkWidget *vorla_stock_pixmap(GtkWidget *window, const char *icon,
                                           const char *subtype);

/* TRUE after adding; FALSE when the key exists (the old entry stays). */
VORLA_EXPORT gint vorla_stock_pixmap_register(const char *icon, const char *subtype,
                                              VorlaStockIconRecord *entry);
/* TRUE after replacing an existing key's entry (the old one is not freed). */
VORLA_EXPORT gint vorla_stock_pixmap_change(const char *icon, const char *subtype,
                                            VorlaStockIconRecord *entry);
/* The entry of exactly this key, or NULL. */
VORLA_EXPORT VorlaStockIconRecord *vorla_stock_pixmap_checkfor(const char *icon,
                                                               const char *subtype);

/* A popup window shaped like the image, not yet shown. */
VORLA_EXPORT GtkWidget *vorla_stock_transparent_window(const char *icon, const char *subtype);
/* The image rendered at its own size; the caller owns pixmap and mask
 * (mask NULL when opaque). */
VORLA_EXPORT void vorla_stock_pixmap_gdk(const char *icon, const char *subtype, GdkPixmap **pixmap,
                                         GdkBitmap **mask);

/* Buttons. */
VORLA_EXPORT GtkWidget *vorla_pixmap_button(GtkWidget *pixmap, const char *text);
/* Deprecated: does nothing. */
VORLA_EXPORT void vorla_button_can_default(GtkButton *button, gboolean can_default);
VORLA_EXPORT GtkWidget *vorla_stock_button(const char *type);
VORLA_EXPORT GtkWidget *vorla_stock_or_ordinary_button(const char *type);

/* Menu items and their accelerators. key is a character (0 for none), mods
 * GDK modifier bits. */
VORLA_EXPORT GtkWidget *vorla_stock_menu_item(const char *type, const char *text);
VORLA_EXPORT gboolean vorla_stock_menu_accel(const char *type, guchar *key, guint8 *mods);
/* Re-reads every accelerator from the configuration under section
 * (for example "/Vorla/Accelerators/"). */
VORLA_EXPORT void vorla_stock_menu_accel_parse(const char *section);
/* Shows the dialog that edits the standard menu accelerators and stores
 * them under section (NULL: "/Vorla/Accelerators/"). */
VORLA_EXPORT void vorla_stock_menu_accel_dlg(const char *section);

VORLA_END_DECLS

#endif
