// Anchor tracking with real pointer events: entering an anchor highlights
// it, reports it through "anchor_track" and shows the anchor cursor; a
// press shows it pressed; a quick click with button 1 activates it, and
// the handler's answer jumps to the named anchor and shows it visited.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gtk-pagrix.h"
#include "pagrix-events.h"
#include "pagrix-format.h"
#include "pagrix-layout.h"
#include "popup-around.h"
#include "x-pointer.h"

namespace {

struct Tracked {
  std::vector<std::string> tracks;  // hrefs, "-" for leaving
  std::vector<std::string> activations;
  int arms = 0, motions = 0;
  bool jump = true;
};

const char *const kDocument =
    "<body><p>before <a href=\"#target\" target=\"view\">go there</a> and "
    "<a href=\"#other\">elsewhere</a> after.<p>%s<a name=\"target\">Target</a> "
    "<a href=\"#TARGET\">back</a><p>end</body>";

std::string document() {
  std::string filler;
  for (int i = 0; i < 40; i++) filler += "filler line<br>";
  char buf[4096];
  g_snprintf(buf, sizeof buf, kDocument, filler.c_str());
  return buf;
}

// A widget in a window of its own, showing document(), not shown yet.
struct InWindow {
  InWindow() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    widget = gtk_pagrix_new();
    html = GTK_PAGRIX(widget);
    gtk_widget_set_size_request(widget, 360, 240);
    gtk_container_add(GTK_CONTAINER(window), widget);
    gtk_pagrix_source(html, document().c_str());
  }
  // Shows the window; moves the pointer off the anchors; the root
  // coordinates of a point inside the first anchor word.
  void show(vorla_test::XTest &xt, int *x, int *y) {
    vorla_test::show_and_wait(window);
    int ox, oy;
    gdk_window_get_origin(html->work_area->window, &ox, &oy);
    xt.move(ox + 300, oy + 200);
    const PagrixLayoutWord &w = html->anchors[0];
    *x = ox + w.x - html->scroll_x + 3;
    *y = oy + w.y - html->scroll_y + w.height / 2;
  }
  // Collects the hrefs "anchor_track" tells of, "-" for leaving.
  void track(std::vector<std::string> *tracks) {
    g_signal_connect(
        html, "anchor_track",
        G_CALLBACK(+[](GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer d) {
          static_cast<std::vector<std::string> *>(d)->push_back(info->href ? info->href : "-");
        }),
        tracks);
  }
  GtkWidget *window, *widget;
  GtkPagrix *html;
};

class AnchorTracking : public ::testing::Test {
 protected:
  void SetUp() override {
    InWindow w;
    window = w.window;
    widget = w.widget;
    html = w.html;
    gtk_signal_connect(
        GTK_OBJECT(html), "anchor_track",
        GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer d) {
          EXPECT_EQ(PAGRIX_CR_ANCHOR_TRACK, info->reason);
          static_cast<Tracked *>(d)->tracks.push_back(info->href ? info->href : "-");
        }),
        &seen);
    gtk_signal_connect(
        GTK_OBJECT(html), "activate",
        GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer d) {
          auto *t = static_cast<Tracked *>(d);
          EXPECT_EQ(PAGRIX_CR_ACTIVATE, info->reason);
          t->activations.push_back(std::string(info->href) + " " +
                                   (info->target ? info->target : "-"));
          info->doit = t->jump;
          info->visited = 1;
        }),
        &seen);
    gtk_signal_connect(GTK_OBJECT(html), "motion_track",
                       GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixCallbackInfo *info, gpointer d) {
                         EXPECT_EQ(PAGRIX_CR_MOTION_TRACK, info->reason);
                         static_cast<Tracked *>(d)->motions++;
                       }),
                       &seen);
    vorla_test::show_and_wait(window);
    gdk_window_get_origin(html->work_area->window, &ox, &oy);
  }
  void TearDown() override { gtk_widget_destroy(window); }

  // Root coordinates of a point inside the n-th stored anchor word.
  void over_anchor(int n, int *x, int *y) {
    const PagrixLayoutWord &w = html->anchors[n];
    *x = ox + w.x - html->scroll_x + 3;
    *y = oy + w.y - html->scroll_y + w.height / 2;
  }
  void move_to_anchor(int n) {
    int x, y;
    over_anchor(n, &x, &y);
    xt.move(x, y);
  }
  void move_off() { xt.move(ox + 300, oy + 200); }
  PagrixObjectElement *element_of(int n) { return html->anchors[n].owner; }

  GtkWidget *window, *widget;
  GtkPagrix *html;
  int ox = 0, oy = 0;
  Tracked seen;
  vorla_test::XTest xt;
};

