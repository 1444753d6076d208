/* Core library start-up, the application's identity, per-user directories
 * and command-line option tables. */
#ifndef VORLA_LIB_H
#define VORLA_LIB_H

#include <glib.h>
#include <popt.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* Set by vorla_lib_init; NULL before. */
VORLA_EXPORT extern char *vorla_app_id;
VORLA_EXPORT extern char *vorla_app_version;
/* The per-user directory ($HOME/.vorla) and the directory of keyboard
 * accelerator files inside it ($HOME/.vorla/accels); set by vorla_lib_init. */
VORLA_EXPORT extern char *vorla_user_dir;
VORLA_EXPORT extern char *vorla_user_accels_dir;

/* Set to TRUE before vorla_lib_init by programs that must leave the
 * user's home alone: the per-user directories are then found but not
 * created. */
VORLA_EXPORT extern char vorla_lib_init_flag;

/* Records the application's id and version and finds the per-user
 * directories (creating them, mode 0700, when they are missing and
 * vorla_lib_init_flag is not set). Binds the
 * "vorla-libs" message catalogue with UTF-8 output. May be called again to
 * change the id. */
VORLA_EXPORT void vorla_lib_init(const char *app_id, const char *app_version);

/* Adds an option table under a title. vorla_lib_parse_args parses with all
 * tables in the order they were registered: each table appears in --help
 * under its title, and the tables' start and end callbacks run in this
 * order. The table is not copied and must outlive the parse; the title is
 * copied. */
VORLA_EXPORT void vorla_lib_register_options(const struct poptOption *options, const char *title);

/* Parses the command line with every registered table. On an unknown
 * option or a bad argument it prints the error and the usage and ends the
 * process with exit status 1. Returns the option context; the caller frees
 * it with poptFreeContext. */
VORLA_EXPORT poptContext vorla_lib_parse_args(int argc, char **argv, int popt_flags);

VORLA_END_DECLS

#endif
