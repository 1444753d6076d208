// Starting programs without waiting for them.

#include "vorla-exec.h"

#include <vector>

#include "vorla-check.h"
#include "vorla-child-signals.h"
#include "vorla-guard.h"

int vorla_execute_async(const char *dir, int argc, char *const argv[]) try {
  vorla_return_val_if_fail(argc > 0, -1);
  vorla_return_val_if_fail(argv != NULL && argv[0] != NULL, -1);
  std::vector<gchar *> words(argv, argv + argc);
  for (gchar *w : words) vorla_return_val_if_fail(w != NULL, -1);
  words.push_back(nullptr);
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the program from an
  // intermediate child that exits at once, so the program is reaped by the
  // system and never becomes a zombie of the caller; a program that cannot
  // be executed is still reported. The program takes none of the signals
  // the application blocks or ignores.
  GPid pid = -1;
  GError *error = nullptr;
  if (!g_spawn_async(dir, words.data(), nullptr, G_SPAWN_SEARCH_PATH,
                     vorla::start_with_default_signals, nullptr, &pid, &error)) {
    g_warning("cannot start %s: %s", argv[0], error->message);
    g_error_free(error);
    return -1;
  }
  return int(pid);
} catch (...) {
  return vorla::caught(__func__, -1);
}
