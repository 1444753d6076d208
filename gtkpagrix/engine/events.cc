// HTML 4 event attributes: the script text of each event attribute goes
// to the application's event procedure, and the handle it returns is
// entered once in the document's event database, which an element's
// event record refers to by position, so that the references stay good
// while the database grows. The application hears of each handle again
// when its event runs and when the database is freed.

#include <stdlib.h>
#include <string.h>

#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "pagrix-events.h"
#include "pagrix-private.h"
#include "pagrix-stringutil.h"

const char *const EVENT_NAMES[PAGRIX_EVENT_COUNT] = {
    "onload",      "onunload",    "onsubmit",   "onreset",    "onfocus",     "onblur",
    "onselect",    "onchange",    "onclick",    "ondblclick", "onmousedown", "onmouseup",
    "onmouseover", "onmousemove", "onmouseout", "onkeypress", "onkeydown",   "onkeyup"};

namespace {

const int kFirstCore = PAGRIX_EVENT_ONCLICK, kLastCore = PAGRIX_EVENT_ONKEYUP;
const int kFirstForm = PAGRIX_EVENT_ONSUBMIT, kLastForm = PAGRIX_EVENT_ONCHANGE;
const int kFirstBody = PAGRIX_EVENT_ONLOAD, kLastBody = PAGRIX_EVENT_ONUNLOAD;

bool collecting(GtkPagrix *html, const char *attributes) {
  return attributes && html->event_proc && _PagrixHasHandler(html, GTK_PAGRIX_HTML_EVENT);
}

// The position plus one of the handle's entry, made when it is new.
int enter(GtkPagrix *html, int type, gpointer data) {
  for (int i = 0; i < html->nevents; i++)
    if (html->events[i].data == data) return i + 1;
  html->events = static_cast<PagrixEvent *>(__wzl_realloc(
      html->events, size_t(html->nevents + 1) * sizeof(PagrixEvent), __FILE__, __LINE__));
  html->events[html->nevents].type = type;
  html->events[html->nevents].data = data;
  return ++html->nevents;
}

// Collects the events of types first to last into record (made when the
// first of them is found); the record.
PagrixElementEvents *collect(GtkPagrix *html, const char *attributes, int first, int last,
                             PagrixElementEvents *record) {
  // The procedure may take itself away: the attributes after go unread.
  for (int type = first; type <= last && html->event_proc; type++) {
    char *script = _PagrixTagGetValue(attributes, EVENT_NAMES[type]);
    if (!script) continue;
    gpointer data = html->event_proc(GTK_WIDGET(html), script, html->client_data);
    free(script);
    if (!data) continue;
    if (!record)
      record = static_cast<PagrixElementEvents *>(
          __wzl_calloc(1, sizeof(PagrixElementEvents), __FILE__, __LINE__));
    record->slot[type] = enter(html, type, data);
  }
  return record;
}

// A freeing of a widget's database under way: the entry it tells next,
// and whether a freeing started by one of its handlers ended it.
struct Freeing {
  GtkPagrix *html;
  int next;
  bool done;
  Freeing *outer;
};
Freeing *freeings = nullptr;

void emit(GtkPagrix *html, int reason, GdkEvent *event, const PagrixEvent &entry) {
  PagrixEventCallbackInfo info = {reason, event, entry.type, entry.data};
  gtk_signal_emit(GTK_OBJECT(html), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_HTML_EVENT], &info);
}

}  // namespace

PagrixEvent *ElementEvent(GtkPagrix *html, const PagrixElementEvents *events, int type) {
  if (!events || type < 0 || type >= PAGRIX_EVENT_COUNT) return nullptr;
  int slot = events->slot[type];
  return slot > 0 && slot <= html->nevents ? &html->events[slot - 1] : nullptr;
}

PagrixElementEvents *_PagrixCheckCoreEvents(GtkPagrix *html, const char *attributes) {
  if (!collecting(html, attributes)) return nullptr;
  return collect(html, attributes, kFirstCore, kLastCore, nullptr);
}

PagrixElementEvents *_PagrixCheckFormEvents(GtkPagrix *html, const char *attributes) {
  if (!collecting(html, attributes)) return nullptr;
  return collect(html, attributes, kFirstForm, kLastForm,
                 collect(html, attributes, kFirstCore, kLastCore, nullptr));
}

PagrixElementEvents *_PagrixCheckBodyEvents(GtkPagrix *html, const char *attributes) {
  if (!collecting(html, attributes)) return nullptr;
  return collect(html, attributes, kFirstBody, kLastBody,
                 collect(html, attributes, kFirstCore, kLastCore, nullptr));
}

void _PagrixProcessEvent(GtkPagrix *html, GdkEvent *event, PagrixEvent *entry) {
  if (!html || !entry) return;
  emit(html, PAGRIX_CR_HTML_EVENT, event, *entry);
}

void _PagrixFreeEventDatabase(GtkPagrix *html, GtkPagrix *dest) {
  // A handler may look at the widget while it is told: the database stays
  // in place until every entry is reported. One that replaces the
  // document frees the database again from within: that call goes on
  // from the entry after the one being told and ends the outer calls. An
  // outer call an inner one has ended holds no place: what the widget
  // has then is a later document's database, told from its start.
  Freeing self = {html, 0, false, freeings};
  for (Freeing *r = self.outer; r; r = r->outer)
    if (r->html == html && !r->done) {
      self.next = r->next;
      break;
    }
  freeings = &self;
  while (!self.done && self.next < html->nevents) {
    int i = self.next++;
    for (Freeing *r = self.outer; r; r = r->outer)
      if (r->html == html) r->next = self.next;
    emit(html, PAGRIX_CR_HTML_EVENT_DESTROY, nullptr, html->events[i]);
  }
  freeings = self.outer;
  // Ended by an inner call: what the widget holds now is a later
  // document's.
  if (self.done) return;
  for (Freeing *r = freeings; r; r = r->outer)
    if (r->html == html) r->done = true;
  free(html->events);
  html->events = nullptr;
  html->nevents = 0;
  if (dest) {
    dest->events = nullptr;
    dest->nevents = 0;
  }
}
