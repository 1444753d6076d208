// Help and URL display through the desktop's viewer.

#include "vorla-help.h"

#include "vorla-check.h"
#include "vorla-files.h"
#include "vorla-viewer.h"

// Shows URLs in the desktop's viewer, and help entries too, by finding the entry's file among the
// installed help and turning its path into a URI.
gboolean vorla_url_show(const char *url) {
  vorla_return_val_if_fail(url != NULL, FALSE);
  return vorla::show_url(url, nullptr);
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
  // The URI is null when the path is not absolute, and then nothing is shown.
  if (uri) vorla_url_show(uri);
  g_free(uri);
  g_free(file);
}
