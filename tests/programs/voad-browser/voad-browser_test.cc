// The server directory browser against a naming daemon and test servers
// on private X servers: activation from the command line (by id, by
// repository id, as "new-object", through a relay's factory), its texts,
// and its window: title, list, pictures of it, activation from it.

#include "voad-fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "screenshot.h"

namespace {

using vorla_test::Child;
using vorla_test::exited_with;
using vorla_test::RunResult;

#define VORLA_VOAD_BROWSER VORLA_BINARY_DIR "/programs/voad-browser/voad-browser"
#define VORLA_NEW_OBJECT VORLA_BINARY_DIR "/programs/voad-browser/new-object"

const char kTitle[] = "VORLA Object Activation Directory Browser";
// Where the window shows the "Activate" button and the list's rows (the
// second row is test-plugin's), as the reference pictures show them.
constexpr int kActivateX = 46, kToolbarY = 55, kRowX = 40, kPluginRowY = 140;

class VoadBrowser : public vorla_test::VoadTest {
 protected:
  RunResult browser(const std::vector<std::string> &args) {
    return run_program(VORLA_VOAD_BROWSER, args);
  }
  // The reference printed, checked to be one.
  std::string reference(const RunResult &r) {
    EXPECT_TRUE(exited_with(r.status, 0)) << r.err;
    EXPECT_EQ(r.out.rfind("IOR:", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    return r.out.substr(0, r.out.find('\n'));
  }

  // The viewable top-level windows, with their titles.
  std::vector<std::pair<Window, std::string>> toplevels() {
    std::vector<std::pair<Window, std::string>> found;
    Window root_return, parent, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(x_.display(), x_.root(), &root_return, &parent, &children, &n);
    for (unsigned int i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(x_.display(), children[i], &a) || a.map_state != IsViewable)
        continue;
      char *name = nullptr;
      std::string title;
      if (XFetchName(x_.display(), children[i], &name) && name) title = name;
      if (name) XFree(name);
      found.push_back({children[i], title});
    }
    if (children) XFree(children);
    return found;
  }
  Window window_titled(const std::string &title, int timeout_ms = 20000) {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
      for (const auto &t : toplevels())
        if (t.second == title) return t.first;
      g_usleep(50000);
    }
    return 0;
  }

  // The window's contents once they have stayed the same for a while.
  GdkPixbuf *grab(Window w) {
    GdkPixbuf *last = nullptr;
    for (int i = 0; i < 40; ++i) {
      g_usleep(150000);
      GdkPixbuf *now = grab_once(w);
      if (last && now && same(last, now)) {
        g_object_unref(last);
        return now;
      }
      if (last) g_object_unref(last);
      last = now;
    }
    return last;
  }
  GdkPixbuf *grab_once(Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(x_.display(), w, &a)) return nullptr;
    XImage *image =
        XGetImage(x_.display(), w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image) return nullptr;
    GdkPixbuf *p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, a.width, a.height);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        unsigned long pixel = XGetPixel(image, x, y);
        guchar *d = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * 3;
        d[0] = guchar(pixel >> 16), d[1] = guchar(pixel >> 8), d[2] = guchar(pixel);
      }
    XDestroyImage(image);
    return p;
  }
  static bool same(GdkPixbuf *a, GdkPixbuf *b) {
    int h = gdk_pixbuf_get_height(a), stride = gdk_pixbuf_get_rowstride(a);
    return gdk_pixbuf_get_width(a) == gdk_pixbuf_get_width(b) && h == gdk_pixbuf_get_height(b) &&
           memcmp(gdk_pixbuf_get_pixels(a), gdk_pixbuf_get_pixels(b), size_t(h * stride)) == 0;
  }

  // A click at a point of the window; the pointer then leaves the window,
  // so that no tooltip comes up over it.
  void click(Window w, int x, int y) {
    int rx, ry;
    Window child;
    XTranslateCoordinates(x_.display(), w, x_.root(), x, y, &rx, &ry, &child);
    Display *d = x_.display();
    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, 0);
    XSync(d, False);
    g_usleep(100000);
    XTestFakeButtonEvent(d, 1, True, 0);
    XSync(d, False);
    g_usleep(50000);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    g_usleep(100000);
    XTestFakeMotionEvent(d, DefaultScreen(d), 1000, 750, 0);
    XSync(d, False);
  }
};

