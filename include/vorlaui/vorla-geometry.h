/* X-style geometry strings: WIDTHxHEIGHT+X+Y, each part optional. */
#ifndef VORLA_GEOMETRY_H
#define VORLA_GEOMETRY_H

#include <gtk/gtk.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* Reads a geometry string. Every result starts as -1 and stays so when the
 * string does not give it; an offset from the right or bottom ("-") is
 * turned into a position from the left or top of the screen. FALSE when
 * the string is NULL, empty or malformed (results read before the fault
 * stay set). */
VORLA_EXPORT gboolean vorla_parse_geometry(const gchar *geometry, gint *xpos, gint *ypos,
                                           gint *width, gint *height);
/* The window's size and the root position of its frame as "WxH+X+Y";
 * caller frees with g_free. */
VORLA_EXPORT gchar *vorla_geometry_string(GdkWindow *window);

VORLA_END_DECLS

#endif
