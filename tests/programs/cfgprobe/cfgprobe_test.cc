// The configuration probe on a scratch home: its help texts, gets and sets
// in command-line order, values with commas, defaults, absent keys, and
// paths that would leave the per-user directory.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "orb-peers.h"
#include "test-support.h"

namespace {

using vorla_test::exited_with;
using vorla_test::read_file;

#define VORLA_CFGPROBE VORLA_BINARY_DIR "/programs/cfgprobe/cfgprobe"

class Cfgprobe : public ::testing::Test {
 protected:
  vorla_test::RunResult run(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {VORLA_CFGPROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    return vorla_test::run(argv, {"HOME=" + home_.path()});
  }
  std::string config(const std::string &file) {
    return read_file(home_.path() + "/.vorla/" + file);
  }
  vorla_test::ScratchDir home_;
};

TEST_F(Cfgprobe, HelpAndUsageTexts) {
  auto r = run({"--help"});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out,
            "Usage: cfgprobe [OPTION...]\n"
            "\n"
            "config-access options\n"
            "  -g, --get=CONFIG-PATH     Get config entry\n"
            "  -s, --set=CONFIG-PATH     Set config entry\n"
            "\n"
            "Help options\n"
            "  -?, --help                Show this help message\n"
            "      --usage               Display brief usage message\n");
  r = run({"--usage"});
  EXPECT_TRUE(exited_with(r.status, 0));
  const std::string usage =
      "Usage: cfgprobe [-?] [-g|--get=CONFIG-PATH] [-s|--set=CONFIG-PATH]\n"
      "        [-?|--help] [--usage]\n";
  EXPECT_EQ(r.out, usage);
  r = run({"--bogus"});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.err, std::string(VORLA_CFGPROBE) + ": --bogus: unknown option\n" + usage);
}

TEST_F(Cfgprobe, GetsAndSetsRunInCommandLineOrder) {
  auto r = run({"--get", "/App/Group/key=before", "--set", "/App/Group/key,a,b", "-g",
                "/App/Group/key", "-s", "/App/Group/key,c", "--get=/App/Group/key"});
  EXPECT_TRUE(exited_with(r.status, 0)) << r.err;
  EXPECT_EQ(r.out, "before\na,b\nc\n");
  EXPECT_EQ(r.err, "");
  // Synced at the end: another run reads the value.
  EXPECT_EQ(run({"-g", "/App/Group/key"}).out, "c\n");
  EXPECT_EQ(config("App"), "[Group]\nkey=c\n");
}

TEST_F(Cfgprobe, DefaultsAndAbsentKeys) {
  ASSERT_TRUE(exited_with(run({"-s", "/App/Group/set,here"}).status, 0));
  // The default is passed on with the path; an absent key without one
  // prints an empty line; an empty value is a value.
  auto r = run({"-g", "/App/Group/set=ignored", "-g", "/App/Group/absent=fallback", "-g",
                "/App/Group/absent", "-s", "/App/Group/empty,", "-g", "/App/Group/empty=x", "-g",
                "/Nofile/Group/absent"});
  EXPECT_TRUE(exited_with(r.status, 0)) << r.err;
  EXPECT_EQ(r.out, "here\nfallback\n\n\n\n");
}

TEST_F(Cfgprobe, SetWithoutCommaOrPathDoesNothing) {
  auto r = run({"-s", "/App/Group/key", "-s", ",value", "-s", ""});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  struct stat st;
  EXPECT_NE(stat((home_.path() + "/.vorla/App").c_str(), &st), 0);
}

// A file part of ".." or an empty one would leave the per-user directory:
// the core library refuses the path; the probe still ends with status 0.
TEST_F(Cfgprobe, PathsOutsideTheUserDirectoryAreRefused) {
  mkdir((home_.path() + "/x").c_str(), 0700);
  for (const char *path : {"/../x/key", "/../../tmp/x/key", "//x/key"}) {
    SCOPED_TRACE(path);
    auto r = run({"-s", std::string(path) + ",stolen", "-g", path});
    EXPECT_TRUE(exited_with(r.status, 0));
    EXPECT_EQ(r.out, "\n");
    EXPECT_NE(r.err.find("does not name a file in the per-user directory; refused"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(read_file(home_.path() + "/x"), "");
  EXPECT_EQ(read_file(home_.path() + "/x/key"), "");
  // Sections and keys of ".." stay inside their file.
  auto r = run({"-s", "/App/../..,inside", "-g", "/App/../.."});
  EXPECT_EQ(r.out, "inside\n");
  EXPECT_EQ(config("App"), "[..]\n..=inside\n");
}

// A value that cannot be stored, because the per-user directory cannot be
// made, is a failure for the script that asked for it.
TEST_F(Cfgprobe, SetThatCannotBeWrittenGivesStatusOne) {
  vorla_test::write_file(home_.path() + "/.vorla", "not a directory\n");
  auto r = run({"-s", "/App/Group/key,value"});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_NE(r.err.find("cannot create the configuration directory"), std::string::npos) << r.err;
  // Nothing to write: nothing fails.
  EXPECT_TRUE(exited_with(run({"-g", "/App/Group/key=x"}).status, 0));
}

// A value read that cannot be written out is no success either, to a full
// disk or to a closed output; what it sets is stored all the same.
TEST_F(Cfgprobe, GetThatCannotBeWrittenOutGivesStatusOne) {
  struct {
    const char *output;
    const char *error;
  } cases[] = {
      {">/dev/full", "No space left on device"},
      {">&-", "Bad file descriptor"},
  };
  for (const auto &c : cases) {
    auto r = vorla_test::run(
        {"/bin/sh", "-c",
         std::string("exec \"$0\" -s /App/Group/key,x -g /App/Group/key ") + c.output,
         VORLA_CFGPROBE},
        {"HOME=" + home_.path()});
    EXPECT_TRUE(exited_with(r.status, 1)) << c.output;
    EXPECT_EQ(r.err, std::string("Error writing output: ") + c.error + "\n") << c.output;
    EXPECT_EQ(config("App"), "[Group]\nkey=x\n") << c.output;
  }
}

// Nor is a help text that did not reach its reader.
TEST_F(Cfgprobe, HelpThatCannotBeWrittenOutGivesStatusOne) {
  for (const char *option : {"--help", "--usage", "-?"}) {
    auto r =
        vorla_test::run({"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", VORLA_CFGPROBE, option},
                        {"HOME=" + home_.path()});
    EXPECT_TRUE(exited_with(r.status, 1)) << option;
    EXPECT_EQ(r.err, "Error writing output: No space left on device\n") << option;
  }
}

}  // namespace
