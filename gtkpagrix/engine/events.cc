// HTML 4 event attributes as the formatter reaches them: no event records
// are collected yet, so no element carries events.

#include "gtk-pagrix.h"
#include "pagrix-modules.h"

struct _PagrixElementEvents *_PagrixCheckCoreEvents(GtkPagrix *, const char *) {
  return NULL;
}

void _PagrixFreeEventDatabase(GtkPagrix *html, GtkPagrix *dest) {
  html->events = NULL;
  html->nevents = 0;
  if (dest) {
    dest->events = NULL;
    dest->nevents = 0;
  }
}

gpointer _PagrixGetEventHandler(struct _PagrixElementEvents *, int) { return NULL; }

void _PagrixProcessEvent(GtkPagrix *, GdkEvent *, gpointer) {}
