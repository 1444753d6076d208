// GTK 1.2's marshalled connections (gtk_signal_connect_full with a
// GtkCallbackMarshal) over GTK 2 closures. GTK 2 refuses such a connection
// ("unsupported == NULL") and connects nothing, so every language-binding
// entry point of the builder and every popup menu goes through here, and
// so does every other call of a GtkCallbackMarshal with GLib values (the
// MDI child's marshalled operations).
#ifndef VORLA_RELAY_CLOSURE_H
#define VORLA_RELAY_CLOSURE_H

#include <gtk/gtk.h>

namespace vorla {

// Connects signal on object to relay: when the signal is emitted, relay
// gets the object, data, the signal's parameters as a GtkArg array and, in
// the element after the last, the location of the return value. destroy
// (may be NULL) is called with data when the connection goes.
gulong connect_relay(GtkObject *object, const gchar *signal, GtkCallbackMarshal relay,
                     gpointer data, GtkDestroyNotify destroy, gboolean after);

// Calls relay as a marshalled connection calls it: the object (may be
// NULL), data, the parameters as GtkArg records (no names) and, in the
// element after the last, the location of the return value, which starts
// zeroed. Returns that value as a GtkArg of return_type, as the relay left
// it: nothing is copied, so a string or record it made is the caller's.
GtkArg call_relay(GtkCallbackMarshal relay, GtkObject *object, gpointer data, guint n_params,
                  const GValue *params, GType return_type);

}  // namespace vorla

#endif
