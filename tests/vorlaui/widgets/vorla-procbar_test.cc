// The process bar's segments read back from its picture, its periodic
// callback on real timeouts, and what destroy leaves running.

#include "vorla-procbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "widget-helpers.h"
#include "x-test.h"
#include "private-x-server.h"

using vorla_test::LogCapture;
using vorla_test::process_events;

namespace {

constexpr guint32 kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kBlack = 0;

class ProcBarTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
  }
  // A bar of three segments, its drawing area w x h, in a window;
  // realized when shown.
  VorlaProcBar *bar(int w, int h, bool show = true, gint (*cb)(gpointer) = nullptr) {
    colours_ = {{0, 0xffff, 0, 0}, {0, 0, 0xffff, 0}, {0, 0, 0, 0xffff}};
    pb_ = VORLA_PROC_BAR(vorla_proc_bar_new(nullptr, 3, colours_.data(), cb));
    gtk_widget_set_size_request(pb_->bar, w, h);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(pb_));
    if (show) vorla_test::show_and_wait(window_);
    return pb_;
  }
  void resize(int w, int h) {
    gtk_widget_set_size_request(pb_->bar, w, h);
    process_events();
    gtk_window_resize(GTK_WINDOW(window_), 1, 1);
    for (int i = 0; i < 5 && pb_->bar->allocation.width != w; ++i) {
      g_usleep(10000);
      process_events();
    }
    ASSERT_EQ(pb_->bar->allocation.width, w);
  }
  // The colour of the bar's picture at a point.
  guint32 at(int x, int y) const {
    return vorla_test::pixel_of(pb_->backing, gtk_widget_get_colormap(pb_->bar), x, y);
  }
  // The colours along the bar's middle row at the given columns.
  std::vector<guint32> row(std::initializer_list<int> xs) const {
    std::vector<guint32> out;
    for (int x : xs) out.push_back(at(x, pb_->bar->allocation.height / 2));
    return out;
  }

  std::vector<GdkColor> colours_;
  GtkWidget *window_ = nullptr;
  VorlaProcBar *pb_ = nullptr;
};

TEST_F(ProcBarTest, SegmentsAreProportionalAndTheLastTakesTheRest) {
  bar(100, 10);
  guint values[] = {0, 1, 1, 2};
  vorla_proc_bar_set_values(pb_, values);
  using V = std::vector<guint32>;
  EXPECT_EQ(row({0, 24, 25, 49, 50, 99}), (V{kRed, kRed, kGreen, kGreen, kBlue, kBlue}));
  resize(101, 10);  // the values last set are drawn again at the new size
  EXPECT_EQ(row({24, 25, 49, 50, 100}), (V{kRed, kGreen, kGreen, kBlue, kBlue}));
}

TEST_F(ProcBarTest, EntryZeroIsNotDrawn) {
  bar(100, 10);
  guint values[] = {5000, 1, 1, 2};
  vorla_proc_bar_set_values(pb_, values);
  using V = std::vector<guint32>;
  EXPECT_EQ(row({24, 25, 49, 50}), (V{kRed, kGreen, kGreen, kBlue}));
}

// Large values share the bar as smaller ones do: their sum is not cut to
// 32 bits, which would draw nothing or one segment over the whole bar.
TEST_F(ProcBarTest, ValuesBeyondThirtyTwoBitsInAllShareTheBar) {
  using V = std::vector<guint32>;
  const struct {
    guint values[4];
    V expected;  // at 0, 68, 69, 91, 92 and 99
  } cases[] = {
      {{0, 3000000000u, 1000000000u, 294967296u},  // 2^32 in all: 69, 23 and 8 pixels
       {kRed, kRed, kGreen, kGreen, kBlue, kBlue}},
      {{0, 4000000000u, 1000000000u, 0},  // 80 and 20 pixels, no blue
       {kRed, kRed, kRed, kGreen, kGreen, kGreen}},
  };
  bar(100, 10);
  for (const auto &c : cases) {
    guint values[4];
    std::copy(c.values, c.values + 4, values);
    vorla_proc_bar_set_values(pb_, values);
    EXPECT_EQ(row({0, 68, 69, 91, 92, 99}), c.expected) << c.values[1] << " " << c.values[2];
  }
}

