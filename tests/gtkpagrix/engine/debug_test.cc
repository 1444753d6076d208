// Debug levels, the -d and -dfile: switches, and the printers without a
// widget.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <string>
#include <vector>

#include "debug-file.h"
#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "test-support.h"

namespace {

std::vector<int> levels_on() {
  std::vector<int> on;
  for (int i = 0; i <= PAGRIX_MAX_DEBUG_LEVELS; i++)
    if (PAGRIX_DEBUG_LEVELS_DEFINED[i]) on.push_back(i);
  return on;
}

using pagrix_test::DebugFile;
using pagrix_test::read_stream;

// A fresh directory that is removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char *d = g_dir_make_tmp("pagrix-debug-XXXXXX", nullptr);
    path_ = d;
    g_free(d);
  }
  ~TempDir() {
    GDir *dir = g_dir_open(path_.c_str(), 0, nullptr);
    while (const char *name = dir ? g_dir_read_name(dir) : nullptr)
      unlink((path_ + "/" + name).c_str());
    if (dir) g_dir_close(dir);
    rmdir(path_.c_str());
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
};

// Runs body in a forked child whose standard error goes to err_path;
// returns the child's exit status, or -1 when it did not exit.
int run_in_child(const std::string &err_path, const std::function<void()> &body) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    FILE *err = freopen(err_path.c_str(), "w", stderr);
    if (err == nullptr) _exit(98);
    setvbuf(stderr, nullptr, _IONBF, 0);
    body();
    _exit(97);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(DebugLevels, InitDebugSetsOneOrAll) {
  __wzl_initDebug(4);
  EXPECT_EQ(std::vector<int>{4}, levels_on());
  __wzl_initDebug(64);
  EXPECT_EQ(63u, levels_on().size());
  EXPECT_EQ(0, PAGRIX_DEBUG_LEVELS_DEFINED[0]);
  __wzl_initDebug(65);
  EXPECT_TRUE(levels_on().empty());
  __wzl_initDebug(0);
  EXPECT_TRUE(levels_on().empty());
}

