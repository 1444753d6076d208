// GList operations that GLib lacks: moving a link of a list, in place, so
// that the element keeps its link (and whoever holds the link keeps it),
// and appending after a last link already known, without a walk to it.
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

// Puts data in a new link after last, the last link of *list, or as the
// list's only link when last is NULL (the list is then empty); the new
// link.
inline GList *list_append_after(GList **list, GList *last, gpointer data) {
  GList *link = g_list_alloc();
  link->data = data;
  if (last) {
    link->prev = last;
    last->next = link;
  } else {
    *list = g_list_concat(*list, link);
  }
  return link;
}

}  // namespace vorla

#endif
