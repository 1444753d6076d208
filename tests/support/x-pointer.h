// For tests that move the pointer or grab it. Including this header puts
// the test program on the test X server kept for such tests
// (VORLA_POINTER_DISPLAY), where no other test's windows come and go, and
// the test runner runs such programs one at a time (they share the pointer).
#ifndef VORLA_X_POINTER_H
#define VORLA_X_POINTER_H

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <stdlib.h>

#include "x-test.h"

namespace vorla_test {

// Runs before main, so GTK opens the pointer display.
inline const bool pointer_display_selected = [] {
  const char *d = getenv("VORLA_POINTER_DISPLAY");
  if (d && *d) setenv("DISPLAY", d, 1);
  return true;
}();

// The XTEST extension makes the server move the pointer and press buttons
// as a user would: events reach the grab holder, and motion hints and the
// pointer position are real.
class XTest {
 public:
  void move(int x, int y) {
    XTestFakeMotionEvent(display(), -1, x, y, 0);
    settle();
  }
  void button(unsigned b, bool press) {
    XTestFakeButtonEvent(display(), b, press, 0);
    settle();
  }
  // Presses and releases a key, as the keyboard would.
  void key(KeySym keysym) {
    KeyCode code = XKeysymToKeycode(display(), keysym);
    XTestFakeKeyEvent(display(), code, True, 0);
    XTestFakeKeyEvent(display(), code, False, 0);
    settle();
  }
  // Types text made of characters that need no modifier (lower-case
  // letters, digits, space), one key at a time.
  void type(const char *text) {
    for (const char *c = text; *c; ++c) key(*c == ' ' ? XK_space : KeySym(*c));
  }
  // Press at one point, move in steps to another, release.
  void drag(int x0, int y0, int x1, int y1, int steps = 6) {
    move(x0, y0);
    button(1, true);
    for (int i = 1; i <= steps; ++i) move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    button(1, false);
  }

 private:
  static Display *display() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      gdk_display_sync(gdk_display_get_default());
      process_events();
    }
  }
};

}  // namespace vorla_test

#endif
