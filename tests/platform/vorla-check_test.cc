// The check macros: texts, levels, domains and the value returned.

#undef G_LOG_DOMAIN
// Set ahead of the headers because GLib falls back to a default domain when none is defined.
#define G_LOG_DOMAIN "VorlaUI"

#include "vorla-check.h"

#include <gtest/gtest.h>

#include "test-support.h"

using vorla_test::LogCapture;

namespace {

// The expected messages below quote where each check stands in this file, so moving these helpers
// changes the texts to match.
int checked_value(int x) {
  vorla_return_val_if_fail(x > 0, -1);
  return x;
}

// With no value to return, reached staying false is what shows that the failed check left the
// function.
void checked_void(const char *p, bool *reached) {
  vorla_return_if_fail(p != NULL);
  *reached = true;
}

void hard_check(int x) { vorla_assert(x == 1); }
void impossible() { vorla_assert_not_reached(); }
void give_up(int n) { vorla_fatal("could not find line %d\n", n); }

TEST(Checks, FailedArgumentCheckLogsCriticalAndReturns) {
  LogCapture log;
  EXPECT_EQ(checked_value(5), 5);
  EXPECT_EQ(checked_value(0), -1);
  bool reached = false;
  checked_void(nullptr, &reached);
  EXPECT_FALSE(reached);
  // checked_value(5) passes and logs nothing; the 0 and the null pointer give one record each, in
  // call order.
  ASSERT_EQ(log.records().size(), 2u);
  for (auto &r : log.records()) {
    EXPECT_EQ(r.domain, "VorlaUI");
    EXPECT_EQ(r.level, G_LOG_LEVEL_CRITICAL);
  }
  EXPECT_EQ(log.records()[0].message,
            "file tests/platform/vorla-check_test.cc: line 17 (checked_value): assertion `x > 0' "
            "failed.");
  EXPECT_EQ(log.records()[1].message,
            "file tests/platform/vorla-check_test.cc: line 22 (checked_void): assertion `p != "
            "NULL' failed.");
}

// Each death runs in a child process, whose stderr must match the pattern.
TEST(Checks, HardChecksEndTheProcess) {
  EXPECT_DEATH(hard_check(2),
               "VorlaUI-ERROR.*file tests/platform/vorla-check_test.cc: line 26 \\(hard_check\\): "
               "assertion failed: \\(x == 1\\)");
  EXPECT_DEATH(impossible(),
               "file tests/platform/vorla-check_test.cc: line 27 \\(impossible\\): should not be "
               "reached");
}

TEST(Checks, FatalErrorLogsItsMessageAsGivenAndEndsTheProcess) {
  // The bracketed set matches the varying time; the message follows directly, with no file or
  // function before it.
  EXPECT_DEATH(give_up(7), "VorlaUI-ERROR \\*\\*: [0-9:.]*: could not find line 7\n");
}

}  // namespace
