// Help and URL display through the desktop's viewer.

#include "vorla-help.h"

#include <initializer_list>

#include "vorla-check.h"
#include "vorla-files.h"

gboolean vorla_url_show(const char *url) {
  vorla_return_val_if_fail(url != NULL, FALSE);
  if (url[0] == '-' || url[0] == '\0') {
    g_warning("not showing \"%s\": it is no URL", url);
    return FALSE;
  }
  for (const char *viewer : {"xdg-open", "sensible-browser"}) {
    gchar *program = g_find_program_in_path(viewer);
    if (!program) continue;
    gchar *argv[] = {program, const_cast<gchar *>(url), nullptr};
    GError *error = nullptr;
    gboolean started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                                     nullptr, nullptr, &error);
    if (!started) {
      g_warning("cannot start %s to show %s: %s", program, url, error->message);
      g_error_free(error);
    }
    g_free(program);
    return started;
  }
  g_warning("cannot show %s: neither xdg-open nor sensible-browser is installed", url);
  return FALSE;
}

void vorla_help_display(void *, VorlaHelpMenuEntry *ref) {
  vorla_return_if_fail(ref != NULL);
  vorla_return_if_fail(ref->name != NULL && ref->path != NULL);
  gchar *file = vorla_help_file_find_file(ref->name, ref->path);
  if (!file) {
    g_warning("Could not find help file %s of %s", ref->path, ref->name);
    return;
  }
  gchar *uri = g_filename_to_uri(file, nullptr, nullptr);
  if (uri) vorla_url_show(uri);
  g_free(uri);
  g_free(file);
}
