// The outside comparison: random streams over the common subset go to the
// byte-feeding tool and to tmux (a detached 80x24 session, output
// processing off, C locale); screen text and cursor must agree. The
// intended differences are written out in stream-gen.h. A fixed seed set
// runs here; for longer runs YVT_COMPARE_SEEDS=n runs n seeds starting at
// YVT_COMPARE_FIRST, of YVT_COMPARE_OPS steps each.
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "stream-gen.h"
#include "tmux-session.h"

namespace {

using yvt_test::env_int;
using yvt_test::run;
using yvt_test::Screen;
using yvt_test::split_lines;
using yvt_test::TmuxServer;
using yvt_test::trim;

// Our side: the byte-feeding tool, with the line-drawing glyphs (cells
// 1-31) written back as the letters that chose them, as tmux shows them.
Screen ours(const std::string &file, std::string *error) {
  Screen s;
  std::string out;
  if (!run({VORLA_BINARY_DIR "/tests/yvt/yvt-feed", file}, &out, error)) return s;
  std::vector<std::string> lines = split_lines(out);
  for (size_t i = 0; i + 1 < lines.size() && i < 24; i++) {
    std::string row, &in = lines[i];
    for (size_t p = 0; p < in.size(); p++) {
      if (in[p] == '\\' && p + 1 < in.size() && in[p + 1] == '\\') {
        row += '\\';
        p++;
      } else if (in[p] == '\\' && p + 3 < in.size() && in[p + 1] == 'x') {
        int b = static_cast<int>(strtol(in.substr(p + 2, 2).c_str(), nullptr, 16));
        row += static_cast<char>(b >= 1 && b <= 31 ? b + 95 : b);
        p += 3;
      } else {
        row += in[p];
      }
    }
    s.rows.push_back(trim(row));
  }
  if (lines.size() > 24) sscanf(lines[24].c_str(), "cursor %d %d", &s.cursor_x, &s.cursor_y);
  return s;
}

TEST(OutsideComparison, ScreensAgreeWithTmux) {
  if (!yvt_test::tmux_installed()) GTEST_SKIP() << "tmux is not installed";

  TmuxServer server;
  ASSERT_TRUE(server.usable());
  gchar *dir = g_dir_make_tmp("yvt-compare-XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  std::string ours_file = std::string(dir) + "/ours", theirs_file = std::string(dir) + "/theirs";

  int first = env_int("YVT_COMPARE_FIRST", 1);
  int seeds = env_int("YVT_COMPARE_SEEDS", 30);
  int ops = env_int("YVT_COMPARE_OPS", 400);
  for (int seed = first; seed < first + seeds; seed++) {
    yvt_test::ComparableStream stream =
        yvt_test::StreamGen(static_cast<uint32_t>(seed)).comparable(ops);
    vorla_test::write_file(ours_file, stream.ours);
    vorla_test::write_file(theirs_file, stream.theirs);
    std::string error;
    Screen a = ours(ours_file, &error);
    ASSERT_EQ(error, "") << "seed " << seed;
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