TEST_F(ProcBarTest, VerticalBarStacksFromTheBottom) {
  bar(10, 100);
  vorla_proc_bar_set_orient(pb_, 2 | TRUE);
  EXPECT_EQ(pb_->vertical, 1u);
  guint values[] = {0, 1, 1, 2};
  vorla_proc_bar_set_values(pb_, values);
  EXPECT_EQ(at(5, 99), kRed);
  EXPECT_EQ(at(5, 75), kRed);
  EXPECT_EQ(at(5, 74), kGreen);
  EXPECT_EQ(at(5, 49), kBlue);
  EXPECT_EQ(at(5, 0), kBlue);
}

TEST_F(ProcBarTest, OrientationShowsAtTheNextValues) {
  bar(100, 100);
  guint values[] = {0, 1, 1, 2};
  vorla_proc_bar_set_values(pb_, values);
  vorla_proc_bar_set_orient(pb_, TRUE);
  EXPECT_EQ(at(10, 90), kRed);
  EXPECT_EQ(at(90, 90), kBlue);  // still laid from left to right
  vorla_proc_bar_set_values(pb_, values);
  EXPECT_EQ(at(90, 90), kRed);
}

TEST_F(ProcBarTest, ValuesAndColoursGivenBeforeRealizationShowAtTheFirstConfigure) {
  bar(100, 10, false);
  guint values[] = {0, 2, 1, 1};
  vorla_proc_bar_set_values(pb_, values);
  GdkColor swapped[] = {{0, 0, 0, 0xffff}, {0, 0, 0xffff, 0}, {0, 0xffff, 0, 0}};
  vorla_proc_bar_update(pb_, swapped);
  EXPECT_FALSE(pb_->colors_allocated);
  EXPECT_EQ(pb_->backing, nullptr);
  vorla_test::show_and_wait(window_);
  EXPECT_TRUE(pb_->colors_allocated);
  using V = std::vector<guint32>;
  EXPECT_EQ(row({0, 49, 50, 74, 75}), (V{kBlue, kBlue, kGreen, kGreen, kRed}));
}

// Taken out of its window, the bar lets go of the picture made for that
// window's bar; put into another, it makes one there with the values it
// keeps.
TEST_F(ProcBarTest, UnrealizedItLetsGoOfItsPictureAndDrawsItAgainInAnotherWindow) {
  bar(100, 10);
  guint values[] = {0, 1, 1, 2};
  vorla_proc_bar_set_values(pb_, values);
  ASSERT_NE(pb_->backing, nullptr);
  vorla_test::WeakPointer picture(pb_->backing);
  EXPECT_EQ(vorla_test::differing_pixels_after_moving(GTK_WIDGET(pb_), pb_->bar, &window_,
                                                      [&] {
                                                        EXPECT_EQ(pb_->backing, nullptr);
                                                        EXPECT_EQ(picture.get(), nullptr);
                                                      }),
            0);
  EXPECT_NE(pb_->backing, nullptr);
}

TEST_F(ProcBarTest, ValuesSummingToZeroLeaveThePicture) {
  bar(100, 10);
  EXPECT_EQ(at(50, 5), kBlack);  // cleared to black at the first configure
  guint values[] = {0, 1, 1, 2};
  vorla_proc_bar_set_values(pb_, values);
  guint zeros[] = {7, 0, 0, 0};
  vorla_proc_bar_set_values(pb_, zeros);
  EXPECT_EQ(at(10, 5), kRed);
  EXPECT_EQ(at(90, 5), kBlue);
  EXPECT_EQ(pb_->values[0], 7u);
}

