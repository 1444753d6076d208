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
#include "test-support.h"

namespace {

struct Screen {
  std::vector<std::string> rows;
  int cursor_x = -1, cursor_y = -1;
};

std::string trim(const std::string &s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

std::vector<std::string> split_lines(const std::string &s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t nl = s.find('\n', start);
    if (nl == std::string::npos)
      nl = s.size();
    out.push_back(s.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

// Runs a program; its standard output, or an error text in *error.
bool run(const std::vector<std::string> &args, std::string *out, std::string *error) {
  std::vector<char *> argv;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  gchar **envp = g_environ_setenv(g_get_environ(), "LC_ALL", "C", TRUE);
  envp = g_environ_unsetenv(envp, "TMUX");
  gchar *std_out = nullptr, *std_err = nullptr;
  gint status = 0;
  GError *err = nullptr;
  gboolean ok = g_spawn_sync(nullptr, argv.data(), envp, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &std_out, &std_err,
                             &status, &err);
  g_strfreev(envp);
  if (ok)
    ok = g_spawn_check_wait_status(status, &err);
  if (!ok) {
    *error = args[0] + ": " + (err ? err->message : "failed") + " " + (std_err ? std_err : "");
    g_clear_error(&err);
  } else {
    *out = std_out ? std_out : "";
  }
  g_free(std_out);
  g_free(std_err);
  return ok;
}

// Our side: the byte-feeding tool, with the line-drawing glyphs (cells
// 1-31) written back as the letters that chose them, as tmux shows them.
Screen ours(const std::string &file, std::string *error) {
  Screen s;
  std::string out;
  if (!run({VORLA_BINARY_DIR "/tests/yvt/yvt-feed", file}, &out, error))
    return s;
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
  if (lines.size() > 24)
    sscanf(lines[24].c_str(), "cursor %d %d", &s.cursor_x, &s.cursor_y);
  return s;
}

class TmuxServer {
 public:
  TmuxServer() {
    dir_ = g_dir_make_tmp("yvt-tmux-XXXXXX", nullptr);
    if (dir_) {
      socket_ = std::string(dir_) + "/socket";
      conf_ = std::string(dir_) + "/tmux.conf";
      vorla_test::write_file(conf_, "set -g status off\nset -g remain-on-exit on\n");
    }
  }
  ~TmuxServer() {
    std::string out, error;
    if (started_)
      run({"tmux", "-S", socket_, "kill-server"}, &out, &error);
    if (dir_) {
      g_remove(conf_.c_str());
      g_remove(socket_.c_str());
      g_rmdir(dir_);
      g_free(dir_);
    }
  }
  TmuxServer(const TmuxServer &) = delete;
  TmuxServer &operator=(const TmuxServer &) = delete;

  Screen screen_of(const std::string &file, std::string *error) {
    Screen s;
    std::string out;
    std::string command = "stty -opost; cat '" + file + "'; printf '\\033]2;yvt-done\\007'; exec sleep 60";
    if (!run({"tmux", "-S", socket_, "-f", conf_, "new-session", "-d", "-x", "80", "-y", "24", command}, &out, error))
      return s;
    started_ = true;
    bool done = false;
    for (int i = 0; i < 200 && !done; i++) {
      if (!run({"tmux", "-S", socket_, "display-message", "-p", "#{pane_title}"}, &out, error))
        return s;
      done = out == "yvt-done\n";
      if (!done)
        g_usleep(20000);
    }
    if (!done) {
      *error = "tmux did not finish the stream";
      return s;
    }
    if (!run({"tmux", "-S", socket_, "capture-pane", "-p"}, &out, error))
      return s;
    for (const std::string &l : split_lines(out))
      s.rows.push_back(trim(l));
    s.rows.resize(24);
    if (!run({"tmux", "-S", socket_, "display-message", "-p", "#{cursor_x} #{cursor_y}"}, &out, error))
      return s;
    sscanf(out.c_str(), "%d %d", &s.cursor_x, &s.cursor_y);
    run({"tmux", "-S", socket_, "kill-session"}, &out, error);
    return s;
  }

  bool usable() const { return dir_ != nullptr; }

 private:
  gchar *dir_ = nullptr;
  std::string socket_, conf_;
  bool started_ = false;
};

int env_int(const char *name, int fallback) {
  const char *v = g_getenv(name);
  return v && *v ? atoi(v) : fallback;
}

TEST(OutsideComparison, ScreensAgreeWithTmux) {
  gchar *tmux = g_find_program_in_path("tmux");
  if (tmux == nullptr)
    GTEST_SKIP() << "tmux is not installed";
  g_free(tmux);

  TmuxServer server;
  ASSERT_TRUE(server.usable());
  gchar *dir = g_dir_make_tmp("yvt-compare-XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  std::string ours_file = std::string(dir) + "/ours", theirs_file = std::string(dir) + "/theirs";

  int first = env_int("YVT_COMPARE_FIRST", 1);
  int seeds = env_int("YVT_COMPARE_SEEDS", 30);
  int ops = env_int("YVT_COMPARE_OPS", 400);
  for (int seed = first; seed < first + seeds; seed++) {
    yvt_test::ComparableStream stream = yvt_test::StreamGen(static_cast<uint32_t>(seed)).comparable(ops);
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
    if (HasFailure())
      break;
  }
  g_remove(ours_file.c_str());
  g_remove(theirs_file.c_str());
  g_rmdir(dir);
  g_free(dir);
}

}  // namespace
