// The document cycle on shown widgets: pending stages and freezing, the
// replacement of a document, resizes, the scrollbars, scrolling and the
// line routines, up to a document of 100,000 lines.

#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <limits.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "debug-file.h"
#include "image-files.h"
#include "gtk-pagrix.h"
#include "pagrix-fixture.h"
#include "pagrix-format.h"
#include "pagrix-frames.h"
#include "pagrix-images.h"
#include "pagrix-layout.h"
#include "pagrix-stringutil.h"
#include "test-support.h"
#include "widget-helpers.h"

namespace {

using pagrix_test::Shown;

// Counts parses ("document" once per pass of a balanced text) and formats
// ("anchor_visited" once per anchor of the document, which has one).
struct Counters {
  int parses = 0, formats = 0;
  explicit Counters(GtkPagrix *h) {
    gtk_signal_connect(GTK_OBJECT(h), "document",
                       GTK_SIGNAL_FUNC(+[](GtkPagrix *, gpointer, gpointer d) {
                         static_cast<Counters *>(d)->parses++;
                       }),
                       this);
    gtk_signal_connect(GTK_OBJECT(h), "anchor_visited",
                       GTK_SIGNAL_FUNC(+[](GtkPagrix *, char *, gpointer, gpointer d) -> int {
                         static_cast<Counters *>(d)->formats++;
                         return 0;
                       }),
                       this);
  }
};

const char *const kOneAnchor = "<body><a href=\"#x\">link</a> and text</body>";

std::string lines(int n) {
  std::string s = "<body><pre>";
  for (int i = 0; i < n; i++) s += "line " + std::to_string(i) + "\n";
  return s + "</pre></body>";
}

TEST(DocumentCycle, FrozenSettingsRunOneUpdateAtTheThaw) {
  Shown s(300, 200, kOneAnchor);
  GtkPagrix *h = s.html;
  Counters n(h);
  gtk_pagrix_freeze(h);
  gtk_pagrix_freeze(h);
  gtk_pagrix_set_alignment(h, 1);
  gtk_pagrix_set_outline(h, 0);
  gtk_pagrix_set_anchor_buttons(h, 0);
  gtk_pagrix_thaw(h);
  EXPECT_EQ(0, n.parses);  // still frozen once
  gtk_pagrix_thaw(h);
  EXPECT_EQ(1, n.parses);
  EXPECT_EQ(1, n.formats);
  EXPECT_EQ(PAGRIX_ALIGN_CENTER, h->formatted->next->halign);
  gtk_pagrix_thaw(h);  // at 0: nothing
  EXPECT_EQ(0, h->freeze_count);
  EXPECT_EQ(1, n.parses);
}

TEST(DocumentCycle, TheSameTextAgainDropsAPendingReparse) {
  Shown s(300, 200, kOneAnchor);
  GtkPagrix *h = s.html;
  Counters n(h);
  gtk_pagrix_freeze(h);
  gtk_pagrix_source(h, "<body><a href=\"#y\">other</a></body>");
  EXPECT_EQ(1, h->reparse);
  gtk_pagrix_source(h, "<body><a href=\"#y\">other</a></body>");
  EXPECT_EQ(0, h->reparse);
  gtk_pagrix_thaw(h);
  EXPECT_EQ(0, n.parses);
  // Not frozen, a new text is parsed and formatted at once.
  gtk_pagrix_source(h, kOneAnchor);
  EXPECT_EQ(1, n.parses);
  EXPECT_EQ(1, n.formats);
}

TEST(DocumentCycle, ReplacementRunsAtOnceEvenFrozen) {
  Shown s(300, 200, kOneAnchor);
  GtkPagrix *h = s.html;
  Counters n(h);
  gtk_pagrix_freeze(h);
  char text[] = "<body><a href=\"#z\">new</a></body>";
  PagrixTextSetString(s.widget, text);
  EXPECT_EQ(1, n.parses);
  EXPECT_EQ(1, n.formats);
  EXPECT_STREQ(text, h->source);
  // A text that starts with the current one, given with its length, and
  // the current text itself, change nothing.
  char longer[] = "<body><a href=\"#z\">new</a></body><p>more";
  PagrixTextSetStringWithLength(s.widget, longer, int(strlen(text)));
  PagrixTextSetStringWithLength(s.widget, h->value, 3);
  EXPECT_EQ(1, n.parses);
  // No text leaves an empty document.
  PagrixTextSetString(s.widget, nullptr);
  EXPECT_EQ(nullptr, h->source);
  EXPECT_EQ(nullptr, h->elements);
  EXPECT_EQ(nullptr, h->formatted);
  gtk_pagrix_thaw(h);
}

// Only a text whose copy would equal the current one changes nothing: the
// start of the current text is a new, shorter document.
TEST(DocumentCycle, ReplacementByTheStartOfTheCurrentTextTakesIt) {
  const std::string current = "<body><p>one</p><p>two</p></body>";
  const struct {
    std::string text;
    int length;
    const char *source;
  } rows[] = {
      {"<body><p>one</p>", 16, "<body><p>one</p>"},
      {current, 16, "<body><p>one</p>"},
  };
  for (const auto &row : rows) {
    Shown s(300, 200, current);
    std::string text = row.text;
    PagrixTextSetStringWithLength(s.widget, &text[0], row.length);
    EXPECT_STREQ(row.source, s.html->source) << row.text;
  }
  // The current text again, with a length past its end, stays as it is.
  Shown s(300, 200, current);
  Counters n(s.html);
  std::string again = current;
  PagrixTextSetStringWithLength(s.widget, &again[0], int(current.size()) + 10);
  EXPECT_EQ(0, n.parses);
}

// The widget's own text, which PagrixTextGetSource hands out, may give the
// new document: a part of it is copied before the old text goes.
TEST(DocumentCycle, ReplacementByAPartOfTheWidgetsOwnText) {
  Shown s(300, 200, "<html><body><p>kept</p></body></html>");
  char *own = PagrixTextGetSource(s.widget);
  ASSERT_NE(nullptr, own);
  PagrixTextSetString(s.widget, own + 6);
  EXPECT_STREQ("<body><p>kept</p></body></html>", s.html->source);
  PagrixTextSetStringWithLength(s.widget, PagrixTextGetSource(s.widget) + 6, 5);
  EXPECT_STREQ("<p>ke", s.html->source);
}

// A length past the end of the text takes the whole text and no more: the
// copy is as long as the text, whatever length the caller gave.
TEST(DocumentCycle, ReplacementWithALengthPastTheTextCopiesOnlyTheText) {
  Shown s(300, 200, kOneAnchor);
  char text[] = "<body><p>short</p></body>";
  for (int length : {int(strlen(text)) + 1, 64 << 20, INT_MAX}) {
    PagrixTextSetString(s.widget, nullptr);
    PagrixTextSetStringWithLength(s.widget, text, length);
    ASSERT_STREQ(text, s.html->source) << length;
    EXPECT_LT(malloc_usable_size(s.html->source), size_t(256)) << length;
    EXPECT_EQ((std::vector<std::string>{"short"}), pagrix_test::words_of(s.html->formatted))
        << length;
  }
}

// A "document" handler may give up on a document and load another one in
// its place: the replacement's objects are the widget's, and the list of
// the pass it was told about is not handed out again.
TEST(DocumentCycle, ADocumentHandlerMayReplaceTheDocument) {
  Shown s(300, 200, kOneAnchor);
  static char replacement[] = "<body><p>replacement</p></body>";
  static bool replaced;
  replaced = false;
  gtk_signal_connect(GTK_OBJECT(s.html), "document",
                     GTK_SIGNAL_FUNC(+[](GtkPagrix *h, gpointer, gpointer) {
                       if (replaced) return;
                       replaced = true;
                       PagrixTextSetString(GTK_WIDGET(h), replacement);
                     }),
                     nullptr);
  char text[] = "<body><p>given</p></body>";
  PagrixTextSetString(s.widget, text);
  EXPECT_TRUE(replaced);
  EXPECT_STREQ(replacement, s.html->source);
  char *rebuilt = PagrixTextGetString(s.widget);
  EXPECT_STREQ("<html><body><p>replacement</p></body></html>", rebuilt);
  free(rebuilt);
}

// Asks for one more pass and disconnects itself.
void redo_once(GtkPagrix *h, PagrixDocumentCallbackInfo *info, gpointer) {
  info->redo = 1;
  gtk_signal_disconnect_by_func(GTK_OBJECT(h), GTK_SIGNAL_FUNC(redo_once), nullptr);
}

// A "document" handler that disconnects itself after asking for another
// pass leaves the passes that follow to the rule for a widget without a
// handler: the next pass is the last when the list nests (and a list that
// never nests is parsed three times in all), rather than one pass after
// another without end.
TEST(DocumentCycle, AHandlerThatLeavesHandsThePassesBack) {
  const struct {
    const char *text;
    int passes;
  } rows[] = {{"<body><p>nests</p></body>", 2}, {"</b></table><head><p></a>", 3}};
  for (const auto &row : rows) {
    Shown s(300, 200);
    gtk_signal_connect(GTK_OBJECT(s.html), "document", GTK_SIGNAL_FUNC(redo_once), nullptr);
    pagrix_test::DebugFile file;
    PAGRIX_DEBUG_LEVELS_DEFINED[4] = 1;
    alarm(20);  // the old behaviour never returns
    PagrixTextSetString(s.widget, const_cast<char *>(row.text));
    alarm(0);
    PAGRIX_DEBUG_LEVELS_DEFINED[4] = 0;
    std::string log = file.text();
    int passes = 0;
    for (size_t pos = 0; (pos = log.find("parse.c: parseHTML, pass ", pos)) != std::string::npos;
         pos++)
      passes++;
    EXPECT_EQ(row.passes, passes) << row.text << "\n" << log;
  }
}

// A widget of 300 by 200 in a window that is not shown yet.
GtkPagrix *in_unshown_window(GtkWidget **window) {
  vorla_test::use_x_server(100, 24);
  *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *widget = gtk_pagrix_new();
  gtk_widget_set_size_request(widget, 300, 200);
  gtk_container_add(GTK_CONTAINER(*window), widget);
  return GTK_PAGRIX(widget);
}

// Shows the window, which runs the widget's first update.
void show_window(GtkWidget *window, GtkPagrix *h) {
  gtk_widget_show_all(window);
  for (int i = 0; i < 100 && !GTK_WIDGET_MAPPED(h->work_area); i++) Shown::settle();
}

// A document given before the widget is first shown replaces the text at
// once, before the first update has run: that update shows it (or the
// empty text given after it) and lets the objects the replacement made
// go, as the leak checker of the sanitizer build sees.
TEST(DocumentCycle, AReplacementBeforeTheFirstUpdate) {
  const struct {
    bool emptied;
    std::vector<std::string> words;
  } rows[] = {{false, {"early", "words"}}, {true, {}}};
  for (const auto &row : rows) {
    GtkWidget *window;
    GtkPagrix *h = in_unshown_window(&window);
    GtkWidget *widget = GTK_WIDGET(h);
    char text[] = "<body><p>early <a href=\"#x\">words</a></p></body>";
    PagrixTextSetString(widget, text);
    ASSERT_NE(nullptr, h->elements);
    ASSERT_NE(nullptr, h->formatted);
    if (row.emptied) gtk_pagrix_source(h, nullptr);
    show_window(window, h);
    EXPECT_EQ(1, h->initialized);
    EXPECT_EQ(row.words, pagrix_test::words_of(h->formatted)) << row.emptied;
    gtk_widget_destroy(window);
  }
}

// A document given before the first update has no saved colours to start
// from: the first update keeps the widget's own colours as the defaults,
// whatever colours that document's body chose, and a later document
// without colours of its own shows those defaults.
TEST(DocumentCycle, AReplacementBeforeTheFirstUpdateKeepsTheWidgetsColours) {
  GtkWidget *window;
  GtkPagrix *h = in_unshown_window(&window);
  GtkWidget *widget = GTK_WIDGET(h);
  const guint32 anchor = h->anchor_fg, visited = h->anchor_visited_fg;
  ASSERT_NE(anchor, visited);
  char early[] = "<body vlink=\"#00ff00\"><p>early <a href=\"#x\">words</a></p></body>";
  PagrixTextSetString(widget, early);
  show_window(window, h);
  ASSERT_EQ(1, h->initialized);
  EXPECT_EQ(anchor, h->def_anchor_fg);
  EXPECT_EQ(visited, h->def_anchor_visited_fg);
  EXPECT_EQ(0x00ff00u, h->anchor_visited_fg) << "the document's own colour";
  char plain[] = "<body><p>later <a href=\"#y\">words</a></p></body>";
  PagrixTextSetString(widget, plain);
  EXPECT_EQ(anchor, h->anchor_fg);
  EXPECT_EQ(visited, h->anchor_visited_fg);
  gtk_widget_destroy(window);
}

// Emptying a document that is empty already is handing the widget the
// text it has: nothing happens, and "link" is not told of it again.
TEST(DocumentCycle, EmptyingAnEmptyDocumentChangesNothing) {
  Shown s(300, 200, kOneAnchor);
  PagrixTextSetString(s.widget, nullptr);
  ASSERT_EQ(nullptr, s.html->value);
  int links = 0;
  gtk_signal_connect(
      GTK_OBJECT(s.html), "link",
      GTK_SIGNAL_FUNC(+[](GtkPagrix *, gpointer, gpointer d) { ++*static_cast<int *>(d); }),
      &links);
  PagrixTextSetString(s.widget, nullptr);
  PagrixTextSetStringWithLength(s.widget, nullptr, 5);
  EXPECT_EQ(0, links);
  // A text again is a new document.
  PagrixTextSetString(s.widget, const_cast<char *>(kOneAnchor));
  EXPECT_EQ(1, links);
  EXPECT_NE(nullptr, s.html->formatted);
}

// A handler the formatter calls ("anchor_visited") may change a setting:
// the update the setting asks for waits until the format in hand is done
// (it still walks the objects a new parse or format frees), then runs.
TEST(DocumentCycle, ASettingAHandlerChangesDuringAnUpdateWaitsForIt) {
  Shown s(300, 200, kOneAnchor);
  GtkPagrix *h = s.html;
  static int visits;
  visits = 0;
  gtk_signal_connect(GTK_OBJECT(h), "anchor_visited",
                     GTK_SIGNAL_FUNC(+[](GtkPagrix *html, char *, gpointer, gpointer) -> int {
                       if (visits++ == 0) gtk_pagrix_set_anchor_underline_type(html, 2);
                       return 0;
                     }),
                     nullptr);
  gtk_pagrix_source(h, "<body><a href=\"#a\">one</a> <a href=\"#b\">two</a> three</body>");
  EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), pagrix_test::words_of(h->formatted));
  // The document formatted again after the change: both anchors show it.
  EXPECT_EQ(4, visits);
  ASSERT_EQ(2, h->num_anchors);
  for (int i = 0; i < h->num_anchors; i++) EXPECT_EQ(0x52, h->anchors[i].line_data) << i;
  EXPECT_EQ(0, h->reparse + h->reformat + h->redisplay + h->free_images);
  // A handler that also freezes the widget leaves the change to the thaw.
  static bool freeze;
  freeze = true;
  gtk_signal_connect(GTK_OBJECT(h), "anchor_visited",
                     GTK_SIGNAL_FUNC(+[](GtkPagrix *html, char *, gpointer, gpointer) -> int {
                       if (std::exchange(freeze, false)) {
                         gtk_pagrix_freeze(html);
                         gtk_pagrix_set_anchor_underline_type(html, 4);
                       }
                       return 0;
                     }),
                     nullptr);
  gtk_pagrix_set_allow_font_switching(h, 0);
  EXPECT_EQ(1, h->freeze_count);
  EXPECT_EQ(1, h->reformat);
  gtk_pagrix_thaw(h);
  for (int i = 0; i < h->num_anchors; i++) EXPECT_EQ(0x54, h->anchors[i].line_data) << i;
  // The same during a replacement, which runs the update when it is done.
  static bool plain;
  plain = true;
  gtk_signal_connect(GTK_OBJECT(h), "anchor_visited",
                     GTK_SIGNAL_FUNC(+[](GtkPagrix *html, char *, gpointer, gpointer) -> int {
                       if (std::exchange(plain, false))
                         gtk_pagrix_set_anchor_underline_type(html, 0);
                       return 0;
                     }),
                     nullptr);
  PagrixTextSetString(s.widget, const_cast<char *>("<body><a href=\"#c\">new</a> <a "
                                                   "href=\"#d\">ones</a></body>"));
  EXPECT_EQ((std::vector<std::string>{"new", "ones"}), pagrix_test::words_of(h->formatted));
  ASSERT_EQ(2, h->num_anchors);
  for (int i = 0; i < h->num_anchors; i++) EXPECT_EQ(0x00, h->anchors[i].line_data) << i;
  EXPECT_EQ(0, h->reparse + h->reformat + h->redisplay + h->free_images);
}

