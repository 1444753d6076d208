// Library start-up, seen from a real application process: the test
// application starts the library with its command line and reports what
// start-up did.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "session-peers.h"
#include "x-test.h"

namespace {

using vorla_test::Peer;
using vorla_test::ScratchHome;
using vorla_test::TestSessionManager;

const std::string kApp = VORLA_TEST_SESSION_CLIENT;

std::vector<std::string> app(std::vector<std::string> args, const std::string &program = kApp) {
  args.insert(args.begin(), program);
  return args;
}

std::string display() { return getenv("DISPLAY"); }

TEST(StartUp, VersionPrintsIdAndVersionWithoutDisplay) {
  ScratchHome home;
  for (const char *option : {"--version", "-V"}) {
    Peer p(app({option}), {"DISPLAY", "SESSION_MANAGER"});
    ASSERT_TRUE(p.started()) << p.spawn_error();
    EXPECT_EQ(p.wait_exit(10000), 0) << option;
    ASSERT_EQ(p.lines().size(), 1u) << option;
    EXPECT_EQ(p.lines()[0], "Vorla vorla-test-client 0.1") << option;
  }
}

TEST(StartUp, HelpListsEveryOptionTable) {
  ScratchHome home;
  Peer p(app({"--help"}), {"DISPLAY", "SESSION_MANAGER"});
  EXPECT_EQ(p.wait_exit(10000), 0);
  std::vector<std::string> headings;
  for (const auto &line : p.lines())
    if (!line.empty() && line[0] != ' ' && line.find("Usage") != 0) headings.push_back(line);
  EXPECT_EQ(headings,
            (std::vector<std::string>{"GTK options", "VORLA GUI options", "Help options",
                                      "Session management options", "vorla-test-client options"}));
}

// The process's own DISPLAY names no server: GTK starts only when the
// option reached gtk_init.
TEST(StartUp, DisplayOptionReachesGtkAndTheRestartArguments) {
  ScratchHome home;
  const std::vector<std::vector<std::string>> forms = {{"--display=" + display()},
                                                       {"--display", display()}};
  for (const auto &form : forms) {
    std::vector<std::string> args = form;
    args.push_back("--report");
    Peer p(app(args), {"DISPLAY=:9999", "SESSION_MANAGER"});
    EXPECT_EQ(p.wait_exit(10000), 0) << form[0];
    EXPECT_EQ(p.expect("static-args"), "static-args\t--display\t" + display());
    EXPECT_EQ(p.expect("display "), "display " + display());
  }
}

TEST(StartUp, GtkOptionsAreRecordedWordForWord) {
  ScratchHome home;
  Peer p(app({"--sync", "--class", "Probe", "--report", "left", "over"}), {"SESSION_MANAGER"});
  EXPECT_EQ(p.wait_exit(10000), 0);
  EXPECT_EQ(p.expect("static-args"), "static-args\t--sync\t--class\tProbe");
  EXPECT_EQ(p.expect("class "), "class Probe");
  // The caller keeps the context: the words no table took are in it.
  EXPECT_EQ(p.expect("leftover"), "leftover left over");
}

TEST(StartUp, SecondStartUpFailsItsCheck) {
  ScratchHome home;
  Peer p(app({"--second-init"}), {"SESSION_MANAGER"});
  EXPECT_EQ(p.wait_exit(10000), 0);
  EXPECT_EQ(p.expect("second-init"), "second-init -1");
  std::string log = p.expect("log ");
  EXPECT_TRUE(std::regex_match(
      log, std::regex("log VorlaUI: file vorlaui/framework/vorla-init\\.cc: line [0-9]+ "
                      "\\(vorla_init\\): assertion `vorla_initialized == FALSE' failed\\.")))
      << log;
}

TEST(StartUp, ObjectDebuggingFollowsThePresenceOfTheVariable) {
  ScratchHome home;
  const struct {
    std::string env;
    std::string expected;
  } cases[] = {{"GTK_DEBUG_OBJECTS", "debug-misc 0"},
               {"GTK_DEBUG_OBJECTS=", "debug-misc 1"},
               {"GTK_DEBUG_OBJECTS=yes", "debug-misc 1"}};
  for (const auto &c : cases) {
    Peer p(app({"--report"}), {c.env, "GTK_DEBUG", "SESSION_MANAGER"});
    EXPECT_EQ(p.wait_exit(10000), 0);
    EXPECT_EQ(p.expect("debug-misc"), c.expected) << c.env;
  }
}

// The program's own resource file is its base name followed by "rc"; files
// in ~/.vorla come after the data directory's, and the program's own after
// "gtkrc", each later one overriding.
TEST(StartUp, ResourceFilesFollowTheProgramName) {
  ScratchHome home;
  std::string datadir = home.path() + "/data", bin = home.path() + "/bin";
  mkdir(datadir.c_str(), 0700);
  mkdir(bin.c_str(), 0700);
  std::string foo = bin + "/foo";
  ASSERT_EQ(symlink(kApp.c_str(), foo.c_str()), 0);
  auto rc = [](int ms) { return "gtk-double-click-time = " + std::to_string(ms) + "\n"; };

  struct Step {
    std::string file;
    int ms;
  };
  const Step steps[] = {{datadir + "/gtkrc", 301},
                        {datadir + "/foorc", 302},
                        {home.config_file("gtkrc"), 303},
                        {home.config_file("foorc"), 304}};
  for (const Step &s : steps) {
    vorla_test::write_file(s.file, rc(s.ms));
    Peer p(app({"--report"}, foo), {"VORLA_DATADIR=" + datadir, "SESSION_MANAGER"});
    EXPECT_EQ(p.wait_exit(10000), 0);
    EXPECT_EQ(p.expect("double-click"), "double-click " + std::to_string(s.ms)) << s.file;
  }
  // Another program name does not read foorc.
  Peer other(app({"--report"}), {"VORLA_DATADIR=" + datadir, "SESSION_MANAGER"});
  EXPECT_EQ(other.wait_exit(10000), 0);
  EXPECT_EQ(other.expect("double-click"), "double-click 303");
}

// A resource file that is no regular file (a FIFO, say, which GTK would
// wait on for ever) is left out, and start-up goes on with the others.
TEST(StartUp, ResourceFileThatIsNoRegularFileIsLeftOut) {
  const std::string program_rc =
      std::string(strrchr(kApp.c_str(), '/') + 1) + "rc";  // the test client's own
  for (const std::string where : {"home", "data"}) {
    for (const std::string &name : {std::string("gtkrc"), program_rc}) {
      SCOPED_TRACE(where + " " + name);
      ScratchHome home;
      std::string datadir = home.path() + "/data";
      ASSERT_EQ(mkdir(datadir.c_str(), 0700), 0);
      ASSERT_EQ(mkdir((home.path() + "/.vorla").c_str(), 0700), 0);
      std::string fifo = where == "home" ? home.config_file(name) : datadir + "/" + name;
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      Peer p(app({"--report"}), {"VORLA_DATADIR=" + datadir, "SESSION_MANAGER"});
      EXPECT_EQ(p.wait_exit(10000), 0);
      EXPECT_EQ(p.expect("accel "), "accel none");
    }
  }
}

// Started with its standard error closed, the application's X connection
// must not take the free descriptor 2: the warning about an unreachable
// session manager would be sent to the X server as requests, and the
// start-up would wait for ever on a reply.
TEST(StartUp, ClosedStandardErrorIsNotTheDisplayConnection) {
  ScratchHome home;
  Peer p({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&-", kApp, "--report"},
         {"SESSION_MANAGER=local/nohost:" + home.path() + "/no-manager"});
  EXPECT_EQ(p.wait_exit(10000), 0);
  EXPECT_EQ(p.expect("accel "), "accel none");
}

// The application's keyboard accelerators, written at the end of an
// earlier run, are read back once GTK has started.
TEST(StartUp, AcceleratorFileIsReadBack) {
  ScratchHome home;
  mkdir((home.path() + "/.vorla").c_str(), 0700);
  mkdir(home.config_file("accels").c_str(), 0700);
  Peer before(app({"--report"}), {"SESSION_MANAGER"});
  EXPECT_EQ(before.wait_exit(10000), 0);
  EXPECT_EQ(before.expect("accel "), "accel none");
  vorla_test::write_file(home.config_file("accels/vorla-test-client"),
                         "(gtk_accel_path \"<vorla-test-client>/Probe\" \"<Control>q\")\n");
  Peer p(app({"--report"}), {"SESSION_MANAGER"});
  EXPECT_EQ(p.wait_exit(10000), 0);
  EXPECT_EQ(p.expect("accel "), "accel q " + std::to_string(GDK_CONTROL_MASK));
}

// The application started with the test session manager running.
class StartUpInSession : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(sm.address().empty()); }
  std::vector<std::string> env() const { return {"SESSION_MANAGER=" + sm.address()}; }
  // Once the application has registered and its main loop runs.
  void wait_until_running(Peer &p) {
    sm.expect("registered ");
    p.expect("started ");
  }
  ScratchHome home;
  TestSessionManager sm;
};

