// The browser remote control against a fake browser on a private X server:
// its options and texts, the --id table, the commands it sends, the answer
// table, how it finds the browser's window, the lock, windows that vanish,
// and the fallback start of a new browser.

// Before Xlib, whose macros (None, Bool) clash with its templates.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "orb-peers.h"
#include "peer-display.h"
#include "test-support.h"

namespace {

using vorla_test::Child;
using vorla_test::exited_with;
using vorla_test::RunResult;

#define VORLA_MOZ_REMOTE VORLA_BINARY_DIR "/programs/vorla-moz-remote/vorla-moz-remote"
#define VORLA_FAKE_NETSCAPE \
  VORLA_BINARY_DIR "/tests/programs/vorla-moz-remote/vorla-test-fake-netscape"

const char kUsage[] =
    "Usage: vorla-moz-remote [-V?] [-V|--version] [--remote=CMD] [--raise]\n"
    "        [--noraise] [--newwin] [--local] [--display=DISPLAY] [--id=WIN-ID]\n"
    "        [--sync] [-?|--help] [--usage]\n";

std::string hex(unsigned long w) {
  char buf[32];
  snprintf(buf, sizeof buf, "0x%lx", w);
  return buf;
}

// A fake browser and its window.
struct Browser {
  std::unique_ptr<Child> process;
  unsigned long window = 0;

  // The commands it read so far, and whether it vanished.
  std::vector<std::string> commands(int timeout_ms = 200) {
    std::string line;
    while (process->read_line(&line, timeout_ms)) {
      if (line.rfind("command ", 0) == 0) seen.push_back(line.substr(8));
      if (line == "vanished") vanished = true;
    }
    return seen;
  }
  std::vector<std::string> seen;
  bool vanished = false;
};

class MozRemote : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.ok()) << "Xvfb did not start";
    display_ = x_.display();
  }

  std::vector<std::string> env() const {
    return {"DISPLAY=" + x_.name(), "HOME=" + home_.path(), "TMP=" + home_.path()};
  }
  Browser browser(const std::vector<std::string> &args = {}) {
    std::vector<std::string> argv = {VORLA_FAKE_NETSCAPE};
    argv.insert(argv.end(), args.begin(), args.end());
    Browser b;
    b.process = std::make_unique<Child>(argv, env());
    std::string id;
    EXPECT_TRUE(b.process->read_line(&id)) << b.process->stderr_text();
    b.window = strtoul(id.c_str(), nullptr, 16);
    return b;
  }
  RunResult remote(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {VORLA_MOZ_REMOTE};
    argv.insert(argv.end(), args.begin(), args.end());
    return vorla_test::run(argv, env());
  }
  // The program (with "--remote ping" unless other arguments are given)
  // started against a locked browser, once it says that it waits for the
  // lock.
  std::unique_ptr<Child> waiting_remote(const Browser &b, const std::vector<std::string> &args = {
                                                              "--remote", "ping"}) {
    std::vector<std::string> argv = {VORLA_MOZ_REMOTE};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = std::make_unique<Child>(argv, env());
    std::string waiting = "is locked by pid1@other; waiting...\n";
    for (int i = 0; i < 500 && r->stderr_text().find(waiting) == std::string::npos; ++i)
      g_usleep(20000);
    EXPECT_NE(r->stderr_text().find(waiting), std::string::npos) << r->stderr_text();
    EXPECT_TRUE(has_lock(b.window));
    return r;
  }
  // A configuration file of the scratch home.
  void configure(const std::string &file, const std::string &text) {
    mkdir((home_.path() + "/.vorla").c_str(), 0700);
    vorla_test::write_file(home_.path() + "/.vorla/" + file, text);
  }
  // Ends the browser and waits until the server has destroyed its window,
  // so that no later search finds it.
  void end(Browser &b) {
    b.process.reset();
    for (int i = 0; i < 200; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, b.window, &attributes)) return;
      g_usleep(10000);
    }
    ADD_FAILURE() << "the window of the ended browser stays";
  }
  // A window that claims to be a browser's and never answers.
  Window silent_browser_window() {
    Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
    const std::string version = "4.76";
    XChangeProperty(display_, w, XInternAtom(display_, "_MOZILLA_VERSION", False), XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(version.data()),
                    int(version.size()));
    XSync(display_, False);
    return w;
  }
  bool has_lock(unsigned long w) {
    Atom type = None;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    XGetWindowProperty(display_, w, XInternAtom(display_, "_MOZILLA_LOCK", False), 0, 100, False,
                       AnyPropertyType, &type, &format, &n, &after, &data);
    if (data) XFree(data);
    return type != None;
  }

  vorla_test::PeerDisplay x_;
  vorla_test::ScratchDir home_;
  Display *display_ = nullptr;
};

