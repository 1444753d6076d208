// The clock's kinds, formats and update intervals, on a time source the
// test moves by hand.

#include "gtk-clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "fake-time.h"
#include "made-locale.h"
#include "x-test.h"

using vorla_test::FakeTime;
using vorla_test::LogCapture;

namespace {

// 2001-02-03 12:34:42 in UTC, the zone of these tests.
constexpr time_t kStart = 981203682;

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *tz = getenv("TZ");
    if (tz) old_tz_ = tz;
    had_tz_ = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    for (GtkWidget *w : made_) {
      gtk_widget_destroy(w);
      g_object_unref(w);
    }
    if (had_tz_)
      setenv("TZ", old_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  GtkClock *clock(GtkClockType type) {
    GtkWidget *w = gtk_clock_new(type);
    g_object_ref_sink(w);
    made_.push_back(w);
    return GTK_CLOCK(w);
  }
  static std::string text(GtkClock *c) { return gtk_label_get_text(GTK_LABEL(c)); }

  FakeTime time_{kStart};
  std::vector<GtkWidget *> made_;
  std::string old_tz_;
  bool had_tz_ = false;
};

TEST_F(ClockTest, NewStopwatchShowsZeroUntilStarted) {
  GtkClock *c = clock(GTK_CLOCK_INCREASING);
  EXPECT_EQ(text(c), "00:00:00");
  EXPECT_EQ(c->timer, -1);
  time_.advance(10);
  EXPECT_EQ(text(c), "00:00:00");
  EXPECT_TRUE(time_.timeouts().empty());
}

TEST_F(ClockTest, StopwatchGoesOnFromWhereItStopped) {
  GtkClock *c = clock(GTK_CLOCK_INCREASING);
  gtk_clock_start(c);
  EXPECT_EQ(time_.last_interval(), 1000u);
  time_.advance(5);
  EXPECT_EQ(text(c), "00:00:05");
  gtk_clock_stop(c);
  EXPECT_EQ(c->stopped, 5);
  EXPECT_TRUE(time_.timeouts().empty());
  time_.advance(100);
  gtk_clock_start(c);
  EXPECT_EQ(text(c), "00:00:05");
  time_.advance(2);
  EXPECT_EQ(text(c), "00:00:07");
}

TEST_F(ClockTest, CountdownCountsDownAndKeepsTheRest) {
  GtkClock *c = clock(GTK_CLOCK_DECREASING);
  gtk_clock_set_seconds(c, 90);
  EXPECT_EQ(text(c), "00:01:30");
  gtk_clock_start(c);
  time_.advance(10);
  gtk_clock_stop(c);
  EXPECT_EQ(text(c), "00:01:20");
  EXPECT_EQ(c->stopped, 80);
  // Past its target it runs on, showing zero.
  gtk_clock_start(c);
  time_.advance(95);
  EXPECT_EQ(text(c), "00:00:00");
  EXPECT_NE(c->timer, -1);
}

// Elapsed and remaining seconds are an interval: setting the time of day
// on or back while the clock runs or stands changes neither.
TEST_F(ClockTest, SettingTheTimeOfDayLeavesElapsedAndRemainingTime) {
  struct Case {
    GtkClockType type;
    time_t step;
    std::string running, stopped, restarted;
  } cases[] = {
      {GTK_CLOCK_INCREASING, -3600, "00:00:06", "00:00:08", "00:00:09"},
      {GTK_CLOCK_INCREASING, 86400, "00:00:06", "00:00:08", "00:00:09"},
      {GTK_CLOCK_DECREASING, -3600, "00:01:24", "00:01:22", "00:01:21"},
      {GTK_CLOCK_DECREASING, 86400, "00:01:24", "00:01:22", "00:01:21"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.type) + " stepped " + std::to_string(k.step));
    GtkClock *c = clock(k.type);
    if (k.type == GTK_CLOCK_DECREASING) gtk_clock_set_seconds(c, 90);
    gtk_clock_start(c);
    time_.advance(5);
    time_.step_wall_clock(k.step);
    time_.advance(1);
    EXPECT_EQ(text(c), k.running);
    time_.advance(2);
    gtk_clock_stop(c);
    EXPECT_EQ(text(c), k.stopped);
    time_.step_wall_clock(-k.step);
    gtk_clock_start(c);
    EXPECT_EQ(text(c), k.stopped);
    time_.advance(1);
    EXPECT_EQ(text(c), k.restarted);
    gtk_clock_stop(c);
  }
}

TEST_F(ClockTest, HoursAreNotReducedToDays) {
  GtkClock *c = clock(GTK_CLOCK_INCREASING);
  gtk_clock_set_seconds(c, 30 * 3600);
  EXPECT_EQ(c->tm->tm_hour, 30);
  EXPECT_EQ(c->tm->tm_min, 0);
  EXPECT_EQ(c->tm->tm_sec, 0);
  EXPECT_EQ(text(c), "30:00:00");
}