TEST_F(AnchorTracking, EnteringHighlightsAndLeavingReports) {
  move_off();
  seen.tracks.clear();
  move_to_anchor(0);
  EXPECT_EQ(std::vector<std::string>{"#target"}, seen.tracks);
  EXPECT_GT(seen.motions, 0);
  PagrixObjectElement *el = element_of(0);
  EXPECT_EQ(1, el->anchor_state);
  EXPECT_EQ(el, html->highlighted_element);
  EXPECT_EQ(el->anchor, html->current_anchor);
  ASSERT_NE(nullptr, html->anchor_cursor);
  EXPECT_EQ(html->anchor_cursor, gdk_window_get_cursor(html->work_area->window));
  // Within one anchor nothing more is reported; straight to another one
  // reports only the new one.
  move_to_anchor(1);
  EXPECT_EQ(std::vector<std::string>{"#target"}, seen.tracks);
  int other = 2;  // the first word of "elsewhere"
  ASSERT_STREQ("#other", html->anchors[other].owner->anchor->href);
  move_to_anchor(other);
  EXPECT_EQ((std::vector<std::string>{"#target", "#other"}), seen.tracks);
  EXPECT_EQ(0, el->anchor_state);
  move_off();
  EXPECT_EQ((std::vector<std::string>{"#target", "#other", "-"}), seen.tracks);
  EXPECT_EQ(nullptr, html->highlighted_element);
  EXPECT_EQ(nullptr, gdk_window_get_cursor(html->work_area->window));
}

TEST_F(AnchorTracking, AClickActivatesJumpsAndShowsVisited) {
  move_to_anchor(0);
  xt.button(1, true);
  PagrixObjectElement *el = element_of(0);
  EXPECT_EQ(2, el->anchor_state);
  EXPECT_EQ(el, html->selected_element);
  EXPECT_TRUE(seen.activations.empty());
  xt.button(1, false);
  EXPECT_EQ(std::vector<std::string>{"#target view"}, seen.activations);
  // doit: the view jumps to the named anchor.
  EXPECT_GT(html->scroll_y, 0);
  char target[] = "#target";
  PagrixObjectElement *named = _PagrixGetAnchorByName(html, target);
  ASSERT_NE(nullptr, named);
  EXPECT_EQ(std::min(named->y - named->height, int(html->vadj->upper - html->vadj->page_size)),
            html->scroll_y);
  // visited: every anchor to the same place, in any case, looks visited.
  EXPECT_EQ(html->anchor_visited_fg, el->fg);
  PagrixObjectElement *back = nullptr;
  for (int i = 0; i < html->num_anchors; i++)
    if (std::string(html->anchors[i].owner->anchor->href) == "#TARGET")
      back = html->anchors[i].owner;
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(html->anchor_visited_fg, back->fg);
  EXPECT_EQ(html->anchor_visited_line, back->words[0].line_data);
  EXPECT_NE(html->anchor_visited_fg, element_of(2)->fg);
}

// In a browser of frames a link of one frame loads another frame: the
// formatting of that other widget leaves this one's anchors as they were,
// and the activation goes on with the jump and the visited look.
TEST_F(AnchorTracking, AClickWhoseHandlerLoadsAnotherWidgetStillJumpsAndShowsVisited) {
  InWindow frame;
  gtk_window_move(GTK_WINDOW(frame.window), 0, 0);
  gtk_widget_set_size_request(frame.widget, 100, 60);
  vorla_test::show_and_wait(frame.window);
  gtk_window_move(GTK_WINDOW(window), 300, 300);
  vorla_test::process_events();
  gdk_window_get_origin(html->work_area->window, &ox, &oy);
  GtkWidget *other = frame.widget;
  gtk_signal_connect(GTK_OBJECT(html), "activate",
                     GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixAnchorCallbackInfo *, gpointer d) {
                       gtk_pagrix_source(GTK_PAGRIX(d), "<body><p>the other frame</body>");
                     }),
                     other);
  move_to_anchor(0);
  xt.button(1, true);
  xt.button(1, false);
  EXPECT_EQ(std::vector<std::string>{"#target view"}, seen.activations);
  EXPECT_GT(html->scroll_y, 0);
  EXPECT_EQ(html->anchor_visited_fg, element_of(0)->fg);
  EXPECT_STREQ("<body><p>the other frame</body>", PagrixTextGetSource(other));
  gtk_widget_destroy(frame.window);
}

