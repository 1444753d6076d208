// Files dragged onto the file entry from another window: the pointer is
// moved by the X server (XTEST), so the drag runs GTK's whole drag and
// drop protocol between two top-level windows.

#include <gtest/gtest.h>

#include <string>

#include "vorla-file-entry.h"
#include "widget-test.h"
#include "x-drag.h"
#include "x-pointer.h"

using vorla_test::process_events;

namespace {

class FileDropTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    fentry_ = VORLA_FILE_ENTRY(vorla_file_entry_new(nullptr, nullptr));
    target_window_ = vorla_test::window_at(GTK_WIDGET(fentry_), 500, 300);
    g_signal_connect(vorla_file_entry_gtk_entry(fentry_), "drag_drop",
                     G_CALLBACK(+[](GtkWidget *, GdkDragContext *, gint, gint, guint, int *n) {
                       ++*n;
                       return FALSE;
                     }),
                     &drops_);
  }
  void TearDown() override {
    gtk_widget_destroy(target_window_);
    process_events();
    WidgetTest::TearDown();
  }
  // Drags the list onto the entry's text field and waits for the drop to
  // be over.
  void drag_to_entry(const std::string &uris) {
    EXPECT_TRUE(source_.drag_to(vorla_file_entry_gtk_entry(fentry_), uris));
  }
  std::string text() const {
    return gtk_entry_get_text(GTK_ENTRY(vorla_file_entry_gtk_entry(fentry_)));
  }

  VorlaFileEntry *fentry_ = nullptr;
  GtkWidget *target_window_ = nullptr;
  vorla_test::UriSource source_{100, 100};
  int drops_ = 0;
};

TEST_F(FileDropTest, DroppedFilesPutTheFirstNameInTheEntry) {
  gtk_entry_set_text(GTK_ENTRY(vorla_file_entry_gtk_entry(fentry_)), "before");
  drag_to_entry("file:///tmp/first%20file.txt\r\nfile:///tmp/second\r\n");
  EXPECT_EQ(drops_, 1);
  EXPECT_EQ(text(), "/tmp/first file.txt");
  EXPECT_TRUE(source_.succeeded());
}

// A dropped name in the user's file-name encoding shows as UTF-8 and
// names the same file again.
TEST_F(FileDropTest, ADroppedNameInItsOwnEncodingShowsAsUtf8) {
  vorla_test::ScopedEnv latin1_names("G_FILENAME_ENCODING", "ISO-8859-1");
  drag_to_entry("file:///tmp/caf%E9.txt\r\n");
  EXPECT_EQ(text(), "/tmp/caf\xc3\xa9.txt");
  gchar *path = vorla_file_entry_get_full_path(fentry_, FALSE);
  EXPECT_STREQ(path, "/tmp/caf\xe9.txt");
  g_free(path);
}

// A name that is no text in the file-name encoding (a byte sequence that
// ends cut short, or a byte no UTF-8 text holds) cannot be put in the
// text field without GTK cutting or mangling it, which would name another
// file: the first name that can be shown is taken instead, and a list of
// none such fails.
TEST_F(FileDropTest, ANameThatIsNoTextIsNotTaken) {
  vorla_test::ScopedEnv utf8_names("G_FILENAME_ENCODING", "UTF-8");
  struct Case {
    const char *uris, *text;
    bool taken;
  } cases[] = {
      {"file:///tmp/ab%F0\r\nfile:///tmp/second\r\n", "/tmp/second", true},
      {"file:///tmp/caf%FF.txt\r\n", "before", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.uris);
    gtk_entry_set_text(GTK_ENTRY(vorla_file_entry_gtk_entry(fentry_)), "before");
    drag_to_entry(c.uris);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(source_.succeeded(), c.taken);
  }
}

TEST_F(FileDropTest, ADropWithoutLocalFilesChangesNothing) {
  gtk_entry_set_text(GTK_ENTRY(vorla_file_entry_gtk_entry(fentry_)), "before");
  drag_to_entry("http://example.invalid/page.html\r\n");
  EXPECT_EQ(drops_, 1);
  EXPECT_EQ(text(), "before");
  EXPECT_FALSE(source_.succeeded());  // the source learns that nothing was taken
}

}  // namespace
