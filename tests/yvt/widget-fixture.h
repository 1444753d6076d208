// A terminal widget in a window on the test X server, with helpers to
// read its screen, to catch what it sends to its child in a real pipe,
// and to wait for its child.
#ifndef YVT_TEST_WIDGET_FIXTURE_H
#define YVT_TEST_WIDGET_FIXTURE_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "screen-text.h"
#include "widget-helpers.h"
#include "x-test.h"
#include "yvt-subshell.h"
#include "yvt-term.h"

namespace yvt_test {

class TermWindow {
 public:
  // On the screen given, else on the default one.
  explicit TermWindow(GtkWidget *term = yvt_term_new(), GdkScreen *screen = nullptr)
      : term_widget_(term) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (screen != nullptr) gtk_window_set_screen(GTK_WINDOW(window_), screen);
    gtk_container_add(GTK_CONTAINER(window_), term_widget_);
    gtk_signal_connect(GTK_OBJECT(term_widget_), "child_died", GTK_SIGNAL_FUNC(count_death),
                       &deaths_);
    vorla_test::show_and_wait(window_);
  }
  ~TermWindow() {
    stop_capture();
    if (window_ != nullptr) gtk_widget_destroy(window_);
    vorla_test::process_events();
  }
  TermWindow(const TermWindow &) = delete;
  TermWindow &operator=(const TermWindow &) = delete;

  YvtTerm *term() { return YVT_TERM(term_widget_); }
  GtkWidget *widget() { return term_widget_; }
  GtkWidget *window() { return window_; }
  VtTerminalState *vt() { return &term()->vx->vt; }
  int deaths() const { return deaths_; }

  // Destroys the window (and the terminal) now.
  void destroy() {
    stop_capture();
    gtk_widget_destroy(window_);
    window_ = nullptr;
  }
  // The window was destroyed by someone else (a handler of the terminal).
  void forget_window() { window_ = nullptr; }

  void feed(const std::string &text) {
    yvt_term_feed(term(), text.data(), static_cast<int>(text.size()));
  }
  std::string row(int r) { return line_text(vt_list_index(&vt()->lines, r)); }
  // A row as tmux shows it: the line-drawing glyphs (cells 1-31) as the
  // letters that chose them, trailing blanks trimmed. Glyph 9 shares its
  // code with the cells a tab marks: with tabs, they are blanks.
  std::string tmux_row(int r, bool tabs = false) {
    VtScreenLine *l = vt_list_index(&vt()->lines, r);
    std::string out;
    for (int x = 0; x < l->width; x++) {
      unsigned int c = l->cells[x] & 0xFF;
      out += static_cast<char>(c == 0 || (c == 9 && tabs) ? ' ' : c <= 31 ? c + 95 : c);
    }
    size_t end = out.find_last_not_of(' ');
    out.resize(end == std::string::npos ? 0 : end + 1);
    return out;
  }
  VtCell cell(int x, int y) { return vt_list_index(&vt()->lines, y)->cells[x]; }

  // Starts the child on the pty; in the child, runs the shell command.
  int run(const std::string &command) {
    int pid = yvt_term_forkpty(term(), 0);
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    return pid;
  }
  // Runs the main loop until the child died (or the time runs out).
  bool wait_for_death(int count = 1, int timeout_ms = 10000) {
    struct Wait {
      TermWindow *w;
      int count;
    } wait = {this, count};
    return vorla_test::run_until(
        [](void *d) {
          auto *w = static_cast<Wait *>(d);
          return w->w->deaths_ >= w->count;
        },
        &wait, timeout_ms);
  }
  // Runs the main loop until a row holds the text.
  bool wait_for_text(int r, const std::string &text, int timeout_ms = 10000) {
    struct Wait {
      TermWindow *w;
      int r;
      const std::string *text;
    } wait = {this, r, &text};
    return vorla_test::run_until(
        [](void *d) {
          auto *w = static_cast<Wait *>(d);
          return w->w->row(w->r).find(*w->text) != std::string::npos;
        },
        &wait, timeout_ms);
  }

  // What the widget writes to its child goes into a pipe instead.
  void capture() {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    read_fd_ = fds[0];
    vt()->key_fd = fds[1];
  }
  std::string sent() {
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(read_fd_, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }
  // Waits until something was sent.
  std::string sent_within(int timeout_ms) {
    std::string out;
    gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    while (out.empty() && g_get_monotonic_time() < end) {
      vorla_test::process_events();
      out = sent();
      if (out.empty()) g_usleep(2000);
    }
    return out;
  }

  // A key press as the X server would deliver it.
  gboolean key(guint keyval, guint state = 0) {
    GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(window_->window));
    event->key.keyval = keyval;
    event->key.state = state;
    event->key.time = GDK_CURRENT_TIME;
    gboolean handled = gtk_widget_event(term_widget_, event);
    gdk_event_free(event);
    return handled;
  }

  // The text window's pixels, drawn into a pixmap of their own (windows
  // of other tests on the server cannot spoil them). Caller unrefs.
  GdkPixbuf *grab_text() {
    GdkPixbuf *all = vorla_test::snapshot(term_widget_);
    if (all == nullptr) return nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    gdk_window_get_position(term()->term_window, &x, &y);
    gdk_drawable_get_size(term()->term_window, &w, &h);
    GdkPixbuf *text = gdk_pixbuf_new_subpixbuf(all, x, y, w, h);
    GdkPixbuf *copy = gdk_pixbuf_copy(text);
    g_object_unref(text);
    g_object_unref(all);
    return copy;
  }

 private:
  static void count_death(GtkWidget *, gpointer data) { ++*static_cast<int *>(data); }
  void stop_capture() {
    if (read_fd_ >= 0) {
      close(read_fd_);
      read_fd_ = -1;
      close(vt()->key_fd);
      vt()->key_fd = vt()->child_fd;
    }
  }

  GtkWidget *term_widget_;
  GtkWidget *window_ = nullptr;
  int deaths_ = 0;
  int read_fd_ = -1;
};

// The colour of a pixel as 0xRRGGBB.
inline guint32 pixel_at(GdkPixbuf *pb, int x, int y) {
  const guchar *p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                    x * gdk_pixbuf_get_n_channels(pb);
  return (guint32(p[0]) << 16) | (guint32(p[1]) << 8) | p[2];
}

// How many pixels of a cell have the colour.
inline int count_in_cell(GdkPixbuf *pb, YvtTerm *term, int col, int row, guint32 rgb) {
  int n = 0;
  for (int y = row * term->charheight; y < (row + 1) * term->charheight; y++)
    for (int x = col * term->charwidth; x < (col + 1) * term->charwidth; x++)
      n += pixel_at(pb, x, y) == rgb;
  return n;
}

}  // namespace yvt_test

#endif