TEST_F(AnchorTracking, ASlowClickOrAReleaseElsewhereActivatesNothing) {
  seen.jump = false;
  move_to_anchor(0);
  xt.button(1, true);
  g_usleep(600 * 1000);
  xt.button(1, false);
  EXPECT_TRUE(seen.activations.empty());
  EXPECT_NE(2, element_of(0)->anchor_state);
  move_to_anchor(0);
  xt.button(1, true);
  move_to_anchor(2);
  xt.button(1, false);
  EXPECT_TRUE(seen.activations.empty());
  EXPECT_NE(2, element_of(0)->anchor_state);
  // A quick one does.
  move_to_anchor(2);
  xt.button(1, true);
  xt.button(1, false);
  EXPECT_EQ(std::vector<std::string>{"#other -"}, seen.activations);
}

// A click belongs to the press before it: after one anchor was clicked, a
// press off every anchor and a quick release on that anchor activate
// nothing.
TEST_F(AnchorTracking, APressOffTheAnchorsArmsNoneOfThem) {
  seen.jump = false;
  move_to_anchor(2);
  xt.button(1, true);
  xt.button(1, false);
  ASSERT_EQ(std::vector<std::string>{"#other -"}, seen.activations);
  move_off();
  xt.button(1, true);
  move_to_anchor(2);
  xt.button(1, false);
  EXPECT_EQ(std::vector<std::string>{"#other -"}, seen.activations);
}

// Entering the work area tells "losing_focus" (only with a handler);
// leaving it leaves the anchor the pointer was over and tells neither of
// the two; a focus change of the work area tells "_focus", in and out.
TEST_F(AnchorTracking, CrossingAndFocusChanges) {
  int focus = 0, losing = 0;
  auto count = +[](GtkPagrix *, PagrixCallbackInfo *info, gpointer d) {
    EXPECT_NE(nullptr, info->event);
    ++*static_cast<int *>(d);
  };
  gtk_signal_connect(GTK_OBJECT(html), GTK_PAGRIX_FOCUS_SIGNAL_NAME, GTK_SIGNAL_FUNC(count),
                     &focus);
  // Off the widget: beside it on the screen.
  int outside_x = ox + 400 < gdk_screen_width() ? ox + 400 : ox - 40;
  xt.move(outside_x, oy + 10);
  move_to_anchor(0);
  EXPECT_EQ(0, losing) << "no handler yet";
  gtk_signal_connect(GTK_OBJECT(html), "losing_focus", GTK_SIGNAL_FUNC(count), &losing);
  xt.move(outside_x, oy + 10);
  PagrixObjectElement *el = element_of(0);
  EXPECT_EQ(0, el->anchor_state);
  EXPECT_EQ(nullptr, html->current_anchor);
  EXPECT_EQ(nullptr, html->highlighted_element);
  seen.tracks.clear();
  move_to_anchor(0);
  EXPECT_EQ(1, losing);
  EXPECT_EQ(std::vector<std::string>{"#target"}, seen.tracks);
  xt.move(outside_x, oy + 10);
  EXPECT_EQ((std::vector<std::string>{"#target", "-"}), seen.tracks);
  EXPECT_EQ(1, losing) << "leaving tells nothing";
  EXPECT_EQ(0, focus);
  for (bool in : {true, false}) {
    GdkEvent *event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(html->work_area->window));
    event->focus_change.in = in;
    gtk_widget_send_focus_change(html->work_area, event);
    gdk_event_free(event);
  }
  EXPECT_EQ(2, focus);
  EXPECT_EQ(1, losing);
}

// An "activate" handler that loads another document (as a browser does)
// frees the activated anchor: what the handler answered applies to
// nothing any more, and the anchor is not read again.
TEST_F(AnchorTracking, AnActivateHandlerMayReplaceTheDocument) {
  gtk_signal_connect(GTK_OBJECT(html), "activate",
                     GTK_SIGNAL_FUNC(+[](GtkPagrix *h, PagrixAnchorCallbackInfo *, gpointer) {
                       gtk_pagrix_source(h, document().c_str());
                     }),
                     nullptr);
  // An unchanged text is not loaded again: the replacement differs.
  gtk_pagrix_source(html, (document() + " ").c_str());
  move_off();
  move_to_anchor(0);
  xt.button(1, true);
  xt.button(1, false);
  EXPECT_EQ(std::vector<std::string>{"#target view"}, seen.activations);
  // The new document neither jumped nor took the visited look.
  EXPECT_EQ(0, html->scroll_y);
  ASSERT_GT(html->num_anchors, 0);
  EXPECT_NE(html->anchor_visited_fg, element_of(0)->fg);
}

