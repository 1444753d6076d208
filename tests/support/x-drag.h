// Drag and drop between top-level windows with the pointer the X server
// moves (XTEST), so GTK's whole drag protocol runs: a source that offers a
// URI list, a target that records the URI list it receives, and a drag
// from one widget to another that waits until the drop is over.
// Include it after x-pointer.h.
#ifndef VORLA_X_DRAG_H
#define VORLA_X_DRAG_H

#include <gtk/gtk.h>

#include <string>

#include "x-pointer.h"

namespace vorla_test {

inline const GtkTargetEntry *uri_target() {
  static const GtkTargetEntry target = {const_cast<gchar *>("text/uri-list"), 0, 0};
  return &target;
}

// A top-level window at (x, y) holding the widget, shown.
inline GtkWidget *window_at(GtkWidget *child, int x, int y) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_window_move(GTK_WINDOW(window), x, y);
  show_and_wait(window);
  return window;
}

// The middle of a widget in root-window coordinates.
inline void centre_of(GtkWidget *w, int *x, int *y) {
  gint ox = 0, oy = 0;
  gdk_window_get_origin(w->window, &ox, &oy);
  if (!gtk_widget_get_has_window(w)) ox += w->allocation.x, oy += w->allocation.y;
  *x = ox + w->allocation.width / 2;
  *y = oy + w->allocation.height / 2;
}

// Drags with button 1 from the middle of one widget to the middle of the
// other, and runs the main loop until done() holds or a few seconds pass.
template <typename Done>
bool drag_between(GtkWidget *from, GtkWidget *to, Done done) {
  int sx, sy, tx, ty;
  centre_of(from, &sx, &sy);
  centre_of(to, &tx, &ty);
  XTest().drag(sx, sy, tx, ty, 12);
  gint64 end = g_get_monotonic_time() + 3000000;
  while (g_get_monotonic_time() < end && !(done() && !gdk_pointer_is_grabbed())) {
    process_events();
    g_usleep(2000);
  }
  for (int i = 0; i < 5; ++i) process_events();
  return done();
}

// A window at (x, y) whose label can be dragged, offering a URI list.
class UriSource {
 public:
  UriSource(int x, int y) {
    widget_ = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(widget_), gtk_label_new("Drag these files"));
    gtk_drag_source_set(widget_, GDK_BUTTON1_MASK, uri_target(), 1, GDK_ACTION_COPY);
    g_signal_connect(widget_, "drag_data_get", G_CALLBACK(give), this);
    g_signal_connect(widget_, "drag_end", G_CALLBACK(ended), this);
    window_ = window_at(widget_, x, y);
  }
  ~UriSource() { gtk_widget_destroy(window_); }
  UriSource(const UriSource &) = delete;
  UriSource &operator=(const UriSource &) = delete;
  GtkWidget *widget() const { return widget_; }
  // Whether the target reported the last drop as done, not failed.
  bool succeeded() const { return succeeded_; }
  // Drags the list onto the widget; TRUE once the drag has ended.
  bool drag_to(GtkWidget *target, const std::string &uris) {
    uris_ = uris;
    ended_ = false;
    succeeded_ = false;
    return drag_between(widget_, target, [this] { return ended_; });
  }

 private:
  static void give(GtkWidget *, GdkDragContext *, GtkSelectionData *selection, guint, guint,
                   UriSource *self) {
    gtk_selection_data_set(selection, gdk_atom_intern("text/uri-list", FALSE), 8,
                           reinterpret_cast<const guchar *>(self->uris_.data()),
                           gint(self->uris_.size()));
  }
  static void ended(GtkWidget *, GdkDragContext *context, UriSource *self) {
    self->succeeded_ = gdk_drag_drop_succeeded(context);
    self->ended_ = true;
  }
  GtkWidget *widget_, *window_;
  std::string uris_;
  bool ended_ = false, succeeded_ = false;
};

// A window at (x, y) with a drop area that keeps the URI list dropped on
// it, as it came (its length included).
class UriTarget {
 public:
  UriTarget(int x, int y) {
    widget_ = gtk_event_box_new();
    gtk_widget_set_size_request(widget_, 120, 60);
    gtk_drag_dest_set(widget_, GTK_DEST_DEFAULT_ALL, uri_target(), 1, GDK_ACTION_COPY);
    g_signal_connect(widget_, "drag_data_received", G_CALLBACK(received), this);
    window_ = window_at(widget_, x, y);
  }
  ~UriTarget() { gtk_widget_destroy(window_); }
  UriTarget(const UriTarget &) = delete;
  UriTarget &operator=(const UriTarget &) = delete;
  GtkWidget *widget() const { return widget_; }
  // Drags from the widget onto the target; TRUE once data came.
  bool drag_from(GtkWidget *source) {
    drops_ = 0;
    return drag_between(source, widget_, [this] { return drops_ > 0; });
  }
  const std::string &data() const { return data_; }

 private:
  static void received(GtkWidget *, GdkDragContext *, gint, gint, GtkSelectionData *selection,
                       guint, guint, UriTarget *self) {
    const guchar *d = gtk_selection_data_get_data(selection);
    gint n = gtk_selection_data_get_length(selection);
    self->data_ = d && n > 0 ? std::string(reinterpret_cast<const char *>(d), n) : std::string();
    ++self->drops_;
  }
  GtkWidget *widget_, *window_;
  std::string data_;
  int drops_ = 0;
};

}  // namespace vorla_test

#endif