// A handler the formatter calls may also give the widget another
// document: it replaces the one being formatted once that format is done,
// whether an update or a replacement formats it.
TEST(DocumentCycle, AReplacementAHandlerAsksForDuringAFormatWaitsForIt) {
  for (bool by_replacement : {false, true}) {
    Shown s(300, 200, kOneAnchor);
    static char other[] = "<body><p>other <a href=\"#o\">words</a></p></body>";
    static int visits;
    visits = 0;
    gtk_signal_connect(GTK_OBJECT(s.html), "anchor_visited",
                       GTK_SIGNAL_FUNC(+[](GtkPagrix *html, char *, gpointer, gpointer) -> int {
                         if (visits++ == 0) PagrixTextSetString(GTK_WIDGET(html), other);
                         return 0;
                       }),
                       nullptr);
    char text[] = "<body><a href=\"#a\">one</a> <a href=\"#b\">two</a> three</body>";
    if (by_replacement)
      PagrixTextSetString(s.widget, text);
    else
      gtk_pagrix_source(s.html, text);
    EXPECT_STREQ(other, s.html->source) << by_replacement;
    EXPECT_EQ((std::vector<std::string>{"other", "words"}),
              pagrix_test::words_of(s.html->formatted))
        << by_replacement;
    EXPECT_EQ(1, s.html->num_anchors);
    EXPECT_EQ(3, visits);  // one, two, then the other document's anchor
  }
}

