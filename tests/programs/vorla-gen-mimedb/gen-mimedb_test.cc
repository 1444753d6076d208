// The MIME-magic compiler: its messages and the stream each goes to, its
// exit statuses, the compiled file it writes (count x 120 bytes, through a
// temporary file renamed at the end) and the core library's lookup over
// the compiled rules.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "orb-peers.h"
#include "shared-folder.h"
#include "test-support.h"
#include "vorla-magic.h"

namespace {

using vorla_test::exited_with;
using vorla_test::read_file;
using vorla_test::ScratchDir;
using vorla_test::write_file;

#define VORLA_GEN_MIMEDB VORLA_BINARY_DIR "/programs/vorla-gen-mimedb/vorla-gen-mimedb"
const std::string kProgram = VORLA_GEN_MIMEDB;
const std::string kRules = VORLA_SOURCE_DIR "/data/vorla/mime-magic";

bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Names in a folder other than the ones given.
std::vector<std::string> others_in(const std::string &dir, std::vector<std::string> known) {
  std::vector<std::string> found;
  GDir *d = g_dir_open(dir.c_str(), 0, nullptr);
  while (const char *name = d ? g_dir_read_name(d) : nullptr) {
    bool listed = false;
    for (const auto &k : known) listed |= k == name;
    if (!listed) found.push_back(name);
  }
  if (d) g_dir_close(d);
  return found;
}

class GenMimedb : public ::testing::Test {
 protected:
  // The compiler run with HOME and the data directory in the scratch
  // folder, so no installed rules file takes part.
  vorla_test::RunResult run(const std::vector<std::string> &args, const std::string &prefix = "") {
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!prefix.empty())
      argv = {"/bin/sh", "-c", prefix + " exec \"$0\" \"$@\"", kProgram, args[0]};
    return vorla_test::run(argv, {"HOME=" + home(), "VORLA_DATADIR=" + dir_.path() + "/data"});
  }
  std::string home() const { return dir_.path() + "/home"; }
  std::string file(const std::string &name) const { return dir_.path() + "/" + name; }
  std::string usage() const { return "Usage: " + kProgram + " [filename]\n"; }
  // Writes a file of the user's configuration folder.
  void write_config(const std::string &name, const std::string &text) {
    mkdir((home() + "/.vorla").c_str(), 0700);
    write_file(home() + "/.vorla/" + name, text);
  }

  void SetUp() override { mkdir(home().c_str(), 0700); }

  ScratchDir dir_;
};

TEST_F(GenMimedb, AnOptionGivesOnlyTheUsageOnStandardError) {
  write_file(file("-rules"), read_file(kRules));
  for (const char *arg : {"-", "--help", "-x", "-rules"}) {
    SCOPED_TRACE(arg);
    auto r = run({arg});
    EXPECT_TRUE(exited_with(r.status, 1));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, usage());
  }
}

TEST_F(GenMimedb, MissingInputGivesTheMessageAndUsageOnStandardOutput) {
  // A rules file in the configuration place: a named file that does not
  // exist does not fall back to it.
  write_config("mime-magic", read_file(kRules));
  const std::string message = "Input file does not exist (or unspecified)...\n" + usage();
  auto r = run({file("nonexistent")});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.out, message);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(exists(home() + "/.vorla/mime-magic.dat"));
  EXPECT_FALSE(exists(file("nonexistent.dat")));

  // No argument and no configuration file anywhere: the same.
  unlink((home() + "/.vorla/mime-magic").c_str());
  r = run({});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.out, message);
  EXPECT_EQ(r.err, "");
}

TEST_F(GenMimedb, CompilesTheRulesIntoCountRecordsOf120Bytes) {
  write_file(file("rules"), read_file(kRules));
  write_file(file("rules.dat"), "an older compiled file");
  auto r = run({file("rules")});
  EXPECT_TRUE(exited_with(r.status, 0)) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  int count = 0;
  vorla_test::LogCapture log;
  VorlaMagicEntry *entries = vorla_magic_parse(kRules.c_str(), &count);
  EXPECT_GT(count, 250);
  std::string compiled = read_file(file("rules.dat"));
  EXPECT_EQ(compiled.size(), size_t(count) * 120);
  EXPECT_EQ(compiled, std::string(reinterpret_cast<char *>(entries), size_t(count) * 120));
  g_free(entries);
  EXPECT_EQ(others_in(dir_.path(), {"home", "rules", "rules.dat"}), std::vector<std::string>());
}

