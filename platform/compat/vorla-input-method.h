// Whether a window's keys belong to an input method at work: keys a window
// takes for itself (Enter, Escape) go to its focus entry instead while the
// entry's input method composes a character.
#ifndef VORLA_INPUT_METHOD_H
#define VORLA_INPUT_METHOD_H

#include <gtk/gtk.h>

namespace vorla {

// TRUE while the widget is an entry whose input method shows a preedit
// (Control+Shift+U and hex digits): Enter makes the character and Escape
// drops the sequence there.
inline bool entry_composing(GtkWidget *widget) {
  return widget != nullptr && GTK_IS_ENTRY(widget) && GTK_ENTRY(widget)->preedit_length > 0;
}

// The same for the window's focus widget.
inline bool focus_entry_composing(GtkWindow *window) {
  return entry_composing(gtk_window_get_focus(window));
}

}  // namespace vorla

#endif