// The pointer was over a link when the document was replaced, by the
// link's own "activate" handler or from elsewhere: the new document has no
// link there, the anchor cursor goes with the link before the pointer
// moves, and the first move tells "anchor_track" that the pointer is on no
// link any more, once.
TEST_F(AnchorTracking, APointerLeftOnAReplacedDocumentsLinkIsToldItLeft) {
  const char *const plain = "<body><p>plain words all over the page, and more of them</body>";
  for (bool from_handler : {true, false}) {
    SCOPED_TRACE(from_handler ? "from the activate handler" : "from elsewhere");
    gtk_pagrix_source(html, document().c_str());
    gulong id = 0;
    if (from_handler)
      id =
          g_signal_connect(html, "activate",
                           G_CALLBACK(+[](GtkPagrix *h, PagrixAnchorCallbackInfo *, gpointer text) {
                             PagrixTextSetString(GTK_WIDGET(h), static_cast<char *>(text));
                           }),
                           const_cast<char *>(plain));
    move_off();
    int x, y;
    over_anchor(0, &x, &y);
    seen.tracks.clear();
    xt.move(x, y);
    if (from_handler) {
      xt.button(1, true);
      xt.button(1, false);
      g_signal_handler_disconnect(html, id);
    } else {
      PagrixTextSetString(widget, const_cast<char *>(plain));
    }
    ASSERT_EQ(0, html->num_anchors) << "the new document has no links";
    vorla_test::process_events();
    EXPECT_EQ(nullptr, gdk_window_get_cursor(html->work_area->window));
    xt.move(x + 2, y);
    xt.move(x + 4, y + 1);
    move_off();
    EXPECT_EQ((std::vector<std::string>{"#target", "-"}), seen.tracks);
  }
}

// The record lives for the whole emission: a handler connected after one
// that loaded another document still reads the anchor's strings.
TEST_F(AnchorTracking, HandlersAfterOneThatReplacedTheDocumentReadTheRecord) {
  struct Later {
    bool replace = true;
    std::vector<std::string> read;
  };
  for (const char *signal : {"anchor_track", "activate"}) {
    SCOPED_TRACE(signal);
    Later later;
    gulong replacing = g_signal_connect(
        html, signal, G_CALLBACK(+[](GtkPagrix *h, PagrixAnchorCallbackInfo *, gpointer d) {
          if (std::exchange(static_cast<Later *>(d)->replace, false))
            gtk_pagrix_source(h, "<body><p>a page of <a href=\"#x\">another</a> kind</body>");
        }),
        &later);
    gulong reading = g_signal_connect(
        html, signal, G_CALLBACK(+[](GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer d) {
          if (info->href)
            static_cast<Later *>(d)->read.push_back(std::string(info->href) + " " +
                                                    (info->target ? info->target : "-"));
        }),
        &later);
    gtk_pagrix_source(html, document().c_str());
    move_off();
    move_to_anchor(0);
    if (std::string(signal) == "activate") {
      later.read.clear();
      xt.button(1, true);
      xt.button(1, false);
    }
    EXPECT_FALSE(later.replace);
    ASSERT_FALSE(later.read.empty());
    EXPECT_EQ("#target view", later.read[0]);
    g_signal_handler_disconnect(html, replacing);
    g_signal_handler_disconnect(html, reading);
  }
}

// Highlighting switched while the pointer is over an anchor takes the
// highlight away: no anchor is left drawn highlighted once the pointer has
// gone.
TEST_F(AnchorTracking, HighlightingSwitchedOverAnAnchorLeavesNoHighlightBehind) {
  for (int highlight : {1, 0}) {
    SCOPED_TRACE(highlight);
    gtk_pagrix_set_hilight_on_enter(html, 1);
    move_off();
    move_to_anchor(0);
    ASSERT_EQ(1, element_of(0)->anchor_state);
    gtk_pagrix_set_hilight_on_enter(html, highlight);
    EXPECT_EQ(nullptr, html->highlighted_element);
    EXPECT_EQ(0, element_of(0)->anchor_state);
    move_to_anchor(2);
    move_off();
    EXPECT_EQ(0, element_of(0)->anchor_state);
    EXPECT_EQ(0, element_of(2)->anchor_state);
  }
}

