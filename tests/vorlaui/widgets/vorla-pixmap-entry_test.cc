// The image entry on the test X server: the preview that follows the
// text, at once and then once a second through the one timeout of the
// process, which forgets entries that are destroyed; the preview frame of
// its file selector; and its history.

#include "vorla-pixmap-entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dialog-test.h"
#include "image-files.h"
#include "vorla-pixmap.h"
#include "x-test.h"

using vorla_test::process_events;

namespace {

class PixmapEntryTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    dir_ = home_.path() + "/images";
    g_mkdir_with_parents(dir_.c_str(), 0755);
    ASSERT_TRUE(vorla_test::write_png(dir_ + "/wide.png", 400, 200));
    ASSERT_TRUE(vorla_test::write_png(dir_ + "/tall.png", 50, 300));
    ASSERT_TRUE(vorla_test::write_png(dir_ + "/small.png", 30, 20));
    vorla_test::write_file(dir_ + "/notes.txt", "not an image");
    // Earlier tests' timeouts have run out.
    wait_ms(1100);
  }
  VorlaPixmapEntry *make(const char *history = nullptr) {
    auto *pentry = VORLA_PIXMAP_ENTRY(vorla_pixmap_entry_new(history, "Choose", TRUE));
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(pentry));
    vorla_test::show_and_wait(window);
    return pentry;
  }
  static void close(VorlaPixmapEntry *pentry) {
    gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(pentry)));
    process_events();
  }
  static void set_text(VorlaPixmapEntry *pentry, const std::string &text) {
    gtk_entry_set_text(GTK_ENTRY(vorla_pixmap_entry_gtk_entry(pentry)), text.c_str());
  }
  static std::string shown(VorlaPixmapEntry *pentry) {
    return pentry->last_preview ? pentry->last_preview : "No Image";
  }
  static void wait_ms(int ms) {
    gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
    while (g_get_monotonic_time() < end) {
      process_events();
      g_usleep(5000);
    }
  }
  std::string dir_;
};

TEST_F(PixmapEntryTest, StartsWithNoImage) {
  VorlaPixmapEntry *pentry = make();
  ASSERT_TRUE(GTK_IS_LABEL(pentry->preview));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(pentry->preview)), "No Image");
  EXPECT_TRUE(pentry->do_preview);
  EXPECT_EQ(vorla_pixmap_entry_get_filename(pentry), nullptr);
  EXPECT_STREQ(VORLA_FILE_ENTRY(pentry->fentry)->browse_dialog_title, "Choose");
  close(pentry);
}

TEST_F(PixmapEntryTest, ThePreviewFollowsAtOnceAndThenAtTheNextTick) {
  VorlaPixmapEntry *pentry = make();
  set_text(pentry, dir_ + "/wide.png");
  EXPECT_EQ(shown(pentry), dir_ + "/wide.png");  // at once
  ASSERT_TRUE(VORLA_IS_PIXMAP(pentry->preview));
  GtkRequisition size = vorla_test::size_of(pentry->preview);
  EXPECT_EQ(size.width, 400);
  EXPECT_EQ(size.height, 200);
  set_text(pentry, dir_ + "/tall");
  set_text(pentry, dir_ + "/tall.png");
  EXPECT_EQ(shown(pentry), dir_ + "/wide.png");  // waits for the tick
  wait_ms(1100);
  EXPECT_EQ(shown(pentry), dir_ + "/tall.png");
  gchar *name = vorla_pixmap_entry_get_filename(pentry);
  EXPECT_EQ(name, dir_ + "/tall.png");
  g_free(name);
  // A tick with nothing waiting ends the timeout: the next change is shown
  // at once again.
  wait_ms(1100);
  set_text(pentry, dir_ + "/small.png");
  EXPECT_EQ(shown(pentry), dir_ + "/small.png");
  close(pentry);
}

TEST_F(PixmapEntryTest, WhatIsNoImageShowsNoImage) {
  VorlaPixmapEntry *pentry = make();
  for (const std::string &text : {dir_ + "/wide.png", dir_ + "/notes.txt"}) {
    set_text(pentry, text);
    wait_ms(1100);
  }
  ASSERT_TRUE(GTK_IS_LABEL(pentry->preview));
  EXPECT_EQ(shown(pentry), "No Image");
  // The file exists, but it is no image.
  EXPECT_EQ(vorla_pixmap_entry_get_filename(pentry), nullptr);
  set_text(pentry, dir_);  // a directory
  wait_ms(1100);
  EXPECT_TRUE(GTK_IS_LABEL(pentry->preview));
  close(pentry);
}

// A link to a named pipe that nobody writes (or to a terminal) is no
// image: opening it to look would block the program for good. A link to an
// image is shown as the image. The alarm ends a test that hangs.
TEST_F(PixmapEntryTest, ALinkToAPipeIsNoImageAndDoesNotBlock) {
  ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink((dir_ + "/pipe").c_str(), (dir_ + "/pipe.png").c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "/wide.png").c_str(), (dir_ + "/link.png").c_str()), 0);
  VorlaPixmapEntry *pentry = make();
  alarm(10);
  set_text(pentry, dir_ + "/link.png");
  EXPECT_EQ(shown(pentry), dir_ + "/link.png");
  wait_ms(1100);
  set_text(pentry, dir_ + "/pipe.png");
  wait_ms(1100);
  alarm(0);
  EXPECT_TRUE(GTK_IS_LABEL(pentry->preview));
  close(pentry);
}

