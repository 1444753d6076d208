/* The HTML parser of the widget library: the element table, the parser
 * objects and working record, the parser with its repair rules, and the
 * regeneration of HTML text from an object list.
 *
 * The parser reads its few settings from a PagrixParserSettings record and
 * reports each pass through a callback, so it runs without a widget and
 * without a display; the widget fills the record from its own settings. */
#ifndef PAGRIX_PARSE_H
#define PAGRIX_PARSE_H

#include <gtk/gtk.h>

#include "pagrix-export.h"

PAGRIX_BEGIN_DECLS

/* Element ids: indexes into HTML_TOKENS. */
typedef enum {
  PAGRIX_TAG_DOCTYPE,
  PAGRIX_TAG_A,
  PAGRIX_TAG_ADDRESS,
  PAGRIX_TAG_APPLET,
  PAGRIX_TAG_AREA,
  PAGRIX_TAG_B,
  PAGRIX_TAG_BASE,
  PAGRIX_TAG_BASEFONT,
  PAGRIX_TAG_BIG,
  PAGRIX_TAG_BLOCKQUOTE,
  PAGRIX_TAG_BODY,
  PAGRIX_TAG_BR,
  PAGRIX_TAG_CAPTION,
  PAGRIX_TAG_CENTER,
  PAGRIX_TAG_CITE,
  PAGRIX_TAG_CODE,
  PAGRIX_TAG_DD,
  PAGRIX_TAG_DFN,
  PAGRIX_TAG_DIR,
  PAGRIX_TAG_DIV,
  PAGRIX_TAG_DL,
  PAGRIX_TAG_DT,
  PAGRIX_TAG_EM,
  PAGRIX_TAG_FONT,
  PAGRIX_TAG_FORM,
  PAGRIX_TAG_FRAME,
  PAGRIX_TAG_FRAMESET,
  PAGRIX_TAG_H1,
  PAGRIX_TAG_H2,
  PAGRIX_TAG_H3,
  PAGRIX_TAG_H4,
  PAGRIX_TAG_H5,
  PAGRIX_TAG_H6,
  PAGRIX_TAG_HEAD,
  PAGRIX_TAG_HR,
  PAGRIX_TAG_HTML,
  PAGRIX_TAG_I,
  PAGRIX_TAG_IMG,
  PAGRIX_TAG_INPUT,
  PAGRIX_TAG_ISINDEX,
  PAGRIX_TAG_KBD,
  PAGRIX_TAG_LI,
  PAGRIX_TAG_LINK,
  PAGRIX_TAG_MAP,
  PAGRIX_TAG_MENU,
  PAGRIX_TAG_META,
  PAGRIX_TAG_NOFRAMES,
  PAGRIX_TAG_OL,
  PAGRIX_TAG_OPTION,
  PAGRIX_TAG_P,
  PAGRIX_TAG_PARAM,
  PAGRIX_TAG_PRE,
  PAGRIX_TAG_SAMP,
  PAGRIX_TAG_SCRIPT,
  PAGRIX_TAG_SELECT,
  PAGRIX_TAG_SMALL,
  PAGRIX_TAG_STRIKE,
  PAGRIX_TAG_STRONG,
  PAGRIX_TAG_STYLE,
  PAGRIX_TAG_SUB,
  PAGRIX_TAG_SUP,
  PAGRIX_TAG_TAB,
  PAGRIX_TAG_TABLE,
  PAGRIX_TAG_TD,
  PAGRIX_TAG_TEXTAREA,
  PAGRIX_TAG_TH,
  PAGRIX_TAG_TITLE,
  PAGRIX_TAG_TR,
  PAGRIX_TAG_TT,
  PAGRIX_TAG_U,
  PAGRIX_TAG_UL,
  PAGRIX_TAG_VAR,
  /* Text objects; also the answer "allowed" of the occurrence check. */
  PAGRIX_TAG_TEXT
} PagrixElementId;

#define PAGRIX_NUM_TOKENS 73

/* The element names, lower case, indexed by element id; ids 0 to 71 are in
 * byte order. */
extern PAGRIX_EXPORT const char *const HTML_TOKENS[PAGRIX_NUM_TOKENS];

/* Warning mask bits (the widget's bad-HTML warning setting). */
enum {
  PAGRIX_WARN_UNKNOWN_ELEMENT = 0x01,
  PAGRIX_WARN_TERRIBLE = 0x02,
  PAGRIX_WARN_NEW_BLOCK = 0x04,
  PAGRIX_WARN_NEVER_OPENED = 0x08,
  PAGRIX_WARN_UNBALANCED_TERMINATOR = 0x10,
  PAGRIX_WARN_IMPROPERLY_NESTED = 0x20,
  PAGRIX_WARN_VIOLATION = 0x40
};

/* One start tag, end tag or run of text; owned by the list it is in. */
typedef struct _PagrixObject {
  int id;            /* element id; PAGRIX_TAG_TEXT for text */
  char *element;     /* name (lower case) or the text; owns the block */
  char *attributes;  /* raw attribute text inside the element block, or NULL */
  guint8 is_end;     /* 1 for an end tag */
  guint8 terminated; /* 1 for an element that has an end tag */
  int line;          /* input line, from 1 */
  struct _PagrixObject *next;
  struct _PagrixObject *prev;
} PagrixObject;

