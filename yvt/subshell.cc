// The child on a pseudo-terminal. The pty calls are the C library's; the
// subshell start adds the terminal modes, a pipe handshake with the child
// and a record in the process-wide child list, through which the
// child-exit handler reports each death of one of our children on that
// child's own pipe.
//
// The handler reaps only the pids in the list and passes every other
// child's signal on to the action installed before it. The list is changed
// only in the main loop, with the signal blocked; a record stays while its
// child is not reaped, so that a terminal that let go of its child still
// reaps it and never someone else's process under a reused pid. The
// signal may reach any thread that does not block it (the ORB's threads
// take signals), so the handler and the main loop also take a flag
// around the list: the main loop holds it only for a few steps that
// neither allocate nor free, and the handler waits for it.
#include "yvt-subshell.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "vorla-check.h"
#include "vorla-guard.h"

namespace {

// The child posts this handshake when its terminal is set up; the parent
// goes on without it after this long.
constexpr int kHandshakeMs = 1000;
constexpr size_t kNameSize = 256;
// The pixel size given for a cell before the widget knows its font.
constexpr int kCellPixels = 8;

struct ChildRecord {
  volatile sig_atomic_t pid;       // 0 once reaped
  volatile sig_atomic_t write_fd;  // death pipe; -1 once the terminal let go
  int read_fd;
  ChildRecord *volatile next;
};

ChildRecord *volatile child_list = nullptr;
// Taken by whoever reads or changes the list and its records' pid and
// write_fd: the handler, in whichever thread it runs, and the main loop.
std::atomic_flag list_taken = ATOMIC_FLAG_INIT;
bool handler_installed = false;
struct sigaction previous_action;

// SIGCHLD is held back while the main loop changes the list.
class ChildSignalBlock {
 public:
  ChildSignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~ChildSignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  ChildSignalBlock(const ChildSignalBlock &) = delete;
  ChildSignalBlock &operator=(const ChildSignalBlock &) = delete;