// The entries inside a widget, its internal children's included.
int entries_in(GtkWidget *widget) {
  int n = GTK_IS_ENTRY(widget) ? 1 : 0;
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget *child, gpointer count) { *static_cast<int *>(count) += entries_in(child); },
        &n);
  return n;
}

// A handler told of a document just parsed, before it is formatted, may
// give the widget another document: a "link" handler, told of the head's
// links (a page that forwards to the one its link names), or a "frame"
// handler, told of the frames of a frameset before or once their children
// are made. That document is shown, with its form and its anchor, and
// nothing of the first one's format is left to read, whether the first
// update, an update or a replacement parsed the first document.
TEST(DocumentCycle, AHandlerOfTheParsedDocumentMayReplaceIt) {
  static char other[] =
      "<body><p>other <a href=\"#o\">words</a></p>"
      "<form action=\"/go\"><input type=text name=q></form></body>";
  const char *const with_link =
      "<head><link rel=\"next\" href=\"n.html\"></head>"
      "<body><a href=\"#a\">one</a> <a href=\"#b\">two</a>"
      "<form action=\"/p\"><input type=text name=p><input type=text name=r></form></body>";
  const char *const frameset =
      "<html><frameset cols=\"50%,50%\"><frame name=x src=a.html><frame name=y src=b.html>"
      "</frameset></html>";
  const struct {
    const char *signal;
    int reason;  // of the record that replaces the document
    const char *text;
  } rows[] = {
      {"link", PAGRIX_CR_LINK, with_link},
      {"frame", PAGRIX_CR_FRAME_CREATE, frameset},
      {"frame", PAGRIX_CR_FRAME, frameset},
  };
  enum Drive { kFirstUpdate, kUpdate, kReplacement };
  for (const auto &row : rows)
    for (Drive drive : {kFirstUpdate, kUpdate, kReplacement}) {
      SCOPED_TRACE(std::string(row.signal) + " " + std::to_string(row.reason) +
                   (drive == kFirstUpdate ? ", first update"
                    : drive == kUpdate    ? ", update"
                                          : ", replacement"));
      GtkWidget *window;
      GtkPagrix *h = in_unshown_window(&window);
      // Records of both signals start with their reason.
      static int reason, calls;
      reason = row.reason;
      calls = 0;
      auto connect = [&] {
        g_signal_connect(h, row.signal, G_CALLBACK(+[](GtkPagrix *html, const int *record) {
                           if (*record == reason && calls++ == 0)
                             PagrixTextSetString(GTK_WIDGET(html), other);
                         }),
                         nullptr);
      };
      vorla_test::LogCapture log;
      if (drive == kFirstUpdate) {
        connect();
        gtk_pagrix_source(h, row.text);
      }
      show_window(window, h);
      if (drive != kFirstUpdate) connect();
      if (drive == kUpdate) gtk_pagrix_source(h, row.text);
      if (drive == kReplacement) PagrixTextSetString(GTK_WIDGET(h), const_cast<char *>(row.text));
      Shown::settle();
      EXPECT_STREQ(other, h->source);
      // The input's name stands in the formatted list as a word.
      EXPECT_EQ((std::vector<std::string>{"other", "words", "q"}),
                pagrix_test::words_of(h->formatted));
      EXPECT_EQ(1, h->num_anchors);
      EXPECT_EQ(1, entries_in(GTK_WIDGET(h)));
      EXPECT_EQ(0, h->nframes);
      for (const auto &r : log.records()) ADD_FAILURE() << r.domain << ": " << r.message;
      gtk_widget_destroy(window);
    }
}

