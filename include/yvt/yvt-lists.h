/* Doubly linked lists of screen lines for the terminal emulator.
 *
 * The list header doubles as the two sentinel nodes: head/tail are the
 * start sentinel's next/prev and tail/tailpred the end sentinel's
 * next/prev. A walk stops at the first node whose next is NULL. */
#ifndef YVT_LISTS_H
#define YVT_LISTS_H

#include <stdint.h>

#include "yvt-export.h"

YVT_BEGIN_DECLS

/* One character cell: character in bits 0-15, background index in 16-20,
 * foreground index in 21-25, then concealed (26), reverse (27), blink (28),
 * underline (29) and bold (30). */
typedef uint32_t VtCell;

typedef struct _VtScreenLine VtScreenLine;

/* One line, allocated as one block of this header and its cells. */
struct _VtScreenLine {
  VtScreenLine *next;
  VtScreenLine *prev;
  int line;     /* row it was last drawn at, -1 when not known */
  int width;    /* number of cells */
  int modcount; /* changes since last drawn, 0 when clean */
  VtCell cells[];
};

typedef struct _VtLineList {
  VtScreenLine *head;
  VtScreenLine *tail; /* always NULL */
  VtScreenLine *tailpred;
} VtLineList;

YVT_EXPORT void vt_list_new(VtLineList *list);
YVT_EXPORT void vt_list_addhead(VtLineList *list, VtScreenLine *node);
YVT_EXPORT void vt_list_addtail(VtLineList *list, VtScreenLine *node);
YVT_EXPORT int vt_list_empty(VtLineList *list);
/* Unlink and return the first or last node; NULL when the list is empty. */
YVT_EXPORT VtScreenLine *vt_list_remhead(VtLineList *list);
YVT_EXPORT VtScreenLine *vt_list_remtail(VtLineList *list);
YVT_EXPORT void vt_list_remove(VtLineList *list, VtScreenLine *node);
/* Links node before where; where may be the end sentinel (appends). */
YVT_EXPORT void vt_list_insert(VtLineList *list, VtScreenLine *where, VtScreenLine *node);
/* Node n from the head (n = count yields the end sentinel, more yields
 * NULL), or for n < 0 from the tail (-1 the last node; NULL past the
 * first). */
YVT_EXPORT VtScreenLine *vt_list_index(VtLineList *list, int n);

YVT_END_DECLS

#endif
