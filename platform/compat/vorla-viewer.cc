// The desktop's viewer of URLs.

#include "vorla-viewer.h"

#include <initializer_list>

#include "vorla-child-signals.h"

namespace vorla {

// Refuses an empty text or one starting with a dash, then starts the first viewer found on the
// PATH. A viewer that is found but fails to start ends the search, because the loop returns after
// its first spawn.
gboolean show_url(const char *url, const char *display) {
  if (url[0] == '-' || url[0] == '\0') {
    g_warning("not showing \"%s\": it is no URL", url);
    return FALSE;
  }
  for (const char *viewer : {"xdg-open", "sensible-browser"}) {
    gchar *program = g_find_program_in_path(viewer);
    if (!program) continue;
    gchar *argv[] = {program, const_cast<gchar *>(url), nullptr};
    // With NULL the child inherits the environment; otherwise DISPLAY is changed in a copy, so
    // this process keeps its own.
    gchar **envp = display ? g_environ_setenv(g_get_environ(), "DISPLAY", display, TRUE) : nullptr;
    GError *error = nullptr;
    // The viewer takes none of the signals the application blocks or
    // ignores.
    gboolean started = g_spawn_async(nullptr, argv, envp, G_SPAWN_STDOUT_TO_DEV_NULL,
                                     start_with_default_signals, nullptr, nullptr, &error);
    if (!started) {
      g_warning("cannot start %s to show %s: %s", program, url, error->message);
      g_error_free(error);
    }
    g_strfreev(envp);
    g_free(program);
    return started;
  }
  g_warning("cannot show %s: neither xdg-open nor sensible-browser is installed", url);
  return FALSE;
}

}  // namespace vorla
