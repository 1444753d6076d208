/* The menu and toolbar builder: menu bars, menus, popup menus and toolbars
 * made from arrays of VorlaUIInfo entries, the standard configurable items,
 * help-topic menus, menu hints in the status bar, and menus found, extended
 * and shortened by a path of labels.
 *
 * The builder WRITES INTO THE CALLER'S ARRAYS: it stores every widget it
 * builds in the entry's `widget` field, the filled menu shell or toolbar in
 * the `widget` field of the terminating entry, and it turns configurable
 * entries into plain items in place. Arrays handed to it must therefore be
 * writable (never `const`); the builder keeps no pointer to them after it
 * returns. */
#ifndef VORLA_APP_HELPER_H
#define VORLA_APP_HELPER_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-app.h"
#include "vorla-appbar.h"

VORLA_BEGIN_DECLS

/* Registered as GTK_TYPE_VORLA_UI_INFO_TYPE. */
typedef enum {
  VORLA_APP_UI_ENDOFINFO = 0,
  VORLA_APP_UI_ITEM = 1,
  VORLA_APP_UI_TOGGLEITEM = 2,
  VORLA_APP_UI_RADIOITEMS = 3, /* moreinfo: array of items */
  VORLA_APP_UI_SUBTREE = 4,    /* moreinfo: array of entries */
  VORLA_APP_UI_SEPARATOR = 5,
  VORLA_APP_UI_HELP = 6,              /* moreinfo: help application name (below) */
  VORLA_APP_UI_BUILDER_DATA = 7,      /* moreinfo: VorlaUIBuilderData * */
  VORLA_APP_UI_ITEM_CONFIGURABLE = 8, /* accelerator_key: the item number */
  VORLA_APP_UI_SUBTREE_STOCK = 9      /* like SUBTREE, label from the library's catalogue */
} VorlaUIInfoType;

/* Registered as GTK_TYPE_VORLA_UI_INFO_CONFIGURABLE_TYPES. */
typedef enum {
  VORLA_APP_CONFIGURABLE_ITEM_NEW,
  VORLA_APP_CONFIGURABLE_ITEM_OPEN,
  VORLA_APP_CONFIGURABLE_ITEM_SAVE,
  VORLA_APP_CONFIGURABLE_ITEM_SAVE_AS,
  VORLA_APP_CONFIGURABLE_ITEM_REVERT,
  VORLA_APP_CONFIGURABLE_ITEM_PRINT,
  VORLA_APP_CONFIGURABLE_ITEM_PRINT_SETUP,
  VORLA_APP_CONFIGURABLE_ITEM_CLOSE,
  VORLA_APP_CONFIGURABLE_ITEM_EXIT,
  VORLA_APP_CONFIGURABLE_ITEM_CUT,
  VORLA_APP_CONFIGURABLE_ITEM_COPY,
  VORLA_APP_CONFIGURABLE_ITEM_PASTE,
  VORLA_APP_CONFIGURABLE_ITEM_CLEAR,
  VORLA_APP_CONFIGURABLE_ITEM_UNDO,
  VORLA_APP_CONFIGURABLE_ITEM_REDO,
  VORLA_APP_CONFIGURABLE_ITEM_FIND,
  VORLA_APP_CONFIGURABLE_ITEM_FIND_AGAIN,
  VORLA_APP_CONFIGURABLE_ITEM_REPLACE,
  VORLA_APP_CONFIGURABLE_ITEM_PROPERTIES,
  VORLA_APP_CONFIGURABLE_ITEM_PREFERENCES,
  VORLA_APP_CONFIGURABLE_ITEM_ABOUT,
  VORLA_APP_CONFIGURABLE_ITEM_SELECT_ALL,
  VORLA_APP_CONFIGURABLE_ITEM_NEW_WINDOW,
  VORLA_APP_CONFIGURABLE_ITEM_CLOSE_WINDOW,
  VORLA_APP_CONFIGURABLE_ITEM_NEW_GAME,
  VORLA_APP_CONFIGURABLE_ITEM_PAUSE_GAME,
  VORLA_APP_CONFIGURABLE_ITEM_RESTART_GAME,
  VORLA_APP_CONFIGURABLE_ITEM_UNDO_MOVE,
  VORLA_APP_CONFIGURABLE_ITEM_REDO_MOVE,
  VORLA_APP_CONFIGURABLE_ITEM_HINT,
  VORLA_APP_CONFIGURABLE_ITEM_SCORES,
  VORLA_APP_CONFIGURABLE_ITEM_END_GAME
} VorlaUIInfoConfigurableTypes;