struct Ticks {
  int calls = 0;
  int stop_after = 1000;
  gpointer data = nullptr;
};

gint count_tick(gpointer data) {
  auto *t = static_cast<Ticks *>(data);
  t->data = data;
  return ++t->calls < t->stop_after;
}

void wait_ms(int ms) {
  gint64 end = g_get_monotonic_time() + ms * 1000;
  while (g_get_monotonic_time() < end) {
    process_events();
    g_usleep(1000);
  }
}

TEST_F(ProcBarTest, StartCallsBackAtOnceAndThenPeriodically) {
  Ticks ticks;
  bar(50, 10, true, count_tick);
  vorla_proc_bar_start(pb_, 10, &ticks);
  EXPECT_EQ(ticks.calls, 1);
  EXPECT_EQ(ticks.data, &ticks);
  EXPECT_NE(pb_->timeout_id, -1);
  wait_ms(100);
  EXPECT_GE(ticks.calls, 3);
  vorla_proc_bar_stop(pb_);
  EXPECT_EQ(pb_->timeout_id, -1);
  int calls = ticks.calls;
  wait_ms(50);
  EXPECT_EQ(ticks.calls, calls);
}

TEST_F(ProcBarTest, TimerEndedByItsCallbackIsNotRemovedAgain) {
  Ticks ticks;
  ticks.stop_after = 3;
  bar(50, 10, true, count_tick);
  LogCapture log;
  vorla_proc_bar_start(pb_, 5, &ticks);
  wait_ms(80);
  EXPECT_EQ(ticks.calls, 3);
  EXPECT_EQ(pb_->timeout_id, -1);
  vorla_proc_bar_stop(pb_);
  vorla_proc_bar_start(pb_, 5, &ticks);  // a start replaces no lost timer
  vorla_proc_bar_stop(pb_);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u)
      << (log.records().empty() ? "" : log.records()[0].message);
}

TEST_F(ProcBarTest, StartWithoutCallbackOnlyStops) {
  Ticks ticks;
  bar(50, 10, true, count_tick);
  vorla_proc_bar_start(pb_, 10, &ticks);
  pb_->callback = nullptr;
  vorla_proc_bar_start(pb_, 10, &ticks);
  EXPECT_EQ(pb_->timeout_id, -1);
  int calls = ticks.calls;
  wait_ms(40);
  EXPECT_EQ(ticks.calls, calls);
}

TEST_F(ProcBarTest, DestroyedBarIsCalledBackNoMore) {
  Ticks ticks;
  bar(50, 10, true, count_tick);
  vorla_proc_bar_start(pb_, 5, &ticks);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  int calls = ticks.calls;
  wait_ms(40);
  EXPECT_EQ(ticks.calls, calls);
}

// The first call back, made by the start itself, may destroy the bar: no
// timer is left to call back a bar that is gone.
TEST_F(ProcBarTest, BarDestroyedByTheFirstCallBackStartsNoTimer) {
  struct Closing {
    GtkWidget **window;
    int calls = 0;
  } closing{&window_};
  auto close_window = [](gpointer data) -> gint {
    auto *c = static_cast<Closing *>(data);
    if (++c->calls == 1 && *c->window) {
      gtk_widget_destroy(*c->window);
      *c->window = nullptr;
    }
    return TRUE;
  };
  bar(50, 10, true, close_window);
  vorla_proc_bar_start(pb_, 5, &closing);
  EXPECT_EQ(window_, nullptr);
  wait_ms(40);
  EXPECT_EQ(closing.calls, 1);
}

// The first call back may start the bar again, as a tick's may: the bar
// keeps one timer, and a stop ends it.
TEST_F(ProcBarTest, ATimerStartedByTheFirstCallBackIsTheBarsOnlyOne) {
  struct Restarting {
    VorlaProcBar **bar;
    int calls = 0;
  } restarting{&pb_};
  auto restart = [](gpointer data) -> gint {
    auto *r = static_cast<Restarting *>(data);
    if (++r->calls == 1) vorla_proc_bar_start(*r->bar, 5, data);
    return TRUE;
  };
  bar(50, 10, true, restart);
  vorla_proc_bar_start(pb_, 5, &restarting);
  EXPECT_EQ(restarting.calls, 2);
  vorla_proc_bar_stop(pb_);
  wait_ms(40);
  EXPECT_EQ(restarting.calls, 2);
}

