// The replacement of a file in one step, so that a write that fails
// midway leaves the old file as it was.
#ifndef VORLA_REPLACE_FILE_H
#define VORLA_REPLACE_FILE_H

#include <errno.h>
#include <glib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "vorla-links.h"

namespace vorla {

// Replaces the file at path with text in one step, as GLib does, but
// where path's links lead (so a link stays a link) and with the mode the
// file had (a private file stays private, an executable one executable).
// A new file gets the mode the umask leaves. A link another user put in a
// shared folder is not followed, and nothing is written.
inline gboolean replace_file(const char *path, const gchar *text, gsize length, GError **error) {
  std::string planted;
  if (leads_through_planted_link(path, &planted)) {
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_ACCES,
                "it leads through %s, a link of another user in a shared folder", planted.c_str());
    return FALSE;
  }
  char *target = realpath(path, nullptr);
  const char *where = target ? target : path;
  struct stat st;
  const bool existed = stat(where, &st) == 0 && S_ISREG(st.st_mode);
  const mode_t mode = existed ? st.st_mode & 07777 : 0666;
  // The file is made with the mode less the umask, which can only take
  // permissions away; the mode is then given back in full.
  gboolean written = g_file_set_contents_full(
      where, text, gssize(length),
      GFileSetContentsFlags(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE),
      int(mode), error);
  if (written && existed && chmod(where, mode) != 0) {
    g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(errno),
                "cannot give it back its mode: %s", g_strerror(errno));
    written = FALSE;
  }
  free(target);
  return written;
}

}  // namespace vorla

#endif