// Without highlighting a released anchor is still shown highlighted, as
// long as the pointer stays on it: moving to another anchor or off them
// all takes the highlight away.
TEST_F(AnchorTracking, AClickWithoutHighlightingLeavesNoHighlightBehind) {
  seen.jump = false;
  gtk_pagrix_set_hilight_on_enter(html, 0);
  auto click = [this](int n) {
    move_to_anchor(n);
    xt.button(1, true);
    xt.button(1, false);
  };
  click(0);
  EXPECT_EQ(1, element_of(0)->anchor_state);
  move_to_anchor(2);
  EXPECT_EQ(0, element_of(0)->anchor_state);
  click(0);
  move_off();
  EXPECT_EQ(0, element_of(0)->anchor_state);
  // A widget that follows no motion at all: the next click moves the
  // highlight, leaving the work area takes it away.
  InWindow quiet;
  gtk_pagrix_set_hilight_on_enter(quiet.html, 0);
  gtk_pagrix_set_anchor_cursor(quiet.html, nullptr, 0);
  int x, y;
  quiet.show(xt, &x, &y);
  ASSERT_EQ(0, quiet.html->need_tracking);
  PagrixObjectElement *first = quiet.html->anchors[0].owner, *other = quiet.html->anchors[2].owner;
  int dx = other->words[0].x - first->words[0].x, dy = other->words[0].y - first->words[0].y;
  for (int at : {0, 1}) {
    xt.move(x + at * dx, y + at * dy);
    xt.button(1, true);
    xt.button(1, false);
  }
  EXPECT_EQ(0, first->anchor_state);
  EXPECT_EQ(1, other->anchor_state);
  int qx, qy;
  gdk_window_get_origin(quiet.html->work_area->window, &qx, &qy);
  xt.move(qx + 400 < gdk_screen_width() ? qx + 400 : qx - 40, qy + 10);
  EXPECT_EQ(0, other->anchor_state);
  gtk_widget_destroy(quiet.window);
}

TEST_F(AnchorTracking, TheRightButtonArmsOnlyWithAHandler) {
  move_to_anchor(0);
  unsigned before = html->press_time;
  xt.button(3, true);
  xt.button(3, false);
  EXPECT_EQ(before, html->press_time);  // ignored completely
  gtk_signal_connect(GTK_OBJECT(html), "arm",
                     GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixCallbackInfo *info, gpointer d) {
                       EXPECT_EQ(PAGRIX_CR_ARM, info->reason);
                       static_cast<Tracked *>(d)->arms++;
                     }),
                     &seen);
  xt.button(3, true);
  xt.button(3, false);
  EXPECT_EQ(1, seen.arms);
  EXPECT_NE(before, html->press_time);
  EXPECT_TRUE(seen.activations.empty());
  // Button 1 off any anchor arms too.
  move_off();
  xt.button(1, true);
  xt.button(1, false);
  EXPECT_EQ(2, seen.arms);
}

// A right-button press that the document does not take (no "arm"
// handler) goes on to the widget, whose popup menu opens, over an anchor
// as over text.
TEST_F(AnchorTracking, TheRightButtonItIgnoresOpensThePopupMenuOfTheWidget) {
  vorla_test::PopupAround popup(widget);
  for (bool over_anchor : {true, false}) {
    SCOPED_TRACE(over_anchor ? "over an anchor" : "over text");
    if (over_anchor)
      move_to_anchor(0);
    else
      move_off();
    xt.button(3, true);
    EXPECT_TRUE(popup.shown());
    xt.button(3, false);
    popup.close();
  }
  EXPECT_TRUE(seen.activations.empty());
}

// The wheel over the document scrolls it down and up again, as over its
// vertical scrollbar.
TEST_F(AnchorTracking, TheWheelOverTheDocumentScrollsIt) {
  ASSERT_TRUE(html->needs_vsb);
  move_off();
  ASSERT_EQ(html->scroll_y, 0);
  xt.button(5, true);
  xt.button(5, false);
  EXPECT_GT(html->scroll_y, 0);
  EXPECT_EQ(int(html->vadj->value), html->scroll_y);
  int down = html->scroll_y;
  xt.button(4, true);
  xt.button(4, false);
  EXPECT_LT(html->scroll_y, down);
  // A document without a scrollbar leaves the wheel to the widgets
  // around it.
  int passed = 0;
  g_signal_connect(window, "scroll_event", G_CALLBACK(+[](GtkWidget *, GdkEvent *, int *n) {
                     ++*n;
                     return FALSE;
                   }),
                   &passed);
  gtk_pagrix_source(html, "<body>short</body>");
  vorla_test::process_events();
  ASSERT_FALSE(GTK_WIDGET_MAPPED(html->vsb));
  xt.button(5, true);
  xt.button(5, false);
  EXPECT_EQ(passed, 1);
}

// The anchor cursor changed while the pointer rests on an anchor shows at
// once: a new one replaces the one shown, and with none the default
// cursor comes back, not the cursor just let go of.
TEST_F(AnchorTracking, AnAnchorCursorChangedOverAnAnchorShowsAtOnce) {
  move_off();
  move_to_anchor(0);
  ASSERT_EQ(html->anchor_cursor, gdk_window_get_cursor(html->work_area->window));
  GdkCursor *cross = gdk_cursor_new_for_display(gtk_widget_get_display(widget), GDK_CROSSHAIR);
  gtk_pagrix_set_anchor_cursor(html, cross, 1);
  vorla_test::process_events();
  EXPECT_EQ(cross, gdk_window_get_cursor(html->work_area->window));
  gtk_pagrix_set_anchor_cursor(html, nullptr, 0);
  vorla_test::process_events();
  EXPECT_EQ(nullptr, gdk_window_get_cursor(html->work_area->window));
  move_to_anchor(2);
  EXPECT_EQ(nullptr, gdk_window_get_cursor(html->work_area->window));
}

