// The line lists: sentinels built into the header, lookups by index.
#include <gtest/gtest.h>
#include <glib.h>

#include <vector>

#include "yvt-lists.h"

namespace {

// Checks a linked list of lines whose end sentinel lies inside the list header, so lookups and
// inserts can hand that sentinel around like a node. Each test starts with three heap nodes
// numbered 0 to 2. The teardown frees what is still linked, so a test that takes a node out has to
// link it again.
class LineList : public ::testing::Test {
 protected:
  void SetUp() override {
    vt_list_new(&list_);
    for (int i = 0; i < 3; i++) {
      nodes_[i] = static_cast<VtScreenLine *>(g_malloc0(sizeof(VtScreenLine)));
      nodes_[i]->line = i;
      vt_list_addtail(&list_, nodes_[i]);
    }
  }
  void TearDown() override {
    while (VtScreenLine *l = vt_list_remhead(&list_)) g_free(l);
  }
  std::vector<int> order() {
    std::vector<int> out;
    // The end sentinel is known by its null next, so the walk stops there and an empty list gives
    // no numbers.
    for (VtScreenLine *l = list_.head; l->next; l = l->next) out.push_back(l->line);
    return out;
  }
  VtScreenLine *end_sentinel() { return reinterpret_cast<VtScreenLine *>(&list_.tail); }

  VtLineList list_;
  VtScreenLine *nodes_[3];
};

TEST_F(LineList, IndexCountsFromHeadAndTail) {
  struct {
    int n;
    int expected;  // node number, 3 the end sentinel, -1 NULL
  } cases[] = {{0, 0}, {2, 2}, {3, 3}, {4, -1}, {100, -1}, {-1, 2}, {-3, 0}, {-4, -1}};
  // From 0 up the index counts from the head, and the length itself, 3, gives the end sentinel; -1
  // is the last node and -3 the first. One step further either way is null.
  for (const auto &c : cases) {
    VtScreenLine *got = vt_list_index(&list_, c.n);
    VtScreenLine *want = c.expected == 3  ? end_sentinel()
                         : c.expected < 0 ? nullptr
                                          : nodes_[c.expected];
    EXPECT_EQ(got, want) << c.n;
  }
  EXPECT_EQ(end_sentinel()->next, nullptr);
}

TEST_F(LineList, InsertBeforeEndSentinelAppends) {
  VtScreenLine *extra = static_cast<VtScreenLine *>(g_malloc0(sizeof(VtScreenLine)));
  extra->line = 9;
  // Once linked, the extra node is freed by the teardown with the others.
  vt_list_insert(&list_, vt_list_index(&list_, 3), extra);
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 9}));
  EXPECT_EQ(vt_list_index(&list_, -1), extra);
}

TEST_F(LineList, RemoveAndRelink) {
  vt_list_remove(&list_, nodes_[1]);
  EXPECT_EQ(order(), (std::vector<int>{0, 2}));
  vt_list_addhead(&list_, nodes_[1]);
  EXPECT_EQ(order(), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(vt_list_remtail(&list_), nodes_[2]);
  // The new node goes in front of the given one: 1, 0 becomes 1, 2, 0.
  vt_list_insert(&list_, nodes_[0], nodes_[2]);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 0}));
}

TEST(LineListEmpty, HasOnlySentinels) {
  VtLineList list;
  vt_list_new(&list);
  EXPECT_TRUE(vt_list_empty(&list));
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(vt_list_remhead(&list), nullptr);
  EXPECT_EQ(vt_list_remtail(&list), nullptr);
  EXPECT_EQ(vt_list_index(&list, 0), reinterpret_cast<VtScreenLine *>(&list.tail));
  EXPECT_EQ(vt_list_index(&list, 1), nullptr);
  EXPECT_EQ(vt_list_index(&list, -1), nullptr);
  // This node is on the stack, so it is taken off again and never freed.
  VtScreenLine node = {};
  vt_list_addhead(&list, &node);
  EXPECT_FALSE(vt_list_empty(&list));
  EXPECT_EQ(vt_list_remtail(&list), &node);
  EXPECT_TRUE(vt_list_empty(&list));
}

}  // namespace
