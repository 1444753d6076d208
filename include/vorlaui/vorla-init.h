/* Library start-up: an application calls one of these once, with its
 * command line, before it makes any widget of the library. */
#ifndef VORLA_INIT_H
#define VORLA_INIT_H

#include <popt.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* Starts the core library and GTK, registers the library's option tables
 * and the application's own (options may be NULL), parses the command line
 * and connects the session client. When return_ctx is not NULL the option
 * context is stored there and the caller frees it with poptFreeContext;
 * otherwise it is freed here. Returns 0, or -1 when the library was
 * already started. */
VORLA_EXPORT int vorla_init_with_popt_table(const char *app_id, const char *app_version, int argc,
                                            char **argv, const struct poptOption *options,
                                            int flags, poptContext *return_ctx);
VORLA_EXPORT int vorla_init(const char *app_id, const char *app_version, int argc, char **argv);

VORLA_END_DECLS

#endif
