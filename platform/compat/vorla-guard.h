// The edge between the libraries' C++ insides and their C callers. No C++
// exception may leave a function that C code calls: an exported function,
// or a callback handed to GTK, GLib, Xlib or libSM, for C frames cannot be
// unwound safely and C callers cannot catch. The code inside throws only
// what the standard library throws (std::bad_alloc from the containers and
// strings, above all), so each such function that runs C++ code ends in one
// handler that logs what was thrown in the library's domain, naming the
// function, and returns the function's neutral value:
//
//   gchar *vorla_thing_to_string(VorlaThing *thing) try {
//     ...
//   } catch (...) {
//     return vorla::caught(__func__, static_cast<gchar *>(NULL));
//   }
//
// or, for a body that is a lambda, vorla::guarded(__func__, neutral, body).
#ifndef VORLA_GUARD_H
#define VORLA_GUARD_H

#include <glib.h>

#include <exception>
#include <utility>

namespace vorla {
// Internal linkage: each library logs in its own domain.
namespace {

// Logs the exception being handled; call it only from a handler.
inline void log_caught(const char *function) noexcept {
  try {
    throw;
  } catch (const std::exception &e) {
    g_warning("%s failed: %s", function, e.what());
  } catch (...) {
    g_warning("%s failed", function);
  }
}

template <typename T>
inline T caught(const char *function, T neutral) noexcept {
  log_caught(function);
  return neutral;
}

inline void caught(const char *function) noexcept { log_caught(function); }

template <typename T, typename Body>
inline T guarded(const char *function, T neutral, Body &&body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return caught(function, neutral);
  }
}

template <typename Body>
inline void guarded(const char *function, Body &&body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    caught(function);
  }
}

}  // namespace
}  // namespace vorla

#endif
