/* MIME types of files, told from their names. */
#ifndef VORLA_MIME_H
#define VORLA_MIME_H

#include <glib.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* The MIME type of a file, from its name's extension (the part after the
 * last dot, in any case; the directory part plays no role); NULL when the
 * extension is unknown or there is none. The string is static. */
VORLA_EXPORT const char *vorla_mime_type(const gchar *filename);

VORLA_END_DECLS

#endif
