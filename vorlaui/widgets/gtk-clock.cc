// The clock: a label whose text a timeout renews from the time source,
// formatted with strftime.

#include "gtk-clock.h"

#include <string.h>

#include <limits>
#include <utility>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"
#include "widgets/vorla-time-source.h"

namespace {

constexpr size_t kTextSize = 64;
constexpr int kNoTimer = -1;
constexpr unsigned kMinute = 60;

GtkLabelClass *parent_class = nullptr;

time_t now() { return vorla::time_source().now(); }

constexpr gint64 kMicroseconds = 1000000;

// Elapsed and remaining seconds are measured on the monotonic clock, so
// that setting the time of day changes neither: the stopwatch's moment of
// zero and the countdown's target, in microseconds on that clock. The
// seconds field keeps the same moment as a time of day for callers.
constexpr char kReferenceKey[] = "gtk-clock-monotonic-reference";

gint64 &reference(GtkClock *clock) {
  return *static_cast<gint64 *>(g_object_get_data(G_OBJECT(clock), kReferenceKey));
}

gint64 monotonic_now() { return vorla::time_source().monotonic_us(); }

// The clock's sums of the time of day and a caller's value stop at the
// ends of the time range instead of overflowing.
time_t sum(time_t a, time_t b) {
  time_t s;
  if (!__builtin_add_overflow(a, b, &s)) return s;
  return b < 0 ? std::numeric_limits<time_t>::min() : std::numeric_limits<time_t>::max();
}

time_t difference(time_t a, time_t b) {
  time_t d;
  if (!__builtin_sub_overflow(a, b, &d)) return d;
  return b < 0 ? std::numeric_limits<time_t>::max() : std::numeric_limits<time_t>::min();
}

// The most seconds the broken-down time holds: its hours are an int.
constexpr time_t kMostShown = time_t(G_MAXINT) * 3600 + 3599;

bool running(const GtkClock *clock) { return clock->timer != kNoTimer; }

// The value the clock shows: elapsed or remaining seconds, or the time of
// day. A countdown whose target has passed shows zero while it runs on,
// and so does a stopwatch set to a negative value; a value beyond the
// most hours the broken-down time holds shows those.
// The seconds from the reference to now (stopwatch) or from now to the
// reference (countdown).
time_t measured(GtkClock *clock) {
  gint64 from = reference(clock), to = monotonic_now();
  if (clock->type == GTK_CLOCK_DECREASING) std::swap(from, to);
  return difference(to, from) / kMicroseconds;
}

time_t shown_value(GtkClock *clock) {
  if (clock->type == GTK_CLOCK_REALTIME) return now();
  return CLAMP(measured(clock), 0, kMostShown);
}

void refresh(GtkClock *clock) {
  time_t value = shown_value(clock);
  if (clock->type == GTK_CLOCK_REALTIME) {
    localtime_r(&value, clock->tm);
  } else {
    // Hours are not reduced to days: thirty hours show as 30.
    clock->tm->tm_hour = int(value / 3600);
    clock->tm->tm_min = int(value / 60 % 60);
    clock->tm->tm_sec = int(value % 60);
  }
  char text[kTextSize];
  if (strftime(text, sizeof text, clock->fmt, clock->tm) == 0) text[0] = '\0';
  // strftime writes names in the locale's character set; GTK takes UTF-8.
  gtk_label_set_text(GTK_LABEL(clock), vorla::utf8_text(text).c_str());
}

gboolean minute_reached(gpointer data);
void wait_for_minute(GtkClock *clock);

// A wall clock that ticks whole minutes and finds itself off the full
// minute (the time of day was set, or the machine slept) waits for the
// next full minute again, as it did when it was made.
gboolean tick(gpointer data) {
  GtkClock *clock = GTK_CLOCK(data);
  if (clock->type != GTK_CLOCK_REALTIME) {
    refresh(clock);
    return TRUE;
  }
  vorla::Held held(clock);
  refresh(clock);
  if (vorla::destroyed(GTK_OBJECT(clock))) return FALSE;
  unsigned interval = clock->update_interval;
  if (interval == 0 || interval % kMinute != 0 || clock->tm->tm_sec == 0) return TRUE;
  clock->timer = kNoTimer;  // this timeout ends by returning FALSE
  wait_for_minute(clock);
  return FALSE;
}

// An interval longer than a timeout can wait in milliseconds waits the
// longest there is, rather than what the product cut to 32 bits leaves.
guint interval_ms(unsigned seconds) {
  return seconds <= G_MAXUINT / 1000 ? seconds * 1000 : G_MAXUINT;
}

void start_ticking(GtkClock *clock) {
  clock->timer =
      gint(vorla::time_source().add_timeout(interval_ms(clock->update_interval), tick, clock));
}

void remove_timer(GtkClock *clock) {
  if (!running(clock)) return;
  guint id = guint(clock->timer);
  clock->timer = kNoTimer;
  vorla::time_source().remove_timeout(id);
}

// The wall clock's first timeout ends at the next full minute of the
// time of day its broken-down time holds; from there it ticks at its
// interval.
void wait_for_minute(GtkClock *clock) {
  guint to_next_minute = (kMinute - guint(clock->tm->tm_sec)) * 1000;
  clock->timer = gint(vorla::time_source().add_timeout(to_next_minute, minute_reached, clock));
}

gboolean minute_reached(gpointer data) {
  GtkClock *clock = GTK_CLOCK(data);
  // A handler of the label's text may destroy the clock: one that is gone
  // ticks no more.
  vorla::Held held(clock);
  refresh(clock);
  if (vorla::destroyed(GTK_OBJECT(clock))) return FALSE;
  clock->timer = kNoTimer;  // this one-shot timeout ends by returning FALSE
  start_ticking(clock);
  return FALSE;
}

void gtk_clock_class_init(GtkClockClass *klass);
void gtk_clock_init(GtkClock *clock);

}  // namespace