// A widget made insensitive while a link is pressed on it lets the press
// go: made sensitive again before the button comes up, the release is no
// click of the link, and the link is not left drawn pressed. The next
// click activates as before.
TEST_F(AnchorTracking, APressCutByInsensitivityIsNoClick) {
  seen.jump = false;
  move_off();
  move_to_anchor(0);
  xt.button(1, true);
  PagrixObjectElement *el = element_of(0);
  ASSERT_EQ(2, el->anchor_state);
  gtk_widget_set_sensitive(widget, FALSE);
  vorla_test::process_events();
  EXPECT_NE(2, el->anchor_state);
  gtk_widget_set_sensitive(widget, TRUE);
  vorla_test::process_events();
  xt.button(1, false);
  EXPECT_TRUE(seen.activations.empty());
  EXPECT_NE(2, el->anchor_state);
  EXPECT_EQ(nullptr, html->selected_element);
  move_off();
  move_to_anchor(0);
  xt.button(1, true);
  xt.button(1, false);
  EXPECT_EQ(std::vector<std::string>{"#target view"}, seen.activations);
}

// The events of an anchor reach "html_event" as it is pressed, released
// and clicked; an anchor formatted after twenty others with events reports
// its own scripts (its slots still name the right entries after the
// database grew), and a handler may replace the document meanwhile.
struct EventLog {
  std::vector<std::string> scripts;  // the handle of each script is its index + 1
  std::vector<std::string> runs;     // "type script"
  bool replace_on_click = false;
};
EventLog *event_log = nullptr;

gpointer event_proc(GtkWidget *, char *script, gpointer) {
  event_log->scripts.push_back(script);
  return GINT_TO_POINTER(int(event_log->scripts.size()));
}

void on_html_event(GtkPagrix *html, PagrixEventCallbackInfo *info, EventLog *log) {
  if (info->reason != PAGRIX_CR_HTML_EVENT) return;
  EXPECT_NE(nullptr, info->event);
  log->runs.push_back(std::to_string(info->type) + " " +
                      log->scripts.at(size_t(GPOINTER_TO_INT(info->data) - 1)));
  if (log->replace_on_click && info->type == PAGRIX_EVENT_ONCLICK)
    gtk_pagrix_source(html, "<body>replaced</body>");
}

TEST(AnchorEvents, AClickedAnchorReportsItsOwnScripts) {
  EventLog log;
  event_log = &log;
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *widget = gtk_pagrix_new();
  GtkPagrix *html = GTK_PAGRIX(widget);
  gtk_widget_set_size_request(widget, 360, 240);
  gtk_container_add(GTK_CONTAINER(window), widget);
  gtk_pagrix_set_event_proc(html, event_proc);
  g_signal_connect(html, "html_event", G_CALLBACK(on_html_event), &log);
  std::string doc = "<body><p>";
  for (int i = 0; i < 20; i++)
    doc += "<a href=\"#a" + std::to_string(i) + "\" onmouseover=\"over" + std::to_string(i) +
           "\">" + std::to_string(i) + "</a> ";
  doc +=
      "<p><a href=\"#last\" onmousedown=\"down()\" onmouseup=\"up()\" "
      "onclick=\"mine()\">the last one</a></body>";
  gtk_pagrix_source(html, doc.c_str());
  vorla_test::show_and_wait(window);
  ASSERT_EQ(23, html->nevents);
  const PagrixLayoutWord &w = html->anchors[html->num_anchors - 1];
  ASSERT_STREQ("#last", w.owner->anchor->href);
  int ox, oy;
  gdk_window_get_origin(html->work_area->window, &ox, &oy);
  vorla_test::XTest xt;
  xt.move(ox + w.x - html->scroll_x + 3, oy + w.y - html->scroll_y + w.height / 2);
  xt.button(1, true);
  xt.button(1, false);
  EXPECT_EQ((std::vector<std::string>{"10 down()", "11 up()", "8 mine()"}), log.runs);
  // A click whose handler replaces the document ends there.
  log.runs.clear();
  log.replace_on_click = true;
  xt.button(1, true);
  xt.button(1, false);
  EXPECT_EQ((std::vector<std::string>{"10 down()", "11 up()", "8 mine()"}), log.runs);
  EXPECT_EQ(0, html->nevents);
  gtk_widget_destroy(window);
  event_log = nullptr;
}

