// The file entry on the test X server: how its text becomes a full path,
// the default directory, and the one file selector behind "Browse...".

#include "vorla-file-entry.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dialog-test.h"
#include "vorla-lib.h"
#include "vorla-preferences.h"
#include "x-pointer.h"

using vorla_test::click;
using vorla_test::process_events;

namespace {

class FileEntryTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    dir_ = home_.path() + "/files";
    ASSERT_EQ(mkdir(dir_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0755), 0);
    vorla_test::write_file(dir_ + "/notes.txt", "n");
    char *cwd = g_get_current_dir();
    old_cwd_ = cwd;
    g_free(cwd);
  }
  void TearDown() override {
    if (chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd_;
    if (window_) gtk_widget_destroy(window_);
    process_events();
    WidgetTest::TearDown();
  }
  VorlaFileEntry *shown_entry(const char *history_id = nullptr, const char *title = nullptr) {
    GtkWidget *fentry = vorla_file_entry_new(history_id, title);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), fentry);
    gtk_window_move(GTK_WINDOW(window_), 700, 600);
    vorla_test::show_and_wait(window_);
    return VORLA_FILE_ENTRY(fentry);
  }
  GtkWidget *browse_button(VorlaFileEntry *fentry) {
    return vorla_test::children(GTK_WIDGET(fentry)).back();
  }
  std::string dir_, old_cwd_;
  GtkWidget *window_ = nullptr;
};

void set_text(VorlaFileEntry *fentry, const char *text) {
  gtk_entry_set_text(GTK_ENTRY(vorla_file_entry_gtk_entry(fentry)), text);
}

std::string full_path(VorlaFileEntry *fentry, bool must_exist) {
  gchar *p = vorla_file_entry_get_full_path(fentry, must_exist);
  std::string s = p ? p : "(null)";
  g_free(p);
  return s;
}

TEST_F(FileEntryTest, FullPathRules) {
  const std::string home = home_.path(), dir = dir_;
  struct Case {
    const char *text;
    bool default_path, directory, must_exist;
    std::string expected;
  } cases[] = {
      {"", false, false, false, "(null)"},
      {"notes.txt", false, false, false, "/tmp/notes.txt"},
      {"notes.txt", true, false, false, dir + "/notes.txt"},
      {"notes.txt", true, false, true, dir + "/notes.txt"},
      {"missing.txt", true, false, true, "(null)"},
      {"/etc/hostname", true, false, false, "/etc/hostname"},
      {"~", true, false, false, home},
      {"~/files/notes.txt", false, false, true, dir + "/notes.txt"},
      // "~name" is a file name like any other.
      {"~notes", true, false, false, dir + "/~notes"},
      // A directory entry takes a directory, or the one a file lies in.
      {"sub", true, true, true, dir + "/sub"},
      {"notes.txt", true, true, true, dir},
      {"nowhere/notes.txt", true, true, true, "(null)"},
      {"nowhere/notes.txt", true, true, false, dir + "/nowhere/notes.txt"},
  };
  ASSERT_EQ(chdir("/tmp"), 0);
  VorlaFileEntry *fentry = shown_entry();
  for (const Case &c : cases) {
    set_text(fentry, c.text);
    vorla_file_entry_set_default_path(fentry, c.default_path ? dir_.c_str() : nullptr);
    vorla_file_entry_set_directory(fentry, c.directory);
    EXPECT_EQ(full_path(fentry, c.must_exist), c.expected)
        << "text " << c.text << (c.default_path ? " with" : " without") << " default path"
        << (c.directory ? ", directory entry" : "") << (c.must_exist ? ", must exist" : "");
  }
}

// Whether "~" and "~/notes.txt" are home and home/notes.txt while HOME is
// empty.
bool tilde_names(VorlaFileEntry *fentry, const std::string &home) {
  setenv("HOME", "", 1);
  bool all = true;
  for (const char *text : {"~", "~/notes.txt"}) {
    set_text(fentry, text);
    all = all && full_path(fentry, false) == home + (text + 1);
  }
  return all;
}

// An empty HOME names no folder: "~" is the user's home as the password
// file gives it, where the library keeps the user's files then, and not
// the root folder or a home read earlier. In a process of its own, which
// reads the home folder first while HOME names another.
TEST_F(FileEntryTest, TildeWithAnEmptyHomeIsTheUsersOwnHome) {
  struct passwd *pw = getpwuid(getuid());
  ASSERT_TRUE(pw && pw->pw_dir && *pw->pw_dir);
  const std::string home = pw->pw_dir;
  VorlaFileEntry *fentry = shown_entry();
  vorla_file_entry_set_default_path(fentry, dir_.c_str());
  EXPECT_EXIT(_exit(tilde_names(fentry, home) ? 0 : 1), testing::ExitedWithCode(0), "");
}

