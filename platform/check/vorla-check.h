/* Argument and internal checks shared by every library and program, and
 * the one call that ends the process.
 *
 * A failed argument check logs at the critical level and returns from the
 * calling function (with a neutral value for the _val forms); an impossible
 * branch or a failed hard check logs at the error level, which ends the
 * process. Messages go to the log domain of the compiling target
 * (G_LOG_DOMAIN, none when it is not set). GLib's own g_return_if_fail
 * prints another text, so these are used everywhere instead.
 *
 * The texts below ("file %s: line %d (%s): assertion `%s' failed." and the
 * others) are part of the system's interface: programs and tests match
 * them. They are fixed; do not "tidy" their wording, quotes or layout. */
#ifndef VORLA_CHECK_H
#define VORLA_CHECK_H

#include <glib.h>
#include <stdlib.h>

/* Logs a failed argument check of the expression text, for callers that
 * must clean up before they return. */
#define vorla_check_failed(text)                                                             \
  g_log(G_LOG_DOMAIN, G_LOG_LEVEL_CRITICAL, "file %s: line %d (%s): assertion `%s' failed.", \
        __FILE__, __LINE__, __func__, (text))

#define vorla_return_if_fail(expr) \
  do {                             \
    if (G_UNLIKELY(!(expr))) {     \
      vorla_check_failed(#expr);   \
      return;                      \
    }                              \
  } while (0)

#define vorla_return_val_if_fail(expr, val) \
  do {                                      \
    if (G_UNLIKELY(!(expr))) {              \
      vorla_check_failed(#expr);            \
      return (val);                         \
    }                                       \
  } while (0)

/* Ends the process: logs the printf-style message at the error level in
 * the target's domain, as it is given; abort() tells the compiler that it
 * does not return. Every "cannot go on" in the tree goes through here. */
#define vorla_fatal(...)                                 \
  do {                                                   \
    g_log(G_LOG_DOMAIN, G_LOG_LEVEL_ERROR, __VA_ARGS__); \
    abort();                                             \
  } while (0)

/* The same with the position of the failed check before the message. */
#define vorla_check_fatal(format, ...) \
  vorla_fatal("file %s: line %d (%s): " format, __FILE__, __LINE__, __func__, __VA_ARGS__)

#define vorla_assert(expr)                                                       \
  do {                                                                           \
    if (G_UNLIKELY(!(expr))) vorla_check_fatal("assertion failed: (%s)", #expr); \
  } while (0)

#define vorla_assert_not_reached() vorla_check_fatal("%s", "should not be reached")

#endif
