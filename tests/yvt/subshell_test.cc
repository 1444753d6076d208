// The child on a pseudo-terminal, without a window: the pty calls against
// the C library's own, the subshell start with its modes and handshake,
// and the child-exit handler, with real children.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "yvt-subshell.h"
#include "yvt-update.h"

namespace {

// Reads from fd until the text contains `until` or the time runs out.
std::string read_until(int fd, const std::string &until, int timeout_ms = 5000) {
  std::string out;
  gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
  while (out.find(until) == std::string::npos) {
    int left = static_cast<int>((end - g_get_monotonic_time()) / 1000);
    if (left <= 0) break;
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[512];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// The terminal's SIGCHLD handler interrupts poll, which no handler flag
// restarts.
bool readable_within(int fd, int timeout_ms) {
  gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    int left = static_cast<int>(std::max<gint64>(0, (end - g_get_monotonic_time()) / 1000));
    int n = poll(&p, 1, left);
    if (n >= 0 || errno != EINTR) return n == 1;
  }
}

int open_descriptors() {
  int n = 0;
  DIR *d = opendir("/proc/self/fd");
  while (d && readdir(d)) n++;
  if (d) closedir(d);
  return n;
}

// Whether the process is gone (reaped), waiting up to the time given.
bool gone_within(pid_t pid, int timeout_ms) {
  for (int i = 0; i < timeout_ms / 10; i++) {
    if (kill(pid, 0) == -1 && errno == ESRCH) return true;
    g_usleep(10000);
  }
  return false;
}

// What a child on the slave sees of its terminal, one word each.
std::string describe_terminal() {
  char line[256];
  const char *name = ttyname(0);
  snprintf(line, sizeof line, "leader=%d fg=%d tty=%d%d%d ctty=%d name=%s\n", getsid(0) == getpid(),
           tcgetpgrp(0) == getpgrp(), isatty(0), isatty(1), isatty(2),
           open("/dev/tty", O_RDWR) >= 0, name ? name : "-");
  return line;
}

using ForkptyFn = pid_t (*)(int *, char *, const struct termios *, const struct winsize *);

// Runs describe_terminal in a child made by the forkpty given and returns
// what it wrote, with the slave name the parent got.
std::string child_view(ForkptyFn fn, std::string *parent_name, bool *master_cloexec) {
  int master = -1;
  char name[256] = "";
  struct winsize size = {};
  size.ws_row = 30;
  size.ws_col = 90;
  pid_t pid = fn(&master, name, nullptr, &size);
  if (pid == 0) {
    std::string text = describe_terminal();
    struct winsize got = {};
    ioctl(0, TIOCGWINSZ, &got);
    text += "size=" + std::to_string(got.ws_col) + "x" + std::to_string(got.ws_row) + "\n";
    ssize_t w = write(1, text.data(), text.size());
    (void)w;
    _exit(0);
  }
  if (pid < 0) return "forkpty failed";
  *parent_name = name;
  *master_cloexec = (fcntl(master, F_GETFD) & FD_CLOEXEC) != 0;
  std::string out = read_until(master, "size=");
  out += read_until(master, "\n", 1000);
  close(master);
  waitpid(pid, nullptr, 0);
  return out;
}

TEST(PtyCalls, ForkptyGivesTheChildWhatTheCLibrarysGives) {
  void *libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(libc, nullptr);
  auto libc_forkpty = reinterpret_cast<ForkptyFn>(dlsym(libc, "forkpty"));
  ASSERT_NE(libc_forkpty, nullptr);
  ASSERT_NE(reinterpret_cast<void *>(libc_forkpty), reinterpret_cast<void *>(&forkpty))
      << "the library's forkpty should take the C library's place";

  std::string ours_name, theirs_name;
  bool ours_cloexec = true, theirs_cloexec = true;
  std::string ours = child_view(forkpty, &ours_name, &ours_cloexec);
  std::string theirs = child_view(libc_forkpty, &theirs_name, &theirs_cloexec);
  dlclose(libc);

  // The slave names differ (two ptys); everything else is the same.
  auto without_name = [](std::string s, const std::string &name) {
    size_t at = s.find(name);
    if (!name.empty() && at != std::string::npos) s.replace(at, name.size(), "NAME");
    return s;
  };
  EXPECT_NE(ours.find("leader=1 fg=1 tty=111 ctty=1"), std::string::npos) << ours;
  EXPECT_NE(ours.find("size=90x30"), std::string::npos) << ours;
  EXPECT_EQ(without_name(ours, ours_name), without_name(theirs, theirs_name));
  EXPECT_EQ(ours_cloexec, theirs_cloexec);
}

TEST(PtyCalls, OpenptySetsModesSizeAndName) {
  struct termios modes;
  memset(&modes, 0, sizeof modes);
  modes.c_iflag = IGNBRK;
  modes.c_cflag = CS8 | CREAD;
  modes.c_lflag = 0;
  struct winsize size = {};
  size.ws_col = 132;
  size.ws_row = 50;
  int master = -1, slave = -1;
  char name[256] = "";
  ASSERT_EQ(openpty(&master, &slave, name, &modes, &size), 0);
  EXPECT_STREQ(name, ptsname(master));
  struct termios got;
  ASSERT_EQ(tcgetattr(slave, &got), 0);
  EXPECT_EQ(got.c_iflag, tcflag_t(IGNBRK));
  EXPECT_EQ(got.c_lflag, tcflag_t(0));
  struct winsize got_size = {};
  ioctl(slave, TIOCGWINSZ, &got_size);
  EXPECT_EQ(got_size.ws_col, 132);
  EXPECT_EQ(got_size.ws_row, 50);
  close(master);
  close(slave);
}

// The pty holds each of its four sizes in 16 bits: one beyond that range
// takes the nearest it can hold instead of wrapping to a small one.
TEST(PtyCalls, WindowSizesBeyondSixteenBitsTakeTheNearestTheyCan) {
  struct Case {
    int cols, rows, xpixel, ypixel;
    unsigned short want_cols, want_rows, want_x, want_y;
  } cases[] = {
      {80, 24, 640, 192, 80, 24, 640, 192},
      {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535},
      {65536, 70000, 8 * 70000, G_MAXINT, 65535, 65535, 65535, 65535},
      {-1, -80, G_MININT, -1, 0, 0, 0, 0},
  };
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  for (const Case &c : cases) {
    EXPECT_EQ(yvt_resize_subshell(master, c.cols, c.rows, c.xpixel, c.ypixel), 0);
    struct winsize got = {};
    ASSERT_EQ(ioctl(slave, TIOCGWINSZ, &got), 0);
    EXPECT_EQ(got.ws_col, c.want_cols) << c.cols;
    EXPECT_EQ(got.ws_row, c.want_rows) << c.rows;
    EXPECT_EQ(got.ws_xpixel, c.want_x) << c.xpixel;
    EXPECT_EQ(got.ws_ypixel, c.want_y) << c.ypixel;
  }
  close(master);
  close(slave);
}

// A slave that cannot be opened (here: no descriptor is left for it) is
// reported on standard error and fails with ENOENT, the master closed.
TEST(PtyCalls, OpenptyReportsASlaveThatCannotBeOpened) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], 2);
    for (int fd = 3; fd < 1024; fd++) close(fd);
    // Descriptors 0-2 and one more: the master takes the last.
    struct rlimit limit = {4, 4};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(2);
    int master = -1, slave = -1;
    errno = 0;
    int result = openpty(&master, &slave, nullptr, nullptr, nullptr);
    int saved = errno;
    bool master_closed = fcntl(3, F_GETFD) == -1;
    _exit(result == -1 && saved == ENOENT && master_closed ? 0 : 1);
  }
  close(err[1]);
  std::string said = read_until(err[0], "\n");
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(said.rfind("open (pty_name, O_RDWR): ", 0), 0u) << said;
}

