// A private X server with a connection of the test's own, for tests of
// programs that run as other processes on it. X errors on the test's
// connection are ignored: the windows of the processes under test may go
// at any moment.
#ifndef VORLA_TEST_PEER_DISPLAY_H
#define VORLA_TEST_PEER_DISPLAY_H

#include <X11/Xlib.h>

#include <string>

#include "orb-peers.h"

namespace vorla_test {

class PeerDisplay {
 public:
  // The screen is large enough for the programs' main windows.
  PeerDisplay() : server_("1024x768x24") {
    if (server_.name().empty()) return;
    display_ = XOpenDisplay(server_.name().c_str());
    if (display_) XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  }
  ~PeerDisplay() {
    if (display_) XCloseDisplay(display_);
  }
  PeerDisplay(const PeerDisplay &) = delete;
  PeerDisplay &operator=(const PeerDisplay &) = delete;

  // False when the server did not start or could not be opened.
  bool ok() const { return display_ != nullptr; }
  Display *display() const { return display_; }
  // ":N", for the DISPLAY of the processes under test.
  const std::string &name() const { return server_.name(); }
  Window root() const { return DefaultRootWindow(display_); }

 private:
  XServer server_;
  Display *display_ = nullptr;
};

}  // namespace vorla_test

#endif
