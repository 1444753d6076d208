// Dragging notebook tabs of the interface with the pointer, on the X
// server kept for pointer tests (no window manager: windows stand where
// they are put): to another window, back onto the own window, out of every
// window, and a press without motion.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dialog-test.h"
#include "mdi-test-docs.h"
#include "second-display.h"
#include "x-pointer.h"

namespace {

using mdi_test::new_doc;
using mdi_test::pages;
using mdi_test::view_name;
using mdi_test::windows;
using vorla_test::process_events;
using Names = std::vector<std::string>;

Names page_names(VorlaApp *app) {
  Names names;
  for (GtkWidget *page : pages(app->contents)) names.push_back(view_name(page));
  return names;
}

// Where a page's tab is on the screen.
std::pair<int, int> tab_centre(GtkWidget *view) {
  GtkWidget *notebook = view->parent;
  GtkWidget *tab = gtk_notebook_get_tab_label(GTK_NOTEBOOK(notebook), view);
  gint ox, oy;
  gdk_window_get_origin(gtk_widget_get_toplevel(notebook)->window, &ox, &oy);
  return {ox + tab->allocation.x + tab->allocation.width / 2,
          oy + tab->allocation.y + tab->allocation.height / 2};
}

std::pair<int, int> centre_of(VorlaApp *app) {
  gint ox, oy;
  gdk_window_get_origin(GTK_WIDGET(app)->window, &ox, &oy);
  return {ox + GTK_WIDGET(app)->allocation.width / 2, oy + GTK_WIDGET(app)->allocation.height / 2};
}

class MdiDragTest : public vorla_test::WidgetTest {
 protected:
  // Two windows: the first with pages A and B, the second with C, on the
  // screen window_screen() gives.
  void SetUp() override {
    WidgetTest::SetUp();
    screen_ = window_screen();
    vorla_preferences_set_mdi_mode(VORLA_MDI_NOTEBOOK);
    vorla_preferences_set_mdi_tab_pos(GTK_POS_TOP);
    mdi_ = VORLA_MDI(vorla_mdi_new("mdidrag", "Drag"));
    g_object_ref_sink(mdi_);
    gulong put_there = g_signal_connect(
        mdi_, "app_created", G_CALLBACK(+[](VorlaMDI *, VorlaApp *app, GdkScreen *screen) {
          gtk_window_set_screen(GTK_WINDOW(app), screen);
        }),
        screen_);
    for (const char *name : {"A", "B", "C"}) {
      VorlaMDIChild *child = new_doc(name);
      vorla_mdi_add_child(mdi_, child);
      if (name[0] == 'C')
        vorla_mdi_add_toplevel_view(mdi_, child);
      else
        vorla_mdi_add_view(mdi_, child);
    }
    // Later windows are the interface's own to place.
    g_signal_handler_disconnect(mdi_, put_there);
    auto w = windows(mdi_);
    ASSERT_EQ(w.size(), 2u);
    first_ = w[0];
    second_ = w[1];
    gtk_window_move(GTK_WINDOW(first_), 40, 40);
    gtk_window_move(GTK_WINDOW(second_), std::min(600, gdk_screen_get_width(screen_) / 2 + 10), 40);
    for (VorlaApp *app : w) vorla_test::wait_drawn(GTK_WIDGET(app));
    settle();
  }
  void TearDown() override {
    mdi_test::dispose(mdi_);
    WidgetTest::TearDown();
  }
  // The screen of the windows.
  virtual GdkScreen *window_screen() { return gdk_screen_get_default(); }
  void settle() {
    for (int i = 0; i < 5; ++i) {
      gdk_display_sync(gdk_screen_get_display(screen_));
      process_events();
      g_usleep(10000);
    }
  }
  GtkWidget *page(VorlaApp *app, size_t i) { return pages(app->contents)[i]; }
  // Presses button 1 on a page's tab and moves a little, holding it.
  void hold_tab_drag(GtkWidget *view) {
    auto tab = tab_centre(view);
    pointer_.move(tab.first, tab.second);
    pointer_.button(1, true);
    pointer_.move(tab.first + 4, tab.second);
    settle();
  }
  // The drag held has ended: no grab is left and the release, which comes
  // now, takes none either.
  void expect_drag_ended_then_release() {
    settle();
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_FALSE(gdk_pointer_is_grabbed());
    EXPECT_EQ(mdi_->flags & 1u, 0u);
    pointer_.button(1, false);
    settle();
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
  }
  void drag(std::pair<int, int> from, std::pair<int, int> to) {
    pointer_.drag(from.first, from.second, to.first, to.second);
    settle();
  }

