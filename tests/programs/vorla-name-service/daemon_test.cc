// The daemon on private X servers: what it publishes and prints, one daemon
// per display, stale publications, its lifetime and signals, and real
// outside tools against it. Its system-log lines are read from the file the
// preloaded capture library writes.

// Before Xlib, whose macros (None, Bool) clash with its templates.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <syslog.h>

#include <memory>
#include <string>

#include "ior-address.h"
#include "orb-peers.h"
#include "test-support.h"

using vorla_test::Child;
using vorla_test::ScratchDir;
using vorla_test::XServer;

namespace {

#define VORLA_DAEMON VORLA_BINARY_DIR "/programs/vorla-name-service/vorla-name-service"
#define VORLA_NAMING_CLIENT \
  VORLA_BINARY_DIR "/tests/programs/vorla-name-service/vorla-test-naming-client"
#define VORLA_COSNAMING_CLIENT \
  VORLA_BINARY_DIR "/tests/programs/vorla-name-service/vorla-test-cosnaming-client"
#define VORLA_SYSLOG_CAPTURE \
  VORLA_BINARY_DIR "/tests/programs/vorla-name-service/libvorla-test-syslog.so"

std::string syslog_line(int priority, const std::string &message) {
  return std::to_string(priority) + "|vorla-name-server|" + message;
}

// A private display, a scratch TMP for the cookie files, and the daemons
// started on it.
class Daemon : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(x_.name().empty()) << "Xvfb did not start";
    display_ = XOpenDisplay(x_.name().c_str());
    ASSERT_NE(display_, nullptr);
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    server_atom_ = XInternAtom(display_, "VORLA_NAME_SERVER", False);
    ior_atom_ = XInternAtom(display_, "VORLA_NAME_SERVER_IOR", False);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  std::vector<std::string> env() const {
    std::string asan = g_getenv("ASAN_OPTIONS") ? g_getenv("ASAN_OPTIONS") : "";
    return {"DISPLAY=" + x_.name(), "TMP=" + tmp_.path(), "VORLA_TEST_SYSLOG=" + log_path(),
            "LD_PRELOAD=" VORLA_SYSLOG_CAPTURE,
            // The capture library comes before the sanitizer's run-time.
            "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0"};
  }
  std::string log_path() const { return tmp_.path() + "/syslog"; }
  std::vector<std::string> log() const {
    return vorla_test::split_lines(vorla_test::read_file(log_path()));
  }
  bool logged(int priority, const std::string &message) const {
    for (const auto &l : log())
      if (l == syslog_line(priority, message)) return true;
    return false;
  }

  // Starts a daemon; its first line, when it printed one, in ior.
  std::unique_ptr<Child> start(std::string *ior = nullptr) {
    auto daemon = std::make_unique<Child>(std::vector<std::string>{VORLA_DAEMON}, env());
    if (ior) {
      EXPECT_TRUE(daemon->read_line(ior)) << daemon->stderr_text();
    }
    return daemon;
  }

  // "TYPE/FORMAT/ITEMS", and the value's bytes.
  std::string property(Window w, Atom atom, std::string *bytes = nullptr) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display_, w, atom, 0, 9999, False, AnyPropertyType, &type, &format, &n,
                           &after, &data) != Success)
      return "error";
    std::string r = "none";
    if (type != None) {
      char *name = XGetAtomName(display_, type);
      r = std::string(name) + "/" + std::to_string(format) + "/" + std::to_string(n);
      XFree(name);
      if (bytes) {
        size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
        bytes->assign(reinterpret_cast<char *>(data), n * unit);
      }
    }
    if (data) XFree(data);
    return r;
  }
  Window window_value(Window w, Atom atom) {
    std::string bytes;
    if (property(w, atom, &bytes) != "WINDOW/32/1") return None;
    return Window(*reinterpret_cast<const unsigned long *>(bytes.data()));
  }
  Window root() const { return DefaultRootWindow(display_); }

  std::string client(const std::string &ior, const std::vector<std::string> &args,
                     bool cookie = true) {
    std::vector<std::string> argv = {VORLA_NAMING_CLIENT};
    if (!cookie) argv.push_back("--no-cookie");
    argv.push_back(ior);
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = vorla_test::run(argv, env());
    EXPECT_TRUE(vorla_test::exited_with(r.status, 0)) << r.err;
    return r.out;
  }

  // The lines a client of the standard naming interface alone prints for
  // its commands (see cosnaming-client.cc); it finds the daemon through
  // the display.
  std::vector<std::string> cosnaming(const std::vector<std::string> &commands) {
    std::vector<std::string> argv = {VORLA_COSNAMING_CLIENT};
    argv.insert(argv.end(), commands.begin(), commands.end());
    auto r = vorla_test::run(argv, env());
    EXPECT_TRUE(vorla_test::exited_with(r.status, 0)) << r.err;
    return vorla_test::split_lines(r.out);
  }

  XServer x_;
  ScratchDir tmp_;
  Display *display_ = nullptr;
  Atom server_atom_ = None, ior_atom_ = None;
};

