/* Popup help: a button-3 menu on any widget with a "_Help with this" item
 * that shows a help text in a small tooltip-styled window, Cut, Copy and
 * Paste for editable widgets, and the application's own entries. */
#ifndef VORLA_POPUP_HELP_H
#define VORLA_POPUP_HELP_H

#include <gtk/gtk.h>
#include "vorla-export.h"
#include "vorla-app-helper.h"

VORLA_BEGIN_DECLS

/* help and menuinfo may be NULL; menuinfo is copied, not written into.
 * Callbacks get the activated item and user_data. */
VORLA_EXPORT void vorla_widget_add_help_with_uidata(GtkWidget *widget, const gchar *help,
                                                    VorlaUIInfo *menuinfo, gpointer user_data);

VORLA_END_DECLS

#endif
