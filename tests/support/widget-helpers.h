// Helpers for the widget tests of every library: measure, read back and
// destroy widgets. They need GTK alone.
#ifndef VORLA_WIDGET_HELPERS_H
#define VORLA_WIDGET_HELPERS_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "screenshot.h"
#include "x-test.h"

namespace vorla_test {

inline GtkRequisition size_of(GtkWidget *w) {
  GtkRequisition r = {-1, -1};
  gtk_widget_size_request(w, &r);
  return r;
}

// Fails the test and ends its process when a wait inside a call (a nested
// loop that the call runs and no one can reach from outside) has not ended
// within the time: a test of such a wait cannot hang.
class WaitDeadline {
 public:
  explicit WaitDeadline(const char *what, guint ms = 5000) : what_(what) {
    id_ = g_timeout_add(ms, expired, this);
  }
  ~WaitDeadline() { g_source_remove(id_); }
  WaitDeadline(const WaitDeadline &) = delete;
  WaitDeadline &operator=(const WaitDeadline &) = delete;

 private:
  static gboolean expired(gpointer p) {
    ADD_FAILURE() << static_cast<WaitDeadline *>(p)->what_ << " did not end";
    fflush(nullptr);
    _exit(1);
  }
  const char *what_;
  guint id_;
};

// Destroys a widget whether or not anything holds it.
inline void destroy(GtkWidget *w) {
  g_object_ref_sink(w);
  gtk_widget_destroy(w);
  g_object_unref(w);
}

// A signal handler (connected swapped, with the slot as data) that closes
// the window the slot holds, as an application does from a signal of its
// own, and empties the slot; a second signal finds it empty.
inline void close_held_window(GtkWidget **window) {
  if (*window) gtk_widget_destroy(*window);
  *window = nullptr;
}

// Closes the window that the slot holds while the test keeps one of its
// widgets, as an application that holds a widget past its window's end.
// The caller unrefs the widget.
inline void close_window_keeping(GtkWidget **window, gpointer widget) {
  g_object_ref(widget);
  close_held_window(window);
  process_events();
}

// The widget drawn into a pixmap of its own and read back. Unlike reading
// the window from the screen, this is not spoilt by windows of other tests
// that run on the same server at the same time. Caller unrefs.
inline GdkPixbuf *snapshot(GtkWidget *widget) {
  process_events();
  GdkPixmap *pm = gtk_widget_get_snapshot(widget, nullptr);
  if (!pm) return nullptr;
  gint w, h;
  gdk_drawable_get_size(pm, &w, &h);
  GdkPixbuf *pb =
      gdk_pixbuf_get_from_drawable(nullptr, pm, gtk_widget_get_colormap(widget), 0, 0, 0, 0, w, h);
  g_object_unref(pm);
  return pb;
}

// How many pixels of two pictures differ in colour; -1 when either is
// missing or their sizes differ.
inline int differing_pixels(GdkPixbuf *a, GdkPixbuf *b) {
  if (!a || !b || gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) ||
      gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b))
    return -1;
  int first_x, first_y;
  return differing_pixels(a, b, 0, &first_x, &first_y);
}

// Follows an object without holding it: get() is NULL once it is gone.
class WeakPointer {
 public:
  explicit WeakPointer(gpointer object) : p_(object) {
    if (p_) g_object_add_weak_pointer(G_OBJECT(p_), &p_);
  }
  ~WeakPointer() {
    if (p_) g_object_remove_weak_pointer(G_OBJECT(p_), &p_);
  }
  WeakPointer(const WeakPointer &) = delete;
  WeakPointer &operator=(const WeakPointer &) = delete;
  gpointer get() const { return p_; }

 private:
  gpointer p_;
};

// Moves a shown widget, held meanwhile, out of *window (destroyed) into a
// new window that *window then holds, shown; between runs while the
// widget is in no window. Returns how many pixels of drawn (the widget or
// one of its parts) differ from what it showed before.
inline int differing_pixels_after_moving(GtkWidget *widget, GtkWidget *drawn, GtkWidget **window,
                                         const std::function<void()> &between) {
  GdkPixbuf *before = snapshot(drawn);
  g_object_ref(widget);
  gtk_container_remove(GTK_CONTAINER(*window), widget);
  gtk_widget_destroy(*window);
  between();
  *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(*window), widget);
  g_object_unref(widget);
  show_and_wait(*window);
  GdkPixbuf *after = snapshot(drawn);
  int n = differing_pixels(before, after);
  if (before) g_object_unref(before);
  if (after) g_object_unref(after);
  return n;
}

// One pixel of a drawable, as 0xRRGGBB (colormap: the drawable's, or
// NULL for GdkRGB's).
inline guint32 pixel_of(GdkDrawable *drawable, GdkColormap *colormap, int x, int y) {
  GdkPixbuf *pb = gdk_pixbuf_get_from_drawable(
      nullptr, drawable, colormap ? colormap : gdk_rgb_get_colormap(), x, y, 0, 0, 1, 1);
  if (!pb) return 0xffffffffu;
  const guchar *p = gdk_pixbuf_get_pixels(pb);
  guint32 rgb = guint32(p[0]) << 16 | guint32(p[1]) << 8 | p[2];
  g_object_unref(pb);
  return rgb;
}

// Writes values a caller may put straight into a scroll adjustment outside
// the range its widget shows (before the first place, past the last, beyond
// any int) and announces each: the widget shows the nearest end, which
// `shown` reads back, and the adjustment is put back there.
inline void expect_values_outside_show_the_nearest_end(GtkAdjustment *adj, int first, int last,
                                                       const std::function<int()> &shown) {
  const struct {
    double value;
    int end;
  } cases[] = {{first - 50.0, first}, {-1e12, first}, {last + 500.0, last}, {1e12, last}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    gtk_adjustment_set_value(adj, (first + last) / 2);
    adj->value = c.value;
    gtk_adjustment_value_changed(adj);
    EXPECT_EQ(shown(), c.end);
    EXPECT_EQ(adj->value, c.end);
  }
}

}  // namespace vorla_test

#endif
