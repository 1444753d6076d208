// The dial turned by real pointer drags that the X server generates: the
// three update policies, a press beside the pointer, and a view-only dial.

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "gtkdial.h"
#include "vorla-popup-menu.h"
#include "x-pointer.h"

using vorla_test::process_events;
using vorla_test::XTest;

namespace {

struct Changes {
  std::vector<gint64> times;  // monotonic microseconds of each "value_changed"
};

void note_change(GtkAdjustment *, Changes *c) { c->times.push_back(g_get_monotonic_time()); }

class DialDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    adj_ = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 100, 1, 10, 0));
    g_signal_connect(adj_, "value_changed", G_CALLBACK(note_change), &changes_);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window_), 40, 40);
    widget_ = gtk_dial_new(adj_);
    gtk_widget_set_size_request(widget_, 120, 120);
    gtk_container_add(GTK_CONTAINER(window_), widget_);
    vorla_test::show_and_wait(window_);
    dial_ = GTK_DIAL(widget_);
    gdk_window_get_origin(widget_->window, &ox_, &oy_);
    xtest_.move(ox_ + 5, oy_ + 5);
  }
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    xtest_.button(1, false);
  }
  // The screen position of a point at a share of the radius along an
  // angle (degrees) from the centre.
  void point(double degrees, double share, int *x, int *y) const {
    double a = degrees * G_PI / 180.0;
    *x = ox_ + 60 + int(cos(a) * dial_->dial_radius * share);
    *y = oy_ + 60 - int(sin(a) * dial_->dial_radius * share);
  }
  // Presses on the pointer (at 210 degrees for the value 0).
  void press_on_pointer() {
    int x, y;
    point(210, 0.5, &x, &y);
    xtest_.move(x, y);
    xtest_.button(1, true);
  }
  // Moves in steps to straight up, which is the value 50.
  void move_to_top() {
    for (double d : {180.0, 150.0, 120.0, 90.0}) {
      int x, y;
      point(d, 0.8, &x, &y);
      xtest_.move(x, y);
    }
  }
  void wait_ms(int ms) {
    gint64 end = g_get_monotonic_time() + ms * 1000;
    while (g_get_monotonic_time() < end) {
      process_events();
      g_usleep(2000);
    }
  }

  XTest xtest_;
  GtkAdjustment *adj_ = nullptr;
  GtkWidget *window_ = nullptr;
  GtkWidget *widget_ = nullptr;
  GtkDial *dial_ = nullptr;
  Changes changes_;
  int ox_ = 0, oy_ = 0;
};

TEST_F(DialDragTest, ContinuousPolicyAnnouncesEveryMove) {
  press_on_pointer();
  EXPECT_EQ(dial_->held_button, 1);
  move_to_top();
  size_t during = changes_.times.size();
  xtest_.button(1, false);
  EXPECT_EQ(dial_->held_button, 0);
  EXPECT_GE(during, 3u);
  EXPECT_EQ(changes_.times.size(), during);  // the release adds nothing
  EXPECT_NEAR(gtk_dial_get_value(dial_), 50.0, 1.0);
  EXPECT_NEAR(gtk_dial_get_percentage(dial_), 0.5, 0.01);
}

TEST_F(DialDragTest, PressOnThePointerMovesTheValueThereAtOnce) {
  gtk_dial_set_value(dial_, 50);
  changes_.times.clear();
  // Two pixels beside the upright pointer, a third of the way out.
  int x = ox_ + 62, y = oy_ + 60 - dial_->dial_radius / 3;
  xtest_.move(x, y);
  xtest_.button(1, true);
  double expected = (7 * G_PI / 6 - atan2(dial_->dial_radius / 3, 2)) * 100 / (4 * G_PI / 3);
  EXPECT_NEAR(gtk_dial_get_value(dial_), expected, 0.01);
  EXPECT_EQ(changes_.times.size(), 1u);
  xtest_.button(1, false);
}

TEST_F(DialDragTest, PressBesideThePointerDoesNothing) {
  int x, y;
  point(30, 0.5, &x, &y);  // the other side of the scale
  xtest_.move(x, y);
  xtest_.button(1, true);
  EXPECT_EQ(dial_->held_button, 0);
  move_to_top();
  xtest_.button(1, false);
  EXPECT_FLOAT_EQ(gtk_dial_get_value(dial_), 0.0f);
  EXPECT_TRUE(changes_.times.empty());
}

TEST_F(DialDragTest, DiscontinuousPolicyAnnouncesOnceAtRelease) {
  gtk_dial_set_update_policy(dial_, GTK_UPDATE_DISCONTINUOUS);
  press_on_pointer();
  move_to_top();
  // The picture follows, the adjustment's listeners do not hear of it.
  EXPECT_NEAR(dial_->percent, 0.5, 0.01);
  EXPECT_NEAR(dial_->needle_angle, G_PI / 2, 0.02);
  EXPECT_TRUE(changes_.times.empty());
  xtest_.button(1, false);
  EXPECT_EQ(changes_.times.size(), 1u);
  EXPECT_NEAR(gtk_dial_get_value(dial_), 50.0, 1.0);
}

TEST_F(DialDragTest, DelayedPolicyAnnouncesAfterThreeHundredMilliseconds) {
  gtk_dial_set_update_policy(dial_, GTK_UPDATE_DELAYED);
  press_on_pointer();
  move_to_top();
  gint64 last_move = g_get_monotonic_time();
  EXPECT_TRUE(changes_.times.empty());
  wait_ms(600);
  ASSERT_EQ(changes_.times.size(), 1u);
  gint64 waited = (changes_.times[0] - last_move) / 1000;
  EXPECT_GE(waited, 280);
  EXPECT_LT(waited, 550);
  // Released without further movement: the value was announced already.
  xtest_.button(1, false);
  EXPECT_EQ(changes_.times.size(), 1u);
}