  vorla_test::XTest pointer_;
  GdkScreen *screen_ = nullptr;
  VorlaMDI *mdi_ = nullptr;
  VorlaApp *first_ = nullptr;
  VorlaApp *second_ = nullptr;
};

TEST_F(MdiDragTest, PressAndReleaseWithoutMotionMovesNothing) {
  auto tab = tab_centre(page(first_, 1));
  pointer_.move(tab.first, tab.second);
  pointer_.button(1, true);
  EXPECT_NE(mdi_->motion_handler_id, 0u);
  pointer_.button(1, false);
  settle();
  EXPECT_EQ(mdi_->motion_handler_id, 0u);
  EXPECT_EQ(mdi_->flags & 1u, 0u);
  EXPECT_EQ(page_names(first_), Names({"A", "B"}));
  EXPECT_EQ(page_names(second_), Names({"C"}));
}

TEST_F(MdiDragTest, TabDroppedOnItsOwnWindowStays) {
  drag(tab_centre(page(first_, 1)), centre_of(first_));
  EXPECT_EQ(page_names(first_), Names({"A", "B"}));
  EXPECT_EQ(windows(mdi_).size(), 2u);
  EXPECT_EQ(mdi_->flags & 1u, 0u);
}

TEST_F(MdiDragTest, TabDroppedOutsideEveryWindowGetsANewOne) {
  drag(tab_centre(page(first_, 1)), {400, 800});
  auto w = windows(mdi_);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(page_names(first_), Names({"A"}));
  EXPECT_EQ(page_names(w[2]), Names({"B"}));
  EXPECT_EQ(mdi_->active_window, w[2]);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(w[2]));
  // The only tab of a notebook stays where it is.
  drag(tab_centre(page(second_, 0)), {900, 800});
  EXPECT_EQ(windows(mdi_).size(), 3u);
  EXPECT_EQ(page_names(second_), Names({"C"}));
}

TEST_F(MdiDragTest, LastTabDroppedOnAnotherWindowClosesItsOwn) {
  GtkWidget *gone = GTK_WIDGET(second_);
  g_object_add_weak_pointer(G_OBJECT(gone), reinterpret_cast<gpointer *>(&gone));
  drag(tab_centre(page(second_, 0)), centre_of(first_));
  EXPECT_EQ(gone, nullptr);
  EXPECT_EQ(windows(mdi_), std::vector<VorlaApp *>({first_}));
  EXPECT_EQ(page_names(first_), Names({"A", "B", "C"}));
  EXPECT_EQ(mdi_->active_window, first_);
  EXPECT_EQ(view_name(mdi_->active_view), "C");
}

// A click on another tab makes its document current, and a
// "child_changed" handler may close the document that was current before
// (a scratch document left behind, say). The "view_changed" that follows
// still names the view left, which is no longer freed memory by then.
TEST_F(MdiDragTest, ChildChangedHandlerMayCloseTheDocumentLeft) {
  GtkWidget *b = page(first_, 1);
  vorla_mdi_set_active_view(mdi_, b);
  ASSERT_EQ(mdi_->active_view, b);
  struct Seen {
    VorlaMDI *mdi;
    std::vector<VorlaMDIChild *> children;
    std::vector<GtkWidget *> views;
  } seen{mdi_, {}, {}};
  g_signal_connect(mdi_, "child_changed",
                   G_CALLBACK(+[](VorlaMDI *mdi, VorlaMDIChild *previous, Seen *s) {
                     s->children.push_back(previous);
                     if (previous) vorla_mdi_remove_child(mdi, previous, TRUE);
                   }),
                   &seen);
  g_signal_connect(mdi_, "view_changed", G_CALLBACK(+[](VorlaMDI *, GtkWidget *previous, Seen *s) {
                     EXPECT_TRUE(GTK_IS_WIDGET(previous));
                     s->views.push_back(previous);
                   }),
                   &seen);
  g_object_add_weak_pointer(G_OBJECT(b), reinterpret_cast<gpointer *>(&b));
  GtkWidget *left = b;
  VorlaMDIChild *b_child = vorla_mdi_get_child_from_view(b);
  vorla_test::LogCapture log;
  auto tab = tab_centre(page(first_, 0));
  pointer_.move(tab.first, tab.second);
  pointer_.button(1, true);
  pointer_.button(1, false);
  settle();
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING) + log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(seen.children, std::vector<VorlaMDIChild *>({b_child}));
  EXPECT_EQ(seen.views, std::vector<GtkWidget *>({left}));
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(page_names(first_), Names({"A"}));
  EXPECT_EQ(view_name(mdi_->active_view), "A");
  EXPECT_EQ(vorla_mdi_find_child(mdi_, "B"), nullptr);
}

}  // namespace