TEST_F(Daemon, PublishesItsWindowAndReference) {
  std::string ior;
  auto daemon = start(&ior);
  ASSERT_EQ(ior.rfind("IOR:", 0), 0u) << ior;
  Window w = window_value(root(), server_atom_);
  ASSERT_NE(w, Window(None));
  EXPECT_EQ(window_value(w, server_atom_), w);
  std::string value;
  EXPECT_EQ(property(w, ior_atom_, &value), "STRING/8/" + std::to_string(ior.size() + 1));
  EXPECT_EQ(value, ior + std::string(1, '\0'));
  // The window: 1 by 1 at (-10, -10), never mapped.
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display_, w, &attributes));
  EXPECT_EQ(attributes.width, 1);
  EXPECT_EQ(attributes.x, -10);
  EXPECT_EQ(attributes.border_width, 1);
  EXPECT_EQ(attributes.map_state, IsUnmapped);
  EXPECT_TRUE(logged(LOG_INFO, "starting"));
  EXPECT_TRUE(logged(LOG_INFO, "name server starting"));
  EXPECT_FALSE(logged(LOG_INFO, "Stale reference to the VORLA name server"));
}

TEST_F(Daemon, FirstLineResolvesTheDefaultContexts) {
  std::string ior;
  auto daemon = start(&ior);
  EXPECT_EQ(client(ior, {"list"}), "VORLA.subcontext context\n");
  EXPECT_EQ(client(ior, {"list", "VORLA.subcontext"}), "Servers.subcontext context\n");
  EXPECT_EQ(client(ior, {"list", "VORLA.subcontext/Servers.subcontext"}), "");
}

TEST_F(Daemon, SecondDaemonLeavesTheFirstAlone) {
  std::string ior;
  auto first = start(&ior);
  Window w = window_value(root(), server_atom_);
  std::string before;
  property(w, ior_atom_, &before);
  auto second = start();
  EXPECT_TRUE(vorla_test::exited_with(second->wait_exit(), 1));
  EXPECT_EQ(second->rest_of_output(), "");
  EXPECT_TRUE(logged(LOG_INFO, "name server was running on display, exiting"));
  EXPECT_EQ(window_value(root(), server_atom_), w);
  std::string after;
  property(w, ior_atom_, &after);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(first->still_running_after(100));
}

TEST_F(Daemon, StalePublicationsAreReplaced) {
  Window gone = XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display_, gone);
  Window other = XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
  Window elsewhere = XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
  XChangeProperty(display_, other, server_atom_, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char *>(&elsewhere), 1);
  Window unanswered = XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
  XChangeProperty(display_, unanswered, server_atom_, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char *>(&unanswered), 1);
  std::string dead_ior;
  {
    Child gone_server({VORLA_ORB_PEER, "serve", "--no-cookie"});
    ASSERT_TRUE(gone_server.read_line(&dead_ior));
  }
  XChangeProperty(display_, unanswered, ior_atom_, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(dead_ior.c_str()),
                  int(dead_ior.size() + 1));
  struct {
    const char *what;
    Window named;
  } rows[] = {
      {"a window that is gone", gone},
      {"a window that names another", other},
      {"a daemon window without a daemon behind it", unanswered},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    unlink(log_path().c_str());
    XChangeProperty(display_, root(), server_atom_, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&r.named), 1);
    XSync(display_, False);
    std::string ior;
    auto daemon = start(&ior);
    EXPECT_TRUE(logged(LOG_INFO, "Stale reference to the VORLA name server"));
    Window w = window_value(root(), server_atom_);
    EXPECT_NE(w, r.named);
    EXPECT_EQ(window_value(w, server_atom_), w);
    daemon.reset();
    XSync(display_, False);
  }
}

