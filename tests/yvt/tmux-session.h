// tmux as the outside oracle of the terminal tests: a private tmux server
// whose detached 80x24 sessions run a byte file (output processing off, C
// locale) and report the screen text and the cursor.
#ifndef YVT_TEST_TMUX_SESSION_H
#define YVT_TEST_TMUX_SESSION_H

#include <glib.h>
#include <glib/gstdio.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "test-support.h"

namespace yvt_test {

struct Screen {
  std::vector<std::string> rows;
  int cursor_x = -1, cursor_y = -1;
};

inline std::string trim(const std::string &s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

inline std::vector<std::string> split_lines(const std::string &s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t nl = s.find('\n', start);
    if (nl == std::string::npos) nl = s.size();
    out.push_back(s.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

// Runs a program; its standard output, or an error text in *error.
inline bool run(const std::vector<std::string> &args, std::string *out, std::string *error) {
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  gchar **envp = g_environ_setenv(g_get_environ(), "LC_ALL", "C", TRUE);
  envp = g_environ_unsetenv(envp, "TMUX");
  gchar *std_out = nullptr, *std_err = nullptr;
  gint status = 0;
  GError *err = nullptr;
  gboolean ok = g_spawn_sync(nullptr, argv.data(), envp, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                             &std_out, &std_err, &status, &err);
  g_strfreev(envp);
  if (ok) ok = g_spawn_check_wait_status(status, &err);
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
    if (started_) run({"tmux", "-S", socket_, "kill-server"}, &out, &error);
    if (dir_) {
      g_remove(conf_.c_str());
      g_remove(socket_.c_str());
      g_rmdir(dir_);
      g_free(dir_);
    }
  }
  TmuxServer(const TmuxServer &) = delete;
  TmuxServer &operator=(const TmuxServer &) = delete;

  // Starts a detached 80x24 session running the shell command.
  bool start(const std::string &command, std::string *error) {
    std::string out;
    if (!run({"tmux", "-S", socket_, "-f", conf_, "new-session", "-d", "-x", "80", "-y", "24",
              command},
             &out, error))
      return false;
    started_ = true;
    return true;
  }
  // The session's screen, trimmed rows, and its cursor.
  Screen capture(std::string *error) {
    Screen s;
    std::string out;
    if (!run({"tmux", "-S", socket_, "capture-pane", "-p"}, &out, error)) return s;
    for (const std::string &l : split_lines(out)) s.rows.push_back(trim(l));
    s.rows.resize(24);
    if (!run({"tmux", "-S", socket_, "display-message", "-p", "#{cursor_x} #{cursor_y}"}, &out,
             error))
      return s;
    sscanf(out.c_str(), "%d %d", &s.cursor_x, &s.cursor_y);
    return s;
  }
  // Types the text as the keys of a keyboard (Return as CR).
  bool type(const std::string &text, std::string *error) {
    std::string out;
    return run({"tmux", "-S", socket_, "send-keys", "-l", text}, &out, error);
  }
  void stop() {
    std::string out, error;
    run({"tmux", "-S", socket_, "kill-session"}, &out, &error);
  }

  // The screen after the session ran cat on the byte file.
  Screen screen_of(const std::string &file, std::string *error) {
    Screen s;
    std::string out;
    std::string command =
        "stty -opost; cat '" + file + "'; printf '\\033]2;yvt-done\\007'; exec sleep 60";
    if (!start(command, error)) return s;
    bool done = false;
    for (int i = 0; i < 200 && !done; i++) {
      if (!run({"tmux", "-S", socket_, "display-message", "-p", "#{pane_title}"}, &out, error))
        return s;
      done = out == "yvt-done\n";
      if (!done) g_usleep(20000);
    }
    if (!done) {
      *error = "tmux did not finish the stream";
      return s;
    }
    s = capture(error);
    stop();
    return s;
  }

  bool usable() const { return dir_ != nullptr; }

 private:
  gchar *dir_ = nullptr;
  std::string socket_, conf_;
  bool started_ = false;
};

inline bool tmux_installed() {
  gchar *tmux = g_find_program_in_path("tmux");
  g_free(tmux);
  return tmux != nullptr;
}

inline int env_int(const char *name, int fallback) {
  const char *v = g_getenv(name);
  return v && *v ? atoi(v) : fallback;
}

}  // namespace yvt_test

#endif