// A home folder written with a "/" at its end, as the root folder is,
// is joined to the rest of the name without a second one.
TEST_F(FileEntryTest, TildeWithAHomeEndingInASlash) {
  const std::string home = home_.path();
  const struct {
    std::string home;
    const char *text;
    std::string expected;
  } cases[] = {
      {"/", "~", "/"},
      {"/", "~/etc", "/etc"},
      {home + "/", "~/files/notes.txt", dir_ + "/notes.txt"},
      {home + "/", "~", home + "/"},
  };
  VorlaFileEntry *fentry = shown_entry();
  for (const auto &c : cases) {
    setenv("HOME", c.home.c_str(), 1);
    set_text(fentry, c.text);
    EXPECT_EQ(full_path(fentry, false), c.expected) << "home " << c.home << ", text " << c.text;
  }
  setenv("HOME", home.c_str(), 1);
}

TEST_F(FileEntryTest, DefaultPathIsResolvedOrUnset) {
  VorlaFileEntry *fentry = shown_entry();
  ASSERT_EQ(symlink(dir_.c_str(), (home_.path() + "/link").c_str()), 0);
  vorla_file_entry_set_default_path(fentry, (home_.path() + "/link/sub/..").c_str());
  ASSERT_NE(fentry->default_path, nullptr);
  char real[PATH_MAX];
  ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
  EXPECT_STREQ(fentry->default_path, real);
  vorla_file_entry_set_default_path(fentry, (home_.path() + "/does-not-exist").c_str());
  EXPECT_EQ(fentry->default_path, nullptr);
  vorla_file_entry_set_default_path(fentry, dir_.c_str());
  vorla_file_entry_set_default_path(fentry, nullptr);
  EXPECT_EQ(fentry->default_path, nullptr);
}

TEST_F(FileEntryTest, BrowseOpensOneSelectorWhoseOkFillsTheEntry) {
  vorla_lib_init("vorla-file-entry-test", "1.0");
  VorlaFileEntry *fentry = shown_entry("files", nullptr);
  vorla_file_entry_set_default_path(fentry, dir_.c_str());
  set_text(fentry, "notes.txt");
  int emitted = 0;
  g_signal_connect_swapped(fentry, "browse_clicked", G_CALLBACK(+[](int *n) { ++*n; }), &emitted);

  click(browse_button(fentry));
  ASSERT_NE(fentry->fsw, nullptr);
  GtkFileSelection *fs = GTK_FILE_SELECTION(fentry->fsw);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(fs)), "Select file");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(fs)), GTK_WINDOW(window_));
  EXPECT_EQ(gtk_object_get_user_data(GTK_OBJECT(fs)), fentry);
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(fs->file_list));
  EXPECT_EQ(std::string(gtk_file_selection_get_filename(fs)), dir_ + "/notes.txt");
  ASSERT_TRUE(vorla_test::wait_drawn(GTK_WIDGET(fs)));

  // The selector opens under the pointer: out of the way of the button.
  gtk_window_move(GTK_WINDOW(fs), 0, 0);
  process_events();
  // A second click shows the same selector, preset anew.
  vorla_file_entry_set_directory(fentry, TRUE);
  set_text(fentry, "sub");
  click(browse_button(fentry));
  EXPECT_EQ(emitted, 2);
  EXPECT_EQ(GTK_WIDGET(fs), fentry->fsw);
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(fs->file_list));
  int selectors = 0;
  GList *all = gtk_window_list_toplevels();
  for (GList *l = all; l; l = l->next) selectors += GTK_IS_FILE_SELECTION(l->data) ? 1 : 0;
  g_list_free(all);
  EXPECT_EQ(selectors, 1);

  // OK writes the chosen name and confirms it, so the history has it.
  gtk_file_selection_set_filename(fs, (dir_ + "/notes.txt").c_str());
  click(fs->ok_button);
  EXPECT_EQ(fentry->fsw, nullptr);
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(vorla_file_entry_gtk_entry(fentry)))),
            dir_ + "/notes.txt");
  VorlaEntry *history = VORLA_ENTRY(vorla_file_entry_vorla_entry(fentry));
  ASSERT_EQ(g_list_length(GTK_LIST(GTK_COMBO(history)->list)->children), 1u);
}

