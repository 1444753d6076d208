/* HTML 4 event attributes of the HTML widget. The widget runs no scripts:
 * the text of each event attribute ("onclick" and the others) goes to the
 * application's event procedure, whose handle for it is kept in the
 * document's event database and reported back through "html_event" when
 * the event happens and when the document is discarded. Nothing is
 * collected unless an event procedure is set and a handler is connected
 * to "html_event". */
#ifndef PAGRIX_EVENTS_H
#define PAGRIX_EVENTS_H

#include <gtk/gtk.h>

#include "gtk-pagrix.h"
#include "pagrix-export.h"

PAGRIX_BEGIN_DECLS

/* Event types: indexes into EVENT_NAMES. 0 and 1 are body events, 2 to 7
 * form events, 8 to 17 core events. */
enum {
  PAGRIX_EVENT_ONLOAD,
  PAGRIX_EVENT_ONUNLOAD,
  PAGRIX_EVENT_ONSUBMIT,
  PAGRIX_EVENT_ONRESET,
  PAGRIX_EVENT_ONFOCUS,
  PAGRIX_EVENT_ONBLUR,
  PAGRIX_EVENT_ONSELECT,
  PAGRIX_EVENT_ONCHANGE,
  PAGRIX_EVENT_ONCLICK,
  PAGRIX_EVENT_ONDBLCLICK,
  PAGRIX_EVENT_ONMOUSEDOWN,
  PAGRIX_EVENT_ONMOUSEUP,
  PAGRIX_EVENT_ONMOUSEOVER,
  PAGRIX_EVENT_ONMOUSEMOVE,
  PAGRIX_EVENT_ONMOUSEOUT,
  PAGRIX_EVENT_ONKEYPRESS,
  PAGRIX_EVENT_ONKEYDOWN,
  PAGRIX_EVENT_ONKEYUP,
  PAGRIX_EVENT_COUNT
};

/* The attribute name of each event type. */
extern PAGRIX_EXPORT const char *const EVENT_NAMES[PAGRIX_EVENT_COUNT];

/* One entry of the event database (the widget's events, nevents). */
typedef struct _PagrixEvent {
  int type;      /* the type it was first entered with */
  gpointer data; /* the event procedure's handle, never 0 */
} PagrixEvent;

/* The events of one element: each slot holds the position plus one of its
 * entry in the widget's event database, or 0 for none. Positions stay
 * valid while the database grows, until it is freed. Freed with free. */
typedef struct _PagrixElementEvents {
  int slot[PAGRIX_EVENT_COUNT];
} PagrixElementEvents;

/* The record of "html_event". */
typedef struct {
  int reason;      /* PAGRIX_CR_HTML_EVENT or PAGRIX_CR_HTML_EVENT_DESTROY */
  GdkEvent *event; /* the triggering event, or NULL */
  int type;        /* the event type */
  gpointer data;   /* the event procedure's handle */
} PagrixEventCallbackInfo;

/* The core events (types 8 to 17) of an attribute text, or NULL when it
 * has none, no event procedure is set or nothing listens to
 * "html_event". */
PAGRIX_EXPORT PagrixElementEvents *_PagrixCheckCoreEvents(GtkPagrix *html, const char *attributes);
/* The same with the form events (types 2 to 7). */
PAGRIX_EXPORT PagrixElementEvents *_PagrixCheckFormEvents(GtkPagrix *html, const char *attributes);
/* The same with the body events (types 0 and 1). */
PAGRIX_EXPORT PagrixElementEvents *_PagrixCheckBodyEvents(GtkPagrix *html, const char *attributes);
/* Emits "html_event" for a database entry that an event ran. */
PAGRIX_EXPORT void _PagrixProcessEvent(GtkPagrix *html, GdkEvent *event, PagrixEvent *entry);
/* Reports every entry of html's database as freed ("html_event"), frees
 * it and empties the database of html and of dest. */
PAGRIX_EXPORT void _PagrixFreeEventDatabase(GtkPagrix *html, GtkPagrix *dest);

PAGRIX_END_DECLS

#endif
