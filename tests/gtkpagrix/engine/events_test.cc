// HTML 4 event attributes: each is handed to the application's event
// procedure and its handle kept in the document's event database, only
// while a procedure is set and "html_event" has a handler; handles are
// entered once; the database is reported entry by entry when it is freed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-events.h"
#include "pagrix-fixture.h"
#include "pagrix-format.h"

namespace {

using pagrix_test::Widget;

// The event procedure: a handle per distinct script (its number from 1),
// none for scripts that begin with "skip".
struct Scripts {
  std::vector<std::string> seen;  // in the order the procedure was asked
  std::vector<std::string> distinct;
  gpointer client = nullptr;

  static gpointer proc(GtkWidget *, char *script, gpointer client) {
    Scripts *s = current;
    s->client = client;
    s->seen.push_back(script);
    if (strncmp(script, "skip", 4) == 0) return nullptr;
    for (size_t i = 0; i < s->distinct.size(); i++)
      if (s->distinct[i] == script) return GINT_TO_POINTER(int(i) + 1);
    s->distinct.push_back(script);
    return GINT_TO_POINTER(int(s->distinct.size()));
  }
  static Scripts *current;
};
Scripts *Scripts::current = nullptr;

struct Reported {
  int reason, type;
  gpointer data;
  bool with_event;
  bool operator==(const Reported &o) const {
    return reason == o.reason && type == o.type && data == o.data && with_event == o.with_event;
  }
};

std::ostream &operator<<(std::ostream &out, const Reported &r) {
  return out << "{" << std::hex << r.reason << std::dec << " " << r.type << " " << r.data << "}";
}

class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripts::current = &scripts;
    w.html->client_data = &scripts;
    gtk_pagrix_set_event_proc(w.html, Scripts::proc);
    id = g_signal_connect(w.html, "html_event", G_CALLBACK(record), this);
  }
  void TearDown() override { Scripts::current = nullptr; }
  static void record(GtkPagrix *html, PagrixEventCallbackInfo *info, Events *self) {
    self->reported.push_back({info->reason, info->type, info->data, info->event != nullptr});
    // While an entry is reported freed the database is still there.
    if (info->reason == PAGRIX_CR_HTML_EVENT_DESTROY) {
      EXPECT_NE(nullptr, html->events);
      EXPECT_GT(html->nevents, 0);
    }
  }
  // The handle an element's event of the type refers to, or NULL.
  gpointer handle(const PagrixElementEvents *events, int type) {
    if (!events || !events->slot[type]) return nullptr;
    EXPECT_LE(events->slot[type], w.html->nevents);
    return w.html->events[events->slot[type] - 1].data;
  }

  Scripts scripts;
  std::vector<Reported> reported;
  gulong id = 0;
  // Destroyed first: freeing its database still reports into the above.
  Widget w;
};

TEST_F(Events, EveryEventAttributeIsCollected) {
  std::string attributes;
  for (int type = 0; type < PAGRIX_EVENT_COUNT; type++)
    attributes += std::string(" ") + EVENT_NAMES[type] + "=\"script " + std::to_string(type) + "\"";
  struct {
    PagrixElementEvents *(*check)(GtkPagrix *, const char *);
    int first, last;  // the types besides the core events (8 to 17)
  } variants[] = {{_PagrixCheckCoreEvents, 0, -1},
                  {_PagrixCheckFormEvents, PAGRIX_EVENT_ONSUBMIT, PAGRIX_EVENT_ONCHANGE},
                  {_PagrixCheckBodyEvents, PAGRIX_EVENT_ONLOAD, PAGRIX_EVENT_ONUNLOAD}};
  for (const auto &v : variants) {
    PagrixElementEvents *events = v.check(w.html, attributes.c_str());
    ASSERT_NE(nullptr, events);
    for (int type = 0; type < PAGRIX_EVENT_COUNT; type++) {
      bool wanted = type >= PAGRIX_EVENT_ONCLICK || (type >= v.first && type <= v.last);
      gpointer h = handle(events, type);
      if (!wanted) {
        EXPECT_EQ(nullptr, h) << EVENT_NAMES[type];
        continue;
      }
      ASSERT_NE(nullptr, h) << EVENT_NAMES[type];
      // The procedure's answer for the attribute's own script.
      EXPECT_EQ("script " + std::to_string(type), scripts.distinct[GPOINTER_TO_INT(h) - 1]);
      EXPECT_EQ(type, w.html->events[events->slot[type] - 1].type);
    }
    free(events);
  }
  EXPECT_EQ(&scripts, scripts.client);
  // Eighteen scripts, each entered once however often it was seen.
  EXPECT_EQ(18, w.html->nevents);
}

