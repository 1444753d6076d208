// Answers written back to the child: status reports, device attributes
// and mouse reports, read from a real pipe.
#include <gtest/gtest.h>

#include <string>

#include "term-fixture.h"
#include "yvt-subshell.h"

using yvt_test::Term;

namespace {

// Sends queries and mouse events to an 80 by 24 terminal and compares the bytes it writes back
// with literal answers. Capture is switched on before each test, and each read of the replies
// gives just what came since the last one, so cases can share a terminal.
class Replies : public ::testing::Test {
 protected:
  void SetUp() override { t_.capture_replies(); }
  Term t_{80, 24};
};

TEST_F(Replies, RequestsGiveTheirAnswers) {
  struct {
    const char *input;
    std::string answer;
  } cases[] = {
      {"\033[6n", "\033[1;1R"}, {"\033[4;6H\033[6n", "\033[4;6R"},
      {"\033[5n", "\033[0n"},   {"\033[?6n", "\033[1;1R"},
      {"\033[7n", ""},          {"\033[c", "\033[?61c"},
      {"\033[0c", "\033[?61c"}, {"\033[p", "\033[?61c"},
      {"\033[?c", ""},          {"\033c", ""},
  };
  for (const auto &c : cases) {
    // Brings the cursor home: without it the fourth case would still report 4;6 from the second.
    vt_reset_terminal(t_.vt(), 1);
    t_.feed(c.input);
    EXPECT_EQ(t_.replies(), c.answer) << c.input + 1;
  }
}

TEST_F(Replies, CursorReportFromPendingWrapAndFarPosition) {
  t_.feed(std::string(80, 'a') + "\033[6n");
  // A pending wrap leaves the cursor at x 80, one past the last column, and the report adds one.
  EXPECT_EQ(t_.replies(), "\033[1;81R");
  Term big(1000, 1000);
  big.capture_replies();
  big.feed("\033[1000;1000H\033[6n");
  EXPECT_EQ(big.replies(), "\033[1000;1000R");
}

TEST_F(Replies, MouseReportsOnlyWhenAskedFor) {
  EXPECT_EQ(vt_report_button(t_.vt(), 1, 0, 3, 4), 0);
  EXPECT_EQ(t_.replies(), "");
  t_.feed("\033[?1000h");
  // A negative row gives no report, whereas a negative column is clamped to 0, as the last case of
  // MouseReportBytes shows.
  EXPECT_EQ(vt_report_button(t_.vt(), 1, 0, 3, -1), 0);
  EXPECT_EQ(t_.replies(), "");
}

TEST_F(Replies, MouseReportBytes) {
  t_.feed("\033[?1000h");
  // Column and row are sent plus 33, so 3 and 4 become $ and %; 222 gives 255, the largest byte,
  // where larger values stop.
  struct {
    int button, x, y;
    std::string report;
  } cases[] = {
      {1, 0, 0, "\033[M !!"},       {2, 3, 4, "\033[M!$%"},           {3, 0, 0, "\033[M\"!!"},
      {0, 0, 0, "\033[M#!!"},       {4, 0, 0, "\033[M#!!"},           {5, 0, 0, "\033[M !!"},
      {1, 222, 1, "\033[M \xff\""}, {1, 300, 500, "\033[M \xff\xff"}, {1, -5, 0, "\033[M !!"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(vt_report_button(t_.vt(), c.button, 0, c.x, c.y), 1);
    EXPECT_EQ(t_.replies(), c.report) << c.button << " " << c.x << " " << c.y;
  }
}

TEST(RepliesWithoutChild, AreDropped) {
  Term t;
  t.feed("\033[6n\033[c");
  EXPECT_EQ(t.vt()->state, 0);
  EXPECT_EQ(vt_writechild(t.vt(), "x", 1), -1);
}

}  // namespace