TEST_F(Daemon, RivalThatDoesNotAnswerIsStaleAfterATimeout) {
  std::string ior;
  auto first = start(&ior);
  Window w = window_value(root(), server_atom_);
  first->signal(SIGSTOP);
  gint64 t0 = g_get_monotonic_time();
  std::string second_ior;
  auto second = start(&second_ior);
  EXPECT_LT(g_get_monotonic_time() - t0, 8 * G_USEC_PER_SEC);
  EXPECT_TRUE(logged(LOG_INFO, "Stale reference to the VORLA name server"));
  EXPECT_NE(window_value(root(), server_atom_), w);
  first->signal(SIGCONT);
}

TEST_F(Daemon, EndsWithItsDisplay) {
  std::string ior;
  auto daemon = start(&ior);
  XCloseDisplay(display_);
  display_ = nullptr;
  x_.kill_server();
  EXPECT_TRUE(vorla_test::exited_with(daemon->wait_exit(), 0)) << daemon->stderr_text();
  EXPECT_TRUE(logged(LOG_INFO, "exiting"));
}

TEST_F(Daemon, InterruptIsIgnoredAndOtherSignalsEndIt) {
  std::string ior;
  auto daemon = start(&ior);
  daemon->signal(SIGINT);
  EXPECT_TRUE(daemon->still_running_after(300));
  EXPECT_EQ(client(ior, {"list"}), "VORLA.subcontext context\n");
  for (int sig : {SIGHUP, SIGABRT}) {
    SCOPED_TRACE(sig);
    unlink(log_path().c_str());
    if (sig != SIGHUP) daemon = start(&ior);
    daemon->signal(sig);
    EXPECT_TRUE(vorla_test::exited_with(daemon->wait_exit(), 1)) << daemon->stderr_text();
    EXPECT_TRUE(logged(LOG_ERR, "Receveived signal " + std::to_string(sig) + "\\nshutting down."));
    daemon.reset();
  }
  // A segmentation fault cannot wait for the main loop: the daemon aborts.
  daemon = start(&ior);
  daemon->signal(SIGSEGV);
  int status = daemon->wait_exit();
  EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
}