TEST_F(MozRemote, VersionHelpAndUsage) {
  auto r = remote({"--version"});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out, "Vorla mozilla-remote 1.0.7\n");
  EXPECT_EQ(remote({"-V"}).out, "Vorla mozilla-remote 1.0.7\n");
  r = remote({"--help"});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out,
            "Usage: vorla-moz-remote [OPTION...]\n"
            "\n"
            "vorla-moz-remote options\n"
            "  -V, --version             Display version\n"
            "      --remote=CMD          Execute a command inside Netscape\n"
            "      --raise               Raise the Netscape window after commands.\n"
            "      --noraise             Don't raise the Netscape window.\n"
            "      --newwin              Show the given URL in a new window\n"
            "      --local               Copy of netscape must be local\n"
            "\n"
            "X Options\n"
            "      --display=DISPLAY     Specify X display to use.\n"
            "      --id=WIN-ID           Specify the X window ID of Netscape.\n"
            "      --sync                Put X connection in synchronous mode.\n"
            "\n"
            "Help options\n"
            "  -?, --help                Show this help message\n"
            "      --usage               Display brief usage message\n");
  r = remote({"--usage"});
  EXPECT_EQ(r.out, kUsage);
  // Nothing to do: status 0, nothing printed.
  r = remote({});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out + r.err, "");
}

TEST_F(MozRemote, DisplayThatCannotBeOpenedGivesStatusMinusOne) {
  auto r = remote({"--display", ":999", "--remote", "ping"});
  EXPECT_TRUE(exited_with(r.status, 255));
  EXPECT_EQ(r.out + r.err, "");
}

TEST_F(MozRemote, WindowIdValues) {
  struct {
    const char *value;
    const char *window;  // NULL: the value is refused
  } rows[] = {
      {"0x1f", "0x1f"},  {"31", "0x1f"},     {" 31 ", "0x1f"}, {"0x1f  ", "0x1f"},
      {"31x", nullptr},  {"x", nullptr},     {"", nullptr},    {"0x", nullptr},
      {"0x1g", nullptr}, {" 0x1f", nullptr}, {"3 1", nullptr},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string("--id \"") + r.value + "\"");
    auto result = remote({"--id", r.value, "--remote", "ping"});
    if (r.window) {
      // No such window on the display: not a Netscape window.
      EXPECT_TRUE(exited_with(result.status, 6));
      EXPECT_EQ(result.err, std::string("vorla-moz-remote: window ") + r.window +
                                " is not a Netscape window.\n");
    } else {
      EXPECT_TRUE(exited_with(result.status, 1));
      EXPECT_EQ(result.err,
                std::string("vorla-moz-remote: invalid '--id' option \"") + r.value + "\"\n");
      EXPECT_EQ(result.out, kUsage);
    }
  }
  // The browser's own id, in hexadecimal and in decimal.
  Browser b = browser();
  EXPECT_TRUE(exited_with(remote({"--id", hex(b.window), "--remote", "a"}).status, 0));
  EXPECT_TRUE(exited_with(remote({"--id", std::to_string(b.window), "--remote", "b"}).status, 0));
  EXPECT_EQ(b.commands(), (std::vector<std::string>{"a", "b"}));
}

// The X protocol carries 32 bits of a window id: a value beyond them names
// no window, and is refused rather than cut down to the id of another one.
TEST_F(MozRemote, WindowIdsBeyondThirtyTwoBitsAreRefused) {
  Browser b = browser();
  const unsigned long long wrap = 1ull << 32;
  for (const std::string &value :
       {hex(b.window + wrap), std::to_string(b.window + wrap),
        "-" + std::to_string(wrap - b.window), std::string("99999999999999999999"),
        std::string("0x10000000000000000"), std::string("-99999999999999999999")}) {
    auto r = remote({"--id", value, "--remote", "ping"});
    EXPECT_TRUE(exited_with(r.status, 1)) << value << ": " << r.err;
    EXPECT_EQ(r.err, "vorla-moz-remote: invalid '--id' option \"" + value + "\"\n");
  }
  EXPECT_TRUE(b.commands().empty());
  // The largest values that fit still address a window (none here).
  for (const char *value : {"0xffffffff", "4294967295", "-1"}) {
    auto r = remote({"--id", value, "--remote", "ping"});
    EXPECT_TRUE(exited_with(r.status, 6)) << value << ": " << r.err;
    EXPECT_EQ(r.err, "vorla-moz-remote: window 0xffffffff is not a Netscape window.\n") << value;
  }
}