/* Registered as GTK_TYPE_VORLA_UI_PIXMAP_TYPE. */
typedef enum {
  VORLA_APP_PIXMAP_NONE,
  VORLA_APP_PIXMAP_STOCK,   /* pixmap_info: stock image name */
  VORLA_APP_PIXMAP_DATA,    /* pixmap_info: inline XPM data */
  VORLA_APP_PIXMAP_FILENAME /* pixmap_info: file in the installed image folder */
} VorlaUIPixmapType;

/* One menu or toolbar entry; an array ends with an entry of type 0.
 *
 * The callback (moreinfo) of an item, toggle item or radio item has the
 * signature of a GTK signal handler,
 *   void callback(GtkWidget *widget, gpointer data);
 * widget is the menu item (its "activate") or the toolbar button (its
 * "clicked", "toggled" for toggle and radio buttons), and data is the
 * builder data's data when the _with_data builder or a builder-data entry
 * gave one, user_data otherwise.
 *
 * A help entry's moreinfo names the application whose help topics it
 * lists: the file "topic.dat" of its help folder, looked up with
 * vorla_help_file_find_file (the data folder's vorla/help/<name>/<language>/
 * for each language of the user's), one topic a line: the help file's
 * name, blanks, the title shown in the menu. */
typedef struct {
  VorlaUIInfoType type;
  const gchar *label; /* "_" before the mnemonic letter */
  const gchar *hint;  /* status-bar hint or tooltip */
  gpointer moreinfo;  /* by type: callback, sub-array, help name or builder data */
  gpointer user_data;
  gpointer unused_data;
  VorlaUIPixmapType pixmap_type;
  gconstpointer pixmap_info;
  guint accelerator_key;
  GdkModifierType ac_mods;
  GtkWidget *widget; /* written by the builder */
} VorlaUIInfo;

typedef struct _VorlaUIBuilderData VorlaUIBuilderData;

/* Connects the built widget's signal for the entry. */
typedef void (*VorlaUISignalConnectFunc)(VorlaUIInfo *uiinfo, const gchar *signal_name,
                                         VorlaUIBuilderData *uibdata);

struct _VorlaUIBuilderData {
  VorlaUISignalConnectFunc connect_func;
  gpointer data;      /* when set, passed to callbacks instead of user_data */
  gboolean is_interp; /* connect through relay_func */
  GtkCallbackMarshal relay_func;
  GtkDestroyNotify destroy_func;
};

/* Filling menu shells. */
VORLA_EXPORT void vorla_app_fill_menu(GtkMenuShell *menu_shell, VorlaUIInfo *uiinfo,
                                      GtkAccelGroup *accel_group, gboolean uline_accels, gint pos);
VORLA_EXPORT void vorla_app_fill_menu_with_data(GtkMenuShell *menu_shell, VorlaUIInfo *uiinfo,
                                                GtkAccelGroup *accel_group, gboolean uline_accels,
                                                gint pos, gpointer user_data);
VORLA_EXPORT void vorla_app_fill_menu_custom(GtkMenuShell *menu_shell, VorlaUIInfo *uiinfo,
                                             VorlaUIBuilderData *uibdata,
                                             GtkAccelGroup *accel_group, gboolean uline_accels,
                                             gint pos);

/* The menu bar of a window, handed to vorla_app_set_menus. */
VORLA_EXPORT void vorla_app_create_menus(VorlaApp *app, VorlaUIInfo *uiinfo);
VORLA_EXPORT void vorla_app_create_menus_interp(VorlaApp *app, VorlaUIInfo *uiinfo,
                                                GtkCallbackMarshal relay_func, gpointer data,
                                                GtkDestroyNotify destroy_func);