// A half-transparent red PNG with an alpha channel, in a directory of its
// own that goes with it and the other files the test writes there.
class AlphaPng {
 public:
  AlphaPng() : dir_(g_dir_make_tmp("pagrix-alpha-XXXXXX", nullptr)) {
    if (!dir_) return;
    path = std::string(dir_) + "/alpha.png";
    GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 20, 20);
    gdk_pixbuf_fill(pb, 0xff000080);
    if (!gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, NULL)) path.clear();
    g_object_unref(pb);
  }
  ~AlphaPng() {
    if (!dir_) return;
    if (GDir *dir = g_dir_open(dir_, 0, nullptr)) {
      while (const char *name = g_dir_read_name(dir))
        g_unlink((std::string(dir_) + "/" + name).c_str());
      g_dir_close(dir);
    }
    g_rmdir(dir_);
    g_free(dir_);
  }
  AlphaPng(const AlphaPng &) = delete;
  AlphaPng &operator=(const AlphaPng &) = delete;

  std::string path;

 private:
  gchar *dir_;
};

// The window of the widget a handler was called on: the handlers below
// destroy it, as a browser closing its window from a callback does.
GtkWidget *closing_window;

int close_window() {
  if (closing_window) gtk_widget_destroy(std::exchange(closing_window, nullptr));
  return 0;
}

// Calls of the procedures below after they destroyed the widget: the
// widget's work must not ask the application anything more.
int late_calls;

PagrixImageInfo *closing_image_proc(GtkWidget *, char *, gpointer) {
  if (!closing_window) late_calls++;
  close_window();
  return nullptr;
}

gpointer closing_event_proc(GtkWidget *, char *, gpointer) {
  if (!closing_window) late_calls++;
  close_window();
  return nullptr;
}

void close_on_alpha(GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer) {
  if (info->href && strstr(info->href, "processing alpha channel")) close_window();
}

// Runs drive, whose handlers destroy the window of the widget: that the
// handler ran, that nothing was logged and that the widget was let go.
template <class Drive>
void expect_closed_by(GtkWidget *window, GtkPagrix *h, Drive drive) {
  GtkWidget *gone = GTK_WIDGET(h);
  g_object_add_weak_pointer(G_OBJECT(h), reinterpret_cast<gpointer *>(&gone));
  closing_window = window;
  late_calls = 0;
  {
    vorla_test::LogCapture log;
    drive();
    Shown::settle();
    for (const auto &r : log.records()) ADD_FAILURE() << r.domain << ": " << r.message;
  }
  EXPECT_EQ(nullptr, closing_window) << "the handler ran";
  EXPECT_EQ(0, late_calls) << "the procedure was asked again after the destroy";
  EXPECT_EQ(nullptr, gone) << "the widget was let go";
  if (gone) g_object_remove_weak_pointer(G_OBJECT(gone), reinterpret_cast<gpointer *>(&gone));
  if (closing_window) gtk_widget_destroy(std::exchange(closing_window, nullptr));
}

// A handler the widget calls while it parses, formats, lays out or blends
// a document may destroy the window the widget is in: the work in hand
// stops there, with no warning, nothing of the released document read and
// the widget let go, whether an update or a replacement runs it.
TEST(DocumentCycle, AHandlerMayDestroyTheWidget) {
  AlphaPng alpha;
  ASSERT_FALSE(alpha.path.empty());
  const std::string &png = alpha.path;
  const std::string image = "<img src=\"" + png + "\">";
  enum Proc { kNoProc, kImageProc, kEventProc };
  const struct {
    const char *signal;  // NULL: the image procedure
    std::string text;
    GCallback handler;
    Proc proc = kNoProc;
  } rows[] = {
      {"document", kOneAnchor, G_CALLBACK(close_window)},
      {"link", "<head><link rel=\"next\" href=\"n.html\"></head><body>text</body>",
       G_CALLBACK(close_window)},
      {"anchor_visited", "<body><a href=\"#a\">one</a> <a href=\"#b\">two</a></body>",
       G_CALLBACK(close_window)},
      // The walk stops inside a nested table and an open map: they go too.
      {"anchor_visited",
       "<body><table><tr><td><table><tr><td><map name=\"m\">"
       "<area href=\"#a\" coords=\"0,0,9,9\"><area href=\"#b\" coords=\"0,0,9,9\">"
       "</map></table></table></body>",
       G_CALLBACK(close_window)},
      {nullptr, "<body><img src=\"a.png\"> <img src=\"b.png\"></body>", nullptr, kImageProc},
      // The body's image first, then an image of the content.
      {nullptr, "<body background=\"a.png\"><img src=\"b.png\"></body>", nullptr, kImageProc},
      // The event procedure, asked for the scripts of the anchors' events.
      {"html_event",
       "<body><a href=\"#a\" onclick=\"a()\">one</a> <a href=\"#b\" onclick=\"b()\">two</a></body>",
       G_CALLBACK(+[] {}), kEventProc},
      {"imagemap", "<body><img src=\"" + png + "\" usemap=\"#none\"></body>",
       G_CALLBACK(close_window)},
      {"anchor_track", "<body><p>" + image + " " + image + "</p></body>",
       G_CALLBACK(close_on_alpha)},
      {"frame",
       "<frameset cols=\"50%,50%\"><frame src=\"a.html\"><frame src=\"b.html\"></frameset>",
       G_CALLBACK(close_window)},
  };
  for (const auto &row : rows)
    for (bool by_replacement : {false, true}) {
      SCOPED_TRACE(std::string(row.proc == kImageProc   ? "image procedure"
                               : row.proc == kEventProc ? "event procedure"
                                                        : row.signal) +
                   (by_replacement ? ", replacement" : ", update"));
      GtkWidget *window;
      GtkPagrix *h = in_unshown_window(&window);
      show_window(window, h);
      if (row.signal) g_signal_connect_swapped(h, row.signal, row.handler, nullptr);
      if (row.proc == kImageProc)
        gtk_pagrix_set_image_procs(h, closing_image_proc, nullptr, nullptr, nullptr);
      if (row.proc == kEventProc) gtk_pagrix_set_event_proc(h, closing_event_proc);
      expect_closed_by(window, h, [&] {
        if (by_replacement)
          PagrixTextSetString(GTK_WIDGET(h), const_cast<char *>(row.text.c_str()));
        else
          gtk_pagrix_source(h, row.text.c_str());
      });
    }
}