TEST_F(Events, AnAnchorCarriesItsCoreEvents) {
  PagrixObjectElement *list = w.format(
      "<body><a href=\"#x\" onclick=\"go()\" onmouseover=\"hi()\" onload=\"never()\">x</a>"
      "<a href=\"#y\" onclick=\"skip\">y</a><a href=\"#z\">z</a></body>");
  std::vector<PagrixAnchor *> anchors;
  for (PagrixAnchor *a = w.html->anchor_data; a; a = a->next) anchors.push_back(a);
  ASSERT_EQ(3u, anchors.size());
  EXPECT_EQ(GINT_TO_POINTER(1), handle(anchors[0]->events, PAGRIX_EVENT_ONCLICK));
  EXPECT_EQ(GINT_TO_POINTER(2), handle(anchors[0]->events, PAGRIX_EVENT_ONMOUSEOVER));
  EXPECT_EQ(nullptr, handle(anchors[0]->events, PAGRIX_EVENT_ONLOAD));
  // A script the procedure does not handle makes no record.
  EXPECT_EQ(nullptr, anchors[1]->events);
  EXPECT_EQ(nullptr, anchors[2]->events);
  EXPECT_EQ((std::vector<std::string>{"go()", "hi()", "skip"}), scripts.seen);
  ASSERT_NE(nullptr, list);
}

TEST_F(Events, NothingIsCollectedWithoutAProcedureOrAHandler) {
  const char *doc = "<body><a href=\"#x\" onclick=\"go()\">x</a></body>";
  gtk_pagrix_set_event_proc(w.html, nullptr);
  w.format(doc);
  EXPECT_EQ(nullptr, w.html->anchor_data->events);
  gtk_pagrix_set_event_proc(w.html, Scripts::proc);
  g_signal_handler_block(w.html, id);  // a blocked handler does not count
  w.format(doc);
  EXPECT_EQ(nullptr, w.html->anchor_data->events);
  EXPECT_EQ(nullptr, _PagrixCheckBodyEvents(w.html, "onload=x"));
  EXPECT_TRUE(scripts.seen.empty());
  EXPECT_EQ(0, w.html->nevents);
  g_signal_handler_unblock(w.html, id);
}

TEST_F(Events, ScriptsOfOneHandleShareAnEntry) {
  PagrixElementEvents *a = _PagrixCheckCoreEvents(w.html, "onclick=same onkeyup=other");
  PagrixElementEvents *b = _PagrixCheckFormEvents(w.html, "onchange=same");
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(2, w.html->nevents);
  EXPECT_EQ(a->slot[PAGRIX_EVENT_ONCLICK], b->slot[PAGRIX_EVENT_ONCHANGE]);
  // The entry keeps the type it was first entered with.
  EXPECT_EQ(PAGRIX_EVENT_ONCLICK, w.html->events[b->slot[PAGRIX_EVENT_ONCHANGE] - 1].type);
  free(a);
  free(b);
}

// A document with two event handles is replaced by "other"; the first
// entry reported freed has the handler replace the document itself, with
// inner, which frees the database again from within.
void ReplaceWhileFreeing(Widget &w, void (*inner)(GtkPagrix *)) {
  gchar doc[] = "<body><a href=\"#x\" onclick=\"one\" onmouseup=\"two\">x</a></body>";
  PagrixTextSetString(GTK_WIDGET(w.html), doc);
  ASSERT_EQ(2, w.html->nevents);
  struct Replacing {
    void (*inner)(GtkPagrix *);
    bool replaced;
  } replacing = {inner, false};
  gulong again = g_signal_connect(
      w.html, "html_event",
      G_CALLBACK(+[](GtkPagrix *html, PagrixEventCallbackInfo *info, Replacing *r) {
        if (info->reason != PAGRIX_CR_HTML_EVENT_DESTROY || r->replaced) return;
        r->replaced = true;
        r->inner(html);
      }),
      &replacing);
  gchar other[] = "<body>other</body>";
  PagrixTextSetString(GTK_WIDGET(w.html), other);
  EXPECT_TRUE(replacing.replaced);
  EXPECT_EQ(0, w.html->nevents);
  EXPECT_STREQ(other, PagrixTextGetSource(GTK_WIDGET(w.html)));
  g_signal_handler_disconnect(w.html, again);
}

void LoadPlain(GtkPagrix *html) {
  gchar plain[] = "<body>plain</body>";
  PagrixTextSetString(GTK_WIDGET(html), plain);
}

