// GList operations that GLib lacks: moving a link of a list, in place, so
// that the element keeps its link (and whoever holds the link keeps it).
#ifndef VORLA_LIST_H
#define VORLA_LIST_H

#include <glib.h>

namespace vorla {

// Moves link, one of list's links, to follow after (another of its links,
// or NULL for the front) and returns the list's new head. Nothing moves
// when after is link itself.
inline GList *list_move_after(GList *list, GList *link, GList *after) {
  if (link == after) return list;
  list = g_list_remove_link(list, link);
  if (!after) return g_list_concat(link, list);
  link->prev = after;
  link->next = after->next;
  if (after->next) after->next->prev = link;
  after->next = link;
  return list;
}

}  // namespace vorla

#endif