// Over a body image the alpha-channel images are blended again at every
// layout, also the one PagrixRedisplay asks for: a handler told of that
// blending may destroy the window too.
TEST(DocumentCycle, AHandlerOfTheBlendingOfARedisplayMayDestroyTheWidget) {
  AlphaPng alpha;
  ASSERT_FALSE(alpha.path.empty());
  std::string tile = alpha.path + ".tile.png";
  ASSERT_TRUE(vorla_test::write_png(tile, 8, 8, 0x00ff00));
  GtkWidget *window;
  GtkPagrix *h = in_unshown_window(&window);
  gtk_pagrix_source(h, ("<body background=\"" + tile + "\"><p><img src=\"" + alpha.path +
                        "\"> <img src=\"" + alpha.path + "\"></p></body>")
                           .c_str());
  show_window(window, h);
  ASSERT_NE(nullptr, h->body_image);
  g_signal_connect(h, "anchor_track", G_CALLBACK(close_on_alpha), nullptr);
  expect_closed_by(window, h, [&] { PagrixRedisplay(GTK_WIDGET(h)); });
}

char other_document[] = "<body><p>other words</p></body>";
int blends_seen;

// Gives the widget another document when it first blends an image.
void replace_on_first_blend(GtkPagrix *h, PagrixAnchorCallbackInfo *info, gpointer) {
  if (info->href && strstr(info->href, "processing alpha channel") && blends_seen++ == 0)
    PagrixTextSetString(GTK_WIDGET(h), other_document);
}

// A handler told of an image's blending may also give the widget another
// document: the blending of the images that went stops, and the other
// document is shown.
TEST(DocumentCycle, AHandlerOfTheBlendingMayReplaceTheDocument) {
  AlphaPng alpha;
  ASSERT_FALSE(alpha.path.empty());
  const std::string &png = alpha.path;
  const std::string text =
      "<body><p><img src=\"" + png + "\"> <img src=\"" + png + "\"></p></body>";
  for (bool by_replacement : {false, true}) {
    Shown s(300, 200);
    blends_seen = 0;
    g_signal_connect(s.html, "anchor_track", G_CALLBACK(replace_on_first_blend), nullptr);
    if (by_replacement)
      PagrixTextSetString(s.widget, const_cast<char *>(text.c_str()));
    else
      gtk_pagrix_source(s.html, text.c_str());
    Shown::settle();
    EXPECT_EQ(1, blends_seen) << by_replacement;
    EXPECT_STREQ(other_document, s.html->source) << by_replacement;
    EXPECT_EQ((std::vector<std::string>{"other", "words"}),
              pagrix_test::words_of(s.html->formatted))
        << by_replacement;
    EXPECT_EQ(nullptr, s.html->images) << by_replacement;
  }
  // Over a body image the images are blended again at every layout, also
  // the one of a resize, which keeps the element at the top of the view.
  std::string tile = png + ".tile.png";
  ASSERT_TRUE(vorla_test::write_png(tile, 8, 8, 0x00ff00));
  std::string tall = "<body background=\"" + tile + "\"><p><img src=\"" + png + "\"></p><pre>";
  for (int i = 0; i < 100; i++) tall += "line " + std::to_string(i) + "\n";
  {
    Shown s(300, 100, tall + "</pre></body>");
    ASSERT_NE(nullptr, s.html->body_image);
    gtk_pagrix_set_topline(s.html, 50);
    ASSERT_NE(0, s.html->scroll_y);
    blends_seen = 0;
    g_signal_connect(s.html, "anchor_track", G_CALLBACK(replace_on_first_blend), nullptr);
    s.allocate(360, 100);
    EXPECT_EQ(1, blends_seen);
    EXPECT_STREQ(other_document, s.html->source);
    EXPECT_EQ(0, s.html->scroll_y);
  }
}

// A handler told of an image's blending may change a setting: the layout
// that blends goes on with the document it has, and the change is carried
// out when it is done, whether an update, a replacement or a resize laid
// the document out.
TEST(DocumentCycle, ASettingAHandlerOfTheBlendingChangesWaitsForTheLayout) {
  AlphaPng alpha;
  ASSERT_FALSE(alpha.path.empty());
  std::string tile = alpha.path + ".tile.png";
  ASSERT_TRUE(vorla_test::write_png(tile, 8, 8, 0x00ff00));
  // Over a body image the images are blended again at every layout.
  const std::string text = "<body background=\"" + tile + "\"><p><img src=\"" + alpha.path +
                           "\"> <img src=\"" + alpha.path + "\"> <a href=\"#a\">one</a></p></body>";
  enum Drive { kUpdate, kReplacement, kResize };
  for (Drive drive : {kUpdate, kReplacement, kResize}) {
    SCOPED_TRACE(drive);
    Shown s(300, 200, drive == kResize ? text : "");
    blends_seen = 0;
    g_signal_connect(
        s.html, "anchor_track",
        G_CALLBACK(+[](GtkPagrix *h, PagrixAnchorCallbackInfo *info, gpointer) {
          if (info->href && strstr(info->href, "processing alpha channel") && blends_seen++ == 0)
            gtk_pagrix_set_anchor_underline_type(h, 2);
        }),
        nullptr);
    if (drive == kUpdate) gtk_pagrix_source(s.html, text.c_str());
    if (drive == kReplacement) PagrixTextSetString(s.widget, const_cast<char *>(text.c_str()));
    if (drive == kResize) s.allocate(360, 200);
    Shown::settle();
    EXPECT_GT(blends_seen, 0);
    ASSERT_EQ(1, s.html->num_anchors);
    EXPECT_EQ(0x52, s.html->anchors[0].line_data);
    EXPECT_EQ(0, s.html->reparse + s.html->reformat + s.html->redisplay + s.html->free_images);
  }
}

