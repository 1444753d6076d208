/* Help and URL display. */
#ifndef VORLA_HELP_H
#define VORLA_HELP_H

#include <glib.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* A help topic: the application whose help it is and the topic's file. */
typedef struct {
  char *name;
  char *path;
} VorlaHelpMenuEntry;

/* Shows a URL with the desktop's viewer (the first of "xdg-open" and
 * "sensible-browser" found on PATH), started from an argument vector, not
 * through a shell. A URL that begins with "-" would read as an option of
 * the viewer and is refused. TRUE when the viewer was started. */
VORLA_EXPORT gboolean vorla_url_show(const char *url);

/* The "activate" handler of help menu items: shows the topic's file, found
 * with vorla_help_file_find_file, as a file: URL. The first argument (the
 * menu item) is not used. */
VORLA_EXPORT void vorla_help_display(void *ignore, VorlaHelpMenuEntry *ref);

VORLA_END_DECLS

#endif
