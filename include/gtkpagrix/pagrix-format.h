/* The formatted document of the HTML widget: the list of elements, each
 * with its text already cut into words with their fonts, colours and
 * underline styles, the anchor records and the table records that layout
 * and painting walk. The formatter makes them from the parser objects. */
#ifndef PAGRIX_FORMAT_H
#define PAGRIX_FORMAT_H

#include <gtk/gtk.h>

#include "gtk-pagrix.h"
#include "pagrix-fonts.h"
#include "pagrix-export.h"

PAGRIX_BEGIN_DECLS

/* Element types. */
enum {
  PAGRIX_OBJ_NONE = 0,
  PAGRIX_OBJ_TEXT = 1,
  PAGRIX_OBJ_PRE_TEXT = 2,
  PAGRIX_OBJ_BULLET = 3,
  PAGRIX_OBJ_HRULE = 4,
  PAGRIX_OBJ_TABLE = 5,
  PAGRIX_OBJ_TABLE_FRAME = 6,
  PAGRIX_OBJ_BLOCK = 10
};

/* An element's text_data bits. */
enum {
  PAGRIX_TEXT_SPACE_NONE = 0x01,
  PAGRIX_TEXT_SPACE_LEADING = 0x02,
  PAGRIX_TEXT_SPACE_TRAILING = 0x04,
  PAGRIX_TEXT_ANCHOR = 0x08,
  PAGRIX_TEXT_ANCHOR_INTERN = 0x10,
  PAGRIX_TEXT_IMAGE = 0x20,
  PAGRIX_TEXT_FORM = 0x40,
  PAGRIX_TEXT_BREAK = 0x80
};

/* Word types. */
enum { PAGRIX_WORD_TEXT = 1, PAGRIX_WORD_IMAGE = 7, PAGRIX_WORD_FORM = 8, PAGRIX_WORD_BREAK = 10 };

/* A word's line_data bits (underline and strike-out). */
enum {
  PAGRIX_LINE_SOLID = 0x02,
  PAGRIX_LINE_DASHED = 0x04,
  PAGRIX_LINE_SINGLE = 0x08,
  PAGRIX_LINE_DOUBLE = 0x10,
  PAGRIX_LINE_STRIKE = 0x20,
  PAGRIX_LINE_UNDER = 0x40
};

/* A word's spacing bits (outside preformatted text). */
enum { PAGRIX_SPACE_NONE = 0x01, PAGRIX_SPACE_BEFORE = 0x02, PAGRIX_SPACE_AFTER = 0x04 };

/* List marker codes. */
enum {
  PAGRIX_MARKER_NONE = 0,
  PAGRIX_MARKER_ARABIC = 10,
  PAGRIX_MARKER_ALPHA_LOWER = 11,
  PAGRIX_MARKER_ALPHA_UPPER = 12,
  PAGRIX_MARKER_ROMAN_LOWER = 13,
  PAGRIX_MARKER_ROMAN_UPPER = 14,
  PAGRIX_MARKER_DISC = 15,
  PAGRIX_MARKER_SQUARE = 16,
  PAGRIX_MARKER_CIRCLE = 17
};

/* Location types (PagrixGetURLType). */
enum {
  PAGRIX_URL_UNKNOWN,
  PAGRIX_URL_NAMED,
  PAGRIX_URL_JUMP,     /* "#name" */
  PAGRIX_URL_RELATIVE, /* no scheme */
  PAGRIX_URL_FILE,
  PAGRIX_URL_FTP,
  PAGRIX_URL_HTTP,
  PAGRIX_URL_SECURE_HTTP,
  PAGRIX_URL_GOPHER,
  PAGRIX_URL_WAIS,
  PAGRIX_URL_NEWS,
  PAGRIX_URL_TELNET,
  PAGRIX_URL_MAILTO,
  PAGRIX_URL_EXEC,
  PAGRIX_URL_PIPE,
  PAGRIX_URL_ABOUT,
  PAGRIX_URL_INFO,
  PAGRIX_URL_MAN,
  PAGRIX_URL_FORM_IMAGE
};

typedef struct _PagrixAnchor {
  int url_type;
  char *name;
  char *href; /* an empty text when absent */
  char *target;
  char *rel;
  char *rev;
  char *title;
  struct _PagrixElementEvents *events;
  int line;
  int visited;
  struct _PagrixAnchor *next;
} PagrixAnchor;

typedef struct _PagrixLayoutWord {
  int x, y;
  guint16 width, height;
  int line;
  int type;
  char *word; /* not NUL-terminated inside a shared block */
  int len;
  PagrixFont *font;
  guint8 line_data;
  guint8 spacing;
  struct _PagrixWidgetImage *image;
  struct _PagrixFormComponent *form;
  struct _PagrixLayoutWord *base;
  struct _PagrixLayoutWord *self;
  struct _PagrixObjectElement *owner;
} PagrixLayoutWord;

typedef struct _PagrixObjectElement {
  int x, y;
  guint16 width, height;
  int line;
  int named_anchor;
  int object_type;
  char *text;
  guint8 text_data;
  int len;
  int y_offset;
  int x_offset;
  PagrixObject *object;
  PagrixAnchor *anchor;
  PagrixLayoutWord *words;
  struct _PagrixTable *table;
  int n_words;
  guint8 anchor_state;
  int halign;
  int vertical_space;
  guint16 indent;
  int marker;
  int list_number;
  PagrixFont *font;
  guint32 fg, bg;
  struct _PagrixObjectElement *next;
  struct _PagrixObjectElement *prev;
} PagrixObjectElement;

typedef struct _PagrixTableProperties {
  int border;
  int halign;
  int valign;
  guint32 bg;
  struct _PagrixWidgetImage *bg_image;
  int framing;
  int ruling;
  guint8 nowrap;
} PagrixTableProperties;

struct _PagrixTableRow;

typedef struct _PagrixTableCell {
  guint8 header;
  int width;
  int height;
  int rowspan;
  int colspan;
  PagrixTableProperties *properties;
  PagrixObjectElement *start;
  PagrixObjectElement *end;
  PagrixObjectElement *owner;
  struct _PagrixTableRow *parent;
} PagrixTableCell;

typedef struct _PagrixTableRow {
  PagrixTableCell *cells;
  int ncells;
  int lastcell;
  PagrixTableProperties *properties;
  PagrixObjectElement *start;
  PagrixObjectElement *end;
  PagrixObjectElement *owner;
  struct _PagrixTable *parent;
} PagrixTableRow;

typedef struct _PagrixTable {
  int width;
  int hmargin;
  int vmargin;
  int hpadding;
  int vpadding;
  int ncols;
  PagrixTableProperties *properties;
  PagrixTableRow *caption;
  PagrixTableRow *rows;
  int nrows;
  int lastrow;
  struct _PagrixTable *parent;
  struct _PagrixTable *children;
  int nchildren;
  int lastchild;
  PagrixObjectElement *start;
  PagrixObjectElement *end;
  PagrixObjectElement *owner;
  struct _PagrixTable *next;
} PagrixTable;

/* Formats html's parser objects into its formatted list, freeing the
 * lists of old first (the widget passes itself twice). */
PAGRIX_EXPORT PagrixObjectElement *_PagrixFormatObjects(GtkPagrix *old, GtkPagrix *html);
/* A new anchor record appended to the widget's anchor list, or NULL when
 * the object has no attributes. */
PAGRIX_EXPORT PagrixAnchor *_PagrixNewAnchor(GtkPagrix *html, PagrixObject *object);
PAGRIX_EXPORT int PagrixGetURLType(const char *href);

PAGRIX_END_DECLS

#endif
