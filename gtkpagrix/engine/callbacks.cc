// The emitting routines of the widget's modules: each builds the record of
// its signal in its own storage, emits, and hands back or acts on what the
// handlers answered. Also the reading of the document's head, whose link
// entries the "link" signal carries.

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "pagrix-format.h"
#include "pagrix-layout.h"
#include "pagrix-private.h"
#include "pagrix-stringutil.h"
#include "vorla-guard.h"

namespace {

char *lower_value(const char *attributes, const char *name) {
  char *v = _PagrixTagGetValue(attributes, name);
  if (v) my_locase(v);
  return v;
}

void free_link(PagrixLinkInfo *l) {
  free(l->url);
  free(l->rel);
  free(l->rev);
  free(l->title);
}

void free_meta(PagrixMetaInfo *m) {
  free(m->http_equiv);
  free(m->name);
  free(m->content);
}

bool is_tag(const PagrixObject *o, int id) { return o->id == id && !o->is_end; }

// The entries of up to count elements of the kind, from first on, before
// the body; elements that lack what an entry needs are left out.
std::vector<PagrixLinkInfo> collect_links(PagrixObject *first, int count) {
  std::vector<PagrixLinkInfo> out;
  for (PagrixObject *o = first; o && int(out.size()) < count && o->id != PAGRIX_TAG_BODY;
       o = o->next) {
    if (!is_tag(o, PAGRIX_TAG_LINK)) continue;
    PagrixLinkInfo l = {};
    if (!(l.rel = lower_value(o->attributes, "rel"))) l.rev = lower_value(o->attributes, "rev");
    if (!l.rel && !l.rev) continue;
    l.url = _PagrixTagGetValue(o->attributes, "href");
    l.title = _PagrixTagGetValue(o->attributes, "title");
    if (!l.url) {
      free_link(&l);
      continue;
    }
    out.push_back(l);
  }
  return out;
}

std::vector<PagrixMetaInfo> collect_metas(PagrixObject *first, int count) {
  std::vector<PagrixMetaInfo> out;
  for (PagrixObject *o = first; o && int(out.size()) < count && o->id != PAGRIX_TAG_BODY;
       o = o->next) {
    if (!is_tag(o, PAGRIX_TAG_META)) continue;
    PagrixMetaInfo m = {};
    if (!(m.http_equiv = lower_value(o->attributes, "http-equiv")))
      m.name = lower_value(o->attributes, "name");
    if (!m.http_equiv && !m.name) continue;
    m.content = _PagrixTagGetValue(o->attributes, "content");
    if (!m.content) {
      free_meta(&m);
      continue;
    }
    out.push_back(m);
  }
  return out;
}

// The array a caller frees with free, or NULL for none.
template <class T>
T *to_array(const std::vector<T> &v) {
  if (v.empty()) return nullptr;
  T *a = static_cast<T *>(__wzl_malloc(v.size() * sizeof(T), __FILE__, __LINE__));
  memcpy(a, v.data(), v.size() * sizeof(T));
  return a;
}

char *copy_or_null(const char *s) { return s ? __wzl_strdup(s, __FILE__, __LINE__) : nullptr; }

void clear_text(char **field) {
  free(*field);
  *field = nullptr;
}

void clear_members(PagrixHeadAttributes *head, guint8 mask) {
  if (mask & PAGRIX_HEAD_DOCTYPE) clear_text(&head->doctype);
  if (mask & PAGRIX_HEAD_TITLE) clear_text(&head->title);
  if (mask & PAGRIX_HEAD_ISINDEX) head->is_index = 0;
  if (mask & PAGRIX_HEAD_BASE) clear_text(&head->base);
  if (mask & PAGRIX_HEAD_META) {
    for (int i = 0; i < head->num_meta && head->meta; i++) free_meta(&head->meta[i]);
    free(head->meta);
    head->meta = nullptr;
    head->num_meta = 0;
  }
  if (mask & PAGRIX_HEAD_LINK) {
    for (int i = 0; i < head->num_link && head->link; i++) free_link(&head->link[i]);
    free(head->link);
    head->link = nullptr;
    head->num_link = 0;
  }
  if (mask & PAGRIX_HEAD_SCRIPT) {
    clear_text(&head->script_lang);
    clear_text(&head->script);
  }
  if (mask & PAGRIX_HEAD_STYLE) {
    clear_text(&head->style_type);
    clear_text(&head->style);
  }
}

// The record of an anchor for one emission, with copies of the anchor's
// strings: a handler that loads another document frees the anchor while
// the handlers connected after it still read the record.
struct EmittedAnchor {
  PagrixAnchorCallbackInfo info;