TEST_F(GenMimedb, WithoutArgumentCompilesTheConfigurationFile) {
  write_config("mime-magic", "0 string GIF8 image/gif\n0 beshort 0xffd8 image/jpeg\n");
  auto r = run({});
  EXPECT_TRUE(exited_with(r.status, 0)) << r.err;
  EXPECT_EQ(read_file(home() + "/.vorla/mime-magic.dat").size(), 240u);
  // The installed rules file when the user has none.
  unlink((home() + "/.vorla/mime-magic").c_str());
  unlink((home() + "/.vorla/mime-magic.dat").c_str());
  rmdir((home() + "/.vorla").c_str());
  g_mkdir_with_parents((dir_.path() + "/data/vorla").c_str(), 0755);
  write_file(dir_.path() + "/data/vorla/mime-magic", "0 string GIF8 image/gif\n");
  r = run({});
  EXPECT_TRUE(exited_with(r.status, 0)) << r.err;
  EXPECT_EQ(read_file(dir_.path() + "/data/vorla/mime-magic.dat").size(), 120u);
  // The compiler leaves the user's home as it found it.
  EXPECT_FALSE(exists(home() + "/.vorla"));
}

TEST_F(GenMimedb, BadLinesAreSkippedWithAWarningNamingThem) {
  write_file(file("rules"),
             "0 string GIF8 image/gif\n"
             "0 string\n"
             "0 beshort 0x1ffff image/x\n"
             "0 beshort 0xffd8 image/jpeg\n");
  auto r = run({file("rules")});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Vorla-WARNING"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(file("rules") + ":2: 2 fields where a rule has 4 or 5; the line is skipped"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(file("rules") +
                       ":3: value \"0x1ffff\" is no number of 16 bits; the line is skipped"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(file("rules.dat")).size(), 240u);
}

TEST_F(GenMimedb, InputWithoutRulesWritesNothing) {
  write_file(file("rules"), "# nothing but a comment\n\nnot a rule\n");
  auto r = run({file("rules")});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(kProgram + ": Error parsing the " + file("rules") + " file\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(exists(file("rules.dat")));
}

TEST_F(GenMimedb, OutputThatCannotBeCreatedIsReported) {
  write_file(file("rules"), "0 string GIF8 image/gif\n");
  mkdir(file("rules.dat").c_str(), 0755);  // a folder where the file would go
  auto r = run({file("rules")});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.err, kProgram + ": Can not create the output file " + file("rules.dat") + "\n");
  EXPECT_EQ(others_in(dir_.path(), {"home", "rules", "rules.dat"}), std::vector<std::string>());
}

// A compiled file whose name is as long as a name may be is written like
// any other, old or new, and nothing else stays beside it.
TEST_F(GenMimedb, CompilesBesideAnInputOfTheLongestName) {
  const long name_max = pathconf(dir_.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(name_max, 4);
  const std::string name(size_t(name_max) - 4, 'r');
  write_file(file(name), "0 string GIF8 image/gif\n");
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "over an old compiled file" : "a new compiled file");
    if (old) write_file(file(name + ".dat"), "the old compiled rules");
    auto r = run({file(name)});
    EXPECT_TRUE(exited_with(r.status, 0)) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(file(name + ".dat")).size(), 120u);
    EXPECT_EQ(others_in(dir_.path(), {"home", name, name + ".dat"}), std::vector<std::string>());
  }
}

TEST_F(GenMimedb, FailedWriteKeepsTheOldCompiledFile) {
  write_file(file("rules"), read_file(kRules));
  write_file(file("rules.dat"), "the old compiled rules");
  // Files may grow to one block: the records do not fit.
  auto r = run({file("rules")}, "trap '' XFSZ; ulimit -f 1;");
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.err, kProgram + ": Error while writing the contents of " + file("rules.dat") + "\n");
  EXPECT_EQ(read_file(file("rules.dat")), "the old compiled rules");
  EXPECT_EQ(others_in(dir_.path(), {"home", "rules", "rules.dat"}), std::vector<std::string>());
}

