// For tests that move the pointer or grab it. Including this header puts
// the test program on the test X server kept for such tests
// (VORLA_POINTER_DISPLAY), where no other test's windows come and go, and
// the test runner runs such programs one at a time (they share the pointer).
#ifndef VORLA_X_POINTER_H
#define VORLA_X_POINTER_H

#include <stdlib.h>

#include "x-test.h"

namespace vorla_test {

// Runs before main, so GTK opens the pointer display.
inline const bool pointer_display_selected = [] {
  const char *d = getenv("VORLA_POINTER_DISPLAY");
  if (d && *d) setenv("DISPLAY", d, 1);
  return true;
}();

}  // namespace vorla_test

#endif