 private:
  sigset_t old_;
};

// Takes the list's flag, waiting while another thread holds it. The
// handler takes it as it is: the signal is held back while it runs.
class ListTaken {
 public:
  ListTaken() {
    while (list_taken.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~ListTaken() { list_taken.clear(std::memory_order_release); }
  ListTaken(const ListTaken &) = delete;
  ListTaken &operator=(const ListTaken &) = delete;
};

// The main loop's hold on the list. The signal is held back in this thread
// first: a handler landing here while the flag is taken would wait for
// itself for ever.
class ListHeld {
 public:
  ListHeld() = default;
  ListHeld(const ListHeld &) = delete;
  ListHeld &operator=(const ListHeld &) = delete;

 private:
  ChildSignalBlock block_;
  ListTaken taken_;
};

void call_previous(int signo, siginfo_t *info, void *context) {
  if (previous_action.sa_flags & SA_SIGINFO) {
    void (*action)(int, siginfo_t *, void *) = previous_action.sa_sigaction;
    if (reinterpret_cast<void *>(action) != reinterpret_cast<void *>(SIG_DFL) &&
        reinterpret_cast<void *>(action) != reinterpret_cast<void *>(SIG_IGN))
      action(signo, info, context);
  } else if (previous_action.sa_handler != SIG_DFL && previous_action.sa_handler != SIG_IGN) {
    previous_action.sa_handler(signo);
  }
}

// Whether another exited child still waits to be reaped: signals of two
// deaths may arrive as one, and the other one may not be ours.
bool other_child_exited() {
  siginfo_t info;
  memset(&info, 0, sizeof info);
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// Whether the action installed before had the system reap the children
// (SIGCHLD ignored): the application then never waits for them.
bool previous_reaps() {
  if (previous_action.sa_flags & SA_NOCLDWAIT) return true;
  return !(previous_action.sa_flags & SA_SIGINFO) && previous_action.sa_handler == SIG_IGN;
}

// Reaps the record's child when it has exited, and writes its death to the
// record's pipe; false when it has not exited.
bool reap_record(ChildRecord *r) {
  pid_t pid = r->pid;
  if (pid <= 0) return false;
  int status;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  r->pid = 0;
  int fd = r->write_fd;
  if (fd >= 0) {
    char byte = 0;
    ssize_t written = write(fd, &byte, 1);
    (void)written;
  }
  return true;
}

// Reaps, as the system would have, every exited child of the application;
// one of ours that exited meanwhile is reported as such.
void reap_for_the_application() {
  for (;;) {
    siginfo_t info;
    memset(&info, 0, sizeof info);
    if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0) return;
    bool ours = false;
    for (ChildRecord *r = child_list; r != nullptr && !ours; r = r->next)
      if (r->pid == info.si_pid) ours = reap_record(r);
    int status;
    if (!ours && waitpid(info.si_pid, &status, WNOHANG) != info.si_pid) return;
  }
}

// Runs in signal context: only waitpid, waitid, write and the previous
// action.
void child_exit_handler(int signo, siginfo_t *info, void *context) {
  int saved_errno = errno;
  bool ours = false;
  {
    ListTaken taken;
    for (ChildRecord *r = child_list; r != nullptr; r = r->next)
      if (reap_record(r)) ours = true;
    if (previous_reaps()) reap_for_the_application();
  }
  if (!ours || other_child_exited()) call_previous(signo, info, context);
  errno = saved_errno;
}

void install_handler() {
  if (handler_installed) return;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = child_exit_handler;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGCHLD, &action, &previous_action) == 0) handler_installed = true;
}

// Takes the records of reaped children that no terminal holds any more
// out of the list (with the list held) and returns them, chained, for
// free_records once the list is given back. A child that a terminal let
// go of is collected here too when its exit did not reach the handler
// (another handler took SIGCHLD over).
ChildRecord *purge_records() {
  ChildRecord *gone = nullptr;
  ChildRecord *volatile *link = &child_list;
  while (ChildRecord *r = *link) {
    int status;
    if (r->pid > 0 && r->write_fd == -1 && waitpid(r->pid, &status, WNOHANG) == r->pid) r->pid = 0;
    if (r->pid == 0 && r->write_fd == -1) {
      *link = r->next;
      r->next = gone;
      gone = r;
    } else {
      link = &r->next;
    }
  }
  return gone;
}

void free_records(ChildRecord *gone) {
  while (gone != nullptr) {
    ChildRecord *next = gone->next;
    delete gone;
    gone = next;
  }
}

ChildRecord *find_record(int read_fd) {
  for (ChildRecord *r = child_list; r != nullptr; r = r->next)
    if (r->read_fd == read_fd && r->write_fd != -1) return r;
  return nullptr;
}

// The terminal lets go of its child: the pipe is closed; a child not yet
// reaped keeps its record so that its exit is still collected here.
void release_record(ChildRecord *r) {
  int fd, read_fd;
  ChildRecord *gone;
  {
    ListHeld held;
    fd = r->write_fd;
    r->write_fd = -1;
    read_fd = r->read_fd;
    r->read_fd = -1;
    if (r->pid > 0) {
      int status;
      if (waitpid(r->pid, &status, WNOHANG) == r->pid) r->pid = 0;
    }
    gone = purge_records();
  }
  close(fd);
  close(read_fd);
  free_records(gone);
}

void close_quietly(int fd) {
  if (fd >= 0) close(fd);
}

// Applies the modes every new slave starts with.
void set_slave_modes(int slave) {
  struct termios modes;
  if (tcgetattr(slave, &modes) != 0) {
    memset(&modes, 0, sizeof modes);
    modes.c_cflag = B9600 | CS8 | CREAD | PARENB | HUPCL;
    modes.c_cc[VINTR] = 3;
    modes.c_cc[VQUIT] = 28;
    modes.c_cc[VERASE] = 127;
    modes.c_cc[VKILL] = 21;
    modes.c_cc[VEOF] = 4;
    modes.c_cc[VEOL] = 0;
  }
  modes.c_iflag = ICRNL;
  modes.c_oflag = OPOST | ONLCR;
  modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK;
  tcsetattr(slave, TCSADRAIN, &modes);
}

// Waits for the child's handshake: a byte, or the end of the pipe.
void await_handshake(int fd) {
  gint64 end = g_get_monotonic_time() + gint64(kHandshakeMs) * 1000;
  for (;;) {
    int left = static_cast<int>((end - g_get_monotonic_time()) / 1000);
    if (left <= 0) return;
    struct pollfd p = {fd, POLLIN, 0};
    int n = poll(&p, 1, left);
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

// The child's side of the start: the terminal, the handshake and default
// signal actions. A child that cannot take its terminal ends. The program
// it runs starts with no signal blocked, whatever the application blocks
// (a blocked SIGINT would make the terminal's ^C reach nothing).
void start_child(int master, int slave, int handshake_write) {
  close(master);
  if (login_tty(slave) != 0) _exit(1);
  // A parent that gave up waiting has closed its end: the late byte must
  // not end the child, so it goes out while SIGPIPE is ignored.
  signal(SIGPIPE, SIG_IGN);
  char byte = 1;
  ssize_t written = write(handshake_write, &byte, 1);
  (void)written;
  close(handshake_write);
  int defaults[] = {SIGINT, SIGQUIT, SIGCHLD, SIGPIPE};
  for (int s : defaults) signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

int openpty(int *amaster, int *aslave, char *name, const struct termios *termp,
            const struct winsize *winp) __THROW {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return -1;
  char slave_name[kNameSize];
  if (grantpt(master) != 0 || unlockpt(master) != 0 ||
      ptsname_r(master, slave_name, sizeof slave_name) != 0) {
    int saved = errno;
    close(master);
    errno = saved;
    return -1;
  }
  int slave = open(slave_name, O_RDWR | O_NOCTTY);
  if (slave < 0) {
    perror("open (pty_name, O_RDWR)");
    close(master);
    errno = ENOENT;
    return -1;
  }
  if (termp != NULL) tcsetattr(slave, TCSAFLUSH, termp);
  if (winp != NULL) ioctl(slave, TIOCSWINSZ, winp);
  if (name != NULL) strcpy(name, slave_name);
  *amaster = master;
  *aslave = slave;
  return 0;
}

int login_tty(int fd) __THROW {
  setsid();
  if (ioctl(fd, TIOCSCTTY, 0) == -1) return -1;
  for (int target = 0; target <= 2; target++)
    while (dup2(fd, target) == -1 && errno == EBUSY) {
    }
  if (fd > 2) close(fd);
  return 0;
}

pid_t forkpty(int *amaster, char *name, const struct termios *termp,
              const struct winsize *winp) __THROW {
  int master, slave;
  if (openpty(&master, &slave, name, termp, winp) == -1) return -1;
  pid_t pid = fork();
  if (pid == -1) {
    int saved = errno;
    close(master);
    close(slave);
    errno = saved;
    return -1;
  }
  if (pid == 0) {
    close(master);
    if (login_tty(slave) != 0) _exit(1);
    return 0;
  }
  *amaster = master;
  close(slave);
  return pid;
}

int n_read(int fd, void *buffer, int length) {
  char *p = static_cast<char *>(buffer);
  int done = 0;
  while (done < length) {
    ssize_t n = read(fd, p + done, static_cast<size_t>(length - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<int>(n);
  }
  return done;
}

int yvt_init_subshell(VtTerminalState *vt, char *pty_name, int log) try {
  vorla_return_val_if_fail(vt != NULL, -1);
  vorla_return_val_if_fail(pty_name != NULL, -1);
  (void)log;
  install_handler();

  int master, slave;
  if (openpty(&master, &slave, pty_name, NULL, NULL) != 0) return -1;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  set_slave_modes(slave);
  // The child's program may ask for its size at once: the emulator's is
  // there before it starts.
  yvt_resize_subshell(master, vt->width, vt->height, vt->width * kCellPixels,
                      vt->height * kCellPixels);

  int handshake[2], death[2];
  if (pipe2(handshake, O_CLOEXEC) != 0) {
    close(master);
    close(slave);
    return -1;
  }
  if (pipe2(death, O_CLOEXEC) != 0) {
    close(master);
    close(slave);
    close(handshake[0]);
    close(handshake[1]);
    return -1;
  }

  auto *record = new ChildRecord;
  record->write_fd = death[1];
  record->read_fd = death[0];
  pid_t pid;
  {
    // Held back until the child is in the list, so that an early death is
    // reported on its pipe.
    ChildSignalBlock block;
    pid = fork();
    if (pid == 0) {
      close(handshake[0]);
      close(death[0]);
      close(death[1]);
      delete record;
    } else if (pid > 0) {
      ChildRecord *gone;
      {
        ListHeld held;
        record->pid = pid;
        gone = purge_records();
        record->next = child_list;
        child_list = record;
      }
      free_records(gone);
    }
  }
  // Out of the block, which gives back the application's signal mask: the
  // child sets its own.
  if (pid == 0) {
    start_child(master, slave, handshake[1]);
    return 0;
  }
  close(handshake[1]);
  close(slave);
  if (pid < 0) {
    delete record;
    close(master);
    close(death[0]);
    close(death[1]);
    close(handshake[0]);
    vt->child_pid = -1;
    return -1;
  }
  await_handshake(handshake[0]);
  close(handshake[0]);

  // A child that has ended already (its program may have run and written
  // its output) still counts as started: its death goes to the pipe, and
  // the terminal shows what it wrote and reports it. A stopped child is
  // left as it is.
  {
    ListHeld held;
    int status;
    if (record->pid > 0 && waitpid(pid, &status, WNOHANG | WUNTRACED) == pid &&
        !WIFSTOPPED(status)) {
      record->pid = 0;
      char byte = 0;
      ssize_t written = write(death[1], &byte, 1);
      (void)written;
    }
  }
  vt->child_pid = pid;
  vt->msg_fd = death[0];
  vt->child_fd = vt->key_fd = master;
  return pid;
} catch (...) {
  return vorla::caught(__func__, -1);
}

int yvt_shutdown_subshell(VtTerminalState *vt) {
  vorla_return_val_if_fail(vt != NULL, -1);
  if (vt->child_fd == -1) return -1;
  if (vt->msg_fd != -1) {
    ChildRecord *r = find_record(vt->msg_fd);
    if (r != nullptr)
      release_record(r);
    else
      close(vt->msg_fd);
  }
  if (vt->key_fd != vt->child_fd) close_quietly(vt->key_fd);
  close(vt->child_fd);
  vt->child_fd = vt->key_fd = vt->msg_fd = -1;
  vt->child_pid = -1;
  return 0;
}

int vt_forkpty(VtTerminalState *vt, int log) {
  vorla_return_val_if_fail(vt != NULL, -1);
  char name[kNameSize];
  int pid = yvt_init_subshell(vt, name, log);
  if (pid > 0) {
    int flags = fcntl(vt->child_fd, F_GETFL);
    fcntl(vt->child_fd, F_SETFL, flags | O_NONBLOCK);
    yvt_resize_subshell(vt->child_fd, vt->width, vt->height, vt->width * kCellPixels,
                        vt->height * kCellPixels);
  }
  return pid;
}

int vt_writechild(VtTerminalState *vt, const char *data, int length) {
  vorla_return_val_if_fail(vt != NULL, -1);
  vorla_return_val_if_fail(data != NULL || length <= 0, -1);
  if (length <= 0) return 0;
  if (vt->key_fd < 0) {
    errno = EBADF;
    return -1;
  }
  return static_cast<int>(write(vt->key_fd, data, static_cast<size_t>(length)));
}

int vt_readchild(VtTerminalState *vt, char *buffer, int length) {
  vorla_return_val_if_fail(vt != NULL, -1);
  vorla_return_val_if_fail(buffer != NULL || length <= 0, -1);
  if (vt->child_fd < 0) {
    errno = EBADF;
    return -1;
  }
  return static_cast<int>(read(vt->child_fd, buffer, static_cast<size_t>(length > 0 ? length : 0)));
}

int vt_killchild(VtTerminalState *vt, int signo) {
  vorla_return_val_if_fail(vt != NULL, -1);
  if (vt->child_pid == -1) {
    errno = ENOENT;
    return -1;
  }
  // A child already reaped is signalled no more: its pid may name another
  // process by now. The handler, in any thread, cannot reap it between the
  // look and the signal.
  ListHeld held;
  ChildRecord *r = vt->msg_fd != -1 ? find_record(vt->msg_fd) : nullptr;
  if (r != nullptr && r->pid != vt->child_pid) {
    errno = ESRCH;
    return -1;
  }
  return kill(vt->child_pid, signo);
}

int vt_closepty(VtTerminalState *vt) {
  vorla_return_val_if_fail(vt != NULL, -1);
  if (vt->child_fd == -1) return -1;
  return yvt_shutdown_subshell(vt);
}

int yvt_resize_subshell(int fd, int col, int row, int xpixel, int ypixel) {
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  // Each size has 16 bits: one beyond them takes the nearest they hold.
  auto side = [](int n) { return static_cast<unsigned short>(std::max(0, std::min(n, 0xFFFF))); };
  struct winsize size = {};
  size.ws_row = side(row);
  size.ws_col = side(col);
  size.ws_xpixel = side(xpixel);
  size.ws_ypixel = side(ypixel);
  return ioctl(fd, TIOCSWINSZ, &size);
}
