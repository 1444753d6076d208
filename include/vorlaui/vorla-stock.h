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

/* The names of the stock table: the images of toolbars and buttons, the
 * labelled images (their label is translated, the name is not), the dialog
 * buttons and the menu images. */
#define VORLA_STOCK_PIXMAP_NEW "New"
#define VORLA_STOCK_PIXMAP_SAVE "Save"
#define VORLA_STOCK_PIXMAP_SAVE_AS "Save As"
#define VORLA_STOCK_PIXMAP_REVERT "Revert"
#define VORLA_STOCK_PIXMAP_CUT "Cut"
#define VORLA_STOCK_PIXMAP_HELP "Help"
#define VORLA_STOCK_PIXMAP_PRINT "Print"
#define VORLA_STOCK_PIXMAP_SEARCH "Search"
#define VORLA_STOCK_PIXMAP_SEARCH_REPLACE "Search/Replace"
#define VORLA_STOCK_PIXMAP_BACK "Back"
#define VORLA_STOCK_PIXMAP_FORWARD "Forward"
#define VORLA_STOCK_PIXMAP_FIRST "First"
#define VORLA_STOCK_PIXMAP_LAST "Last"
#define VORLA_STOCK_PIXMAP_HOME "Home"
#define VORLA_STOCK_PIXMAP_STOP "Stop"
#define VORLA_STOCK_PIXMAP_REFRESH "Refresh"
#define VORLA_STOCK_PIXMAP_UNDELETE "Undelete"
#define VORLA_STOCK_PIXMAP_OPEN "Open"
#define VORLA_STOCK_PIXMAP_CLOSE "Close"
#define VORLA_STOCK_PIXMAP_COPY "Copy"
#define VORLA_STOCK_PIXMAP_PASTE "Paste"
#define VORLA_STOCK_PIXMAP_PROPERTIES "Properties"
#define VORLA_STOCK_PIXMAP_PREFERENCES "Preferences"
#define VORLA_STOCK_PIXMAP_SCORES "Scores"
#define VORLA_STOCK_PIXMAP_UNDO "Undo"
#define VORLA_STOCK_PIXMAP_REDO "Redo"
#define VORLA_STOCK_PIXMAP_TIMER "Timer"
#define VORLA_STOCK_PIXMAP_TIMER_STOPPED "Timer Stopped"
#define VORLA_STOCK_PIXMAP_MAIL "Mail"
#define VORLA_STOCK_PIXMAP_RECEIVE_MAIL "Receive Mail"
#define VORLA_STOCK_PIXMAP_SEND_MAIL "Send Mail"
#define VORLA_STOCK_PIXMAP_REPLY_TO_MAIL "Reply to Mail"
#define VORLA_STOCK_PIXMAP_FORWARD_MAIL "Forward Mail"
#define VORLA_STOCK_PIXMAP_NEW_MAIL "New Mail"
#define VORLA_STOCK_PIXMAP_TRASH "Trash"
#define VORLA_STOCK_PIXMAP_TRASH_FULL "Trash Full"
#define VORLA_STOCK_PIXMAP_SPELLCHECKER "Spellchecker"
#define VORLA_STOCK_PIXMAP_MICROPHONE "Microphone"
#define VORLA_STOCK_PIXMAP_VOLUME "Volume"
#define VORLA_STOCK_PIXMAP_MIDI "Midi"
#define VORLA_STOCK_PIXMAP_LINE_IN "Line In"
#define VORLA_STOCK_PIXMAP_CDROM "Cdrom"
#define VORLA_STOCK_PIXMAP_BOOK_RED "Book Red"
#define VORLA_STOCK_PIXMAP_BOOK_GREEN "Book Green"
#define VORLA_STOCK_PIXMAP_BOOK_BLUE "Book Blue"
#define VORLA_STOCK_PIXMAP_BOOK_YELLOW "Book Yellow"
#define VORLA_STOCK_PIXMAP_BOOK_OPEN "Book Open"
#define VORLA_STOCK_PIXMAP_NOT "Not"
#define VORLA_STOCK_PIXMAP_CONVERT "Convert"
#define VORLA_STOCK_PIXMAP_JUMP_TO "Jump To"
#define VORLA_STOCK_PIXMAP_MULTIPLE "Multiple"
#define VORLA_STOCK_PIXMAP_QUIT "Quit"
#define VORLA_STOCK_PIXMAP_ABOUT "About"
#define VORLA_STOCK_PIXMAP_UP "Up"
#define VORLA_STOCK_PIXMAP_DOWN "Down"
#define VORLA_STOCK_PIXMAP_TOP "Top"
#define VORLA_STOCK_PIXMAP_BOTTOM "Bottom"
#define VORLA_STOCK_PIXMAP_ATTACH "Attach"
#define VORLA_STOCK_PIXMAP_FONT "Font"
#define VORLA_STOCK_PIXMAP_INDEX "Index"
#define VORLA_STOCK_PIXMAP_EXEC "Exec"
#define VORLA_STOCK_PIXMAP_LEFT "Left"
#define VORLA_STOCK_PIXMAP_RIGHT "Right"
#define VORLA_STOCK_PIXMAP_CENTER "Center"
#define VORLA_STOCK_PIXMAP_JUSTIFY "Justify"
#define VORLA_STOCK_PIXMAP_BOLD "Bold"
#define VORLA_STOCK_PIXMAP_ITALIC "Italic"
#define VORLA_STOCK_PIXMAP_UNDERLINE "Underline"
#define VORLA_STOCK_PIXMAP_STRIKEOUT "Strikeout"
#define VORLA_STOCK_PIXMAP_ADD "Add"
#define VORLA_STOCK_PIXMAP_CLEAR "Clear"
#define VORLA_STOCK_PIXMAP_COLOR_SELECT "Color Select"
#define VORLA_STOCK_PIXMAP_REMOVE "Remove"
#define VORLA_STOCK_PIXMAP_TABLE_BORDERS "Table Borders"
#define VORLA_STOCK_PIXMAP_TABLE_FILL "Table Fill"
#define VORLA_STOCK_PIXMAP_TEXT_BULLETED_LIST "Text Bulleted List"
#define VORLA_STOCK_PIXMAP_TEXT_NUMBERED_LIST "Text Numbered List"
#define VORLA_STOCK_PIXMAP_TEXT_INDENT "Text Indent"
#define VORLA_STOCK_PIXMAP_TEXT_UNINDENT "Text Unindent"
#define VORLA_STOCK_BUTTON_OK "Button_Ok"
#define VORLA_STOCK_BUTTON_APPLY "Button_Apply"
#define VORLA_STOCK_BUTTON_CANCEL "Button_Cancel"
#define VORLA_STOCK_BUTTON_CLOSE "Button_Close"
#define VORLA_STOCK_BUTTON_YES "Button_Yes"
#define VORLA_STOCK_BUTTON_NO "Button_No"
#define VORLA_STOCK_BUTTON_HELP "Button_Help"
#define VORLA_STOCK_BUTTON_NEXT "Button_Next"
#define VORLA_STOCK_BUTTON_PREV "Button_Prev"
#define VORLA_STOCK_BUTTON_UP "Button_Up"
#define VORLA_STOCK_BUTTON_DOWN "Button_Down"
#define VORLA_STOCK_BUTTON_FONT "Button_Font"
#define VORLA_STOCK_MENU_NEW "Menu_New"
#define VORLA_STOCK_MENU_SAVE "Menu_Save"
#define VORLA_STOCK_MENU_SAVE_AS "Menu_Save As"
#define VORLA_STOCK_MENU_REVERT "Menu_Revert"
#define VORLA_STOCK_MENU_OPEN "Menu_Open"
#define VORLA_STOCK_MENU_CLOSE "Menu_Close"
#define VORLA_STOCK_MENU_QUIT "Menu_Quit"
#define VORLA_STOCK_MENU_CUT "Menu_Cut"
#define VORLA_STOCK_MENU_COPY "Menu_Copy"
#define VORLA_STOCK_MENU_PASTE "Menu_Paste"
#define VORLA_STOCK_MENU_PROPERTIES "Menu_Properties"
#define VORLA_STOCK_MENU_PREFERENCES "Menu_Preferences"
#define VORLA_STOCK_MENU_UNDO "Menu_Undo"
#define VORLA_STOCK_MENU_REDO "Menu_Redo"
#define VORLA_STOCK_MENU_PRINT "Menu_Print"
#define VORLA_STOCK_MENU_SEARCH "Menu_Search"
#define VORLA_STOCK_MENU_SEARCH_REPLACE "Menu_Search/Replace"
#define VORLA_STOCK_MENU_BACK "Menu_Back"
#define VORLA_STOCK_MENU_FORWARD "Menu_Forward"
#define VORLA_STOCK_MENU_FIRST "Menu_First"
#define VORLA_STOCK_MENU_LAST "Menu_Last"
#define VORLA_STOCK_MENU_HOME "Menu_Home"
#define VORLA_STOCK_MENU_STOP "Menu_Stop"
#define VORLA_STOCK_MENU_REFRESH "Menu_Refresh"
#define VORLA_STOCK_MENU_UNDELETE "Menu_Undelete"
#define VORLA_STOCK_MENU_TIMER "Menu_Timer"
#define VORLA_STOCK_MENU_TIMER_STOPPED "Menu_Timer Stopped"
#define VORLA_STOCK_MENU_MAIL "Menu_Mail"
#define VORLA_STOCK_MENU_RECEIVE_MAIL "Menu_Receive Mail"
#define VORLA_STOCK_MENU_SEND_MAIL "Menu_Send Mail"
#define VORLA_STOCK_MENU_REPLY_TO_MAIL "Menu_Reply to Mail"
#define VORLA_STOCK_MENU_FORWARD_MAIL "Menu_Forward Mail"
#define VORLA_STOCK_MENU_NEW_MAIL "Menu_New Mail"
#define VORLA_STOCK_MENU_TRASH "Menu_Trash"
#define VORLA_STOCK_MENU_TRASH_FULL "Menu_Trash Full"
#define VORLA_STOCK_MENU_SPELLCHECKER "Menu_Spellchecker"
#define VORLA_STOCK_MENU_MICROPHONE "Menu_Microphone"
#define VORLA_STOCK_MENU_LINE_IN "Menu_Line In"
#define VORLA_STOCK_MENU_VOLUME "Menu_Volume"
#define VORLA_STOCK_MENU_MIDI "Menu_Midi"
#define VORLA_STOCK_MENU_CDROM "Menu_Cdrom"
#define VORLA_STOCK_MENU_BOOK_RED "Menu_Book Red"
#define VORLA_STOCK_MENU_BOOK_GREEN "Menu_Book Green"
#define VORLA_STOCK_MENU_BOOK_BLUE "Menu_Book Blue"
#define VORLA_STOCK_MENU_BOOK_YELLOW "Menu_Book Yellow"
#define VORLA_STOCK_MENU_BOOK_OPEN "Menu_Book Open"
#define VORLA_STOCK_MENU_CONVERT "Menu_Convert"
#define VORLA_STOCK_MENU_JUMP_TO "Menu_Jump To"
#define VORLA_STOCK_MENU_ABOUT "Menu_About"
#define VORLA_STOCK_MENU_BLANK "Menu_"
#define VORLA_STOCK_MENU_SCORES "Menu_Scores"
#define VORLA_STOCK_MENU_UP "Menu_Up"
#define VORLA_STOCK_MENU_DOWN "Menu_Down"
#define VORLA_STOCK_MENU_TOP "Menu_Top"
#define VORLA_STOCK_MENU_BOTTOM "Menu_Bottom"
#define VORLA_STOCK_MENU_ATTACH "Menu_Attach"
#define VORLA_STOCK_MENU_INDEX "Menu_Index"
#define VORLA_STOCK_MENU_FONT "Menu_Font"
#define VORLA_STOCK_MENU_EXEC "Menu_Exec"
#define VORLA_STOCK_MENU_LEFT "Menu_Left"
#define VORLA_STOCK_MENU_RIGHT "Menu_Right"
#define VORLA_STOCK_MENU_CENTER "Menu_Center"
#define VORLA_STOCK_MENU_JUSTIFY "Menu_Justify"
#define VORLA_STOCK_MENU_BOLD "Menu_Bold"
#define VORLA_STOCK_MENU_ITALIC "Menu_Italic"
#define VORLA_STOCK_MENU_UNDERLINE "Menu_Underline"
#define VORLA_STOCK_MENU_STRIKEOUT "Menu_Strikeout"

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
