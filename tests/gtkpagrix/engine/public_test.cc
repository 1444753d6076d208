// The public text, title, head, anchor and position calls, and the "link"
// signal, on shown widgets; and what each call does with a widget that is
// not a GtkPagrix.

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "debug-file.h"
#include "gtk-pagrix.h"
#include "pagrix-fixture.h"
#include "pagrix-format.h"
#include "pagrix-images.h"
#include "pagrix-frames.h"
#include "pagrix-layout.h"
#include "test-support.h"

namespace {

using pagrix_test::Shown;

// Lays the document out in a shown widget and copies the title before releasing it: the caller
// owns the string PagrixGetTitle returns. A null result becomes "(none)", so a test can tell a
// missing title from an empty one.
std::string title_of(const std::string &doc) {
  Shown s(200, 100, doc);
  char *t = PagrixGetTitle(s.widget);
  std::string out = t ? t : "(none)";
  free(t);
  return out;
}

// Entities are expanded once only: "&amp;amp;" gives "&amp;", not "&". Spaces, tabs and newlines
// at both ends go, and a title of nothing but spaces counts as no title.
TEST(PublicCalls, TitleTrimmedWithEntitiesExpanded) {
  EXPECT_EQ("Fish &amp; Chips", title_of("<title>  Fish &amp;amp; Chips </title><body>x</body>"));
  EXPECT_EQ("Fish & Chips", title_of("<title>\n Fish &amp; Chips\t</title><body>x</body>"));
  EXPECT_EQ("(none)", title_of("<title>   </title><body>x</body>"));
  EXPECT_EQ("(none)", title_of("<body>x</body>"));
}

// Shared by HeadAttributes and LinkSignalCarriesTheHeadsLinks. It mixes upper and lower case, and
// holds a meta without content and a link without href, so that the tests can see which entries
// are left out of the counts. A change here shifts the numbers both tests expect.
const char *const kHead =
    "<!doctype html public \"-//W3C//DTD HTML 3.2//EN\"><html><head><title> The title </title>"
    "<base href=\"http://example.org/\">"
    "<meta http-equiv=\"Refresh\" content=\"5\"><meta name=\"Author\" content=\"me\">"
    "<meta name=\"nothing\">"
    "<link rel=\"Next\"><link rev=\"Made\" href=\"mailto:me\" title=\"maker\">"
    "<script language=\"tcl\">puts 1</script><style type=\"text/css\">p {}</style>"
    "</head><body>text</body></html>";

// An isindex element belongs to the head like meta or title: it neither
// opens the body nor leaves the head, so the head reports it.
TEST(PublicCalls, IsindexInTheHeadIsReported) {
  // The element is tried inside a full head, in a head without an html tag, and with no head tag
  // at all, where it must still be counted as head content. The last case has none, so the flag
  // must stay 0.
  const struct {
    const char *doc;
    int is_index;
  } cases[] = {
      {"<html><head><title>t</title><isindex></head><body>text</body></html>", 1},
      {"<head><meta name=a><isindex></head>text", 1},
      {"<isindex prompt=x><p>text", 1},
      {"<head><title>t</title></head><body>text</body>", 0},
  };
  for (const auto &c : cases) {
    Shown s(200, 100, c.doc);
    PagrixHeadAttributes head;
    // The call treats what the members hold as its own earlier results and lets go of them, so the
    // structure must start out zeroed rather than with stray pointers.
    memset(&head, 0, sizeof head);
    ASSERT_TRUE(PagrixGetHeadAttributes(s.widget, &head, PAGRIX_HEAD_ALL)) << c.doc;
    EXPECT_EQ(c.is_index, head.is_index) << c.doc;
    // A mask of 0 gives back the strings. It runs in each round because the structure is a new one
    // each time.
    PagrixGetHeadAttributes(s.widget, &head, 0);
  }
}

TEST(PublicCalls, HeadAttributes) {
  Shown s(200, 100, kHead);
  PagrixHeadAttributes head;
  memset(&head, 0, sizeof head);
  ASSERT_TRUE(PagrixGetHeadAttributes(s.widget, &head, PAGRIX_HEAD_ALL));
  ASSERT_NE(nullptr, head.doctype);
  EXPECT_NE(nullptr, strstr(head.doctype, "HTML 3.2"));
  EXPECT_STREQ("The title", head.title);
  EXPECT_EQ(0, head.is_index);
  EXPECT_STREQ("http://example.org/", head.base);
  // kHead has three meta elements, but the one named "nothing" has no content and gets no entry.
  // Names and keywords come back in lower case ("Refresh" as "refresh", "Made" as "made").
  ASSERT_EQ(2, head.num_meta);
  EXPECT_STREQ("refresh", head.meta[0].http_equiv);
  EXPECT_EQ(nullptr, head.meta[0].name);
  EXPECT_STREQ("5", head.meta[0].content);
  EXPECT_STREQ("author", head.meta[1].name);
  // The first link has no href: one entry, the second link.
  ASSERT_EQ(1, head.num_link);
  EXPECT_STREQ("made", head.link[0].rev);
  EXPECT_STREQ("mailto:me", head.link[0].url);
  EXPECT_STREQ("maker", head.link[0].title);
  EXPECT_STREQ("tcl", head.script_lang);
  EXPECT_STREQ("puts 1", head.script);
  EXPECT_STREQ("text/css", head.style_type);
  EXPECT_STREQ("p {}", head.style);
  // Only the members the mask names are filled again.
  ASSERT_TRUE(PagrixGetHeadAttributes(s.widget, &head, PAGRIX_HEAD_TITLE));
  EXPECT_STREQ("The title", head.title);
  EXPECT_EQ(2, head.num_meta);
  // A mask of 0 frees everything.
  EXPECT_FALSE(PagrixGetHeadAttributes(s.widget, &head, 0));
  // Counts drop to zero along with the pointers, so a loop up to num_link over a released
  // structure does nothing.
  EXPECT_EQ(nullptr, head.title);
  EXPECT_EQ(nullptr, head.meta);
  EXPECT_EQ(0, head.num_link);
  EXPECT_EQ(nullptr, head.script);
}

TEST(PublicCalls, HeadAttributesWithoutAHead) {
  Shown s(200, 100, "<body>only a body</body>");
  pagrix_test::DebugFile out;
  PagrixHeadAttributes head;
  memset(&head, 0, sizeof head);
  // The old title has to come from malloc, here by way of strdup, because the call releases it. It
  // must end up null even though this document has no title to put in its place.
  head.title = strdup("left over");
  EXPECT_FALSE(PagrixGetHeadAttributes(s.widget, &head, PAGRIX_HEAD_TITLE));
  EXPECT_EQ(nullptr, head.title);
  EXPECT_FALSE(PagrixGetHeadAttributes(s.widget, nullptr, PAGRIX_HEAD_ALL));
  EXPECT_NE(std::string::npos,
            out.text().find("NULL structure passed to PagrixGetHeadAttributes!"));
}

// Kept outside the test because the signal handler is a plain function pointer and cannot capture
// a local.
std::vector<std::string> seen_links;

TEST(PublicCalls, LinkSignalCarriesTheHeadsLinks) {
  Shown s(200, 100);
  // Starts empty even when the test is run several times in one process.
  seen_links.clear();
  // Connected while the widget has no document from this test, so the first entry recorded comes
  // from kHead. The unary plus turns the lambda into the function pointer that the cast needs.
  gtk_signal_connect(GTK_OBJECT(s.html), "link",
                     GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixLinkCallbackInfo *info, gpointer) {
                       EXPECT_EQ(PAGRIX_CR_LINK, info->reason);
                       // The strings are copied, so nothing in the record is needed after the
                       // handler returns. A link may lack rev, shown as "-"; url needs no such
                       // check, since a link without href gets no entry.
                       for (int i = 0; i < info->num_link; i++)
                         seen_links.push_back(std::string(info->link[i].url) + " " +
                                              (info->link[i].rev ? info->link[i].rev : "-"));
                       // Leaves a mark for a signal with no links, which would otherwise look the
                       // same as no signal at all.
                       if (info->num_link == 0) seen_links.push_back("none");
                     }),
                     nullptr);
  gtk_pagrix_source(s.html, kHead);
  EXPECT_EQ(std::vector<std::string>{"mailto:me made"}, seen_links);
  gtk_pagrix_source(s.html, "<body>no links</body>");
  EXPECT_EQ((std::vector<std::string>{"mailto:me made", "none"}), seen_links);
}