// A handler told of a freed entry may replace the document, which frees
// the database again: every handle is still reported exactly once.
TEST_F(Events, HandlerThatReplacesTheDocumentWhileFreeingGetsEachHandleOnce) {
  ReplaceWhileFreeing(w, LoadPlain);
  EXPECT_EQ((std::vector<Reported>{
                {PAGRIX_CR_HTML_EVENT_DESTROY, PAGRIX_EVENT_ONCLICK, GINT_TO_POINTER(1), false},
                {PAGRIX_CR_HTML_EVENT_DESTROY, PAGRIX_EVENT_ONMOUSEUP, GINT_TO_POINTER(2), false}}),
            reported);
}

// The handler may go on to load a document with events of its own and
// replace that too: the new database is reported from its first entry,
// not from where the finished freeing of the first one had got to.
TEST_F(Events, HandlerThatLoadsAndReplacesASecondDocumentWhileFreeingReportsItWhole) {
  ReplaceWhileFreeing(w, [](GtkPagrix *html) {
    LoadPlain(html);
    gchar second[] = "<body><a href=\"#y\" onclick=\"three\">y</a></body>";
    PagrixTextSetString(GTK_WIDGET(html), second);
    EXPECT_EQ(1, html->nevents);
    LoadPlain(html);
  });
  EXPECT_EQ((std::vector<Reported>{
                {PAGRIX_CR_HTML_EVENT_DESTROY, PAGRIX_EVENT_ONCLICK, GINT_TO_POINTER(1), false},
                {PAGRIX_CR_HTML_EVENT_DESTROY, PAGRIX_EVENT_ONMOUSEUP, GINT_TO_POINTER(2), false},
                {PAGRIX_CR_HTML_EVENT_DESTROY, PAGRIX_EVENT_ONCLICK, GINT_TO_POINTER(3), false}}),
            reported);
}

// An event procedure may take itself away while the attributes of one
// element are read: the attributes after it are left alone.
TEST_F(Events, ProcedureThatRemovesItselfEndsTheCollecting) {
  gtk_pagrix_set_event_proc(w.html, [](GtkWidget *widget, char *script, gpointer) -> gpointer {
    gtk_pagrix_set_event_proc(GTK_PAGRIX(widget), nullptr);
    return Scripts::proc(widget, script, nullptr);
  });
  PagrixElementEvents *e = _PagrixCheckCoreEvents(w.html, "onclick=one onmouseup=two");
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(GINT_TO_POINTER(1), handle(e, PAGRIX_EVENT_ONCLICK));
  EXPECT_EQ(nullptr, handle(e, PAGRIX_EVENT_ONMOUSEUP));
  EXPECT_EQ((std::vector<std::string>{"one"}), scripts.seen);
  free(e);
}

TEST_F(Events, RunningAndFreeingAreReported) {
  PagrixElementEvents *e = _PagrixCheckCoreEvents(w.html, "onclick=one onmouseup=two");
  ASSERT_NE(nullptr, e);
  GdkEvent *event = gdk_event_new(GDK_BUTTON_RELEASE);
  _PagrixProcessEvent(w.html, event, &w.html->events[e->slot[PAGRIX_EVENT_ONMOUSEUP] - 1]);
  gdk_event_free(event);
  EXPECT_EQ((std::vector<Reported>{
                {PAGRIX_CR_HTML_EVENT, PAGRIX_EVENT_ONMOUSEUP, GINT_TO_POINTER(2), true}}),
            reported);
  reported.clear();
  // Every entry once, in order, before the database goes; both widgets
  // are emptied.
  GtkWidget *other = gtk_pagrix_new();
  g_object_ref_sink(other);
  GTK_PAGRIX(other)->nevents = 5;
  _PagrixFreeEventDatabase(w.html, GTK_PAGRIX(other));
  EXPECT_EQ((std::vector<Reported>{
                {PAGRIX_CR_HTML_EVENT_DESTROY, PAGRIX_EVENT_ONCLICK, GINT_TO_POINTER(1), false},
                {PAGRIX_CR_HTML_EVENT_DESTROY, PAGRIX_EVENT_ONMOUSEUP, GINT_TO_POINTER(2), false}}),
            reported);
  EXPECT_EQ(nullptr, w.html->events);
  EXPECT_EQ(0, w.html->nevents);
  EXPECT_EQ(0, GTK_PAGRIX(other)->nevents);
  gtk_widget_destroy(other);
  g_object_unref(other);
  free(e);
}

}  // namespace