TEST_F(VoadBrowser, HelpAndVersion) {
  RunResult r = browser({"--version"});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out, "Vorla voad-browser 1.0.7\n");
  r = browser({"--help"});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out,
            "Usage: voad-browser [OPTION...]\n"
            "\n"
            "voad-browser options\n"
            "  -i, --activate-id=ID               VOAD ID of the server to activate\n"
            "  -r, --activate-repo-id=REPO-ID     Repository ID of the server to activate\n"
            "\n"
            "VORLA options\n"
            "  -V, --version                      Display version\n"
            "\n"
            "Help options\n"
            "  -?, --help                         Show this help message\n"
            "      --usage                        Display brief usage message\n");
}

TEST_F(VoadBrowser, ActivatesByIdAndFindsTheRunningServer) {
  start_naming_service();
  EXPECT_EQ(client({"bound", "test-exe", "yes"}), "unbound");
  std::string ior = reference(browser({"--activate-id", "test-exe"}));
  EXPECT_EQ(client({"call", ior, "yes"}), "true");
  EXPECT_EQ(client({"bound", "test-exe", "yes"}), "true");
  // The second activation finds the server that runs.
  EXPECT_EQ(reference(browser({"-i", "test-exe"})), ior);
}

TEST_F(VoadBrowser, ActivatesByRepositoryIdAndAsNewObject) {
  start_naming_service();
  std::string ior = reference(browser({"--activate-repo-id", "IDL:T/Exe:1.0"}));
  EXPECT_EQ(client({"call", ior, "yes"}), "true");
  EXPECT_EQ(reference(run_program(VORLA_NEW_OBJECT, {"IDL:T/Factory:1.0"})), ior);
  RunResult r = run_program(VORLA_NEW_OBJECT, {});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.out, "Usage: new-object <repo ID>\n");
  // An option comes first: the name is not looked at.
  EXPECT_EQ(reference(run_program(VORLA_NEW_OBJECT, {"--activate-id", "test-exe"})), ior);
}

// A server program runs on the display the browser was given, with or
// without DISPLAY (here unset, as in a remote shell).
TEST_F(VoadBrowser, ServerProgramRunsOnTheDisplayOfTheCommandLine) {
  start_naming_service();
  std::vector<std::string> env = this->env();
  for (std::string &e : env)
    if (e.rfind("DISPLAY=", 0) == 0) e = "DISPLAY";
  RunResult r =
      vorla_test::run({VORLA_VOAD_BROWSER, "--display", x_.name(), "-i", "test-exe"}, env);
  std::string ior = reference(r);
  EXPECT_EQ(client({"call", ior, "yes"}), "true");
  EXPECT_EQ(client({"bound", "test-exe", "yes"}), "true");
}

TEST_F(VoadBrowser, RelayServersAreMadeByTheirFactory) {
  start_naming_service();
  std::string factory = reference(browser({"--activate-id", "test-exe"}));
  EXPECT_EQ(reference(browser({"--activate-id", "test-relay"})), factory);
  EXPECT_EQ(client({"bound", "test-exe", "made:test-relay"}), "true");
  EXPECT_EQ(client({"bound", "test-relay", "yes"}), "true");
}

TEST_F(VoadBrowser, NothingActivatedPrintsNothing) {
  start_naming_service();
  for (const char *id : {"no-such-server", "test-odd"}) {
    SCOPED_TRACE(id);
    RunResult r = browser({"--activate-id", id});
    EXPECT_TRUE(exited_with(r.status, 0));
    EXPECT_EQ(r.out, "");
  }
  RunResult r = browser({"--activate-repo-id", "IDL:No/Such:1.0"});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out, "");
}

