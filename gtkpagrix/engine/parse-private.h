/* The parser's working record and its element stack. The exported
 * parser calls take a Parser, but only the parser itself (and its tests)
 * look inside one, so the record stays out of the installed headers. */
#ifndef PAGRIX_PARSE_PRIVATE_H
#define PAGRIX_PARSE_PRIVATE_H

#include "pagrix-parse.h"

PAGRIX_BEGIN_DECLS

/* Element stack entry. */
typedef struct _PagrixParserState {
  int id;
  struct _PagrixParserState *next; /* the entry below */
} PagrixParserState;

/* The working record of one parse. */
struct _Parser {
  char *source;                   /* private copy of the text being parsed */
  int len;                        /* its length in bytes */
  int line;                       /* current input line, from 1 */
  int num_elements;               /* elements stored, from 1 */
  int num_text;                   /* text objects stored */
  PagrixObject *head;             /* sentinel text object without text */
  PagrixObject *current;          /* last object */
  PagrixParserState state_base;   /* bottom of the element stack, id 0 */
  PagrixParserState *state_stack; /* top of the element stack */
  int cstart, cend;               /* offsets of the tag being handled */
  guint8 strict_checking;
  guint8 have_body;
  guint8 bad_html_warnings;
  guint8 unbalanced;        /* elements were left open at the end */
  guint8 conforming;        /* no structural warning, nothing refused */
  guint8 allow_stray_rules; /* hr outside a flow container is accepted */
  GtkWidget *widget;        /* named in the warnings */
  const PagrixParserSettings *settings;
  void *priv; /* scanner bookkeeping that keeps it linear */
};

PAGRIX_END_DECLS

#endif
