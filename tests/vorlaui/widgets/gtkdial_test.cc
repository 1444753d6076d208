// The dial without the pointer: geometry, the setters, the guards for an
// adjustment without a range, and what it paints.

#include "gtkdial.h"

#include <gtest/gtest.h>
#include <math.h>

#include "widget-helpers.h"
#include "x-test.h"

using vorla_test::LogCapture;
using vorla_test::process_events;

namespace {

GtkAdjustment *percent_adjustment(double value = 0) {
  return GTK_ADJUSTMENT(gtk_adjustment_new(value, 0, 100, 1, 10, 0));
}

void count_value_changed(GtkAdjustment *, int *count) { ++*count; }

class DialTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
  }
  GtkDial *shown_dial(GtkAdjustment *adj, int w = 120, int h = 120) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *dial = gtk_dial_new(adj);
    gtk_widget_set_size_request(dial, w, h);
    gtk_container_add(GTK_CONTAINER(window_), dial);
    vorla_test::show_and_wait(window_);
    return GTK_DIAL(dial);
  }
  // The colour of the dial's picture at a point.
  static guint32 pixel(GtkDial *dial, int x, int y) {
    return vorla_test::pixel_of(dial->offscreen, gtk_widget_get_colormap(GTK_WIDGET(dial)), x, y);
  }
  // A point on the pointer's axis at half the radius, for an angle in
  // degrees.
  static void on_axis(GtkDial *dial, double degrees, int *x, int *y) {
    GtkWidget *w = GTK_WIDGET(dial);
    double a = degrees * G_PI / 180.0;
    *x = int(w->allocation.width / 2 + cos(a) * dial->dial_radius / 2);
    *y = int(w->allocation.height / 2 - sin(a) * dial->dial_radius / 2);
  }
  GtkWidget *window_ = nullptr;
};

TEST_F(DialTest, AllocationGivesRadiusAndPointerWidth) {
  GtkWidget *dial = gtk_dial_new(percent_adjustment());
  g_object_ref_sink(dial);
  GtkAllocation a = {0, 0, 100, 80};
  gtk_widget_size_allocate(dial, &a);
  EXPECT_EQ(GTK_DIAL(dial)->dial_radius, 36);
  EXPECT_EQ(GTK_DIAL(dial)->needle_width, 7);
  gtk_widget_destroy(dial);
  g_object_unref(dial);
}

TEST_F(DialTest, RequestsSeventyFivePixelsSquare) {
  GtkWidget *dial = gtk_dial_new(percent_adjustment());
  g_object_ref_sink(dial);
  GtkRequisition r;
  gtk_widget_size_request(dial, &r);
  EXPECT_EQ(r.width, 75);
  EXPECT_EQ(r.height, 75);
  gtk_widget_destroy(dial);
  g_object_unref(dial);
}

TEST_F(DialTest, SetValueTakesOnlyValuesBelowTheUpperBound) {
  GtkAdjustment *adj = percent_adjustment(40);
  GtkDial *dial = shown_dial(adj);
  int changed = 0;
  g_signal_connect(adj, "value_changed", G_CALLBACK(count_value_changed), &changed);
  EXPECT_FLOAT_EQ(gtk_dial_get_percentage(dial), 0.4f);
  EXPECT_FLOAT_EQ(gtk_dial_set_value(dial, 25), 0.25f);
  EXPECT_FLOAT_EQ(gtk_dial_get_value(dial), 25.0f);
  // The upper bound itself is refused: the old percentage comes back.
  EXPECT_FLOAT_EQ(gtk_dial_set_value(dial, 100), 0.25f);
  EXPECT_FLOAT_EQ(gtk_dial_get_value(dial), 25.0f);
  EXPECT_FLOAT_EQ(gtk_dial_set_percentage(dial, 0.5f), 50.0f);
  EXPECT_FLOAT_EQ(gtk_dial_set_percentage(dial, 1.0f), 50.0f);
  EXPECT_FLOAT_EQ(gtk_dial_get_percentage(dial), 0.5f);
  // Values within the bounds reach the adjustment without a signal.
  EXPECT_EQ(changed, 0);
  // One below the lower bound is put back, and that is announced.
  EXPECT_FLOAT_EQ(gtk_dial_set_value(dial, -20), 0.0f);
  EXPECT_FLOAT_EQ(gtk_dial_get_value(dial), 0.0f);
  EXPECT_EQ(changed, 1);
}

