// The main of every test program, and the shared helpers.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

extern char **environ;

#include "test-support.h"

namespace vorla_test {
namespace {

LogCapture *current_capture = nullptr;

bool own_domain(const char *domain) {
  return domain == nullptr || strcmp(domain, "Vorla") == 0 || strcmp(domain, "VorlaUI") == 0;
}

void log_handler(const char *domain, GLogLevelFlags level, const char *message, gpointer) {
  if (current_capture) {
    current_capture->add(LogRecord{domain ? domain : "", level, message});
    return;
  }
  g_log_default_handler(domain, level, message, nullptr);
  if (own_domain(domain) && (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)))
    ADD_FAILURE() << "unexpected log message: " << (domain ? domain : "") << ": " << message;
}

void remove_tree(const std::string &path) {
  GDir *dir = g_dir_open(path.c_str(), 0, nullptr);
  if (dir) {
    while (const char *name = g_dir_read_name(dir)) {
      std::string child = path + "/" + name;
      if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR) &&
          !g_file_test(child.c_str(), G_FILE_TEST_IS_SYMLINK)) {
        chmod(child.c_str(), 0700);
        remove_tree(child);
      } else {
        unlink(child.c_str());
      }
    }
    g_dir_close(dir);
  }
  rmdir(path.c_str());
}

}  // namespace

ScratchHome::ScratchHome() {
  const char *old = getenv("HOME");
  had_home_ = old != nullptr;
  if (old) old_home_ = old;
  // A death test's child runs the test again in a process of its own,
  // which dies without running destructors: its home is made inside the
  // parent's (HOME names it there), which the parent removes with its own.
  // A test may have emptied or moved HOME before the child starts: the
  // child's home then goes inside the parent program's first one, which
  // kRootVariable names.
  static const char *const kRootVariable = "VORLA_TEST_HOME_ROOT";
  const char *root = getenv(kRootVariable);
  std::string tmpl = "/tmp/vorla-test-home-XXXXXX";
  if (!GTEST_FLAG_GET(internal_run_death_test).empty()) {
    if (old && strncmp(old, "/tmp/vorla-test-home-", strlen("/tmp/vorla-test-home-")) == 0)
      tmpl = std::string(old) + "/death-test-home-XXXXXX";
    else if (root && *root)
      tmpl = std::string(root) + "/death-test-home-XXXXXX";
  }
  char *dir = mkdtemp(&tmpl[0]);
  if (!dir) abort();
  path_ = dir;
  if (!root || !*root) {
    setenv(kRootVariable, path_.c_str(), 1);
    names_root_ = true;
  }
  setenv("HOME", path_.c_str(), 1);
}

ScratchHome::~ScratchHome() {
  if (names_root_) unsetenv("VORLA_TEST_HOME_ROOT");
  remove_tree(path_);
  if (had_home_)
    setenv("HOME", old_home_.c_str(), 1);
  else
    unsetenv("HOME");
}

LogCapture::LogCapture() : previous_(current_capture) { current_capture = this; }
LogCapture::~LogCapture() { current_capture = previous_; }

bool LogCapture::contains(const std::string &text) const {
  for (auto &r : records_)
    if (r.message.find(text) != std::string::npos) return true;
  return false;
}

size_t LogCapture::count(GLogLevelFlags level) const {
  size_t n = 0;
  for (auto &r : records_)
    if (r.level & level) ++n;
  return n;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string &path, const std::string &contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

std::vector<std::string> environment_with(const std::vector<std::string> &changes) {
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e) {
    std::string kv = *e, name = kv.substr(0, kv.find('='));
    bool changed = false;
    for (const auto &c : changes)
      if (c.substr(0, c.find('=')) == name) changed = true;
    if (!changed) env.push_back(kv);
  }
  for (const auto &c : changes)
    if (c.find('=') != std::string::npos) env.push_back(c);
  return env;
}

void install_log_handler() { g_log_set_default_handler(log_handler, nullptr); }

}  // namespace vorla_test

// Every test program reads the project's leak suppressions (the one-time
// allocations of GTK and the libraries below it), however it is started.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_options() {
  return "suppressions=" VORLA_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}

#ifndef VORLA_TEST_CUSTOM_MAIN
int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  vorla_test::install_log_handler();
  return RUN_ALL_TESTS();
}
#endif
