// Interning the hint atoms needs GDK's display: without one the call fails
// its check instead of touching X.

#include <gtest/gtest.h>

#include "test-support.h"
#include "vorla-winhints.h"

namespace {

TEST(WinHintsInit, RefusesToRunWithoutADisplay) {
  vorla_test::LogCapture log;
  vorla_win_hints_init();
  ASSERT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 1u);
  EXPECT_EQ(log.records()[0].domain, "VorlaUI");
  EXPECT_TRUE(log.contains("(vorla_win_hints_init): assertion `GDK_DISPLAY()' failed."));
}

}  // namespace