// The selector opens on the file the entry names: the one its full path
// gives, for every way of writing it.
TEST_F(FileEntryTest, BrowseOpensOnTheFileTheFullPathNames) {
  const char *names[] = {"a b.txt", "100%.txt", "back\\slash.txt", "-dash.txt", "q'\"uote.txt"};
  for (const char *name : names) vorla_test::write_file(dir_ + "/" + name, "n");
  const std::vector<std::string> texts = {
      "notes.txt", "sub/../notes.txt", "~/files/notes.txt", dir_ + "/notes.txt", "a b.txt",
      "100%.txt",  "back\\slash.txt",  "-dash.txt",         "q'\"uote.txt"};
  VorlaFileEntry *fentry = shown_entry();
  vorla_file_entry_set_default_path(fentry, dir_.c_str());
  for (const std::string &text : texts) {
    set_text(fentry, text.c_str());
    gchar *full = vorla_file_entry_get_full_path(fentry, TRUE);
    ASSERT_NE(full, nullptr) << text;
    char real[PATH_MAX];
    ASSERT_NE(realpath(full, real), nullptr) << full;
    g_free(full);
    click(browse_button(fentry));
    ASSERT_NE(fentry->fsw, nullptr);
    const gchar *preset = gtk_file_selection_get_filename(GTK_FILE_SELECTION(fentry->fsw));
    char shown[PATH_MAX];
    EXPECT_TRUE(realpath(preset, shown) && std::string(shown) == real)
        << "text " << text << " opens the selector on " << preset << ", not " << real;
    gtk_widget_destroy(fentry->fsw);
    process_events();
  }
}

TEST_F(FileEntryTest, CancelClosesTheSelectorAndLeavesTheText) {
  VorlaFileEntry *fentry = shown_entry(nullptr, "Pick a file");
  set_text(fentry, "kept");
  click(browse_button(fentry));
  ASSERT_NE(fentry->fsw, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(fentry->fsw)), "Pick a file");
  ASSERT_TRUE(vorla_test::wait_drawn(fentry->fsw));
  click(GTK_FILE_SELECTION(fentry->fsw)->cancel_button);
  EXPECT_EQ(fentry->fsw, nullptr);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(vorla_file_entry_gtk_entry(fentry))), "kept");
}

// A title an application gives in its own encoding reaches the window
// manager as UTF-8, the one encoding GTK 2 takes.
TEST_F(FileEntryTest, ATitleInAnotherEncodingIsShownAsUtf8) {
  VorlaFileEntry *fentry = shown_entry(nullptr, "Fichier \xe0 ouvrir");
  click(browse_button(fentry));
  ASSERT_NE(fentry->fsw, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(fentry->fsw)), "Fichier \xc3\xa0 ouvrir");
}

// A modal selector, and one placed over its window when the preferences
// centre dialogs; destroying the entry takes an open selector with it.
TEST_F(FileEntryTest, SelectorFollowsModalAndCentringAndGoesWithTheEntry) {
  gboolean centred = vorla_preferences_get_dialog_centered();
  vorla_preferences_set_dialog_centered(TRUE);
  VorlaFileEntry *fentry = shown_entry();
  vorla_file_entry_set_modal(fentry, TRUE);
  click(browse_button(fentry));
  vorla_preferences_set_dialog_centered(centred);
  ASSERT_NE(fentry->fsw, nullptr);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(fentry->fsw)));
  GtkWidget *fs = fentry->fsw;
  g_object_add_weak_pointer(G_OBJECT(fs), reinterpret_cast<gpointer *>(&fs));
  gtk_widget_destroy(window_);
  window_ = nullptr;
  process_events();
  EXPECT_EQ(fs, nullptr);
}

// With file names kept in Latin-1 (G_FILENAME_ENCODING), the selector's
// name reaches the entry as the UTF-8 text GTK 2 takes, and the full path
// and the selector's preset name are the file's own name again.
TEST_F(FileEntryTest, FileNamesInTheirOwnEncodingShowAsUtf8) {
  const std::string latin = "caf\xe9.txt", utf8 = "caf\xc3\xa9.txt";
  vorla_test::write_file(dir_ + "/" + latin, "c");
  vorla_test::ScopedEnv latin1_names("G_FILENAME_ENCODING", "ISO-8859-1");
  VorlaFileEntry *fentry = shown_entry();
  vorla_file_entry_set_default_path(fentry, dir_.c_str());
  click(browse_button(fentry));
  ASSERT_NE(fentry->fsw, nullptr);
  GtkFileSelection *fs = GTK_FILE_SELECTION(fentry->fsw);
  gtk_file_selection_set_filename(fs, (dir_ + "/" + latin).c_str());
  click(fs->ok_button);
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(vorla_file_entry_gtk_entry(fentry)))),
            dir_ + "/" + utf8);
  EXPECT_EQ(full_path(fentry, true), dir_ + "/" + latin);
  set_text(fentry, utf8.c_str());
  EXPECT_EQ(full_path(fentry, true), dir_ + "/" + latin);
  click(browse_button(fentry));
  ASSERT_NE(fentry->fsw, nullptr);
  EXPECT_EQ(std::string(gtk_file_selection_get_filename(GTK_FILE_SELECTION(fentry->fsw))),
            dir_ + "/" + latin);
}

