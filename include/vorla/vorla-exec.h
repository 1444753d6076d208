/* Starting programs without waiting for them. */
#ifndef VORLA_EXEC_H
#define VORLA_EXEC_H

#include <glib.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* Starts argv[0] (looked up in PATH when it has no "/") with the first
 * argc words of argv as its argument vector, in dir (or the current
 * directory when dir is NULL), and returns without waiting. No shell reads
 * the words: each reaches the program as it is. The program's process id,
 * or -1 when it could not be started (with a warning). The process is not
 * the caller's child: nothing needs to wait for it. */
VORLA_EXPORT int vorla_execute_async(const char *dir, int argc, char *const argv[]);

VORLA_END_DECLS

#endif
