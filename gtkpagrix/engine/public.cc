// The calls through which an application hands the widget its document,
// reads it back, asks for its title, jumps to anchors and lines, and asks
// what lies under a point. Each first checks that its widget is a
// GtkPagrix; a null or foreign widget gets the bad-parent warning naming
// the call and a neutral result.

#include <stdlib.h>
#include <string.h>

#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "pagrix-format.h"
#include "pagrix-layout.h"
#include "pagrix-modules.h"
#include "pagrix-private.h"

namespace {

// The GtkPagrix a call was handed, or NULL after the warning; NULL, with
// no warning, for one destroyed that its caller still holds.
GtkPagrix *checked(GtkWidget *widget, const char *call) {
  if (widget == nullptr || !GTK_IS_PAGRIX(widget)) {
    __PagrixBadParent(widget, __FILE__, __LINE__, call);
    return nullptr;
  }
  return PagrixGone(GTK_PAGRIX(widget)) ? nullptr : GTK_PAGRIX(widget);
}

// The library's records of PagrixXYToInfo, overwritten by each call.
PagrixXYInfo xy_info;
PagrixAnchorCallbackInfo xy_anchor;

}  // namespace

/* ------------------------------------------------------------- text */

void PagrixTextSetString(GtkWidget *widget, char *text) {
  if (!checked(widget, "PagrixTextSetString")) return;
  PagrixTextSetStringWithLength(widget, text, text ? int(strlen(text)) : 0);
}

void PagrixTextSetStringWithLength(GtkWidget *widget, char *text, int length) {
  if (GtkPagrix *html = checked(widget, "PagrixTextSetStringWithLength"))
    ReplaceDocument(html, text, length);
}

char *PagrixTextGetSource(GtkWidget *widget) {
  GtkPagrix *html = checked(widget, "PagrixTextGetSource");
  return html ? html->source : nullptr;
}

char *PagrixTextGetString(GtkWidget *widget) {
  GtkPagrix *html = checked(widget, "PagrixTextGetString");
  return html ? _PagrixTextGetString(html->elements) : nullptr;
}

char *PagrixTextGetFormatted(GtkWidget *widget, guint8 paper_kind, gpointer paper,
                             guint8 output_kind) {
  if (!checked(widget, "PagrixTextGetFormatted")) return nullptr;
  if (output_kind == 2 && paper == nullptr)
    __PagrixWarning(widget, __FILE__, __LINE__, "PagrixTextGetFormatted",
                    "Formatted text output: postscript requires a papertype.");
  else if (paper_kind == 2 && paper == nullptr)
    __PagrixWarning(widget, __FILE__, __LINE__, "PagrixTextGetFormatted",
                    "Formatted text output: custom papersize misses a papersize definition.");
  return nullptr;
}

void PagrixRedisplay(GtkWidget *widget) {
  GtkPagrix *html = checked(widget, "PagrixRedisplay");
  if (!html) return;
  PagrixHold hold(html);  // the layout may blend images, and tell of it
  Layout(html);
  if (!PagrixDestroyed(html) && html->gc) gtk_widget_draw(widget, nullptr);
}

int PagrixGetVersion(void) { return 1102; }

void DONOTHING(void) {}

/* -------------------------------------------------------------- title */

char *PagrixGetTitle(GtkWidget *widget) {
  GtkPagrix *html = checked(widget, "PagrixGetTitle");
  if (!html) return nullptr;
  PagrixObject *o = html->elements;
  while (o && o->id != PAGRIX_TAG_TITLE && o->id != PAGRIX_TAG_BODY) o = o->next;
  if (!o || o->id == PAGRIX_TAG_BODY) return nullptr;
  PagrixObject *text = o->next;
  if (!text || text->id != PAGRIX_TAG_TEXT || !text->element) return nullptr;
  return PagrixTrimmedTitle(html, text->element);
}

/* ----------------------------------------------------------- anchors */

PagrixObjectElement *_PagrixGetAnchorByName(GtkPagrix *html, const char *name) {
  if (!name || name[0] != '#' || !html->named_anchors) return nullptr;
  const char *wanted = name + 1;
  for (int i = 0; i < html->num_named_anchors; i++) {
    PagrixObjectElement *el = &html->named_anchors[i];
    if (el->anchor && el->anchor->name && strstr(el->anchor->name, wanted)) return el;
  }
  return nullptr;
}

