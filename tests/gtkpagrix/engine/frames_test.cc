// Frames: a frameset document shows its frames as child widgets only
// while a "frame" handler is connected; their sizes come from pixels,
// percentages and relative entries and follow the widget's size; frames
// are named, found by name, skipped with warnings when their set has no
// room, kept alive when the handler asks, and a two-frame document looks
// as its reference.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "debug-file.h"
#include "gtk-pagrix.h"
#include "pagrix-cycles.h"
#include "pagrix-fixture.h"
#include "pagrix-frames.h"
#include "screenshot.h"
#include "test-support.h"

namespace {

using pagrix_test::Shown;

struct Rect {
  int x, y, width, height;
  bool operator==(const Rect &o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

std::ostream &operator<<(std::ostream &out, const Rect &r) {
  return out << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
}

// A "frame" handler: it records what it is told, gives each new child a
// document of its own colour, and can supply or keep children.
struct FrameHandler {
  std::vector<std::string> calls;  // "reason name"
  GtkWidget *supply = nullptr;     // given on PAGRIX_CR_FRAME_CREATE
  bool keep = false;               // clears doit on PAGRIX_CR_FRAME_DESTROY
  std::vector<GtkWidget *> kept;

  static void run(GtkPagrix *, PagrixFrameCallbackInfo *info, FrameHandler *h) {
    EXPECT_EQ(nullptr, info->event);
    char reason[16];
    g_snprintf(reason, sizeof reason, "%x", info->reason);
    h->calls.push_back(std::string(reason) + " " + info->name);
    switch (info->reason) {
      case PAGRIX_CR_FRAME_CREATE:
        EXPECT_EQ(1, info->doit);
        EXPECT_EQ(nullptr, info->html);
        if (h->supply) {
          info->html = h->supply;
          info->doit = 0;
        }
        break;
      case PAGRIX_CR_FRAME: {
        EXPECT_EQ(0, info->doit);
        ASSERT_TRUE(GTK_IS_PAGRIX(info->html));
        bool left = strcmp(info->name, "left") == 0;
        std::string doc = std::string("<body bgcolor=\"") + (left ? "#ffe0e0" : "#e0ffe0") +
                          "\"><h2>" + info->name + "</h2><p>" + (info->src ? info->src : "") +
                          "</body>";
        gtk_pagrix_source(GTK_PAGRIX(info->html), doc.c_str());
        break;
      }
      case PAGRIX_CR_FRAME_DESTROY:
        EXPECT_EQ(1, info->doit);
        if (h->keep) {
          info->doit = 0;
          h->kept.push_back(info->html);
        }
        break;
      default: ADD_FAILURE() << "reason " << info->reason;
    }
  }
};

class Frames : public ::testing::Test {
 protected:
  void SetUp() override { shown.reset(new Shown(400, 300)); }
  void TearDown() override { shown.reset(); }
  void listen() { id = g_signal_connect(html(), "frame", G_CALLBACK(FrameHandler::run), &handler); }
  void load(const std::string &doc) {
    gtk_pagrix_source(html(), doc.c_str());
    Shown::settle();
  }
  GtkPagrix *html() { return shown->html; }
  std::vector<Rect> rects() {
    std::vector<Rect> out;
    for (int i = 0; i < html()->nframes; i++) {
      PagrixFrame *f = html()->frames[i];
      out.push_back({f->x, f->y, f->width, f->height});
      // The child is placed where its frame is, in the work area.
      GtkAllocation a = f->child->allocation;
      EXPECT_EQ((Rect{f->x, f->y, f->width, f->height}), (Rect{a.x, a.y, a.width, a.height}));
    }
    return out;
  }

  std::unique_ptr<Shown> shown;
  FrameHandler handler;
  gulong id = 0;
};

const char *const kColumns =
    "<html><frameset cols=\"100,*,2*\"><frame name=a><frame name=b><frame name=c></frameset>"
    "</html>";

TEST_F(Frames, WithoutAFrameHandlerThereAreNoFrames) {
  load(kColumns);
  EXPECT_EQ(0, html()->nframes);
  EXPECT_EQ(nullptr, html()->frames);
  EXPECT_EQ(0, _PagrixCheckForFrames(html(), html()->elements));
  listen();
  EXPECT_EQ(3, _PagrixCheckForFrames(html(), html()->elements));
}

TEST_F(Frames, SizesComeFromPixelsPercentagesAndRelativeEntries) {
  listen();
  struct {
    const char *frameset;  // its attributes and its content
    int width, height;
    std::vector<Rect> frames;
  } cases[] = {
      // Pixel entries keep their size; relative entries share the rest.
      {"cols=\"100,*,2*\"><frame><frame><frame>",
       700,
       300,
       {{0, 0, 100, 300}, {100, 0, 200, 300}, {300, 0, 400, 300}}},
      {"rows=\"30%,70%\"><frame><frame>", 300, 400, {{0, 0, 300, 120}, {0, 120, 300, 280}}},
      // Percentages that do not add up to 100 are scaled.
      {"rows=\"20%,20%\"><frame><frame>", 300, 400, {{0, 0, 300, 200}, {0, 200, 300, 200}}},
      // So are pixels that do not fill the widget, without relative entries.
      {"cols=\"100,200\"><frame><frame>", 600, 300, {{0, 0, 200, 300}, {200, 0, 400, 300}}},
      {"cols=\"25%,*\"><frame><frame>", 400, 300, {{0, 0, 100, 300}, {100, 0, 300, 300}}},
      // A nested set shares out its own entry.
      {"rows=\"100,*\"><frame><frameset cols=\"*,3*\"><frame><frame></frameset>",
       400,
       300,
       {{0, 0, 400, 100}, {0, 100, 100, 200}, {100, 100, 300, 200}}},
  };
  for (const auto &c : cases) {
    shown->allocate(c.width, c.height);
    load(std::string("<html><frameset ") + c.frameset + "</frameset></html>");
    EXPECT_EQ(c.frames, rects()) << c.frameset;
    EXPECT_EQ(int(c.frames.size()), html()->nframes);
  }
}

// Pixel and percent entries that together need more room than the widget
// has are scaled into it, relative entries beside them or not: no frame
// reaches out of the widget, and the relative entries get nothing.
TEST_F(Frames, FixedEntriesLargerThanTheWidgetAreScaledIntoIt) {
  listen();
  struct {
    const char *frameset;
    std::vector<Rect> frames;
  } cases[] = {
      {"cols=\"150%,*\"><frame><frame>", {{0, 0, 400, 300}, {400, 0, 0, 300}}},
      {"cols=\"2147483647,*\"><frame><frame>", {{0, 0, 400, 300}, {400, 0, 0, 300}}},
      {"cols=\"*,300,500\"><frame><frame><frame>",
       {{0, 0, 0, 300}, {0, 0, 150, 300}, {150, 0, 250, 300}}},
      {"rows=\"100%,50%,2*\"><frame><frame><frame>",
       {{0, 0, 400, 200}, {0, 200, 400, 100}, {0, 300, 400, 0}}},
      // Entries that fit keep their sizes.
      {"cols=\"100,50%,*\"><frame><frame><frame>",
       {{0, 0, 100, 300}, {100, 0, 200, 300}, {300, 0, 100, 300}}},
  };
  for (const auto &c : cases) {
    load(std::string("<html><frameset ") + c.frameset + "</frameset></html>");
    // A frame left no room has a child of GTK's smallest size, a pixel.
    std::vector<Rect> frames;
    for (int i = 0; i < html()->nframes; i++) {
      PagrixFrame *f = html()->frames[i];
      frames.push_back({f->x, f->y, f->width, f->height});
    }
    EXPECT_EQ(c.frames, frames) << c.frameset;
  }
}

// However deep the sets nest, the frame inside shares out each of their
// entries, when the frames are made and at every resize.
TEST_F(Frames, DeeplyNestedSetsShareOutTheirEntries) {
  listen();
  const int depth = 100000;
  std::string doc = "<html>";
  for (int i = 0; i < depth; i++) doc += i % 2 ? "<frameset cols=\"*\">" : "<frameset rows=\"*\">";
  doc += "<frame name=deep>";
  for (int i = 0; i < depth; i++) doc += "</frameset>";
  shown->allocate(400, 300);
  load(doc + "</html>");
  ASSERT_EQ(1, html()->nframes);
  EXPECT_EQ((std::vector<Rect>{{0, 0, 400, 300}}), rects());
  shown->allocate(300, 200);
  EXPECT_EQ((std::vector<Rect>{{0, 0, 300, 200}}), rects());
}

TEST_F(Frames, ResizingSolvesTheSizesAgain) {
  listen();
  shown->allocate(700, 300);
  load(kColumns);
  ASSERT_EQ(3, html()->nframes);
  shown->allocate(400, 200);
  EXPECT_EQ((std::vector<Rect>{{0, 0, 100, 200}, {100, 0, 100, 200}, {200, 0, 200, 200}}), rects());
}

TEST_F(Frames, FramesAreNamedAndFoundByName) {
  listen();
  load(
      "<html><frameset cols=\"*,*,*\"><frame src=one.html><frame name=Mid src=two.html>"
      "<frame></frameset></html>");
  ASSERT_EQ(3, html()->nframes);
  EXPECT_STREQ("_frame0", html()->frames[0]->name);
  EXPECT_STREQ("Mid", html()->frames[1]->name);
  EXPECT_STREQ("_frame2", html()->frames[2]->name);
  EXPECT_STREQ("two.html", html()->frames[1]->src);
  EXPECT_EQ(nullptr, html()->frames[2]->src);
  GtkWidget *w = GTK_WIDGET(html());
  EXPECT_EQ(html()->frames[1]->child, PagrixFrameGetChild(w, "Mid"));
  EXPECT_EQ(html()->frames[2]->child, PagrixFrameGetChild(w, "_frame2"));
  EXPECT_EQ(nullptr, PagrixFrameGetChild(w, "mid"));  // case counts
  EXPECT_EQ(nullptr, PagrixFrameGetChild(w, "nowhere"));
  // Every frame was announced before and after its child was made.
  EXPECT_EQ((std::vector<std::string>{"4004 _frame0", "4004 Mid", "4004 _frame2", "4003 _frame0",
                                      "4003 Mid", "4003 _frame2"}),
            handler.calls);
  pagrix_test::DebugFile out;
  GtkWidget *label = gtk_label_new("not a pagrix");
  g_object_ref_sink(label);
  EXPECT_EQ(nullptr, PagrixFrameGetChild(nullptr, "Mid"));
  EXPECT_EQ(nullptr, PagrixFrameGetChild(w, nullptr));
  EXPECT_EQ(nullptr, PagrixFrameGetChild(label, nullptr));
  EXPECT_EQ(nullptr, PagrixFrameGetChild(label, "Mid"));
  std::string text = out.text();
  EXPECT_NE(std::string::npos, text.find("NULL parent passed to PagrixFrameGetChild."));
  EXPECT_NE(std::string::npos, text.find("NULL frame name passed to PagrixFrameGetChild."));
  EXPECT_NE(std::string::npos, text.find("Invalid parent passed to PagrixFrameGetChild."));
  g_object_unref(label);
}

TEST_F(Frames, FramesTakeTheirAttributes) {
  listen();
  load(
      "<html><frameset cols=\"*,*\" border=3><frame name=a marginwidth=0 marginheight=7 "
      "scrolling=NO noresize><frame name=b scrolling=yes></frameset></html>");
  ASSERT_EQ(2, html()->nframes);
  PagrixFrame *a = html()->frames[0], *b = html()->frames[1];
  EXPECT_EQ(html()->margin_width, a->margin_width);  // 0: the widget's margin
  EXPECT_EQ(7, a->margin_height);
  EXPECT_EQ(5, b->margin_width);
  EXPECT_EQ(PAGRIX_FRAME_SCROLL_NO, a->scrolling);
  EXPECT_EQ(PAGRIX_FRAME_SCROLL_YES, b->scrolling);
  EXPECT_EQ(0, a->resize);
  EXPECT_EQ(1, b->resize);
  EXPECT_EQ(3, a->border);
  EXPECT_EQ(PAGRIX_FRAME_RELATIVE, a->width_kind);
  // The children know they show frames.
  GtkPagrix *child = GTK_PAGRIX(a->child);
  EXPECT_EQ(1, child->is_frame);
  EXPECT_EQ(PAGRIX_FRAME_SCROLL_NO, child->frame_scrolling);
  EXPECT_EQ(3, child->frame_border);
  // A frameset without a border lets no frame be resized.
  load("<html><frameset rows=\"*,*\" frameborder=no><frame><frame></frameset></html>");
  EXPECT_EQ(0, html()->frames[0]->border);
  EXPECT_EQ(0, html()->frames[0]->resize);
}

// Borders of every size a document may give, negative ones and ones
// beyond an int included: the children are made and placed at their
// frames without the arithmetic overflowing.
TEST_F(Frames, ChildrenAreMadeWhateverTheBorder) {
  listen();
  for (const char *attribute : {"border=3", "border=-5", "border=-2147483647", "border=99999999999",
                                "frameborder=-2147483648", "frameborder=99999999999"}) {
    SCOPED_TRACE(attribute);
    load(std::string("<html><frameset cols=\"*,*\" ") + attribute +
         "><frame name=a><frame name=b></frameset></html>");
    ASSERT_EQ(2, html()->nframes);
    EXPECT_EQ((std::vector<Rect>{{0, 0, 200, 300}, {200, 0, 200, 300}}), rects());
  }
}

TEST_F(Frames, FramesetsWithoutRoomAreSkippedWithWarnings) {
  listen();
  pagrix_test::DebugFile out;
  load(
      "<html><frameset cols=\"*,*\">\n<frame name=a>\n<frame name=b>\n"
      "<frameset rows=\"*,*\">\n<frame name=c>\n<frame name=d>\n</frameset>\n</frameset></html>");
  EXPECT_EQ(2, html()->nframes);
  EXPECT_NE(std::string::npos,
            out.text().find("Bad <FRAMESET> tag: missing COLS or ROWS attribute on parent set\n"
                            "    Skipped all frame declarations between line 4 and 7 in input"));
  load(
      "<html><frameset cols=\"*,*\"><frame name=a>\n<frameset><frame name=c>\n<frame name=d>"
      "</frameset></frameset></html>");
  EXPECT_EQ(1, html()->nframes);
  EXPECT_STREQ("a", html()->frames[0]->name);
  std::string text = out.text();
  for (const char *line : {"line 2 of input", "line 3 of input"})
    EXPECT_NE(std::string::npos,
              text.find(std::string("Bad <FRAME> tag on ") + line +
                        ": missing COLS or ROWS attribute on parent set, skipped."))
        << line;
}

TEST_F(Frames, AHandlerKeepsItsChildWhenTheFrameGoes) {
  listen();
  load(kColumns);
  ASSERT_EQ(3, html()->nframes);
  std::vector<GtkWidget *> children;
  children.reserve(3);  // the weak pointers point into it
  int destroyed = 0;
  for (int i = 0; i < 3; i++) {
    children.push_back(html()->frames[i]->child);
    g_object_add_weak_pointer(G_OBJECT(children[i]), reinterpret_cast<gpointer *>(&children[i]));
    g_signal_connect_swapped(children[i], "destroy", G_CALLBACK(+[](int *n) { ++*n; }), &destroyed);
  }
  handler.keep = true;
  load("<body>no frames</body>");
  EXPECT_EQ(0, html()->nframes);
  ASSERT_EQ(3u, handler.kept.size());
  for (int i = 0; i < 3; i++) {
    ASSERT_NE(nullptr, children[i]);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(children[i]));
  }
  EXPECT_EQ(0, destroyed);
  // A kept child can be given back for the next document's frame: its
  // old document is cleared and it is shown again.
  handler.keep = false;
  handler.supply = children[1];
  load("<html><frameset rows=\"*\"><frame name=left></frameset></html>");
  ASSERT_EQ(1, html()->nframes);
  EXPECT_EQ(children[1], html()->frames[0]->child);
  EXPECT_TRUE(GTK_WIDGET_MAPPED(children[1]));
  EXPECT_NE(nullptr, strstr(GTK_PAGRIX(children[1])->source, "left"));
  // Without the handler's word a frame's child goes with its frame; the
  // kept ones go with the widget.
  handler.supply = nullptr;
  load("<body></body>");
  EXPECT_EQ(nullptr, children[1]);
  shown.reset();
  EXPECT_EQ(nullptr, children[0]);
  EXPECT_EQ(nullptr, children[2]);
}

// A frame's child is the application's to destroy, while its frame lives
// or after the handler kept it: it goes at once, not only with the
// widget, and the widget carries on without it.
TEST_F(Frames, AChildGoesWhenTheApplicationDestroysIt) {
  listen();
  load(kColumns);
  auto destroy = [](GtkWidget *child) {
    g_object_add_weak_pointer(G_OBJECT(child), reinterpret_cast<gpointer *>(&child));
    gtk_widget_destroy(child);
    return child;
  };
  EXPECT_EQ(nullptr, destroy(html()->frames[1]->child));
  EXPECT_EQ(nullptr, html()->frames[1]->child);
  EXPECT_EQ(nullptr, PagrixFrameGetChild(GTK_WIDGET(html()), "b"));
  gtk_widget_set_size_request(GTK_WIDGET(html()), 380, 280);
  Shown::settle();
  handler.keep = true;
  load("<body>no frames</body>");
  // The frame without its child is told of with none.
  ASSERT_EQ(3u, handler.kept.size());
  EXPECT_EQ(nullptr, handler.kept[1]);
  EXPECT_EQ(nullptr, destroy(handler.kept[2]));
  load(kColumns);
  EXPECT_EQ(3, html()->nframes);
}

// A handler may give the child of another widget's frame: it moves to its
// new frame, and its old frame leaves it there when it goes.
TEST_F(Frames, AChildMovedToAnotherWidgetIsNotDestroyedWithItsOldFrame) {
  listen();
  load(kColumns);
  GtkWidget *moved = html()->frames[0]->child;
  g_object_add_weak_pointer(G_OBJECT(moved), reinterpret_cast<gpointer *>(&moved));
  FrameHandler other_handler;  // outlives the widget it hears
  other_handler.supply = moved;
  Shown other(300, 200);
  g_signal_connect(other.html, "frame", G_CALLBACK(FrameHandler::run), &other_handler);
  gtk_pagrix_source(other.html, "<html><frameset cols=\"*\"><frame name=left></frameset></html>");
  Shown::settle();
  ASSERT_EQ(1, other.html->nframes);
  EXPECT_EQ(moved, other.html->frames[0]->child);
  EXPECT_EQ(nullptr, html()->frames[0]->child);
  load("<body>no frames</body>");
  ASSERT_NE(nullptr, moved);
  EXPECT_EQ(moved, other.html->frames[0]->child);
  EXPECT_EQ(GTK_WIDGET(other.html), moved->parent);
}

TEST_F(Frames, ASuppliedWidgetMustBeAPagrix) {
  listen();
  pagrix_test::DebugFile out;
  GtkWidget *label = gtk_label_new("no");
  g_object_ref_sink(label);
  handler.supply = label;
  load("<html><frameset cols=\"*\"><frame name=a></frameset></html>");
  ASSERT_EQ(1, html()->nframes);
  EXPECT_TRUE(GTK_IS_PAGRIX(html()->frames[0]->child));
  EXPECT_NE(std::string::npos, out.text().find("Bad HTML frame widget: not a PagrixWidget."));
  handler.supply = nullptr;
  g_object_unref(label);
}

// A widget the handler gives can serve one frame only: given again for
// another frame, or the widget itself given for its own frame, it is
// refused and a new child made.
TEST_F(Frames, ASuppliedWidgetServesOneFrame) {
  listen();
  GtkWidget *spare = gtk_pagrix_new();
  g_object_ref_sink(spare);
  for (GtkWidget *supply : {spare, GTK_WIDGET(html())}) {
    pagrix_test::DebugFile out;
    handler.supply = supply;
    load(kColumns);
    ASSERT_EQ(3, html()->nframes);
    std::vector<GtkWidget *> children;
    for (int i = 0; i < 3; i++) {
      GtkWidget *child = html()->frames[i]->child;
      ASSERT_TRUE(GTK_IS_PAGRIX(child));
      EXPECT_NE(GTK_WIDGET(html()), child);
      for (GtkWidget *other : children) {
        EXPECT_NE(other, child) << i;
      }
      children.push_back(child);
    }
    if (supply == spare) {
      EXPECT_EQ(spare, children[0]);
    }
    EXPECT_NE(std::string::npos, out.text().find("Bad HTML frame widget: already in use."));
    handler.supply = nullptr;
    load("<body>no frames</body>");
    EXPECT_EQ(0, html()->nframes);
  }
  EXPECT_TRUE(GTK_IS_PAGRIX(spare));
  g_object_unref(spare);
}

TEST(FramePicture, TwoFramesLookAsTheirReference) {
  FrameHandler handler;  // outlives the widget, which tells it of its frames going
  Shown s(360, 260);
  g_signal_connect(s.html, "frame", G_CALLBACK(FrameHandler::run), &handler);
  gtk_pagrix_source(s.html,
                    "<html><frameset cols=\"40%,*\"><frame name=left src=index.html>"
                    "<frame name=right src=page.html></frameset></html>");
  GdkPixbuf *shot = s.picture();
  vorla_test::compare_with_reference(shot, VORLA_TEST_DATA_DIR, "pagrix-frames-24");
  g_object_unref(shot);
  ASSERT_EQ(2, s.html->nframes);
  EXPECT_EQ(144, s.html->frames[0]->width);
}

// The frames' widgets live in the parent's work area: they come through
// each life cycle of the parent drawn as before.
TEST(FramePicture, EachCycleOfTheParentLeavesTheFramesDrawnAsBefore) {
  FrameHandler handler;  // outlives the widgets, which tell it of their frames going
  pagrix_test::expect_cycles_keep_the_picture(
      "<html><frameset cols=\"40%,*\"><frame name=left src=index.html>"
      "<frame name=right src=page.html></frameset></html>",
      [](Shown &s, void *h) {
        g_signal_connect(s.html, "frame", G_CALLBACK(FrameHandler::run), h);
      },
      &handler);
}

}  // namespace

namespace {

// A handler that gives the parent a document of one frame when it hears
// of the first frame of a larger set.
struct Replacer {
  GtkPagrix *parent;
  int reason;  // the announcement that replaces the document
  std::vector<std::string> announced;
  static void run(GtkPagrix *, PagrixFrameCallbackInfo *info, Replacer *r) {
    if (info->reason != r->reason) return;
    r->announced.push_back(info->name);
    if (r->announced.size() > 1) return;
    gtk_pagrix_source(r->parent, "<html><frameset rows=\"*\"><frame name=only></frameset></html>");
  }
};

TEST(FrameAnnouncements, AHandlerMayReplaceTheDocument) {
  for (int reason : {PAGRIX_CR_FRAME, PAGRIX_CR_FRAME_CREATE}) {
    SCOPED_TRACE(reason);
    Shown s(400, 300);
    Replacer r{s.html, reason, {}};
    g_signal_connect(s.html, "frame", G_CALLBACK(Replacer::run), &r);
    gtk_pagrix_source(s.html, kColumns);
    Shown::settle();
    ASSERT_EQ(1, s.html->nframes);
    EXPECT_STREQ("only", s.html->frames[0]->name);
    // The frames of the first document went before they were all told of.
    EXPECT_EQ((std::vector<std::string>{"a", "only"}), r.announced);
    GtkWidget *only = s.html->frames[0]->child;
    ASSERT_NE(nullptr, only);
    EXPECT_EQ(only, PagrixFrameGetChild(GTK_WIDGET(s.html), "only"));
  }
}

}  // namespace

namespace {

// Every child a "frame" handler was told of as ready, while it lives.
struct Ready {
  std::deque<GtkWidget *> children;  // weak pointers: NULL once the child is gone
  static void run(GtkPagrix *, PagrixFrameCallbackInfo *info, Ready *r) {
    if (info->reason != PAGRIX_CR_FRAME) return;
    r->children.push_back(info->html);
    g_object_add_weak_pointer(G_OBJECT(info->html),
                              reinterpret_cast<gpointer *>(&r->children.back()));
  }
};

TEST(FrameAnnouncements, AHandlerMayReplaceTheDocumentWhileItsFramesGo) {
  // The handlers outlive the widget, which tells them of its last frame going.
  Replacer r{nullptr, PAGRIX_CR_FRAME_DESTROY, {}};
  Ready ready;
  Shown s(400, 300);
  r.parent = s.html;
  g_signal_connect(s.html, "frame", G_CALLBACK(Replacer::run), &r);
  g_signal_connect(s.html, "frame", G_CALLBACK(Ready::run), &ready);
  gtk_pagrix_source(s.html, kColumns);
  Shown::settle();
  ASSERT_EQ(3, s.html->nframes);
  // The first document's frames go before the next one is parsed; the
  // handler's document replaces that one once it is shown.
  gtk_pagrix_source(s.html,
                    "<html><frameset cols=\"50%,50%\"><frame name=x><frame name=y></frameset>"
                    "</html>");
  Shown::settle();
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "x", "y"}), r.announced);
  ASSERT_EQ(1, s.html->nframes);
  EXPECT_STREQ("only", s.html->frames[0]->name);
  GtkWidget *only = s.html->frames[0]->child;
  ASSERT_NE(nullptr, only);
  // The widget shows that frame's child and no other.
  for (GtkWidget *child : ready.children) {
    if (!child || child->parent != GTK_WIDGET(s.html) || !GTK_WIDGET_VISIBLE(child)) continue;
    EXPECT_EQ(only, child);
  }
}

