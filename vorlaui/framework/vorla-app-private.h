// What the application window and the menu and toolbar builder share.
#ifndef VORLA_APP_PRIVATE_H
#define VORLA_APP_PRIVATE_H

#include <gtk/gtk.h>

#include "vorla-app.h"
#include "vorla-destroy.h"

namespace vorla {

// Whether the window was closed. A program may still hold it (a loader
// finishing late): it then takes no new menus, toolbars or hints and opens
// no dialog, quietly, as its own part setters refuse new parts.
inline bool app_closed(VorlaApp *app) { return destroyed(GTK_OBJECT(app)); }

// The toolbar preferences: line spaces of 16 pixels or empty ones of 8,
// button relief, labels.
void apply_toolbar_preferences(GtkToolbar *toolbar);

// Removes up to count items of the menu shell, starting with the one at
// index first (none for a first outside the shell), each item's
// accelerator label let go of it first. The "destroy" handlers of an item
// that goes may destroy the others, or the shell: one gone meanwhile
// counts as removed.
void remove_menu_items(GtkWidget *shell, gint64 first, gint count);

}  // namespace vorla

#endif
