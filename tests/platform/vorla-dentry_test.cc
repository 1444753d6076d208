// Desktop entries: what is read from a desktop file, and that saving one
// again keeps the file as it was apart from what changed.

#include "vorla-dentry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fifo-test.h"
#include "shared-folder.h"
#include "test-support.h"

namespace {

const char kLauncher[] =
    "# Written by hand\n"
    "\n"
    "[Desktop Entry]\n"
    "Name=Text Editor\n"
    "Name[de]=Texteditor\n"
    "Comment=Edit plain text\n"
    "Exec=tedit --new-window /tmp/my\\ notes.txt\n"
    "TryExec=tedit\n"
    "Icon=/usr/share/pixmaps/tedit.png\n"
    "DocPath=tedit/index.html\n"
    "Terminal=false\n"
    "Type=Application\n"
    "Categories=Utility;TextEditor;\n"
    "\n"
    "[Desktop Action Window]\n"
    "Name=New Window\n";

std::vector<std::string> words(const VorlaDesktopEntry *d) {
  std::vector<std::string> w;
  for (char **p = d->exec; p && *p; ++p) w.push_back(*p);
  return w;
}

class DesktopEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = home_.path() + "/tedit.desktop";
    vorla_test::write_file(path_, kLauncher);
  }
  vorla_test::ScratchHome home_;
  std::string path_;
};

TEST_F(DesktopEntryTest, ReadsTheKeysOfTheEntryGroup) {
  VorlaDesktopEntry *d = vorla_desktop_entry_load(path_.c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "Text Editor");
  EXPECT_STREQ(d->comment, "Edit plain text");
  EXPECT_EQ(d->exec_length, 3);
  EXPECT_EQ(words(d), (std::vector<std::string>{"tedit", "--new-window", "/tmp/my notes.txt"}));
  EXPECT_STREQ(d->tryexec, "tedit");
  EXPECT_STREQ(d->icon, "/usr/share/pixmaps/tedit.png");
  EXPECT_STREQ(d->docpath, "tedit/index.html");
  EXPECT_FALSE(d->terminal);
  EXPECT_STREQ(d->type, "Application");
  EXPECT_EQ(d->location, path_);
  EXPECT_EQ(d->geometry, nullptr);
  vorla_desktop_entry_free(d);
}

TEST_F(DesktopEntryTest, NamesComeInTheUsersLanguage) {
  vorla_test::ScopedEnv language("LANGUAGE", "de");
  VorlaDesktopEntry *d = vorla_desktop_entry_load(path_.c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "Texteditor");
  // The German name is the one written back.
  g_free(d->name);
  d->name = g_strdup("Editor");
  ASSERT_TRUE(vorla_desktop_entry_save(d));
  vorla_desktop_entry_free(d);
  std::string text = vorla_test::read_file(path_);
  EXPECT_NE(text.find("Name=Text Editor\nName[de]=Editor\n"), std::string::npos) << text;
}

// A desktop file of the Latin-1 days: its name and comment are kept,
// in UTF-8, not lost.
TEST_F(DesktopEntryTest, NamesInOtherEncodingsAreReadAsUtf8) {
  vorla_test::write_file(path_,
                         "[Desktop Entry]\nName=Bloc-notes \xe9l\xe9gant\n"
                         "Comment=Du texte\\tavec une tabulation \xe0 part\n");
  VorlaDesktopEntry *d = vorla_desktop_entry_load(path_.c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "Bloc-notes \xc3\xa9l\xc3\xa9gant");
  EXPECT_STREQ(d->comment, "Du texte\tavec une tabulation \xc3\xa0 part");
  vorla_desktop_entry_free(d);
}

// The program to try, the icon and the documentation path name files, in
// the user's file-name encoding, which need not be UTF-8: each is read as
// the file's own name, escapes undone, and saving keeps the file as it was.
TEST_F(DesktopEntryTest, FileNamesOutsideUtf8AreKept) {
  const std::string launcher =
      "[Desktop Entry]\nName=Player\nTryExec=/opt/m\xfcsik/player\n"
      "Icon=/usr/share/pixmaps/m\xfcsik\\\\box.png\nDocPath=m\xfcsik/index.html\n";
  vorla_test::write_file(path_, launcher);
  VorlaDesktopEntry *d = vorla_desktop_entry_load(path_.c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->tryexec, "/opt/m\xfcsik/player");
  EXPECT_STREQ(d->icon, "/usr/share/pixmaps/m\xfcsik\\box.png");
  EXPECT_STREQ(d->docpath, "m\xfcsik/index.html");
  ASSERT_TRUE(vorla_desktop_entry_save(d));
  vorla_desktop_entry_free(d);
  EXPECT_EQ(vorla_test::read_file(path_), launcher);
}

