/* Paper sizes and units of length.
 *
 * A paper is a named size with four margins, all in points (1/72 inch);
 * a unit converts between points and a length users type (millimetres,
 * inches, ...). Papers and units are records of the library that live as
 * long as the process; names are matched without regard to case, so the
 * lower-case names of the system's paper files ("a4", "letter") find the
 * papers listed as "A4" and "Letter". */
#ifndef VORLA_PAPER_H
#define VORLA_PAPER_H

#include <glib.h>
#include "vorla-export.h"

VORLA_BEGIN_DECLS

typedef struct _VorlaPaper VorlaPaper;
typedef struct _VorlaUnit VorlaUnit;

/* The names of every paper, in the library's order; the list and its
 * strings belong to the library. */
VORLA_EXPORT GList *vorla_paper_name_list(void);
/* The system's paper, or NULL when nothing names a known paper. Looked up,
 * in turn, in $PAPERCONF (a paper name, or a file that holds one), in
 * $PAPERSIZE (a file that holds a paper name, or a name), in the system
 * files /etc/paperconf and /etc/papersize, and last the built-in "A4". A
 * file holds its name as the first word that is not in a "#" comment
 * line. The name is the library's own spelling (owned by the library). */
VORLA_EXPORT const gchar *vorla_paper_default_name(void);
VORLA_EXPORT const VorlaPaper *vorla_paper_find_by_name(const gchar *name);
/* The paper of this width and height (points, portrait as listed) within
 * a twentieth of an inch each, or NULL. */
VORLA_EXPORT const VorlaPaper *vorla_paper_find_by_size(gdouble width, gdouble height);
VORLA_EXPORT const gchar *vorla_paper_get_name(const VorlaPaper *paper);
VORLA_EXPORT gdouble vorla_paper_width(const VorlaPaper *paper);
VORLA_EXPORT gdouble vorla_paper_height(const VorlaPaper *paper);
VORLA_EXPORT gdouble vorla_paper_left_margin(const VorlaPaper *paper);
VORLA_EXPORT gdouble vorla_paper_right_margin(const VorlaPaper *paper);
VORLA_EXPORT gdouble vorla_paper_top_margin(const VorlaPaper *paper);
VORLA_EXPORT gdouble vorla_paper_bottom_margin(const VorlaPaper *paper);

/* The names of every unit; the list and its strings belong to the
 * library. */
VORLA_EXPORT GList *vorla_unit_name_list(void);
VORLA_EXPORT const VorlaUnit *vorla_unit_find_by_name(const gchar *name);
VORLA_EXPORT gdouble vorla_paper_points_to_unit(const VorlaUnit *unit, gdouble points);
VORLA_EXPORT gdouble vorla_paper_unit_to_points(const VorlaUnit *unit, gdouble value);

VORLA_END_DECLS

#endif