// A value beyond what the broken-down time holds shows the most hours it
// can, a negative one zero, as a countdown past its target does; the
// clock's sums with the time of day do not overflow on the way, while it
// stands or runs.
TEST_F(ClockTest, ValuesAtTheEndsOfTheTimeRangeShowTheNearestItCan) {
  const std::string most = std::to_string(G_MAXINT) + ":59:59";
  struct Case {
    GtkClockType type;
    time_t seconds;
    std::string shown, running;
  } cases[] = {
      {GTK_CLOCK_INCREASING, -5, "00:00:00", "00:00:00"},
      {GTK_CLOCK_INCREASING, G_MAXINT64, most, most},
      {GTK_CLOCK_INCREASING, G_MININT64, "00:00:00", "00:00:00"},
      {GTK_CLOCK_INCREASING, (G_MAXINT + 1LL) * 3600, most, most},
      {GTK_CLOCK_DECREASING, G_MAXINT64, most, most},
      {GTK_CLOCK_DECREASING, G_MININT64, "00:00:00", "00:00:00"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.seconds);
    GtkClock *c = clock(k.type);
    gtk_clock_set_seconds(c, k.seconds);
    EXPECT_EQ(text(c), k.shown);
    gtk_clock_start(c);
    time_.advance(1);
    EXPECT_EQ(text(c), k.running);
    gtk_clock_stop(c);
    gtk_clock_start(c);
    EXPECT_EQ(text(c), k.running);
    gtk_clock_stop(c);
  }
}

TEST_F(ClockTest, WallClockTicksAtTheFullMinuteThenEveryMinute) {
  GtkClock *c = clock(GTK_CLOCK_REALTIME);
  EXPECT_EQ(text(c), "12:34");
  EXPECT_EQ(c->update_interval, 60u);
  EXPECT_EQ(time_.last_interval(), 18000u);  // 42 s past the minute
  time_.advance(17);
  EXPECT_EQ(text(c), "12:34");
  time_.advance(1);
  EXPECT_EQ(text(c), "12:35");
  EXPECT_EQ(time_.last_interval(), 60000u);
  EXPECT_EQ(time_.timeouts().size(), 1u);
  gtk_clock_stop(c);  // a wall clock does not stop
  time_.advance(60);
  EXPECT_EQ(text(c), "12:36");
  gtk_clock_set_seconds(c, 5);  // nor does it take a value
  EXPECT_EQ(text(c), "12:36");
}

// The time of day set on or back (or a machine waking from sleep) puts
// the wall clock's ticks off the full minute: the tick that finds itself
// off waits for the next full minute again, and from there ticks on the
// minute as before.
TEST_F(ClockTest, WallClockSetOffTheMinuteTicksOnTheMinuteAgain) {
  auto shown_now = [this] {
    time_t now = time_.now();
    struct tm tm;
    gmtime_r(&now, &tm);
    char text[16];
    strftime(text, sizeof text, "%H:%M", &tm);
    return std::string(text);
  };
  for (time_t step : {time_t(30), time_t(-30), time_t(3600 + 45)}) {
    SCOPED_TRACE(step);
    GtkClock *c = clock(GTK_CLOCK_REALTIME);
    time_.advance(60 - time_.now() % 60);  // the first full minute
    time_.step_wall_clock(step);
    time_.advance(60);  // the tick that finds itself off the minute
    EXPECT_EQ(text(c), shown_now());
    for (int minute = 0; minute < 3; ++minute) {
      time_.advance(60 - time_.now() % 60);
      EXPECT_EQ(text(c), shown_now()) << "at the full minute " << minute;
      EXPECT_EQ(time_.timeouts().size(), 1u);
    }
    EXPECT_EQ(time_.last_interval(), 60000u);
    gtk_widget_destroy(GTK_WIDGET(c));
  }
}

TEST_F(ClockTest, ShorterIntervalTakesEffectAtOnceLongerOneAtTheNextStart) {
  GtkClock *c = clock(GTK_CLOCK_INCREASING);
  gtk_clock_set_update_interval(c, 10);
  gtk_clock_start(c);
  time_.advance(25);
  EXPECT_EQ(text(c), "00:00:20");  // updated at 10 and 20
  gtk_clock_set_update_interval(c, 2);
  EXPECT_EQ(time_.last_interval(), 2000u);
  EXPECT_EQ(time_.timeouts().size(), 1u);
  EXPECT_EQ(text(c), "00:00:25");  // restarted without losing time
  gtk_clock_set_update_interval(c, 30);
  EXPECT_EQ(time_.last_interval(), 2000u);
  time_.advance(2);
  EXPECT_EQ(text(c), "00:00:27");
}

