// Points the library's debug output at a temporary file while it lives, so
// a test can read what the printers wrote.
#ifndef PAGRIX_TEST_DEBUG_FILE_H
#define PAGRIX_TEST_DEBUG_FILE_H

#include <stdio.h>

#include <string>

#include "pagrix-debug.h"

namespace pagrix_test {

// Everything written to the stream so far.
inline std::string read_stream(FILE *f) {
  fflush(f);
  rewind(f);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return out;
}

class DebugFile {
 public:
  DebugFile() : saved_(__WZL_DEBUG_FILE), file_(tmpfile()) { __WZL_DEBUG_FILE = file_; }
  ~DebugFile() {
    __WZL_DEBUG_FILE = saved_;
    fclose(file_);
  }
  DebugFile(const DebugFile &) = delete;
  DebugFile &operator=(const DebugFile &) = delete;
  std::string text() { return read_stream(file_); }

 private:
  FILE *saved_;
  FILE *file_;
};

}  // namespace pagrix_test

#endif
