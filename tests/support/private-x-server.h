// A private Xvfb for tests that depend on what the server is: its depth and
// visual class, its resolution, and its font path (pinned to the Debian
// X core font folders, so font names and metrics do not depend on the
// machine). A test asks for a server with use_x_server(): the first one
// becomes the program's DISPLAY and GTK starts on it, unless the program's
// main started GTK on the shared test server (x-test.h). Every other
// server, and then the first one too, is opened with GDK and becomes
// GDK's default display: the test's windows never meet those of the tests
// running beside it on the shared server. The servers run until the test
// program exits.
#ifndef VORLA_PRIVATE_X_SERVER_H
#define VORLA_PRIVATE_X_SERVER_H

#include <fcntl.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

extern char **environ;

namespace vorla_test {

struct XServerKind {
  int dpi = 100;
  int depth = 24;
  int visual_class = -1;  // Xvfb's -cc value; -1 leaves the default
  int second_depth = 0;   // the depth of a second screen; 0 gives none
  bool operator<(const XServerKind &o) const {
    return std::tie(dpi, depth, visual_class, second_depth) <
           std::tie(o.dpi, o.depth, o.visual_class, o.second_depth);
  }
};

inline const char *x_font_path() {
  return "/usr/share/fonts/X11/misc,/usr/share/fonts/X11/75dpi,/usr/share/fonts/X11/100dpi";
}

class PrivateXServers {
 public:
  static PrivateXServers &get() {
    static PrivateXServers servers;
    return servers;
  }

  GdkDisplay *use(const XServerKind &kind) {
    auto it = displays_.find(kind);
    if (it == displays_.end()) {
      std::string name = start(kind);
      GdkDisplay *display = nullptr;
      if (displays_.empty()) setenv("DISPLAY", name.c_str(), 1);
      if (!gdk_display_get_default()) {
        int argc = 1;
        char arg0[] = "test";
        char *args[] = {arg0, nullptr};
        char **argv = args;
        gtk_init(&argc, &argv);
        display = gdk_display_get_default();
      } else {
        display = gdk_display_open(name.c_str());
      }
      if (!display) fail("could not open the private X server");
      it = displays_.emplace(kind, display).first;
    }
    gdk_display_manager_set_default_display(gdk_display_manager_get(), it->second);
    return it->second;
  }

 private:
  PrivateXServers() = default;
  ~PrivateXServers() { stop(); }

  void stop() {
    for (pid_t pid : pids_) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    pids_.clear();
  }

  [[noreturn]] void fail(const char *what) {
    fprintf(stderr, "%s\n", what);
    stop();
    abort();
  }

  std::string start(const XServerKind &kind) {
    int fds[2];
    if (pipe(fds) != 0) abort();
    std::string screen = "1024x768x" + std::to_string(kind.depth);
    std::vector<std::string> args = {"Xvfb",
                                     "-displayfd",
                                     std::to_string(fds[1]),
                                     "-nolisten",
                                     "tcp",
                                     "-noreset",
                                     "-screen",
                                     "0",
                                     screen,
                                     "-dpi",
                                     std::to_string(kind.dpi),
                                     "-fp",
                                     x_font_path()};
    if (kind.second_depth > 0) {
      args.push_back("-screen");
      args.push_back("1");
      args.push_back("640x480x" + std::to_string(kind.second_depth));
    }
    if (kind.visual_class >= 0) {
      args.push_back("-cc");
      args.push_back(std::to_string(kind.visual_class));
    }
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) abort();
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    pids_.push_back(pid);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) fail("Xvfb did not start");
    return ":" + number;
  }

  std::map<XServerKind, GdkDisplay *> displays_;
  std::vector<pid_t> pids_;
};

inline GdkDisplay *use_x_server(int dpi = 100, int depth = 24, int visual_class = -1) {
  XServerKind kind;
  kind.dpi = dpi;
  kind.depth = depth;
  kind.visual_class = visual_class;
  return PrivateXServers::get().use(kind);
}

// Puts the folder (with its fonts.dir) at the end of the server's font
// path.
inline void append_font_path(GdkDisplay *display, std::string dir) {
  Display *x = GDK_DISPLAY_XDISPLAY(display);
  int count = 0;
  char **path = XGetFontPath(x, &count);
  std::vector<char *> dirs(path, path + count);
  dirs.push_back(&dir[0]);
  XSetFontPath(x, dirs.data(), int(dirs.size()));
  XFreeFontPath(path);
  XSync(x, False);
}

// How many cells of the default screen's colormap no client holds: as
// many as can be allocated for writing at once (0 on a visual without
// writable cells).
inline int free_colormap_cells(GdkDisplay *display) {
  Display *x = GDK_DISPLAY_XDISPLAY(display);
  Colormap map = GDK_COLORMAP_XCOLORMAP(
      gdk_screen_get_system_colormap(gdk_display_get_default_screen(display)));
  std::vector<unsigned long> pixels(256);
  for (int n = 256; n > 0; n--)
    if (XAllocColorCells(x, map, False, nullptr, 0, pixels.data(), unsigned(n))) {
      XFreeColors(x, map, pixels.data(), n, 0);
      return n;
    }
  return 0;
}

// Takes every cell of the colormap that no client holds, for writing, and
// fills each with the colour, as another client of the screen may. The
// caller gives them back with XFreeColors.
inline std::vector<unsigned long> take_free_cells(Display *x, Colormap map, unsigned short red,
                                                  unsigned short green, unsigned short blue) {
  std::vector<unsigned long> cells;
  unsigned long cell;
  while (XAllocColorCells(x, map, False, nullptr, 0, &cell, 1)) {
    XColor colour = {cell, red, green, blue, DoRed | DoGreen | DoBlue, 0};
    XStoreColor(x, map, &colour);
    cells.push_back(cell);
  }
  XSync(x, False);
  return cells;
}

}  // namespace vorla_test

#endif
