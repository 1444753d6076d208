/* Asynchronous name lookup: host names resolved to IPv4 addresses without
 * blocking the main loop.
 *
 * Each name goes to one of up to eight copies of the program "dns-helper"
 * (found on PATH), which read a host name followed by a NUL byte on their
 * standard input and answer with the four bytes of the address on their
 * standard output, one request at a time. Answers come back through the
 * main loop to the caller's callback; resolved names are cached for the
 * life of the process, and requests for a name being looked up share its
 * lookup. A lookup that cannot be made (no helper can be started, or the
 * helper ends before it answers) is answered with the address 0. */
#ifndef VORLA_DNS_H
#define VORLA_DNS_H

#include <glib.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* ip_addr: the four bytes the helper sent, in their order (network byte
 * order), as one 32-bit value; 0 when the lookup failed. */
typedef void (*VorlaDnsCallbackFunc)(guint32 ip_addr, gpointer callback_data);

/* Empties the tables and starts server_count helpers (at most 8); a helper
 * that cannot be started ends the application. Helpers of an earlier call
 * are let go, and their pending lookups forgotten. */
VORLA_EXPORT void vorla_dns_init(gint server_count);
/* A tag for the pending request, or 0 when the callback was called before
 * the return (a cached name, or a lookup that could not be made). */
VORLA_EXPORT guint32 vorla_dns_lookup(const char *hostname, VorlaDnsCallbackFunc callback,
                                      gpointer callback_data);
/* The request's callback will not be called; the lookup itself goes on
 * and its answer still fills the cache. */
VORLA_EXPORT void vorla_dns_abort(guint32 tag);

VORLA_END_DECLS

#endif
