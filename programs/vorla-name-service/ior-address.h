// The TCP address of an object reference: host, port and object key of the
// first IIOP profile of its stringified form ("IOR:" and the hexadecimal CDR
// encapsulation of the reference). References come from clients, so every
// length is checked against the data.
#ifndef VORLA_NAME_SERVICE_IOR_ADDRESS_H
#define VORLA_NAME_SERVICE_IOR_ADDRESS_H

#include <string>

struct IorAddress {
  std::string host;
  unsigned port = 0;
  std::string key;  // the object key's bytes
};

// False when the text is not a well-formed reference with an IIOP profile.
bool ior_address(const std::string &ior, IorAddress *address);

#endif
