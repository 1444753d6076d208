// The icon entry on the pointer test server: the preview button, files
// dropped on it and dragged from it between top-level windows, its file
// selector's preview, and its history.

#include "vorla-icon-entry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dialog-test.h"
#include "image-files.h"
#include "vorla-icon-list.h"
#include "vorla-icon-sel.h"
#include "vorla-pixmap.h"
#include "vorla-uri-list.h"
#include "x-drag.h"
#include "x-pointer.h"

using vorla_test::process_events;

namespace {

class IconEntryTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    dir_ = home_.path() + "/icons";
    g_mkdir_with_parents(dir_.c_str(), 0755);
    ASSERT_TRUE(vorla_test::write_png(dir_ + "/wide.png", 96, 32));
    ASSERT_TRUE(vorla_test::write_png(dir_ + "/small.png", 20, 30));
    ASSERT_TRUE(vorla_test::write_png(dir_ + "/a b#c.png", 40, 40));
    vorla_test::write_file(dir_ + "/readme.txt", "no image");
  }
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    process_events();
    WidgetTest::TearDown();
  }
  VorlaIconEntry *make(const char *history = nullptr) {
    ientry_ = VORLA_ICON_ENTRY(vorla_icon_entry_new(history, "Choose an icon"));
    window_ = vorla_test::window_at(GTK_WIDGET(ientry_), 500, 300);
    return ientry_;
  }
  GtkWidget *child() { return GTK_BIN(ientry_->pickbutton)->child; }
  std::string text() { return gtk_entry_get_text(GTK_ENTRY(vorla_icon_entry_gtk_entry(ientry_))); }

  std::string dir_;
  VorlaIconEntry *ientry_ = nullptr;
  GtkWidget *window_ = nullptr;
};

TEST_F(IconEntryTest, StartsWithNoIcon) {
  make();
  ASSERT_TRUE(GTK_IS_LABEL(child()));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(child())), "No Icon");
  gint w = 0, h = 0;
  gtk_widget_get_size_request(ientry_->pickbutton, &w, &h);
  EXPECT_EQ(w, 60);
  EXPECT_EQ(h, 60);
  EXPECT_EQ(ientry_->fentry->parent, nullptr);  // shown only in the pick dialog
  EXPECT_STREQ(VORLA_FILE_ENTRY(ientry_->fentry)->browse_dialog_title, "Choose an icon");
  EXPECT_TRUE(VORLA_FILE_ENTRY(ientry_->fentry)->is_modal);
}

TEST_F(IconEntryTest, IconsAreScaledToFitTheButton) {
  make();
  const struct {
    const char *file;
    int w, h;
  } rows[] = {{"wide.png", 48, 16}, {"small.png", 20, 30}};
  for (const auto &r : rows) {
    vorla_icon_entry_set_icon(ientry_, (dir_ + "/" + r.file).c_str());
    ASSERT_TRUE(VORLA_IS_PIXMAP(child())) << r.file;
    GtkRequisition size = vorla_test::size_of(child());
    EXPECT_EQ(size.width, r.w) << r.file;
    EXPECT_EQ(size.height, r.h) << r.file;
  }
  gchar *name = vorla_icon_entry_get_filename(ientry_);
  EXPECT_EQ(name, dir_ + "/small.png");
  g_free(name);
}

TEST_F(IconEntryTest, NoIconGivesNoFileName) {
  make();
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/wide.png").c_str());
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/readme.txt").c_str());
  ASSERT_TRUE(GTK_IS_LABEL(child()));
  EXPECT_EQ(vorla_icon_entry_get_filename(ientry_), nullptr);  // the text names a file
  vorla_icon_entry_set_icon(ientry_, nullptr);
  EXPECT_EQ(text(), "");
  EXPECT_TRUE(GTK_IS_LABEL(child()));
}

// A link to a named pipe that nobody writes is no icon, and looking at it
// does not block; a link to an image is the image. The alarm ends a test
// that hangs.
TEST_F(IconEntryTest, ALinkToAPipeIsNoIconAndDoesNotBlock) {
  ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink((dir_ + "/pipe").c_str(), (dir_ + "/pipe.png").c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "/wide.png").c_str(), (dir_ + "/link.png").c_str()), 0);
  make();
  alarm(10);
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/link.png").c_str());
  EXPECT_TRUE(VORLA_IS_PIXMAP(child()));
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/pipe.png").c_str());
  alarm(0);
  EXPECT_TRUE(GTK_IS_LABEL(child()));
}