TEST_F(DialTest, FollowsTheAdjustmentAndClampsItsValue) {
  GtkAdjustment *adj = percent_adjustment(10);
  GtkDial *dial = shown_dial(adj);
  int changed = 0;
  g_signal_connect(adj, "value_changed", G_CALLBACK(count_value_changed), &changed);
  gtk_adjustment_set_value(adj, 75);
  EXPECT_FLOAT_EQ(dial->percent, 0.75f);
  EXPECT_NEAR(dial->needle_angle, 7 * G_PI / 6 - 0.75 * 4 * G_PI / 3, 1e-5);
  adj->upper = 50;  // the value now lies above the scale
  gtk_adjustment_changed(adj);
  EXPECT_FLOAT_EQ(gtk_dial_get_value(dial), 50.0f);
  EXPECT_NEAR(dial->needle_angle, -G_PI / 6, 1e-5);
  EXPECT_EQ(changed, 2);  // the set value, then the clamped one
}

TEST_F(DialTest, AdjustmentWithoutRangeDividesByNothing) {
  // A dial made without an adjustment, and one whose bounds coincide.
  for (GtkAdjustment *adj : {static_cast<GtkAdjustment *>(nullptr),
                             GTK_ADJUSTMENT(gtk_adjustment_new(5, 5, 5, 0, 0, 0))}) {
    GtkDial *dial = shown_dial(adj, 80, 80);
    EXPECT_TRUE(std::isfinite(dial->needle_angle));
    EXPECT_TRUE(std::isfinite(dial->percent));
    EXPECT_FLOAT_EQ(dial->needle_angle, float(7 * G_PI / 6));
    gtk_dial_set_percentage(dial, 0.5f);
    gtk_dial_set_value(dial, -1);
    EXPECT_TRUE(std::isfinite(dial->percent));
    EXPECT_TRUE(std::isfinite(gtk_dial_get_value(dial)));
    gtk_widget_destroy(window_);
    window_ = nullptr;
  }
}

// Values and bounds that are not numbers, infinite, or so far apart that
// their distance overflows give the pointer an angle on the scale: the
// picture's points are whole pixels, which no such angle gives.
TEST_F(DialTest, BoundsAndValuesBeyondTheNumbersKeepThePointerOnTheScale) {
  const double inf = INFINITY, lower_end = 7 * G_PI / 6;
  struct Case {
    double value, lower, upper;
    double angle, value_after;
  } cases[] = {
      {NAN, 0, 100, lower_end, 0},    {0, -1e308, 1e308, G_PI / 2, 0}, {0, -inf, inf, lower_end, 0},
      {50, -inf, 100, lower_end, 50}, {inf, 0, inf, lower_end, inf},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.lower << " .. " << c.upper);
    GtkAdjustment *adj = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 1, 1, 1, 0));
    adj->value = c.value;
    adj->lower = c.lower;
    adj->upper = c.upper;
    GtkDial *dial = shown_dial(adj, 80, 80);
    EXPECT_NEAR(dial->needle_angle, c.angle, 1e-5);
    EXPECT_EQ(gtk_dial_get_value(dial), gfloat(c.value_after));
    gtk_widget_destroy(window_);
    window_ = nullptr;
  }
}

// An adjustment whose lower bound lies above its upper one has no value
// between them: the dial puts its value at the lower bound, as GTK's own
// setter does, once, and rests there, whether the bounds came so or
// turned so under it.
TEST_F(DialTest, BoundsTheWrongWayRoundPutTheValueAtTheLowerBoundOnce) {
  const struct { double value, lower, upper; } cases[] = {{5, 10, 0}, {-3, 10, 0}, {20, 10, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.lower << " .. " << c.upper);
    GtkAdjustment *adj = percent_adjustment(50);
    GtkDial *dial = shown_dial(adj, 80, 80);
    int changed = 0;
    g_signal_connect(adj, "value_changed", G_CALLBACK(count_value_changed), &changed);
    adj->value = c.value;
    adj->lower = c.lower;
    adj->upper = c.upper;
    gtk_adjustment_changed(adj);
    EXPECT_EQ(adj->value, c.lower);
    EXPECT_LE(changed, 1);
    EXPECT_NEAR(dial->needle_angle, 7 * G_PI / 6, 1e-5);
    gtk_widget_destroy(window_);
    window_ = nullptr;
  }
}