// Without highlighting the pointer is still followed: the anchor cursor
// shows over an anchor and "anchor_track" reports it.
TEST(AnchorCursor, ShownWithoutHighlighting) {
  InWindow w;
  gtk_pagrix_set_hilight_on_enter(w.html, 0);
  std::vector<std::string> tracks;
  g_signal_connect(
      w.html, "anchor_track",
      G_CALLBACK(+[](GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer d) {
        static_cast<std::vector<std::string> *>(d)->push_back(info->href ? info->href : "-");
      }),
      &tracks);
  vorla_test::XTest xt;
  int x, y;
  w.show(xt, &x, &y);
  xt.move(x, y);
  EXPECT_EQ(std::vector<std::string>{"#target"}, tracks);
  ASSERT_NE(nullptr, w.html->anchor_cursor);
  EXPECT_EQ(w.html->anchor_cursor, gdk_window_get_cursor(w.html->work_area->window));
  EXPECT_EQ(0, w.html->anchors[0].owner->anchor_state) << "not highlighted";
  gtk_widget_destroy(w.window);
}

// A handler may destroy the window the widget is in (a browser closing
// its window from a link): the widget's pointer handling stops there and
// reads nothing of the widget or its document any more.
TEST(AnchorHandlers, MayDestroyTheWidget) {
  enum Drive { kEnter, kLeave, kClick, kFocus };
  struct Case {
    const char *signal;
    Drive drive;
  } cases[] = {{"anchor_track", kEnter},
               {"anchor_track", kLeave},
               {"motion_track", kEnter},
               {"activate", kClick},
               {GTK_PAGRIX_FOCUS_SIGNAL_NAME, kFocus}};
  vorla_test::XTest xt;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.signal);
    InWindow w;
    GtkPagrix *html = w.html;
    int x, y;
    w.show(xt, &x, &y);
    if (c.drive == kLeave) xt.move(x, y);
    GtkWidget *gone = w.widget, *window_gone = w.window;
    g_object_add_weak_pointer(G_OBJECT(w.widget), reinterpret_cast<gpointer *>(&gone));
    g_object_add_weak_pointer(G_OBJECT(w.window), reinterpret_cast<gpointer *>(&window_gone));
    g_signal_connect_swapped(html, c.signal, G_CALLBACK(gtk_widget_destroy), w.window);
    if (c.drive == kFocus) {
      GtkWidget *work_area = GTK_WIDGET(g_object_ref(html->work_area));
      GdkEvent *event = gdk_event_new(GDK_FOCUS_CHANGE);
      event->focus_change.window = GDK_WINDOW(g_object_ref(work_area->window));
      event->focus_change.in = TRUE;
      gtk_widget_send_focus_change(work_area, event);
      gdk_event_free(event);
      g_object_unref(work_area);
    } else if (c.drive == kLeave) {
      xt.move(x, y + 150);
    } else {
      xt.move(x, y);
      if (c.drive == kClick) {
        xt.button(1, true);
        xt.button(1, false);
      }
    }
    EXPECT_EQ(nullptr, gone);
    if (gone) g_object_remove_weak_pointer(G_OBJECT(gone), reinterpret_cast<gpointer *>(&gone));
    if (window_gone) {
      g_object_remove_weak_pointer(G_OBJECT(w.window), reinterpret_cast<gpointer *>(&window_gone));
      gtk_widget_destroy(w.window);
    }
  }
}

// A link on a preformatted word wider than a word's 16-bit width holds,
// scrolled sideways far along it: the pointer over it there is over the
// link, and a click there activates it.
TEST(WideAnchor, APointerFarAlongAWordWiderThanItsWidthHoldsIsOverTheLink) {
  const int kLetters = 15000;
  InWindow w;
  gtk_pagrix_source(
      w.html,
      ("<body><pre><a href=\"#wide\">" + std::string(kLetters, 'm') + "</a></pre>").c_str());
  Tracked seen;
  gtk_signal_connect(GTK_OBJECT(w.html), "anchor_track",
                     GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer d) {
                       static_cast<Tracked *>(d)->tracks.push_back(info->href ? info->href : "-");
                     }),
                     &seen);
  gtk_signal_connect(GTK_OBJECT(w.html), "activate",
                     GTK_SIGNAL_FUNC(+[](GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer d) {
                       static_cast<Tracked *>(d)->activations.push_back(info->href);
                       info->doit = 0;
                     }),
                     &seen);
  vorla_test::XTest xt;
  int x, y;
  w.show(xt, &x, &y);
  ASSERT_EQ(1, w.html->num_anchors);
  const PagrixLayoutWord &word = w.html->anchors[0];
  ASSERT_EQ(kLetters, word.len);
  ASSERT_TRUE(word.font && word.font->gdk_font);
  int width = kLetters * gdk_text_width(word.font->gdk_font, "m", 1);
  ASSERT_GT(width, 65535);
  _PagrixMoveToPos(w.html->hsb, w.html, width - 1000);
  while (gtk_events_pending()) gtk_main_iteration();
  ASSERT_EQ(width - 1000, w.html->scroll_x);
  int ox, oy;
  gdk_window_get_origin(w.html->work_area->window, &ox, &oy);
  xt.move(ox + 100, oy + word.y - w.html->scroll_y + 3 * word.height);
  seen.tracks.clear();
  xt.move(ox + 100, oy + word.y - w.html->scroll_y + word.height / 2);
  EXPECT_EQ(std::vector<std::string>{"#wide"}, seen.tracks);
  xt.button(1, true);
  xt.button(1, false);
  EXPECT_EQ(std::vector<std::string>{"#wide"}, seen.activations);
  gtk_widget_destroy(w.window);
}

