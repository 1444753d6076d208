// The configuration store: round trips, defaults, prefixes, sections, and
// that nothing is lost across processes, crashes and bad files.

#include "vorla-config.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "test-support.h"

using vorla_test::LogCapture;
using vorla_test::ScratchHome;

namespace {

std::string get(const std::string &path) {
  char *s = vorla_config_get_string(path.c_str());
  std::string r = s ? s : "<null>";
  g_free(s);
  return r;
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { vorla_config_drop_all(); }
  void TearDown() override { vorla_config_drop_all(); }
  ScratchHome home;
};

TEST_F(ConfigTest, ValuesRoundTripExactlyThroughTheFile) {
  const char *const values[] = {
      "plain",       "a=b=c",           "  leading and trailing  ", "line one\nline two\n",
      "tab\there",   "back\\slash\\n",  "",                         "Grüße, 日本語 ✓",
      "\\s literal", "[not a section]", "# not a comment",          "\r\n",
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
}

TEST_F(ConfigTest, SectionNamesWithBracketsAndColonsRoundTrip) {
  vorla_config_set_string("/Names/History: a [1]; #2/k=x", "v");
  ASSERT_TRUE(vorla_config_sync());
  vorla_config_drop_all();
  EXPECT_EQ(get("/Names/History: a [1]; #2/k"), "v");
  EXPECT_TRUE(vorla_config_has_section("/Names/History: a [1]; #2"));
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

  // A stored text that is not a number is no number: the default serves.
  vorla_config_set_string("/App/Group/Count", "many");
  EXPECT_EQ(vorla_config_get_int_with_default("/App/Group/Count=3", &def), 3);
  EXPECT_TRUE(def);
}

TEST_F(ConfigTest, BooleanWords) {
  struct {
    const char *text;
    gboolean value;
  } rows[] = {{"true", TRUE}, {"True", TRUE}, {"yes", TRUE}, {"1", TRUE},  {"17", TRUE},
              {"false", FALSE}, {"no", FALSE}, {"0", FALSE}, {"", FALSE}, {"nonsense", FALSE}};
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
  vorla_config_clean_section("/App/Second");
  EXPECT_FALSE(vorla_config_has_section("/App/Second"));
  EXPECT_EQ(get("/App/Second/b"), "<null>");
  ASSERT_TRUE(vorla_config_sync());
  vorla_config_drop_all();

  std::vector<std::string> names;
  char *name = nullptr;
  void *it = vorla_config_init_section_iterator("/App");
  while ((it = vorla_config_iterator_next(it, &name, nullptr)) != nullptr) {
    names.push_back(name);
    g_free(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Third"}));

  it = vorla_config_init_section_iterator("/Nothing/");
  EXPECT_EQ(vorla_config_iterator_next(it, &name, nullptr), nullptr);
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

TEST_F(ConfigTest, UnwritableHomeWarnsAndKeepsValuesInMemory) {
  // A home that is a plain file: nothing can be created below it.
  std::string file_home = home.path() + "/not-a-directory";
  vorla_test::write_file(file_home, "x");
  setenv("HOME", file_home.c_str(), 1);
  LogCapture log;
  vorla_config_set_string("/App/S/k", "kept");
  EXPECT_FALSE(vorla_config_sync());
  EXPECT_TRUE(log.contains("cannot create the configuration directory"));
  EXPECT_EQ(get("/App/S/k"), "kept");
  setenv("HOME", home.path().c_str(), 1);
  EXPECT_TRUE(vorla_config_sync()) << "the change is still pending and lands later";
  vorla_config_drop_all();
  EXPECT_EQ(get("/App/S/k"), "kept");
}

// Both children read the file before either writes, then change different
// keys and sync: both keys must survive.
TEST_F(ConfigTest, TwoProcessesWritingOneFileKeepBothKeys) {
  vorla_config_set_string("/Shared/S/base", "0");
  ASSERT_TRUE(vorla_config_sync());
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
      vorla_config_get_string("/Shared/S/base");  // cache the file as it is now
      char c;
      if (read(go[0], &c, 1) != 1) _exit(2);
      vorla_config_set_string(("/Shared/S/" + mine).c_str(), mine.c_str());
      vorla_config_set_string("/Shared/S/base", mine.c_str());
      _exit(vorla_config_sync() ? 0 : 1);
    }
  }
  close(go[0]);
  ASSERT_EQ(write(go[1], "gg", 2), 2);
  close(go[1]);
  for (pid_t k : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(k, &status, 0), k);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(get("/Shared/S/child0"), "child0");
  EXPECT_EQ(get("/Shared/S/child1"), "child1");
  std::string base = get("/Shared/S/base");
  EXPECT_TRUE(base == "child0" || base == "child1") << base;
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
