/* File and data-directory lookup.
 *
 * The data directory is the share folder of the installation the library
 * was loaded from (found beside its library folder, so an installation
 * made at another prefix, or moved, finds its own); the environment
 * variable VORLA_DATADIR points it elsewhere (the build's data folder for
 * tests and the demo). All strings returned are newly allocated; the
 * caller frees them with g_free. */
#ifndef VORLA_FILES_H
#define VORLA_FILES_H

#include <glib.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* dir and name joined by exactly one "/". */
VORLA_EXPORT char *vorla_concat_dir_and_file(const char *dir, const char *file);
/* TRUE when the file exists (of any kind). */
VORLA_EXPORT gboolean vorla_file_exists(const char *filename);

/* The data directory itself. */
VORLA_EXPORT const char *vorla_datadir(void);
/* A path in the data directory, whether or not it exists. */
VORLA_EXPORT char *vorla_datadir_path(const char *filename);
/* An existing file's path in the data directory, or NULL. */
VORLA_EXPORT char *vorla_datadir_file(const char *filename);
/* A path in the data directory's "pixmaps" folder, whether or not it exists. */
VORLA_EXPORT char *vorla_pixmap_path(const char *filename);
/* An installed image's path, or NULL: an absolute name that exists is
 * returned as it is, other names are looked up in the "pixmaps" folder. */
VORLA_EXPORT char *vorla_pixmap_file(const char *filename);
/* The path of a help file of an application, in the first of the user's
 * languages that has it ("vorla/help/<app>/<language>/<file>" in the data
 * directory), or NULL. */
VORLA_EXPORT char *vorla_help_file_find_file(const char *app, const char *file);

/* The path of a configuration file of the family: the user's own
 * ($HOME/.vorla/<name>) when it exists, else the installed one in the data
 * directory ("vorla/<name>") when it exists, else NULL. */
VORLA_EXPORT char *vorla_config_file(const char *filename);

VORLA_END_DECLS

#endif
