// Gives a widget the small allocations a GTK 2 container may give any
// child whatever it asked for: nothing (a hidden parent, a paned handle
// moved to its end), one pixel, one line or column, one pixel less than its
// request each way, and then its normal size again. At each the widget is
// drawn through, fed what it usually handles, and checked: no GTK, GDK or
// library warning or critical, no endless loop, a request that does not grow
// and nothing drawn on its parent outside its allocation; at the normal size
// again it shows what it showed before.
#ifndef VORLA_TINY_ALLOCATIONS_H
#define VORLA_TINY_ALLOCATIONS_H

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "test-support.h"
#include "widget-helpers.h"
#include "x-test.h"

namespace vorla_test {

// Ends the process, with a failure message, when the code under test has
// not come back within the time: a widget looping over no room cannot hang
// the test. The process's children (private X servers, programs on a pty)
// are ended first, as its normal end would: only calls a signal handler
// may make are used.
class EndlessLoopAlarm {
 public:
  explicit EndlessLoopAlarm(unsigned seconds = 30) {
    snprintf(children_path(), kPathSize, "/proc/%d/task/%d/children", int(getpid()), int(getpid()));
    struct sigaction sa = {};
    sa.sa_handler = expired;
    sigaction(SIGALRM, &sa, &old_);
    alarm(seconds);
  }
  ~EndlessLoopAlarm() {
    alarm(0);
    sigaction(SIGALRM, &old_, nullptr);
  }
  EndlessLoopAlarm(const EndlessLoopAlarm &) = delete;
  EndlessLoopAlarm &operator=(const EndlessLoopAlarm &) = delete;

 private:
  static constexpr size_t kPathSize = 64;
  static char *children_path() {
    static char path[kPathSize];
    return path;
  }
  static void expired(int) {
    static const char msg[] = "the widget did not come back from a small allocation\n";
    (void)!write(2, msg, sizeof msg - 1);
    int fd = open(children_path(), O_RDONLY);
    if (fd >= 0) {
      char buf[4096];
      ssize_t n = read(fd, buf, sizeof buf - 1);
      close(fd);
      pid_t pid = 0;
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] >= '0' && buf[i] <= '9') {
          pid = pid * 10 + (buf[i] - '0');
        } else {
          if (pid > 0) kill(pid, SIGTERM);
          pid = 0;
        }
      }
      if (pid > 0) kill(pid, SIGTERM);
    }
    _exit(1);
  }
  struct sigaction old_;
};

// The parent's colour around the widget, which the widget must leave as it is.
constexpr guint32 kTinyParentColour = 0xff00ff;
constexpr int kTinyMargin = 8;

