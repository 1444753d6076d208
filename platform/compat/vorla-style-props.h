// Style properties of one widget. GTK 2 made the menu bar's shadow, the
// toolbar's space size and style and its button relief style properties
// with no setter; they are given to a single widget through an rc style
// bound to a widget name, one for each combination of settings.
#ifndef VORLA_STYLE_PROPS_H
#define VORLA_STYLE_PROPS_H

#include <gtk/gtk.h>

namespace vorla {

// Sets "Class::property = value" (value in rc syntax, e.g. "16" or
// "GTK_SHADOW_NONE") for this widget only; earlier settings made through
// here for the widget stay.
void set_style_property(GtkWidget *widget, const char *klass, const char *property,
                        const char *value);

}  // namespace vorla

#endif
