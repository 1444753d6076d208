/* VorlaMDIChild: one document of the multiple-document interface.
 *
 * A child owns the document's name and the list of its views, the widgets
 * that show it; its class makes new views, may add menu items to the
 * window that shows one of them, and describes the document in a string
 * from which a saved interface makes it again. This is the abstract base:
 * subclasses (VorlaMDIGenericChild among them) fill the class operations.
 * Every view carries the object data "VorlaMDIChild" pointing back to its
 * child. */
#ifndef VORLA_MDI_CHILD_H
#define VORLA_MDI_CHILD_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-app-helper.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_MDI_CHILD (vorla_mdi_child_get_type())
#define VORLA_MDI_CHILD(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_MDI_CHILD, VorlaMDIChild))
#define VORLA_MDI_CHILD_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_MDI_CHILD, VorlaMDIChildClass))
#define VORLA_IS_MDI_CHILD(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_MDI_CHILD))
#define VORLA_IS_MDI_CHILD_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_MDI_CHILD))

typedef struct _VorlaMDIChild VorlaMDIChild;
typedef struct _VorlaMDIChildClass VorlaMDIChildClass;

/* The class operations; data is NULL when the library calls them. */
typedef GtkWidget *(*VorlaMDIChildViewCreator)(VorlaMDIChild *child, gpointer data);
/* A list of new menu items for the child menu; the caller frees the list. */
typedef GList *(*VorlaMDIChildMenuCreator)(VorlaMDIChild *child, GtkWidget *view, gpointer data);
/* A new string (caller frees with g_free), or NULL. */
typedef gchar *(*VorlaMDIChildConfigFunc)(VorlaMDIChild *child, gpointer data);
/* Makes a label widget, or updates old_label when it is not NULL. */
typedef GtkWidget *(*VorlaMDIChildLabelFunc)(VorlaMDIChild *child, GtkWidget *old_label,
                                             gpointer data);

struct _VorlaMDIChild {
  GtkObject object;

  GtkObject *parent;          /* the VorlaMDI that holds the child, or NULL */
  gchar *name;                /* owned */
  GList *views;               /* GtkWidget pointers, in creation order */
  VorlaUIInfo *menu_template; /* not owned; NULL for none */
};

struct _VorlaMDIChildClass {
  GtkObjectClass parent_class;

  VorlaMDIChildViewCreator create_view;
  VorlaMDIChildMenuCreator create_menus;
  VorlaMDIChildConfigFunc get_config_string;
  VorlaMDIChildLabelFunc set_label;
};

VORLA_EXPORT GtkType vorla_mdi_child_get_type(void);
/* A new view from the class's create_view, appended to views; NULL when
 * the class makes none. */
VORLA_EXPORT GtkWidget *vorla_mdi_child_add_view(VorlaMDIChild *child);
/* Takes the view out of views and drops one reference on it. */
VORLA_EXPORT void vorla_mdi_child_remove_view(VorlaMDIChild *child, GtkWidget *view);
/* Copies the name; in an interface the child list and titles follow. */
VORLA_EXPORT void vorla_mdi_child_set_name(VorlaMDIChild *child, const gchar *name);
/* The array is not copied: it must outlive the child. */
VORLA_EXPORT void vorla_mdi_child_set_menu_template(VorlaMDIChild *child, VorlaUIInfo *menu_tmpl);

VORLA_END_DECLS

#endif
