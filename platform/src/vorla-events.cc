// Desktop events: announcements handed to the one installed listener.

#include "vorla-events.h"

#include <stdarg.h>

#include <vector>

#include "vorla-guard.h"

namespace {

// Holds one process-wide listener and its data pointer, and calls it before the notifying function
// returns; with none set, the announcement is dropped. The variadic form collects its words into
// an array for the vector form.
VorlaEventListener listener = nullptr;
gpointer listener_data = nullptr;

}  // namespace

VorlaEventListener vorla_event_set_listener(VorlaEventListener l, gpointer data) {
  VorlaEventListener old = listener;
  listener = l;
  listener_data = data;
  return old;
}

void vorla_event_notify_vector(const char *message, const char *level, const char **supinfo) {
  if (listener) listener(message, level, supinfo, listener_data);
}

void vorla_event_notify(const char *message, const char *level, ...) try {
  std::vector<const char *> words;
  va_list args;
  va_start(args, level);
  for (const char *w = va_arg(args, const char *); w; w = va_arg(args, const char *))
    words.push_back(w);
  va_end(args);
  // The listener finds the end of the words by this null. The array is gone once the call returns.
  words.push_back(nullptr);
  vorla_event_notify_vector(message, level, words.data());
} catch (...) {
  vorla::caught(__func__);
}