namespace {

// A window may go while button 1 is still down on one of its tabs (a key
// closes the document, say), before or after the tab began to move: the
// next drag, in another window, still moves its tab, and nothing is asked
// of the notebook that is gone.
TEST_F(MdiDragTest, WindowGoneDuringAPressLeavesTheNextDragWhole) {
  for (bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "dragging" : "pressed");
    VorlaApp *other = moved ? windows(mdi_)[1] : second_;
    auto tab = tab_centre(page(other, 0));
    pointer_.move(tab.first, tab.second);
    pointer_.button(1, true);
    settle();
    ASSERT_NE(mdi_->motion_handler_id, 0u);
    if (moved) {
      pointer_.move(tab.first + 4, tab.second);
      settle();
      ASSERT_NE(mdi_->flags & 1u, 0u);
    }
    EXPECT_TRUE(vorla_mdi_remove_view(mdi_, page(other, 0), TRUE));
    pointer_.button(1, false);
    settle();
    EXPECT_EQ(mdi_->motion_handler_id, 0u);
    EXPECT_EQ(mdi_->flags & 1u, 0u);
    if (!moved) {
      // A window for the second round.
      ASSERT_EQ(windows(mdi_), std::vector<VorlaApp *>({first_}));
      vorla_mdi_add_toplevel_view(mdi_, vorla_mdi_find_child(mdi_, "A"));
      ASSERT_EQ(windows(mdi_).size(), 2u);
      gtk_window_move(GTK_WINDOW(windows(mdi_)[1]), 600, 40);
      vorla_test::wait_drawn(GTK_WIDGET(windows(mdi_)[1]));
      settle();
    }
  }
  ASSERT_EQ(windows(mdi_), std::vector<VorlaApp *>({first_}));

  vorla_test::LogCapture log;
  drag(tab_centre(page(first_, 1)), {400, 800});
  auto w = windows(mdi_);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(page_names(first_), Names({"A"}));
  EXPECT_EQ(page_names(w[1]), Names({"B"}));
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
}

}  // namespace

namespace {

// The view whose tab is dragged may go before the release: the drag ends
// with it, and the release moves no other tab.
TEST_F(MdiDragTest, ViewRemovedDuringADragMovesNoOtherTab) {
  GtkWidget *b = page(first_, 1);
  hold_tab_drag(b);
  ASSERT_NE(mdi_->flags & 1u, 0u);
  vorla_mdi_remove_view(mdi_, b, TRUE);
  settle();
  EXPECT_EQ(mdi_->flags & 1u, 0u);
  // Released over the other window.
  pointer_.move(centre_of(second_).first, centre_of(second_).second);
  pointer_.button(1, false);
  settle();
  EXPECT_EQ(page_names(first_), Names({"A"}));
  EXPECT_EQ(page_names(second_), Names({"C"}));
  EXPECT_EQ(windows(mdi_).size(), 2u);
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  EXPECT_FALSE(gdk_pointer_is_grabbed());
}

// A change of mode during a tab drag takes the notebook out of its
// window: the drag ends with it, and the application's input is free
// again. Back in notebook mode, tabs are dragged as before.
TEST_F(MdiDragTest, ModeChangedDuringADragLetsGoOfTheGrabs) {
  for (VorlaMDIMode mode : {VORLA_MDI_TOPLEVEL, VORLA_MDI_MODAL}) {
    SCOPED_TRACE(mode);
    VorlaApp *app = windows(mdi_)[0];
    hold_tab_drag(page(app, 1));
    ASSERT_NE(mdi_->flags & 1u, 0u);
    vorla_mdi_set_mode(mdi_, mode);
    expect_drag_ended_then_release();
    vorla_mdi_set_mode(mdi_, VORLA_MDI_NOTEBOOK);
    ASSERT_EQ(windows(mdi_).size(), 1u);
    app = windows(mdi_)[0];
    gtk_window_move(GTK_WINDOW(app), 40, 40);
    vorla_test::wait_drawn(GTK_WIDGET(app));
    settle();
  }
  // Modal mode kept one view: a second one gives a tab to drag out.
  VorlaApp *app = windows(mdi_)[0];
  ASSERT_TRUE(vorla_mdi_add_view(mdi_, vorla_mdi_get_active_child(mdi_)));
  vorla_test::wait_drawn(GTK_WIDGET(app));
  settle();
  ASSERT_EQ(pages(app->contents).size(), 2u);
  GtkWidget *moved = page(app, 1);
  drag(tab_centre(moved), {400, 800});
  auto w = windows(mdi_);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(pages(w[1]->contents), std::vector<GtkWidget *>({moved}));
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  EXPECT_FALSE(gdk_pointer_is_grabbed());
}

// A window hidden while one of its tabs is dragged loses the pointer grab
// and sends the release elsewhere: the drag ends with the hiding, and the
// application's other windows take input again.
TEST_F(MdiDragTest, WindowHiddenDuringADragLetsGoOfTheGrabs) {
  hold_tab_drag(page(first_, 1));
  ASSERT_NE(mdi_->flags & 1u, 0u);
  ASSERT_EQ(gtk_grab_get_current(), first_->contents);
  gtk_widget_hide(GTK_WIDGET(first_));
  expect_drag_ended_then_release();
  EXPECT_EQ(page_names(first_), Names({"A", "B"}));
  // Shown again, the window takes the other window's last tab.
  gtk_widget_show(GTK_WIDGET(first_));
  vorla_test::wait_drawn(GTK_WIDGET(first_));
  settle();
  drag(tab_centre(page(second_, 0)), centre_of(first_));
  EXPECT_EQ(windows(mdi_), std::vector<VorlaApp *>({first_}));
  EXPECT_EQ(page_names(first_), Names({"A", "B", "C"}));
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
}

}  // namespace

