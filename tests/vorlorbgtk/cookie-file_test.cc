// The cookie file: where it lives, what a new cookie looks like, what is read
// back from existing files, and that folders and files another user could
// have planted are refused.

#include "cookie-file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "orb-peers.h"
#include "test-support.h"

using vorla_test::ScratchDir;

namespace {

constexpr uid_t kOtherUser = 65534;  // "nobody"

mode_t mode_of(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string file_bytes(const std::string &path) { return vorla_test::read_file(path); }

void write_bytes(const std::string &path, const std::string &bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  close(fd);
}

bool is_cookie(const std::string &s) {
  if (s.size() != vorlorb::kCookieLength) return false;
  for (char c : s)
    if (c < 33 || c > 125) return false;
  return true;
}

// The cookie folder of a scratch TMP, opened for the current user.
class CookieDir : public ::testing::Test {
 protected:
  std::string dir() const { return vorlorb::cookie_dir_path(tmp_.path().c_str(), "demo"); }
  std::string file() const { return dir() + "/cookie"; }
  int open_dir() { return vorlorb::cookie_dir_open(dir(), getuid()); }
  ScratchDir tmp_;
};

TEST(CookiePath, FollowsTmpAndTheLoginName) {
  struct {
    const char *tmp;
    const char *login;
    const char *file;
  } rows[] = {
      {"/var/tmp", "demo", "/var/tmp/orbit-demo/cookie"},
      {nullptr, "demo", "/orbit-demo/cookie"},
      {"/tmp", "root", "/tmp/orbit-root/cookie"},
      {"", "demo", "/orbit-demo/cookie"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.tmp ? r.tmp : "(unset)");
    EXPECT_EQ(vorlorb::cookie_file_path(r.tmp, r.login), r.file);
  }
}

TEST(CookieMake, GivesSixtyThreePrintableCharacters) {
  std::set<std::string> seen;
  std::set<char> chars;
  for (int i = 0; i < 50; ++i) {
    std::string c = vorlorb::cookie_make();
    EXPECT_TRUE(is_cookie(c)) << c;
    seen.insert(c);
    chars.insert(c.begin(), c.end());
  }
  EXPECT_EQ(seen.size(), 50u);
  // 3150 draws over 93 characters reach both ends of the range.
  EXPECT_TRUE(chars.count('!') && chars.count('}'));
}

TEST_F(CookieDir, NewFolderAndFileAreTheUsersAlone) {
  int fd = open_dir();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(mode_of(dir()), 0700u);
  std::optional<std::string> cookie = vorlorb::cookie_file_create_or_read(fd, getuid());
  close(fd);
  ASSERT_TRUE(cookie);
  EXPECT_TRUE(is_cookie(*cookie));
  EXPECT_EQ(file_bytes(file()), *cookie);  // no NUL, no line end
  EXPECT_EQ(mode_of(file()), 0600u);
  // Only the cookie is left in the folder: the name it was written under is gone.
  std::string listing = vorla_test::run({"ls", "-A", dir()}).out;
  EXPECT_EQ(listing, "cookie\n");
}

TEST_F(CookieDir, ExistingFileIsReadNotReplaced) {
  int fd = open_dir();
  ASSERT_GE(fd, 0);
  struct {
    std::string content;
    std::string cookie;
  } rows[] = {
      {std::string(100, 'k'), std::string(63, 'k')},
      {std::string("abc\0def", 7), "abc"},
      {"short", "short"},
      {"", ""},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.cookie);
    write_bytes(file(), r.content);
    std::optional<std::string> cookie = vorlorb::cookie_file_create_or_read(fd, getuid());
    ASSERT_TRUE(cookie);
    EXPECT_EQ(*cookie, r.cookie);
    EXPECT_EQ(file_bytes(file()), r.content);
  }
  close(fd);
}

TEST_F(CookieDir, WriteReplacesTheWholeContentAndTightensTheMode) {
  int fd = open_dir();
  ASSERT_GE(fd, 0);
  write_bytes(file(), std::string(80, 'o'));
  chmod(file().c_str(), 0644);
  EXPECT_TRUE(vorlorb::cookie_file_write(fd, getuid(), "display-cookie"));
  close(fd);
  EXPECT_EQ(file_bytes(file()), "display-cookie");
  EXPECT_EQ(mode_of(file()), 0600u);
}

// A write that fails midway (here: files may not grow past a few bytes)
// reports the failure and leaves the file's old cookie whole, with no
// stray file in the folder; once the system is sound the write succeeds.
TEST_F(CookieDir, FailedWriteKeepsTheOldCookie) {
  int fd = open_dir();
  ASSERT_GE(fd, 0);
  const std::string old_cookie(63, 'o'), new_cookie(63, 'n');
  write_bytes(file(), old_cookie);
  int status = vorla_test::in_child_with_file_limit(
      16, [&] { return vorlorb::cookie_file_write(fd, getuid(), new_cookie) ? 1 : 0; });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(file_bytes(file()), old_cookie);
  EXPECT_EQ(vorla_test::run({"ls", "-A", dir()}).out, "cookie\n");
  EXPECT_TRUE(vorlorb::cookie_file_write(fd, getuid(), new_cookie));
  close(fd);
  EXPECT_EQ(file_bytes(file()), new_cookie);
  EXPECT_EQ(mode_of(file()), 0600u);
}

TEST_F(CookieDir, OwnFolderWithLooseModeIsTightened) {
  ASSERT_EQ(mkdir(dir().c_str(), 0755), 0);
  int fd = open_dir();
  EXPECT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(mode_of(dir()), 0700u);
}

TEST_F(CookieDir, PlantedFoldersAreRefused) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to plant a folder of another user";
  std::string elsewhere = tmp_.path() + "/elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  struct {
    const char *what;
    std::function<void()> plant;
  } rows[] = {
      {"a symbolic link to a folder",
       [&] { ASSERT_EQ(symlink(elsewhere.c_str(), dir().c_str()), 0); }},
      {"a folder of another user",
       [&] {
         ASSERT_EQ(mkdir(dir().c_str(), 0700), 0);
         ASSERT_EQ(chown(dir().c_str(), kOtherUser, kOtherUser), 0);
       }},
      {"a plain file", [&] { write_bytes(dir(), "x"); }},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    vorla_test::run({"rm", "-rf", dir()});
    r.plant();
    vorla_test::LogCapture capture;
    EXPECT_EQ(open_dir(), -1);
    EXPECT_TRUE(capture.count(G_LOG_LEVEL_WARNING) > 0);
  }
  // Nothing was made through the link.
  EXPECT_EQ(vorla_test::run({"ls", "-A", elsewhere}).out, "");
}