/* The "document" callback record, filled after every parser pass. */
typedef struct {
  int reason;        /* PAGRIX_DOCUMENT_REASON */
  GdkEvent *event;   /* always NULL */
  guint8 conforming; /* no structural warnings and nothing refused */
  guint8 verified;   /* no elements were left open at the end of the input */
  guint8 balanced;   /* the object list nests properly */
  guint8 terminated; /* always 0 */
  int pass_level;    /* 0 for the first pass */
  guint8 redo;       /* preset to !balanced; the handler may change it */
} PagrixDocumentCallbackInfo;

#define PAGRIX_DOCUMENT_REASON 0x4001

/* Called after every pass with the pass's object list (still owned by the
 * parser) and the record; setting info->redo asks for another pass. */
typedef void (*PagrixDocumentProc)(PagrixObject *objects, PagrixDocumentCallbackInfo *info,
                                   gpointer data);

/* What the parser reads of the widget. */
typedef struct _PagrixParserSettings {
  const char *mime_type; /* "text/html", "text/html-perfect", "text/plain", "image/..." */
  guint8 strict_checking;
  guint8 bad_html_warnings;         /* warning mask */
  guint8 string_direction;          /* non-zero left to right */
  guint8 is_html;                   /* set by the parser: 1 for the two HTML types */
  GtkWidget *widget;                /* named in warnings, or NULL */
  PagrixDocumentProc document_proc; /* NULL: no "document" handler */
  gpointer document_data;
} PagrixParserSettings;

/* The working record of one parse: its fields belong to the parser. */
typedef struct _Parser Parser;

/* Fills a settings record with the widget's defaults: "text/html", no
 * strict checking, warning mask 1, left to right, no widget, no handler. */
PAGRIX_EXPORT void _PagrixParserSettingsInit(PagrixParserSettings *settings);

/* Element table and parser objects. */
PAGRIX_EXPORT int _ParserTokenToId(Parser *parser, const char *token, gboolean warn);
PAGRIX_EXPORT gboolean _ParserIsElementTerminated(int id);
PAGRIX_EXPORT gboolean _ParserIsBodyElement(int id);
PAGRIX_EXPORT void _ParserPushState(Parser *parser, int id);
PAGRIX_EXPORT int _ParserPopState(Parser *parser);
PAGRIX_EXPORT gboolean _ParserOnStack(Parser *parser, int id);
PAGRIX_EXPORT void _ParserClearStack(Parser *parser);
/* PAGRIX_TAG_TEXT (allowed), -1 (refused) or the id of an element to insert. */
PAGRIX_EXPORT int _ParserCheckElementOccurance(Parser *parser, int current, int state);
PAGRIX_EXPORT gboolean _ParserCheckElementContent(Parser *parser, int current, int state);
/* element is a block the object takes over; attributes points into it. */
PAGRIX_EXPORT PagrixObject *_ParserNewObject(Parser *parser, int id, char *element,
                                             char *attributes, gboolean is_end,
                                             gboolean terminated);
/* settings may be NULL: the defaults apply. */
PAGRIX_EXPORT Parser *_ParserCreate(const PagrixParserSettings *settings);
PAGRIX_EXPORT void _ParserDelete(Parser *parser);
PAGRIX_EXPORT void _PagrixFreeObjects(PagrixObject *objects);

/* The operations of the parser modes. */
PAGRIX_EXPORT char *_ParserStoreElement(Parser *parser, char *start, char *end);
PAGRIX_EXPORT int _ParserVerify(Parser *parser, int id, gboolean is_end);
PAGRIX_EXPORT void _ParserInsertElement(Parser *parser, const char *element, int new_id,
                                        gboolean is_end);
PAGRIX_EXPORT gboolean _ParserTerminateElement(Parser *parser, const char *element, int current,
                                               int expect);
PAGRIX_EXPORT void _ParserStoreTextElement(Parser *parser, char *start, char *end);
PAGRIX_EXPORT void _ParserStoreTextElementRtoL(Parser *parser, char *start, char *end);
PAGRIX_EXPORT void _ParserCopyElement(Parser *parser, PagrixObject *src, gboolean is_end);
PAGRIX_EXPORT char *_ParserCutComment(Parser *parser, char *start);
/* First object that breaks the nesting, or NULL. */
PAGRIX_EXPORT PagrixObject *_ParserVerifyVerification(PagrixObject *objects);

/* Parses text into a new object list (NULL for empty text or an unknown
 * mime type), freeing old_list first; runs repair passes as described for
 * the "document" callback. The list belongs to the caller
 * (_PagrixFreeObjects). */
PAGRIX_EXPORT PagrixObject *_PagrixParseWithSettings(PagrixParserSettings *settings,
                                                     PagrixObject *old_list, const char *text);

/* The list rebuilt as HTML text, or NULL for a NULL list; caller frees. */
PAGRIX_EXPORT char *_PagrixTextGetString(PagrixObject *objects);
/* The longest text line of the list in pixels (7 per column, 80 columns
 * when there is no text), at most three quarters of screen_width. */
PAGRIX_EXPORT guint16 _PagrixObjectsMaxLineLength(PagrixObject *objects, int screen_width);

PAGRIX_END_DECLS

#endif
