// Entries that take the focus as GTK 1.2 entries did. A GTK 2 entry given
// the focus other than by a click (a call, or Tab) selects all its text,
// which also takes the primary selection from whoever held it, and the
// first key typed then replaces the text instead of going after it.
#ifndef VORLA_ENTRY_FOCUS_H
#define VORLA_ENTRY_FOCUS_H

#include <gtk/gtk.h>

namespace vorla {

inline void entry_grab_focus_unselected(GtkWidget *entry, gpointer) {
  g_signal_stop_emission_by_name(entry, "grab_focus");
  GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_WIDGET))->grab_focus(entry);
}

// From now on the entry takes the focus as a plain widget: the cursor
// stays where it is and nothing is selected.
inline void focus_entry_unselected(GtkWidget *entry) {
  g_signal_connect(entry, "grab_focus", G_CALLBACK(entry_grab_focus_unselected), nullptr);
}

}  // namespace vorla

#endif