// An icon whose file name is kept in Latin-1 (G_FILENAME_ENCODING) shows
// its name in UTF-8 and is still found through it.
TEST_F(IconEntryTest, AFileNameInItsOwnEncodingShowsAsUtf8) {
  const std::string latin = dir_ + "/caf\xe9.png";
  ASSERT_TRUE(vorla_test::write_png(latin, 20, 30));
  vorla_test::ScopedEnv latin1_names("G_FILENAME_ENCODING", "ISO-8859-1");
  make();
  vorla_icon_entry_set_icon(ientry_, latin.c_str());
  EXPECT_EQ(text(), dir_ + "/caf\xc3\xa9.png");
  EXPECT_TRUE(VORLA_IS_PIXMAP(child()));
  gchar *name = vorla_icon_entry_get_filename(ientry_);
  EXPECT_STREQ(name, latin.c_str());
  g_free(name);
}

TEST_F(IconEntryTest, EnterInTheTextShowsTheIcon) {
  make();
  gtk_entry_set_text(GTK_ENTRY(vorla_icon_entry_gtk_entry(ientry_)), (dir_ + "/wide.png").c_str());
  EXPECT_TRUE(GTK_IS_LABEL(child()));
  gtk_widget_activate(vorla_icon_entry_gtk_entry(ientry_));
  EXPECT_TRUE(VORLA_IS_PIXMAP(child()));
}

TEST_F(IconEntryTest, AFileDroppedOnTheButtonIsTheIcon) {
  make();
  vorla_test::UriSource source(100, 100);
  gchar *uri = g_filename_to_uri((dir_ + "/wide.png").c_str(), nullptr, nullptr);
  // The first local file of the list is taken.
  ASSERT_TRUE(source.drag_to(ientry_->pickbutton, "http://example.invalid/x.png\r\n" +
                                                      std::string(uri) + "\r\n" +
                                                      "file:///elsewhere.png\r\n"));
  g_free(uri);
  EXPECT_EQ(text(), dir_ + "/wide.png");
  EXPECT_TRUE(VORLA_IS_PIXMAP(child()));
  EXPECT_TRUE(source.succeeded());
  // A list without local files leaves the icon and fails the drop.
  ASSERT_TRUE(source.drag_to(ientry_->pickbutton, "http://example.invalid/y.png\r\n"));
  EXPECT_EQ(text(), dir_ + "/wide.png");
  EXPECT_FALSE(source.succeeded());
}

TEST_F(IconEntryTest, TheButtonDragsTheIconsUri) {
  make();
  std::string file = dir_ + "/a b#c.png";
  vorla_icon_entry_set_icon(ientry_, file.c_str());
  vorla_test::UriTarget target(100, 100);
  ASSERT_TRUE(target.drag_from(ientry_->pickbutton));
  gchar *uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  EXPECT_EQ(target.data(), std::string(uri) + "\r\n" + std::string(1, '\0'));
  g_free(uri);
  GList *names = vorla_uri_list_extract_filenames(target.data().c_str());
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(static_cast<const char *>(names->data), file);
  vorla_uri_list_free_strings(names);
}

TEST_F(IconEntryTest, TheFileSelectorGetsAPreview) {
  make();
  auto *fentry = VORLA_FILE_ENTRY(ientry_->fentry);
  gtk_signal_emit_by_name(GTK_OBJECT(fentry), "browse_clicked");
  ASSERT_NE(fentry->fsw, nullptr);
  GtkFileSelection *fs = GTK_FILE_SELECTION(fentry->fsw);
  auto *frame = static_cast<GtkWidget *>(gtk_object_get_data(GTK_OBJECT(fs->file_list), "frame"));
  ASSERT_NE(frame, nullptr);
  gtk_file_selection_set_filename(fs, (dir_ + "/wide.png").c_str());
  process_events();
  ASSERT_TRUE(GTK_BIN(frame)->child && VORLA_IS_PIXMAP(GTK_BIN(frame)->child));
  EXPECT_EQ(vorla_test::size_of(GTK_BIN(frame)->child).width, 96);  // fits 100 already
}

TEST_F(IconEntryTest, AHistoryIdBringsBackEarlierEntries) {
  make("icons");
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/wide.png").c_str());
  gtk_widget_activate(vorla_icon_entry_gtk_entry(ientry_));
  gtk_widget_destroy(window_);
  window_ = nullptr;
  process_events();
  make("icons");
  VorlaEntry *gentry = VORLA_ENTRY(vorla_icon_entry_vorla_entry(ientry_));
  EXPECT_EQ(g_list_length(gentry->items), 1u);
}