class TinyAllocations {
 public:
  // `widget` (floating or not) goes into a GtkFixed of a shown window. Its
  // normal size is its request, at least `normal_width` by `normal_height`.
  TinyAllocations(GtkWidget *widget, int normal_width = 0, int normal_height = 0)
      : widget_(widget) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    fixed_ = gtk_fixed_new();
    GdkColor bg = {0, 0xffff, 0, 0xffff};
    gtk_widget_modify_bg(window_, GTK_STATE_NORMAL, &bg);
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
    gtk_fixed_put(GTK_FIXED(fixed_), widget, kTinyMargin, kTinyMargin);
    // A size the widget was set to ask for would stand above the forced
    // request: it becomes part of the normal size instead.
    int set_width, set_height;
    gtk_widget_get_size_request(widget, &set_width, &set_height);
    gtk_widget_set_size_request(widget, -1, -1);
    // What it asks for with all its parts shown.
    gtk_widget_show_all(widget);
    request_ = measure();
    normal_.width = std::max({request_.width, normal_width, set_width});
    normal_.height = std::max({request_.height, normal_height, set_height});
    gtk_widget_set_size_request(fixed_, normal_.width + 2 * kTinyMargin,
                                normal_.height + 2 * kTinyMargin);
    forced_ = normal_;
    g_signal_connect_after(widget, "size-request", G_CALLBACK(force), this);
    show_and_wait(window_);
  }
  ~TinyAllocations() {
    gtk_widget_destroy(window_);
    process_events();
  }
  TinyAllocations(const TinyAllocations &) = delete;
  TinyAllocations &operator=(const TinyAllocations &) = delete;

  GtkWidget *window() const { return window_; }
  GtkRequisition normal() const { return normal_; }
  // Scroll adjustments of the widget, checked at each size: a page and an
  // upper end not below zero and the lower end, a value within them.
  void check_adjustments(std::vector<GtkAdjustment *> adjustments) { adjustments_ = adjustments; }

  // Gives the widget this size, draws it all and runs `feed`; then checks
  // what the header says.
  void allocate(int width, int height, const std::function<void()> &feed) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    LogCapture logs;
    {
      EndlessLoopAlarm alarm;
      forced_.width = width;
      forced_.height = height;
      gtk_widget_queue_resize(widget_);
      process_events();
      if (feed) feed();
      process_events();
      gtk_widget_queue_draw(window_);
      gdk_window_process_all_updates();
      process_events();
      expect_parent_untouched();
    }
    for (const LogRecord &r : logs.records())
      if (r.level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))
        ADD_FAILURE() << r.domain << ": " << r.message;
    GtkRequisition now = measure();
    if (check_request_) {
      EXPECT_LE(now.width, request_.width) << "the request grew";
      EXPECT_LE(now.height, request_.height) << "the request grew";
    }
    for (GtkAdjustment *adj : adjustments_) {
      EXPECT_GE(adj->page_size, 0) << "a scroll adjustment's page";
      EXPECT_GE(adj->upper, adj->lower) << "a scroll adjustment's upper end";
      EXPECT_GE(adj->value, adj->lower) << "a scroll adjustment's value";
      EXPECT_LE(adj->value, std::max(adj->lower, adj->upper - adj->page_size))
          << "a scroll adjustment's value";
    }
    EXPECT_EQ(widget_->allocation.width, std::max(width, 1));
    EXPECT_EQ(widget_->allocation.height, std::max(height, 1));
  }

  // Every small size in turn, `feed` at each, then the normal size: the
  // widget shows there what it showed there before.
  void sweep(const std::function<void()> &feed) {
    check_request_ = false;
    allocate(normal_.width, normal_.height, feed);
    check_request_ = true;
    // What it asks for once fed at its normal size, which no small
    // allocation may make grow.
    request_ = measure();
    GdkPixbuf *before = snapshot(widget_);
    const int w = normal_.width, h = normal_.height;
    const struct {
      int width, height;
    } sizes[] = {{0, 0},     {1, 1},         {1, h}, {w, 1}, {w - 1, h},
                 {w, h - 1}, {w - 1, h - 1}, {0, h}, {w, 0}};
    for (const auto &s : sizes) allocate(std::max(s.width, 0), std::max(s.height, 0), feed);
    allocate(w, h, feed);
    GdkPixbuf *after = snapshot(widget_);
    EXPECT_EQ(differing_pixels(before, after), 0) << "not drawn as before the small sizes";
    if (before) g_object_unref(before);
    if (after) g_object_unref(after);
  }

 private:
  // The fixed gives its child what the child asks for: between the
  // measures the widget is made to ask for the size the test gives it, so
  // that every allocation it gets is that one.
  static void force(GtkWidget *, GtkRequisition *r, TinyAllocations *self) {
    if (!self->measuring_) *r = self->forced_;
  }
  GtkRequisition measure() {
    gtk_widget_queue_resize(widget_);
    measuring_ = true;
    GtkRequisition r = size_of(widget_);
    measuring_ = false;
    // The request the fixed goes by is the forced one again.
    gtk_widget_queue_resize(widget_);
    return r;
  }

  // The window's own pixels around the widget's allocation keep the
  // parent's colour: read back through a snapshot of the whole window.
  void expect_parent_untouched() {
    GdkPixbuf *pb = snapshot(window_);
    ASSERT_NE(pb, nullptr);
    const GtkAllocation &a = widget_->allocation;
    const GtkAllocation &f = fixed_->allocation;
    int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
    int stride = gdk_pixbuf_get_rowstride(pb), n = gdk_pixbuf_get_n_channels(pb);
    const guchar *px = gdk_pixbuf_get_pixels(pb);
    int wrong = 0, first_x = -1, first_y = -1;
    for (int y = f.y; y < std::min(h, f.y + f.height); ++y)
      for (int x = f.x; x < std::min(w, f.x + f.width); ++x) {
        if (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height) continue;
        const guchar *p = px + y * stride + x * n;
        guint32 rgb = guint32(p[0]) << 16 | guint32(p[1]) << 8 | p[2];
        if (rgb != kTinyParentColour && wrong++ == 0) first_x = x, first_y = y;
      }
    EXPECT_EQ(wrong, 0) << "drawn outside its allocation, first at " << first_x << "," << first_y;
    g_object_unref(pb);
  }

  GtkWidget *widget_, *window_, *fixed_;
  GtkRequisition request_, normal_, forced_;
  bool measuring_ = false, check_request_ = true;
  std::vector<GtkAdjustment *> adjustments_;
};

}  // namespace vorla_test

#endif