TEST(DocumentCycle, AHeightOnlyResizeDoesNotLayOutAgain) {
  Shown s(300, 200, lines(30));
  GtkPagrix *h = s.html;
  PagrixObjectElement *el = h->formatted;
  while (el && el->n_words == 0) el = el->next;
  ASSERT_NE(nullptr, el);
  PagrixLayoutWord *first = &el->words[0];
  int x = first->x;
  first->x = -999;  // a mark that a new layout would overwrite
  s.allocate(300, 150);
  EXPECT_EQ(-999, first->x);
  s.allocate(300, 260);
  EXPECT_EQ(-999, first->x);
  s.allocate(280, 260);
  EXPECT_EQ(x, first->x);
}

// Scrolls the document to the baseline of its n-th text element; that
// element, or NULL when there are fewer.
PagrixObjectElement *scroll_to_text(GtkPagrix *h, int n) {
  PagrixObjectElement *el = h->formatted;
  for (int texts = 0; el && texts < n; el = el->next)
    if (el->object_type == PAGRIX_OBJ_TEXT && ++texts == n) break;
  if (!el) return nullptr;
  _PagrixMoveToPos(h->vsb, h, el->y);
  Shown::settle();
  return el;
}

TEST(DocumentCycle, ANewWidthKeepsTheElementAtTheTopOfTheView) {
  std::string doc = "<body>";
  for (int i = 0; i < 40; i++)
    doc += "<p>paragraph " + std::to_string(i) + " with some words in it";
  Shown s(300, 200, doc + "</body>");
  GtkPagrix *h = s.html;
  // A paragraph's text further down, scrolled to its baseline.
  PagrixObjectElement *el = scroll_to_text(h, 15);
  ASSERT_NE(nullptr, el);
  s.allocate(240, 200);
  EXPECT_EQ(el->y, h->scroll_y);
  EXPECT_EQ(el->y, int(h->vadj->value));
}

// Gives another widget (data) one of two documents in turn whenever it
// is told of a blending.
void format_other_on_blend(GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer other) {
  static char texts[][32] = {"<body><p>one</p></body>", "<body><p>two</p></body>"};
  static int next;
  if (info->href && strstr(info->href, "processing alpha channel"))
    PagrixTextSetString(GTK_WIDGET(other), texts[next++ % 2]);
}

// A handler told of a layout's blending may give another widget a
// document: the layout of this one still ends as every layout does, with
// the element at the top of the view kept there, and the next width lays
// the document out again.
TEST(DocumentCycle, AHandlerOfTheBlendingMayFormatAnotherWidget) {
  AlphaPng alpha;
  ASSERT_FALSE(alpha.path.empty());
  std::string tile = alpha.path + ".tile.png";  // goes with the PNG's directory
  ASSERT_TRUE(vorla_test::write_png(tile, 8, 8, 0x00ff00));
  std::string tall = "<body background=\"" + tile + "\"><p><img src=\"" + alpha.path + "\">";
  for (int i = 0; i < 40; i++)
    tall += "<p>paragraph " + std::to_string(i) + " with some words in it";
  pagrix_test::Widget other;  // outlives the handler's widget
  Shown s(300, 100, tall + "</body>");
  GtkPagrix *h = s.html;
  ASSERT_NE(nullptr, h->body_image);
  PagrixObjectElement *el = scroll_to_text(h, 15);
  ASSERT_NE(nullptr, el);
  ASSERT_EQ(el->y, h->scroll_y);
  g_signal_connect(s.html, "anchor_track", G_CALLBACK(format_other_on_blend), other.html);
  int work_width = h->work_width;
  for (int width : {360, 320}) {
    SCOPED_TRACE(width);
    const char *told = other.html->source;
    s.allocate(width, 100);
    EXPECT_NE(told, other.html->source);  // the handler gave the other widget its text
    EXPECT_EQ(0, h->in_layout);
    EXPECT_EQ(el->y, h->scroll_y);
    EXPECT_EQ(el->y, int(h->vadj->value));
    // Laid out for the new width.
    EXPECT_EQ(work_width + width - 300, h->work_width);
  }
}

TEST(DocumentCycle, ATallerWidgetScrollsBackWhenTheDocumentFits) {
  Shown s(300, 150, lines(12));
  GtkPagrix *h = s.html;
  ASSERT_TRUE(h->needs_vsb);
  _PagrixMoveToPos(h->vsb, h, 40);
  EXPECT_EQ(40, h->scroll_y);
  s.allocate(300, h->formatted_height + 10);
  EXPECT_EQ(0, h->scroll_y);
  EXPECT_FALSE(h->needs_vsb);
}

TEST(DocumentCycle, ResizeOfAnUnrealizedWidgetChangesNothing) {
  pagrix_test::Widget w;
  int width = w.html->work_width, height = w.html->work_height;
  GtkAllocation a = {0, 0, 333, 222};
  gtk_widget_size_allocate(GTK_WIDGET(w.html), &a);
  EXPECT_EQ(width, w.html->work_width);
  EXPECT_EQ(height, w.html->work_height);
}

TEST(Scrollbars, ShownExactlyWhenTheDocumentIsLarger) {
  Shown s(300, 200, lines(12));
  GtkPagrix *h = s.html;
  int f = h->formatted_height;
  s.allocate(300, f);
  EXPECT_TRUE(h->needs_vsb);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(h->vsb));
  s.allocate(300, f + 1);
  EXPECT_FALSE(h->needs_vsb);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(h->vsb));
  EXPECT_EQ(300, h->work_area->allocation.width);
  // With the vertical one shown, a document as wide as the widget less
  // that scrollbar shows the horizontal one.
  s.allocate(300, 100);
  int vsb_width = h->vsb->allocation.width;
  s.allocate(h->formatted_width + vsb_width, 100);
  EXPECT_TRUE(h->needs_hsb);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(h->hsb));
  s.allocate(h->formatted_width + vsb_width + 1, 100);
  EXPECT_FALSE(h->needs_hsb);
  // The adjustments hold document pixels.
  EXPECT_EQ(f, int(h->vadj->upper));
  EXPECT_EQ(h->work_height - 2 * h->default_font->max_height, int(h->vadj->page_size));
}

TEST(Scrollbars, AFrameChildFollowsItsFramesScrolling) {
  Shown s(300, 200, lines(30));
  GtkPagrix *h = s.html;
  h->is_frame = 1;
  h->frame_scrolling = 1;  // never
  s.allocate(300, 190);
  EXPECT_FALSE(h->needs_vsb);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(h->vsb));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(h->hsb));
  // Always: a document smaller than a page gets a page of its size.
  PagrixTextSetString(s.widget, const_cast<char *>("<body>short</body>"));
  h->frame_scrolling = 3;
  s.allocate(300, 200);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(h->vsb));
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(h->hsb));
  EXPECT_EQ(h->formatted_height, int(h->vadj->page_size));
  EXPECT_EQ(h->formatted_width, int(h->hadj->page_size));
  EXPECT_EQ(0, h->scroll_y);
}

