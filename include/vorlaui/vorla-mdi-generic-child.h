/* VorlaMDIGenericChild: an MDI child whose four operations call functions
 * that the application sets at run time, each optionally through a
 * marshaller for language bindings (which then takes the place of the
 * function). A notifier set with a function is called with its data when
 * the function is replaced and when the child is destroyed. */
#ifndef VORLA_MDI_GENERIC_CHILD_H
#define VORLA_MDI_GENERIC_CHILD_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-mdi-child.h"

/* Lets an application define a document type without deriving its own class: behaviour is stored
   per instance instead of in the class structure. For each operation the instance keeps a
   function, a marshaller, a notifier and a data pointer, and a setter pair fills them. The rest of
   the interface sees an ordinary VorlaMDIChild and goes through the base class operations. Create
   the child, set its functions, then hand it to the interface, since adding a view already needs
   the view creator. */
VORLA_BEGIN_DECLS

#define VORLA_TYPE_MDI_GENERIC_CHILD (vorla_mdi_generic_child_get_type())
#define VORLA_MDI_GENERIC_CHILD(obj) \
  (GTK_CHECK_CAST((obj), VORLA_TYPE_MDI_GENERIC_CHILD, VorlaMDIGenericChild))
#define VORLA_MDI_GENERIC_CHILD_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_MDI_GENERIC_CHILD, VorlaMDIGenericChildClass))
#define VORLA_IS_MDI_GENERIC_CHILD(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_MDI_GENERIC_CHILD))
#define VORLA_IS_MDI_GENERIC_CHILD_CLASS(klass) \
  (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_MDI_GENERIC_CHILD))

typedef struct _VorlaMDIGenericChild VorlaMDIGenericChild;
typedef struct _VorlaMDIGenericChildClass VorlaMDIGenericChildClass;

struct _VorlaMDIGenericChild {
  /* Must stay the first member: the GTK cast macros reinterpret the same pointer as the parent
     type. */
  VorlaMDIChild mdi_child;

  /* The functions; the last argument of each is its own data below. */
  VorlaMDIChildViewCreator create_view;
  VorlaMDIChildMenuCreator create_menus;
  VorlaMDIChildConfigFunc get_config_string;
  VorlaMDIChildLabelFunc set_label;

  /* A marshaller gets its arguments as a GtkArg array rather than as typed C parameters, so one
     generic function can serve callbacks of differing signatures. */
  GtkCallbackMarshal create_view_marshal;
  GtkCallbackMarshal create_menus_marshal;
  GtkCallbackMarshal get_config_string_marshal;
  GtkCallbackMarshal set_label_marshal;

  /* Each notifier belongs to one operation. If two operations share a data pointer and both have a
     releasing notifier, the data is released twice unless it is reference counted. */
  GtkDestroyNotify create_view_notify;
  GtkDestroyNotify create_menus_notify;
  GtkDestroyNotify get_config_string_notify;
  GtkDestroyNotify set_label_notify;

  /* The library passes NULL as data to the class operations, so the application's own pointers
     have to be kept here. */
  gpointer create_view_data;
  gpointer create_menus_data;
  gpointer get_config_string_data;
  gpointer set_label_data;
};

struct _VorlaMDIGenericChildClass {
  /* No operations are added; the four inherited slots are the ones the interface calls. */
  VorlaMDIChildClass parent_class;
};

VORLA_EXPORT GtkType vorla_mdi_generic_child_get_type(void);
/* A new floating child named by a copy of name. */
VORLA_EXPORT GtkObject *vorla_mdi_generic_child_new(const gchar *name);

/* This short form takes no notifier, so the caller must keep data valid for as long as the
   function can be called. */
VORLA_EXPORT void vorla_mdi_generic_child_set_view_creator(VorlaMDIGenericChild *child,
                                                           VorlaMDIChildViewCreator func,
                                                           gpointer data);
VORLA_EXPORT void vorla_mdi_generic_child_set_view_creator_full(VorlaMDIGenericChild *child,
                                                                VorlaMDIChildViewCreator func,
                                                                GtkCallbackMarshal marshal,
                                                                gpointer data,
                                                                GtkDestroyNotify notify);
VORLA_EXPORT void vorla_mdi_generic_child_set_menu_creator(VorlaMDIGenericChild *child,
                                                           VorlaMDIChildMenuCreator func,
                                                           gpointer data);
/* The function returns a list of new menu items; the list itself is freed by the caller of the
   operation. */
VORLA_EXPORT void vorla_mdi_generic_child_set_menu_creator_full(VorlaMDIGenericChild *child,
                                                                VorlaMDIChildMenuCreator func,
                                                                GtkCallbackMarshal marshal,
                                                                gpointer data,
                                                                GtkDestroyNotify notify);
/* The returned string must be newly allocated, and must hold enough to remake the document. These
   functions are not part of it, so the application's VorlaMDIChildCreator has to set them again on
   the restored child. */
VORLA_EXPORT void vorla_mdi_generic_child_set_config_func(VorlaMDIGenericChild *child,
                                                          VorlaMDIChildConfigFunc func,
                                                          gpointer data);
VORLA_EXPORT void vorla_mdi_generic_child_set_config_func_full(VorlaMDIGenericChild *child,
                                                               VorlaMDIChildConfigFunc func,
                                                               GtkCallbackMarshal marshal,
                                                               gpointer data,
                                                               GtkDestroyNotify notify);
/* The function handles two cases: with a NULL old_label it makes a new widget, otherwise it
   updates the one given. */
VORLA_EXPORT void vorla_mdi_generic_child_set_label_func(VorlaMDIGenericChild *child,
                                                         VorlaMDIChildLabelFunc func,
                                                         gpointer data);
VORLA_EXPORT void vorla_mdi_generic_child_set_label_func_full(VorlaMDIGenericChild *child,
                                                              VorlaMDIChildLabelFunc func,
                                                              GtkCallbackMarshal marshal,
                                                              gpointer data,
                                                              GtkDestroyNotify notify);

VORLA_END_DECLS

#endif
