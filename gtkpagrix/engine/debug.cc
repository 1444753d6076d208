// Debug levels, the debug output stream and the command-line switches that
// choose them.

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "pagrix-debug.h"

#include "vorla-guard.h"

FILE *__WZL_DEBUG_FILE = NULL;
int DEBUG_DISABLE_WARNINGS = 0;
int PAGRIX_DEBUG_FULL = 0;
int PAGRIX_DEBUG_LEVELS_DEFINED[PAGRIX_MAX_DEBUG_LEVELS + 1];

namespace {

// The debug file chosen with -dfile:, closed when the process exits.
FILE *debug_file = NULL;
bool exit_handler_registered = false;

void close_debug_file() {
  if (debug_file) {
    if (__WZL_DEBUG_FILE == debug_file) __WZL_DEBUG_FILE = stdout;
    fclose(debug_file);
    debug_file = NULL;
  }
}

void clear_levels() {
  for (int i = 0; i < PAGRIX_MAX_DEBUG_LEVELS; i++) PAGRIX_DEBUG_LEVELS_DEFINED[i] = 0;
}

void set_levels(int from, int to) {
  for (int i = from; i <= to; i++) PAGRIX_DEBUG_LEVELS_DEFINED[i] = 1;
}

void open_debug_file(const char *arg) {
  close_debug_file();
  __WZL_DEBUG_FILE = stdout;
  const char *colon = strchr(arg, ':');
  if (colon == NULL) {
    fprintf(stderr, "__wzl_setDebugLevels: missing arg to -dfile:, reverting to stdout\n");
    return;
  }
  std::string name = colon + 1;
  if (name == "pid")
    name = std::to_string((int)getpid()) + ".out";
  else if (name.size() > 127)
    name.resize(127);
  // Close-on-exec: the file is the library's, and no program that the
  // application starts is to write into it or hold it open.
  FILE *f = fopen(name.c_str(), "we");
  if (f == NULL) {
    fprintf(
        stderr,
        "__wzl_setDebugLevels: failed to open output file %s (errno = %i), reverting to stdout\n",
        name.c_str(), errno);
    return;
  }
  debug_file = f;
  __WZL_DEBUG_FILE = f;
  fprintf(stderr, "__wzl_setDebugLevels: writing debug output to %s\n", name.c_str());
  time_t now = time(NULL);
  fprintf(f, "Pagrix debug output file for process %i\n", (int)getpid());
  fprintf(f, "Created on %s\n\n", ctime(&now));
  fflush(f);
  if (!exit_handler_registered) {
    atexit(close_debug_file);
    exit_handler_registered = true;
  }
}

}  // namespace

void __wzl_fprintf(const char *fmt, ...) {
  // No stream is chosen before the widget class is initialised.
  if (__WZL_DEBUG_FILE == NULL) return;
  va_list args;
  va_start(args, fmt);
  vfprintf(__WZL_DEBUG_FILE, fmt, args);
  va_end(args);
  fflush(__WZL_DEBUG_FILE);
}

void __wzl_initDebug(int level) {
  clear_levels();
  if (level >= 1 && level < PAGRIX_MAX_DEBUG_LEVELS)
    PAGRIX_DEBUG_LEVELS_DEFINED[level] = 1;
  else if (level == PAGRIX_MAX_DEBUG_LEVELS)
    set_levels(1, PAGRIX_MAX_DEBUG_LEVELS - 1);
}

int __wzl_selectDebugLevels(const char *levels) try {
  if (levels == NULL) return 0;
  if (strncmp(levels, "-d", 2) == 0) levels += 2;
  std::string text = levels;
  if (g_ascii_strcasecmp(text.c_str(), "all") == 0) {
    fprintf(stderr, "All debug levels enabled\n");
    set_levels(1, PAGRIX_MAX_DEBUG_LEVELS - 1);
    return 1;
  }
  if (g_ascii_strcasecmp(text.c_str(), "full") == 0) {
    fprintf(stderr, "Full debug output enabled\n");
    PAGRIX_DEBUG_FULL = 1;
    return 1;
  }
  if (g_ascii_strcasecmp(text.c_str(), "pagrix") == 0) {
    fprintf(stderr, "All debug levels for Pagrix enabled\n");
    set_levels(1, 16);
    return 1;
  }
  int understood = 0;
  size_t pos = 0;
  for (;;) {
    size_t comma = text.find(',', pos);
    std::string piece =
        text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    // A piece is read like atoi, with the value kept in range.
    long level = strtol(piece.c_str(), NULL, 10);
    if (level >= 1 && level <= PAGRIX_MAX_DEBUG_LEVELS) {
      fprintf(stderr, "__wzl_selectDebugLevels: selecting level %i\n", (int)level);
      PAGRIX_DEBUG_LEVELS_DEFINED[level] = 1;
      understood = 1;
    } else {
      understood = 0;
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return understood;
} catch (...) {
  return vorla::caught(__func__, 0);
}

void __wzl_setDebugLevels(int *argc, char **argv) try {
  clear_levels();
  if (argc == NULL || argv == NULL) return;
  int i = 1;
  while (i < *argc) {
    const char *arg = argv[i];
    bool remove = false;
    if (arg && strncmp(arg, "-d", 2) == 0) {
      if (strncmp(arg, "-dfile", 6) == 0) {
        open_debug_file(arg);
        remove = true;
      } else {
        remove = __wzl_selectDebugLevels(arg) != 0;
      }
    }
    if (!remove) {
      i++;
      continue;
    }
    // Shift the later arguments and the terminating NULL down by one; the
    // argument that moves into this place is examined next.
    for (int j = i; j < *argc; j++) argv[j] = argv[j + 1];
    (*argc)--;
  }
} catch (...) {
  vorla::caught(__func__);
}
