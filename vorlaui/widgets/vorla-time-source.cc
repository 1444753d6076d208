// The system's time source, and the switch to another.

#include "vorla-time-source.h"

#include <gdk/gdk.h>

namespace vorla {

namespace {

time_t system_now() { return time(nullptr); }

gint64 system_monotonic_us() { return g_get_monotonic_time(); }

// gdk_threads_add_timeout takes GDK's lock around the callback when the
// application called gdk_threads_init, and is a plain timeout otherwise.
guint system_add(guint interval_ms, GSourceFunc func, gpointer data) {
  return gdk_threads_add_timeout(interval_ms, func, data);
}

void system_remove(guint id) { g_source_remove(id); }

const TimeSource system_source = {system_now, system_monotonic_us, system_add, system_remove};
const TimeSource *current = &system_source;

}  // namespace

const TimeSource &time_source() { return *current; }

void set_time_source(const TimeSource *source) { current = source ? source : &system_source; }

void remove_timeout(guint *id) {
  if (!*id) return;
  guint old = *id;
  *id = 0;
  current->remove_timeout(old);
}

}  // namespace vorla