TEST_F(DialTest, PaintsThePointerAtTheValue) {
  GtkAdjustment *adj = percent_adjustment(0);
  GtkDial *dial = shown_dial(adj);
  GtkStyle *style = GTK_WIDGET(dial)->style;
  guint32 fg = guint32(style->fg[GTK_STATE_NORMAL].red >> 8) << 16 |
               guint32(style->fg[GTK_STATE_NORMAL].green >> 8) << 8 |
               (style->fg[GTK_STATE_NORMAL].blue >> 8);
  int x, y, ux, uy;
  on_axis(dial, 210, &x, &y);
  on_axis(dial, 90, &ux, &uy);
  EXPECT_EQ(pixel(dial, x, y), fg);
  EXPECT_NE(pixel(dial, ux, uy), fg);
  gtk_dial_set_value(dial, 50);
  EXPECT_NE(pixel(dial, x, y), fg);
  EXPECT_EQ(pixel(dial, ux, uy), fg);
}

// What the dial shows on the screen at a point, drawn afresh.
guint32 shown_pixel(GtkDial *dial, int x, int y) {
  process_events();
  GdkPixmap *shot = gtk_widget_get_snapshot(GTK_WIDGET(dial), nullptr);
  guint32 rgb = vorla_test::pixel_of(shot, gtk_widget_get_colormap(GTK_WIDGET(dial)), x, y);
  g_object_unref(shot);
  return rgb;
}

// The ticks and the pointer are drawn in the foreground of the dial's
// state: made insensitive, and sensitive again, it shows the colour of
// each state in turn.
TEST_F(DialTest, ThePointerTakesTheForegroundOfEachNewState) {
  GtkDial *dial = shown_dial(percent_adjustment(0));
  GtkWidget *widget = GTK_WIDGET(dial);
  const GdkColor red = {0, 0xffff, 0, 0}, green = {0, 0, 0xffff, 0};
  gtk_widget_modify_fg(widget, GTK_STATE_NORMAL, &red);
  gtk_widget_modify_fg(widget, GTK_STATE_INSENSITIVE, &green);
  int x, y;
  on_axis(dial, 210, &x, &y);
  EXPECT_EQ(shown_pixel(dial, x, y), 0xff0000u);
  const struct {
    gboolean sensitive;
    guint32 shown;
  } steps[] = {{FALSE, 0x00ff00u}, {TRUE, 0xff0000u}, {FALSE, 0x00ff00u}};
  for (const auto &step : steps) {
    gtk_widget_set_sensitive(widget, step.sensitive);
    EXPECT_EQ(shown_pixel(dial, x, y), step.shown) << "sensitive " << step.sensitive;
  }
}

TEST_F(DialTest, ChecksItsArguments) {
  LogCapture log;
  EXPECT_FLOAT_EQ(gtk_dial_set_value(nullptr, 1), 0.0f);
  EXPECT_TRUE(log.contains("assertion `dial != NULL' failed."));
  GtkWidget *label = gtk_label_new("x");
  g_object_ref_sink(label);
  EXPECT_EQ(gtk_dial_get_adjustment(reinterpret_cast<GtkDial *>(label)), nullptr);
  EXPECT_TRUE(log.contains("assertion `GTK_IS_DIAL(dial)' failed."));
  g_object_unref(label);
  GtkDial *dial = shown_dial(percent_adjustment());
  gtk_dial_set_adjustment(dial, nullptr);
  EXPECT_TRUE(log.contains("assertion `adjustment != NULL' failed."));
  EXPECT_NE(gtk_dial_get_adjustment(dial), nullptr);
}

TEST_F(DialTest, DestroyLetsGoOfTheAdjustment) {
  GtkAdjustment *adj = percent_adjustment(30);
  g_object_ref_sink(adj);
  GtkDial *dial = shown_dial(adj);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  (void)dial;
  // No handler of the dial is left on it: changing it is harmless.
  gtk_adjustment_set_value(adj, 60);
  process_events();
  EXPECT_EQ(G_OBJECT(adj)->ref_count, 1u);
  g_object_unref(adj);
}

