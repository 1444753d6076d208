// Moving a link of a list after another, in place.

#include "vorla-list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The list's elements in order, checked against its back links.
std::string order(GList *list) {
  std::string s;
  GList *prev = nullptr;
  for (GList *l = list; l; prev = l, l = l->next) {
    EXPECT_EQ(l->prev, prev) << "back link of " << static_cast<char *>(l->data);
    s += static_cast<char *>(l->data);
  }
  return s;
}

TEST(ListMoveAfter, MovesTheLinkItselfToFollowTheOther) {
  struct Case {
    int link, after;  // indexes into "abcd"; after -1 for the front
    const char *expected;
  };
  const Case cases[] = {
      {0, 2, "bcad"},  {3, -1, "dabc"}, {1, 3, "acdb"}, {2, 0, "acbd"},
      {0, -1, "abcd"}, {2, 1, "abcd"},  {1, 1, "abcd"}, {3, 2, "abcd"},
  };
  static char names[][2] = {"a", "b", "c", "d"};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    GList *list = nullptr;
    for (auto &n : names) list = g_list_append(list, n);
    GList *link = g_list_nth(list, c.link);
    GList *after = c.after < 0 ? nullptr : g_list_nth(list, c.after);
    list = vorla::list_move_after(list, link, after);
    EXPECT_EQ(order(list), c.expected);
    EXPECT_EQ(g_list_find(list, names[c.link]), link);  // the same link, not a copy
    g_list_free(list);
  }
}

}  // namespace
