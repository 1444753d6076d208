// Throughput of the terminal widget against xterm on the same X server:
// cat of a 20 MB text file and of a 20 MB SGR-heavy listing through a real
// pty, in alternating rounds of one run, each side until the file's last
// line is on its screen. Not a test: it prints the time ratios (xterm's
// time over the widget's: above 1 the widget is faster), CPU times (the
// terminal's process with its children, and the X server), and the
// widget's heap before and after, which its scrollback limit bounds.
//
// Both sides run the same command on their pty: cat the file, then ask
// for the cursor position (DSR) and set the title to "done" once the
// answer came, which each terminal does only after it has shown all that
// came before. The answers must be the same, and the row with the file's
// last line must have the same pixels on both (both draw with the fixed
// font); otherwise the program fails.
//
//   yvt-term-bench [MEGABYTES [ROUNDS]]       (run it on an X server)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <glib/gstdio.h>
#include <malloc.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench-spread.h"
#include "yvt-subshell.h"
#include "yvt-term.h"

using vorla_test::wall_seconds;

namespace {

constexpr int kCols = 80;
constexpr int kRows = 24;
constexpr int kScrollback = 1000;
constexpr const char *kLastLine = "END-OF-THE-BENCHMARK-FILE";
// xterm's text starts inside its internal border.
constexpr int kXtermBorder = 2;

double cpu_seconds(int who) {
  struct rusage u;
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The X server of DISPLAY: the process that holds the listening socket
// of its display number. 0 when it cannot be found.
pid_t xserver_pid() {
  const char *display = getenv("DISPLAY");
  if (display == nullptr || display[0] != ':') return 0;
  std::string socket = "/tmp/.X11-unix/X" + std::string(display + 1, strcspn(display + 1, "."));
  gchar *table = nullptr;
  if (!g_file_get_contents("/proc/net/unix", &table, nullptr, nullptr)) return 0;
  std::vector<std::string> inodes;
  gchar **lines = g_strsplit(table, "\n", -1);
  for (gchar **l = lines; *l; l++) {
    gchar **f = g_strsplit_set(*l, " ", -1);
    std::vector<std::string> fields;
    for (gchar **x = f; *x; x++)
      if (**x) fields.push_back(*x);
    g_strfreev(f);
    if (fields.size() >= 8 && (fields[7] == socket || fields[7] == "@" + socket))
      inodes.push_back("socket:[" + fields[6] + "]");
  }
  g_strfreev(lines);
  g_free(table);
  pid_t found = 0;
  GDir *proc = g_dir_open("/proc", 0, nullptr);
  while (const char *name = (proc && !found) ? g_dir_read_name(proc) : nullptr) {
    if (!g_ascii_isdigit(name[0])) continue;
    std::string fd_dir = std::string("/proc/") + name + "/fd";
    GDir *fds = g_dir_open(fd_dir.c_str(), 0, nullptr);
    while (const char *fd = (fds && !found) ? g_dir_read_name(fds) : nullptr) {
      gchar *target = g_file_read_link((fd_dir + "/" + fd).c_str(), nullptr);
      if (target && std::find(inodes.begin(), inodes.end(), target) != inodes.end())
        found = static_cast<pid_t>(atoi(name));
      g_free(target);
    }
    if (fds) g_dir_close(fds);
  }
  if (proc) g_dir_close(proc);
  return found;
}

double process_cpu(pid_t pid) {
  if (pid <= 0) return 0;
  gchar *stat = nullptr;
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  if (!g_file_get_contents(path.c_str(), &stat, nullptr, nullptr)) return 0;
  const char *p = strrchr(stat, ')');
  unsigned long utime = 0, stime = 0;
  if (p) sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
  g_free(stat);
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

size_t heap_in_use() { return mallinfo2().uordblks; }

std::string plain_text(size_t size, std::mt19937 &rng) {
  std::string s;
  s.reserve(size + 100);
  while (s.size() < size) {
    int n = 20 + static_cast<int>(rng() % 60);
    for (int i = 0; i < n; i++) s += static_cast<char>(32 + rng() % 95);
    s += '\n';
  }
  return s;
}

// Output in the manner of a coloured directory listing.
std::string listing(size_t size, std::mt19937 &rng) {
  static const char *const colours[] = {"01;34", "01;32", "01;36", "00", "40;33;01", "01;35", "31"};
  std::string s;
  s.reserve(size + 200);
  while (s.size() < size) {
    for (int col = 0; col < 4; col++) {
      s += "\033[";
      s += colours[rng() % 7];
      s += 'm';
      int n = 4 + static_cast<int>(rng() % 12);
      for (int i = 0; i < n; i++) s += static_cast<char>('a' + rng() % 26);
      s += "\033[0m";
      s.append(static_cast<size_t>(18 - n), ' ');
    }
    s += '\n';
  }
  return s;
}

// The command both terminals run.
std::string command_for(const std::string &file, const std::string &reply) {
  return "cat '" + file + "'; stty raw -echo; printf '\\033[6n'; head -c 7 > '" + reply +
         "'; printf '\\033]2;done\\007'; exec sleep 100";
}

struct Round {
  double wall = 0, cpu = 0, server_cpu = 0;
  std::string reply;
  GdkPixbuf *last_row = nullptr;  // the row with the file's last line
};

// The pixels of a row of text cells as dark or light, so that two
// terminals' colours of black and white compare equal.
std::vector<bool> ink(GdkPixbuf *pb) {
  std::vector<bool> out;
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const guchar *p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                        x * gdk_pixbuf_get_n_channels(pb);
      out.push_back(p[0] + p[1] + p[2] < 384);
    }
  return out;
}

void on_title(YvtTerm *, int, const char *title, gpointer done) {
  if (strcmp(title, "done") == 0) *static_cast<bool *>(done) = true;
}

Round run_widget(const std::string &file, const std::string &reply, pid_t server,
                 size_t *heap_after) {
  Round r;
  double t0 = wall_seconds(), c0 = cpu_seconds(RUSAGE_SELF) + cpu_seconds(RUSAGE_CHILDREN);
  double s0 = process_cpu(server);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *term = yvt_term_new_with_size(kCols, kRows);
  yvt_term_set_scrollback(YVT_TERM(term), kScrollback);
  gtk_container_add(GTK_CONTAINER(window), term);
  bool done = false;
  g_signal_connect(term, "title_changed", G_CALLBACK(on_title), &done);
  gtk_widget_show_all(window);
  int pid = yvt_term_forkpty(YVT_TERM(term), 0);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command_for(file, reply).c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    fprintf(stderr, "yvt-term-bench: the widget could not start its child\n");
    exit(1);
  }
  while (!done) gtk_main_iteration();
  // Counted until the server has drawn what the widget sent.
  gdk_display_sync(gdk_display_get_default());
  r.wall = wall_seconds() - t0;
  r.cpu = cpu_seconds(RUSAGE_SELF) + cpu_seconds(RUSAGE_CHILDREN) - c0;
  r.server_cpu = process_cpu(server) - s0;

  YvtTerm *t = YVT_TERM(term);
  VtTerminalState *vt = &t->vx->vt;
  int row = vt->cursor_y - 1;
  r.last_row =
      gdk_pixbuf_get_from_drawable(nullptr, t->term_window, nullptr, 0, row * t->charheight, 0, 0,
                                   kCols * t->charwidth, t->charheight);
  yvt_term_killchild(t, SIGTERM);
  gchar *answer = nullptr;
  g_file_get_contents(reply.c_str(), &answer, nullptr, nullptr);
  r.reply = answer ? answer : "";
  g_free(answer);
  *heap_after = heap_in_use();
  gtk_widget_destroy(window);
  while (gtk_events_pending()) gtk_main_iteration();
  waitpid(pid, nullptr, 0);
  return r;
}

// xterm's top-level window above the window given (its text window).
Window toplevel_of(Display *d, Window w) {
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return w;
    if (children) XFree(children);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
}

Round run_xterm(const std::string &file, const std::string &reply, const std::string &id_file,
                pid_t server) {
  Round r;
  Display *d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  g_remove(id_file.c_str());
  std::string command = "echo $WINDOWID > '" + id_file + "'; " + command_for(file, reply);
  double t0 = wall_seconds(), c0 = cpu_seconds(RUSAGE_CHILDREN);
  double s0 = process_cpu(server);
  pid_t pid = fork();
  if (pid == 0) {
    std::string geometry = std::to_string(kCols) + "x" + std::to_string(kRows) + "+0+0";
    std::string lines = std::to_string(kScrollback);
    execlp("xterm", "xterm", "-geometry", geometry.c_str(), "-sl", lines.c_str(), "-title", "start",
           "-e", "/bin/sh", "-c", command.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  Window text = 0, top = 0;
  for (;;) {
    if (text == 0) {
      gchar *id = nullptr;
      if (g_file_get_contents(id_file.c_str(), &id, nullptr, nullptr) && strchr(id, '\n')) {
        text = static_cast<Window>(strtoul(id, nullptr, 10));
        top = toplevel_of(d, text);
      }
      g_free(id);
    }
    if (top != 0) {
      char *name = nullptr;
      bool done = XFetchName(d, top, &name) && name && strcmp(name, "done") == 0;
      if (name) XFree(name);
      if (done) break;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      fprintf(stderr, "yvt-term-bench: xterm ended early\n");
      exit(1);
    }
    g_usleep(2000);
  }
  r.wall = wall_seconds() - t0;
  r.server_cpu = process_cpu(server) - s0;
  XSync(d, False);
  GdkWindow *foreign = gdk_window_foreign_new(text);
  // xterm shows the file's last line on the row above the cursor, which
  // is on its bottom row after the file.
  r.last_row =
      gdk_pixbuf_get_from_drawable(nullptr, foreign, gdk_colormap_get_system(), kXtermBorder,
                                   kXtermBorder + (kRows - 2) * 13, 0, 0, kCols * 6, 13);
  g_object_unref(foreign);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  r.cpu = cpu_seconds(RUSAGE_CHILDREN) - c0;
  gchar *answer = nullptr;
  g_file_get_contents(reply.c_str(), &answer, nullptr, nullptr);
  r.reply = answer ? answer : "";
  g_free(answer);
  return r;
}

}  // namespace

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  size_t megabytes = argc > 1 ? static_cast<size_t>(atoi(argv[1])) : 20;
  int rounds = argc > 2 ? atoi(argv[2]) : 5;
  if (megabytes == 0 || rounds <= 0) {
    fprintf(stderr, "usage: yvt-term-bench [MEGABYTES [ROUNDS]]\n");
    return 2;
  }
  gchar *xterm = g_find_program_in_path("xterm");
  if (xterm == nullptr) {
    fprintf(stderr, "yvt-term-bench: xterm is not installed\n");
    return 1;
  }
  g_free(xterm);
  pid_t server = xserver_pid();

  gchar *dir = g_dir_make_tmp("yvt-term-bench-XXXXXX", nullptr);
  std::string base = dir;
  std::mt19937 rng(7);
  struct Input {
    const char *name;
    std::string path;
  } inputs[] = {{"text", base + "/text"}, {"SGR listing", base + "/listing"}};
  std::string bytes = plain_text(megabytes << 20, rng);
  g_file_set_contents(inputs[0].path.c_str(), (bytes + kLastLine + "\n").c_str(), -1, nullptr);
  bytes = listing(megabytes << 20, rng);
  g_file_set_contents(inputs[1].path.c_str(), (bytes + kLastLine + "\n").c_str(), -1, nullptr);
  bytes.clear();
  bytes.shrink_to_fit();
  std::string reply = base + "/reply", id_file = base + "/window";

  printf("%zu MB per file, %d rounds, 80x24 with %d lines of scrollback on both; X server %s\n",
         megabytes, rounds, kScrollback, server ? "found" : "not found (no server CPU)");
  bool failed = false;
  size_t heap_before = heap_in_use(), heap_max = 0;
  for (const Input &in : inputs) {
    std::vector<double> wall, cpu, server_cpu, ours_s, theirs_s;
    for (int i = 0; i < rounds; i++) {
      size_t heap_after = 0;
      // Alternating, the side that goes first changes every round.
      Round a, b;
      if (i % 2 == 0) {
        a = run_widget(in.path, reply, server, &heap_after);
        b = run_xterm(in.path, reply, id_file, server);
      } else {
        b = run_xterm(in.path, reply, id_file, server);
        a = run_widget(in.path, reply, server, &heap_after);
      }
      heap_max = std::max(heap_max, heap_after);
      bool same = a.reply == b.reply && a.reply.size() == 7 && a.last_row && b.last_row &&
                  ink(a.last_row) == ink(b.last_row);
      if (!same) {
        fprintf(stderr, "yvt-term-bench: %s, round %d: the screens differ (answers %s / %s)\n",
                in.name, i, g_strescape(a.reply.c_str(), nullptr),
                g_strescape(b.reply.c_str(), nullptr));
        if (a.last_row)
          gdk_pixbuf_save(a.last_row, (base + "/ours.png").c_str(), "png", nullptr, NULL);
        if (b.last_row)
          gdk_pixbuf_save(b.last_row, (base + "/xterm.png").c_str(), "png", nullptr, NULL);
        failed = true;
      }
      if (a.last_row) g_object_unref(a.last_row);
      if (b.last_row) g_object_unref(b.last_row);
      ours_s.push_back(a.wall);
      theirs_s.push_back(b.wall);
      wall.push_back(b.wall / a.wall);
      cpu.push_back(b.cpu / std::max(a.cpu, 1e-6));
      if (server) server_cpu.push_back(b.server_cpu / std::max(a.server_cpu, 1e-6));
      printf(
          "  %s round %d: widget %.2f s (cpu %.2f s, X %.2f s), xterm %.2f s (cpu %.2f s, X %.2f "
          "s)\n",
          in.name, i, a.wall, a.cpu, a.server_cpu, b.wall, b.cpu, b.server_cpu);
    }
    printf("%s: widget median %.2f s, xterm median %.2f s; xterm / widget:\n", in.name,
           vorla_test::spread_of(ours_s).median, vorla_test::spread_of(theirs_s).median);
    vorla_test::print_spread("wall time", wall);
    vorla_test::print_spread("terminal CPU", cpu);
    if (server) vorla_test::print_spread("X server CPU", server_cpu);
    if (failed) break;
  }
  printf("widget heap: %zu KB before, at most %zu KB with a full scrollback\n", heap_before >> 10,
         heap_max >> 10);
  if (!failed) {
    for (const Input &in : inputs) g_remove(in.path.c_str());
    g_remove(reply.c_str());
    g_remove(id_file.c_str());
    g_rmdir(dir);
  } else {
    fprintf(stderr, "yvt-term-bench: files kept in %s\n", dir);
  }
  g_free(dir);
  return failed ? 1 : 0;
}
