/* The configuration store of the core library.
 *
 * A path names a value as "/File/Section/Key", optionally followed by
 * "=default". A path without a leading slash or "=" is relative to the
 * prefix most recently pushed with vorla_config_push_prefix. Each file
 * lives in the per-user directory ($HOME/.vorla/File), unless the path
 * names one: "=FILE=/Section/Key", where FILE (which cannot hold "=") is a
 * path of its own, relative to the current directory of each call unless it
 * starts with "/"; its folder is not created. Either way the file is
 * readable text:
 *
 *   [Section]
 *   Key=value
 *
 * In a path, the section's name ends at its first "/" and the key's at its
 * first "=": names that hold them cannot be reached.
 * Values, keys and section names may hold bytes that are not UTF-8: they
 * are written escaped and read back as they were. Changes are kept in
 * memory until vorla_config_sync or vorla_config_sync_file writes them; a
 * sync merges them with what another process may have written to the same
 * file meanwhile and replaces the file durably (a file that is a symbolic
 * link stays one: the file it names is replaced). A file that is no regular
 * file or is larger than 64 MB is not read and never replaced. */
#ifndef VORLA_CONFIG_H
#define VORLA_CONFIG_H

#include <glib.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* Strings are returned newly allocated (caller frees with g_free), or NULL.
 * def, when not NULL, is set to TRUE when the key was absent and the
 * default (or NULL) was returned. */
VORLA_EXPORT char *vorla_config_get_string(const char *path);
VORLA_EXPORT char *vorla_config_get_string_with_default(const char *path, gboolean *def);
VORLA_EXPORT gint vorla_config_get_int(const char *path);
VORLA_EXPORT gint vorla_config_get_int_with_default(const char *path, gboolean *def);
VORLA_EXPORT gboolean vorla_config_get_bool(const char *path);
VORLA_EXPORT gboolean vorla_config_get_bool_with_default(const char *path, gboolean *def);

/* value must not be NULL. */
VORLA_EXPORT void vorla_config_set_string(const char *path, const char *value);
VORLA_EXPORT void vorla_config_set_int(const char *path, gint value);
VORLA_EXPORT void vorla_config_set_bool(const char *path, gboolean value);

/* path names a section: "/File/Section" or "=FILE=/Section". */
VORLA_EXPORT gboolean vorla_config_has_section(const char *path);
VORLA_EXPORT void vorla_config_clean_section(const char *path);

/* Iterates over the sections of the file that path names ("/File" or
 * "=FILE="):
 *   void *it = vorla_config_init_section_iterator("/File");
 *   while ((it = vorla_config_iterator_next(it, &name, NULL)) != NULL) ...
 * Each name is newly allocated (caller frees with g_free); value, when not
 * NULL, is set to NULL. The iterator frees itself when it returns NULL. */
VORLA_EXPORT void *vorla_config_init_section_iterator(const char *path);
VORLA_EXPORT void *vorla_config_iterator_next(void *iterator, char **key, char **value);

VORLA_EXPORT void vorla_config_push_prefix(const char *path);
VORLA_EXPORT void vorla_config_pop_prefix(void);

/* Write every changed file; TRUE when all were written. */
VORLA_EXPORT gboolean vorla_config_sync(void);
/* Write the file that path names ("/File", "=FILE=" or any path inside
 * it). */
VORLA_EXPORT gboolean vorla_config_sync_file(const char *path);
/* Forget every cached file and every unsynced change (for tests and for
 * programs that want to re-read the store). */
VORLA_EXPORT void vorla_config_drop_all(void);

/* Split a command string into words at unescaped blanks; a backslash takes
 * the next character literally. *argvp is NULL-terminated and freed with
 * g_strfreev. */
VORLA_EXPORT void vorla_config_make_vector(const char *string, int *argcp, char ***argvp);

VORLA_END_DECLS

#endif
