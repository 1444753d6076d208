// An icon list in a window on the test X server, with icons of images made
// in memory, and what the tests read of its selection.
#ifndef VORLA_ICON_LIST_FIXTURE_H
#define VORLA_ICON_LIST_FIXTURE_H

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "canvas-fixture.h"
#include "vorla-icon-list.h"
#include "vorlatypes.h"
#include "x-test.h"

namespace vorla_test {

// Square grey images of the sizes asked for, freed after the list.
class Images {
 public:
  ~Images() {
    for (GdkImlibImage *im : images_) gdk_imlib_destroy_image(im);
  }
  GdkImlibImage *make(int w, int h) {
    std::vector<guchar> rgb(3 * w * h, 0x80);
    GdkImlibImage *im = gdk_imlib_create_image_from_data(rgb.data(), nullptr, w, h);
    images_.push_back(im);
    return im;
  }

 private:
  std::vector<GdkImlibImage *> images_;
};

class ListWindow {
 public:
  // A w x h list of 48-pixel cells. Off screen unless the pointer must
  // reach it; then with room below it for the pointer to leave it. On the
  // screen given, else on the default one.
  explicit ListWindow(guint flags = 0, int w = 250, int h = 200, bool on_screen = false,
                      GdkScreen *screen = nullptr) {
    vorla_type_init();
    window_ = test_toplevel(on_screen, w, h, 40, 60, screen);
    widget_ = vorla_icon_list_new(48, nullptr, flags);
    gtk_widget_set_size_request(widget_, w, h);
    gtk_container_set_border_width(GTK_CONTAINER(window_), 2);
    gtk_container_add(GTK_CONTAINER(window_), widget_);
    show_and_wait(window_);
  }
  ~ListWindow() {
    gtk_widget_destroy(window_);
    process_events();
  }
  ListWindow(const ListWindow &) = delete;
  ListWindow &operator=(const ListWindow &) = delete;

  VorlaIconList *gil() const { return VORLA_ICON_LIST(widget_); }
  GtkWidget *widget() const { return widget_; }
  GtkWidget *window() const { return window_; }

  // Appends count icons of w x h images, captioned "icon <n>" or all with
  // the caption given.
  void add(int count, int w = 32, int h = 32, const char *text = nullptr) {
    for (int i = 0; i < count; ++i) {
      std::string caption = text ? text : "icon " + std::to_string(gil()->icons);
      vorla_icon_list_append_imlib(gil(), images_.make(w, h), caption.c_str());
    }
  }
  VorlaIconListIcon *icon(int i) const {
    return static_cast<VorlaIconListIcon *>(g_list_nth_data(gil()->icon_records, i));
  }
  // The captions of the icons selected, and the index of the first icon
  // with a caption.
  std::set<std::string> selected_captions() const {
    std::set<std::string> s;
    for (int i : selected()) s.insert(vorla_icon_text_item_get_text(icon(i)->caption));
    return s;
  }
  int index_of(const char *caption) const {
    for (int i = 0; i < gil()->icons; ++i)
      if (strcmp(vorla_icon_text_item_get_text(icon(i)->caption), caption) == 0) return i;
    return -1;
  }
  // The icons whose captions show them selected.
  std::set<int> selected() const {
    std::set<int> s;
    for (int i = 0; i < gil()->icons; ++i)
      if (icon(i)->caption->selected) s.insert(i);
    return s;
  }
  // The list's own record of the selection, in the order of selecting.
  std::vector<int> selection() const {
    std::vector<int> s;
    for (GList *l = gil()->selection; l; l = l->next) s.push_back(GPOINTER_TO_INT(l->data));
    return s;
  }
  // The centre of the icon's image in the drawing window's pixels, once
  // the canvas has updated its items' boxes.
  void image_centre(int i, double *x, double *y) {
    paint();
    VorlaCanvasItem *item = VORLA_CANVAS_ITEM(icon(i)->image);
    *x = (item->x1 + item->x2) / 2;
    *y = (item->y1 + item->y2) / 2;
  }
  void paint() {
    process_events();
    vorla_canvas_update_now(VORLA_CANVAS(widget_));
    process_events();
  }

 private:
  Images images_;
  GtkWidget *window_ = nullptr;
  GtkWidget *widget_ = nullptr;
};

}  // namespace vorla_test

#endif