TEST_F(DialDragTest, DelayedPolicyAnnouncesAtReleaseBeforeTheDelay) {
  gtk_dial_set_update_policy(dial_, GTK_UPDATE_DELAYED);
  press_on_pointer();
  move_to_top();
  xtest_.button(1, false);
  EXPECT_EQ(changes_.times.size(), 1u);
  wait_ms(450);  // the pending delay was dropped with the release
  EXPECT_EQ(changes_.times.size(), 1u);
}

TEST_F(DialDragTest, DestroyedDialHearsNoPendingDelay) {
  gtk_dial_set_update_policy(dial_, GTK_UPDATE_DELAYED);
  g_object_ref_sink(adj_);
  press_on_pointer();
  move_to_top();
  ASSERT_NE(dial_->delay_timer, 0u);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  wait_ms(450);
  EXPECT_TRUE(changes_.times.empty());
  g_object_unref(adj_);
}

TEST_F(DialDragTest, ViewOnlyDialTakesTheGrabButKeepsItsValue) {
  gtk_dial_set_view_only(dial_, TRUE);
  press_on_pointer();
  EXPECT_EQ(dial_->held_button, 1);
  EXPECT_EQ(gtk_grab_get_current(), widget_);
  move_to_top();
  xtest_.button(1, false);
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  EXPECT_FLOAT_EQ(gtk_dial_get_value(dial_), 0.0f);
  EXPECT_TRUE(changes_.times.empty());
}

// Hidden, itself or with its window, while the button is held, the dial
// sees no release: the turn ends with the hiding, and the dial's grab
// goes, which would keep every other window of the application from its
// input.
TEST_F(DialDragTest, HidingEndsTheTurn) {
  gtk_dial_set_update_policy(dial_, GTK_UPDATE_DISCONTINUOUS);
  for (GtkWidget *hidden : {widget_, window_}) {
    SCOPED_TRACE(hidden == widget_ ? "dial hidden" : "window hidden");
    gtk_adjustment_set_value(adj_, 0);
    changes_.times.clear();
    press_on_pointer();
    move_to_top();
    ASSERT_EQ(gtk_grab_get_current(), widget_);
    gtk_widget_hide(hidden);
    process_events();
    xtest_.button(1, false);
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_EQ(dial_->held_button, 0);
    // The turn made so far is announced as a release would announce it.
    EXPECT_EQ(changes_.times.size(), 1u);
    EXPECT_NEAR(gtk_dial_get_value(dial_), 50.0, 1.0);
    gtk_widget_show(hidden);
    vorla_test::show_and_wait(window_);
  }
}

// A turn cut short without its release (the dial made insensitive, or a
// modal window taking the input while the button is held) ends there: the
// dial's grab goes, and the next press on the pointer turns it again.
TEST_F(DialDragTest, ATurnCutShortLetsTheDialTurnAgain) {
  vorla_test::DragCutter cutter(400, 300);
  for (auto way : vorla_test::DragCutter::kWays) {
    SCOPED_TRACE(vorla_test::DragCutter::name(way));
    gtk_adjustment_set_value(adj_, 0);
    press_on_pointer();
    ASSERT_EQ(dial_->held_button, 1);
    cutter.cut(way, widget_);
    xtest_.button(1, false);
    cutter.undo(way, widget_);
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_EQ(dial_->held_button, 0);
    gtk_adjustment_set_value(adj_, 0);
    press_on_pointer();
    move_to_top();
    xtest_.button(1, false);
    EXPECT_NEAR(gtk_dial_get_value(dial_), 50.0, 1.0);
    EXPECT_EQ(dial_->held_button, 0);
  }
}

// A press the dial takes (on its pointer) turns the dial and goes no
// further; one beside the pointer is left to the widgets around it, here
// the popup menu of the box the dial is in.
TEST_F(DialDragTest, APressOnThePointerStaysWithTheDialAndOneBesideItReachesTheParent) {
  GtkWidget *box = gtk_event_box_new();
  g_object_ref(widget_);
  gtk_container_remove(GTK_CONTAINER(window_), widget_);
  gtk_container_add(GTK_CONTAINER(box), widget_);
  g_object_unref(widget_);
  gtk_container_add(GTK_CONTAINER(window_), box);
  GtkWidget *menu = gtk_menu_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label("Item"));
  gtk_widget_show_all(menu);
  vorla_popup_menu_attach(menu, box, nullptr);
  gtk_widget_show_all(window_);
  vorla_test::show_and_wait(window_);
  gdk_window_get_origin(widget_->window, &ox_, &oy_);
  const struct {
    const char *what;
    double degrees;
    guint held;
    bool popup;
  } cases[] = {{"on the pointer", 210, 3, false}, {"beside the pointer", 30, 0, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    gtk_adjustment_set_value(adj_, 0);
    int x, y;
    point(c.degrees, 0.5, &x, &y);
    xtest_.move(x, y);
    xtest_.button(3, true);
    EXPECT_EQ(dial_->held_button, c.held);
    EXPECT_EQ(bool(GTK_WIDGET_MAPPED(menu)), c.popup);
    xtest_.button(3, false);
    gtk_menu_popdown(GTK_MENU(menu));
    process_events();
    EXPECT_EQ(dial_->held_button, 0);
  }
}

}  // namespace