// A frame child that always scrolls shows both scrollbars, but a document
// that no longer needs one starts at the top and the left edge as it
// would without the frame, even where the page is smaller than the
// document.
TEST(Scrollbars, AnAlwaysScrollingFrameChildThatFitsStartsAtTheTopLeft) {
  std::string doc = "<body>";
  for (int i = 0; i < 3; i++)
    doc +=
        "<p>paragraph " + std::to_string(i) + " with some more words in it and more and more words";
  {
    Shown s(200, 210, doc + "</body>");
    GtkPagrix *h = s.html;
    h->is_frame = 1;
    h->frame_scrolling = 3;
    _PagrixMoveToPos(h->vsb, h, 60);
    ASSERT_EQ(60, h->scroll_y);
    s.allocate(800, 210);  // wider: the paragraphs take fewer lines
    ASSERT_LT(h->formatted_height, 210);
    ASSERT_GT(h->formatted_height, int(h->vadj->page_size));
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(h->vsb));
    EXPECT_EQ(0, h->scroll_y);
    EXPECT_EQ(0, int(h->vadj->value));
  }
  {
    Shown s(200, 300,
            "<body><pre>a rather long line of preformatted text here\nshort</pre></body>");
    GtkPagrix *h = s.html;
    h->is_frame = 1;
    h->frame_scrolling = 3;
    _PagrixMoveToPos(h->hsb, h, 60);
    ASSERT_EQ(60, h->scroll_x);
    s.allocate(h->formatted_width + 20, 300);
    ASSERT_GT(h->formatted_width, int(h->hadj->page_size));
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(h->hsb));
    EXPECT_EQ(0, h->scroll_x);
    EXPECT_EQ(0, int(h->hadj->value));
  }
}

TEST(Scrollbars, AScrollbarThickerThanTheWidgetCountsAsFifteen) {
  Shown s(300, 200, lines(30));
  pagrix_test::DebugFile out;
  s.allocate(8, 200);
  EXPECT_EQ(15, s.html->vsb->allocation.width);
  // 8 less the margin and the scrollbar: no room, not 65509 pixels.
  EXPECT_EQ(0, s.html->work_width);
  EXPECT_NE(std::string::npos, out.text().find("Width of vertical scrollbar ("));
  EXPECT_NE(std::string::npos,
            out.text().find("exceeds width of parent TWidget (8).\n    Reset to 15."));
}

// The picture after a scroll (moved, and the strip repainted) is the one a
// full repaint gives, and its upper part is the old picture's lower part.
TEST(Scrolling, MovesThePictureAndRepaintsTheStrip) {
  for (int step : {7, 100}) {
    Shown s(300, 200, lines(60));
    GtkPagrix *h = s.html;
    GdkPixbuf *before = s.picture();
    _PagrixMoveToPos(h->vsb, h, step);
    EXPECT_EQ(step, h->scroll_y);
    EXPECT_EQ(step, int(h->vadj->value));
    GdkPixbuf *after = s.picture();
    _PagrixClearArea(h, 0, 0, 300, 200);
    GdkPixbuf *full = s.picture();
    int w = gdk_pixbuf_get_width(after), ht = gdk_pixbuf_get_height(after);
    int stride = gdk_pixbuf_get_rowstride(after), n = gdk_pixbuf_get_n_channels(after);
    const guchar *a = gdk_pixbuf_get_pixels(after), *f = gdk_pixbuf_get_pixels(full),
                 *b = gdk_pixbuf_get_pixels(before);
    int differ_full = 0, differ_moved = 0;
    for (int y = 0; y < ht; y++)
      for (int x = 0; x < w * n; x++) {
        differ_full += a[y * stride + x] != f[y * stride + x];
        if (y + step < ht) differ_moved += a[y * stride + x] != b[(y + step) * stride + x];
      }
    EXPECT_EQ(0, differ_full) << step;
    EXPECT_EQ(0, differ_moved) << step;
    for (GdkPixbuf *p : {before, after, full}) g_object_unref(p);
  }
}

// The scrollbar moves its adjustment and emits value_changed: the widget
// scrolls once, and the emission reaches the application's handlers.
TEST(Scrolling, MovingTheAdjustmentScrollsTheDocument) {
  Shown s(300, 200, lines(60));
  GtkPagrix *h = s.html;
  int told = 0;
  gtk_signal_connect(GTK_OBJECT(h->vadj), "value_changed",
                     GTK_SIGNAL_FUNC(+[](GtkAdjustment *, int *n) { ++*n; }), &told);
  for (int value : {120, 40}) {
    gtk_adjustment_set_value(h->vadj, value);
    EXPECT_EQ(value, h->scroll_y);
    EXPECT_EQ(value, int(h->vadj->value));
  }
  EXPECT_EQ(2, told);
}

// A value a caller writes into the adjustment outside the document (above
// its top, past its end, beyond any int) scrolls to the nearest end, and
// the adjustment is put back there.
TEST(Scrolling, AValueOutsideTheDocumentScrollsToItsNearestEnd) {
  Shown s(300, 200, lines(60));
  GtkPagrix *h = s.html;
  vorla_test::expect_values_outside_show_the_nearest_end(
      h->vadj, 0, int(h->vadj->upper) - int(h->vadj->page_size), [h] { return h->scroll_y; });
}

void note_gone(gpointer data, GObject *) { ++*static_cast<int *>(data); }

// The widget tells the adjustment's other users of a scroll it makes; one
// that destroys the widget (closes its window) ends the scroll: nothing of
// the widget is read or repainted afterwards.
TEST(Scrolling, HandlerOfTheAdjustmentDestroysTheWidget) {
  const struct {
    const char *call;
    void (*scroll)(GtkWidget *);
  } cases[] = {
      {"PagrixTextScrollToLine", [](GtkWidget *w) { PagrixTextScrollToLine(w, 20); }},
      {"gtk_pagrix_set_topline", [](GtkWidget *w) { gtk_pagrix_set_topline(GTK_PAGRIX(w), 20); }},
      {"PagrixAnchorScrollToName",
       [](GtkWidget *w) { PagrixAnchorScrollToName(w, const_cast<char *>("#far")); }},
  };
  for (const auto &c : cases) {
    std::string doc = lines(60);
    doc.insert(doc.find("</pre>"), "<a name=far>far</a>\n");
    Shown s(300, 200, doc);
    int gone = 0;
    g_object_weak_ref(G_OBJECT(s.widget), note_gone, &gone);
    gtk_signal_connect(GTK_OBJECT(s.html->vadj), "value_changed",
                       GTK_SIGNAL_FUNC(+[](GtkAdjustment *, GtkWidget **window) {
                         if (*window) gtk_widget_destroy(std::exchange(*window, nullptr));
                       }),
                       &s.window);
    c.scroll(s.widget);
    EXPECT_EQ(nullptr, s.window) << c.call;
    EXPECT_EQ(1, gone) << c.call;
    Shown::settle();
  }
}