// Ended by an interrupt, a termination or a hang-up while it writes, the
// compiler leaves no temporary file behind, and the old compiled file
// stays. The signal comes as soon as the temporary file appears.
TEST_F(GenMimedb, InterruptedWriteLeavesNoTemporaryFile) {
  std::string rules;
  for (int i = 0; i < 200000; ++i)
    rules += "0 string abc" + std::to_string(i) + " application/x-n" + std::to_string(i) + "\n";
  write_file(file("rules"), rules);
  int interrupted = 0;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    write_file(file("rules.dat"), "the old compiled rules");
    int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir_.path().c_str(), IN_CREATE), 0);
    vorla_test::Child compiler({kProgram, file("rules")},
                               {"HOME=" + home(), "VORLA_DATADIR=" + dir_.path() + "/data"});
    bool created = false;
    while (!created) {
      struct pollfd p = {watch, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) break;
      alignas(struct inotify_event) char events[4096];
      ssize_t n = read(watch, events, sizeof events);
      for (ssize_t at = 0; at < n && !created;) {
        auto *e = reinterpret_cast<struct inotify_event *>(events + at);
        created = e->len && g_str_has_prefix(e->name, "rules.dat.");
        at += ssize_t(sizeof *e + e->len);
      }
    }
    compiler.signal(sig);
    close(watch);
    ASSERT_TRUE(created);
    int status = compiler.wait_exit();
    // Too late to stop it: it finished its work.
    if (WIFEXITED(status)) continue;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    interrupted += WIFSIGNALED(status);
    EXPECT_EQ(read_file(file("rules.dat")), "the old compiled rules");
    EXPECT_EQ(others_in(dir_.path(), {"home", "rules", "rules.dat"}), std::vector<std::string>());
  }
  EXPECT_GT(interrupted, 0) << "every run ended before its signal came";
}

