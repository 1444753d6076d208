/* Serves the process's ICE connections (the session manager's) from the
 * GTK main loop. */
#ifndef VORLA_ICE_H
#define VORLA_ICE_H

#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* Installs the connection watch and an I/O error handler that leaves the
 * process running; once per process, later calls do nothing. */
VORLA_EXPORT void vorla_ice_init(void);

VORLA_END_DECLS

#endif
