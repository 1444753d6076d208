/* The start-up token: clients starting together agree which came first. */
#ifndef VORLA_STARTUP_H
#define VORLA_STARTUP_H

#include <glib.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* Appends sm_id to the root-window property property_name and returns TRUE
 * when the property begins with sm_id, that is when this caller was first.
 * The property is never shortened. */
VORLA_EXPORT gboolean vorla_startup_acquire_token(const gchar *property_name, const gchar *sm_id);

VORLA_END_DECLS

#endif