  EmittedAnchor(int reason, GdkEvent *event, const PagrixAnchor *anchor) {
    FillAnchorInfo(&info, reason, event, anchor);
    char **fields[] = {&info.href, &info.target, &info.rel, &info.rev, &info.title};
    for (size_t i = 0; i < kStrings; i++) *fields[i] = copies[i] = copy_or_null(*fields[i]);
  }
  // The copies made, whatever a handler wrote into the record.
  ~EmittedAnchor() {
    for (char *copy : copies) free(copy);
  }
  EmittedAnchor(const EmittedAnchor &) = delete;
  EmittedAnchor &operator=(const EmittedAnchor &) = delete;

 private:
  static const size_t kStrings = 5;
  char *copies[kStrings];
};

}  // namespace

/* ------------------------------------------------------ shared helpers */

// A title text without the white space around it, with its character
// entities expanded; NULL when nothing is left. Caller frees.
char *PagrixTrimmedTitle(GtkPagrix *html, const char *text) {
  if (!text) return nullptr;
  const char *a = text, *b = text + strlen(text);
  while (a < b && isspace((unsigned char)*a)) a++;
  while (b > a && isspace((unsigned char)b[-1])) b--;
  if (a == b) return nullptr;
  char *title = my_strndup(a, size_t(b - a));
  _PagrixExpandEscapes(title, html->bad_html_warnings);
  return title;
}

void FillAnchorInfo(PagrixAnchorCallbackInfo *info, int reason, GdkEvent *event,
                    const PagrixAnchor *anchor) {
  memset(info, 0, sizeof *info);
  info->reason = reason;
  info->event = event;
  if (!anchor) return;
  info->url_type = anchor->url_type;
  info->line = anchor->line;
  info->href = anchor->href;
  info->target = anchor->target;
  info->rel = anchor->rel;
  info->rev = anchor->rev;
  info->title = anchor->title;
  info->visited = guint8(anchor->visited);
}

/* --------------------------------------------------------- the emitters */

guint8 _PagrixDocumentCallback(GtkPagrix *html, guint8 conforming, guint8 verified, guint8 balanced,
                               guint8 terminated, int pass_level) {
  if (!_PagrixHasHandler(html, GTK_PAGRIX_DOCUMENT)) return 1;
  PagrixDocumentCallbackInfo info;
  memset(&info, 0, sizeof info);
  info.reason = PAGRIX_CR_DOCUMENT;
  info.event = NULL;
  info.conforming = conforming;
  info.verified = verified;
  info.balanced = balanced;
  info.terminated = terminated;
  info.pass_level = pass_level;
  info.redo = !balanced;
  gtk_signal_emit(GTK_OBJECT(html), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_DOCUMENT], &info);
  return info.redo;
}

void _PagrixTrackCallback(GtkPagrix *html, GdkEvent *event, PagrixAnchor *anchor) {
  EmittedAnchor emitted(PAGRIX_CR_ANCHOR_TRACK, event, anchor);
  gtk_signal_emit(GTK_OBJECT(html), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_ANCHOR_TRACK], &emitted.info);
}

void _PagrixActivateCallback(GtkPagrix *html, GdkEvent *event, PagrixAnchor *anchor) {
  if (!anchor) return;
  EmittedAnchor emitted(PAGRIX_CR_ACTIVATE, event, anchor);
  const PagrixAnchorCallbackInfo &info = emitted.info;
  // The caller holds the widget, so a destroy counts as a format of it.
  unsigned runs = PagrixFormatRunsOf(html);
  gtk_signal_emit(GTK_OBJECT(html), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_ACTIVATE], &emitted.info);
  // A handler that loaded or reformatted the widget's document has freed
  // the anchor and its words: the answer has nothing left to act on. One
  // that loaded another widget (a frame) leaves them.
  if (runs != PagrixFormatRunsOf(html)) return;
  if (anchor->url_type != PAGRIX_URL_JUMP) return;
  if (info.visited && !anchor->visited && html->anchors) {
    // Every anchor to the same place takes the visited look.
    for (int i = 0; i < html->num_anchors;) {
      const PagrixLayoutWord &w = html->anchors[i];
      PagrixObjectElement *el = w.owner;
      if (el && el->anchor && el->anchor->href && anchor->href &&
          g_ascii_strcasecmp(el->anchor->href, anchor->href) == 0) {
        el->fg = html->anchor_visited_fg;
        guint8 strike = w.line_data & PAGRIX_LINE_STRIKE;
        for (int k = 0; k < el->n_words; k++)
          el->words[k].line_data = guint8(html->anchor_visited_line | strike);
      }
      int j = i + 1;
      while (j < html->num_anchors && html->anchors[j].owner == el) j++;
      i = j;
    }
  }
  if (!info.doit) return;
  PagrixObjectElement *target = _PagrixGetAnchorByName(html, anchor->href);
  if (!target) {
    __PagrixWarning(GTK_WIDGET(html), __FILE__, __LINE__, "_PagrixActivateCallback",
                    "can't locate named anchor %s\n", anchor->href);
    return;
  }
  ScrollToElement(html, target);
}

