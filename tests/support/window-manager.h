// A real window manager (twm) on an X server of a test's own, which frames
// each window with a title bar. It places windows where they ask to be, or
// anywhere, without the user placing them by hand, and draws frames
// without a border: this manager would put the inside of a border where a
// window asks to be, and its frame's outer corner elsewhere. It runs until
// the object goes.
#ifndef VORLA_WINDOW_MANAGER_H
#define VORLA_WINDOW_MANAGER_H

#include <glib.h>

#include <fstream>
#include <string>

#include "orb-peers.h"

// After the test framework, whose names Xlib's macros would take.
#include <X11/Xlib.h>

namespace vorla_test {

class WindowManager {
 public:
  explicit WindowManager(const std::string &display) {
    std::ofstream(home_.path() + "/.twmrc")
        << "RandomPlacement\nUsePPosition \"on\"\nBorderWidth 0\n";
    wm_ = new Child({"twm"}, {"DISPLAY=" + display, "HOME=" + home_.path()});
    runs_ = holds_root(display);
  }
  ~WindowManager() { delete wm_; }
  WindowManager(const WindowManager &) = delete;
  WindowManager &operator=(const WindowManager &) = delete;

  // True once the manager holds the server's root window.
  bool runs() const { return runs_; }
  std::string log() const { return wm_->stderr_text(); }

  // True when the server shows the window inside a frame of the manager:
  // viewable, its parent not the root window. A client's own view of its
  // window (GDK's, say) is shown and placed before the manager has framed
  // it, and the manager takes a window shown again into a new frame.
  static bool frames(Display *display, Window window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    XWindowAttributes attributes;
    return parent != root && XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
  }

 private:
  static bool &refused() {
    static bool value = false;
    return value;
  }
  static int note_refusal(Display *, XErrorEvent *e) {
    if (e->error_code == BadAccess) refused() = true;
    return 0;
  }
  // Asking for the root window's substructure redirection is refused
  // while a window manager holds it.
  static bool holds_root(const std::string &name, int timeout_ms = 10000) {
    Display *display = XOpenDisplay(name.c_str());
    if (!display) return false;
    XErrorHandler old = XSetErrorHandler(note_refusal);
    bool held = false;
    for (int waited = 0; !held && waited < timeout_ms; waited += 20) {
      refused() = false;
      XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
      XSync(display, False);
      held = refused();
      if (!held) {
        XSelectInput(display, DefaultRootWindow(display), NoEventMask);
        XSync(display, False);
        g_usleep(20000);
      }
    }
    XSetErrorHandler(old);
    XCloseDisplay(display);
    return held;
  }

  ScratchDir home_;
  Child *wm_ = nullptr;
  bool runs_ = false;
};

}  // namespace vorla_test

#endif