TEST(PtyCalls, LoginTtyRefusesADescriptorThatIsNoTerminal) {
  pid_t pid = fork();
  if (pid == 0) {
    int fds[2];
    if (pipe(fds) != 0) _exit(2);
    _exit(login_tty(fds[0]) == -1 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

struct NReadCase {
  const char *name;
  std::string first, second;
  bool close_after_first;
  int expected;
};

TEST(PtyCalls, NReadWaitsForTheWholeLengthOrTheEnd) {
  const NReadCase cases[] = {
      {"four then six", "abcd", "efghij", false, 10},
      {"four then the end", "abcd", "", true, 4},
  };
  for (const NReadCase &c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      ssize_t w = write(fds[1], c.first.data(), c.first.size());
      g_usleep(50000);
      if (!c.close_after_first) w = write(fds[1], c.second.data(), c.second.size());
      (void)w;
      _exit(0);
    }
    close(fds[1]);
    char buf[16] = "";
    EXPECT_EQ(n_read(fds[0], buf, 10), c.expected) << c.name;
    EXPECT_EQ(std::string(buf, static_cast<size_t>(c.expected)), (c.first + c.second).substr(0, 10))
        << c.name;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
  }
}

// A terminal record with a child started by vt_forkpty; the child runs
// the function given and ends.
class Child {
 public:
  explicit Child(void (*body)()) : vx_(vtx_new(80, 24, nullptr)) {
    pid_ = vt_forkpty(&vx_->vt, 0);
    if (pid_ == 0) {
      body();
      _exit(0);
    }
  }
  ~Child() { vtx_destroy(vx_); }
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;
  VtTerminalState *vt() { return &vx_->vt; }
  int pid() const { return pid_; }

 private:
  VtxState *vx_;
  int pid_;
};

void print_modes() {
  struct termios m;
  tcgetattr(0, &m);
  struct winsize size = {};
  ioctl(0, TIOCGWINSZ, &size);
  char line[200];
  snprintf(line, sizeof line, "modes %x %x %x size %dx%d %dx%d end\n",
           static_cast<unsigned>(m.c_iflag), static_cast<unsigned>(m.c_oflag),
           static_cast<unsigned>(m.c_lflag), size.ws_col, size.ws_row, size.ws_xpixel,
           size.ws_ypixel);
  ssize_t w = write(1, line, strlen(line));
  (void)w;
  // The parent reads before the end of the pty.
  g_usleep(200000);
}

TEST(Subshell, SlaveStartsWithTheTerminalModesAndTheEmulatorsSize) {
  Child child(print_modes);
  ASSERT_GT(child.pid(), 0);
  EXPECT_NE(fcntl(child.vt()->child_fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(child.vt()->child_fd, F_GETFD) & FD_CLOEXEC, 0);
  std::string out = read_until(child.vt()->child_fd, "end");
  // Input ICRNL, output OPOST|ONLCR, local ISIG|ICANON|ECHO|ECHOE|ECHOK.
  EXPECT_NE(out.find("modes 100 5 3b size 80x24 640x192 end"), std::string::npos) << out;
}

// A child slower to take its terminal than the parent waits for it (a
// loaded machine): the parent goes on without its handshake, and the child,
// handshaking late, still runs its program.
bool slow_children = false;
void slow_child_after_fork() {
  if (slow_children) {
    struct timespec pause = {1, 500 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}
void say_ran() {
  ssize_t w = write(1, "ran\n", 4);
  (void)w;
  g_usleep(200000);
}
TEST(Subshell, AChildHandshakingAfterTheParentGaveUpStillRuns) {
  static bool hooked = pthread_atfork(nullptr, nullptr, slow_child_after_fork) == 0;
  ASSERT_TRUE(hooked);
  slow_children = true;
  gint64 start = g_get_monotonic_time();
  Child child(say_ran);
  slow_children = false;
  ASSERT_GT(child.pid(), 0);
  EXPECT_LT(g_get_monotonic_time() - start, 1400 * 1000) << "the parent waited for the child";
  std::string out = read_until(child.vt()->child_fd, "ran");
  EXPECT_NE(out.find("ran"), std::string::npos) << out;
}

void exit_at_once() {}

TEST(Subshell, DeathIsWrittenToTheChildsPipeAndTheChildReaped) {
  Child child(exit_at_once);
  ASSERT_GT(child.pid(), 0);
  ASSERT_TRUE(readable_within(child.vt()->msg_fd, 5000));
  char byte;
  EXPECT_EQ(read(child.vt()->msg_fd, &byte, 1), 1);
  EXPECT_EQ(waitpid(child.pid(), nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

void sleep_long() { sleep(30); }

TEST(Subshell, KillchildSignalsTheChildAndWithoutOneFailsWithEnoent) {
  VtxState *vx = vtx_new(80, 24, nullptr);
  errno = 0;
  EXPECT_EQ(vt_killchild(&vx->vt, SIGTERM), -1);
  EXPECT_EQ(errno, ENOENT);
  vtx_destroy(vx);

  Child child(sleep_long);
  ASSERT_GT(child.pid(), 0);
  EXPECT_EQ(vt_killchild(child.vt(), SIGTERM), 0);
  EXPECT_TRUE(readable_within(child.vt()->msg_fd, 5000));
}

// Starts a process that waits to be killed under the pid given, which must
// be free: the kernel's last pid is set just below it before each fork. 0
// when another process kept taking it first; -1 when the pid cannot be
// chosen (no privilege).
pid_t start_process_as(pid_t pid) {
  for (int attempt = 0; attempt < 500; attempt++) {
    int fd = open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::string last = std::to_string(pid - 1);
    bool set = write(fd, last.data(), last.size()) == ssize_t(last.size());
    close(fd);
    if (!set) return -1;
    pid_t got = fork();
    if (got == 0) {
      pause();
      _exit(0);
    }
    if (got == pid) return got;
    if (got > 0) {
      kill(got, SIGKILL);
      waitpid(got, nullptr, 0);
    }
  }
  return 0;
}

// Once the child is reaped its pid may name another process, which the
// terminal must not signal.
TEST(Subshell, KillchildSignalsNoProcessThatTookAReapedChildsPid) {
  Child child(exit_at_once);
  ASSERT_GT(child.pid(), 0);
  ASSERT_TRUE(readable_within(child.vt()->msg_fd, 5000));
  ASSERT_TRUE(gone_within(child.pid(), 5000));
  pid_t other = start_process_as(child.pid());
  if (other < 0) GTEST_SKIP() << "the next pid cannot be chosen here";
  // Under a busy machine's forks the pid may be lost every time: the test
  // then shows nothing rather than failing.
  if (other == 0) GTEST_SKIP() << "other processes kept taking the pid";
  errno = 0;
  EXPECT_EQ(vt_killchild(child.vt(), SIGTERM), -1);
  EXPECT_EQ(errno, ESRCH);
  g_usleep(100000);
  EXPECT_EQ(waitpid(other, nullptr, WNOHANG), 0) << "the process under the reused pid was killed";
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
}

TEST(Subshell, ClosingLeavesNoDescriptorAndNoZombie) {
  int before = open_descriptors();
  int pid;
  {
    Child child(sleep_long);
    pid = child.pid();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(vt_closepty(child.vt()), 0);
    EXPECT_EQ(child.vt()->child_fd, -1);
    EXPECT_EQ(child.vt()->msg_fd, -1);
    EXPECT_EQ(child.vt()->child_pid, -1);
    EXPECT_EQ(vt_closepty(child.vt()), -1);
  }
  EXPECT_EQ(open_descriptors(), before);
  // The hang-up ends the child; the terminal let go of it, and its exit
  // is still collected.
  EXPECT_TRUE(gone_within(pid, 5000));
}

// The descriptors a child would take into the program it runs: those
// open without close-on-exec, above the standard three.
std::string inherited_descriptors() {
  std::string out;
  for (int fd = 3; fd < 1024; fd++) {
    int flags = fcntl(fd, F_GETFD);
    if (flags != -1 && !(flags & FD_CLOEXEC)) out += std::to_string(fd) + " ";
  }
  return out;
}

// What of the parent's signal state a child would take into its program:
// the signals blocked, of the first 31, and which of those the child
// resets are ignored.
std::string inherited_signals() {
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  std::string out = "blocked:";
  for (int s = 1; s < 32; s++)
    if (sigismember(&mask, s) == 1) out += " " + std::to_string(s);
  out += " ignored:";
  for (int s : {SIGINT, SIGQUIT, SIGCHLD, SIGPIPE}) {
    struct sigaction action;
    if (sigaction(s, nullptr, &action) == 0 && !(action.sa_flags & SA_SIGINFO) &&
        action.sa_handler == SIG_IGN)
      out += " " + std::to_string(s);
  }
  return out;
}

void report_inheritance() {
  std::string text = "fds: " + inherited_descriptors() + inherited_signals() + " end\n";
  ssize_t w = write(1, text.data(), text.size());
  (void)w;
  g_usleep(200000);
}

// Run in a fresh process: it blocks and ignores signals. A child started
// while the application blocks signals and ignores the four that the
// child resets, and while another terminal runs, starts with no signal
// blocked, those four at their defaults, and none of the terminals'
// descriptors.
void child_takes_nothing_of_the_parent() {
  std::string before = inherited_descriptors();
  Child first(sleep_long);
  if (first.pid() <= 0) exit(10);
  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGUSR1);
  sigprocmask(SIG_BLOCK, &block, nullptr);
  for (int s : {SIGINT, SIGQUIT, SIGPIPE}) signal(s, SIG_IGN);
  Child second(report_inheritance);
  if (second.pid() <= 0) exit(11);
  std::string out = read_until(second.vt()->child_fd, "end");
  std::string want = "fds: " + before + "blocked: ignored: end";
  if (out.find(want) == std::string::npos) {
    fprintf(stderr, "got [%s] want [%s]\n", out.c_str(), want.c_str());
    exit(12);
  }
  vt_killchild(first.vt(), SIGKILL);
  exit(0);
}

TEST(Subshell, ChildTakesNoneOfTheParentsSignalStateOrDescriptors) {
  EXPECT_EXIT(child_takes_nothing_of_the_parent(), testing::ExitedWithCode(0), "");
}

// The application's own SIGCHLD handler, installed before the terminal's.
volatile sig_atomic_t app_signals = 0;
volatile sig_atomic_t app_reaped = 0;
pid_t app_child = 0;

void app_handler(int) {
  app_signals = app_signals + 1;
  if (app_child > 0 && waitpid(app_child, nullptr, WNOHANG) == app_child) app_reaped = 1;
}

// Run in a fresh process: the terminal's handler is installed once per
// process, after the application's.
void other_children_reach_the_previous_handler() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = app_handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGCHLD, &action, nullptr);

  Child terminal(sleep_long);
  if (terminal.pid() <= 0) exit(10);
  struct sigaction now;
  sigaction(SIGCHLD, nullptr, &now);
  if (!(now.sa_flags & SA_RESTART)) exit(11);

  // SIGCHLD waits until app_child holds the pid: a child that ends before
  // fork returns in the parent would reach the handler as no known child.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGCHLD);
  sigprocmask(SIG_BLOCK, &block, &old);
  app_child = fork();
  if (app_child == 0) _exit(0);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  for (int i = 0; i < 500 && !app_reaped; i++) g_usleep(10000);
  if (!app_reaped) exit(12);
  // The terminal's child is still there and still ours.
  if (kill(terminal.pid(), 0) != 0) exit(13);
  exit(0);
}

TEST(ChildExitHandler, OtherChildrenReachTheHandlerInstalledBefore) {
  EXPECT_EXIT(other_children_reach_the_previous_handler(), testing::ExitedWithCode(0), "");
}

// The handler keeps errno: a child taken away from the terminal before
// its handler runs makes the handler's wait fail with ECHILD.
void exit_soon() { g_usleep(100000); }

void handler_keeps_errno() {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGCHLD);
  sigprocmask(SIG_BLOCK, &block, &old);
  Child terminal(exit_soon);
  if (terminal.pid() <= 0) exit(10);
  if (waitpid(terminal.pid(), nullptr, 0) != terminal.pid()) exit(11);
  errno = EDOM;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  exit(errno == EDOM ? 0 : 12);
}

TEST(ChildExitHandler, KeepsErrno) {
  EXPECT_EXIT(handler_keeps_errno(), testing::ExitedWithCode(0), "");
}

// Without a handler of its own the application still reaps its children:
// the terminal's handler does not take them.
void application_child_is_not_reaped() {
  Child terminal(sleep_long);
  if (terminal.pid() <= 0) exit(10);
  pid_t pid = fork();
  if (pid == 0) _exit(7);
  g_usleep(200000);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) exit(11);
  exit(WIFEXITED(status) && WEXITSTATUS(status) == 7 ? 0 : 12);
}

TEST(ChildExitHandler, ReapsOnlyTheTerminalsChildren) {
  EXPECT_EXIT(application_child_is_not_reaped(), testing::ExitedWithCode(0), "");
}

// An application that ignores SIGCHLD has its children reaped by the
// system and never waits for them: with the terminal's handler in place
// of that, they are still reaped, and none is left a zombie.
void ignored_children_are_still_reaped() {
  signal(SIGCHLD, SIG_IGN);
  Child terminal(sleep_long);
  if (terminal.pid() <= 0) exit(10);
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  // A zombie still takes signals; a reaped child is gone.
  if (!gone_within(pid, 5000)) exit(11);
  if (kill(terminal.pid(), 0) != 0) exit(12);
  vt_killchild(terminal.vt(), SIGKILL);
  if (!readable_within(terminal.vt()->msg_fd, 5000)) exit(13);
  exit(0);
}

TEST(ChildExitHandler, ChildrenOfAnApplicationThatIgnoresSigchldAreStillReaped) {
  EXPECT_EXIT(ignored_children_are_still_reaped(), testing::ExitedWithCode(0), "");
}

// A thread of the application that takes signals, as the ORB's threads
// do: it only waits, in short polls, until told to stop.
int thread_stop_pipe[2] = {-1, -1};
void *wait_for_stop(void *) {
  while (!readable_within(thread_stop_pipe[0], 10)) {
  }
  return nullptr;
}

// SIGCHLD reaches the other thread while the main loop's thread starts
// and lets go of terminals (holding the signal back only in itself): the
// handler there walks the child list while the main thread changes it.
// Every death still reaches its own terminal's pipe, and none another's.
void children_dying_while_another_thread_takes_the_signal() {
  if (pipe(thread_stop_pipe) != 0) exit(10);
  pthread_t other;
  if (pthread_create(&other, nullptr, wait_for_stop, nullptr) != 0) exit(11);
  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGCHLD);
  pthread_sigmask(SIG_BLOCK, &block, nullptr);
  constexpr int kKept = 8;
  Child *kept[kKept];
  for (Child *&k : kept) k = new Child(sleep_long);
  for (int round = 0; round < 150; round++) {
    Child dying(exit_at_once), let_go(exit_at_once);
    if (dying.pid() <= 0 || let_go.pid() <= 0) exit(12);
    if (!readable_within(dying.vt()->msg_fd, 5000)) exit(13);
  }
  for (Child *k : kept) {
    if (readable_within(k->vt()->msg_fd, 0)) exit(14);
    delete k;
  }
  char byte = 0;
  if (write(thread_stop_pipe[1], &byte, 1) != 1) exit(15);
  pthread_join(other, nullptr);
  exit(0);
}

TEST(ChildExitHandler, ChildListStaysWholeWhenAnotherThreadTakesTheSignal) {
  EXPECT_EXIT(children_dying_while_another_thread_takes_the_signal(), testing::ExitedWithCode(0),
              "");
}

}  // namespace