// A reference that does not reach the caller (here its output is a full
// device) is a failure, not a success.
TEST_F(VoadBrowser, ReferenceThatCannotBeWrittenOutGivesStatusOne) {
  start_naming_service();
  for (const char *program : {VORLA_VOAD_BROWSER, VORLA_NEW_OBJECT}) {
    SCOPED_TRACE(program);
    RunResult r = vorla_test::run(
        {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full", program, "--activate-id", "test-exe"},
        env());
    EXPECT_TRUE(exited_with(r.status, 1)) << r.status;
    EXPECT_EQ(r.err, "Error writing output: No space left on device\n");
  }
}

// A server program that prints no reference is not activated, and is
// not left running either.
TEST_F(VoadBrowser, ServerThatPrintsNoReferenceIsNotLeftRunning) {
  start_naming_service();
  const std::string pid_file = home_.path() + "/server.pid";
  vorla_test::write_file(home_.path() + "/.vorla/servers/broken.voad",
                         "[test-broken]\ntype=exe\nrepo_id=IDL:T/Broken:1.0\n"
                         "location_info=sh -c 'echo $$ > " +
                             pid_file + "; echo no-reference; exec sleep 300'\n");
  RunResult r = browser({"--activate-id", "test-broken"});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out, "");
  pid_t server = pid_t(atoi(vorla_test::read_file(pid_file).c_str()));
  ASSERT_GT(server, 0);
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = kill(server, 0) != 0;
    if (!gone) g_usleep(20000);
  }
  if (!gone) kill(server, SIGKILL);
  EXPECT_TRUE(gone);
}

// A server that gave no reference is gone by the time its output ends;
// its pid may then name another process, which is not signalled. The
// server's helper waits for the server's end, has the next process take
// its pid (the kernel's last pid set just below it) and only then lets
// the output end.
TEST_F(VoadBrowser, ServerGoneBeforeItsOutputEndsLeavesThePidsNextOwnerAlone) {
  if (access("/proc/sys/kernel/ns_last_pid", W_OK) != 0)
    GTEST_SKIP() << "the next pid cannot be chosen here";
  start_naming_service();
  const std::string server_file = home_.path() + "/server.pid";
  const std::string other_file = home_.path() + "/other.pid";
  vorla_test::write_file(home_.path() + "/.vorla/servers/gone.voad",
                         "[test-gone]\ntype=exe\nrepo_id=IDL:T/Gone:1.0\n"
                         "location_info=sh -c 'echo $$ > " +
                             server_file +
                             "; (while kill -0 $$ 2>/dev/null; do sleep 0.01; done; "
                             "i=0; while [ $i -lt 200 ]; do i=$((i + 1)); echo $(($$ - 1)) > "
                             "/proc/sys/kernel/ns_last_pid; "
                             "sleep 300 </dev/null >/dev/null 2>&1 & "
                             "if [ $! = $$ ]; then break; fi; kill $!; done; echo $! > " +
                             other_file + ") &'\n");
  RunResult r = browser({"--activate-id", "test-gone"});
  EXPECT_TRUE(exited_with(r.status, 0)) << r.err;
  EXPECT_EQ(r.out, "");
  pid_t server = pid_t(atoi(vorla_test::read_file(server_file).c_str()));
  pid_t other = pid_t(atoi(vorla_test::read_file(other_file).c_str()));
  ASSERT_GT(other, 0);
  g_usleep(200000);
  // Its parent is gone: a killed one may stay a zombie of whoever took it.
  std::string stat = vorla_test::read_file("/proc/" + std::to_string(other) + "/stat");
  size_t end = stat.rfind(')');
  bool alive = end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
  kill(other, SIGKILL);
  // Under a busy machine's forks the pid may be lost every time: the test
  // then shows nothing rather than failing.
  if (other != server) GTEST_SKIP() << "other processes kept taking the pid";
  EXPECT_TRUE(alive) << "the process that took the server's pid was killed";
}

TEST_F(VoadBrowser, ActivationWithoutANamingService) {
  std::string ior = reference(browser({"--activate-id", "test-exe"}));
  EXPECT_EQ(client({"call", ior, "yes"}), "true");
  EXPECT_EQ(client({"bound", "test-exe", "yes"}), "no naming service");
}