TEST_F(MozRemote, WindowIdMustPrecedeCommands) {
  for (const char *before : {"--remote=ping", "--raise", "--noraise"}) {
    SCOPED_TRACE(before);
    auto r = remote({before, "--id", "0x1f"});
    EXPECT_TRUE(exited_with(r.status, 1));
    EXPECT_EQ(r.err, "vorla-moz-remote: '--id' option must precede '--remote' options.\n");
    EXPECT_EQ(r.out, kUsage);
  }
}

TEST_F(MozRemote, CommandsAsSent) {
  Browser b = browser();
  struct {
    std::vector<std::string> args;
    std::vector<std::string> sent;
  } rows[] = {
      {{"http://u/"}, {"openURL(http://u/, noraise)"}},
      {{"--raise", "http://u/"}, {"openURL(http://u/)"}},
      {{"--newwin", "--raise", "http://u/"}, {"openURL(http://u/,new-window)"}},
      {{"--newwin", "http://u/"}, {"openURL(http://u/,new-window, noraise)"}},
      // Commands start with raising; each option changes it for the next.
      {{"--remote", "a(b)", "--noraise", "--remote", "c(d)", "--remote", "ping", "--raise",
        "--remote", "e"},
       {"a(b)", "c(d, noraise)", "ping(noraise)", "e"}},
      // With a URL, only the URL is delivered.
      {{"--remote", "ping", "http://v/"}, {"openURL(http://v/, noraise)"}},
  };
  for (const auto &r : rows) {
    b.seen.clear();
    auto result = remote(r.args);
    EXPECT_TRUE(exited_with(result.status, 0)) << result.err;
    EXPECT_EQ(b.commands(), r.sent);
  }
  // A command longer than 511 characters is cut.
  std::string url = "http://" + std::string(600, 'x');
  b.seen.clear();
  remote({"--raise", url});
  ASSERT_EQ(b.commands().size(), 1u);
  EXPECT_EQ(b.seen[0], ("openURL(" + url).substr(0, 511));
}

// A URL comes from documents: the characters that end an argument or the
// command travel escaped, so that a URL cannot add arguments to openURL or
// end it early.
TEST_F(MozRemote, AUrlCannotChangeTheCommandItIsSentIn) {
  Browser b = browser();
  struct {
    std::vector<std::string> args;
    std::string sent;
  } rows[] = {
      {{"--raise", "http://u/a,new-window"}, "openURL(http://u/a%2Cnew-window)"},
      {{"http://u/x),saveAs(/tmp/f"}, "openURL(http://u/x%29%2CsaveAs%28/tmp/f, noraise)"},
      {{"--newwin", "--raise", "file:/a(1),b.html"}, "openURL(file:/a%281%29%2Cb.html,new-window)"},
  };
  for (const auto &r : rows) {
    b.seen.clear();
    auto result = remote(r.args);
    EXPECT_TRUE(exited_with(result.status, 0)) << result.err;
    EXPECT_EQ(b.commands(), std::vector<std::string>{r.sent});
  }
}

TEST_F(MozRemote, EveryCommandOfALongListIsSentInOrder) {
  Browser b = browser();
  std::vector<std::string> args, expected;
  for (int i = 0; i < 45; ++i) {
    args.push_back("--remote=c" + std::to_string(i) + "()");
    expected.push_back("c" + std::to_string(i) + "()");
  }
  auto r = remote(args);
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(b.commands(), expected);
  EXPECT_FALSE(has_lock(b.window));
}

TEST_F(MozRemote, AnswerTable) {
  struct {
    std::vector<std::string> answers;
    std::string err;  // "%w" stands for the window
    int status;
  } rows[] = {
      {{"200 fine"}, "", 0},
      {{"2001 first three characters 200"}, "", 0},
      {{"250 shown text"}, "vorla-moz-remote: shown text\n", 0},
      {{"100 working", "101 still working", "200 done"},
       "vorla-moz-remote: working\nvorla-moz-remote: still working\n",
       0},
      {{"301 more please"},
       "vorla-moz-remote: internal error: server wants more information?  (301 more please)\n",
       3},
      {{"401 bad command"}, "vorla-moz-remote: bad command\n", 4},
      {{"501 no such window"}, "vorla-moz-remote: no such window\n", 5},
      {{"601 what"},
       "vorla-moz-remote: unrecognised _MOZILLA_RESPONSE from window %w: 601 what\n",
       6},
      {{"2000"}, "vorla-moz-remote: invalid data on _MOZILLA_RESPONSE property of window %w.\n", 6},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.answers.front());
    std::vector<std::string> args;
    for (const auto &a : r.answers) {
      args.push_back("--answer");
      args.push_back(a);
    }
    Browser b = browser(args);
    auto result = remote({"--remote", "ping"});
    std::string err = r.err;
    size_t w = err.find("%w");
    if (w != std::string::npos) err.replace(w, 2, hex(b.window));
    EXPECT_TRUE(exited_with(result.status, r.status)) << result.err;
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(b.commands(), std::vector<std::string>{"ping"});
    // The lock is given back, after an answer that cannot be used too: the
    // browser's window is still there, and a lock left on it would shut
    // out every later client.
    EXPECT_FALSE(has_lock(b.window));
    end(b);
  }
}