VORLA_EXPORT void vorla_app_create_menus_with_data(VorlaApp *app, VorlaUIInfo *uiinfo,
                                                   gpointer user_data);
VORLA_EXPORT void vorla_app_create_menus_custom(VorlaApp *app, VorlaUIInfo *uiinfo,
                                                VorlaUIBuilderData *uibdata);

/* Filling toolbars. */
VORLA_EXPORT void vorla_app_fill_toolbar(GtkToolbar *toolbar, VorlaUIInfo *uiinfo,
                                         GtkAccelGroup *accel_group);
VORLA_EXPORT void vorla_app_fill_toolbar_with_data(GtkToolbar *toolbar, VorlaUIInfo *uiinfo,
                                                   GtkAccelGroup *accel_group, gpointer user_data);
VORLA_EXPORT void vorla_app_fill_toolbar_custom(GtkToolbar *toolbar, VorlaUIInfo *uiinfo,
                                                VorlaUIBuilderData *uibdata,
                                                GtkAccelGroup *accel_group);

/* The toolbar of a window, handed to vorla_app_set_toolbar. */
VORLA_EXPORT void vorla_app_create_toolbar(VorlaApp *app, VorlaUIInfo *uiinfo);
VORLA_EXPORT void vorla_app_create_toolbar_interp(VorlaApp *app, VorlaUIInfo *uiinfo,
                                                  GtkCallbackMarshal relay_func, gpointer data,
                                                  GtkDestroyNotify destroy_func);
VORLA_EXPORT void vorla_app_create_toolbar_with_data(VorlaApp *app, VorlaUIInfo *uiinfo,
                                                     gpointer user_data);
VORLA_EXPORT void vorla_app_create_toolbar_custom(VorlaApp *app, VorlaUIInfo *uiinfo,
                                                  VorlaUIBuilderData *uibdata);

/* The translation of a label or hint, in the application's catalogue and
 * then in the library's; not a copy. */
VORLA_EXPORT const gchar *vorla_app_helper_gettext(const gchar *str);
/* Writes the application's accelerator file now. */
VORLA_EXPORT void vorla_accelerators_sync(void);

/* Turns a configurable entry into the standard item it names. */
VORLA_EXPORT void vorla_app_ui_configure_configurable(VorlaUIInfo *uiinfo);

/* Menu hints; the array must already be built. */
VORLA_EXPORT void vorla_app_install_menu_hints(VorlaApp *app, VorlaUIInfo *uiinfo);
VORLA_EXPORT void vorla_app_install_statusbar_menu_hints(GtkStatusbar *bar, VorlaUIInfo *uiinfo);
VORLA_EXPORT void vorla_app_install_appbar_menu_hints(VorlaAppBar *appbar, VorlaUIInfo *uiinfo);

/* Menus by path ("File/Open", "File/", "File/<Separator>"). The shell that
 * holds the place, with the insertion position in *pos; NULL when the path
 * names no place. */
VORLA_EXPORT GtkWidget *vorla_app_find_menu_pos(GtkWidget *parent, const gchar *path, gint *pos);
VORLA_EXPORT void vorla_app_insert_menus_custom(VorlaApp *app, const gchar *path,
                                                VorlaUIInfo *menuinfo, VorlaUIBuilderData *uibdata);
VORLA_EXPORT void vorla_app_insert_menus(VorlaApp *app, const gchar *path, VorlaUIInfo *menuinfo);
VORLA_EXPORT void vorla_app_insert_menus_with_data(VorlaApp *app, const gchar *path,
                                                   VorlaUIInfo *menuinfo, gpointer data);
VORLA_EXPORT void vorla_app_insert_menus_interp(VorlaApp *app, const gchar *path,
                                                VorlaUIInfo *menuinfo,
                                                GtkCallbackMarshal relay_func, gpointer data,
                                                GtkDestroyNotify destroy_func);
VORLA_EXPORT void vorla_app_remove_menus(VorlaApp *app, const gchar *path, gint items);
VORLA_EXPORT void vorla_app_remove_menu_range(VorlaApp *app, const gchar *path, gint start,
                                              gint items);

VORLA_END_DECLS

#endif
