/* VorlaApp: an application's main window. A dock holds the menu bar and
 * toolbars around the contents; a status bar sits below. The window keeps
 * the user's arrangement of its dock items in the configuration store under
 * "/<name>/Placement/Dock" and restores it when it is first shown. Other
 * programs read `statusbar` and `contents` directly: the field order is
 * part of the interface. */
#ifndef VORLA_APP_H
#define VORLA_APP_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-dock.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_APP (vorla_app_get_type())
#define VORLA_APP(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_APP, VorlaApp))
#define VORLA_APP_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_APP, VorlaAppClass))
#define VORLA_IS_APP(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_APP))
#define VORLA_IS_APP_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_APP))

typedef struct _VorlaApp VorlaApp;
typedef struct _VorlaAppClass VorlaAppClass;

struct _VorlaApp {
  GtkWindow parent_object;

  gchar *name;   /* owned */
  gchar *prefix; /* "/" name "/", owned */
  GtkWidget *dock;
  GtkWidget *statusbar;
  GtkWidget *vbox;
  GtkWidget *menubar;
  GtkWidget *contents;
  VorlaDockLayout *layout; /* collects dock items until the first show */
  GtkAccelGroup *accel_group;
  unsigned int enable_layout_config : 1;
};

struct _VorlaAppClass {
  GtkWindowClass parent_class;
};

VORLA_EXPORT GtkType vorla_app_get_type(void);
VORLA_EXPORT GtkWidget *vorla_app_new(const gchar *appname, const gchar *title);
VORLA_EXPORT void vorla_app_construct(VorlaApp *app, const gchar *appname, const gchar *title);

VORLA_EXPORT void vorla_app_set_menus(VorlaApp *app, GtkMenuBar *menubar);
VORLA_EXPORT void vorla_app_set_toolbar(VorlaApp *app, GtkToolbar *toolbar);
VORLA_EXPORT void vorla_app_set_statusbar(VorlaApp *app, GtkWidget *statusbar);
/* container already holds statusbar; nothing is shown. */
VORLA_EXPORT void vorla_app_set_statusbar_custom(VorlaApp *app, GtkWidget *container,
                                                 GtkWidget *statusbar);
VORLA_EXPORT void vorla_app_set_contents(VorlaApp *app, GtkWidget *contents);

VORLA_EXPORT void vorla_app_add_toolbar(VorlaApp *app, GtkToolbar *toolbar, const gchar *name,
                                        VorlaDockItemBehavior behavior,
                                        VorlaDockPlacement placement, gint band_num,
                                        gint band_position, gint offset);
/* Puts widget into a new dock item of that name and behaviour. The dock
 * item is shown, the widget is not: show it yourself, for a
 * gtk_widget_show_all on the window before it reached the window does not
 * reach it. Before the window is first shown, the item waits in the
 * pending layout, placed by the saved arrangement at the first show. */
VORLA_EXPORT void vorla_app_add_docked(VorlaApp *app, GtkWidget *widget, const gchar *name,
                                       VorlaDockItemBehavior behavior, VorlaDockPlacement placement,
                                       gint band_num, gint band_position, gint offset);
VORLA_EXPORT void vorla_app_add_dock_item(VorlaApp *app, VorlaDockItem *item,
                                          VorlaDockPlacement placement, gint band_num,
                                          gint band_position, gint offset);

VORLA_EXPORT void vorla_app_enable_layout_config(VorlaApp *app, gboolean enable);
VORLA_EXPORT VorlaDock *vorla_app_get_dock(VorlaApp *app);
VORLA_EXPORT VorlaDockItem *vorla_app_get_dock_item_by_name(VorlaApp *app, const gchar *name);

VORLA_END_DECLS

#endif
