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

}  // namespace vorla

#endif
