// What the session client's files share inside the library.
#ifndef VORLA_CLIENT_PRIVATE_H
#define VORLA_CLIENT_PRIVATE_H

#include "vorla-client.h"

namespace vorla::client {

// Sends every property the client holds, as a new connection needs them.
void send_all_properties(VorlaClient *client);
// Sends the restart and the clone command built from the client's state.
void send_restart_command(VorlaClient *client);
void send_clone_command(VorlaClient *client);

}  // namespace vorla::client

#endif