// A new compiled file takes the old one's place as if it had been
// written over it: the old file's permissions stay (other users' programs
// may read a shared compiled file whatever the compiling user's umask),
// and a symbolic link keeps pointing to the compiled file it named.
TEST_F(GenMimedb, RecompilingKeepsTheOldFilesPermissionsAndLink) {
  write_file(file("rules"), "0 string GIF8 image/gif\n");
  write_file(file("rules.dat"), "the old compiled rules");
  chmod(file("rules.dat").c_str(), 0644);
  auto r = run({file("rules")}, "umask 077;");
  ASSERT_TRUE(exited_with(r.status, 0)) << r.err;
  struct stat st;
  ASSERT_EQ(stat(file("rules.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(st.st_size, 120);

  mkdir(file("shared").c_str(), 0755);
  write_file(file("shared/rules.dat"), "the old compiled rules");
  unlink(file("rules.dat").c_str());
  ASSERT_EQ(symlink("shared/rules.dat", file("rules.dat").c_str()), 0);
  r = run({file("rules")});
  ASSERT_TRUE(exited_with(r.status, 0)) << r.err;
  ASSERT_EQ(lstat(file("rules.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(file("shared/rules.dat")).size(), 120u);
  EXPECT_EQ(others_in(file("shared"), {"rules.dat"}), std::vector<std::string>());
}

// A link under the compiled file's name that names no file yet is kept,
// and the compiled rules are written where it points, as creating the
// file through the link would.
TEST_F(GenMimedb, ALinkToAFileNotYetMadeGetsTheCompiledRules) {
  write_file(file("rules"), "0 string GIF8 image/gif\n");
  mkdir(file("shared").c_str(), 0755);
  ASSERT_EQ(symlink("shared/new.dat", file("rules.dat").c_str()), 0);
  auto r = run({file("rules")});
  ASSERT_TRUE(exited_with(r.status, 0)) << r.err;
  struct stat st;
  ASSERT_EQ(lstat(file("rules.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(file("shared/new.dat")).size(), 120u);
  EXPECT_EQ(others_in(file("shared"), {"new.dat"}), std::vector<std::string>());
  EXPECT_EQ(others_in(dir_.path(), {"home", "rules", "rules.dat", "shared"}),
            std::vector<std::string>());
}

// Rules compiled in a folder every user may write that keeps their files
// apart (as /tmp) are not written through a link another user put under
// the compiled file's name: that would replace whatever file of this user
// the link names. The user's own links, and the folder owner's, are
// followed as anywhere.
TEST_F(GenMimedb, NoOutputThroughAnotherUsersLinkInASharedFolder) {
  const std::string shared = file("shared"), own = file("own");
  ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
  for (const auto &r : vorla_test::shared_links()) {
    const std::string rules = shared + "/" + r.name, target = own + "/" + r.name;
    if (!vorla_test::make_shared_folder(shared, r.folder_owner))
      GTEST_SKIP() << "files cannot be given to another user here";
    write_file(rules, "0 string GIF8 image/gif\n");
    write_file(target, "a file of the user's");
    if (!vorla_test::plant_link(target, rules + ".dat", r.link_owner))
      GTEST_SKIP() << "files cannot be given to another user here";
    auto result = run({rules});
    EXPECT_TRUE(exited_with(result.status, r.followed ? 0 : 1)) << r.name;
    EXPECT_EQ(result.err,
              r.followed ? "" : kProgram + ": Can not create the output file " + rules + ".dat\n")
        << r.name;
    EXPECT_EQ(read_file(target).size(), r.followed ? 120u : 20u) << r.name;
    struct stat st;
    ASSERT_EQ(lstat((rules + ".dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << r.name;
  }
  EXPECT_EQ(others_in(shared, {"planted", "planted.dat", "mine", "mine.dat", "folder-owners",
                               "folder-owners.dat"}),
            std::vector<std::string>());
}

// The lookup reads the compiled rules of the configuration place once per
// process: this is the only test of the program that calls it.
TEST_F(GenMimedb, CompiledRulesRecogniseFilesByContent) {
  write_config("mime-magic", read_file(kRules));
  ASSERT_TRUE(exited_with(run({}).status, 0));
  ASSERT_TRUE(exists(home() + "/.vorla/mime-magic.dat"));
  // The text is changed after compiling: only the compiled rules count.
  write_file(home() + "/.vorla/mime-magic", "0 string \\x89PNG text/x-wrong\n");

  GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 4);
  gdk_pixbuf_fill(picture, 0x336699ff);
  ASSERT_TRUE(gdk_pixbuf_save(picture, file("picture.png").c_str(), "png", nullptr, NULL));
  ASSERT_TRUE(gdk_pixbuf_save(picture, file("picture.jpg").c_str(), "jpeg", nullptr, NULL));
  g_object_unref(picture);
  // A 1x1 GIF, byte for byte.
  write_file(file("picture.gif"),
             std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04"
                         "\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01"
                         "\x00;",
                         43));
  write_file(file("script"), "#!/bin/sh\necho hello\n");
  write_file(file("notes.txt"), "plain words\n");
  ASSERT_EQ(system(("gzip -c " + kRules + " > " + file("rules.gz")).c_str()), 0);

  std::string env_home = home();
  g_setenv("HOME", env_home.c_str(), TRUE);
  g_setenv("VORLA_DATADIR", (dir_.path() + "/data").c_str(), TRUE);
  struct {
    std::string path;
    const char *type;
  } rows[] = {
      {file("picture.png"), "image/png"},
      {file("picture.jpg"), "image/jpeg"},
      {file("picture.gif"), "image/gif"},
      {VORLA_SOURCE_DIR "/data/pixmaps/yes.xpm", "image/x-xpixmap"},
      {file("rules.gz"), "application/x-gzip"},
      {file("script"), "application/x-shellscript"},
      {file("notes.txt"), nullptr},
      {file("nonexistent"), nullptr},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.path);
    const char *type = vorla_mime_type_from_magic(r.path.c_str());
    EXPECT_STREQ(type, r.type);
  }
}

}  // namespace