// A caller may hold the bar past its destroy, which takes its drawing
// area with it: values and colours given then are kept, and nothing is
// drawn on the area that is gone.
TEST_F(ProcBarTest, ABarHeldPastItsDestroyTakesValuesAndColours) {
  bar(50, 10);
  g_object_ref(pb_);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  guint values[] = {0, 1, 1, 2};
  vorla_proc_bar_set_values(pb_, values);
  std::vector<GdkColor> other = {{0, 0, 0, 0xffff}, {0, 0xffff, 0, 0}, {0, 0, 0xffff, 0}};
  vorla_proc_bar_update(pb_, other.data());
  EXPECT_EQ(pb_->values[3], 2u);
  EXPECT_EQ(colours_[0].blue, 0xffff);
  g_object_unref(pb_);
}

// On a screen with a colormap (8-bit PseudoColor), which the screen's
// clients share, the bar holds the cells of the colours it shows and no
// more: new colours and each configure give back the cells of those they
// replace, and the bar's destroy gives back its own.
TEST_F(ProcBarTest, OnAColourMappedScreenTheBarHoldsOnlyTheCellsOfItsColours) {
  GdkDisplay *display = vorla_test::use_x_server(100, 8, 3);
  bar(60, 10);
  auto update = [this](int round) {
    std::vector<GdkColor> next(3);
    for (int i = 0; i < 3; i++)
      next[size_t(i)] = {0, guint16(round * 1500 + i * 300), guint16(0x8000 - round * 500),
                         guint16(0x1000 + i * 20000)};
    vorla_proc_bar_update(pb_, next.data());
  };
  update(0);
  process_events();
  const int shown = vorla_test::free_colormap_cells(display);
  ASSERT_GT(shown, 100);
  for (int round = 1; round <= 40; round++) {
    update(round);
    if (round % 10 == 0) resize(60 + round, 10);
  }
  process_events();
  EXPECT_EQ(vorla_test::free_colormap_cells(display), shown);
  gtk_widget_destroy(GTK_WIDGET(pb_));
  process_events();
  EXPECT_EQ(vorla_test::free_colormap_cells(display), shown + 3);
}

TEST_F(ProcBarTest, ChecksItsArguments) {
  LogCapture log;
  vorla_proc_bar_stop(nullptr);
  EXPECT_TRUE(log.contains("assertion `pb != NULL' failed."));
  GtkWidget *label = gtk_label_new("x");
  g_object_ref_sink(label);
  vorla_proc_bar_set_orient(reinterpret_cast<VorlaProcBar *>(label), TRUE);
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_PROC_BAR (pb)' failed."));
  g_object_unref(label);
}

}  // namespace

// A bar made by type alone (as an interface builder makes it) has no
// segments, no timer and no colours: it shows, takes values, stops and
// goes away without a fault or a complaint.
TEST_F(ProcBarTest, BarMadeByTypeAloneShowsAndGoesAwayQuietly) {
  LogCapture log;
  GtkWidget *pb = gtk_widget_new(vorla_proc_bar_get_type(), nullptr);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window_), pb);
  vorla_test::show_and_wait(window_);
  guint values[1] = {7};
  vorla_proc_bar_set_values(VORLA_PROC_BAR(pb), values);
  vorla_proc_bar_stop(VORLA_PROC_BAR(pb));
  gtk_widget_hide(pb);
  process_events();
  gtk_widget_destroy(window_);
  window_ = nullptr;
  process_events();
  EXPECT_EQ(log.records().size(), 0u) << log.records()[0].message;
}