TEST_F(StartUpInSession, SmDisableKeepsTheMasterClientAway) {
  Peer p(app({"--sm-disable", "--report"}), env());
  EXPECT_EQ(p.wait_exit(10000), 0);
  EXPECT_EQ(p.expect("flags"), "flags 0");
  sm.settle(200);
  EXPECT_TRUE(sm.remaining("register").empty());
}

TEST_F(StartUpInSession, MasterClientRegistersAtTheEndOfTheParse) {
  Peer p(app({"--run", "--name", "probe"}), env());
  EXPECT_EQ(sm.expect("register "), "register -");
  std::string id = sm.expect("registered ").substr(11);
  EXPECT_EQ(p.expect("connect "), "connect 0");
  EXPECT_EQ(p.expect("started "), "started 1 " + id);
  // The last of the properties sent at connection.
  sm.expect("set UserID");
  EXPECT_EQ(sm.property("RestartCommand"),
            (std::vector<std::string>{"RestartCommand LISTofARRAY8", kApp, "--sm-client-id", id,
                                      "--name", "probe"}));
  p.send("quit");
  EXPECT_EQ(p.wait_exit(5000), 0);
  // At exit the master client leaves the session.
  EXPECT_EQ(sm.expect("close"), "close");
}

// Connected, the master client hands its id to GDK, which puts it on the
// client leader of the application's windows.
TEST_F(StartUpInSession, ClientIdReachesTheClientLeader) {
  Peer p(app({"--run"}), env());
  std::string id = sm.expect("registered ").substr(11);
  ASSERT_EQ(p.expect("started "), "started 1 " + id);
  p.send("sm-id");
  EXPECT_EQ(p.expect("sm-id "), "sm-id " + id);
  p.send("quit");
  EXPECT_EQ(p.wait_exit(5000), 0);
  EXPECT_EQ(sm.expect("close"), "close");
}

