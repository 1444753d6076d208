// The two things the ORB glue needs from inside omniORB: the principal of
// the requests the process sends, and the principal of each request that
// arrives. They are kept in one file, the only one that includes omniORB's
// internal headers.
#ifndef VORLORBGTK_OMNIORB_INTERNALS_H
#define VORLORBGTK_OMNIORB_INTERNALS_H

#include <omniORB4/CORBA.h>

#include <stddef.h>

namespace vorlorb {

// Decides on one incoming request: 2 accepts it, anything else refuses it.
using RequestValidator = int (*)(CORBA::ULong request_id, const CORBA::Octet *principal,
                                 CORBA::ULong principal_length, const char *operation);

// Makes the bytes the principal of every GIOP 1.0 and 1.1 request the
// process sends from now on.
void set_default_principal(const CORBA::Octet *data, size_t length);

// Has every request that arrives over the network checked by the validator
// before it is dispatched; a refused request is answered with NO_PERMISSION
// (completed no). Installed once; the ORB must exist.
void install_request_validator(RequestValidator validator);

}  // namespace vorlorb

#endif
