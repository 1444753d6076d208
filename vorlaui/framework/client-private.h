// What the session client's files share inside the library.
#ifndef VORLA_CLIENT_PRIVATE_H
#define VORLA_CLIENT_PRIVATE_H

#include <string.h>

#include "vorla-client.h"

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

}  // namespace vorla::client

#endif