// Eighty filler lines make the text far taller than the 200 pixel views, with one anchor on the
// first line and one near the end. The name "stop" is chosen because it contains "top", while
// "bottom" does not.
std::string long_document() {
  std::string s = "<body><a name=\"stop\">Stop here</a><p>";
  for (int i = 0; i < 80; i++) s += "filler line " + std::to_string(i) + "<br>";
  return s + "<a name=\"bottom\">Bottom</a><p>last</body>";
}

TEST(PublicCalls, NamedAnchorsByNameAndId) {
  Shown s(300, 200, long_document());
  GtkWidget *w = s.widget;
  GtkPagrix *h = s.html;
  // Writable arrays, since the anchor calls take a plain char pointer. The one without "#" is
  // there to be refused with -1.
  char top[] = "#top", bare[] = "top", bottom[] = "#bottom";
  // A name is found when the anchor's name contains it.
  int stop_id = PagrixAnchorGetId(w, top);
  // "#top" finds the anchor named "stop", the only one whose name contains "top".
  EXPECT_GT(stop_id, 0);
  EXPECT_EQ(-1, PagrixAnchorGetId(w, bare));
  int bottom_id = PagrixAnchorGetId(w, bottom);
  EXPECT_GT(bottom_id, stop_id);
  // A jump never goes past the last page.
  PagrixAnchorScrollToName(w, bottom);
  // The furthest the view can scroll: with a document 1500 high and a page of 200, for example,
  // that is 1300.
  int end = int(h->vadj->upper) - int(h->vadj->page_size);
  PagrixObjectElement *target = _PagrixGetAnchorByName(h, bottom);
  ASSERT_NE(nullptr, target);
  // A jump aims one element height above the anchor's y, and the furthest scroll position caps it.
  EXPECT_EQ(std::min(target->y - target->height, end), h->scroll_y);
  PagrixAnchorScrollToId(w, stop_id);
  PagrixObjectElement *stop = _PagrixGetAnchorByValue(h, stop_id);
  ASSERT_NE(nullptr, stop);
  // This anchor is near the start, so the cap plays no part, and the view has to come back up from
  // the end to reach it.
  EXPECT_EQ(stop->y - stop->height, h->scroll_y);
  pagrix_test::DebugFile out;
  PagrixAnchorScrollToId(w, -3);
  PagrixAnchorScrollToId(nullptr, 1);
  std::string text = out.text();
  EXPECT_NE(std::string::npos, text.find("Invalid id passed to PagrixAnchorScrollToId."));
  EXPECT_NE(std::string::npos, text.find("NULL parent passed to PagrixAnchorScrollToId."));
}