// Links that touch, side by side or one line above the other: a click on
// the first or last pixel column or row of a link's word activates that
// link, not its neighbour.
TEST(AnchorEdges, AClickOnAnEdgePixelActivatesThatLink) {
  const struct {
    const char *name, *document;
    bool beside;  // else one above the other
  } cases[] = {
      {"beside", "<body><p><a href=\"#one\">one</a><a href=\"#two\">two</a></body>", true},
      {"above", "<body><p><a href=\"#one\">one</a><br><a href=\"#two\">two</a></body>", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    InWindow w;
    gtk_pagrix_source(w.html, c.document);
    std::vector<std::string> activated;
    g_signal_connect(w.html, "activate",
                     G_CALLBACK(+[](GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer d) {
                       static_cast<std::vector<std::string> *>(d)->push_back(info->href);
                     }),
                     &activated);
    vorla_test::show_and_wait(w.window);
    ASSERT_EQ(2, w.html->num_anchors);
    const PagrixLayoutWord &one = w.html->anchors[0], &two = w.html->anchors[1];
    ASSERT_STREQ("#one", one.owner->anchor->href);
    // The words touch: where one ends the other begins.
    if (c.beside)
      ASSERT_EQ(one.x + one.width, two.x);
    else
      ASSERT_EQ(one.y + one.height, two.y);
    int ox, oy;
    gdk_window_get_origin(w.html->work_area->window, &ox, &oy);
    ox -= w.html->scroll_x;
    oy -= w.html->scroll_y;
    vorla_test::XTest xt;
    auto click = [&](int x, int y) {
      xt.move(ox + x, oy + y);
      xt.button(1, true);
      xt.button(1, false);
      // Past the double-click time, so that each click stands alone.
      g_usleep(500000);
    };
    if (c.beside) {
      click(one.x + one.width - 1, one.y + one.height / 2);
      click(two.x, two.y + two.height / 2);
    } else {
      click(one.x + 1, one.y + one.height - 1);
      click(two.x + 1, two.y);
    }
    EXPECT_EQ((std::vector<std::string>{"#one", "#two"}), activated);
    gtk_widget_destroy(w.window);
  }
}

}  // namespace

namespace {

// A link whose text crosses inline tags is one link for the pointer: moving
// along its line, from its first word to its last, enters it once and
// never leaves it in the spaces between the words of its tags.
TEST(AnchorRuns, ThePointerAlongALinkAcrossInlineTagsStaysOnIt) {
  const char *const documents[] = {
      "<body><p><a href=\"#1\">one <b>two</b> <i>three</i></a> after</body>",
      "<body><p><a href=\"#1\"><tt>one</tt> two <font size=+2>three</font></a></body>",
  };
  vorla_test::XTest xt;
  for (const char *document : documents) {
    SCOPED_TRACE(document);
    InWindow w;
    gtk_pagrix_source(w.html, document);
    std::vector<std::string> tracks;
    w.track(&tracks);
    int x, y;
    w.show(xt, &x, &y);
    ASSERT_EQ(3, w.html->num_anchors);
    const PagrixLayoutWord *words = w.html->anchors;
    // A row that crosses every word of the link.
    int top = std::max({words[0].y, words[1].y, words[2].y});
    int bottom = std::min(
        {words[0].y + words[0].height, words[1].y + words[1].height, words[2].y + words[2].height});
    ASSERT_LT(top, bottom);
    int ox, oy;
    gdk_window_get_origin(w.html->work_area->window, &ox, &oy);
    ox -= w.html->scroll_x;
    oy -= w.html->scroll_y;
    tracks.clear();
    for (int px = words[0].x; px < words[2].x + words[2].width; px += 2)
      xt.move(ox + px, oy + (top + bottom) / 2);
    EXPECT_EQ(std::vector<std::string>{"#1"}, tracks);
    gtk_widget_destroy(w.window);
  }
}

}  // namespace
