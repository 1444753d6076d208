/* Context menus built from VorlaUIInfo arrays. An entry's callback gets the
 * activated item and the data given when the menu is popped up (or when it
 * was attached), not the entry's user_data. The arrays are written into as
 * by the menu builder (vorla-app-helper.h). */
#ifndef VORLA_POPUP_MENU_H
#define VORLA_POPUP_MENU_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-app-helper.h"

VORLA_BEGIN_DECLS

/* A new, floating GtkMenu with an accelerator group of its own. */
VORLA_EXPORT GtkWidget *vorla_popup_menu_new(VorlaUIInfo *uiinfo);
VORLA_EXPORT GtkWidget *vorla_popup_menu_new_with_accelgroup(VorlaUIInfo *uiinfo,
                                                             GtkAccelGroup *accelgroup);
/* Always NULL: the group is not looked up. */
VORLA_EXPORT GtkAccelGroup *vorla_popup_menu_get_accel_group(GtkMenu *menu);

/* Pops the menu up on button 3 over widget; the attachment owns the menu,
 * which goes when the last widget it is attached to is destroyed. */
VORLA_EXPORT void vorla_popup_menu_attach(GtkWidget *popup, GtkWidget *widget, gpointer user_data);
/* event may be NULL. */
VORLA_EXPORT void vorla_popup_menu_do_popup(GtkWidget *popup, GtkMenuPositionFunc pos_func,
                                            gpointer pos_data, GdkEventButton *event,
                                            gpointer user_data);
/* Waits until the menu closes; the index of the chosen item among the
 * menu's own children, or -1 (nothing chosen, an item of a submenu, or the
 * menu could not be shown). */
VORLA_EXPORT gint vorla_popup_menu_do_popup_modal(GtkWidget *popup, GtkMenuPositionFunc pos_func,
                                                  gpointer pos_data, GdkEventButton *event,
                                                  gpointer user_data);

VORLA_END_DECLS

#endif
