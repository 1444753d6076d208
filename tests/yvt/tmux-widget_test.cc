// The outside comparison through the widget: the streams of the core's
// comparison with tmux (tmux_compare_test.cc, intended differences in
// stream-gen.h), written by cat on a real pty into a YvtTerm, whose
// screen and cursor must agree with tmux's. YVT_COMPARE_SEEDS and
// YVT_COMPARE_FIRST choose the seeds as there.
#include "widget-fixture.h"
#include "x-test.h"

#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "stream-gen.h"
#include "tmux-session.h"

namespace {

using yvt_test::Screen;

Screen widget_screen(yvt_test::TermWindow &w) {
  Screen s;
  for (int r = 0; r < w.vt()->height; r++) s.rows.push_back(w.tmux_row(r));
  s.cursor_x = w.vt()->cursor_x;
  s.cursor_y = w.vt()->cursor_y;
  return s;
}

TEST(OutsideComparisonThroughTheWidget, ScreensAgreeWithTmux) {
  if (!yvt_test::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  yvt_test::TmuxServer server;
  ASSERT_TRUE(server.usable());
  gchar *dir = g_dir_make_tmp("yvt-compare-XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  std::string ours_file = std::string(dir) + "/ours", theirs_file = std::string(dir) + "/theirs";

  int first = yvt_test::env_int("YVT_COMPARE_FIRST", 1);
  int seeds = yvt_test::env_int("YVT_COMPARE_SEEDS", 10);
  int ops = yvt_test::env_int("YVT_COMPARE_OPS", 400);
  for (int seed = first; seed < first + seeds; seed++) {
    yvt_test::ComparableStream stream =
        yvt_test::StreamGen(static_cast<uint32_t>(seed)).comparable(ops);
    vorla_test::write_file(ours_file, stream.ours);
    vorla_test::write_file(theirs_file, stream.theirs);

    yvt_test::TermWindow w;
    ASSERT_EQ(w.vt()->width, 80);
    ASSERT_EQ(w.vt()->height, 24);
    ASSERT_GT(w.run("stty -opost; cat '" + ours_file + "'"), 0);
    ASSERT_TRUE(w.wait_for_death()) << "seed " << seed;
    Screen a = widget_screen(w);

    std::string error;
    Screen b = server.screen_of(theirs_file, &error);
    ASSERT_EQ(error, "") << "seed " << seed;
    EXPECT_EQ(a.rows, b.rows) << "seed " << seed;
    EXPECT_EQ(a.cursor_x, b.cursor_x) << "seed " << seed;
    EXPECT_EQ(a.cursor_y, b.cursor_y) << "seed " << seed;
    if (HasFailure()) break;
  }
  g_remove(ours_file.c_str());
  g_remove(theirs_file.c_str());
  g_rmdir(dir);
  g_free(dir);
}

}  // namespace