TEST_F(DesktopEntryTest, SavingUnchangedKeepsTheFile) {
  VorlaDesktopEntry *d = vorla_desktop_entry_load(path_.c_str());
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(vorla_desktop_entry_save(d));
  vorla_desktop_entry_free(d);
  EXPECT_EQ(vorla_test::read_file(path_), kLauncher);
}

TEST_F(DesktopEntryTest, SavingChangesOnlyWhatChanged) {
  VorlaDesktopEntry *d = vorla_desktop_entry_load(path_.c_str());
  ASSERT_NE(d, nullptr);
  g_free(d->comment);
  d->comment = nullptr;
  d->terminal = TRUE;
  g_strfreev(d->exec);
  d->exec = g_strsplit("tedit|a\\b", "|", -1);
  d->exec_length = 2;
  ASSERT_TRUE(vorla_desktop_entry_save(d));
  vorla_desktop_entry_free(d);

  std::string text = vorla_test::read_file(path_);
  EXPECT_EQ(text.find("Comment="), std::string::npos) << text;
  EXPECT_NE(text.find("Terminal=true\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Categories=Utility;TextEditor;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("# Written by hand\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Desktop Action Window]\nName=New Window\n"), std::string::npos) << text;
  d = vorla_desktop_entry_load(path_.c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(words(d), (std::vector<std::string>{"tedit", "a\\b"}));
  EXPECT_EQ(d->comment, nullptr);
  EXPECT_TRUE(d->terminal);
  vorla_desktop_entry_free(d);
}

// A command whose words the "Exec" line cannot carry is not saved: a
// newline would end the line and start keys of its own, and an empty word
// would vanish and shift the words after it, so what the entry runs would
// change. The file stays as it was and the failure is reported.
TEST_F(DesktopEntryTest, CommandsTheLineCannotCarryAreNotSaved) {
  const std::vector<std::vector<const char *>> commands = {
      {"tedit", "notes\nTerminal=true\nExec=xterm"},
      {"tedit", "a\rb"},
      {"tedit", "-o", "", "/tmp/notes.txt"},
  };
  for (const auto &command : commands) {
    VorlaDesktopEntry *d = vorla_desktop_entry_load(path_.c_str());
    ASSERT_NE(d, nullptr);
    g_strfreev(d->exec);
    d->exec = g_new0(char *, command.size() + 1);
    for (size_t i = 0; i < command.size(); ++i) d->exec[i] = g_strcompress(command[i]);
    d->exec_length = int(command.size());
    vorla_test::LogCapture log;
    EXPECT_FALSE(vorla_desktop_entry_save(d)) << command[command.size() - 1];
    EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 1u);
    vorla_desktop_entry_free(d);
    EXPECT_EQ(vorla_test::read_file(path_), kLauncher);
  }
}

// Saving changes the file's text only: a private entry stays private, a
// launcher stays executable, and an entry that is a link (into a folder of
// dotfiles) stays a link, the file it leads to taking the change.
TEST_F(DesktopEntryTest, SavingKeepsTheFilesModeAndLinks) {
  const std::string dotfiles = home_.path() + "/dotfiles";
  ASSERT_EQ(mkdir(dotfiles.c_str(), 0700), 0);
  const struct {
    const char *name;
    mode_t mode;
    bool linked;
  } rows[] = {
      {"private", 0600, false},
      {"launcher", 0755, false},
      {"linked", 0640, true},
  };
  for (const auto &r : rows) {
    const std::string target = (r.linked ? dotfiles : home_.path()) + "/" + r.name + ".desktop";
    const std::string entry = home_.path() + "/" + r.name + ".desktop";
    vorla_test::write_file(target, kLauncher);
    ASSERT_EQ(chmod(target.c_str(), r.mode), 0);
    if (r.linked) {
      ASSERT_EQ(symlink(target.c_str(), entry.c_str()), 0);
    }
    VorlaDesktopEntry *d = vorla_desktop_entry_load(entry.c_str());
    ASSERT_NE(d, nullptr) << r.name;
    g_free(d->comment);
    d->comment = g_strdup("Changed");
    EXPECT_TRUE(vorla_desktop_entry_save(d)) << r.name;
    vorla_desktop_entry_free(d);

    struct stat st;
    ASSERT_EQ(lstat(entry.c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), r.linked) << r.name;
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << r.name;
    EXPECT_EQ(st.st_mode & 07777, r.mode) << r.name;
    EXPECT_NE(vorla_test::read_file(target).find("Comment=Changed\n"), std::string::npos) << r.name;
  }
}

// An entry saved in a folder every user may write that keeps their files
// apart (as /tmp) is not saved through a link another user put under its
// name: that would replace whatever file of this user the link names.
// The user's own links, and the folder owner's, are followed as anywhere.
TEST_F(DesktopEntryTest, NoSaveThroughAnotherUsersLinkInASharedFolder) {
  const std::string shared = home_.path() + "/shared";
  for (const auto &r : vorla_test::shared_links()) {
    const std::string target = home_.path() + "/" + r.name + ".desktop";
    const std::string link = shared + "/" + r.name + ".desktop";
    vorla_test::write_file(target, kLauncher);
    if (!vorla_test::make_shared_folder(shared, r.folder_owner) ||
        !vorla_test::plant_link(target, link, r.link_owner))
      GTEST_SKIP() << "files cannot be given to another user here";
    VorlaDesktopEntry *d = vorla_desktop_entry_load(path_.c_str());
    ASSERT_NE(d, nullptr);
    g_free(d->location);
    d->location = g_strdup(link.c_str());
    g_free(d->comment);
    d->comment = g_strdup("Changed");
    vorla_test::LogCapture log;
    EXPECT_EQ(vorla_desktop_entry_save(d), gboolean(r.followed)) << r.name;
    vorla_desktop_entry_free(d);
    EXPECT_EQ(vorla_test::read_file(target).find("Comment=Changed\n") != std::string::npos,
              r.followed)
        << r.name;
    EXPECT_EQ(log.contains("another user"), !r.followed) << r.name;
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << r.name;
  }
}

// An entry is not saved over a file that is there but cannot be read as
// a desktop file (changed meanwhile by a hand or a program into text that
// is not one): writing would keep only the entry's keys and lose the rest.
// The file stays as it is and the failure is reported.
TEST_F(DesktopEntryTest, AFileThatCannotBeReadIsNotSavedOver) {
  const char *const unreadable[] = {
      "[Desktop Entry]\nName=Text Editor\nthis line has no equals sign\n[Other]\nKept=1\n",
      "# only a comment, and \xff\xfe bytes\n[Desktop Entry\nName=x\n",
  };
  for (const char *text : unreadable) {
    VorlaDesktopEntry *d = vorla_desktop_entry_load(path_.c_str());
    ASSERT_NE(d, nullptr);
    vorla_test::write_file(path_, text);
    vorla_test::LogCapture log;
    EXPECT_FALSE(vorla_desktop_entry_save(d)) << text;
    EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 1u) << text;
    vorla_desktop_entry_free(d);
    EXPECT_EQ(vorla_test::read_file(path_), text);
    vorla_test::write_file(path_, kLauncher);
  }
}

// GLib refuses a whole key file for one line it cannot read: a line
// without "=", a key before the first group, a header left open. Such a
// line now hides only itself (and a header that cannot be read, the lines
// under it, which belong to no group that can be named), and the rest of
// the entry is read; saving still leaves such a file as it is.
TEST_F(DesktopEntryTest, ALineThatCannotBeReadHidesOnlyItself) {
  const char *const texts[] = {
      "[Desktop Entry]\nName=Text Editor\nthis line has no equals sign\nExec=tedit -n\n",
      "stray=1\n# a comment\n[Desktop Entry]\nName=Text Editor\nExec=tedit -n\n",
      "[Desktop Entry]\nName=Text Editor\nExec=tedit -n\n[Desktop Action New\nName=New Window\n"
      "Exec=tedit -w\n[Other]\nKept=1\n",
  };
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    vorla_test::write_file(path_, text);
    VorlaDesktopEntry *d = vorla_desktop_entry_load(path_.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "Text Editor");
    EXPECT_EQ(words(d), (std::vector<std::string>{"tedit", "-n"}));
    vorla_test::LogCapture log;
    EXPECT_FALSE(vorla_desktop_entry_save(d));
    vorla_desktop_entry_free(d);
    EXPECT_EQ(vorla_test::read_file(path_), text);
  }
}

