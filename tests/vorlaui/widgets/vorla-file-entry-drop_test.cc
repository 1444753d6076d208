// Files dragged onto the file entry from another window: the pointer is
// moved by the X server (XTEST), so the drag runs GTK's whole drag and
// drop protocol between two top-level windows.

#include <gtest/gtest.h>

#include <string>

#include "vorla-file-entry.h"
#include "widget-test.h"
#include "x-pointer.h"

using vorla_test::process_events;

namespace {

const GtkTargetEntry kUriTarget[] = {{const_cast<gchar *>("text/uri-list"), 0, 0}};

// A window at (x, y) holding the widget; destroyed with the fixture.
GtkWidget *window_at(GtkWidget *child, int x, int y) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_window_move(GTK_WINDOW(window), x, y);
  vorla_test::show_and_wait(window);
  return window;
}

void centre_of(GtkWidget *w, int *x, int *y) {
  gint ox = 0, oy = 0;
  gdk_window_get_origin(w->window, &ox, &oy);
  if (!gtk_widget_get_has_window(w)) ox += w->allocation.x, oy += w->allocation.y;
  *x = ox + w->allocation.width / 2;
  *y = oy + w->allocation.height / 2;
}

class FileDropTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    fentry_ = VORLA_FILE_ENTRY(vorla_file_entry_new(nullptr, nullptr));
    target_window_ = window_at(GTK_WIDGET(fentry_), 500, 300);
    source_ = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(source_), gtk_label_new("Drag these files"));
    gtk_drag_source_set(source_, GDK_BUTTON1_MASK, kUriTarget, 1, GDK_ACTION_COPY);
    g_signal_connect(source_, "drag_data_get", G_CALLBACK(give_uris), &uris_);
    source_window_ = window_at(source_, 100, 100);
  }
  void TearDown() override {
    gtk_widget_destroy(source_window_);
    gtk_widget_destroy(target_window_);
    process_events();
    WidgetTest::TearDown();
  }
  static void give_uris(GtkWidget *, GdkDragContext *, GtkSelectionData *selection, guint, guint,
                        std::string *uris) {
    gtk_selection_data_set(selection, gdk_atom_intern("text/uri-list", FALSE), 8,
                           reinterpret_cast<const guchar *>(uris->data()), gint(uris->size()));
  }
  // Drags the source onto the entry's text field and waits for the drop
  // to be over.
  void drag_to_entry(const std::string &uris) {
    uris_ = uris;
    g_signal_connect(vorla_file_entry_gtk_entry(fentry_), "drag_drop",
                     G_CALLBACK(+[](GtkWidget *, GdkDragContext *, gint, gint, guint, int *n) {
                       ++*n;
                       return FALSE;
                     }),
                     &drops_);
    int sx, sy, tx, ty;
    centre_of(source_, &sx, &sy);
    centre_of(vorla_file_entry_gtk_entry(fentry_), &tx, &ty);
    vorla_test::XTest().drag(sx, sy, tx, ty, 12);
    gint64 end = g_get_monotonic_time() + 3000000;
    while (g_get_monotonic_time() < end && !drag_over()) {
      process_events();
      g_usleep(2000);
    }
    for (int i = 0; i < 5; ++i) process_events();
  }
  bool drag_over() const { return drops_ > 0 && !gtk_drag_get_source_widget_is_busy(); }
  std::string text() const {
    return gtk_entry_get_text(GTK_ENTRY(vorla_file_entry_gtk_entry(fentry_)));
  }
  static bool gtk_drag_get_source_widget_is_busy() { return gdk_pointer_is_grabbed(); }

  VorlaFileEntry *fentry_ = nullptr;
  GtkWidget *source_ = nullptr, *source_window_ = nullptr, *target_window_ = nullptr;
  std::string uris_;
  int drops_ = 0;
};

TEST_F(FileDropTest, DroppedFilesPutTheFirstNameInTheEntry) {
  gtk_entry_set_text(GTK_ENTRY(vorla_file_entry_gtk_entry(fentry_)), "before");
  drag_to_entry("file:///tmp/first%20file.txt\r\nfile:///tmp/second\r\n");
  EXPECT_EQ(drops_, 1);
  EXPECT_EQ(text(), "/tmp/first file.txt");
}

TEST_F(FileDropTest, ADropWithoutLocalFilesChangesNothing) {
  gtk_entry_set_text(GTK_ENTRY(vorla_file_entry_gtk_entry(fentry_)), "before");
  drag_to_entry("http://example.invalid/page.html\r\n");
  EXPECT_EQ(drops_, 1);
  EXPECT_EQ(text(), "before");
}

}  // namespace