// Answers and lock holders up to 16384 32-bit units (64 KiB) are read
// whole, on 64-bit hosts too; an answer read whole is also deleted.
TEST_F(MozRemote, LongAnswersAndLockHoldersAreReadWhole) {
  const std::string text(40000, 'a');
  Browser b = browser({"--answer", "250 " + text});
  auto r = remote({"--remote", "ping"});
  EXPECT_TRUE(exited_with(r.status, 0));
  // Sizes, not texts: a failure shows no 40000 characters.
  EXPECT_EQ(r.err.size(), ("vorla-moz-remote: " + text + "\n").size());
  EXPECT_TRUE(r.err == "vorla-moz-remote: " + text + "\n");
  Atom type = None;
  int format;
  unsigned long n, after;
  unsigned char *data = nullptr;
  XGetWindowProperty(display_, b.window, XInternAtom(display_, "_MOZILLA_RESPONSE", False), 0, 1,
                     False, AnyPropertyType, &type, &format, &n, &after, &data);
  if (data) XFree(data);
  EXPECT_EQ(type, Atom(None));
  end(b);

  const std::string holder = "pid1@" + std::string(40000, 'h');
  Browser locked = browser({"--hold-lock", holder});
  Child waiting({VORLA_MOZ_REMOTE, "--remote", "ping"}, env());
  const std::string message = "vorla-moz-remote: window " + hex(locked.window) + " is locked by " +
                              holder + "; waiting...\n";
  for (int i = 0; i < 500 && waiting.stderr_text().find("waiting...") == std::string::npos; ++i)
    g_usleep(20000);
  EXPECT_EQ(waiting.stderr_text().size(), message.size());
  EXPECT_TRUE(waiting.stderr_text() == message);
  XDeleteProperty(display_, locked.window, XInternAtom(display_, "_MOZILLA_LOCK", False));
  XSync(display_, False);
  EXPECT_TRUE(exited_with(waiting.wait_exit(), 0));
  EXPECT_EQ(locked.commands(), std::vector<std::string>{"ping"});
}

TEST_F(MozRemote, WindowsFoundInTheTreeAndInTheClientList) {
  // Without a window manager's client list, the tree is searched from the
  // bottom of the stacking order: the older window wins.
  Browser first = browser();
  Browser second = browser();
  EXPECT_TRUE(exited_with(remote({"--remote", "one"}).status, 0));
  EXPECT_EQ(first.commands(), std::vector<std::string>{"one"});
  EXPECT_TRUE(second.commands().empty());
  // A window of the client list is found even without WM_STATE, in a
  // virtual root, where the tree search would not find it.
  Browser managed = browser({"--wm", "--vroot", "--no-wm-state"});
  EXPECT_TRUE(exited_with(remote({"--remote", "two"}).status, 0));
  EXPECT_EQ(managed.commands(), std::vector<std::string>{"two"});
  EXPECT_TRUE(first.commands().size() == 1 && second.commands().empty());
}

// Other clients may nest windows as deep as they like: the tree search
// goes down a chain of windows without WM_STATE, however deep, and on to
// the browser after it. The server's own work grows faster than the depth,
// so the chain is of a depth it builds quickly, and the program runs on a
// stack that a search one frame per window deep would run out of.
TEST_F(MozRemote, TheTreeSearchGoesDownAChainOfAnyDepth) {
  const int kDepth = 20000;
  Window parent = DefaultRootWindow(display_);
  Window top = 0;
  for (int i = 0; i < kDepth; ++i) {
    parent = XCreateSimpleWindow(display_, parent, 0, 0, 1, 1, 0, 0, 0);
    if (!top) top = parent;
  }
  XSync(display_, False);
  Browser b = browser();
  auto r = vorla_test::run({"/bin/sh", "-c", "ulimit -s 256 && exec \"$0\" \"$@\"",
                            VORLA_MOZ_REMOTE, "--remote", "ping"},
                           env());
  EXPECT_TRUE(exited_with(r.status, 0)) << r.err;
  EXPECT_EQ(b.commands(), std::vector<std::string>{"ping"});
  XDestroyWindow(display_, top);
  XSync(display_, False);
}