TEST(Scrolling, ANegativePositionChangesNothing) {
  Shown s(300, 200, lines(60));
  GtkPagrix *h = s.html;
  _PagrixMoveToPos(h->vsb, h, 30);
  _PagrixMoveToPos(h->vsb, h, -5);
  EXPECT_EQ(30, h->scroll_y);
  EXPECT_EQ(30, int(h->vadj->value));
  pagrix_test::DebugFile out;
  _PagrixMoveToPos(s.window, h, 10);
  EXPECT_NE(std::string::npos, out.text().find("Internal Error: unknown scrollbar!"));
}

TEST(Scrolling, ToLines) {
  Shown s(300, 200, lines(60));
  GtkPagrix *h = s.html;
  GtkWidget *w = s.widget;
  int end = int(h->vadj->upper) - int(h->vadj->page_size);
  // The view starts with the line before the one asked for.
  PagrixObjectElement *pre = h->formatted;
  while (pre->object_type != PAGRIX_OBJ_PRE_TEXT) pre = pre->next;
  const PagrixLayoutWord *twenty = &pre->words[2 * 20 + 1];
  ASSERT_EQ("20", pagrix_test::word_text(*twenty));
  int top = twenty->y - twenty->font->gdk_font->ascent;
  int line_height = twenty->font->line_height;
  PagrixTextScrollToLine(w, 20);
  EXPECT_LE(h->scroll_y, top - line_height);
  EXPECT_GT(h->scroll_y, top - 2 * line_height);
  PagrixTextScrollToLine(w, 0);
  EXPECT_EQ(0, h->scroll_y);
  EXPECT_EQ(0, h->top_line);
  PagrixTextScrollToLine(w, 1000);
  EXPECT_EQ(end, h->scroll_y);
  PagrixTextScrollToLine(w, 0);
  PagrixTextScrollToLine(w, -1);
  EXPECT_EQ(end, h->scroll_y);
  // The current top line again does nothing, even after a scroll.
  _PagrixMoveToPos(h->vsb, h, 10);
  h->top_line = 5;
  PagrixTextScrollToLine(w, 5);
  EXPECT_EQ(10, h->scroll_y);
}

// A document that fits the widget has no scrollbar to bring it back: a
// line call leaves it at the top, also after a longer document set the
// adjustment's bounds.
TEST(Scrolling, ToLinesLeaveADocumentThatFitsAtTheTop) {
  Shown s(300, 200, lines(60));
  GtkPagrix *h = s.html;
  PagrixTextSetString(s.widget, const_cast<char *>(lines(5).c_str()));
  Shown::settle();
  ASSERT_FALSE(h->needs_vsb);
  for (int line : {4, 100, -1}) {
    PagrixTextScrollToLine(s.widget, line);
    EXPECT_EQ(0, h->scroll_y) << line;
    EXPECT_EQ(0, h->top_line) << line;
  }
  gtk_pagrix_set_topline(h, 3);
  EXPECT_EQ(0, h->scroll_y);
}

TEST(Scrolling, AnExposureBelowTheDocumentPaintsNothing) {
  Shown s(300, 400, lines(3));
  GtkPagrix *h = s.html;
  ASSERT_GT(h->nlines, 0);
  h->top_line = 0;
  GdkRectangle r = {0, h->formatted_height + 40, 300, 20};
  gdk_window_invalidate_rect(h->work_area->window, &r, FALSE);
  Shown::settle();
  EXPECT_EQ(h->nlines, h->top_line);
}

// The background tiles stay fixed to the document: after a scroll by any
// amount, moved or repainted, the tile colour under a document point is
// the one it had before.
TEST(Scrolling, TheBackgroundTilesMoveWithTheDocument) {
  gchar *dir = g_dir_make_tmp("pagrix-tile-XXXXXX", nullptr);
  std::string tile = std::string(dir) + "/tile.xpm";
  // 16 x 16 in four quadrants: red, green / blue, black.
  std::string xpm =
      "/* XPM */\nstatic char *t[] = {\n\"16 16 4 1\",\n\"r c #ff0000\",\n"
      "\"g c #00ff00\",\n\"b c #0000ff\",\n\"k c #000000\",\n";
  for (int y = 0; y < 16; y++)
    xpm += "\"" + std::string(8, y < 8 ? 'r' : 'b') + std::string(8, y < 8 ? 'g' : 'k') + "\"" +
           (y < 15 ? ",\n" : "\n};\n");
  ASSERT_TRUE(g_file_set_contents(tile.c_str(), xpm.c_str(), -1, nullptr));
  auto expected = [](int dx, int dy) {
    const guint32 quadrants[2][2] = {{0xFF0000u, 0x00FF00u}, {0x0000FFu, 0x000000u}};
    return quadrants[dy % 16 >= 8][dx % 16 >= 8];
  };
  {
    std::string text = lines(60);
    text.replace(0, 6, "<body background=\"" + tile + "\">");
    Shown s(300, 200, text);
    GtkPagrix *h = s.html;
    ASSERT_NE(nullptr, h->body_image);
    for (int step : {0, 7, 13, 100, 250, 3}) {
      _PagrixMoveToPos(h->vsb, h, step);
      Shown::settle();
      ASSERT_EQ(step, h->scroll_y);
      // Right of the text, in the moved part and in the repainted strip.
      for (int y : {2, 60, 120, 170, 185})
        for (int x : {200, 205, 211})
          EXPECT_EQ(expected(x + h->scroll_x, y + h->scroll_y), s.colour_at(x, y))
              << "scrolled to " << step << ", at " << x << "," << y;
    }
  }
  remove(tile.c_str());
  g_rmdir(dir);
  g_free(dir);
}

// Nothing wraps at 16 bits: the last of 100,000 lines can be scrolled to
// and painted.
TEST(Scrolling, AHundredThousandLinesScrollToTheirEnd) {
  Shown s(300, 200, lines(100000));
  GtkPagrix *h = s.html;
  ASSERT_GT(h->formatted_height, 1000000);
  PagrixTextScrollToLine(s.widget, 200000);
  EXPECT_EQ(int(h->vadj->upper) - int(h->vadj->page_size), h->scroll_y);
  EXPECT_EQ(h->formatted_height, int(h->vadj->upper));
  // The view ends with the document's last lines.
  PagrixXYInfo *info = PagrixXYToInfo(s.widget, 30, 60);
  EXPECT_GE(info->line, 99990);
  // The view shows text: more than one colour in it.
  GdkPixbuf *p = s.picture();
  const guchar *px = gdk_pixbuf_get_pixels(p);
  int stride = gdk_pixbuf_get_rowstride(p), dark = 0;
  for (int y = 0; y < gdk_pixbuf_get_height(p); y++)
    for (int x = 0; x < 100; x++) dark += px[y * stride + 3 * x] < 100;
  EXPECT_GT(dark, 50);
  g_object_unref(p);
}

}  // namespace
