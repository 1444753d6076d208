/* Desktop events: a program announces that something happened (a message
 * box of some type came up, say) so that the desktop can answer it, with a
 * sound for instance. The core library hands each announcement to the
 * listener the desktop side installed; with none installed nothing
 * happens. */
#ifndef VORLA_EVENTS_H
#define VORLA_EVENTS_H

#include <glib.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* message: what happened; level: its kind ("info", "warning", "error",
 * "question" or another word); supinfo: further words, NULL-terminated,
 * or NULL. None of them is kept after the call. */
typedef void (*VorlaEventListener)(const char *message, const char *level,
                                   const char *const *supinfo, gpointer data);

/* Installs the listener (NULL removes it) and returns the previous one. */
VORLA_EXPORT VorlaEventListener vorla_event_set_listener(VorlaEventListener listener,
                                                         gpointer data);

/* The further words as a list ended by NULL. */
VORLA_EXPORT void vorla_event_notify(const char *message, const char *level,
                                     ...) G_GNUC_NULL_TERMINATED;
VORLA_EXPORT void vorla_event_notify_vector(const char *message, const char *level,
                                            const char **supinfo);

VORLA_END_DECLS

#endif
