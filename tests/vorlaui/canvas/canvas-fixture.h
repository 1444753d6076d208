// A canvas in a window on the test X server, and pixel reads of it.
#ifndef VORLA_CANVAS_FIXTURE_H
#define VORLA_CANVAS_FIXTURE_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "vorla-canvas.h"
#include "vorlatypes.h"
#include "x-test.h"

namespace vorla_test {

// A toplevel for a w x h widget: off screen, or on screen at the bottom
// right, the given distances away from the screen's edges (away from where
// toplevels appear by default).
// On another screen than the default one the toplevel is on screen: GTK's
// off-screen windows fail there.
inline GtkWidget *test_toplevel(bool on_screen, int w, int h, int right = 20, int bottom = 20,
                                GdkScreen *screen = nullptr) {
  if (!screen) screen = gdk_screen_get_default();
  if (!on_screen && screen == gdk_screen_get_default()) return gtk_offscreen_window_new();
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_screen(GTK_WINDOW(window), screen);
  gtk_window_move(GTK_WINDOW(window), gdk_screen_get_width(screen) - w - right,
                  gdk_screen_get_height(screen) - h - bottom);
  return window;
}

class CanvasWindow {
 public:
  // A w x h canvas whose scroll region is (0, 0) to (w, h).
  // Off screen by default, so that windows of tests running beside it
  // never cover what is read back; on screen where the pointer must reach
  // it, placed away from where toplevels appear by default.
  // The window goes on the screen given, else on the default one.
  explicit CanvasWindow(bool antialiased, int w = 300, int h = 200, bool on_screen = false,
                        GdkScreen *screen = nullptr) {
    vorla_type_init();
    window_ = test_toplevel(on_screen, w, h, 20, 20, screen);
    widget_ = antialiased ? vorla_canvas_new_aa() : vorla_canvas_new();
    gtk_widget_set_size_request(widget_, w, h);
    // A border leaves the toplevel something of its own to expose, which
    // show_and_wait waits for.
    gtk_container_set_border_width(GTK_CONTAINER(window_), 2);
    gtk_container_add(GTK_CONTAINER(window_), widget_);
    vorla_canvas_set_scroll_region(canvas(), 0, 0, w, h);
    show_and_wait(window_);
    paint();
  }
  ~CanvasWindow() {
    if (pixbuf_) g_object_unref(pixbuf_);
    gtk_widget_destroy(window_);
    process_events();
  }
  CanvasWindow(const CanvasWindow &) = delete;
  CanvasWindow &operator=(const CanvasWindow &) = delete;

  VorlaCanvas *canvas() const { return VORLA_CANVAS(widget_); }
  GtkWidget *widget() const { return widget_; }
  GtkWidget *window() const { return window_; }
  VorlaCanvasGroup *root() const { return vorla_canvas_root(canvas()); }
  GdkWindow *bin() const { return GTK_LAYOUT(widget_)->bin_window; }

  // Runs the pending update and repaint now and reads the window back.
  void paint() {
    process_events();
    vorla_canvas_update_now(canvas());
    gdk_flush();
    if (pixbuf_) g_object_unref(pixbuf_);
    pixbuf_ = grab(widget_);
  }
  // 0xRRGGBB of a window pixel of the last paint.
  guint32 at(int x, int y) const {
    const guchar *p = gdk_pixbuf_get_pixels(pixbuf_) + y * gdk_pixbuf_get_rowstride(pixbuf_) +
                      x * gdk_pixbuf_get_n_channels(pixbuf_);
    return (guint32(p[0]) << 16) | (guint32(p[1]) << 8) | p[2];
  }
  guint32 background() const {
    const GdkColor &c = widget_->style->bg[GTK_STATE_NORMAL];
    return (guint32(c.red >> 8) << 16) | (guint32(c.green >> 8) << 8) | (c.blue >> 8);
  }
  GdkPixbuf *pixbuf() const { return pixbuf_; }

 private:
  GtkWidget *window_ = nullptr;
  GtkWidget *widget_ = nullptr;
  GdkPixbuf *pixbuf_ = nullptr;
};

// The item's own distance from the item-space point (its point slot);
// the item must report itself as hit.
inline double distance(VorlaCanvasItem *item, double x, double y) {
  VorlaCanvasItem *hit = nullptr;
  double d = VORLA_CANVAS_ITEM_GET_CLASS(item)->point(item, x, y, 0, 0, &hit);
  EXPECT_EQ(hit, item);
  return d;
}

}  // namespace vorla_test

#endif
