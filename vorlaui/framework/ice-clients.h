// The ICE connections that session clients opened, so that the watch can
// tell a client that its connection broke. Kept by the watch; the client
// adds its connection when it connects and removes it before closing.
#ifndef VORLA_ICE_CLIENTS_H
#define VORLA_ICE_CLIENTS_H

#include <X11/ICE/ICElib.h>
#include <gtk/gtk.h>

namespace vorla::ice {

void add_client_connection(IceConn connection, GtkObject *client);
void remove_client_connection(IceConn connection);

}  // namespace vorla::ice

#endif
