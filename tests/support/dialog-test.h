// What the dialog tests share: the library started once per test program
// in a home of its own, events sent to real widgets, and a way to act on a
// dialog while vorla_dialog_run's loop is running.
#ifndef VORLA_DIALOG_TEST_H
#define VORLA_DIALOG_TEST_H

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "vorla-dialog.h"
#include "vorla-init.h"
#include "widget-test.h"

namespace vorla_test {

// Starts the library as an application does, with its preferences and
// stock registry, once; the home it starts in lives as long as the program.
class StartedLibrary : public ::testing::Environment {
 public:
  void SetUp() override {
    home_ = new ScratchHome;
    unsetenv("SESSION_MANAGER");
    char name[] = "vorla-dialog-test";
    char *argv[] = {name, nullptr};
    ASSERT_EQ(vorla_init("vorla-dialog-test", "1.0", 1, argv), 0);
  }
  void TearDown() override {
    delete home_;
    home_ = nullptr;
  }

 private:
  ScratchHome *home_ = nullptr;
};

inline ::testing::Environment *const started_library =
    ::testing::AddGlobalTestEnvironment(new StartedLibrary);

// A key pressed and released in the widget's window. GTK sends it with the
// pointer moved to the window's centre; the pointer is put back where it
// was, so that on a test server shared with other programs their windows
// under it are not entered or left because of the key.
inline void press_key(GtkWidget *widget, guint keyval, GdkModifierType mods = GdkModifierType(0)) {
  GdkDisplay *display = gtk_widget_get_display(widget);
  GdkScreen *screen = nullptr;
  gint x = 0, y = 0;
  gdk_display_get_pointer(display, &screen, &x, &y, nullptr);
  const bool sent = gtk_test_widget_send_key(widget, keyval, mods);
  gdk_display_warp_pointer(display, screen, x, y);
  gdk_display_sync(display);
  ASSERT_TRUE(sent);
  process_events();
}

// Button 1 pressed and released in the middle of a button. The pointer is
// moved there first, so the button sees it enter as it would with a user.
inline void click(GtkWidget *button) {
  ASSERT_TRUE(GTK_IS_BUTTON(button));
  GdkWindow *window = GTK_BUTTON(button)->event_window;
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(gdk_test_simulate_button(window, -1, -1, 1, GdkModifierType(0), GDK_BUTTON_PRESS));
  process_events();
  ASSERT_TRUE(gdk_test_simulate_button(window, -1, -1, 1, GdkModifierType(0), GDK_BUTTON_RELEASE));
  process_events();
}

inline std::vector<GtkWidget *> children(GtkWidget *container) {
  std::vector<GtkWidget *> out;
  GList *kids = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList *l = kids; l; l = l->next) out.push_back(GTK_WIDGET(l->data));
  g_list_free(kids);
  return out;
}

inline GtkWidget *nth_button(GtkWidget *dialog, int n) {
  GList *l = g_list_nth(VORLA_DIALOG(dialog)->buttons, n);
  return l ? GTK_WIDGET(l->data) : nullptr;
}

// The dialog drawn off the screen down to its button row, for pictures of
// what the dialog shows: whether the pointer or the focus is on a button
// depends on the other tests' windows. Caller unrefs.
inline GdkPixbuf *snapshot_above_buttons(GtkWidget *dialog) {
  GdkPixbuf *whole = snapshot(dialog);
  if (!whole) return nullptr;
  int rows = VORLA_DIALOG(dialog)->action_area->allocation.y;
  GdkPixbuf *part = gdk_pixbuf_new_subpixbuf(whole, 0, 0, gdk_pixbuf_get_width(whole), rows);
  GdkPixbuf *copy = gdk_pixbuf_copy(part);
  g_object_unref(part);
  g_object_unref(whole);
  return copy;
}

inline bool is_drawn(GtkWidget *w) {
  return gtk_widget_get_mapped(w) && w->window && gdk_window_is_viewable(w->window);
}

// Runs the action once the window is on show, from inside whatever main
// loop is running then (vorla_dialog_run's, say). A window that never
// shows is destroyed after a few seconds, so a failing test cannot hang.
class WhenShown {
 public:
  WhenShown(GtkWidget *window, std::function<void()> action)
      : window_(window), action_(std::move(action)) {
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer *>(&window_));
    poll_ = g_timeout_add(10, poll, this);
  }
  ~WhenShown() {
    if (poll_) g_source_remove(poll_);
    if (window_)
      g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer *>(&window_));
  }
  WhenShown(const WhenShown &) = delete;
  WhenShown &operator=(const WhenShown &) = delete;
  bool ran() const { return ran_; }

 private:
  static gboolean poll(gpointer p) {
    auto *self = static_cast<WhenShown *>(p);
    if (!self->window_) {
      self->poll_ = 0;
      return FALSE;
    }
    if (is_drawn(self->window_)) {
      self->poll_ = 0;
      self->ran_ = true;
      self->action_();
      return FALSE;
    }
    if (++self->tries_ > 500) {
      self->poll_ = 0;
      gtk_widget_destroy(self->window_);
      return FALSE;
    }
    return TRUE;
  }
  GtkWidget *window_;
  std::function<void()> action_;
  guint poll_ = 0;
  int tries_ = 0;
  bool ran_ = false;
};

// The first top-level window on show with this title, or NULL.
inline GtkWidget *toplevel_titled(const char *title) {
  GList *all = gtk_window_list_toplevels();
  GtkWidget *found = nullptr;
  for (GList *l = all; l && !found; l = l->next) {
    const char *t = gtk_window_get_title(GTK_WINDOW(l->data));
    if (t && strcmp(t, title) == 0 && GTK_WIDGET_VISIBLE(l->data)) found = GTK_WIDGET(l->data);
  }
  g_list_free(all);
  return found;
}

// Waits until the window is mapped and viewable.
inline bool wait_drawn(GtkWidget *w) {
  return run_until([](void *p) { return is_drawn(static_cast<GtkWidget *>(p)); }, w);
}

// Runs the action on the top-level window titled title once it is on
// show, from inside whatever main loop runs then (a dialog's own, say). A dialog still open after
// ten seconds is closed and the test fails, so a broken test cannot hang.
class OnShow {
 public:
  OnShow(const char *title, std::function<void(GtkWidget *)> action)
      : title_(title), action_(std::move(action)) {
    poll_ = g_timeout_add(20, poll, this);
  }
  ~OnShow() {
    if (poll_) g_source_remove(poll_);
  }
  OnShow(const OnShow &) = delete;
  OnShow &operator=(const OnShow &) = delete;
  bool ran() const { return ran_; }

 private:
  static gboolean poll(gpointer p) {
    auto *self = static_cast<OnShow *>(p);
    GtkWidget *w = vorla_test::toplevel_titled(self->title_.c_str());
    if (self->ran_) {
      if (!w) return TRUE;
      if (++self->waited_ < 500) return TRUE;
      ADD_FAILURE() << "the dialog " << self->title_ << " did not end";
      gtk_widget_destroy(w);
      self->poll_ = 0;
      return FALSE;
    }
    if (!w || !vorla_test::is_drawn(w)) return TRUE;
    self->ran_ = true;
    self->action_(w);
    return TRUE;
  }
  std::string title_;
  std::function<void(GtkWidget *)> action_;
  guint poll_ = 0;
  bool ran_ = false;
  int waited_ = 0;
};

}  // namespace vorla_test

#endif