// An application may hold an icon entry past its destroy, which took the
// button and the file entry with it: what it calls on the entry then
// gives nothing, changes nothing and reads no freed memory.
TEST_F(IconEntryTest, ADestroyedEntryStillHeldGivesNothing) {
  make();
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/wide.png").c_str());
  vorla_test::close_window_keeping(&window_, ientry_);
  vorla_test::LogCapture log;
  EXPECT_EQ(vorla_icon_entry_get_filename(ientry_), nullptr);
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/small.png").c_str());
  vorla_icon_entry_set_pixmap_subdir(ientry_, nullptr);
  EXPECT_EQ(vorla_icon_entry_vorla_file_entry(ientry_), nullptr);
  EXPECT_EQ(vorla_icon_entry_vorla_entry(ientry_), nullptr);
  EXPECT_EQ(vorla_icon_entry_gtk_entry(ientry_), nullptr);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  g_object_unref(ientry_);
}

// --- The pick dialog ------------------------------------------------------

class PickDialogTest : public IconEntryTest {
 protected:
  void SetUp() override {
    IconEntryTest::SetUp();
    other_ = home_.path() + "/other";
    g_mkdir_with_parents(other_.c_str(), 0755);
    ASSERT_TRUE(vorla_test::write_png(other_ + "/elsewhere.png", 16, 16));
    make();
  }
  // Clicks the button and waits for the dialog.
  void pick() {
    vorla_test::click(ientry_->pickbutton);
    ASSERT_NE(ientry_->pick_dialog, nullptr);
    ASSERT_TRUE(vorla_test::wait_drawn(ientry_->pick_dialog));
  }
  VorlaIconSelection *selection() {
    return static_cast<VorlaIconSelection *>(gtk_object_get_user_data(GTK_OBJECT(ientry_)));
  }
  VorlaIconList *icons() { return VORLA_ICON_LIST(selection()->gil); }
  // The index of the icon of the file in the icon list.
  int icon_of(const std::string &file) {
    for (int i = 0; i < icons()->icons; ++i)
      if (static_cast<const char *>(vorla_icon_list_get_icon_data(icons(), i)) == file) return i;
    return -1;
  }
  std::string other_;
};

TEST_F(PickDialogTest, TheDialogShowsTheImagesOfTheIconsDirectory) {
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/small.png").c_str());
  pick();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(ientry_->pick_dialog)), "Choose an icon");
  EXPECT_EQ(std::string(ientry_->pick_dialog_dir), dir_);
  ASSERT_NE(selection(), nullptr);
  EXPECT_EQ(icons()->icons, 3);  // the three images, not the text file
  EXPECT_EQ(gtk_widget_get_toplevel(ientry_->fentry), ientry_->pick_dialog);
  // The icon on show is the one selected.
  ASSERT_NE(icons()->selection, nullptr);
  EXPECT_EQ(GPOINTER_TO_INT(icons()->selection->data), icon_of(dir_ + "/small.png"));
}

// A title an application gives in its own encoding reaches the window
// manager as UTF-8, the one encoding GTK 2 takes.
TEST_F(PickDialogTest, ATitleInAnotherEncodingIsShownAsUtf8) {
  vorla_file_entry_set_title(VORLA_FILE_ENTRY(ientry_->fentry), "Ic\xf4ne \xe0 choisir");
  pick();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(ientry_->pick_dialog)),
               "Ic\xc3\xb4ne \xc3\xa0 choisir");
}

TEST_F(PickDialogTest, OkTakesTheSelectedIcon) {
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/small.png").c_str());
  pick();
  vorla_icon_list_select_icon(icons(), icon_of(dir_ + "/wide.png"));
  EXPECT_EQ(text(), dir_ + "/wide.png");              // the text follows the selection
  EXPECT_EQ(vorla_test::size_of(child()).width, 20);  // the preview waits for OK
  vorla_test::click(vorla_test::nth_button(ientry_->pick_dialog, 0));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(ientry_->pick_dialog));
  EXPECT_EQ(vorla_test::size_of(child()).width, 48);
  gchar *name = vorla_icon_entry_get_filename(ientry_);
  EXPECT_EQ(name, dir_ + "/wide.png");
  g_free(name);
}

