// What the parts of the CORBA support layer share.
#ifndef VORLORB_PRIVATE_H
#define VORLORB_PRIVATE_H

#include <omniORB4/CORBA.h>
#include <omniORB4/Naming.hh>

namespace vorlorb {

// Calls on the object wait at most this long: a server that hangs does not
// hang the program's main loop with it.
constexpr CORBA::ULong kCallTimeoutMs = 10000;
void limit_calls(CORBA::Object_ptr object);

}  // namespace vorlorb

#endif