// The window: its title, the list of the installed servers with the
// running one marked, then "Activate" without and with a selected row.
TEST_F(VoadBrowser, WindowListsAndActivatesServers) {
  start_naming_service();
  std::string relay = reference(browser({"--activate-id", "test-relay"}));
  Child window({VORLA_VOAD_BROWSER}, env());
  Window w = window_titled(kTitle);
  ASSERT_NE(w, Window(0)) << window.stderr_text();
  GdkPixbuf *shot = grab(w);
  vorla_test::compare_with_reference(shot, VORLA_TEST_DATA_DIR, "voad-browser-window");
  g_object_unref(shot);

  // "Activate" with no row selected does nothing.
  click(w, kActivateX, kToolbarY);
  EXPECT_EQ(window.read_line_or_empty(1000), "");

  // The row of test-plugin: activated inside the browser, then shown as
  // running, with the status text.
  click(w, kRowX, kPluginRowY);
  click(w, kActivateX, kToolbarY);
  std::string ior = window.read_line_or_empty(20000);
  EXPECT_EQ(ior.rfind("IOR:", 0), 0u) << "stderr: " << window.stderr_text();
  EXPECT_EQ(client({"bound", "test-plugin", "yes"}), "true");
  shot = grab(w);
  vorla_test::compare_with_reference(shot, VORLA_TEST_DATA_DIR, "voad-browser-activated");
  g_object_unref(shot);
}

TEST_F(VoadBrowser, NoInstalledServersShowsTheWarning) {
  unlink((home_.path() + "/.vorla/servers/test.voad").c_str());
  Child window({VORLA_VOAD_BROWSER}, env());
  ASSERT_NE(window_titled(kTitle), Window(0)) << window.stderr_text();
  Window warning = window_titled("Warning");
  ASSERT_NE(warning, Window(0));
  GdkPixbuf *shot = grab(warning);
  vorla_test::compare_with_reference(shot, VORLA_TEST_DATA_DIR, "voad-browser-no-servers");
  g_object_unref(shot);
}

// Description files are written by hand, in any encoding: a server id
// that is not UTF-8 (the description file format keeps the names of its
// sections as they are) reaches the list in UTF-8, the only text GTK 2
// draws, and the list is sized and drawn without complaint.
TEST_F(VoadBrowser, ServerIdInAnotherEncodingIsListedAsUtf8) {
  vorla_test::write_file(home_.path() + "/.vorla/servers/latin1.voad",
                         "[caf\xe9-server]\ntype=exe\nrepo_id=IDL:T/Cafe:1.0\n");
  Child window({VORLA_VOAD_BROWSER}, env());
  Window w = window_titled(kTitle);
  ASSERT_NE(w, Window(0)) << window.stderr_text();
  GdkPixbuf *shot = grab(w);
  ASSERT_NE(shot, nullptr);
  g_object_unref(shot);
  EXPECT_EQ(window.stderr_text().find("UTF-8"), std::string::npos) << window.stderr_text();
}

// A description too long for the screen: the window stays within the
// screen (X cannot make windows past its 16-bit sizes) and the list
// scrolls, instead of the program ending on an X error.
TEST_F(VoadBrowser, VeryLongDescriptionKeepsTheWindowOnTheScreen) {
  vorla_test::write_file(home_.path() + "/.vorla/servers/long.voad",
                         "[test-long]\ntype=exe\nrepo_id=IDL:T/Long:1.0\ndescription=" +
                             std::string(4000, 'W') + "\n");
  Child window({VORLA_VOAD_BROWSER}, env());
  Window w = window_titled(kTitle);
  ASSERT_NE(w, Window(0)) << window.stderr_text();
  GdkPixbuf *shot = grab(w);
  if (shot) g_object_unref(shot);
  EXPECT_TRUE(window.still_running_after(500)) << window.stderr_text();
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(x_.display(), w, &a));
  EXPECT_LE(a.width, WidthOfScreen(DefaultScreenOfDisplay(x_.display())));
}

}  // namespace
