// A peer that acts as a window manager taking a toplevel into a frame of
// its own and giving it back to the root window, over and over, with the
// window always at the same place on the screen, while the test reads
// that place as often as it can. No answer may be a place the window never
// stood at, such as its corner inside the frame read as one on the screen.
#ifndef VORLA_TEST_X_REFRAME_H
#define VORLA_TEST_X_REFRAME_H

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// After the test framework, whose names Xlib's macros would take.
#include <X11/Xlib.h>

namespace vorla_test {

struct ReframeReads {
  bool peer_ok = false;  // the peer ran all its rounds and ended well
  int reads = 0;
  int wrong = 0;
  int last_x = 0, last_y = 0;  // the last wrong answer
};

// Calls read while a peer on display moves window, which stands at x, y on
// the screen, into a frame at that place and back rounds times; read
// stores what the code under test answers for the window's place. The
// peer is ended after 30 seconds at most and always waited for.
inline ReframeReads read_while_reframing(const std::string &display, unsigned long window, int x,
                                         int y, const std::function<void(int *, int *)> &read,
                                         int rounds = 1500) {
  ReframeReads result;
  pid_t peer = fork();
  if (peer == 0) {
    Display *dpy = XOpenDisplay(display.c_str());
    if (!dpy) _exit(2);
    Window root = DefaultRootWindow(dpy);
    Window frame = XCreateSimpleWindow(dpy, root, x, y, 80, 40, 0, 0, 0);
    XMapWindow(dpy, frame);
    // Should this peer go, the window stays rather than going with the frame.
    XAddToSaveSet(dpy, window);
    for (int i = 0; i < rounds; ++i) {
      XReparentWindow(dpy, window, frame, 0, 0);
      XSync(dpy, False);
      XReparentWindow(dpy, window, root, x, y);
      XSync(dpy, False);
    }
    XDestroyWindow(dpy, frame);
    XCloseDisplay(dpy);
    _exit(0);
  }
  if (peer < 0) return result;
  int status = 0;
  const gint64 end = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  while (waitpid(peer, &status, WNOHANG) == 0) {
    if (g_get_monotonic_time() > end) {
      kill(peer, SIGKILL);
      waitpid(peer, &status, 0);
      break;
    }
    int rx = 0, ry = 0;
    read(&rx, &ry);
    // Code that holds the server still while it reads leaves the peer a
    // moment to run between reads, on a server other tests share.
    g_usleep(100);
    ++result.reads;
    if (rx != x || ry != y) {
      ++result.wrong;
      result.last_x = rx;
      result.last_y = ry;
    }
  }
  result.peer_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

}  // namespace vorla_test

#endif