// Ending the process is the "die" handler's choice: one that calls exit()
// while the manager's message is being handled still leaves the session
// in order.
TEST_F(StartUpInSession, DieHandlerThatExitsLeavesTheSession) {
  Peer p(app({"--run"}), env());
  wait_until_running(p);
  p.send("exit-on-die");
  ASSERT_EQ(p.expect("ok"), "ok");
  sm.send("die");
  EXPECT_EQ(p.wait_exit(5000), 0);
  EXPECT_EQ(p.expect("die"), "die");
  EXPECT_EQ(sm.expect("close"), "close");
  EXPECT_TRUE(sm.remaining("connection-lost").empty());
}

TEST_F(StartUpInSession, SmClientIdRestartsTheClient) {
  Peer p(app({"--run", "--sm-client-id", "1abc-restarted"}), env());
  EXPECT_EQ(sm.expect("register "), "register 1abc-restarted");
  EXPECT_EQ(sm.expect("registered "), "registered 1abc-restarted");
  EXPECT_EQ(p.expect("connect "), "connect 1");
  // Connected and restarted.
  EXPECT_EQ(p.expect("started "), "started 3 1abc-restarted");
  p.send("quit");
  EXPECT_EQ(p.wait_exit(5000), 0);
}

TEST_F(StartUpInSession, ConfigPrefixOptionMarksTheStateRestored) {
  Peer p(app({"--run", "--sm-config-prefix", "/probe-abcdef/"}), env());
  sm.expect("registered ");
  // Connected and restored.
  EXPECT_EQ(p.expect("started ").substr(0, 10), "started 5 ");
  p.send("prefix");
  EXPECT_EQ(p.expect("prefix "), "prefix /probe-abcdef/");
  p.send("quit");
  EXPECT_EQ(p.wait_exit(5000), 0);
}

// A child that the application forks and that calls exit() must not take
// its parent out of the session.
TEST_F(StartUpInSession, ForkedChildLeavesTheSessionAlone) {
  Peer p(app({"--run"}), env());
  wait_until_running(p);
  p.send("fork-exit");
  EXPECT_EQ(p.expect("forked"), "forked");
  sm.settle(300);
  EXPECT_TRUE(sm.remaining("close").empty());
  p.send("quit");
  EXPECT_EQ(p.wait_exit(5000), 0);
  EXPECT_EQ(sm.expect("close"), "close");
}

}  // namespace
