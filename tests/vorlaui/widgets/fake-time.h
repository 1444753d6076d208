// A time source the test drives: the time of day stands still until the
// test moves it, and timeouts fire only when the moved time reaches them,
// in order. The widgets under test are built into the test program with
// their time source, so installing this one reaches them.
#ifndef VORLA_FAKE_TIME_H
#define VORLA_FAKE_TIME_H

#include <glib.h>
#include <gtest/gtest.h>
#include <time.h>

#include <map>

#include "widgets/vorla-time-source.h"

namespace vorla_test {

class FakeTime {
 public:
  struct Timeout {
    guint interval_ms;
    gint64 due_ms;
    GSourceFunc func;
    gpointer data;
  };

  explicit FakeTime(time_t start) : start_(start) {
    current_ = this;
    vorla::set_time_source(&source_);
  }
  ~FakeTime() {
    vorla::set_time_source(nullptr);
    current_ = nullptr;
  }
  FakeTime(const FakeTime &) = delete;
  FakeTime &operator=(const FakeTime &) = delete;

  time_t now() const { return start_ + wall_step_ + time_t(now_ms_ / 1000); }
  gint64 monotonic_us() const { return kMonotonicStart + now_ms_ * 1000; }
  const std::map<guint, Timeout> &timeouts() const { return timeouts_; }
  // The interval of the timeout added last that is still pending; 0 when
  // none is.
  guint last_interval() const {
    auto it = timeouts_.find(last_id_);
    return it == timeouts_.end() ? 0 : it->second.interval_ms;
  }

  // Moves the time on by ms milliseconds, firing each timeout that falls
  // due on the way at its due time.
  void advance_ms(gint64 ms) {
    gint64 target = now_ms_ + ms;
    for (;;) {
      auto next = timeouts_.end();
      for (auto it = timeouts_.begin(); it != timeouts_.end(); ++it)
        if (it->second.due_ms <= target &&
            (next == timeouts_.end() || it->second.due_ms < next->second.due_ms))
          next = it;
      if (next == timeouts_.end()) break;
      guint id = next->first;
      Timeout t = next->second;
      now_ms_ = t.due_ms;
      gboolean again = t.func(t.data);
      auto still = timeouts_.find(id);  // the callback may have removed it
      if (still == timeouts_.end()) continue;
      if (again)
        still->second.due_ms += t.interval_ms ? t.interval_ms : 1;
      else
        timeouts_.erase(still);
    }
    now_ms_ = target;
  }
  void advance(time_t seconds) { advance_ms(gint64(seconds) * 1000); }
  // Sets the time of day on (or back, for a negative step) by seconds, as
  // setting the system's clock does: no time passes and no timeout fires.
  void step_wall_clock(time_t seconds) { wall_step_ += seconds; }

 private:
  // The monotonic clock starts at no particular point, as the system's does.
  static constexpr gint64 kMonotonicStart = gint64(86400) * 1000000 * 3;

  static time_t source_now() { return current_->now(); }
  static gint64 source_monotonic_us() { return current_->monotonic_us(); }
  static guint source_add(guint interval_ms, GSourceFunc func, gpointer data) {
    guint id = ++current_->next_id_;
    current_->timeouts_[id] = {interval_ms, current_->now_ms_ + interval_ms, func, data};
    current_->last_id_ = id;
    return id;
  }
  static void source_remove(guint id) {
    if (!current_->timeouts_.erase(id)) ADD_FAILURE() << "removed timeout " << id << " twice";
  }

  static inline FakeTime *current_ = nullptr;
  const vorla::TimeSource source_ = {source_now, source_monotonic_us, source_add, source_remove};
  time_t start_;
  time_t wall_step_ = 0;
  gint64 now_ms_ = 0;
  guint next_id_ = 0, last_id_ = 0;
  std::map<guint, Timeout> timeouts_;
};

}  // namespace vorla_test

#endif