// A caller may hold the dial past its destroy, which let go of its
// adjustment: an adjustment given then is let go at once too, with no
// handler of the dial left on it, the value setters give 0, and a second
// destroy is harmless.
TEST_F(DialTest, ADialHeldPastItsDestroyTakesNoAdjustment) {
  GtkDial *dial = shown_dial(percent_adjustment(30));
  g_object_ref(dial);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  process_events();
  LogCapture log;
  GtkAdjustment *adj = percent_adjustment(40);
  g_object_ref_sink(adj);
  gtk_dial_set_adjustment(dial, adj);
  EXPECT_EQ(G_OBJECT(adj)->ref_count, 1u);
  EXPECT_EQ(g_signal_handler_find(adj, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, dial), 0u);
  EXPECT_EQ(gtk_dial_get_adjustment(dial), nullptr);
  gtk_dial_set_view_only(dial, TRUE);
  gtk_dial_set_update_policy(dial, GTK_UPDATE_DELAYED);
  EXPECT_EQ(gtk_dial_set_value(dial, 20), 0.0f);
  EXPECT_EQ(gtk_dial_set_percentage(dial, 0.5f), 0.0f);
  EXPECT_EQ(gtk_dial_get_value(dial), 0.0f);
  gtk_widget_destroy(GTK_WIDGET(dial));
  EXPECT_TRUE(log.records().empty());
  g_object_unref(dial);
  g_object_unref(adj);
}

// An application's own handler on the adjustment may carry the dial as
// its data: the dial lets go of its own handlers only.
TEST_F(DialTest, ReplacingTheAdjustmentKeepsTheApplicationsHandlers) {
  GtkAdjustment *first = percent_adjustment(30);
  g_object_ref_sink(first);
  GtkDial *dial = shown_dial(first);
  int heard = 0;
  auto note = +[](GtkAdjustment *, GtkDial *d) {
    ++*static_cast<int *>(g_object_get_data(G_OBJECT(d), "heard"));
  };
  g_object_set_data(G_OBJECT(dial), "heard", &heard);
  g_signal_connect(first, "value_changed", G_CALLBACK(note), dial);
  gtk_dial_set_adjustment(dial, percent_adjustment(50));
  gtk_adjustment_set_value(first, 60);
  EXPECT_EQ(heard, 1);
  EXPECT_FLOAT_EQ(gtk_dial_get_value(dial), 50.0f);
  g_signal_handlers_disconnect_by_func(first, reinterpret_cast<gpointer>(note), dial);
  g_object_unref(first);
}

// An application's "value_changed" handler may destroy the dial while the
// dial puts a value back between the bounds: the dial, and the adjustment
// it held alone, are gone when the handler returns, and the setter or
// handler that was updating stops there.
void destroy_dial(GtkAdjustment *, GtkWidget *dial) { gtk_widget_destroy(dial); }

TEST_F(DialTest, AHandlerThatDestroysTheDialEndsItsUpdate) {
  const struct {
    const char *what;
    void (*clamp)(GtkDial *);
  } cases[] = {
      {"percentage", [](GtkDial *d) { gtk_dial_set_percentage(d, -0.5f); }},
      {"value", [](GtkDial *d) { gtk_dial_set_value(d, -5.0f); }},
      {"bounds",
       [](GtkDial *d) {
         GtkAdjustment *adj = gtk_dial_get_adjustment(d);
         adj->upper = 10;
         gtk_adjustment_changed(adj);
       }},
  };
  for (const auto &c : cases) {
    GtkDial *dial = shown_dial(percent_adjustment(30));
    g_signal_connect(gtk_dial_get_adjustment(dial), "value_changed", G_CALLBACK(destroy_dial),
                     dial);
    gpointer gone = dial;
    g_object_add_weak_pointer(G_OBJECT(dial), &gone);
    c.clamp(dial);
    EXPECT_EQ(gone, nullptr) << c.what;
    gtk_widget_destroy(window_);
    window_ = nullptr;
  }
}

// Taken out of its window, the dial lets go of the picture made for that
// window; put into another, it makes one there and shows what it showed.
TEST_F(DialTest, UnrealizedItLetsGoOfItsPictureAndPaintsItAgainInAnotherWindow) {
  GtkDial *dial = shown_dial(percent_adjustment(40));
  ASSERT_NE(dial->offscreen, nullptr);
  vorla_test::WeakPointer picture(dial->offscreen);
  GtkWidget *widget = GTK_WIDGET(dial);
  EXPECT_EQ(vorla_test::differing_pixels_after_moving(widget, widget, &window_,
                                                      [&] {
                                                        EXPECT_EQ(dial->offscreen, nullptr);
                                                        EXPECT_EQ(picture.get(), nullptr);
                                                      }),
            0);
  EXPECT_NE(dial->offscreen, nullptr);
}

}  // namespace
