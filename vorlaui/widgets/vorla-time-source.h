// Where the clock, the animator, the dial and the process bar take the time
// of day, the measure of intervals and their timeouts from.
//
// By default that is the system's clock and GLib's timeouts, each callback
// run under GDK's global lock when the application initialised threads.
// A test replaces the source with one it drives itself, so that minute
// boundaries and frame intervals are checked without waiting for them.
#ifndef VORLA_TIME_SOURCE_H
#define VORLA_TIME_SOURCE_H

#include <glib.h>
#include <time.h>

namespace vorla {

struct TimeSource {
  time_t (*now)();
  // Microseconds on a clock that setting the time of day does not move,
  // for measuring intervals.
  gint64 (*monotonic_us)();
  // A timeout of interval milliseconds; it runs again while func returns
  // TRUE. The id is never 0.
  guint (*add_timeout)(guint interval_ms, GSourceFunc func, gpointer data);
  void (*remove_timeout)(guint id);
};

const TimeSource &time_source();
// Installs another source (NULL puts the system's back). The source must
// outlive its use; timeouts made by the previous one are not moved.
void set_time_source(const TimeSource *source);

// Removes the timeout whose id *id holds, if any, and clears *id. Widgets
// call it from destroy, which GTK 2 may run twice, so it must be idempotent.
void remove_timeout(guint *id);

}  // namespace vorla

#endif
