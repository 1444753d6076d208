// What the application window and the menu and toolbar builder share.
#ifndef VORLA_APP_PRIVATE_H
#define VORLA_APP_PRIVATE_H

#include <gtk/gtk.h>

#include <string>

namespace vorla {

// The toolbar preferences: line spaces of 16 pixels or empty ones of 8,
// button relief, labels.
void apply_toolbar_preferences(GtkToolbar *toolbar);

// The text in UTF-8, as GTK 2 labels and Pango need it: converted from
// the locale's encoding (or, failing that, Latin-1) when it is not UTF-8.
std::string utf8_text(const std::string &raw);

}  // namespace vorla

#endif