TEST_F(PickDialogTest, ADoubleClickTakesTheIconAndCloses) {
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/small.png").c_str());
  pick();
  // The list's own handling of a double click on the icon.
  vorla_icon_list_unselect_all(icons(), nullptr, nullptr);
  GdkEvent *event = gdk_event_new(GDK_2BUTTON_PRESS);
  event->button.button = 1;
  g_signal_emit_by_name(icons(), "select_icon", icon_of(dir_ + "/wide.png"), event);
  gdk_event_free(event);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(ientry_->pick_dialog));
  EXPECT_TRUE(VORLA_IS_PIXMAP(child()));
  EXPECT_EQ(text(), dir_ + "/wide.png");
}

TEST_F(PickDialogTest, CancelKeepsTheIcon) {
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/small.png").c_str());
  pick();
  vorla_test::click(vorla_test::nth_button(ientry_->pick_dialog, 1));
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(ientry_->pick_dialog));
  gchar *name = vorla_icon_entry_get_filename(ientry_);
  EXPECT_EQ(name, dir_ + "/small.png");
  g_free(name);
}

// Closes the window as the window manager does for the user.
void close_by_window_manager(GtkWidget *window) {
  ASSERT_TRUE(vorla_test::send_window_manager_close(window->window));
  vorla_test::run_until([](void *w) { return !GTK_WIDGET_VISIBLE(static_cast<GtkWidget *>(w)); },
                        window, 2000);
}

// An icon clicked in the dialog shows in its text at once; going back on
// the dialog in any way puts the icon the entry had back into the text,
// so that the entry names the icon its button shows.
TEST_F(PickDialogTest, GoingBackOnTheDialogKeepsTheIconsName) {
  struct Case {
    const char *way;
    void (*go_back)(GtkWidget *dialog);
  } cases[] = {
      {"Cancel", [](GtkWidget *d) { vorla_test::click(vorla_test::nth_button(d, 1)); }},
      {"Escape", [](GtkWidget *d) { vorla_test::press_key(d, GDK_Escape); }},
      {"window manager", close_by_window_manager},
  };
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/small.png").c_str());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.way);
    pick();
    vorla_icon_list_select_icon(icons(), icon_of(dir_ + "/wide.png"));
    ASSERT_EQ(text(), dir_ + "/wide.png");
    c.go_back(ientry_->pick_dialog);
    ASSERT_NE(ientry_->pick_dialog, nullptr);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(ientry_->pick_dialog));
    EXPECT_EQ(text(), dir_ + "/small.png");
    gchar *name = vorla_icon_entry_get_filename(ientry_);
    EXPECT_EQ(name, dir_ + "/small.png");
    g_free(name);
    EXPECT_EQ(vorla_test::size_of(child()).width, 20);
  }
  // What the dialog takes afterwards is kept.
  pick();
  vorla_icon_list_select_icon(icons(), icon_of(dir_ + "/wide.png"));
  vorla_test::click(vorla_test::nth_button(ientry_->pick_dialog, 0));
  pick();
  vorla_test::click(vorla_test::nth_button(ientry_->pick_dialog, 1));
  EXPECT_EQ(text(), dir_ + "/wide.png");
  EXPECT_EQ(vorla_test::size_of(child()).width, 48);
}

TEST_F(PickDialogTest, TheDialogIsKeptForItsDirectory) {
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/small.png").c_str());
  pick();
  GtkWidget *first = ientry_->pick_dialog;
  vorla_test::click(vorla_test::nth_button(first, 1));
  pick();
  EXPECT_EQ(ientry_->pick_dialog, first);
  vorla_test::click(vorla_test::nth_button(first, 1));
  // Another directory: a new dialog, and the file entry moves into it.
  g_object_add_weak_pointer(G_OBJECT(first), reinterpret_cast<gpointer *>(&first));
  vorla_icon_entry_set_icon(ientry_, (other_ + "/elsewhere.png").c_str());
  pick();
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(std::string(ientry_->pick_dialog_dir), other_);
  EXPECT_EQ(icons()->icons, 1);
  EXPECT_EQ(gtk_widget_get_toplevel(ientry_->fentry), ientry_->pick_dialog);
}

TEST_F(PickDialogTest, EnterOnADirectoryFillsTheSelection) {
  pick();
  gtk_entry_set_text(GTK_ENTRY(vorla_icon_entry_gtk_entry(ientry_)), other_.c_str());
  gtk_widget_activate(vorla_icon_entry_gtk_entry(ientry_));
  EXPECT_EQ(icons()->icons, 1);
  EXPECT_GE(icon_of(other_ + "/elsewhere.png"), 0);
}

