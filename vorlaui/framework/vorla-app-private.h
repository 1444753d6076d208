// What the application window and the menu and toolbar builder share.
#ifndef VORLA_APP_PRIVATE_H
#define VORLA_APP_PRIVATE_H

#include <gtk/gtk.h>

namespace vorla {

// The toolbar preferences: line spaces of 16 pixels or empty ones of 8,
// button relief, labels.
void apply_toolbar_preferences(GtkToolbar *toolbar);

}  // namespace vorla

#endif
