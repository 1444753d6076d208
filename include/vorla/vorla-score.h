/* Score tables: the best results of a game, per level, kept in the
 * configuration store.
 *
 * The table of a game at a level lives in the section "/Scores/<game>"
 * (no level) or "/Scores/<game>.<level>" of the store, best entry first:
 *
 *   [editor.hard]
 *   Count=2
 *   Name0=alice
 *   Score0=98.5
 *   Time0=981203682     (seconds since the epoch)
 *   Name1=bob
 *   ...
 *
 * Game and level names may not contain "/", "=", "[", "]" or line breaks. */
#ifndef VORLA_SCORE_H
#define VORLA_SCORE_H

#include <glib.h>
#include <time.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

/* The number of entries of the table of app_name at level (NULL: the
 * game's only table). With entries, *names is a NULL-terminated array
 * (freed with g_strfreev), *scores and *scoretimes arrays of as many
 * values (freed with g_free); without any, all three are NULL. */
VORLA_EXPORT gint vorla_score_get_table(const gchar *app_name, const gchar *level, gchar ***names,
                                        gfloat **scores, time_t **scoretimes);

VORLA_END_DECLS

#endif