// A child of the root whose __SWM_VROOT names no window (its client made
// it wrongly, or the virtual root is gone) is no virtual root: the search
// goes on from the root and finds the browser there.
TEST_F(MozRemote, AVirtualRootThatIsNoWindowIsPassedOver) {
  Browser b = browser();
  Window root = DefaultRootWindow(display_);
  Window gone = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display_, gone);
  Window liar = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
  Atom vroot = XInternAtom(display_, "__SWM_VROOT", False);
  for (Window named : {gone, Window(0)}) {
    XChangeProperty(display_, liar, vroot, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&named), 1);
    XSync(display_, False);
    auto r = remote({"--remote", "ping"});
    EXPECT_TRUE(exited_with(r.status, 0)) << hex(named) << ": " << r.err;
  }
  EXPECT_EQ(b.commands(), (std::vector<std::string>{"ping", "ping"}));
  XDestroyWindow(display_, liar);
  XSync(display_, False);
}

// A window manager's client list is used only when its check property
// holds exactly one window, on the root and on the check window alike;
// otherwise the tree is searched, and finds the browser that an empty
// client list would not.
TEST_F(MozRemote, ClientListNeedsACheckOfExactlyOneWindow) {
  Browser b = browser();
  Window root = DefaultRootWindow(display_);
  Window check = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
  Atom check_atom = XInternAtom(display_, "_WIN_SUPPORTING_WM_CHECK", False);
  Atom list_atom = XInternAtom(display_, "_WIN_CLIENT_LIST", False);
  Atom protocols_atom = XInternAtom(display_, "_WIN_PROTOCOLS", False);
  auto set = [&](Window w, Atom property, Atom type, std::vector<unsigned long> values) {
    XChangeProperty(display_, w, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(values.data()), int(values.size()));
  };
  set(root, protocols_atom, XA_ATOM, {list_atom});
  set(root, list_atom, XA_CARDINAL, {});
  struct {
    std::vector<unsigned long> on_root, on_check;
  } rows[] = {{{check, check}, {check}}, {{check}, {check, check}}};
  for (const auto &r : rows) {
    set(root, check_atom, XA_CARDINAL, r.on_root);
    set(check, check_atom, XA_CARDINAL, r.on_check);
    XSync(display_, False);
    b.seen.clear();
    auto result = remote({"--remote", "ping"});
    EXPECT_TRUE(exited_with(result.status, 0)) << result.err;
    EXPECT_EQ(b.commands(), std::vector<std::string>{"ping"});
  }
  // With one window on both, the (empty) client list decides.
  set(root, check_atom, XA_CARDINAL, {check});
  set(check, check_atom, XA_CARDINAL, {check});
  XSync(display_, False);
  EXPECT_TRUE(exited_with(remote({"--remote", "ping"}).status, 1));
  for (Atom a : {check_atom, list_atom, protocols_atom}) XDeleteProperty(display_, root, a);
  XDestroyWindow(display_, check);
  XSync(display_, False);
}