TEST_F(PixmapEntryTest, ADestroyedEntryLeavesTheWaitingList) {
  VorlaPixmapEntry *first = make(), *second = make();
  set_text(first, dir_ + "/wide.png");  // starts the timeout
  set_text(second, dir_ + "/tall.png");
  set_text(first, dir_ + "/small.png");
  // Both wait for the tick; one goes before it comes.
  close(second);
  wait_ms(1100);
  EXPECT_EQ(shown(first), dir_ + "/small.png");
  close(first);
  wait_ms(1100);
}

// An application may hold an image entry past its destroy, which took the
// file entry and the preview area with it: what it calls on the entry
// then gives nothing, changes nothing and reads no freed memory.
TEST_F(PixmapEntryTest, ADestroyedEntryStillHeldGivesNothing) {
  VorlaPixmapEntry *pentry = make();
  set_text(pentry, dir_ + "/wide.png");
  g_object_ref(pentry);
  close(pentry);
  vorla_test::LogCapture log;
  EXPECT_EQ(vorla_pixmap_entry_get_filename(pentry), nullptr);
  EXPECT_EQ(vorla_pixmap_entry_vorla_file_entry(pentry), nullptr);
  EXPECT_EQ(vorla_pixmap_entry_vorla_entry(pentry), nullptr);
  EXPECT_EQ(vorla_pixmap_entry_gtk_entry(pentry), nullptr);
  vorla_pixmap_entry_set_pixmap_subdir(pentry, nullptr);
  vorla_pixmap_entry_set_preview(pentry, FALSE);
  vorla_pixmap_entry_set_preview_size(pentry, 64, 48);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  g_object_unref(pentry);
}

TEST_F(PixmapEntryTest, PreviewSizeAndSwitch) {
  VorlaPixmapEntry *pentry = make();
  vorla_pixmap_entry_set_preview_size(pentry, 64, 48);
  gint w = 0, h = 0;
  gtk_widget_get_size_request(pentry->preview_sw, &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  {
    vorla_test::LogCapture log;
    vorla_pixmap_entry_set_preview_size(pentry, -1, 10);
    EXPECT_TRUE(log.contains("assertion `preview_w>=0 && preview_h>=0' failed."));
  }
  vorla_pixmap_entry_set_preview(pentry, FALSE);
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(pentry->preview_sw));
  close(pentry);
}

TEST_F(PixmapEntryTest, TheSelectorPreviewsTheImageScaled) {
  VorlaPixmapEntry *pentry = make();
  auto *fentry = VORLA_FILE_ENTRY(pentry->fentry);
  gtk_signal_emit_by_name(GTK_OBJECT(fentry), "browse_clicked");
  ASSERT_NE(fentry->fsw, nullptr);
  GtkFileSelection *fs = GTK_FILE_SELECTION(fentry->fsw);
  auto *frame = static_cast<GtkWidget *>(gtk_object_get_data(GTK_OBJECT(fs->file_list), "frame"));
  ASSERT_NE(frame, nullptr);
  EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(frame)), "Preview");
  EXPECT_TRUE(GTK_IS_HBOX(frame->parent));
  // Browsing again while it is open adds no second frame.
  gtk_signal_emit_by_name(GTK_OBJECT(fentry), "browse_clicked");
  int frames = 0;
  for (GtkWidget *w : vorla_test::children(frame->parent)) frames += GTK_IS_FRAME(w);
  EXPECT_EQ(frames, 1);

  const struct {
    const char *file;
    int w, h;
  } rows[] = {{"wide.png", 100, 50}, {"tall.png", 16, 100}, {"small.png", 30, 20}};
  for (const auto &r : rows) {
    gtk_file_selection_set_filename(fs, (dir_ + "/" + r.file).c_str());
    process_events();
    GtkWidget *image = GTK_BIN(frame)->child;
    ASSERT_TRUE(image && VORLA_IS_PIXMAP(image)) << r.file;
    GtkRequisition size = vorla_test::size_of(image);
    EXPECT_EQ(size.width, r.w) << r.file;
    EXPECT_EQ(size.height, r.h) << r.file;
  }
  gtk_file_selection_set_filename(fs, (dir_ + "/notes.txt").c_str());
  process_events();
  EXPECT_EQ(GTK_BIN(frame)->child, nullptr);
  close(pentry);
}

TEST_F(PixmapEntryTest, AHistoryIdBringsBackEarlierEntries) {
  VorlaPixmapEntry *pentry = make("images");
  set_text(pentry, dir_ + "/wide.png");
  gtk_widget_activate(vorla_pixmap_entry_gtk_entry(pentry));
  close(pentry);
  pentry = make("images");
  VorlaEntry *gentry = VORLA_ENTRY(vorla_pixmap_entry_vorla_entry(pentry));
  ASSERT_NE(gentry->items, nullptr);
  EXPECT_EQ(g_list_length(gentry->items), 1u);
  close(pentry);
}

}  // namespace