TEST_F(Daemon, WithoutADisplayItFailsItsCheck) {
  auto env_without = env();
  env_without[0] = "DISPLAY=:9999";
  auto r = vorla_test::run({VORLA_DAEMON}, env_without);
  EXPECT_TRUE(vorla_test::exited_with(r.status, 1));
  EXPECT_NE(r.err.find("file programs/vorla-name-service/vorla-name-server.cc: line "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(" (main): assertion `display' failed."), std::string::npos) << r.err;
}

TEST_F(Daemon, CatiorDecodesThePublishedReference) {
  std::string ior;
  auto daemon = start(&ior);
  auto r = vorla_test::run({"catior", ior});
  EXPECT_NE(r.out.find("Type ID: \"IDL:omg.org/CosNaming/NamingContext:1.0\""), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("IIOP 1.1 127.0.0.1 "), std::string::npos) << r.out;
}

TEST_F(Daemon, OnlyClientsWithTheCookieAreServed) {
  std::string ior;
  auto daemon = start(&ior);
  // nameclt sends no cookie.
  auto r = vorla_test::run({"nameclt", "-ior", ior, "list"});
  EXPECT_FALSE(vorla_test::exited_with(r.status, 0));
  EXPECT_NE((r.out + r.err).find("NO_PERMISSION"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(client(ior, {"list"}, false), "exception IDL:omg.org/CORBA/NO_PERMISSION:1.0\n");

  // Our client takes the display's cookie and does the same work.
  std::string object = client(ior, {"resolve", "VORLA.subcontext/Servers.subcontext"});
  object = object.substr(0, object.find('\n'));
  const std::string name = "VORLA.subcontext/Servers.subcontext/app.server";
  EXPECT_EQ(client(ior, {"bind", name, object}), "ok\n");
  EXPECT_EQ(client(ior, {"list", "VORLA.subcontext/Servers.subcontext"}), "app.server object\n");
  EXPECT_EQ(client(ior, {"resolve", name}), object + "\n");
  EXPECT_EQ(client(ior, {"unbind", name}), "ok\n");
  EXPECT_EQ(client(ior, {"list", "VORLA.subcontext/Servers.subcontext"}), "");
}

// A reference to one of the daemon's contexts may reach a client written
// with another name of the daemon's address ("localhost" for the loopback
// address it publishes, as in a corbaloc URL): a name passed on through it
// stays in the daemon, which serves its clients from one thread and cannot
// answer a call of its own over the network.
TEST_F(Daemon, OwnContextUnderAnotherNameOfItsAddressIsWalkedInPlace) {
  std::string ior;
  auto daemon = start(&ior);
  IorAddress address;
  ASSERT_TRUE(ior_address(ior, &address));
  ASSERT_EQ(address.host, "127.0.0.1");
  std::string key;
  for (unsigned char c : address.key) {
    char hex[4];
    snprintf(hex, sizeof hex, "%%%02x", c);
    key += hex;
  }
  const std::string aliased = "corbaloc::1.1@localhost:" + std::to_string(address.port) + "/" + key;
  gint64 t0 = g_get_monotonic_time();
  auto lines =
      cosnaming({"alias=ref " + aliased, "root bind_context again alias",
                 "vorla=root resolve VORLA.subcontext", "root resolve again/VORLA.subcontext",
                 "root bind again/VORLA.subcontext/leaf.o vorla",
                 "root resolve again/again/VORLA.subcontext/leaf.o", "root resolve again/none.x"});
  EXPECT_EQ(lines, (std::vector<std::string>{"ok", "ok", "ok new", "ok vorla", "ok", "ok vorla",
                                             "NotFound missing_node none.x"}));
  EXPECT_LT(g_get_monotonic_time() - t0, 3 * G_USEC_PER_SEC);
}

// What a client of the standard naming interface alone, on a plain ORB,
// sees of the daemon: it finds the root context through the display, and
// each command's outcome is the line beside it.
TEST_F(Daemon, StandardClientSeesTheNamingInterface) {
  std::string ior;
  auto daemon = start(&ior);
  const std::string d = "VORLA.subcontext/Servers.subcontext/app.dir";
  struct {
    std::string command, outcome;
  } rows[] = {
      {"s=root resolve VORLA.subcontext/Servers.subcontext", "ok new"},
      {"a=s bind_new_context app.dir", "ok new"},
      // Every kind of bind through three contexts, with ids and kinds that
      // are empty or hold a dot, a slash or bytes beyond ASCII.
      {"root bind " + d + "/%2E.%2F s", "ok"},
      {"root rebind " + d + "/.%2E%2F root", "ok"},
      {"root bind_context " + d + "/%C3%A9t%C3%A9.%FF s", "ok"},
      {"root rebind_context " + d + "/%C3%A9t%C3%A9.x a", "ok"},
      {"a list 10", "[%2E.%2F:object %C3%A9t%C3%A9.x:context .%2E%2F:object] nil"},
      // The kind plays no part in finding a binding.
      {"root bind " + d + "/%2E.other root", "AlreadyBound"},
      {"root bind_context " + d + "/%2E.y a", "AlreadyBound"},
      {"root bind_new_context " + d + "/%2E.z", "AlreadyBound"},
      {"root resolve " + d + "/%2E", "ok s"},
      {"root resolve " + d + "/", "ok root"},
      {"root resolve " + d + "/%C3%A9t%C3%A9/%C3%A9t%C3%A9/.x", "ok root"},
      // NotFound names what is left at the context that could not go on.
      {"root resolve " + d + "/%C3%A9t%C3%A9/app.dir/%2E", "NotFound missing_node app.dir/%2E."},
      {"root resolve " + d + "/%2E/x", "NotFound not_context %2E./x."},
      {"root resolve VORLA.subcontext/none.k/app.dir", "NotFound missing_node none.k/app.dir"},
      {"root unbind " + d + "/%2E", "ok"},
      {"root unbind " + d + "/%2E", "NotFound missing_node %2E."},
      {"root bind - s", "NotFound missing_node -"},
      {"root resolve -", "NotFound missing_node -"},
      // list by how many, and the rest through an iterator that still
      // delivers what the context no longer holds, or no longer is.
      {"a list 2", "[%C3%A9t%C3%A9.x:context .%2E%2F:object] nil"},
      {"a list 5", "[%C3%A9t%C3%A9.x:context .%2E%2F:object] nil"},
      {"it=a list 0", "[] iterator"},
      {"root unbind " + d + "/", "ok"},
      {"a destroy", "ok"},
      {"it next_n 0", "false []"},
      {"it next_n 5", "true [%C3%A9t%C3%A9.x:context .%2E%2F:object]"},
      {"it next_one", "false"},
      {"it next_n 5", "false []"},
      {"it destroy", "ok"},
      {"it next_one", "OBJECT_NOT_EXIST no"},
      {"a list 1", "OBJECT_NOT_EXIST no"},
      {"s list 5", "[app.dir:context] nil"},
      {"root resolve " + d + "/x", "OBJECT_NOT_EXIST no"},
  };
  std::vector<std::string> commands;
  for (const auto &r : rows) commands.push_back(r.command);
  auto lines = cosnaming(commands);
  ASSERT_EQ(lines.size(), commands.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], rows[i].outcome) << commands[i];
}

// Two clients binding the same names at once: each name is bound once,
// one client gets it and the other AlreadyBound, and none is lost.
TEST_F(Daemon, TwoStandardClientsBindingAtOnceLoseNothing) {
  std::string ior;
  auto daemon = start(&ior);
  const int names = 150;
  ASSERT_EQ(cosnaming({"root bind_new_context race"}), std::vector<std::string>{"ok new"});
  std::vector<std::string> commands = {"c=root resolve race"};
  for (int i = 0; i < names; ++i) {
    commands.push_back("c bind_new_context n" + std::to_string(i));
    commands.push_back("c rebind o" + std::to_string(i) + " root");
  }
  std::vector<std::string> argv = {VORLA_COSNAMING_CLIENT};
  argv.insert(argv.end(), commands.begin(), commands.end());
  Child first(argv, env()), second(argv, env());
  auto a = vorla_test::split_lines(first.rest_of_output(60000));
  auto b = vorla_test::split_lines(second.rest_of_output(60000));
  ASSERT_EQ(a.size(), commands.size());
  ASSERT_EQ(b.size(), commands.size());
  int bound = 0;
  for (size_t i = 1; i < a.size(); i += 2) {
    SCOPED_TRACE(commands[i]);
    bound += (a[i] == "ok new") + (b[i] == "ok new");
    EXPECT_TRUE((a[i] == "ok new" && b[i] == "AlreadyBound") ||
                (a[i] == "AlreadyBound" && b[i] == "ok new"))
        << a[i] << " / " << b[i];
    EXPECT_EQ(a[i + 1], "ok");
    EXPECT_EQ(b[i + 1], "ok");
  }
  EXPECT_EQ(bound, names);
  auto listing = cosnaming({"c=root resolve race", "c list 1000"});
  ASSERT_EQ(listing.size(), 2u);
  EXPECT_EQ(std::count(listing[1].begin(), listing[1].end(), ':'), 2 * names);
  EXPECT_EQ(listing[1].substr(listing[1].size() - 4), " nil");
}

}  // namespace