// An interval of more seconds than a timeout can wait in milliseconds
// waits the longest there is, not what is left of it cut to 32 bits.
TEST_F(ClockTest, AnIntervalBeyondTheLongestTimeoutWaitsTheLongest) {
  GtkClock *c = clock(GTK_CLOCK_INCREASING);
  gtk_clock_set_update_interval(c, 5000000);
  gtk_clock_start(c);
  EXPECT_EQ(time_.last_interval(), G_MAXUINT);
}

TEST_F(ClockTest, FormatChangesAtTheNextUpdate) {
  GtkClock *c = clock(GTK_CLOCK_INCREASING);
  gtk_clock_set_seconds(c, 125);
  gtk_clock_set_format(c, "%M min %S s");
  EXPECT_EQ(text(c), "00:02:05");
  gtk_clock_start(c);
  EXPECT_EQ(text(c), "02 min 05 s");
  // A text longer than the clock's buffer comes out empty.
  gtk_clock_set_format(c, std::string(70, 'x').c_str());
  time_.advance(1);
  EXPECT_EQ(text(c), "");
  LogCapture log;
  gtk_clock_set_format(c, nullptr);
  EXPECT_TRUE(log.contains("assertion `fmt != NULL' failed."));
  gtk_clock_start(nullptr);
  EXPECT_TRUE(log.contains("assertion `clock != NULL' failed."));
}

// The C library writes a month's name in the locale's character set; the
// label shows it as GTK takes text, in UTF-8.
TEST_F(ClockTest, NamesOfALocaleInAnotherCharacterSetReachTheLabelAsUtf8) {
  vorla_test::TimeLocale french("fr_FR", "ISO-8859-1");
  ASSERT_TRUE(french.made()) << "localedef could not make fr_FR.ISO-8859-1";
  GtkClock *c = clock(GTK_CLOCK_REALTIME);
  gtk_clock_set_format(c, "%d %B %H:%M");
  time_.advance(18);
  EXPECT_EQ(text(c), "03 f\u00e9vrier 12:35");
}

// The clock's own format given back to it is kept, not freed first.
TEST_F(ClockTest, ItsOwnFormatGivenBackIsKept) {
  GtkClock *c = clock(GTK_CLOCK_INCREASING);
  gtk_clock_set_format(c, "%M minutes, %S seconds");
  gtk_clock_set_format(c, c->fmt);
  gtk_clock_set_seconds(c, 125);
  EXPECT_EQ(text(c), "02 minutes, 05 seconds");
}

TEST_F(ClockTest, DestroyRemovesEveryTimeout) {
  for (GtkClockType type : {GTK_CLOCK_INCREASING, GTK_CLOCK_DECREASING, GTK_CLOCK_REALTIME}) {
    GtkWidget *w = gtk_clock_new(type);
    g_object_ref_sink(w);
    gtk_clock_start(GTK_CLOCK(w));
    EXPECT_EQ(time_.timeouts().size(), 1u);
    gtk_widget_destroy(w);
    EXPECT_TRUE(time_.timeouts().empty()) << "kind " << type;
    time_.advance(120);
    g_object_unref(w);
  }
}

// A handler of the clock's own label may destroy it while the clock
// renews the text: the clock that is gone keeps no timeout, which would
// run on the freed clock.
TEST_F(ClockTest, AClockDestroyedByItsLabelsHandlerLeavesNoTimeout) {
  struct Case {
    const char *name;
    GtkClockType type;
    void (*run)(FakeTime &, GtkClock *);
  } cases[] = {
      {"wall clock reaching the minute", GTK_CLOCK_REALTIME,
       [](FakeTime &t, GtkClock *) { t.advance(18); }},
      {"stopwatch being started", GTK_CLOCK_INCREASING,
       [](FakeTime &, GtkClock *c) { gtk_clock_start(c); }},
  };
  for (const Case &c : cases) {
    // The window holds the only reference: destroying it frees the clock.
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkClock *clock = GTK_CLOCK(gtk_clock_new(c.type));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(clock));
    g_signal_connect_swapped(clock, "notify::label", G_CALLBACK(gtk_widget_destroy), window);
    c.run(time_, clock);
    ASSERT_TRUE(time_.timeouts().empty()) << c.name;
  }
}

// A clock made by type alone (as an interface builder makes it) is a
// stopwatch: it counts once started, as one made by gtk_clock_new does.
TEST_F(ClockTest, ClockMadeByTypeAloneIsAStopwatch) {
  GtkWidget *w = gtk_widget_new(gtk_clock_get_type(), nullptr);
  g_object_ref_sink(w);
  made_.push_back(w);
  GtkClock *c = GTK_CLOCK(w);
  gtk_clock_start(c);
  time_.advance(3);
  EXPECT_EQ(text(c), "00:00:03");
  gtk_clock_set_seconds(c, 60);
  EXPECT_EQ(text(c), "00:01:00");
}

}  // namespace
