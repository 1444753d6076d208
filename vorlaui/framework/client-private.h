// What the session client's files share inside the library.
#ifndef VORLA_CLIENT_PRIVATE_H
#define VORLA_CLIENT_PRIVATE_H

#include <string.h>

#include "vorla-check.h"
#include "vorla-client.h"
#include "vorla-destroy.h"

// A client destroyed while its caller still holds it has closed its
// connection and let go of its state: every call on it does nothing.
#define CHECK_CLIENT(client)                      \
  vorla_return_if_fail(client != NULL);           \
  vorla_return_if_fail(VORLA_IS_CLIENT (client)); \
  if (vorla::destroyed(GTK_OBJECT(client))) return
#define CHECK_CLIENT_VAL(client, val)                      \
  vorla_return_val_if_fail(client != NULL, val);           \
  vorla_return_val_if_fail(VORLA_IS_CLIENT (client), val); \
  if (vorla::destroyed(GTK_OBJECT(client))) return val

namespace vorla::client {

// restart_style holds -1 until it is set, and callers may pass numbers
// outside an enumeration: a C++ enumeration without negative values cannot
// hold those, so such values are read and written through their bits.
template <typename E>
int enum_bits(const E &e) {
  static_assert(sizeof(E) == sizeof(int), "an enumeration the size of int");
  int v;
  memcpy(&v, &e, sizeof v);
  return v;
}
template <typename E>
void set_enum_bits(E *e, int v) {
  static_assert(sizeof(E) == sizeof(int), "an enumeration the size of int");
  memcpy(e, &v, sizeof v);
}

// Sends every property the client holds, as a new connection needs them.
void send_all_properties(VorlaClient *client);
// Sends the restart and the clone command built from the client's state.
void send_restart_command(VorlaClient *client);
void send_clone_command(VorlaClient *client);

// Finishes the save when nothing holds it back any more (vorla-client.cc).
void finish_save(VorlaClient *client);
// Interaction (vorla-client-interaction.cc): whether a key of the client
// is still out, requested or granted and not yet returned; and dropping
// the keys when the manager will grant none of them any more.
bool interaction_keys_out(VorlaClient *client);
void drop_interaction_keys(VorlaClient *client);

}  // namespace vorla::client

#endif