PagrixObjectElement *_PagrixGetAnchorByValue(GtkPagrix *html, int id) {
  if (!html->named_anchors) return nullptr;
  // Named anchors are numbered from 1 in the order of the store, so the
  // anchor numbered id is the id-th entry.
  if (id >= 1 && id <= html->num_named_anchors && html->named_anchors[id - 1].named_anchor == id)
    return &html->named_anchors[id - 1];
  __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixGetAnchorByValue",
                  "Misaligned anchor stack (id=%i), trying to recover.", id);
  for (int i = 0; i < html->num_named_anchors; i++)
    if (html->named_anchors[i].named_anchor == id) return &html->named_anchors[i];
  return nullptr;
}

int PagrixAnchorGetId(GtkWidget *widget, char *name) {
  GtkPagrix *html = checked(widget, "PagrixAnchorGetId");
  if (!html) return -1;
  PagrixObjectElement *el = _PagrixGetAnchorByName(html, name);
  return el ? el->named_anchor : -1;
}

void PagrixAnchorScrollToId(GtkWidget *widget, int id) {
  const char *what = widget == nullptr        ? "NULL parent"
                     : id < 0                 ? "Invalid id"
                     : !GTK_IS_PAGRIX(widget) ? "Invalid parent"
                                              : nullptr;
  if (what) {
    __PagrixWarning(nullptr, __FILE__, __LINE__, "PagrixAnchorScrollToId",
                    "%s passed to PagrixAnchorScrollToId.", what);
    return;
  }
  GtkPagrix *html = GTK_PAGRIX(widget);
  if (PagrixGone(html)) return;
  ScrollToElement(html, _PagrixGetAnchorByValue(html, id));
}

void PagrixAnchorScrollToName(GtkWidget *widget, char *name) {
  if (GtkPagrix *html = checked(widget, "PagrixAnchorScrollToName"))
    ScrollToElement(html, _PagrixGetAnchorByName(html, name));
}

void PagrixTextScrollToLine(GtkWidget *widget, int line) {
  GtkPagrix *html = checked(widget, "PagrixTextScrollToLine");
  if (html && line != html->top_line) ScrollToLine(html, unsigned(line));
}

/* ---------------------------------------------------------- positions */

PagrixXYInfo *PagrixXYToInfo(GtkWidget *widget, int x, int y) {
  GtkPagrix *html = checked(widget, "PagrixXYToInfo");
  if (!html) return nullptr;
  memset(&xy_info, 0, sizeof xy_info);
  xy_info.x = x;
  xy_info.y = y;
  xy_info.is_map = 1;
  // The point's document position must be an int: a point farther out
  // lies beyond everything the document holds, and is looked up at the
  // edge of that range instead.
  x = vorla::clamp_int((long long)x + html->scroll_x) - html->scroll_x;
  y = vorla::clamp_int((long long)y + html->scroll_y) - html->scroll_y;
  PagrixLayoutWord *word = GetAnchor(html, x, y);
  PagrixAnchor *anchor = word && word->owner ? word->owner->anchor : GetImageAnchor(html, x, y);
  if (anchor && anchor->url_type == PAGRIX_URL_FORM_IMAGE) anchor = nullptr;
  bool have_line = false;
  if (anchor) {
    FillAnchorInfo(&xy_anchor, PAGRIX_CR_ACTIVATE, nullptr, anchor);
    xy_info.anchor = &xy_anchor;
    xy_info.line = anchor->line;
    have_line = true;
  }
  guint8 is_map = 1;
  struct _PagrixImageInfo *image = nullptr;
  int line = 0;
  if (_PagrixImageAtPoint(html, x + html->scroll_x, y + html->scroll_y, &is_map, &image, &line)) {
    xy_info.is_map = is_map;
    xy_info.image = image;
    if (!have_line) {
      xy_info.line = line;
      have_line = true;
    }
  }
  if (!have_line) xy_info.line = VerticalPosToLine(html, y + html->scroll_y);
  return &xy_info;
}
