// A scratch "xdg-open" first on PATH, for tests of whatever shows URLs
// with the desktop's viewer: it writes its arguments, one per line, to a
// file that the test reads, the DISPLAY it ran with to another, and the
// signal state it began with to a third.
#ifndef VORLA_FAKE_VIEWER_H
#define VORLA_FAKE_VIEWER_H

#include <glib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "child-signals-test.h"
#include "test-support.h"

namespace vorla_test {

class FakeViewer {
 public:
  explicit FakeViewer(const ScratchHome &home)
      : bin_(home.path() + "/bin"), out_(home.path() + "/shown"), old_path_(getenv("PATH")) {
    mkdir(bin_.c_str(), 0755);
    std::string script = bin_ + "/xdg-open";
    write_file(script, "#!/bin/sh\n" + std::string(print_own_signal_state()) + " > \"" + out_ +
                           ".signals\"\nprintf '%s' \"$DISPLAY\" > \"" + out_ +
                           ".display\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                           out_ + ".tmp\"\nmv \"" + out_ + ".tmp\" \"" + out_ + "\"\n");
    chmod(script.c_str(), 0755);
    setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
  }
  ~FakeViewer() { setenv("PATH", old_path_.c_str(), 1); }
  FakeViewer(const FakeViewer &) = delete;
  FakeViewer &operator=(const FakeViewer &) = delete;
  // What the viewer was given, once it has run (empty after the wait).
  std::string shown(int wait_ms = 5000) const {
    for (int i = 0; i < wait_ms / 10 && !g_file_test(out_.c_str(), G_FILE_TEST_EXISTS); ++i)
      g_usleep(10000);
    return read_file(out_);
  }
  // The DISPLAY the viewer ran with, once it has run.
  std::string display(int wait_ms = 5000) const {
    shown(wait_ms);
    return read_file(out_ + ".display");
  }
  // The viewer's "SigBlk" and "SigIgn" lines, once it has run.
  std::string signals(int wait_ms = 5000) const {
    shown(wait_ms);
    return read_file(out_ + ".signals");
  }

 private:
  std::string bin_, out_, old_path_;
};

}  // namespace vorla_test

#endif