// The application may hold a frame's child past the destroy of the widget
// that showed it: the child went with its frame and takes no call, a
// second destroy included, and the widget finds no frame any more.
TEST_F(Frames, AChildHeldPastItsWidgetsDestroyTakesNoCall) {
  listen();
  load(kColumns);
  GtkWidget *child = PagrixFrameGetChild(GTK_WIDGET(html()), "b");
  ASSERT_TRUE(child && GTK_IS_PAGRIX(child));
  GtkWidget *widget = shown->widget;
  g_object_ref(child);
  g_object_ref(widget);
  gtk_widget_destroy(shown->window);
  shown->window = nullptr;
  {
    pagrix_test::DebugFile out;
    vorla_test::LogCapture log;
    char text[] = "<body>late<pre>\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n</pre></body>";
    gtk_pagrix_source(GTK_PAGRIX(child), text);
    PagrixTextSetString(child, text);
    PagrixTextScrollToLine(child, 10);
    gtk_pagrix_set_topline(GTK_PAGRIX(child), 10);
    Shown::settle();
    pagrix_test::expect_left_bare(GTK_PAGRIX(child), "the frame's child");
    gtk_widget_destroy(child);
    EXPECT_EQ(nullptr, PagrixFrameGetChild(widget, "b"));
    EXPECT_TRUE(log.records().empty()) << log.records()[0].message;
    EXPECT_EQ("", out.text());
  }
  pagrix_test::expect_left_bare(GTK_PAGRIX(widget), "the widget");
  g_object_unref(child);
  g_object_unref(widget);
}

}  // namespace