void _PagrixLinkCallback(GtkPagrix *html) try {
  int count = 0;
  PagrixObject *first = nullptr;
  for (PagrixObject *o = html->elements; o && o->id != PAGRIX_TAG_BODY; o = o->next)
    if (is_tag(o, PAGRIX_TAG_LINK)) {
      if (!first) first = o;
      count++;
    }
  std::vector<PagrixLinkInfo> links;
  if (count) links = collect_links(first, count);
  PagrixLinkCallbackInfo info = {PAGRIX_CR_LINK, nullptr, int(links.size()),
                                 links.empty() ? nullptr : links.data()};
  gtk_signal_emit(GTK_OBJECT(html), GTK_PAGRIX_SIGNALS[GTK_PAGRIX_LINK], &info);
  // The handler copies what it keeps.
  for (PagrixLinkInfo &l : links) free_link(&l);
} catch (...) {
  vorla::caught(__func__);
}

/* ------------------------------------------------------------ the head */

gboolean PagrixGetHeadAttributes(GtkWidget *widget, PagrixHeadAttributes *head, guint8 mask) try {
  if (head == nullptr) {
    __PagrixWarning(widget, __FILE__, __LINE__, "PagrixGetHeadAttributes",
                    "NULL structure passed to %s!", "PagrixGetHeadAttributes");
    return FALSE;
  }
  if (mask == 0) {
    clear_members(head, PAGRIX_HEAD_ALL);
    return FALSE;
  }
  if (widget == nullptr || !GTK_IS_PAGRIX(widget)) {
    __PagrixBadParent(widget, __FILE__, __LINE__, "PagrixGetHeadAttributes");
    return FALSE;
  }
  GtkPagrix *html = GTK_PAGRIX(widget);
  clear_members(head, mask);
  PagrixObject *o = html->elements;
  for (; o && o->id != PAGRIX_TAG_HEAD && o->id != PAGRIX_TAG_BODY; o = o->next)
    if (o->id == PAGRIX_TAG_DOCTYPE && (mask & PAGRIX_HEAD_DOCTYPE)) {
      free(head->doctype);
      head->doctype = copy_or_null(o->attributes);
    }
  if (!o || o->id == PAGRIX_TAG_BODY) return FALSE;
  int num_meta = 0, num_link = 0;
  PagrixObject *first_meta = nullptr, *first_link = nullptr;
  for (o = o->next; o && o->id != PAGRIX_TAG_HEAD && o->id != PAGRIX_TAG_BODY; o = o->next) {
    if (o->is_end) continue;
    PagrixObject *next = o->next;
    bool text_follows = next && next->id == PAGRIX_TAG_TEXT && next->element;
    switch (o->id) {
      case PAGRIX_TAG_BASE:
        if (mask & PAGRIX_HEAD_BASE) {
          free(head->base);
          head->base = _PagrixTagGetValue(o->attributes, "href");
        }
        break;
      case PAGRIX_TAG_ISINDEX:
        if (mask & PAGRIX_HEAD_ISINDEX) head->is_index = 1;
        break;
      case PAGRIX_TAG_LINK:
        if (!num_link++) first_link = o;
        break;
      case PAGRIX_TAG_META:
        if (!num_meta++) first_meta = o;
        break;
      case PAGRIX_TAG_SCRIPT:
      case PAGRIX_TAG_STYLE: {
        // The element's attribute and the text inside it.
        bool script = o->id == PAGRIX_TAG_SCRIPT;
        if (!(mask & (script ? PAGRIX_HEAD_SCRIPT : PAGRIX_HEAD_STYLE))) break;
        char **attribute = script ? &head->script_lang : &head->style_type;
        char **content = script ? &head->script : &head->style;
        free(*attribute);
        *attribute = _PagrixTagGetValue(o->attributes, script ? "language" : "type");
        if (text_follows) {
          free(*content);
          *content = copy_or_null(next->element);
          o = next;
        }
        break;
      }
      case PAGRIX_TAG_TITLE:
        if ((mask & PAGRIX_HEAD_TITLE) && text_follows) {
          free(head->title);
          head->title = PagrixTrimmedTitle(html, next->element);
        }
        break;
      default: break;
    }
    if (!o) break;
  }
  if ((mask & PAGRIX_HEAD_META) && num_meta) {
    std::vector<PagrixMetaInfo> metas = collect_metas(first_meta, num_meta);
    head->num_meta = int(metas.size());
    head->meta = to_array(metas);
  }
  if ((mask & PAGRIX_HEAD_LINK) && num_link) {
    std::vector<PagrixLinkInfo> links = collect_links(first_link, num_link);
    head->num_link = int(links.size());
    head->link = to_array(links);
  }
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}