// Named anchors are numbered from 1 in document order: each number finds
// its own anchor at once, and only a number that no anchor has is
// reported as a misaligned store.
TEST(PublicCalls, AnAnchorIdFindsItsAnchorWithoutAWarning) {
  Shown s(300, 200, long_document());
  char top[] = "#top", bottom[] = "#bottom";
  int ids[] = {PagrixAnchorGetId(s.widget, top), PagrixAnchorGetId(s.widget, bottom)};
  EXPECT_EQ(1, ids[0]);
  EXPECT_EQ(2, ids[1]);
  // Opened after the ids are fetched, so it collects only what the lookups by number report.
  pagrix_test::DebugFile out;
  for (int id : ids) {
    PagrixObjectElement *el = _PagrixGetAnchorByValue(s.html, id);
    ASSERT_NE(nullptr, el) << id;
    EXPECT_EQ(id, el->named_anchor);
  }
  // Must come before the lookup of 7, which does write the message.
  EXPECT_EQ(std::string::npos, out.text().find("Misaligned")) << out.text();
  // The document has two named anchors, so 7 belongs to none and the search ends in null.
  EXPECT_EQ(nullptr, _PagrixGetAnchorByValue(s.html, 7));
  EXPECT_NE(std::string::npos,
            out.text().find("Misaligned anchor stack (id=7), trying to recover."));
}