// An application may close the entry's window when its text is confirmed
// (Enter as "accept") or as soon as it changes; OK in the selector writes
// and confirms the name, and the selector goes with the entry then.
TEST_F(FileEntryTest, OkMayCloseTheEntrysWindow) {
  for (const char *signal : {"activate", "changed"}) {
    SCOPED_TRACE(signal);
    VorlaFileEntry *fentry = shown_entry();
    g_signal_connect_swapped(vorla_file_entry_gtk_entry(fentry), signal,
                             G_CALLBACK(vorla_test::close_held_window), &window_);
    click(browse_button(fentry));
    ASSERT_NE(fentry->fsw, nullptr);
    GtkFileSelection *fs = GTK_FILE_SELECTION(fentry->fsw);
    g_object_add_weak_pointer(G_OBJECT(fs), reinterpret_cast<gpointer *>(&fs));
    gtk_file_selection_set_filename(fs, (dir_ + "/notes.txt").c_str());
    vorla_test::LogCapture log;
    gtk_button_clicked(GTK_BUTTON(fs->ok_button));
    process_events();
    EXPECT_EQ(window_, nullptr);
    EXPECT_EQ(fs, nullptr);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  }
}

// A handler of "browse_clicked" may close the entry's window before the
// selector would open: no selector is made for an entry that is gone.
TEST_F(FileEntryTest, BrowseHandlerMayDestroyTheEntry) {
  VorlaFileEntry *fentry = shown_entry();
  g_object_ref(fentry);
  g_signal_connect_swapped(fentry, "browse_clicked", G_CALLBACK(vorla_test::close_held_window),
                           &window_);
  vorla_test::LogCapture log;
  gtk_button_clicked(GTK_BUTTON(browse_button(fentry)));
  process_events();
  EXPECT_EQ(window_, nullptr);
  EXPECT_EQ(fentry->fsw, nullptr);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  g_object_unref(fentry);
}

// A name confirmed with Enter is kept under the entry's history id when
// the entry goes, and a file entry made later with that id offers it
// again, the newest first.
TEST_F(FileEntryTest, AHistoryIdBringsBackEarlierNames) {
  VorlaFileEntry *fentry = shown_entry("files");
  for (const char *name : {"notes.txt", "sub"}) {
    set_text(fentry, name);
    gtk_widget_activate(vorla_file_entry_gtk_entry(fentry));
  }
  gtk_widget_destroy(window_);
  window_ = nullptr;
  process_events();
  fentry = shown_entry("files");
  VorlaEntry *gentry = VORLA_ENTRY(vorla_file_entry_vorla_entry(fentry));
  ASSERT_EQ(g_list_length(gentry->items), 2u);
  std::vector<std::string> shown;
  for (GList *l = GTK_LIST(GTK_COMBO(gentry)->list)->children; l; l = l->next)
    shown.push_back(gtk_label_get_text(GTK_LABEL(GTK_BIN(l->data)->child)));
  EXPECT_EQ(shown, (std::vector<std::string>{"sub", "notes.txt"}));
}

// An application may hold a file entry past its destroy, which took the
// history entry inside with it: asking for its parts or its path then
// gives nothing and reads no freed memory.
TEST_F(FileEntryTest, ADestroyedEntryStillHeldGivesNothing) {
  VorlaFileEntry *fentry = shown_entry();
  vorla_file_entry_set_default_path(fentry, dir_.c_str());
  set_text(fentry, "notes.txt");
  vorla_test::close_window_keeping(&window_, fentry);
  vorla_test::LogCapture log;
  EXPECT_EQ(vorla_file_entry_vorla_entry(fentry), nullptr);
  EXPECT_EQ(vorla_file_entry_gtk_entry(fentry), nullptr);
  for (gboolean must_exist : {gboolean(FALSE), gboolean(TRUE)})
    EXPECT_EQ(vorla_file_entry_get_full_path(fentry, must_exist), nullptr);
  g_signal_emit_by_name(fentry, "browse_clicked");
  EXPECT_EQ(fentry->fsw, nullptr);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  g_object_unref(fentry);
}

TEST_F(FileEntryTest, FailedChecksNameTheArgument) {
  vorla_test::LogCapture log;
  EXPECT_EQ(vorla_file_entry_get_full_path(nullptr, FALSE), nullptr);
  GtkWidget *label = gtk_label_new("no entry");
  vorla_file_entry_set_title(reinterpret_cast<VorlaFileEntry *>(label), "t");
  EXPECT_TRUE(log.contains("assertion `fentry != NULL' failed."));
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_FILE_ENTRY (fentry)' failed."));
  vorla_test::destroy(label);
}

}  // namespace