// Each way a new name reaches the text, with an application that closes
// the entry's window when the text changes: the entry stops there.
TEST_F(PickDialogTest, ANewNameMayDestroyTheEntry) {
  enum Way { kOk, kDoubleClick, kSetIcon, kPickWithoutText };
  for (Way way : {kOk, kDoubleClick, kSetIcon, kPickWithoutText}) {
    SCOPED_TRACE(way);
    if (way != kOk) make();
    GtkWidget *dialog = nullptr;
    if (way != kPickWithoutText) {
      vorla_icon_entry_set_icon(ientry_, (dir_ + "/small.png").c_str());
      pick();
      dialog = ientry_->pick_dialog;
      g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer *>(&dialog));
    }
    if (way == kOk) {
      vorla_icon_list_select_icon(icons(), icon_of(dir_ + "/wide.png"));
      gtk_entry_set_text(GTK_ENTRY(vorla_icon_entry_gtk_entry(ientry_)), "typed");
    }
    g_signal_connect_swapped(vorla_icon_entry_gtk_entry(ientry_), "changed",
                             G_CALLBACK(vorla_test::close_held_window), &window_);
    vorla_test::LogCapture log;
    if (way == kOk) {
      gtk_button_clicked(GTK_BUTTON(vorla_test::nth_button(dialog, 0)));
    } else if (way == kDoubleClick) {
      vorla_icon_list_unselect_all(icons(), nullptr, nullptr);
      GdkEvent *event = gdk_event_new(GDK_2BUTTON_PRESS);
      event->button.button = 1;
      g_signal_emit_by_name(icons(), "select_icon", icon_of(dir_ + "/wide.png"), event);
      gdk_event_free(event);
    } else if (way == kSetIcon) {
      vorla_icon_entry_set_icon(ientry_, (dir_ + "/wide.png").c_str());
    } else {
      // The default directory is written into the empty text.
      gtk_button_clicked(GTK_BUTTON(ientry_->pickbutton));
    }
    process_events();
    EXPECT_EQ(window_, nullptr);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
    if (dialog)
      g_object_remove_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer *>(&dialog));
  }
}

TEST_F(PickDialogTest, NoDirectoryToShowOpensNoDialog) {
  // The default directory went after it was set.
  std::string gone = home_.path() + "/gone";
  g_mkdir_with_parents(gone.c_str(), 0755);
  vorla_file_entry_set_default_path(VORLA_FILE_ENTRY(ientry_->fentry), gone.c_str());
  rmdir(gone.c_str());
  gtk_entry_set_text(GTK_ENTRY(vorla_icon_entry_gtk_entry(ientry_)), "/nowhere/icon.png");
  vorla_test::LogCapture log;
  gtk_button_clicked(GTK_BUTTON(ientry_->pickbutton));
  EXPECT_TRUE(log.contains("assertion `g_file_test (p,G_FILE_TEST_ISDIR)' failed."));
  EXPECT_EQ(ientry_->pick_dialog, nullptr);
}

TEST_F(PickDialogTest, TheDialogGoesWithTheEntry) {
  pick();
  GtkWidget *dialog = ientry_->pick_dialog;
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer *>(&dialog));
  gtk_widget_destroy(window_);
  window_ = nullptr;
  process_events();
  EXPECT_EQ(dialog, nullptr);
}

// The icons load while the main loop runs: the application may close the
// entry's window then. The click still works on the entry after the
// loading, so the entry must last until the click is done with it, not
// go inside the loop that closed it.
TEST_F(PickDialogTest, ClosingTheEntryWhileTheIconsLoadEndsTheClick) {
  vorla_icon_entry_set_icon(ientry_, (dir_ + "/small.png").c_str());
  // Object data goes when the entry is finalized (weak references would
  // tell of its destroy).
  int depth_at_end = -1;
  g_object_set_data_full(
      G_OBJECT(ientry_), "test-depth", &depth_at_end,
      +[](gpointer depth) { *static_cast<int *>(depth) = g_main_depth(); });
  g_idle_add(
      +[](gpointer window) {
        gtk_widget_destroy(*static_cast<GtkWidget **>(window));
        *static_cast<GtkWidget **>(window) = nullptr;
        return FALSE;
      },
      &window_);
  vorla_test::LogCapture log;
  gtk_button_clicked(GTK_BUTTON(ientry_->pickbutton));
  process_events();
  EXPECT_EQ(window_, nullptr);
  EXPECT_EQ(depth_at_end, 0);  // gone after the click, outside the loop
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
}

}  // namespace