TEST(PublicCalls, AJumpDoesNothingWhileTheDocumentFits) {
  Shown s(300, 400, "<body>a<p><a name=\"there\">there</a></body>");
  // Without this the test would prove little: the jump is ignored because there is nothing to
  // scroll.
  ASSERT_FALSE(s.html->needs_vsb);
  char there[] = "#there";
  PagrixAnchorScrollToName(s.widget, there);
  EXPECT_EQ(0, s.html->scroll_y);
}

// An anchor at the very top of a document with a narrow top margin (a
// frame's is 5 pixels) lies less than its height below the top: a jump to
// it from further down scrolls to the top, by name and by id.
TEST(PublicCalls, AJumpToAnAnchorAtTheTopScrollsToTheTop) {
  std::string text = "<body><a name=\"top\">Top</a><br>";
  for (int i = 0; i < 40; i++) text += "line " + std::to_string(i) + "<br>";
  text += "</body>";
  char top[] = "#top";
  for (int margin : {0, 5}) {
    SCOPED_TRACE(margin);
    Shown s(300, 200);
    // Set before the source is loaded, so that the layout starts from this margin.
    s.html->margin_height = guint16(margin);
    gtk_pagrix_source(s.html, text.c_str());
    // The scrollbar flag and the anchor's position are read next, so the widget has to finish its
    // pending work first.
    Shown::settle();
    ASSERT_TRUE(s.html->needs_vsb);
    PagrixObjectElement *anchor = _PagrixGetAnchorByName(s.html, top);
    ASSERT_NE(nullptr, anchor);
    // Makes sure the case is the intended one. With y at 12 and a height of 15, for example, the
    // jump would aim at -3 and has to stop at 0.
    ASSERT_LT(anchor->y - anchor->height, 0);
    // Moves away from 0 first; otherwise a jump that did nothing would pass. The same is done
    // again before the jump by id.
    _PagrixMoveToPos(s.html->vsb, s.html, 300);
    PagrixAnchorScrollToName(s.widget, top);
    EXPECT_EQ(0, s.html->scroll_y) << "by name";
    _PagrixMoveToPos(s.html->vsb, s.html, 300);
    PagrixAnchorScrollToId(s.widget, PagrixAnchorGetId(s.widget, top));
    EXPECT_EQ(0, s.html->scroll_y) << "by id";
  }
}

