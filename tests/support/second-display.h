// A second X display beside the test's own: a private server with two
// screens (the second of another depth), opened with GDK while the shared
// test server stays GDK's default display and the program's DISPLAY. A
// widget put there shows the code that takes the default display or
// screen where the widget's own is meant. XErrors counts the X errors of
// all displays meanwhile, instead of letting GDK end the program.
#ifndef VORLA_SECOND_DISPLAY_H
#define VORLA_SECOND_DISPLAY_H

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <string>

#include "private-x-server.h"
#include "x-test.h"

namespace vorla_test {

inline GdkDisplay *second_display() {
  GdkDisplay *own = gdk_display_get_default();
  std::string name = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  XServerKind kind;
  kind.second_depth = 16;
  GdkDisplay *display = PrivateXServers::get().use(kind);
  if (own) gdk_display_manager_set_default_display(gdk_display_manager_get(), own);
  if (!name.empty()) setenv("DISPLAY", name.c_str(), 1);
  return display;
}

// Screen 1 of the second display: neither the default display nor the
// default screen of its own.
inline GdkScreen *second_display_screen() { return gdk_display_get_screen(second_display(), 1); }

// A toplevel on the screen, its own colours the screen's system ones.
inline GtkWidget *window_on(GdkScreen *screen, int width = 200, int height = 120) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_screen(GTK_WINDOW(window), screen);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  return window;
}

// A widget test fixture whose window goes on screen 1 of the second
// display: the fixture asks window_screen() for the screen of its window.
template <class Fixture>
class OnSecondDisplay : public Fixture {
 protected:
  GdkScreen *window_screen() override { return second_display_screen(); }
};

// Whether another client of the display can take the pointer: not while
// this program holds a grab of it there. A connection of its own asks the
// display's server.
inline bool pointer_free(GdkDisplay *display) {
  Display *other = XOpenDisplay(gdk_display_get_name(display));
  if (!other) return false;
  int result = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                            GrabModeAsync, None, None, CurrentTime);
  XUngrabPointer(other, CurrentTime);
  XCloseDisplay(other);
  return result == GrabSuccess;
}

class XErrors {
 public:
  XErrors() {
    previous_ = XSetErrorHandler(&XErrors::handle);
    count() = 0;
  }
  ~XErrors() { XSetErrorHandler(previous_); }
  XErrors(const XErrors &) = delete;
  XErrors &operator=(const XErrors &) = delete;

  // The errors so far, once the display's answers are in.
  int seen(GdkDisplay *display) const {
    XSync(GDK_DISPLAY_XDISPLAY(display), False);
    return count();
  }

 private:
  static int &count() {
    static int errors = 0;
    return errors;
  }
  static int handle(Display *, XErrorEvent *) {
    ++count();
    return 0;
  }
  XErrorHandler previous_;
};

// The pointer of a screen's display, moved and pressed by that display's
// server (a warp, XTEST) as a user there would: events reach the grab
// holder, and the pointer's place is real.
class PointerOn {
 public:
  explicit PointerOn(GdkScreen *screen) : screen_(screen) {}
  void move(int x, int y) {
    // XTEST's motion stays on the pointer's screen here: a warp takes it
    // to any screen, with the same motion events.
    XWarpPointer(xdisplay(), None, GDK_WINDOW_XID(gdk_screen_get_root_window(screen_)), 0, 0, 0, 0,
                 x, y);
    settle();
  }
  void button(unsigned b, bool press) {
    XTestFakeButtonEvent(xdisplay(), b, press, 0);
    settle();
  }
  // Press at one point, move in steps to another, release.
  void drag(int x0, int y0, int x1, int y1, int steps = 6) {
    drag_with(*this, x0, y0, x1, y1, steps);
  }

 private:
  Display *xdisplay() const { return GDK_SCREEN_XDISPLAY(screen_); }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      gdk_display_sync(gdk_screen_get_display(screen_));
      process_events();
    }
  }
  GdkScreen *screen_;
};

}  // namespace vorla_test

#endif
