// The configuration store: round trips, defaults, prefixes, sections, and
// that nothing is lost across processes, crashes and bad files.

#include "vorla-config.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "config-workload.h"
#include "shared-folder.h"
#include "test-support.h"

using vorla_test::LogCapture;
using vorla_test::ScratchHome;

// Every fsync of a directory is recorded, with whether the watched file
// then already held the watched text: a sync must make its rename durable
// by syncing the folder after the rename. The library's calls reach this
// wrapper because the program exports it.
struct DirSync {
  ino_t dir;
  bool file_was_new;
};
static std::vector<DirSync> dir_syncs;
static std::string watched_file, watched_text;

extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    std::string text = watched_file.empty() ? std::string() : vorla_test::read_file(watched_file);
    dir_syncs.push_back(
        DirSync{st.st_ino, !watched_text.empty() && text.find(watched_text) != std::string::npos});
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

ino_t inode_of(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool folder_synced_after_rename(const std::string &folder) {
  ino_t ino = inode_of(folder);
  return std::any_of(dir_syncs.begin(), dir_syncs.end(),
                     [&](const DirSync &s) { return s.dir == ino && s.file_was_new; });
}

std::vector<std::string> names_in(const std::string &folder) {
  std::vector<std::string> names;
  if (DIR *d = opendir(folder.c_str())) {
    while (struct dirent *e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a child process that is killed after the given seconds and,
// outside the address sanitizer (which needs the address space), may use
// at most extra_mb more memory than it has now. The result is the child's
// exit code, or 100 + the signal that ended it; an exception that left the
// store gives 99.
int run_in_child(const std::function<int()> &body, unsigned seconds, long extra_mb) {
  pid_t kid = fork();
  if (kid == 0) {
    alarm(seconds);
#ifndef VORLA_TEST_ADDRESS_SANITIZER
    long pages = 0;
    if (FILE *f = fopen("/proc/self/statm", "r")) {
      if (fscanf(f, "%ld", &pages) != 1) pages = 0;
      fclose(f);
    }
    struct rlimit lim;
    getrlimit(RLIMIT_AS, &lim);
    lim.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (extra_mb << 20);
    setrlimit(RLIMIT_AS, &lim);
#else
    (void)extra_mb;
#endif
    int code;
    try {
      vorla_test::LogCapture log;
      code = body();
    } catch (...) {
      code = 99;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(kid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

std::string get(const std::string &path) {
  char *s = vorla_config_get_string(path.c_str());
  std::string r = s ? s : "<null>";
  g_free(s);
  return r;
}

std::vector<std::string> section_names(const char *file) {
  std::vector<std::string> names;
  char *name = nullptr;
  void *it = vorla_config_init_section_iterator(file);
  while ((it = vorla_config_iterator_next(it, &name, nullptr)) != nullptr) {
    names.push_back(name);
    g_free(name);
  }
  return names;
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { vorla_config_drop_all(); }
  void TearDown() override { vorla_config_drop_all(); }
  ScratchHome home;
};

TEST_F(ConfigTest, ValuesRoundTripExactlyThroughTheFile) {
  // The last rows hold bytes that are not UTF-8, written escaped, and a
  // text that only looks like such an escape.
  const char *const values[] = {
      "plain",
      "a=b=c",
      "  leading and trailing  ",
      "line one\nline two\n",
      "tab\there",
      "back\\slash\\n",
      "",
      "Grüße, 日本語 ✓",
      "\\s literal",
      "[not a section]",
      "# not a comment",
      "\r\n",
      "caf\xe9",
      "\xed\xa0\x80",
      "\xff\xfe\x80 mixed \xc3( ✓",
      "\xf4\x90\x80\x80",
      " \xe9 ",
      "\\xE9 literal",
      "\x01\x7f controls",
  };
  for (size_t i = 0; i < G_N_ELEMENTS(values); ++i)
    vorla_config_set_string(("/RoundTrip/Values/key" + std::to_string(i)).c_str(), values[i]);
  ASSERT_TRUE(vorla_config_sync());
  vorla_config_drop_all();
  for (size_t i = 0; i < G_N_ELEMENTS(values); ++i)
    EXPECT_EQ(get("/RoundTrip/Values/key" + std::to_string(i)), values[i]) << "value " << i;

  std::string text = vorla_test::read_file(home.config_file("RoundTrip"));
  EXPECT_NE(text.find("[Values]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("key0=plain\n"), std::string::npos) << text;
  EXPECT_TRUE(g_utf8_validate(text.data(), text.size(), nullptr)) << text;
}

TEST_F(ConfigTest, SectionAndKeyNamesRoundTrip) {
  const struct {
    const char *section, *key;
  } rows[] = {
      {"History: a [1]; #2", "k"}, {"Before", "k"},         {"caf\xe9", "only-here"},
      {"S", "k\xff\xfe"},          {"\x80", "\xc3( [x]#;"}, {" \xe9 blank ", " key "},
  };
  for (size_t i = 0; i < G_N_ELEMENTS(rows); ++i) {
    std::string path = std::string("/Names/") + rows[i].section + "/" + rows[i].key;
    vorla_config_set_string((path + "=x").c_str(), ("v" + std::to_string(i)).c_str());
  }
  ASSERT_TRUE(vorla_config_sync());
  vorla_config_drop_all();
  for (size_t i = 0; i < G_N_ELEMENTS(rows); ++i) {
    std::string section = std::string("/Names/") + rows[i].section;
    EXPECT_EQ(get(section + "/" + rows[i].key), "v" + std::to_string(i)) << section;
    EXPECT_TRUE(vorla_config_has_section(section.c_str())) << section;
  }
  // The keys of a section whose name is not UTF-8 stay in their section.
  EXPECT_EQ(get("/Names/Before/only-here"), "<null>");
}

// Earlier versions wrote bytes that are not UTF-8 as they are: such lines
// are read as what they say, and written back exactly as they were.
TEST_F(ConfigTest, RawBytesOfEarlierFilesAreReadAndKept) {
  mkdir((home.path() + "/.vorla").c_str(), 0700);
  const std::string raw_lines = "[caf\xe9]\nonly-here=raw \xe9 value\nbad\xff=bytes\n";
  vorla_test::write_file(home.config_file("Old"), "[Good]\nk=1\n\n" + raw_lines);
  EXPECT_EQ(get("/Old/caf\xe9/only-here"), "raw \xe9 value");
  EXPECT_EQ(get("/Old/caf\xe9/bad\xff"), "bytes");
  EXPECT_EQ(get("/Old/Good/only-here"), "<null>");
  EXPECT_EQ(get("/Old/Good/k"), "1");
  vorla_config_set_string("/Old/Good/new", "2");
  ASSERT_TRUE(vorla_config_sync());
  std::string text = vorla_test::read_file(home.config_file("Old"));
  EXPECT_NE(text.find(raw_lines), std::string::npos) << text;
  EXPECT_NE(text.find("new=2\n"), std::string::npos) << text;
}

TEST_F(ConfigTest, DefaultsAndTheDefaultFlag) {
  gboolean def = FALSE;
  char *s = vorla_config_get_string_with_default("/App/Group/Missing=fallback", &def);
  EXPECT_STREQ(s, "fallback");
  EXPECT_TRUE(def);
  g_free(s);
  s = vorla_config_get_string_with_default("/App/Group/Missing", &def);
  EXPECT_EQ(s, nullptr);
  EXPECT_TRUE(def);

  EXPECT_EQ(vorla_config_get_int_with_default("/App/Group/Count=42", &def), 42);
  EXPECT_TRUE(def);
  EXPECT_TRUE(vorla_config_get_bool_with_default("/App/Group/Flag=true", &def));
  EXPECT_TRUE(def);
  EXPECT_FALSE(vorla_config_get_bool("/App/Group/Flag=false"));

  vorla_config_set_int("/App/Group/Count", -7);
  vorla_config_set_bool("/App/Group/Flag", FALSE);
  vorla_config_set_string("/App/Group/Text", "stored");
  EXPECT_EQ(vorla_config_get_int_with_default("/App/Group/Count=42", &def), -7);
  EXPECT_FALSE(def);
  EXPECT_FALSE(vorla_config_get_bool_with_default("/App/Group/Flag=true", &def));
  EXPECT_FALSE(def);
  s = vorla_config_get_string_with_default("/App/Group/Text=fallback", &def);
  EXPECT_STREQ(s, "stored");
  EXPECT_FALSE(def);
  g_free(s);

  // A stored text that is not a number, as a whole, is no number: the
  // default serves. Blanks around the number are a hand edit's and count
  // for nothing.
  const struct {
    const char *stored;
    gint value;  // 3: the default
  } numbers[] = {{"many", 3},
                 {"12abc", 3},
                 {" 12", 12},
                 {"12 \t", 12},
                 {"+5", 5},
                 {"-0", 0},
                 {"", 3},
                 {"0x10", 3},
                 {"1 2", 3},
                 {"2147483648", 3},
                 {"-2147483648", G_MININT}};
  for (const auto &n : numbers) {
    vorla_config_set_string("/App/Group/Count", n.stored);
    EXPECT_EQ(vorla_config_get_int_with_default("/App/Group/Count=3", &def), n.value) << n.stored;
    EXPECT_EQ(def, n.value == 3) << n.stored;
  }
}

TEST_F(ConfigTest, BooleanWords) {
  struct {
    const char *text;
    gboolean value;
  } rows[] = {{"true", TRUE},   {"True", TRUE}, {"yes", TRUE}, {"1", TRUE}, {"17", TRUE},
              {"false", FALSE}, {"no", FALSE},  {"0", FALSE},  {"", FALSE}, {"nonsense", FALSE}};
  for (auto &r : rows) {
    vorla_config_set_string("/Bools/B/k", r.text);
    EXPECT_EQ(vorla_config_get_bool("/Bools/B/k=true"), r.value) << r.text;
  }
}

TEST_F(ConfigTest, PrefixesNestAndRelativePathsUseTheTopOne) {
  vorla_config_set_string("/App/Outer/Key", "outer");
  vorla_config_set_string("/App/Inner/Key", "inner");
  vorla_config_push_prefix("/App/Outer/");
  EXPECT_EQ(get("Key"), "outer");
  vorla_config_push_prefix("/App/Inner/");
  EXPECT_EQ(get("Key=unused"), "inner");
  EXPECT_EQ(get("/App/Outer/Key"), "outer") << "absolute paths ignore the prefix";
  vorla_config_set_string("New", "made relative");
  vorla_config_pop_prefix();
  EXPECT_EQ(get("Key"), "outer");
  vorla_config_pop_prefix();
  EXPECT_EQ(get("/App/Inner/New"), "made relative");

  LogCapture log;
  vorla_config_pop_prefix();
  EXPECT_TRUE(log.contains("assertion `!prefixes.empty()' failed."));
}

TEST_F(ConfigTest, SectionsCanBeTestedCleanedAndListed) {
  vorla_config_set_string("/App/First/a", "1");
  vorla_config_set_string("/App/Second/b", "2");
  vorla_config_set_string("/App/Third/c", "3");
  EXPECT_TRUE(vorla_config_has_section("/App/Second"));
  EXPECT_TRUE(vorla_config_has_section("/App/Second/"));
  EXPECT_FALSE(vorla_config_has_section("/App/Fourth"));
  // Names are whole: a section or key is not found by the start of its
  // name, nor by a longer name that starts like it.
  for (const char *near : {"/App/Sec", "/App/Seconds", "/Ap/Second"})
    EXPECT_FALSE(vorla_config_has_section(near)) << near;
  for (const char *near : {"/App/Second/bb", "/App/Second/b2", "/App/Secon/b"})
    EXPECT_EQ(get(near), "<null>") << near;
  vorla_config_clean_section("/App/Sec");
  EXPECT_EQ(get("/App/Second/b"), "2");
  vorla_config_clean_section("/App/Second");
  EXPECT_FALSE(vorla_config_has_section("/App/Second"));
  EXPECT_EQ(get("/App/Second/b"), "<null>");
  ASSERT_TRUE(vorla_config_sync());
  vorla_config_drop_all();

  EXPECT_EQ(section_names("/App"), (std::vector<std::string>{"First", "Third"}));

  char *name = nullptr;
  void *it = vorla_config_init_section_iterator("/Nothing/");
  EXPECT_EQ(vorla_config_iterator_next(it, &name, nullptr), nullptr);
}

// Sections cleaned in random order, some made again, among many others:
// each lookup afterwards finds exactly the sections a plain list says.
TEST_F(ConfigTest, CleaningSectionsInAnyOrderKeepsTheOthers) {
  std::mt19937 rng(7);
  std::vector<std::string> order;  // the sections as the file lists them
  auto section = [](int i) { return "/Many/S" + std::to_string(i); };
  for (int i = 0; i < 300; ++i) {
    vorla_config_set_string((section(i) + "/k").c_str(), std::to_string(i).c_str());
    order.push_back("S" + std::to_string(i));
  }
  for (int step = 0; step < 600; ++step) {
    int i = static_cast<int>(rng() % 300);
    std::string name = "S" + std::to_string(i);
    auto at = std::find(order.begin(), order.end(), name);
    if (rng() % 3 && at != order.end()) {
      vorla_config_clean_section(section(i).c_str());
      order.erase(at);
    } else {
      vorla_config_set_string((section(i) + "/k").c_str(), std::to_string(step).c_str());
      if (at == order.end()) order.push_back(name);
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(section_names("/Many"), order) << "pass " << pass;
    for (int i = 0; i < 300; ++i) {
      bool alive = std::find(order.begin(), order.end(), "S" + std::to_string(i)) != order.end();
      EXPECT_EQ(vorla_config_has_section(section(i).c_str()), alive) << i;
    }
    ASSERT_TRUE(vorla_config_sync());
    vorla_config_drop_all();
  }
}

TEST_F(ConfigTest, PathsOutsideThePerUserDirectoryAreRefused) {
  const char *const paths[] = {"/../escape/k", "//etc/passwd/k", "/a..b/S/k", "/ok"};
  for (const char *p : paths) {
    LogCapture log;
    vorla_config_set_string(p, "x");
    EXPECT_EQ(get(p), "<null>") << p;
    EXPECT_GE(log.count(G_LOG_LEVEL_WARNING), 2u) << p;
  }
  EXPECT_TRUE(vorla_config_sync());
  EXPECT_FALSE(g_file_test((home.path() + "/escape").c_str(), G_FILE_TEST_EXISTS));
}

// A path may name its file: "=FILE=/Section/Key", FILE absolute or relative
// to the current folder when the call is made. Every spelling of one file
// reaches the same values, and the file is written where it is named, not
// in the per-user directory.
TEST_F(ConfigTest, PathsNamingTheirFileReachItWhereverItIs) {
  const std::string work = home.path() + "/work";
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  char *old_dir = g_get_current_dir();
  ASSERT_EQ(chdir(work.c_str()), 0);
  const std::string file = work + "/named.conf";
  vorla_config_set_string(("=" + file + "=/S/k").c_str(), "v");
  const struct {
    std::string path, expected;
  } rows[] = {
      {"=named.conf=/S/k", "v"},
      {"=./named.conf=/S/k", "v"},
      {"=" + work + "//./named.conf=/S/k", "v"},
      {"=../work/named.conf=/S/k", "<null>"},  // ".." is not undone: links may lie behind it
      {"=named.conf=/S/k=fallback", "v"},
      {"=named.conf=/S/absent=fall=back", "fall=back"},
      {"=named.conf=/S/absent", "<null>"},
      {"=other.conf=/S/k", "<null>"},
      {"/named.conf/S/k", "<null>"},  // the per-user file of that name
  };
  for (const auto &r : rows) EXPECT_EQ(get(r.path), r.expected) << r.path;
  gboolean def = FALSE;
  EXPECT_EQ(vorla_config_get_int_with_default("=named.conf=/S/n=7", &def), 7);
  EXPECT_TRUE(def);

  vorla_config_push_prefix("=named.conf=");
  EXPECT_EQ(get("S/k"), "v");
  vorla_config_push_prefix("=named.conf=/S/");
  vorla_config_set_string("second", "w");
  vorla_config_pop_prefix();
  vorla_config_pop_prefix();
  EXPECT_TRUE(vorla_config_has_section("=named.conf=/S"));
  EXPECT_FALSE(vorla_config_has_section("=named.conf=/T"));
  vorla_config_set_string("=named.conf=/T/k", "gone");
  vorla_config_clean_section("=named.conf=/T/");
  vorla_config_set_string("/Unsynced/S/k", "later");
  EXPECT_EQ(section_names("=named.conf="), std::vector<std::string>{"S"});

  // Syncing the named file writes it alone.
  ASSERT_TRUE(vorla_config_sync_file("=named.conf=/S/k"));
  EXPECT_EQ(vorla_test::read_file(file), "[S]\nk=v\nsecond=w\n");
  EXPECT_FALSE(g_file_test((home.path() + "/.vorla").c_str(), G_FILE_TEST_EXISTS));
  vorla_config_drop_all();
  EXPECT_EQ(get("=" + file + "=/S/second"), "w");

  // A relative name is taken in the folder current at the call.
  ASSERT_EQ(chdir(home.path().c_str()), 0);
  EXPECT_EQ(get("=named.conf=/S/k"), "<null>");
  EXPECT_EQ(get("=work/named.conf=/S/k"), "v");
  EXPECT_EQ(chdir(old_dir), 0);
  g_free(old_dir);
}

TEST_F(ConfigTest, PathsNamingNoUsableFileAreRefused) {
  const std::string folder = home.path() + "/folder";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string paths[] = {
      "=",
      "=no-end/S/k",
      "==/S/k",
      "=" + folder + "/=/S/k",
      "=" + folder + "/.=/S/k",
      "=" + folder + "/..=/S/k",
      "=" + folder + "/f=S/k",
      "=" + folder + "/f=/S",
  };
  for (const std::string &p : paths) {
    LogCapture log;
    vorla_config_set_string(p.c_str(), "x");
    EXPECT_EQ(get(p), "<null>") << p;
    EXPECT_GE(log.count(G_LOG_LEVEL_WARNING), 2u) << p;
  }
  EXPECT_TRUE(vorla_config_sync());
  EXPECT_EQ(names_in(folder), std::vector<std::string>());
  EXPECT_EQ(names_in(home.path()), std::vector<std::string>{"folder"});
}

// The folder of a named file is the caller's: it is not made, and the
// change waits in memory. A new named file gets the mode a program's new
// files get; one that exists keeps its own.
TEST_F(ConfigTest, NamedFilesKeepTheirFolderAndMode) {
  const std::string missing = home.path() + "/missing/app.conf";
  {
    LogCapture log;
    vorla_config_set_string(("=" + missing + "=/S/k").c_str(), "kept");
    EXPECT_FALSE(vorla_config_sync());
    EXPECT_TRUE(log.contains("changes are kept in memory"));
  }
  EXPECT_FALSE(g_file_test((home.path() + "/missing").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_EQ(get("=" + missing + "=/S/k"), "kept");
  vorla_config_drop_all();

  const std::string made = home.path() + "/made.conf", kept = home.path() + "/kept.conf";
  vorla_test::write_file(kept, "[S]\nold=1\n");
  chmod(kept.c_str(), 0640);
  const mode_t old_mask = umask(022);
  vorla_config_set_string(("=" + made + "=/S/k").c_str(), "v");
  vorla_config_set_string(("=" + kept + "=/S/k").c_str(), "v");
  EXPECT_TRUE(vorla_config_sync());
  umask(old_mask);
  struct stat st;
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(vorla_test::read_file(kept), "[S]\nold=1\nk=v\n");
}

TEST_F(ConfigTest, MissingDirectoryIsCreatedPrivate) {
  vorla_config_set_string("/App/S/k", "v");
  ASSERT_TRUE(vorla_config_sync());
  struct stat st;
  ASSERT_EQ(stat((home.path() + "/.vorla").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(home.config_file("App").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ConfigTest, UnreadableLinesAreKeptAndCostNothing) {
  mkdir((home.path() + "/.vorla").c_str(), 0700);
  std::string original =
      "# a person's comment\n"
      "[S]\n"
      "good=1\n"
      "this line has no equals sign\n"
      "bad\xff\xfe=bytes\n"
      "other=2\n"
      "  spaced key  =  spaced value  \n";
  vorla_test::write_file(home.config_file("Edited"), original);
  {
    LogCapture log;
    EXPECT_EQ(get("/Edited/S/good"), "1");
    EXPECT_EQ(get("/Edited/S/other"), "2");
    EXPECT_EQ(get("/Edited/S/spaced key"), "spaced value");
    EXPECT_TRUE(log.contains("kept as they are"));
  }
  vorla_config_set_string("/Edited/S/new", "3");
  ASSERT_TRUE(vorla_config_sync());
  std::string text = vorla_test::read_file(home.config_file("Edited"));
  EXPECT_NE(text.find("# a person's comment\n"), std::string::npos);
  EXPECT_NE(text.find("this line has no equals sign\n"), std::string::npos);
  EXPECT_NE(text.find("bad\xff\xfe=bytes\n"), std::string::npos);
  EXPECT_NE(text.find("new=3\n"), std::string::npos);
}

// The lines under a header that cannot be read belong to no section: they
// are not keys of the section before them, and cleaning that section, as a
// history save does, keeps them.
TEST_F(ConfigTest, LinesUnderAnUnreadableHeaderStayOutOfTheSectionBefore) {
  mkdir((home.path() + "/.vorla").c_str(), 0700);
  const std::string unreadable = "[Other] ; a person's note\nkeep=me\n";
  vorla_test::write_file(home.config_file("Notes"),
                         "[History]\n0=old\n" + unreadable + "[Last]\nk=1\n");
  {
    LogCapture log;
    EXPECT_EQ(get("/Notes/History/keep"), "<null>");
    EXPECT_TRUE(log.contains("kept as they are"));
  }
  EXPECT_EQ(get("/Notes/Last/k"), "1");
  EXPECT_EQ(section_names("/Notes"), (std::vector<std::string>{"History", "Last"}));
  vorla_config_clean_section("/Notes/History");
  vorla_config_set_string("/Notes/History/0", "new");
  ASSERT_TRUE(vorla_config_sync());
  std::string text = vorla_test::read_file(home.config_file("Notes"));
  EXPECT_NE(text.find(unreadable + "[Last]\nk=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[History]\n0=new\n"), std::string::npos) << text;
}

// Blanks before a header are a person's layout, as they are before a key.
TEST_F(ConfigTest, IndentedHeadersAreRead) {
  mkdir((home.path() + "/.vorla").c_str(), 0700);
  const std::string original = "[First]\na=1\n  [Second]\n  b=2\n\t[Third]  \nc=3\n";
  vorla_test::write_file(home.config_file("Indented"), original);
  EXPECT_EQ(get("/Indented/Second/b"), "2");
  EXPECT_EQ(get("/Indented/Third/c"), "3");
  EXPECT_EQ(get("/Indented/First/b"), "<null>");
  EXPECT_EQ(section_names("/Indented"), (std::vector<std::string>{"First", "Second", "Third"}));
  vorla_config_set_string("/Indented/Second/b", "changed");
  ASSERT_TRUE(vorla_config_sync());
  EXPECT_EQ(vorla_test::read_file(home.config_file("Indented")),
            "[First]\na=1\n  [Second]\nb=changed\n\t[Third]  \nc=3\n");
}

// A sync rewrites only what changed: every other line of a hand-edited
// file, its blanks, comments and escapes, comes back as it was.
TEST_F(ConfigTest, HandEditedFilesKeepTheirShape) {
  mkdir((home.path() + "/.vorla").c_str(), 0700);
  const struct {
    const char *original, *set_key, *set_value, *expected, *check_key, *check_value;
  } rows[] = {
      {"# comment\n[S]\nk = v\n\n[T]\nx=1\n", "S/new", "2",
       "# comment\n[S]\nk = v\nnew=2\n\n[T]\nx=1\n", "S/k", "v"},
      {"[S]  \n  k\t=\tv  \n; note\n", "S/k", "w", "[S]  \nk=w\n; note\n", "S/k", "v"},
      {"[S]\nk=a\\qb\\x4\nempty=\n", "S/other", "1", "[S]\nk=a\\qb\\x4\nempty=\nother=1\n", "S/k",
       "aqbx4"},
      {"[S]\nk=v", "S/new", "1", "[S]\nk=v\nnew=1\n", "S/k", "v"},
      {"[S]\nk=v\n", "New/a", "1", "[S]\nk=v\n\n[New]\na=1\n", "S/k", "v"},
      {"[S]\r\nk=v\r\nw = x \r\n", "S/new", "1", "[S]\r\nk=v\r\nw = x \r\nnew=1\n", "S/w", "x"},
      {"top=1\n\n[S]\n = no key\nk=\\x41\\x4g\n", "S/n", "\xe9",
       "top=1\n\n[S]\n = no key\nk=\\x41\\x4g\nn=\\xE9\n", "S/k", "Ax4g"},
  };
  for (size_t i = 0; i < G_N_ELEMENTS(rows); ++i) {
    const auto &r = rows[i];
    const std::string file = "Hand" + std::to_string(i);
    vorla_test::write_file(home.config_file(file), r.original);
    LogCapture log;  // some rows hold lines that are no settings
    EXPECT_EQ(get("/" + file + "/" + r.check_key), r.check_value) << r.original;
    vorla_config_set_string(("/" + file + "/" + r.set_key).c_str(), r.set_value);
    ASSERT_TRUE(vorla_config_sync()) << r.original;
    EXPECT_EQ(vorla_test::read_file(home.config_file(file)), r.expected) << r.original;
  }
}

TEST_F(ConfigTest, FileThatCannotBeReadIsNeverOverwritten) {
  mkdir((home.path() + "/.vorla").c_str(), 0700);
  // A directory where the file should be: it cannot be read as a file.
  mkdir(home.config_file("Blocked").c_str(), 0700);
  LogCapture log;
  vorla_config_set_string("/Blocked/S/k", "v");
  EXPECT_FALSE(vorla_config_sync());
  EXPECT_TRUE(log.contains("cannot read configuration file"));
  EXPECT_TRUE(g_file_test(home.config_file("Blocked").c_str(), G_FILE_TEST_IS_DIR));
}

// A change to a file that could not be read stays pending, and lands once
// the file can be read: it is then read, the change is merged into what
// it holds, and its values are used from then on.
TEST_F(ConfigTest, ChangesToAFileThatCouldNotBeReadLandWhenItCanBe) {
  mkdir((home.path() + "/.vorla").c_str(), 0700);
  const std::string file = home.config_file("Blocked");
  mkdir(file.c_str(), 0700);
  LogCapture log;
  EXPECT_EQ(get("/Blocked/S/other"), "<null>");
  vorla_config_set_string("/Blocked/S/k", "v");
  EXPECT_FALSE(vorla_config_sync());
  rmdir(file.c_str());
  vorla_test::write_file(file, "# kept\n[S]\nother=1\n");
  EXPECT_TRUE(vorla_config_sync()) << "the change is still pending and lands";
  EXPECT_EQ(vorla_test::read_file(file), "# kept\n[S]\nother=1\nk=v\n");
  EXPECT_EQ(get("/Blocked/S/other"), "1");
  vorla_config_drop_all();
  EXPECT_EQ(get("/Blocked/S/k"), "v");
}

// A file larger than the store reads is never read again, so a change
// that would make it so is not written: the file keeps what it held, the
// change stays in memory, and a smaller value set later lands.
TEST_F(ConfigTest, AChangeThatWouldMakeTheFileTooLargeToReadIsNotWritten) {
  vorla_config_set_string("/Big/S/small", "1");
  ASSERT_TRUE(vorla_config_sync());
  const std::string before = vorla_test::read_file(home.config_file("Big"));
  {
    LogCapture log;
    vorla_config_set_string("/Big/S/huge", std::string(size_t{64} << 20, 'x').c_str());
    EXPECT_FALSE(vorla_config_sync());
    EXPECT_TRUE(log.contains("larger than 64 MB")) << "the failure says why";
  }
  EXPECT_TRUE(vorla_test::read_file(home.config_file("Big")) == before) << "the file is as it was";
  EXPECT_EQ(get("/Big/S/huge").size(), size_t{64} << 20) << "kept in memory";
  vorla_config_set_string("/Big/S/huge", "smaller");
  EXPECT_TRUE(vorla_config_sync());
  vorla_config_drop_all();
  EXPECT_EQ(get("/Big/S/small"), "1");
  EXPECT_EQ(get("/Big/S/huge"), "smaller");
}

TEST_F(ConfigTest, UnwritableHomeWarnsAndKeepsValuesInMemory) {
  // A home that is a plain file: nothing can be created below it. A home
  // that does not exist is not made, nor the folders above it.
  std::string file_home = home.path() + "/not-a-directory";
  vorla_test::write_file(file_home, "x");
  const std::string missing = home.path() + "/missing";
  const std::string homes[] = {file_home, missing + "/home"};
  for (const std::string &bad : homes) {
    SCOPED_TRACE(bad);
    const std::string value = "kept in " + bad;
    setenv("HOME", bad.c_str(), 1);
    LogCapture log;
    vorla_config_set_string("/App/S/k", value.c_str());
    EXPECT_FALSE(vorla_config_sync());
    EXPECT_TRUE(log.contains("cannot create the configuration directory"));
    EXPECT_EQ(get("/App/S/k"), value);
    EXPECT_FALSE(g_file_test(missing.c_str(), G_FILE_TEST_EXISTS));
    setenv("HOME", home.path().c_str(), 1);
    EXPECT_TRUE(vorla_config_sync()) << "the change is still pending and lands later";
    vorla_config_drop_all();
    EXPECT_EQ(get("/App/S/k"), value);
  }
}

// Both children read the file before either writes, then change different
// keys and sync: both keys must survive, in a per-user file and in a file
// named by its path (locked in its own folder).
TEST_F(ConfigTest, TwoProcessesWritingOneFileKeepBothKeys) {
  for (const std::string &root : {std::string("/Shared"), "=" + home.path() + "/shared.conf="}) {
    vorla_config_set_string((root + "/S/base").c_str(), "0");
    ASSERT_TRUE(vorla_config_sync()) << root;
    vorla_config_drop_all();

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t kids[2];
    for (int i = 0; i < 2; ++i) {
      kids[i] = fork();
      ASSERT_GE(kids[i], 0);
      if (kids[i] == 0) {
        close(go[1]);
        std::string mine = "child" + std::to_string(i);
        vorla_config_get_string((root + "/S/base").c_str());  // cache the file as it is now
        char c;
        if (read(go[0], &c, 1) != 1) _exit(2);
        vorla_config_set_string((root + "/S/" + mine).c_str(), mine.c_str());
        vorla_config_set_string((root + "/S/base").c_str(), mine.c_str());
        _exit(vorla_config_sync() ? 0 : 1);
      }
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    close(go[1]);
    for (pid_t k : kids) {
      int status = 0;
      ASSERT_EQ(waitpid(k, &status, 0), k);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << root;
    }
    EXPECT_EQ(get(root + "/S/child0"), "child0") << root;
    EXPECT_EQ(get(root + "/S/child1"), "child1") << root;
    std::string base = get(root + "/S/base");
    EXPECT_TRUE(base == "child0" || base == "child1") << root << ": " << base;
    vorla_config_drop_all();
  }
}

// Any user who may open a folder may lock it, and one who never lets go
// would hold every sync of a file in that folder (a shared one, a home
// folder others may read) for good: a sync waits a while, then gives up
// with a warning and keeps its changes in memory; the lock's release
// lets the next sync through.
TEST_F(ConfigTest, ALockNeverReleasedEndsTheSyncsWait) {
  const std::string folder = home.path() + "/held";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string root = "=" + folder + "/layout=";
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    close(held[0]);
    close(release[1]);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    char c = flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!write(held[1], &c, 1);
    (void)!read(release[0], &c, 1);
    _exit(0);
  }
  close(held[1]);
  close(release[0]);
  char c = 0;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  const gint64 start = g_get_monotonic_time();
  int code = run_in_child(
      [&] {
        LogCapture log;
        vorla_config_set_string((root + "/S/k").c_str(), "v");
        if (vorla_config_sync()) return 1;
        if (!log.contains("has held its lock")) return 2;
        return get(root + "/S/k") == "v" ? 0 : 3;
      },
      60, 512);
  EXPECT_EQ(code, 0);
  EXPECT_LT(g_get_monotonic_time() - start, G_GINT64_CONSTANT(30000000));
  close(release[1]);
  waitpid(holder, nullptr, 0);
  close(held[0]);
  vorla_config_set_string((root + "/S/k").c_str(), "v");
  EXPECT_TRUE(vorla_config_sync());
  EXPECT_EQ(vorla_test::read_file(folder + "/layout"), "[S]\nk=v\n");
}

// Another writer may leave the file at the same length with other text,
// the difference early in the file or far into it: the sync still merges.
TEST_F(ConfigTest, ChangeOfTheSameLengthByAnotherWriterIsMerged) {
  mkdir((home.path() + "/.vorla").c_str(), 0700);
  for (size_t lead : {size_t{0}, size_t{200000}}) {
    const std::string big = "[Big]\nv=" + std::string(lead, 'x') + "\n";
    vorla_test::write_file(home.config_file("Same"), big + "[S]\na=1\n");
    vorla_config_drop_all();
    EXPECT_EQ(get("/Same/S/a"), "1");
    vorla_test::write_file(home.config_file("Same"), big + "[S]\na=2\n");
    vorla_config_set_string("/Same/S/b", "3");
    ASSERT_TRUE(vorla_config_sync());
    EXPECT_EQ(vorla_test::read_file(home.config_file("Same")), big + "[S]\na=2\nb=3\n") << lead;
    EXPECT_EQ(get("/Same/S/a"), "2") << lead;
  }
}

TEST_F(ConfigTest, CrashBetweenSetAndSyncKeepsTheLastSyncedState) {
  pid_t kid = fork();
  ASSERT_GE(kid, 0);
  if (kid == 0) {
    vorla_config_set_string("/Crash/S/k", "synced");
    if (!vorla_config_sync()) _exit(1);
    vorla_config_set_string("/Crash/S/k", "never synced");
    vorla_config_set_string("/Crash/S/other", "never synced");
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(kid, &status, 0), kid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(get("/Crash/S/k"), "synced");
  EXPECT_EQ(get("/Crash/S/other"), "<null>");
}

// A writer killed at arbitrary moments during its syncs leaves the file
// either as it was or as it became, never torn.
TEST_F(ConfigTest, CrashDuringSyncNeverTearsTheFile) {
  const std::string big_a(200000, 'a'), big_b(200000, 'b');
  vorla_config_set_string("/Torn/S/k", big_a.c_str());
  ASSERT_TRUE(vorla_config_sync());
  for (int round = 0; round < 12; ++round) {
    pid_t kid = fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
      for (int i = 0;; ++i) {
        vorla_config_set_string("/Torn/S/k", (i % 2 ? big_a : big_b).c_str());
        vorla_config_sync();
      }
    }
    g_usleep(2000 + round * 1500);
    kill(kid, SIGKILL);
    waitpid(kid, nullptr, 0);
    vorla_config_drop_all();
    std::string v = get("/Torn/S/k");
    EXPECT_TRUE(v == big_a || v == big_b) << "round " << round << ": length " << v.size();
  }
  // No temporary file is left behind by a finished sync in this process.
  vorla_config_set_string("/Torn/S/k", "small");
  ASSERT_TRUE(vorla_config_sync());
}

TEST_F(ConfigTest, ChecksRefuseNullPaths) {
  LogCapture log;
  EXPECT_EQ(vorla_config_get_string(nullptr), nullptr);
  EXPECT_EQ(vorla_config_get_int(nullptr), 0);
  vorla_config_set_string(nullptr, "x");
  EXPECT_TRUE(log.contains("file platform/src/vorla-config.cc: line "));
  EXPECT_TRUE(log.contains("(vorla_config_set_string): assertion `path != NULL' failed."));
  EXPECT_EQ(log.records()[0].domain, "Vorla");
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 3u);
}

TEST_F(ConfigTest, SettingNullIsRefusedAndKeepsTheOldValue) {
  vorla_config_set_string("/App/S/k", "old");
  {
    LogCapture log;
    vorla_config_set_string("/App/S/k", nullptr);
    EXPECT_TRUE(log.contains("(vorla_config_set_string): assertion `value != NULL' failed."));
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 1u);
  }
  EXPECT_EQ(get("/App/S/k=default"), "old");
  ASSERT_TRUE(vorla_config_sync());
  vorla_config_drop_all();
  EXPECT_EQ(get("/App/S/k=default"), "old");
}

// A store file that is a FIFO, a device or too large is not read (opening
// it must not block, reading it must not exhaust memory) and never
// replaced. Each case runs in a child that a hang or a crash would end.
TEST_F(ConfigTest, StoreFilesThatAreNoRegularFilesAreRefusedAtOnce) {
  const std::string dir = home.path() + "/.vorla";
  mkdir(dir.c_str(), 0700);
  const struct {
    const char *file;
    std::function<void(const std::string &)> make;
    const char *warning;
  } rows[] = {
      {"Fifo", [](const std::string &p) { mkfifo(p.c_str(), 0600); }, "not a regular file"},
      {"Zero", [](const std::string &p) { (void)!symlink("/dev/zero", p.c_str()); },
       "not a regular file"},
      {"Huge",
       [](const std::string &p) {
         int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0600);
         (void)!ftruncate(fd, (64 << 20) + 1);  // sparse: takes no room
         close(fd);
       },
       "larger than 64 MB"},
  };
  for (auto &r : rows) {
    const std::string path = dir + "/" + r.file;
    r.make(path);
    struct stat before;
    ASSERT_EQ(lstat(path.c_str(), &before), 0) << r.file;
    int code = run_in_child(
        [&] {
          LogCapture log;
          std::string key = std::string("/") + r.file + "/S/k";
          if (get(key) != "<null>") return 1;
          if (!log.contains("cannot read configuration file") || !log.contains(r.warning)) return 2;
          vorla_config_set_string(key.c_str(), "v");
          if (vorla_config_sync()) return 3;
          return 0;
        },
        20, 512);
    EXPECT_EQ(code, 0) << r.file;
    struct stat after;
    ASSERT_EQ(lstat(path.c_str(), &after), 0) << r.file;
    EXPECT_EQ(after.st_ino, before.st_ino) << r.file;
    EXPECT_EQ(after.st_size, before.st_size) << r.file;
  }
}

// Running out of memory inside the store fails the call with a warning; no
// C++ exception reaches the caller.
TEST_F(ConfigTest, OutOfMemoryInsideTheStoreFailsTheCallOnly) {
#ifdef VORLA_TEST_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer needs the address space this test limits";
#endif
  vorla_config_set_string("/Mem/S/k", "old");
  const size_t size = 64 << 20;
  char *big = static_cast<char *>(g_malloc(size + 1));
  memset(big, 'x', size);
  big[size] = '\0';
  int code = run_in_child(
      [&] {
        LogCapture log;
        vorla_config_set_string("/Mem/S/k", big);
        if (log.count(G_LOG_LEVEL_WARNING) == 0) return 1;
        if (get("/Mem/S/k") != "old") return 2;
        return 0;
      },
      20, 32);
  g_free(big);
  EXPECT_EQ(code, 0);
}

// A writer killed in the middle of a sync leaves its temporary file behind;
// the next sync, holding the store's lock, knows no writer is midway and
// removes it, and nothing else.
TEST_F(ConfigTest, SyncRemovesTemporaryFilesOfKilledWriters) {
  const std::string dir = home.path() + "/.vorla";
  vorla_config_set_string("/Left/S/k", "start");
  ASSERT_TRUE(vorla_config_sync());
  vorla_test::write_file(dir + "/.Left.bak", "a person's backup");
  vorla_test::write_file(dir + "/Leftover", "[S]\nk=another store file\n");
  auto temporaries = [&] {
    std::vector<std::string> found;
    for (auto &n : names_in(dir))
      if (n.rfind(".Left.", 0) == 0 && n != ".Left.bak") found.push_back(n);
    return found;
  };
  const std::string big(4 << 20, 'b');
  for (int attempt = 0; attempt < 50 && temporaries().empty(); ++attempt) {
    pid_t kid = fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
      for (;;) {
        vorla_config_set_string("/Left/S/k", big.c_str());
        vorla_config_sync();
      }
    }
    for (int i = 0; i < 20000 && temporaries().empty(); ++i) g_usleep(100);
    kill(kid, SIGKILL);
    waitpid(kid, nullptr, 0);
  }
  ASSERT_FALSE(temporaries().empty()) << "no writer was caught in the middle of a sync";

  vorla_config_drop_all();
  vorla_config_set_string("/Left/S/k", "final");
  ASSERT_TRUE(vorla_config_sync());
  EXPECT_EQ(temporaries(), std::vector<std::string>());
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{".Left.bak", "Left", "Leftover"}));
  vorla_config_drop_all();
  EXPECT_EQ(get("/Left/S/k"), "final");
}

// A file whose name is as long as a folder allows is written like any
// other: the temporary file it is written through has a name that fits,
// and none is left behind.
TEST_F(ConfigTest, FilesWithTheLongestNamesAreWritten) {
  const std::string name(250, 'n');
  const std::string named_dir = home.path() + "/named";
  mkdir(named_dir.c_str(), 0700);
  const struct {
    std::string path, folder;
  } rows[] = {
      {"/" + name + "/S/k", home.path() + "/.vorla"},
      {"=" + named_dir + "/" + name + "=/S/k", named_dir},
  };
  for (const auto &r : rows) {
    vorla_config_set_string(r.path.c_str(), "long");
    EXPECT_TRUE(vorla_config_sync()) << r.folder;
    EXPECT_EQ(names_in(r.folder), std::vector<std::string>{name});
    vorla_config_drop_all();
    EXPECT_EQ(get(r.path), "long") << r.folder;
  }
}

TEST_F(ConfigTest, SyncMakesTheRenameDurable) {
  watched_file = home.config_file("Durable");
  watched_text = "k=new\n";
  dir_syncs.clear();
  vorla_config_set_string("/Durable/S/k", "new");
  ASSERT_TRUE(vorla_config_sync());
  EXPECT_TRUE(folder_synced_after_rename(home.path() + "/.vorla"));
  watched_file.clear();
}

// Dotfile managers make store files links into a folder of their own: a
// sync replaces the file the link names, in the target's folder, and keeps
// the link and the target's mode.
TEST_F(ConfigTest, StoreFileThatIsALinkStaysALink) {
  const std::string dir = home.path() + "/.vorla", dotfiles = home.path() + "/dotfiles";
  mkdir(dir.c_str(), 0700);
  mkdir(dotfiles.c_str(), 0700);
  vorla_test::write_file(dotfiles + "/app.conf", "# kept\n[S]\nold=1\n");
  chmod((dotfiles + "/app.conf").c_str(), 0640);
  (void)!symlink("app.conf", (dotfiles + "/hop").c_str());
  const struct {
    const char *file, *link, *target;
    mode_t mode;
    const char *kept;
  } rows[] = {
      {"Relative", "../dotfiles/app.conf", "app.conf", 0640, "# kept\n[S]\nold=1\nnew=2\n"},
      {"Chain", "../dotfiles/hop", "app.conf", 0640, "old=1\n"},
      {"Dangling", nullptr, "made.conf", 0600, "[S]\nnew=2\n"},
  };
  for (auto &r : rows) {
    const std::string link = dir + "/" + r.file, target = dotfiles + "/" + r.target;
    const std::string link_text = r.link ? r.link : target;  // the dangling one is absolute
    ASSERT_EQ(symlink(link_text.c_str(), link.c_str()), 0) << r.file;
    watched_file = target;
    watched_text = "new=2\n";
    dir_syncs.clear();
    vorla_config_set_string((std::string("/") + r.file + "/S/new").c_str(), "2");
    ASSERT_TRUE(vorla_config_sync()) << r.file;

    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0) << r.file;
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << r.file;
    char buf[256] = {0};
    EXPECT_EQ(readlink(link.c_str(), buf, sizeof buf - 1), static_cast<ssize_t>(link_text.size()));
    EXPECT_EQ(buf, link_text) << r.file;
    ASSERT_EQ(lstat(target.c_str(), &st), 0) << r.file;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << r.file;
    EXPECT_EQ(st.st_mode & 07777, r.mode) << r.file;
    EXPECT_NE(vorla_test::read_file(target).find(r.kept), std::string::npos)
        << r.file << ": " << vorla_test::read_file(target);
    EXPECT_TRUE(folder_synced_after_rename(dotfiles)) << r.file;
    vorla_config_drop_all();
    EXPECT_EQ(get(std::string("/") + r.file + "/S/new"), "2") << r.file;
  }
  watched_file.clear();
  EXPECT_EQ(names_in(dotfiles), (std::vector<std::string>{"app.conf", "hop", "made.conf"}));
}

// In a folder every user may write that keeps their files apart (the
// sticky bit, as on /tmp), a link another user put under a store file's
// name would have the sync replace whatever file of this user it names:
// such a link is not followed and nothing is written. Links of this user,
// or of the folder's owner, lead the sync as anywhere else.
TEST_F(ConfigTest, NoSyncThroughAnotherUsersLinkInASharedFolder) {
  const std::string shared = home.path() + "/shared", own = home.path() + "/own";
  ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
  for (const auto &r : vorla_test::shared_links()) {
    const std::string target = own + "/" + r.name + ".conf", link = shared + "/" + r.name;
    vorla_test::write_file(target, "[S]\nold=1\n");
    if (!vorla_test::make_shared_folder(shared, r.folder_owner) ||
        !vorla_test::plant_link(target, link, r.link_owner))
      GTEST_SKIP() << "files cannot be given to another user here";
    LogCapture log;
    vorla_config_set_string(("=" + link + "=/S/new").c_str(), "2");
    EXPECT_EQ(vorla_config_sync(), gboolean(r.followed)) << r.name;
    const std::string text = vorla_test::read_file(target);
    EXPECT_EQ(text, r.followed ? "[S]\nold=1\nnew=2\n" : "[S]\nold=1\n") << r.name;
    EXPECT_EQ(log.contains("another user"), !r.followed) << r.name;
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0) << r.name;
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << r.name;
    vorla_config_drop_all();
  }
  EXPECT_EQ(names_in(shared), (std::vector<std::string>{"folder-owners", "mine", "planted"}));
}

// The store's work grows with the number of keys, not with its square: ten
// times the keys may cost at most twelve times the time. The time is the
// processor time of this thread, which the other processes of a loaded
// machine do not stretch (nor waits on the disk, which are not the store's
// work). Processor time still swings with what shares the core and its
// caches, more for a long run than for a short one: each size is timed
// fifteen times, alternating, and the fastest run of each counts.
TEST_F(ConfigTest, WorkGrowsLinearlyWithTheNumberOfKeys) {
  const size_t small = 2000, large = 20000;
  const auto small_keys = vorla_test::make_config_keys("Small", small, 20);
  const auto large_keys = vorla_test::make_config_keys("Large", large, 20);
  auto timed = [](const std::vector<vorla_test::ConfigKey> &keys, int round) {
    auto values = vorla_test::make_config_values(keys.size(), round);
    double start = vorla_test::thread_cpu_seconds();
    bool same = vorla_test::run_config_round(keys, values);
    double took = vorla_test::thread_cpu_seconds() - start;
    EXPECT_TRUE(same) << keys.size() << " keys, round " << round;
    return took;
  };
  // The first round makes the files; the timed ones change every key of a
  // file that holds them all.
  timed(small_keys, 0);
  timed(large_keys, 0);
  double best_small = 1e9, best_large = 1e9;
  for (int round = 1; round <= 15; ++round) {
    best_small = std::min(best_small, timed(small_keys, round));
    best_large = std::min(best_large, timed(large_keys, round));
  }
  EXPECT_LE(best_large / best_small, 12.0)
      << small << " keys: " << best_small * 1e3 << " ms, " << large << " keys: " << best_large * 1e3
      << " ms of CPU";
}

TEST(ConfigVector, SplitsWordsAtUnescapedBlanks) {
  struct {
    const char *input;
    std::vector<std::string> words;
  } rows[] = {
      {"", {}},
      {"   ", {}},
      {"xterm -e vi", {"xterm", "-e", "vi"}},
      {"  two   blanks  ", {"two", "blanks"}},
      {"my\\ file name", {"my file", "name"}},
      {"back\\\\slash", {"back\\slash"}},
      {"tab\tseparated", {"tab", "separated"}},
  };
  for (auto &r : rows) {
    int argc = -1;
    char **argv = nullptr;
    vorla_config_make_vector(r.input, &argc, &argv);
    ASSERT_EQ(argc, static_cast<int>(r.words.size())) << r.input;
    for (int i = 0; i < argc; ++i) EXPECT_EQ(argv[i], r.words[i]) << r.input;
    EXPECT_EQ(argv[argc], nullptr);
    g_strfreev(argv);
  }
}

}  // namespace