TEST(PublicCalls, WhatLiesUnderAPoint) {
  Shown s(300, 200,
          "<body>plain words<p><a href=\"http://example.org/\" title=\"T\">a link</a>"
          "<p>more</body>");
  GtkWidget *w = s.widget;
  GtkPagrix *h = s.html;
  // The document's only link. The view is not scrolled, so the word's layout position can be used
  // as a point in the window, and 2 pixels in lands inside the word.
  PagrixLayoutWord *link = &h->anchors[0];
  PagrixXYInfo *on = PagrixXYToInfo(w, link->x + 2, link->y + 2);
  ASSERT_NE(nullptr, on->anchor);
  EXPECT_STREQ("http://example.org/", on->anchor->href);
  EXPECT_STREQ("T", on->anchor->title);
  EXPECT_EQ(PAGRIX_URL_HTTP, on->anchor->url_type);
  EXPECT_EQ(link->line, on->line);
  EXPECT_EQ(link->x + 2, on->x);
  // The record is the library's: the next call overwrites it.
  PagrixXYInfo *off = PagrixXYToInfo(w, 250, 5);
  // Same address, which is why everything about the first point is checked before the second call.
  EXPECT_EQ(on, off);
  EXPECT_EQ(nullptr, off->anchor);
  EXPECT_EQ(nullptr, off->image);
  // is_map is 1 where there is no image and 0 over a plain one, as WhatLiesUnderAnImage shows.
  EXPECT_EQ(1, off->is_map);
  EXPECT_EQ(250, off->x);
  // Walks the elements to the one whose first word is "more", skipping those without words. The
  // loop has no end check, so the document must keep a paragraph that starts with that word.
  PagrixObjectElement *more = h->formatted;
  while (more->n_words == 0 || pagrix_test::word_text(more->words[0]) != "more") more = more->next;
  EXPECT_EQ(more->line, PagrixXYToInfo(w, 30, more->y + 2)->line);
}

// A point as far outside the work area as an int reaches, in a scrolled
// view, holds nothing: no anchor, no image, no position wrapped round to
// the other side of the document.
TEST(PublicCalls, APointFarOutsideTheScrolledViewHoldsNothing) {
  std::string doc = "<body><a href=\"#x\">link</a><pre>";
  for (int i = 0; i < 60; i++)
    doc += "line " + std::to_string(i) + " and a tail that runs far out to the right\n";
  Shown s(300, 200, doc + "</pre></body>");
  GtkPagrix *h = s.html;
  ASSERT_TRUE(h->needs_hsb && h->needs_vsb);
  // The offsets matter: a place in the document is the point plus the scroll position, and INT_MAX
  // + 40 does not fit in an int.
  _PagrixMoveToPos(h->hsb, h, 40);
  _PagrixMoveToPos(h->vsb, h, 50);
  // Both coordinates far out, then one at a time with the other at 5, inside the view, so that
  // each axis is tested by itself.
  const struct {
    int x, y;
  } points[] = {{INT_MAX, INT_MAX}, {INT_MAX, 5}, {5, INT_MAX}, {INT_MIN, INT_MIN}};
  for (const auto &p : points) {
    PagrixXYInfo *info = PagrixXYToInfo(s.widget, p.x, p.y);
    EXPECT_EQ(p.x, info->x);
    EXPECT_EQ(p.y, info->y);
    EXPECT_EQ(nullptr, info->anchor) << p.x << "," << p.y;
    EXPECT_EQ(nullptr, info->image) << p.x << "," << p.y;
    EXPECT_EQ(1, info->is_map);
  }
}

// An image smaller than the text beside it: a point is over the image where
// the image is drawn, not where the line's text reaches.
TEST(PublicCalls, WhatLiesUnderAnImage) {
  // An 8 by 2 bitmap in a file of its own, removed when the test ends.
  struct ImageFile {
    std::string path;
    // Runs on a failed ASSERT too, which returns early. The object is declared before the widget
    // and so destroyed after it, which keeps the file in place as long as the widget lives.
    ~ImageFile() {
      if (!path.empty()) g_unlink(path.c_str());
    }
  } file;
  gchar *name = nullptr;
  int fd = g_file_open_tmp("pagrix-xy-XXXXXX.xbm", &name, nullptr);
  ASSERT_GE(fd, 0);
  // Only the unique name is wanted; the contents are written by name below.
  close(fd);
  file.path = name;
  g_free(name);
  const char xbm[] =
      "#define i_width 8\n#define i_height 2\nstatic char i_bits[] = {0xff, 0xff};\n";
  ASSERT_TRUE(g_file_set_contents(file.path.c_str(), xbm, -1, nullptr));
  Shown s(300, 200,
          "<body>Tall text <img src=\"" + file.path + "\" width=30 height=8> here</body>");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img);
  ASSERT_NE(nullptr, img->owner);
  const PagrixLayoutWord &word = img->owner->words[0];
  // The word has the image's own height, not that of the taller text on the line, and the cases
  // below rely on it.
  ASSERT_EQ(8, word.height);
  // With a height of 8, offsets 0, 4 and 8 count as on the image, its lower edge included, while 3
  // pixels beyond either edge do not.
  const struct {
    int dy;  // from the image's top edge
    bool on;
  } cases[] = {{-3, false}, {0, true}, {4, true}, {8, true}, {11, false}};
  for (const auto &c : cases) {
    PagrixXYInfo *info = PagrixXYToInfo(s.widget, word.x + 10, word.y + c.dy);
    if (!c.on) {
      EXPECT_EQ(nullptr, info->image) << c.dy;
      continue;
    }
    ASSERT_NE(nullptr, info->image) << c.dy;
    EXPECT_EQ(file.path, info->image->url);
    EXPECT_EQ(0, info->is_map);
    EXPECT_EQ(img->owner->line, info->line);
  }
}