TEST_F(MozRemote, NoBrowserWindowForCommands) {
  Browser not_netscape = browser({"--no-version"});
  auto r = remote({"--remote", "ping"});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_NE(r.err.find("Vorla-CRITICAL **"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(mozilla_remote_commands): assertion `window != 0' failed."),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(not_netscape.commands().empty());
  // A window of another host does not count with --local.
  Browser elsewhere = browser({"--host", "elsewhere.invalid"});
  EXPECT_TRUE(exited_with(remote({"--local", "--remote", "ping"}).status, 1));
  EXPECT_TRUE(exited_with(remote({"--remote", "pong"}).status, 0));
  EXPECT_EQ(elsewhere.commands(), std::vector<std::string>{"pong"});
}

TEST_F(MozRemote, FileUrlsNeedALocalBrowser) {
  configure("vorla-moz-remote", "[Mozilla]\nfilename=/bin/true\n");
  Browser elsewhere = browser({"--host", "ELSEWHERE.invalid"});
  EXPECT_TRUE(exited_with(remote({"FILE:/tmp/x"}).status, 0));  // the fallback started
  EXPECT_TRUE(elsewhere.commands().empty());
  char host[256] = {0};
  gethostname(host, sizeof host - 1);
  gchar *upper = g_ascii_strup(host, -1);  // case is ignored
  Browser local = browser({"--host", upper});
  g_free(upper);
  EXPECT_TRUE(exited_with(remote({"file:/tmp/x"}).status, 0));
  EXPECT_EQ(local.commands(), std::vector<std::string>{"openURL(file:/tmp/x, noraise)"});
}

TEST_F(MozRemote, WaitsForTheLockOfAnotherClient) {
  Browser b = browser({"--hold-lock", "pid1@other"});
  auto r = waiting_remote(b);
  // The other client lets go.
  XDeleteProperty(display_, b.window, XInternAtom(display_, "_MOZILLA_LOCK", False));
  XSync(display_, False);
  EXPECT_TRUE(exited_with(r->wait_exit(), 0));
  EXPECT_EQ(r->stderr_text(), "vorla-moz-remote: window " + hex(b.window) +
                                  " is locked by pid1@other; waiting...\n"
                                  "vorla-moz-remote: obtained lock.\n");
  EXPECT_EQ(b.commands(), std::vector<std::string>{"ping"});
}

// Started with its standard error closed, the program's display connection
// does not take descriptor 2: its message that it waits for the lock must
// not reach the X server as requests.
TEST_F(MozRemote, ClosedStandardErrorIsNotTheDisplayConnection) {
  Browser b = browser({"--hold-lock", "pid1@other"});
  Child r({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&-", VORLA_MOZ_REMOTE, "--remote", "ping"},
          env());
  g_usleep(500 * 1000);
  XDeleteProperty(display_, b.window, XInternAtom(display_, "_MOZILLA_LOCK", False));
  XSync(display_, False);
  EXPECT_TRUE(exited_with(r.wait_exit(), 0));
  EXPECT_EQ(b.commands(), std::vector<std::string>{"ping"});
}

// An answer that was written (and taken away) before the command was sent
// belongs to another client: only the browser's answer to this command
// counts, and the lock is given back.
TEST_F(MozRemote, AnswersBeforeTheCommandDoNotCount) {
  Browser b = browser({"--hold-lock", "pid1@other", "--delay", "500"});
  auto r = waiting_remote(b);
  Atom response = XInternAtom(display_, "_MOZILLA_RESPONSE", False);
  XDeleteProperty(display_, b.window, XInternAtom(display_, "_MOZILLA_LOCK", False));
  const std::string stale = "200 for the client before";
  XChangeProperty(display_, b.window, response, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(stale.data()), int(stale.size()));
  XDeleteProperty(display_, b.window, response);
  XSync(display_, False);
  EXPECT_TRUE(exited_with(r->wait_exit(), 0)) << r->stderr_text();
  EXPECT_EQ(r->stderr_text(), "vorla-moz-remote: window " + hex(b.window) +
                                  " is locked by pid1@other; waiting...\n"
                                  "vorla-moz-remote: obtained lock.\n");
  EXPECT_EQ(b.commands(), std::vector<std::string>{"ping"});
  EXPECT_FALSE(has_lock(b.window));
}

TEST_F(MozRemote, LockWaitIsBounded) {
  configure("vorla-moz-remote", "[Mozilla]\nlock-wait=1\n");
  Browser b = browser({"--hold-lock", "pid1@other"});
  gint64 start = g_get_monotonic_time();
  auto r = remote({"--remote", "ping"});
  EXPECT_LT(g_get_monotonic_time() - start, 5 * G_USEC_PER_SEC);
  EXPECT_TRUE(exited_with(r.status, 6));
  EXPECT_EQ(r.err, "vorla-moz-remote: window " + hex(b.window) +
                       " is locked by pid1@other; waiting...\n"
                       "vorla-moz-remote: window " +
                       hex(b.window) + " is still locked by pid1@other; giving up.\n");
  EXPECT_TRUE(b.commands().empty());
}

// A window that claims to be a browser but never answers the command: the
// wait for the answer is bounded like the wait for the lock, the lock is
// given back, and a URL then goes to a new browser.
TEST_F(MozRemote, AnswerWaitIsBounded) {
  configure("vorla-moz-remote", "[Mozilla]\nlock-wait=1\nfilename=/bin/true\n");
  Window silent = silent_browser_window();
  const std::string gave_up =
      "vorla-moz-remote: window " + hex(silent) + " did not answer; giving up.\n";
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--id", hex(silent), "--remote", "ping"}, 6},
      {{"--id", hex(silent), "http://example.org/"}, 0},
  };
  for (const auto &c : cases) {
    std::vector<std::string> argv = {VORLA_MOZ_REMOTE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Child r(argv, env());
    int status = r.wait_exit(8000);
    EXPECT_TRUE(exited_with(status, c.status)) << c.args.back() << ": " << r.stderr_text();
    EXPECT_EQ(r.stderr_text(), gave_up) << c.args.back();
    EXPECT_FALSE(has_lock(silent)) << c.args.back();
  }
  XDestroyWindow(display_, silent);
  XSync(display_, False);
}

// Interrupted while it holds the lock (the browser has not answered yet),
// the program gives the lock back before it ends by the signal: a lock left
// behind would make every later client wait and give up. Interrupted while
// it waits for another client's lock, it leaves that lock alone.
TEST_F(MozRemote, AnInterruptedDeliveryGivesItsLockBack) {
  Window silent = silent_browser_window();
  Browser locked = browser({"--hold-lock", "pid1@other"});
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    for (const char *args : {"--remote", "url"}) {
      std::vector<std::string> argv = {VORLA_MOZ_REMOTE, "--id", hex(silent)};
      if (std::string(args) == "--remote")
        argv.insert(argv.end(), {"--remote", "ping"});
      else
        argv.push_back("http://example.org/");
      Child r(argv, env());
      for (int i = 0; i < 500 && !has_lock(silent); ++i) g_usleep(10000);
      ASSERT_TRUE(has_lock(silent)) << r.stderr_text();
      r.signal(sig);
      int status = r.wait_exit();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " " << status;
      EXPECT_FALSE(has_lock(silent)) << sig << " " << args;
      XDeleteProperty(display_, silent, XInternAtom(display_, "_MOZILLA_LOCK", False));
      XSync(display_, False);
    }
    auto waiting = waiting_remote(locked);
    waiting->signal(sig);
    int status = waiting->wait_exit();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " " << status;
    EXPECT_TRUE(has_lock(locked.window)) << sig;
  }
  XDestroyWindow(display_, silent);
  XSync(display_, False);
}

// Started with standard error closed (or input and output too), the
// program's texts go nowhere, not into the descriptor of its X connection
// that took the free number: the delivery goes on as with the streams open.
TEST_F(MozRemote, DeliversWithItsStandardStreamsClosed) {
  for (const char *closing : {"2>&-", "<&- >&- 2>&-"}) {
    Browser b = browser({"--answer", "101 working", "--answer", "200 done"});
    auto r = vorla_test::run(
        {"/bin/sh", "-c", std::string("exec \"$0\" --remote ping ") + closing, VORLA_MOZ_REMOTE},
        env());
    EXPECT_TRUE(exited_with(r.status, 0)) << closing << ": " << r.status;
    EXPECT_EQ(b.commands(), std::vector<std::string>{"ping"}) << closing;
    EXPECT_FALSE(has_lock(b.window)) << closing;
    end(b);
  }
}

TEST_F(MozRemote, StolenLockIsReported) {
  Browser b = browser({"--steal-lock"});
  auto r = remote({"--remote", "ping"});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.err.rfind("vorla-moz-remote: _MOZILLA_LOCK was stolen!  Expected \"pid", 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find("\", saw \"pid0@thief\"!\n"), std::string::npos) << r.err;
}

TEST_F(MozRemote, VanishingWindowsGiveStatusSix) {
  {
    Browser b = browser({"--hold-lock", "pid1@other"});
    auto r = waiting_remote(b);
    unsigned long window = b.window;
    end(b);
    EXPECT_TRUE(exited_with(r->wait_exit(), 6));
    EXPECT_EQ(r->stderr_text(), "vorla-moz-remote: window " + hex(window) +
                                    " is locked by pid1@other; waiting...\n"
                                    "vorla-moz-remote: window " +
                                    hex(window) + " unexpectedly destroyed.\n");
  }
  {
    Browser b = browser({"--vanish-on-command"});
    auto r = remote({"--remote", "ping"});
    EXPECT_TRUE(exited_with(r.status, 6));
    EXPECT_EQ(r.err, "vorla-moz-remote: window " + hex(b.window) + " was destroyed.\n");
  }
  // A window that is gone before the program looks: no X error ends it.
  Browser b = browser();
  unsigned long gone = b.window;
  end(b);
  auto r = remote({"--id", hex(gone), "--remote", "ping"});
  EXPECT_TRUE(exited_with(r.status, 6));
  EXPECT_EQ(r.err, "vorla-moz-remote: window " + hex(gone) + " is not a Netscape window.\n");
}

// No browser takes the URL: a new one is started with the URL as its one
// argument, with no shell that could read the URL as commands, and never
// with a URL that it would take for an option.
TEST_F(MozRemote, FallbackStartPassesTheUrlAsOneArgument) {
  std::string script = home_.path() + "/browser";
  std::string args = home_.path() + "/args";
  vorla_test::write_file(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > " + args +
                                     ".tmp\nmv " + args + ".tmp " + args + "\n");
  chmod(script.c_str(), 0755);
  configure("vorla-moz-remote", "[Mozilla]\nfilename=" + script + "\n");
  const std::string url = "x;touch $TMP/pwned";
  auto r = remote({url});
  EXPECT_TRUE(exited_with(r.status, 0)) << r.err;
  std::string got;
  for (int i = 0; i < 200 && (got = vorla_test::read_file(args)).empty(); ++i) g_usleep(20000);
  EXPECT_EQ(got, "[" + url + "]\n");
  struct stat st;
  EXPECT_NE(stat((home_.path() + "/pwned").c_str(), &st), 0);

  // A browser that answers with an error is replaced in the same way.
  unlink(args.c_str());
  Browser b = browser({"--answer", "500 cannot"});
  r = remote({"http://w/"});
  EXPECT_TRUE(exited_with(r.status, 0));
  for (int i = 0; i < 200 && (got = vorla_test::read_file(args)).empty(); ++i) g_usleep(20000);
  EXPECT_EQ(got, "[http://w/]\n");
  end(b);

  // A "URL" that the new browser would read as one of its options (one
  // that sends it to another display, say) starts nothing: status 1.
  unlink(args.c_str());
  r = remote({"--", "--display=elsewhere:0"});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.err,
            "vorla-moz-remote: not starting a browser with \"--display=elsewhere:0\": it would "
            "read it as an option\n");
  g_usleep(200000);
  EXPECT_NE(stat(args.c_str(), &st), 0);

  // The awaited browser lets go of its lock and goes away at once: the URL
  // it can no longer take goes to a new browser.
  unlink(args.c_str());
  Browser going = browser({"--hold-lock", "pid1@other"});
  auto waiting = waiting_remote(going, {"http://x/"});
  XDeleteProperty(display_, going.window, XInternAtom(display_, "_MOZILLA_LOCK", False));
  XDestroyWindow(display_, going.window);
  XSync(display_, False);
  EXPECT_TRUE(exited_with(waiting->wait_exit(), 0)) << waiting->stderr_text();
  const std::string gone = "vorla-moz-remote: window " + hex(going.window) + " was destroyed.\n";
  EXPECT_TRUE(g_str_has_suffix(waiting->stderr_text().c_str(), gone.c_str()))
      << waiting->stderr_text();
  for (int i = 0; i < 200 && (got = vorla_test::read_file(args)).empty(); ++i) g_usleep(20000);
  EXPECT_EQ(got, "[http://x/]\n");

  // So does a URL whose awaited browser ends with its lock held.
  unlink(args.c_str());
  Browser ending = browser({"--hold-lock", "pid1@other"});
  auto awaiting = waiting_remote(ending, {"http://y/"});
  unsigned long ended = ending.window;
  end(ending);
  EXPECT_TRUE(exited_with(awaiting->wait_exit(), 0)) << awaiting->stderr_text();
  EXPECT_EQ(awaiting->stderr_text(), "vorla-moz-remote: window " + hex(ended) +
                                         " is locked by pid1@other; waiting...\n"
                                         "vorla-moz-remote: window " +
                                         hex(ended) + " unexpectedly destroyed.\n");
  for (int i = 0; i < 200 && (got = vorla_test::read_file(args)).empty(); ++i) g_usleep(20000);
  EXPECT_EQ(got, "[http://y/]\n");

  // The new browser shows the URL on the display the program was given,
  // whatever DISPLAY says.
  unlink(args.c_str());
  vorla_test::write_file(script, "#!/bin/sh\necho \"[$DISPLAY]\" > " + args + ".tmp\nmv " + args +
                                     ".tmp " + args + "\n");
  std::vector<std::string> elsewhere = env();
  elsewhere[0] = "DISPLAY=:99";
  r = vorla_test::run({VORLA_MOZ_REMOTE, "--display", x_.name(), "http://z/"}, elsewhere);
  EXPECT_TRUE(exited_with(r.status, 0)) << r.err;
  for (int i = 0; i < 200 && (got = vorla_test::read_file(args)).empty(); ++i) g_usleep(20000);
  EXPECT_EQ(got, "[" + x_.name() + "]\n");

  // A browser command that cannot be started: status 1.
  configure("vorla-moz-remote", "[Mozilla]\nfilename=" + home_.path() + "/no-such-browser\n");
  r = remote({"http://w/"});
  EXPECT_TRUE(exited_with(r.status, 1));
}

}  // namespace
