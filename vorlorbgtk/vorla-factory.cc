// The generic factory's glue: client calls, skeletons, type codes and
// sequence helpers, as the IDL compiler generates them for the C++ mapping.
// They are compiled here with default visibility, so that every program
// linking the library can call a factory or serve one; no other file of the
// library includes the generated header, whose declarations would hide them.
#include <omniORB4/CORBA.h>

#pragma GCC visibility push(default)
#include "vorla-factorySK.cc"
#include "vorla-factoryDynSK.cc"
#pragma GCC visibility pop