TEST(PublicCalls, TextAndVersion) {
  Shown s(200, 100, "<body><p>one</p></body>");
  EXPECT_STREQ("<body><p>one</p></body>", PagrixTextGetSource(s.widget));
  // This string is the caller's to free, unlike the one from PagrixTextGetSource above.
  char *again = PagrixTextGetString(s.widget);
  ASSERT_NE(nullptr, again);
  EXPECT_NE(nullptr, strstr(again, "one"));
  free(again);
  EXPECT_EQ(1102, PagrixGetVersion());
  pagrix_test::DebugFile out;
  // Both requests are turned down with null, each with a message of its own, looked for below.
  EXPECT_EQ(nullptr, PagrixTextGetFormatted(s.widget, 0, nullptr, 2));
  EXPECT_EQ(nullptr, PagrixTextGetFormatted(s.widget, 2, nullptr, 1));
  std::string text = out.text();
  EXPECT_NE(std::string::npos,
            text.find("Formatted text output: postscript requires a papertype."));
  EXPECT_NE(std::string::npos,
            text.find("Formatted text output: custom papersize misses a papersize definition."));
  PagrixRedisplay(s.widget);
  EXPECT_NE(nullptr, s.html->formatted);
}

TEST(PublicCalls, AForeignWidgetGetsTheBadParentWarning) {
  // No Shown is made here, so the display has to be set up before the label is created.
  vorla_test::use_x_server();
  gtk_type_class(gtk_pagrix_get_type());
  pagrix_test::DebugFile out;
  GtkWidget *label = gtk_label_new("not html");
  // A new label has only a floating reference and no container to take it. Sinking it gives the
  // test a reference of its own, dropped at the end.
  g_object_ref_sink(label);
  char name[] = "#x";
  EXPECT_EQ(nullptr, PagrixGetTitle(label));
  // A null widget gets the "NULL parent" wording, a widget of another type the "Invalid parent"
  // one.
  EXPECT_EQ(nullptr, PagrixTextGetSource(nullptr));
  EXPECT_EQ(-1, PagrixAnchorGetId(label, name));
  EXPECT_EQ(nullptr, PagrixXYToInfo(label, 0, 0));
  // Returns nothing, so the message is the only sign that the label was refused.
  PagrixTextSetString(label, name);
  std::string text = out.text();
  EXPECT_NE(std::string::npos, text.find("Invalid parent passed to PagrixGetTitle."));
  EXPECT_NE(std::string::npos, text.find("NULL parent passed to PagrixTextGetSource."));
  EXPECT_NE(std::string::npos, text.find("Invalid parent passed to PagrixAnchorGetId."));
  EXPECT_NE(std::string::npos, text.find("Invalid parent passed to PagrixXYToInfo."));
  EXPECT_NE(std::string::npos, text.find("Invalid parent passed to PagrixTextSetString."));
  g_object_unref(label);
}

