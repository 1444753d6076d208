// Core library start-up, option tables and file lookup.

#include "vorla-files.h"
#include "vorla-lib.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test-support.h"

using vorla_test::ScratchHome;

namespace {

// Checks option parsing, library start-up and file lookup. The parsing tests call vorla_lib_init,
// register their tables and then parse; the callback named in a table's first entry appends to
// this shared list, which is compared with the expected order. Cases that end the process, or need
// a process of their own, run in a child through EXPECT_EXIT, so what they change in memory does
// not reach the later tests.
std::vector<std::string> events;

// popt hands over the description field of the callback entry as data, so the tables can share
// this function and still be told apart by "first" and "second". The long name is recorded even
// when the short one was typed: -b gives "second:beta", and --alpha=x gives "first:alpha=x".
void record(poptContext, enum poptCallbackReason reason, const struct poptOption *opt,
            const char *arg, void *data) {
  const char *table = static_cast<const char *>(data);
  switch (reason) {
    case POPT_CALLBACK_REASON_PRE: events.push_back(std::string(table) + ":pre"); break;
    case POPT_CALLBACK_REASON_POST: events.push_back(std::string(table) + ":post"); break;
    case POPT_CALLBACK_REASON_OPTION:
      events.push_back(std::string(table) + ":" + opt->longName +
                       (arg ? "=" + std::string(arg) : ""));
      break;
  }
}

// The PRE and POST flags ask for one call before the options and one after; without them the
// callback would hear of options only. The alpha entry has no variable to store into, so its text
// reaches the program through the callback's arg.
const struct poptOption first_table[] = {
    {nullptr, '\0', POPT_ARG_CALLBACK | POPT_CBFLAG_PRE | POPT_CBFLAG_POST,
     reinterpret_cast<void *>(record), 0, "first", nullptr},
    {"alpha", '\0', POPT_ARG_STRING, nullptr, 0, "The alpha option", "TEXT"},
    POPT_TABLEEND};
const struct poptOption second_table[] = {
    {nullptr, '\0', POPT_ARG_CALLBACK | POPT_CBFLAG_PRE | POPT_CBFLAG_POST,
     reinterpret_cast<void *>(record), 0, "second", nullptr},
    {"beta", 'b', POPT_ARG_NONE, nullptr, 0, "The beta option", nullptr},
    POPT_TABLEEND};

// A version option as the programs have it: printed from its callback,
// which ends the process; popt's help options beside it.
void print_version(poptContext, enum poptCallbackReason reason, const struct poptOption *,
                   const char *, void *) {
  // version_table sets neither the PRE nor the POST flag, so the process ends only for an option
  // that was really given.
  if (reason != POPT_CALLBACK_REASON_OPTION) return;
  // This text may still sit in stdout's buffer when exit is called. The test below expects status
  // 1 on /dev/full in spite of the 0 passed here, so a failed write has to be noticed while the
  // process is exiting.
  printf("opt-test 1.2\n");
  exit(0);
}

const struct poptOption version_table[] = {
    {nullptr, '\0', POPT_ARG_CALLBACK, reinterpret_cast<void *>(print_version), 0, nullptr,
     nullptr},
    {"version", 'V', POPT_ARG_NONE, nullptr, 0, "Show the version", nullptr},
    {nullptr, '\0', POPT_ARG_INCLUDE_TABLE, poptHelpOptions, 0, "Help options", nullptr},
    POPT_TABLEEND};

TEST(Options, TablesRunInRegistrationOrderAndHelpListsTheirTitles) {
  ScratchHome home;
  vorla_lib_init("opt-test", "1.2");
  vorla_lib_register_options(first_table, "First options");
  vorla_lib_register_options(second_table, "Second options");
  // The count passed below is 6, without the closing null. The options come in a different order
  // from the tables: beta is recorded before alpha, while the pre and post calls keep the order of
  // registration. The word "left" belongs to no option and stays for poptGetArgs.
  const char *argv[] = {"opt-test", "-b", "--alpha=x", "left", "--alpha", "y", nullptr};
  poptContext ctx = vorla_lib_parse_args(6, const_cast<char **>(argv), 0);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(events,
            (std::vector<std::string>{"first:pre", "second:pre", "second:beta", "first:alpha=x",
                                      "first:alpha=y", "first:post", "second:post"}));
  // The array belongs to the context, so it is read before poptFreeContext.
  const char **rest = poptGetArgs(ctx);
  ASSERT_NE(rest, nullptr);
  EXPECT_STREQ(rest[0], "left");

  char *buf = nullptr;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  poptPrintHelp(ctx, out, 0);
  // The buffer and its length are sure to be up to date only after a flush or close, so the text
  // is copied after this and the buffer then freed with free.
  fclose(out);
  std::string help(buf, len);
  free(buf);
  size_t first = help.find("First options"), second = help.find("Second options");
  EXPECT_NE(first, std::string::npos) << help;
  EXPECT_NE(second, std::string::npos) << help;
  EXPECT_LT(first, second);
  EXPECT_NE(help.find("--alpha=TEXT"), std::string::npos) << help;
  poptFreeContext(ctx);
}

TEST(Options, UnknownOptionEndsTheProcessWithAMessage) {
  ScratchHome home;
  vorla_lib_init("opt-test", "1.2");
  vorla_lib_register_options(first_table, "First options");
  const char *argv[] = {"opt-test", "--no-such-option", nullptr};
  // The parse itself exits, so it runs in a child process; the message is matched against the
  // child's standard error.
  EXPECT_EXIT(vorla_lib_parse_args(2, const_cast<char **>(argv), 0), testing::ExitedWithCode(1),
              "--no-such-option: unknown option");
}

// The texts printed from inside the parse (help, usage, a version) end the
// process with status 0 only when they reached their reader.
TEST(Options, TextsPrintedByTheParseThatCannotBeWrittenGiveStatusOne) {
  ScratchHome home;
  vorla_lib_init("opt-test", "1.2");
  // The message is a pattern for standard error. Its anchors demand the whole output, so "^$"
  // means that nothing at all was reported.
  struct Case {
    const char *output;
    int status;
    const char *message;
  } cases[] = {
      {"/dev/full", 1, "^Error writing output: No space left on device\n$"},
      {"/dev/null", 0, "^$"},
  };
  for (const char *option : {"--help", "--usage", "--version"}) {
    for (const auto &c : cases) {
      const char *argv[] = {"opt-test", option, nullptr};
      // Redirecting stdout and registering the table inside the statement confines both to the
      // child. The six runs therefore each start with the parent's own stdout and without a
      // version table left by the run before.
      EXPECT_EXIT(
          {
            freopen(c.output, "w", stdout);
            vorla_lib_register_options(version_table, "Version options");
            vorla_lib_parse_args(2, const_cast<char **>(argv), 0);
          },
          testing::ExitedWithCode(c.status), c.message)
          << option << " > " << c.output;
    }
  }
}

// A program may be started with no words at all, with or without a
// vector: nothing is parsed, the tables' callbacks still run, and the
// program is known by the application id.
TEST(Options, EmptyCommandLineParsesNothing) {
  ScratchHome home;
  vorla_lib_init("opt-test", "1.2");
  vorla_lib_register_options(first_table, "First options");
  char *no_words[] = {nullptr};
  // The cast gives both list items the type char **, which the loop needs to deduce one element
  // type.
  for (char **argv : {no_words, static_cast<char **>(nullptr)}) {
    // The list outlives a parse: without this, the second round would find four entries where two
    // are expected.
    events.clear();
    poptContext ctx = vorla_lib_parse_args(0, argv, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"first:pre", "first:post"}));
    EXPECT_EQ(poptGetArgs(ctx), nullptr);
    EXPECT_STREQ(poptGetInvocationName(ctx), "opt-test");
    poptFreeContext(ctx);
  }
}