TEST_F(DesktopEntryTest, AFileWithoutTheEntryGroupIsNoEntry) {
  vorla_test::write_file(path_, "[Something Else]\nName=x\n");
  EXPECT_EQ(vorla_desktop_entry_load(path_.c_str()), nullptr);
  EXPECT_EQ(vorla_desktop_entry_load((home_.path() + "/missing.desktop").c_str()), nullptr);
}

// A FIFO in a desktop file's place is no entry, and no writer is waited for.
TEST_F(DesktopEntryTest, AFifoIsNoEntryAndNeverWaitedOn) {
  VorlaDesktopEntry *d = reinterpret_cast<VorlaDesktopEntry *>(&d);
  EXPECT_TRUE(vorla_test::returns_on_a_silent_fifo(
      home_.path() + "/fifo.desktop",
      [&](const char *fifo) { d = vorla_desktop_entry_load(fifo); }))
      << "loading waits for a writer to the FIFO";
  EXPECT_EQ(d, nullptr);
}

// A desktop file holds a few lines. One larger than a store file may be (a
// link to a disk image, a file a runaway writer keeps growing) is no entry,
// rather than read whole into memory; up to that size it is still read.
TEST_F(DesktopEntryTest, AFileLargerThanAStoreFileIsNoEntry) {
  const off_t limit = off_t(64) << 20;
  const struct {
    off_t size;
    bool entry;
  } cases[] = {{limit, true}, {limit + 1, false}};
  for (const auto &c : cases) {
    vorla_test::write_file(path_, kLauncher);
    ASSERT_EQ(truncate(path_.c_str(), c.size), 0);
    VorlaDesktopEntry *d = vorla_desktop_entry_load(path_.c_str());
    EXPECT_EQ(d != nullptr, c.entry) << "a file of " << c.size << " bytes";
    if (d) {
      EXPECT_STREQ(d->name, "Text Editor");
      vorla_desktop_entry_free(d);
    }
  }
}