// A caller may hold the widget past its destroy (a loader finishing late,
// a callback after the window closed): each public call then does nothing,
// with no warning, and gives its neutral result; the widget makes again
// nothing that its destroy released.
TEST(PublicCalls, ADestroyedWidgetStillHeldTakesNoCall) {
  // Pairs a call with its name. The lambdas capture nothing, so that they convert to this plain
  // function pointer.
  struct Call {
    const char *name;
    void (*run)(GtkWidget *w);
  };
  // Static, so that the lambdas can use them without a capture, and writable because the calls
  // take plain char pointers.
  static char text[] = "<body><a name=\"top\">again</a></body>", name[] = "#top";
  // Each entry checks the neutral result of its call: null for a pointer, -1 for an anchor id,
  // false for the head. Calls that return nothing only have to run. A new public call that takes
  // the widget needs an entry here.
  const Call calls[] = {
      {"PagrixTextSetString", [](GtkWidget *w) { PagrixTextSetString(w, text); }},
      {"PagrixTextSetStringWithLength",
       [](GtkWidget *w) { PagrixTextSetStringWithLength(w, text, 20); }},
      {"PagrixTextGetSource", [](GtkWidget *w) { EXPECT_EQ(nullptr, PagrixTextGetSource(w)); }},
      {"PagrixTextGetString", [](GtkWidget *w) { EXPECT_EQ(nullptr, PagrixTextGetString(w)); }},
      {"PagrixTextGetFormatted",
       [](GtkWidget *w) { EXPECT_EQ(nullptr, PagrixTextGetFormatted(w, 0, nullptr, 0)); }},
      {"PagrixRedisplay", [](GtkWidget *w) { PagrixRedisplay(w); }},
      {"PagrixGetTitle", [](GtkWidget *w) { EXPECT_EQ(nullptr, PagrixGetTitle(w)); }},
      {"PagrixGetHeadAttributes",
       [](GtkWidget *w) {
         PagrixHeadAttributes head;
         memset(&head, 0, sizeof head);
         EXPECT_FALSE(PagrixGetHeadAttributes(w, &head, PAGRIX_HEAD_ALL));
         EXPECT_EQ(nullptr, head.title);
         PagrixGetHeadAttributes(w, &head, 0);
       }},
      {"PagrixAnchorGetId", [](GtkWidget *w) { EXPECT_EQ(-1, PagrixAnchorGetId(w, name)); }},
      {"PagrixAnchorScrollToId", [](GtkWidget *w) { PagrixAnchorScrollToId(w, 1); }},
      {"PagrixAnchorScrollToName", [](GtkWidget *w) { PagrixAnchorScrollToName(w, name); }},
      {"PagrixTextScrollToLine", [](GtkWidget *w) { PagrixTextScrollToLine(w, 40); }},
      {"PagrixXYToInfo", [](GtkWidget *w) { EXPECT_EQ(nullptr, PagrixXYToInfo(w, 5, 5)); }},
      {"PagrixFrameGetChild",
       [](GtkWidget *w) { EXPECT_EQ(nullptr, PagrixFrameGetChild(w, "a")); }},
  };
  // On a live widget these documents would give real answers: the first has a title, a "top"
  // anchor and enough lines to scroll, the second a frame named "a". A neutral result therefore
  // comes from the destroy, not from an empty document.
  const char *docs[] = {
      "<html><head><title>T</title></head><body><a name=\"top\">top</a> <a href=\"#top\">up"
      "</a><pre>\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n</pre></body></html>",
      "<html><frameset cols=\"50%,*\"><frame name=a><frame name=b></frameset></html>"};
  // Each pair of document and call goes through call_when_destroyed separately, so no call can
  // hide the effect of another.
  for (const char *doc : docs)
    for (const Call &call : calls)
      pagrix_test::call_when_destroyed(doc, call.name,
                                       [&](GtkPagrix *h) { call.run(GTK_WIDGET(h)); });
}

}  // namespace
