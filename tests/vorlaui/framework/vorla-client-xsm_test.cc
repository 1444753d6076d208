// A smoke test against the real session manager xsm: it starts the test
// application from the scratch home's .xsmstartup, which registers,
// answers xsm's first save, is checkpointed and ends with the session.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "session-peers.h"
#include "x-test.h"

namespace {

using vorla_test::Peer;

// Reads the application's events file until a line at or after index from
// starts with prefix; returns that line's index, or -1 after ten seconds.
// lines receives every line read.
int wait_for_event(const std::string &file, size_t from, const std::string &prefix,
                   std::vector<std::string> *lines) {
  gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (g_get_monotonic_time() < end) {
    lines->clear();
    gchar **split = g_strsplit(vorla_test::read_file(file).c_str(), "\n", -1);
    for (gchar **l = split; *l; ++l)
      if (**l) lines->push_back(*l);
    g_strfreev(split);
    for (size_t i = from; i < lines->size(); ++i)
      if ((*lines)[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    g_usleep(20000);
  }
  return -1;
}

TEST(Xsm, ClientTakesPartInARealSession) {
  vorla_test::ScratchHome home;
  std::string events = home.path() + "/events";
  vorla_test::write_file(home.path() + "/.xsmstartup", VORLA_TEST_SESSION_CLIENT " --run\n");
  Peer xsm({"xsm"}, {"HOME=" + home.path(), "VORLA_TEST_EVENTS=" + events, "SESSION_MANAGER",
                     "ICEAUTHORITY"});
  ASSERT_TRUE(xsm.started()) << xsm.spawn_error();

  std::vector<std::string> lines;
  ASSERT_EQ(wait_for_event(events, 0, "started 1 ", &lines), 1);
  // xsm's first save after the registration is answered without the
  // application; xsm ends it with "save complete".
  ASSERT_EQ(wait_for_event(events, 0, "save-complete", &lines), 2);
  EXPECT_EQ(lines[0], "connect 0");

  // A checkpoint: a local save without shutdown.
  xsm.signal(SIGUSR1);
  int save = wait_for_event(events, 3, "save-yourself", &lines);
  ASSERT_EQ(save, 3);
  EXPECT_EQ(lines[save].substr(0, 20), "save-yourself 1 1 0 ");
  EXPECT_EQ(wait_for_event(events, save, "save-complete", &lines), save + 1);

  // A fast shutdown: the last save, then "die", and the application ends.
  xsm.signal(SIGTERM);
  int last = wait_for_event(events, save + 2, "save-yourself", &lines);
  ASSERT_EQ(last, save + 2);
  EXPECT_EQ(lines[last].substr(0, 20), "save-yourself 1 1 1 ");
  EXPECT_EQ(lines[last].back(), '1');  // fast
  ASSERT_EQ(wait_for_event(events, last, "bye", &lines), last + 3);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + last + 1, lines.end()),
            (std::vector<std::string>{"die", "disconnect", "bye"}));
  EXPECT_EQ(xsm.wait_exit(10000), 0);
}

}  // namespace