TEST_F(DesktopEntryTest, ARelativeIconIsAnInstalledImage) {
  std::string pixmaps = home_.path() + "/data/pixmaps";
  g_mkdir_with_parents(pixmaps.c_str(), 0755);
  vorla_test::write_file(pixmaps + "/tedit.png", "not really an image");
  vorla_test::ScopedEnv datadir("VORLA_DATADIR", (home_.path() + "/data").c_str());
  vorla_test::write_file(path_, "[Desktop Entry]\nName=x\nIcon=tedit.png\n");
  VorlaDesktopEntry *d = vorla_desktop_entry_load(path_.c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(std::string(d->icon), pixmaps + "/tedit.png");
  // Saved again, the file keeps the name it gave, which finds the image
  // wherever the images are installed; a new icon is written as given.
  ASSERT_TRUE(vorla_desktop_entry_save(d));
  EXPECT_EQ(vorla_test::read_file(path_), "[Desktop Entry]\nName=x\nIcon=tedit.png\n");
  g_free(d->icon);
  d->icon = g_strdup((pixmaps + "/other.png").c_str());
  ASSERT_TRUE(vorla_desktop_entry_save(d));
  EXPECT_EQ(vorla_test::read_file(path_),
            "[Desktop Entry]\nName=x\nIcon=" + pixmaps + "/other.png\n");
  vorla_desktop_entry_free(d);
  vorla_test::write_file(path_, "[Desktop Entry]\nName=x\nIcon=elsewhere.png\n");
  d = vorla_desktop_entry_load(path_.c_str());
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->icon, "elsewhere.png");
  vorla_desktop_entry_free(d);
}

}  // namespace