namespace {

// A tab drag the notebook sees no release of (the notebook made
// insensitive, a modal window or a popup menu taking the application's
// input) ends there: no page moves, and the pointer and the input are the
// other windows' again.
TEST_F(MdiDragTest, ADragCutShortMovesNothingAndLetsGoOfTheGrabs) {
  using vorla_test::DragCutter;
  vorla_test::OtherWindow other(300, 450);
  DragCutter cutter(450, 450);
  for (auto way : DragCutter::kWays) {
    SCOPED_TRACE(DragCutter::name(way));
    hold_tab_drag(page(first_, 1));
    ASSERT_NE(mdi_->flags & 1u, 0u);
    cutter.cut(way, first_->contents);
    EXPECT_EQ(mdi_->flags & 1u, 0u);
    pointer_.move(centre_of(second_).first, centre_of(second_).second);
    pointer_.button(1, false);
    cutter.undo(way, first_->contents);
    settle();
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_FALSE(gdk_pointer_is_grabbed());
    EXPECT_TRUE(other.takes_a_click(pointer_));
    EXPECT_EQ(page_names(first_), Names({"A", "B"}));
    EXPECT_EQ(page_names(second_), Names({"C"}));
  }
}

}  // namespace

namespace {

// The interface's windows on another display, on a screen that is not its
// default one.
using MdiDragElsewhere = vorla_test::OnSecondDisplay<MdiDragTest>;

// A tab dragged there, onto the other window or out of every window, is
// dragged with that display's pointer and dropped where that pointer is;
// the drag's grab ends there with the release.
TEST_F(MdiDragElsewhere, TabsAreDraggedAndDroppedThere) {
  GdkDisplay *display = gdk_screen_get_display(screen_);
  vorla_test::XErrors errors;
  auto drag_there = [this](std::pair<int, int> from, std::pair<int, int> to) {
    vorla_test::PointerOn(screen_).drag(from.first, from.second, to.first, to.second);
    settle();
  };
  drag_there(tab_centre(page(first_, 1)), centre_of(second_));
  EXPECT_EQ(page_names(first_), Names({"A"}));
  EXPECT_EQ(page_names(second_), Names({"C", "B"}));
  EXPECT_TRUE(vorla_test::pointer_free(display));

  drag_there(tab_centre(page(second_, 0)), {320, 400});
  auto w = windows(mdi_);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(page_names(w[2]), Names({"C"}));
  EXPECT_EQ(gtk_window_get_screen(GTK_WINDOW(w[2])), screen_);
  EXPECT_TRUE(vorla_test::pointer_free(display));
  EXPECT_EQ(errors.seen(display), 0);
}

}  // namespace