TEST_F(CookieDir, PlantedFilesAreNeitherReadNorWritten) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to plant a file of another user";
  int fd = open_dir();
  ASSERT_GE(fd, 0);
  std::string target = tmp_.path() + "/target";
  struct {
    const char *what;
    std::function<void()> plant;
  } rows[] = {
      {"a symbolic link",
       [&] {
         write_bytes(target, "known-cookie");
         ASSERT_EQ(symlink(target.c_str(), file().c_str()), 0);
       }},
      {"a file of another user",
       [&] {
         write_bytes(file(), "known-cookie");
         ASSERT_EQ(chown(file().c_str(), kOtherUser, kOtherUser), 0);
       }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(file().c_str(), 0600), 0); }},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    unlink(file().c_str());
    r.plant();
    vorla_test::LogCapture capture;
    EXPECT_FALSE(vorlorb::cookie_file_read(fd, getuid()));
    EXPECT_FALSE(vorlorb::cookie_file_create_or_read(fd, getuid()));
    EXPECT_FALSE(vorlorb::cookie_file_write(fd, getuid(), "attacker-visible"));
  }
  close(fd);
  EXPECT_EQ(file_bytes(target), "known-cookie");
}

TEST_F(CookieDir, ProcessesStartingTogetherAgreeOnOneCookie) {
  constexpr int kProcesses = 8;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::vector<pid_t> pids;
  for (int i = 0; i < kProcesses; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      int dirfd = open_dir();
      std::optional<std::string> c =
          dirfd >= 0 ? vorlorb::cookie_file_create_or_read(dirfd, getuid()) : std::nullopt;
      std::string line = (c ? *c : "<none>") + "\n";
      if (write(fds[1], line.data(), line.size()) < 0) _exit(1);
      _exit(0);
    }
    pids.push_back(pid);
  }
  close(fds[1]);
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  std::string all;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) all.append(buf, size_t(n));
  close(fds[0]);
  std::set<std::string> cookies;
  for (const std::string &line : vorla_test::split_lines(all)) cookies.insert(line);
  ASSERT_EQ(cookies.size(), 1u) << all;
  EXPECT_TRUE(is_cookie(*cookies.begin()));
  EXPECT_EQ(file_bytes(file()), *cookies.begin());
}

// A process rewriting the file with another cookie (as the naming service
// does with the display's) is stopped at each of its system calls in turn;
// at every stop a process starting now reads either the old cookie or the
// new one, never an empty or partial file.
TEST_F(CookieDir, ARewriteIsNeverSeenHalfDone) {
  int fd = open_dir();
  ASSERT_GE(fd, 0);
  const std::string old_cookie = vorlorb::cookie_make();
  const std::string new_cookie = vorlorb::cookie_make();
  ASSERT_TRUE(vorlorb::cookie_file_write(fd, getuid(), old_cookie));

  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
    raise(SIGSTOP);
    _exit(vorlorb::cookie_file_write(fd, getuid(), new_cookie) ? 0 : 1);
  }
  // A failed check leaves the loop early: the writer is then ended here.
  struct Reaper {
    pid_t pid;
    bool running = true;
    ~Reaper() {
      if (!running) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{writer};
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
    reaper.running = false;
    close(fd);
    GTEST_SKIP() << "this system lets no process trace its child";
  }
  ASSERT_TRUE(WIFSTOPPED(status));
  int stops = 0;
  std::set<std::string> seen;
  for (;;) {
    ASSERT_EQ(ptrace(PTRACE_SYSCALL, writer, nullptr, nullptr), 0);
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    if (WIFEXITED(status)) {
      reaper.running = false;
      break;
    }
    ASSERT_TRUE(WIFSTOPPED(status));
    ++stops;
    std::optional<std::string> now = vorlorb::cookie_file_read(fd, getuid());
    ASSERT_TRUE(now);
    EXPECT_TRUE(*now == old_cookie || *now == new_cookie) << "at stop " << stops << ": " << *now;
    seen.insert(*now);
  }
  close(fd);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GT(stops, 2);
  EXPECT_EQ(file_bytes(file()), new_cookie);
}

}  // namespace
