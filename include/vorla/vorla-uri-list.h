/* File names from "text/uri-list" data, the form in which file managers
 * drag files. */
#ifndef VORLA_URI_LIST_H
#define VORLA_URI_LIST_H

#include <glib.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* The local file names that a URI list names, in its order: "file:" URIs
 * on this host, with their %-escapes undone. Comment lines and every other
 * URI are left out. The list and its strings belong to the caller: free
 * them with vorla_uri_list_free_strings. */
VORLA_EXPORT GList *vorla_uri_list_extract_filenames(const gchar *uri_list);
VORLA_EXPORT void vorla_uri_list_free_strings(GList *list);

VORLA_END_DECLS

#endif
