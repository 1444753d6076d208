// The line lists. The list header holds both sentinels: a cast of &head
// is the start node (its prev, the tail field, is NULL) and a cast of
// &tail the end node (its next, the tail field, is NULL).
#include "yvt-lists.h"

#include "vorla-check.h"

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