TEST(DebugLevels, SelectFromText) {
  struct Row {
    const char *levels_text;
    int result;
    std::vector<int> levels;
  };
  const Row rows[] = {
      {"-d4,8", 1, {4, 8}},
      {"12", 1, {12}},
      {"-d4,x", 0, {4}},
      {"-dword", 0, {}},
      {"-d0", 0, {}},
      {"-d64", 1, {64}},
      {"-d65", 0, {}},
      {"-dPagrix", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const Row &row : rows) {
    __wzl_initDebug(0);
    PAGRIX_DEBUG_LEVELS_DEFINED[64] = 0;
    EXPECT_EQ(row.result, __wzl_selectDebugLevels(row.levels_text)) << row.levels_text;
    EXPECT_EQ(row.levels, levels_on()) << row.levels_text;
  }
  PAGRIX_DEBUG_LEVELS_DEFINED[64] = 0;
  __wzl_initDebug(0);
  EXPECT_EQ(1, __wzl_selectDebugLevels("ALL"));
  EXPECT_EQ(63u, levels_on().size());
  EXPECT_EQ(0, __wzl_selectDebugLevels(nullptr));
  PAGRIX_DEBUG_FULL = 0;
  EXPECT_EQ(1, __wzl_selectDebugLevels("-dfull"));
  EXPECT_EQ(1, PAGRIX_DEBUG_FULL);
  PAGRIX_DEBUG_FULL = 0;
  __wzl_initDebug(0);
}

TEST(DebugLevels, SwitchesAreTakenOutOfTheCommandLine) {
  const char *args[] = {"prog", "-dword", "-d4,8", "-d2", "-d4,x", "other", nullptr};
  std::vector<char *> argv;
  for (const char *a : args) argv.push_back(const_cast<char *>(a));
  int argc = 6;
  __wzl_setDebugLevels(&argc, argv.data());
  ASSERT_EQ(4, argc);
  EXPECT_STREQ("prog", argv[0]);
  EXPECT_STREQ("-dword", argv[1]);
  EXPECT_STREQ("-d4,x", argv[2]);
  EXPECT_STREQ("other", argv[3]);
  EXPECT_EQ(nullptr, argv[4]);
  EXPECT_EQ((std::vector<int>{2, 4, 8}), levels_on());
  __wzl_initDebug(0);
}

// Child process: three -dfile switches in a row.
void choose_three_files(const std::string &dir) {
  if (chdir(dir.c_str()) != 0) _exit(3);
  const char *args[] = {"prog", "-dfile:pid", "-dfile:two.out", "-dfile", nullptr};
  std::vector<char *> argv;
  for (const char *a : args) argv.push_back(const_cast<char *>(a));
  int argc = 4;
  __wzl_setDebugLevels(&argc, argv.data());
  // The last switch has no colon: output reverts to standard output.
  if (argc != 1 || __WZL_DEBUG_FILE != stdout) _exit(4);
  _exit(0);
}

// Child process: chooses the debug file of that name in dir.
void choose_debug_file(const std::string &dir, const char *name) {
  if (chdir(dir.c_str()) != 0) _exit(3);
  std::string sw = std::string("-dfile:") + name;
  char prog[] = "prog";
  char *argv[] = {prog, &sw[0], nullptr};
  int argc = 2;
  __wzl_setDebugLevels(&argc, argv);
}

// Child process: a long warning into a chosen debug file.
void warn_into_file(const std::string &dir) {
  choose_debug_file(dir, "log.out");
  __PagrixWarning(nullptr, "module.c", 12, "SomeCall", "long %s", std::string(5000, 'h').c_str());
  exit(0);  // the exit handler closes the file
}

// The debug file is chosen in a child process, in a scratch directory.
TEST(DebugFile, DfileOpensNamedFilesAndClosesThePrevious) {
  TempDir dir;
  std::string err_path = dir.path() + "/stderr.txt";
  EXPECT_EQ(0, run_in_child(err_path, [&] { choose_three_files(dir.path()); }));
  std::string err = vorla_test::read_file(err_path);
  EXPECT_TRUE(g_regex_match_simple(
      "writing debug output to [0-9]+\\.out\n.*writing debug output to two\\.out\n"
      ".*missing arg to -dfile:, reverting to stdout",
      err.c_str(), G_REGEX_DOTALL, (GRegexMatchFlags)0))
      << err;
  std::string two = vorla_test::read_file(dir.path() + "/two.out");
  EXPECT_EQ(0u, two.find("Pagrix debug output file for process ")) << two;
  EXPECT_NE(std::string::npos, two.find("\nCreated on ")) << two;
  EXPECT_EQ("\n\n", two.substr(two.size() - 2));
  GDir *d = g_dir_open(dir.path().c_str(), 0, nullptr);
  int pid_files = 0;
  while (const char *name = g_dir_read_name(d))
    if (g_str_has_suffix(name, ".out") && strcmp(name, "two.out") != 0 &&
        vorla_test::read_file(dir.path() + "/" + name).find("Pagrix debug output") == 0)
      pid_files++;
  g_dir_close(d);
  EXPECT_EQ(1, pid_files);
}

TEST(DebugFile, WarningGoesToTheChosenFile) {
  TempDir dir;
  EXPECT_EQ(0, run_in_child(dir.path() + "/stderr.txt", [&] { warn_into_file(dir.path()); }));
  std::string log = vorla_test::read_file(dir.path() + "/log.out");
  EXPECT_NE(std::string::npos,
            log.find("long " + std::string(5000, 'h') + "\n    (module.c, SomeCall, line 12)\n"))
      << log.size();
}

// Child process: the debug file is chosen at start, before the first
// widget makes the widget class (whose initialiser sets up the debug
// output), then a warning is printed.
void choose_file_then_make_the_class(const std::string &dir) {
  choose_debug_file(dir, "early.out");
  gtk_type_class(gtk_pagrix_get_type());
  __PagrixWarning(nullptr, "module.c", 7, "Early", "kept %d", 1);
  exit(0);
}

TEST(DebugFile, AFileChosenBeforeTheFirstWidgetStaysChosen) {
  TempDir dir;
  EXPECT_EQ(0, run_in_child(dir.path() + "/stderr.txt",
                            [&] { choose_file_then_make_the_class(dir.path()); }));
  std::string log = vorla_test::read_file(dir.path() + "/early.out");
  EXPECT_NE(std::string::npos, log.find("kept 1\n    (module.c, Early, line 7)\n")) << log;
}

// Child process: chooses a debug file, then runs a program as an
// application would, which writes the files its descriptors name.
void run_program_after_choosing(const std::string &dir) {
  choose_debug_file(dir, "kept.out");
  std::string command = "for f in /proc/$$/fd/*; do readlink \"$f\"; done > '" + dir +
                        "/inherited.txt' 2> /dev/null; exit 0";
  _exit(system(command.c_str()) == 0 ? 0 : 5);
}

// The debug file is the library's alone: a program the application starts
// does not inherit it.
TEST(DebugFile, NoProgramInheritsTheDebugFile) {
  TempDir dir;
  EXPECT_EQ(
      0, run_in_child(dir.path() + "/stderr.txt", [&] { run_program_after_choosing(dir.path()); }));
  std::string inherited = vorla_test::read_file(dir.path() + "/inherited.txt");
  // The listing names its own file, on the program's standard output.
  EXPECT_NE(std::string::npos, inherited.find("/inherited.txt")) << inherited;
  EXPECT_EQ(std::string::npos, inherited.find("kept.out")) << inherited;
}

TEST(Printers, NothingIsWrittenToStandardOutput) {
  FILE *saved = __WZL_DEBUG_FILE;
  fflush(stdout);
  int saved_fd = dup(1);
  FILE *capture = tmpfile();
  dup2(fileno(capture), 1);
  __WZL_DEBUG_FILE = stdout;
  __PagrixWarning(nullptr, "module.c", 1, "f", "dropped %d", 1);
  __PagrixBadParent(nullptr, "module.c", 2, "g");
  __WZL_DEBUG_FILE = nullptr;
  __PagrixWarning(nullptr, "module.c", 1, "f", "no stream at all");
  fflush(stdout);
  dup2(saved_fd, 1);
  close(saved_fd);
  __WZL_DEBUG_FILE = saved;
  EXPECT_EQ("", read_stream(capture));
  fclose(capture);
}

TEST(Printers, BadParentNamesTheCall) {
  DebugFile file;
  __PagrixBadParent(nullptr, "gtk-pagrix.c", 40, "PagrixTextGetString");
  EXPECT_EQ(
      "NULL parent passed to PagrixTextGetString.\n    (gtk-pagrix.c, PagrixTextGetString, "
      "line 40)\n",
      file.text());
}

TEST(Printers, ErrorAndAllocErrorEndWithStatusOne) {
  TempDir dir;
  std::string path = dir.path() + "/err.out";
  EXPECT_EQ(1, run_in_child(dir.path() + "/stderr.txt", [&] {
              __WZL_DEBUG_FILE = fopen(path.c_str(), "w");
              __PagrixError(nullptr, "format.c", 7, "Format", "broken %s", "table");
            }));
  std::string err = vorla_test::read_file(path);
  EXPECT_EQ(0u, err.find("broken table\n    (format.c, Format, line 7)\n    ")) << err;
  EXPECT_GT(err.size(), strlen("broken table\n    (format.c, Format, line 7)\n    "));
  std::string alloc_path = dir.path() + "/alloc.out";
  EXPECT_EQ(1, run_in_child(dir.path() + "/stderr.txt", [&] {
              __WZL_DEBUG_FILE = fopen(alloc_path.c_str(), "w");
              _PagrixAllocError(nullptr, "images.c", "LoadImage", "malloc", 12);
            }));
  EXPECT_EQ("cannot continue: malloc failed for 12 bytes.\n    (images.c, LoadImage)\n",
            vorla_test::read_file(alloc_path));
}

}  // namespace
