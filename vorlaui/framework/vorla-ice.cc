// Serves every ICE connection of the process from the GTK main loop and
// keeps libICE from ending the process when a connection breaks.

#include "vorla-ice.h"

#include <fcntl.h>

#include <map>

#include "ice-clients.h"
#include "vorla-check.h"
#include "vorla-guard.h"

namespace {

IceIOErrorHandler previous_io_error_handler = NULL;

// The connections that session clients opened, with their clients. libICE
// hands out its connection context as an opaque pointer, which need not be
// an object at all, so only connections found here are told to a client.
std::map<IceConn, GtkObject *> &client_connections() {
  static auto *connections = new std::map<IceConn, GtkObject *>;
  return *connections;
}

void io_error_handler(IceConn connection) {
  if (previous_io_error_handler) previous_io_error_handler(connection);
}

gboolean process_messages(GIOChannel *, GIOCondition, gpointer data) try {
  IceConn connection = static_cast<IceConn>(data);
  IceProcessMessagesStatus status = IceProcessMessages(connection, NULL, NULL);
  if (status == IceProcessMessagesIOError) {
    auto &connections = client_connections();
    auto it = connections.find(connection);
    if (it != connections.end()) {
      // The client closes the connection in its "disconnect" handler,
      // which also removes this watch.
      GtkObject *client = it->second;
      connections.erase(it);
      gtk_signal_emit_by_name(client, "disconnect");
    } else {
      IceSetShutdownNegotiation(connection, False);
      IceCloseConnection(connection);
    }
  }
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

void connection_watch(IceConn connection, IcePointer, Bool opening, IcePointer *watch_data) try {
  if (opening) {
    int fd = IceConnectionNumber(connection);
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD, 0) | FD_CLOEXEC);
    GIOChannel *channel = g_io_channel_unix_new(fd);
    // A manager that dies hangs up the connection; without HUP and ERR in
    // the condition the loop would spin on it.
    GSource *source = g_io_create_watch(
        channel, static_cast<GIOCondition>(G_IO_IN | G_IO_PRI | G_IO_HUP | G_IO_ERR));
    // A client that waits for the application's pointer grab before it
    // saves runs the main loop nested inside this watch; further messages
    // of the manager must be read meanwhile (libICE allows the nesting).
    g_source_set_can_recurse(source, TRUE);
    g_source_set_callback(source, reinterpret_cast<GSourceFunc>(process_messages), connection,
                          NULL);
    guint tag = g_source_attach(source, NULL);
    g_source_unref(source);
    g_io_channel_unref(channel);
    *watch_data = GUINT_TO_POINTER(tag);
  } else {
    g_source_remove(GPOINTER_TO_UINT(*watch_data));
    client_connections().erase(connection);
  }
} catch (...) {
  vorla::caught(__func__);
}

}  // namespace

namespace vorla::ice {

void add_client_connection(IceConn connection, GtkObject *client) {
  client_connections()[connection] = client;
}

void remove_client_connection(IceConn connection) { client_connections().erase(connection); }

}  // namespace vorla::ice

void vorla_ice_init(void) {
  static bool installed = false;
  if (installed) return;
  installed = true;

  IceIOErrorHandler before = IceSetIOErrorHandler(NULL);
  IceIOErrorHandler ice_default = IceSetIOErrorHandler(io_error_handler);
  // libICE's own default ends the process: that one is not called.
  if (before != ice_default) previous_io_error_handler = before;
  IceAddConnectionWatch(connection_watch, NULL);
}
