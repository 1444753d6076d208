// Starting programs without waiting for them: a real shell started by the
// helper reports the state it began with.

#include "vorla-exec.h"

#include <gtest/gtest.h>

#include <string>

#include "child-signals-test.h"
#include "test-support.h"

namespace {

TEST(ExecuteAsync, TheProgramTakesNoneOfTheApplicationsSignalState) {
  vorla_test::ScratchHome home;
  std::string out = home.path() + "/state";
  std::string script =
      std::string(vorla_test::print_own_signal_state()) + " > state.tmp; mv state.tmp state";
  char *argv[] = {const_cast<char *>("sh"), const_cast<char *>("-c"), &script[0]};
  {
    vorla_test::BlockedAndIgnoredSignals held;
    ASSERT_GT(vorla_execute_async(home.path().c_str(), 3, argv), 0);
  }
  for (int i = 0; i < 500 && !g_file_test(out.c_str(), G_FILE_TEST_EXISTS); ++i) g_usleep(10000);
  vorla_test::expect_neither_blocked_nor_ignored(vorla_test::read_file(out));
}

}  // namespace