VORLA_DEFINE_TYPE(gtk_clock_get_type, GtkClock, GtkClockClass, GTK_TYPE_LABEL, gtk_clock_class_init,
                  gtk_clock_init)

namespace {

void gtk_clock_destroy(GtkObject *object);
void gtk_clock_finalize(GObject *object);

void gtk_clock_class_init(GtkClockClass *klass) {
  parent_class = static_cast<GtkLabelClass *>(gtk_type_class(GTK_TYPE_LABEL));
  GTK_OBJECT_CLASS(klass)->destroy = gtk_clock_destroy;
  G_OBJECT_CLASS(klass)->finalize = gtk_clock_finalize;
}

void gtk_clock_init(GtkClock *clock) {
  clock->type = GTK_CLOCK_INCREASING;
  clock->timer = kNoTimer;
  clock->update_interval = 1;
  clock->seconds = now();
  g_object_set_data_full(G_OBJECT(clock), kReferenceKey, g_new0(gint64, 1), g_free);
  reference(clock) = monotonic_now();
  clock->stopped = 0;
  // A stopwatch's format and record: a clock made by type alone is one,
  // and gtk_clock_new makes the wall clock from them. The record is the
  // clock's own for every kind: the C library's shared localtime buffer
  // would change under it.
  clock->fmt = g_strdup("%H:%M:%S");
  clock->tm = g_new0(struct tm, 1);
}

// Stops every kind of clock, the wall clock too. GTK 2 may run destroy
// twice; the second run finds no timer.
void gtk_clock_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(GTK_IS_CLOCK(object));
  GtkClock *clock = GTK_CLOCK(object);
  // Marks the clock as shut down for the renewal that destroyed it.
  vorla::first_destroy(object);
  gtk_clock_stop(clock);
  remove_timer(clock);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void gtk_clock_finalize(GObject *object) {
  GtkClock *clock = GTK_CLOCK(object);
  g_free(clock->fmt);
  g_free(clock->tm);
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

}  // namespace

GtkWidget *gtk_clock_new(GtkClockType type) {
  GtkClock *clock = GTK_CLOCK(gtk_type_new(gtk_clock_get_type()));
  clock->type = type;
  if (type == GTK_CLOCK_REALTIME) {
    vorla::replace_copy(clock->fmt, "%H:%M");
    clock->update_interval = kMinute;
    localtime_r(&clock->seconds, clock->tm);
    wait_for_minute(clock);
  }
  refresh(clock);
  return GTK_WIDGET(clock);
}

void gtk_clock_set_format(GtkClock *clock, const gchar *fmt) {
  vorla_return_if_fail(clock != NULL);
  vorla_return_if_fail(fmt != NULL);
  // The copy comes first: fmt may be the clock's own format.
  vorla::replace_copy(clock->fmt, fmt);
}

void gtk_clock_set_seconds(GtkClock *clock, time_t seconds) {
  vorla_return_if_fail(clock != NULL);
  // A value beyond what the monotonic clock counts in microseconds puts
  // the reference at that clock's end.
  gint64 us;
  if (__builtin_mul_overflow(gint64(seconds), kMicroseconds, &us))
    us = seconds < 0 ? G_MININT64 : G_MAXINT64;
  if (clock->type == GTK_CLOCK_INCREASING) {
    clock->seconds = difference(now(), seconds);
    reference(clock) = difference(monotonic_now(), us);
  } else if (clock->type == GTK_CLOCK_DECREASING) {
    clock->seconds = sum(now(), seconds);
    reference(clock) = sum(monotonic_now(), us);
  }
  if (!running(clock)) clock->stopped = seconds;
  refresh(clock);
}

void gtk_clock_set_update_interval(GtkClock *clock, unsigned int seconds) {
  vorla_return_if_fail(clock != NULL);
  unsigned int previous = clock->update_interval;
  clock->update_interval = seconds;
  if (seconds < previous && running(clock)) {
    gtk_clock_stop(clock);
    gtk_clock_start(clock);
  }
}

void gtk_clock_start(GtkClock *clock) {
  vorla_return_if_fail(clock != NULL);
  if (running(clock)) return;
  vorla::Held held(clock);
  gtk_clock_set_seconds(clock, clock->stopped);
  // The text's handler may have destroyed the clock.
  if (vorla::destroyed(GTK_OBJECT(clock))) return;
  start_ticking(clock);
}

void gtk_clock_stop(GtkClock *clock) {
  vorla_return_if_fail(clock != NULL);
  if (!running(clock) || clock->type == GTK_CLOCK_REALTIME) return;
  clock->stopped = measured(clock);
  remove_timer(clock);
}
