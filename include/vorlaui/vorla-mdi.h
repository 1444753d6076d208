/* VorlaMDI: the multiple-document interface. It shows the views of its
 * children (VorlaMDIChild) in main windows (VorlaApp) in one of three
 * modes: as notebook pages in each window, each in a window of its own, or
 * one at a time in one window. Every window gets menus and a toolbar built
 * from copies of the interface's templates, a child menu that follows the
 * active view and a list of the children to pick from. Handlers of
 * "add_child", "remove_child", "add_view" and "remove_view" return FALSE
 * to refuse; with no handler the action goes ahead.
 *
 * The interface is not a widget. Closing its last window removes every
 * child and destroys it, unless an object is registered with it. */
#ifndef VORLA_MDI_H
#define VORLA_MDI_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-app.h"
#include "vorla-app-helper.h"
#include "vorla-mdi-child.h"
#include "vorla-preferences.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_MDI (vorla_mdi_get_type())
#define VORLA_MDI(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_MDI, VorlaMDI))
#define VORLA_MDI_CLASS(klass) (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_MDI, VorlaMDIClass))
#define VORLA_IS_MDI(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_MDI))
#define VORLA_IS_MDI_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_MDI))

typedef struct _VorlaMDI VorlaMDI;
typedef struct _VorlaMDIClass VorlaMDIClass;

struct _VorlaMDI {
  GtkObject object;

  VorlaMDIMode mode;
  GtkPositionType tab_pos;
  guint motion_handler_id; /* of a tab press, until the drag starts */
  guint32 flags;           /* bit 0: a notebook tab is being dragged */

  gchar *appname; /* owned */
  gchar *title;   /* owned */

  VorlaUIInfo *menu_template;    /* not owned */
  VorlaUIInfo *toolbar_template; /* not owned */

  VorlaMDIChild *active_child;
  GtkWidget *active_view;
  VorlaApp *active_window;

  GList *windows;     /* VorlaApp, in creation order */
  GList *children;    /* VorlaMDIChild, in order of addition */
  GSList *registered; /* objects that keep the interface alive */

  gchar *child_menu_path; /* owned; NULL for none */
  gchar *child_list_path; /* owned; NULL for none */
};

struct _VorlaMDIClass {
  GtkObjectClass parent_class;

  gint (*add_child)(VorlaMDI *mdi, VorlaMDIChild *child);
  gint (*remove_child)(VorlaMDI *mdi, VorlaMDIChild *child);
  gint (*add_view)(VorlaMDI *mdi, GtkWidget *view);
  gint (*remove_view)(VorlaMDI *mdi, GtkWidget *view);
  void (*child_changed)(VorlaMDI *mdi, VorlaMDIChild *previous_child);
  void (*view_changed)(VorlaMDI *mdi, GtkWidget *previous_view);
  void (*app_created)(VorlaMDI *mdi, VorlaApp *app);
};

VORLA_EXPORT GtkType vorla_mdi_get_type(void);
/* A new floating interface; both strings are copied. */
VORLA_EXPORT GtkObject *vorla_mdi_new(const gchar *appname, const gchar *title);

/* VORLA_MDI_DEFAULT_MODE takes the preference. Views that are on show
 * move into the windows of the new mode. */
VORLA_EXPORT void vorla_mdi_set_mode(VorlaMDI *mdi, VorlaMDIMode mode);
/* The templates are not copied: they must outlive the interface. Windows
 * made later build their menus and toolbar from copies of them. */
VORLA_EXPORT void vorla_mdi_set_menubar_template(VorlaMDI *mdi, VorlaUIInfo *menu_tmpl);
VORLA_EXPORT void vorla_mdi_set_toolbar_template(VorlaMDI *mdi, VorlaUIInfo *tbar_tmpl);
/* Menu paths ("Documents/"): where the active child's own items and the
 * list of children go in each window. */
VORLA_EXPORT void vorla_mdi_set_child_menu_path(VorlaMDI *mdi, const gchar *path);
VORLA_EXPORT void vorla_mdi_set_child_list_path(VorlaMDI *mdi, const gchar *path);

/* Adds a child; the interface takes over the reference the child was
 * created with. FALSE when an "add_child" handler refuses. */
VORLA_EXPORT gint vorla_mdi_add_child(VorlaMDI *mdi, VorlaMDIChild *child);
/* Removes a child with all its views and drops the interface's reference.
 * Without force a "remove_child" handler may refuse (FALSE). */
VORLA_EXPORT gint vorla_mdi_remove_child(VorlaMDI *mdi, VorlaMDIChild *child, gint force);
VORLA_EXPORT gint vorla_mdi_remove_all(VorlaMDI *mdi, gint force);

/* A new view of the child in the active window, or in a new window. */
VORLA_EXPORT gint vorla_mdi_add_view(VorlaMDI *mdi, VorlaMDIChild *child);
VORLA_EXPORT gint vorla_mdi_add_toplevel_view(VorlaMDI *mdi, VorlaMDIChild *child);
VORLA_EXPORT gint vorla_mdi_remove_view(VorlaMDI *mdi, GtkWidget *view, gint force);

VORLA_EXPORT GtkWidget *vorla_mdi_get_active_view(VorlaMDI *mdi);
VORLA_EXPORT void vorla_mdi_set_active_view(VorlaMDI *mdi, GtkWidget *view);
/* The child of the active view; NULL when no view is active. */
VORLA_EXPORT VorlaMDIChild *vorla_mdi_get_active_child(VorlaMDI *mdi);
VORLA_EXPORT VorlaApp *vorla_mdi_get_active_window(VorlaMDI *mdi);

/* A new empty window, made like the active one. */
VORLA_EXPORT void vorla_mdi_open_toplevel(VorlaMDI *mdi);
/* Refreshes the titles and tab labels of the child's views. */
VORLA_EXPORT void vorla_mdi_update_child(VorlaMDI *mdi, VorlaMDIChild *child);
/* The first child of that name, or NULL. */
VORLA_EXPORT VorlaMDIChild *vorla_mdi_find_child(VorlaMDI *mdi, const gchar *name);

/* Registered objects keep the interface alive after its last window. */
VORLA_EXPORT void vorla_mdi_register(VorlaMDI *mdi, GtkObject *object);
VORLA_EXPORT void vorla_mdi_unregister(VorlaMDI *mdi, GtkObject *object);

VORLA_EXPORT VorlaMDIChild *vorla_mdi_get_child_from_view(GtkWidget *view);
VORLA_EXPORT VorlaApp *vorla_mdi_get_app_from_view(GtkWidget *view);
/* The view a window shows, or NULL. */
VORLA_EXPORT GtkWidget *vorla_mdi_get_view_from_window(VorlaMDI *mdi, VorlaApp *app);

/* A window's own copies of the templates, whose widget fields name the
 * widgets built in that window; NULL when it has none. */
VORLA_EXPORT VorlaUIInfo *vorla_mdi_get_menubar_info(VorlaApp *app);
VORLA_EXPORT VorlaUIInfo *vorla_mdi_get_toolbar_info(VorlaApp *app);
VORLA_EXPORT VorlaUIInfo *vorla_mdi_get_child_menu_info(VorlaApp *app);

VORLA_END_DECLS

#endif
