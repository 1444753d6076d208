// The line lists. The list header holds both sentinels: a cast of &head
// is the start node (its prev, the tail field, is NULL) and a cast of
// &tail the end node (its next, the tail field, is NULL).
#include "yvt-lists.h"

#include <string.h>

#include <algorithm>

#include "vorla-check.h"
#include "vt-internal.h"

static VtScreenLine *start_node(VtLineList *list) {
  return reinterpret_cast<VtScreenLine *>(&list->head);
}

static VtScreenLine *end_node(VtLineList *list) {
  return reinterpret_cast<VtScreenLine *>(&list->tail);
}

void vt_list_new(VtLineList *list) {
  vorla_return_if_fail(list != NULL);
  list->head = end_node(list);
  list->tail = NULL;
  list->tailpred = start_node(list);
}

void vt_list_addhead(VtLineList *list, VtScreenLine *node) {
  vorla_return_if_fail(list != NULL && node != NULL);
  node->next = list->head;
  node->prev = start_node(list);
  list->head->prev = node;
  list->head = node;
}

void vt_list_addtail(VtLineList *list, VtScreenLine *node) {
  vorla_return_if_fail(list != NULL && node != NULL);
  node->next = end_node(list);
  node->prev = list->tailpred;
  list->tailpred->next = node;
  list->tailpred = node;
}

int vt_list_empty(VtLineList *list) {
  vorla_return_val_if_fail(list != NULL, 1);
  return list->head->next == NULL;
}

void vt_list_remove(VtLineList *list, VtScreenLine *node) {
  vorla_return_if_fail(list != NULL && node != NULL && node->next != NULL && node->prev != NULL);
  node->prev->next = node->next;
  node->next->prev = node->prev;
}

VtScreenLine *vt_list_remhead(VtLineList *list) {
  vorla_return_val_if_fail(list != NULL, NULL);
  VtScreenLine *node = list->head;
  if (node->next == NULL) return NULL;
  vt_list_remove(list, node);
  return node;
}

VtScreenLine *vt_list_remtail(VtLineList *list) {
  vorla_return_val_if_fail(list != NULL, NULL);
  VtScreenLine *node = list->tailpred;
  if (node->prev == NULL) return NULL;
  vt_list_remove(list, node);
  return node;
}

void vt_list_insert(VtLineList *list, VtScreenLine *where, VtScreenLine *node) {
  vorla_return_if_fail(list != NULL && where != NULL && node != NULL && where->prev != NULL);
  node->next = where;
  node->prev = where->prev;
  where->prev->next = node;
  where->prev = node;
}

VtScreenLine *vt_list_index(VtLineList *list, int n) {
  vorla_return_val_if_fail(list != NULL, NULL);
  if (n >= 0) {
    VtScreenLine *node = list->head;
    for (; n > 0; n--) {
      if (node->next == NULL) return NULL;
      node = node->next;
    }
    return node;
  }
  VtScreenLine *node = list->tailpred;
  for (;;) {
    if (node->prev == NULL) return NULL;
    if (n == -1) return node;
    node = node->prev;
    n++;
  }
}

namespace {

// Relinks the list for a turn of rows [first, last] up by shift, 0 < shift
// < the number of rows: the block of the first shift rows moves below the
// last.
void relink_turn(VtScreenLine **rows, int first, int last, int shift) {
  VtScreenLine *block_first = rows[first], *block_last = rows[first + shift - 1];
  VtScreenLine *above = block_first->prev, *below = rows[last]->next;
  VtScreenLine *new_first = rows[first + shift];
  above->next = new_first;
  new_first->prev = above;
  rows[last]->next = block_first;
  block_first->prev = rows[last];
  block_last->next = below;
  below->prev = block_last;
}

// The shift of a turn of n rows as a turn up by 0 to n-1 rows.
int upward_shift(int shift, int n) {
  if (shift >= 0 && shift < n) return shift;
  shift %= n;
  return shift < 0 ? shift + n : shift;
}

}  // namespace

void vt_turn_rows(VtScreenLine **rows, int first, int last, int shift) {
  int n = last - first + 1;
  if (n <= 1) return;
  shift = upward_shift(shift, n);
  if (shift == 0) return;
  relink_turn(rows, first, last, shift);
  // A turn by one row, as of a line feed or a reverse index, moves the
  // others with one memmove.
  size_t others = sizeof(VtScreenLine *) * static_cast<size_t>(n - 1);
  if (shift == 1) {
    VtScreenLine *wrapped = rows[first];
    memmove(rows + first, rows + first + 1, others);
    rows[last] = wrapped;
  } else if (shift == n - 1) {
    VtScreenLine *wrapped = rows[last];
    memmove(rows + first + 1, rows + first, others);
    rows[first] = wrapped;
  } else {
    std::rotate(rows + first, rows + first + shift, rows + last + 1);
  }
}

void vt_turn_screen_rows(VtTerminalState *vt, int first, int last, int shift) {
  int n = last - first + 1;
  if (n <= 1) return;
  shift = upward_shift(shift, n);
  if (shift == 0) return;
  if (first > 0 || last < vt->height - 1) {
    vt_turn_rows(vt_rows(vt), first, last, shift);
    return;
  }
  relink_turn(vt_rows(vt), first, last, shift);
  // The whole screen: the window slides by the smaller way round, the
  // rows that wrap copied to its other end.
  _VtRowIndex *index = vt->rows;
  size_t rows = static_cast<size_t>(n);
  bool up = shift <= n - shift;
  size_t moved = static_cast<size_t>(up ? shift : n - shift);
  if (up ? index->base + rows + moved > index->slots.size() : index->base < moved) {
    size_t middle = (index->slots.size() - rows) / 2;
    memmove(&index->slots[middle], &index->slots[index->base], rows * sizeof(VtScreenLine *));
    index->base = middle;
  }
  VtScreenLine **slots = index->slots.data();
  if (up) {
    for (size_t i = 0; i < moved; i++) slots[index->base + rows + i] = slots[index->base + i];
    index->base += moved;
  } else {
    for (size_t i = 0; i < moved; i++)
      slots[index->base - moved + i] = slots[index->base + rows - moved + i];
    index->base -= moved;
  }
}