TEST(LibInit, SetsIdentityAndMakesPrivateUserDirectories) {
  ScratchHome home;
  vorla_lib_init("my-app", "3.1");
  EXPECT_STREQ(vorla_app_id, "my-app");
  EXPECT_STREQ(vorla_app_version, "3.1");
  EXPECT_EQ(std::string(vorla_user_dir), home.path() + "/.vorla");
  EXPECT_EQ(std::string(vorla_user_accels_dir), home.path() + "/.vorla/accels");
  for (const char *dir : {vorla_user_dir, vorla_user_accels_dir}) {
    struct stat st;
    ASSERT_EQ(stat(dir, &st), 0) << dir;
    // The mask drops the file type bits and leaves the permissions, which must be for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
}

// A home that does not exist is not made: the per-user directories are
// made only inside an existing home.
TEST(LibInit, MissingHomeIsNotMade) {
  ScratchHome scratch;
  const std::string missing = scratch.path() + "/missing";
  vorla_test::ScopedEnv home("HOME", (missing + "/home").c_str());
  vorla_test::LogCapture log;
  vorla_lib_init("my-app", "3.1");
  EXPECT_EQ(std::string(vorla_user_dir), missing + "/home/.vorla");
  // HOME lies two levels below the scratch folder, and the upper one is checked, so making even a
  // parent of the home would fail the test.
  EXPECT_FALSE(g_file_test(missing.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(log.contains("cannot create the per-user directory " + missing + "/home/.vorla"));
}

// An empty HOME names no folder: the per-user directory and the user's own
// configuration files are those of the password entry's home, as with HOME
// unset, and never folders relative to the current one. Run in a fresh
// process, which has not yet looked up its home.
TEST(LibInit, EmptyHomeIsThePasswordEntrysHome) {
  ScratchHome scratch;
  std::string here = scratch.path() + "/work";
  ASSERT_EQ(g_mkdir_with_parents((here + "/.vorla").c_str(), 0700), 0);
  // A decoy: a lookup relative to the current folder would find this file once the child has
  // changed into work.
  vorla_test::write_file(here + "/.vorla/mime-magic", "0 string x text/x-test\n");
  vorla_test::ScopedEnv home("HOME", "");
  // The chdir stays in the child. Its status tells the outcomes apart: 0 for the right folders, 1
  // for wrong ones, 2 when chdir fails, 3 when the user has no password entry.
  EXPECT_EXIT(
      {
        if (chdir(here.c_str()) != 0) _exit(2);
        struct passwd *pw = getpwuid(getuid());
        if (!pw) _exit(3);
        std::string own = std::string(pw->pw_dir) + "/.vorla";
        vorla_lib_init_flag = TRUE;  // finds the folders without making them
        vorla_lib_init("home-test", "1.0");
        char *found = vorla_config_file("mime-magic");
        bool from_here = found && !g_path_is_absolute(found);
        fprintf(stderr, "user dir %s, mime-magic %s\n", vorla_user_dir, found ? found : "none");
        _exit(own == vorla_user_dir && !from_here ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Takes over the string and frees it, so a lookup can be compared in one expression. A null result
// becomes "<null>", which keeps it distinct from an empty string.
std::string take(char *s) {
  std::string r = s ? s : "<null>";
  g_free(s);
  return r;
}

TEST(Files, ConcatenationUsesOneSlash) {
  struct {
    // An empty directory still gets its slash, so "" and "/" both turn "c" into "/c".
    const char *dir, *file, *expected;
  } rows[] = {{"/a/b", "c", "/a/b/c"}, {"/a/b/", "c", "/a/b/c"}, {"", "c", "/c"}, {"/", "c", "/c"}};
  for (auto &r : rows) EXPECT_EQ(take(vorla_concat_dir_and_file(r.dir, r.file)), r.expected);
}

TEST(Files, DataDirectoryLookup) {
  ScratchHome home;
  std::string data = home.path() + "/share";
  g_mkdir_with_parents((data + "/pixmaps").c_str(), 0755);
  g_mkdir_with_parents((data + "/vorla/help/app/C").c_str(), 0755);
  vorla_test::write_file(data + "/pixmaps/icon.png", "x");
  vorla_test::write_file(data + "/gtkrc", "x");
  vorla_test::write_file(data + "/vorla/help/app/C/topic.dat", "x");
  setenv("VORLA_DATADIR", data.c_str(), 1);
  setenv("LANGUAGE", "C", 1);

  EXPECT_EQ(take(vorla_datadir_path("gtkrc")), data + "/gtkrc");
  EXPECT_EQ(take(vorla_datadir_file("gtkrc")), data + "/gtkrc");
  EXPECT_EQ(take(vorla_datadir_file("nothing")), "<null>");
  // The path call gives a name even though other.png was not written; the file call for the same
  // name, two lines on, gives null.
  EXPECT_EQ(take(vorla_pixmap_path("other.png")), data + "/pixmaps/other.png");
  EXPECT_EQ(take(vorla_pixmap_file("icon.png")), data + "/pixmaps/icon.png");
  EXPECT_EQ(take(vorla_pixmap_file("other.png")), "<null>");
  // An absolute name is returned as it stands, not looked for under pixmaps.
  EXPECT_EQ(take(vorla_pixmap_file((data + "/gtkrc").c_str())), data + "/gtkrc");
  EXPECT_EQ(take(vorla_help_file_find_file("app", "topic.dat")),
            data + "/vorla/help/app/C/topic.dat");
  EXPECT_EQ(take(vorla_help_file_find_file("other", "topic.dat")), "<null>");
  EXPECT_TRUE(vorla_file_exists((data + "/gtkrc").c_str()));
  EXPECT_FALSE(vorla_file_exists((data + "/none").c_str()));
}

}  // namespace
