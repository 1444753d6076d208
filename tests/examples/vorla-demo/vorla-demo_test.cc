// The demo starts through the library's start-up: it takes part in the
// session when a session manager runs, and leaves it when it ends.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "session-peers.h"
#include "x-test.h"

namespace {

TEST(Demo, TakesPartInTheSession) {
  vorla_test::ScratchHome home;
  unsetenv("ICEAUTHORITY");
  vorla_test::TestSessionManager sm;
  ASSERT_FALSE(sm.address().empty());
  std::string shot = home.path() + "/demo.png";
  // In the sanitizer build the demo's own leak check skips GTK's one-time
  // allocations, as the tests' does.
  vorla_test::Peer demo({VORLA_BINARY_DIR "/examples/vorla-demo/vorla-demo", "--screenshot", shot},
                        {"SESSION_MANAGER=" + sm.address(),
                         "LSAN_OPTIONS=suppressions=" VORLA_SOURCE_DIR "/tests/lsan.supp"});
  ASSERT_TRUE(demo.started()) << demo.spawn_error();
  EXPECT_EQ(sm.expect("register ", 10000), "register -");
  sm.expect("set Program");
  EXPECT_EQ(demo.wait_exit(20000), 0);
  // At exit the master client leaves the session.
  EXPECT_EQ(sm.expect("close"), "close");
  EXPECT_TRUE(g_file_test(shot.c_str(), G_FILE_TEST_EXISTS));
}

TEST(Demo, TerminalPageRunsTheUsersShell) {
  vorla_test::ScratchHome home;
  // The user's shell: it notes whether it runs on a terminal and ends.
  std::string shell = home.path() + "/shell", mark = home.path() + "/mark";
  vorla_test::write_file(shell, "#!/bin/sh\nif [ -t 0 ]; then echo terminal > '" + mark +
                                    "'; else echo none > '" + mark + "'; fi\n");
  chmod(shell.c_str(), 0755);
  std::string shot = home.path() + "/demo.png";
  vorla_test::Peer demo({VORLA_BINARY_DIR "/examples/vorla-demo/vorla-demo", "--page", "terminal",
                         "--screenshot", shot},
                        {"SHELL=" + shell, "SESSION_MANAGER",
                         "LSAN_OPTIONS=suppressions=" VORLA_SOURCE_DIR "/tests/lsan.supp"});
  ASSERT_TRUE(demo.started()) << demo.spawn_error();
  EXPECT_EQ(demo.wait_exit(20000), 0);
  EXPECT_EQ(vorla_test::read_file(mark), "terminal\n");
}

}  // namespace
