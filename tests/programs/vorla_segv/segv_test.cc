// The crash dialog on private X servers: each button's exit status,
// closing the window, SIGSEGV ignored for the whole run, and its texts.
// The buttons are pressed from the keyboard, with XTest.

// Before Xlib, whose macros (None, Bool) clash with its templates.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "orb-peers.h"
#include "peer-display.h"

namespace {

using vorla_test::Child;
using vorla_test::exited_with;

#define VORLA_SEGV VORLA_BINARY_DIR "/programs/vorla_segv/vorla_segv"

class Segv : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.ok()) << "Xvfb did not start";
    display_ = x_.display();
  }

  std::unique_ptr<Child> start(const std::vector<std::string> &args = {"editor", "4096"}) {
    std::vector<std::string> argv = {VORLA_SEGV};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Child>(
        argv,
        std::vector<std::string>{"DISPLAY=" + x_.name(), "HOME=" + home_.path(), "SESSION_MANAGER",
                                 "VORLA_DATADIR=" VORLA_BINARY_DIR "/data"});
  }

  // The dialog's top-level window, once it is shown.
  Window dialog() {
    for (int i = 0; i < 500; ++i) {
      Window root_return, parent, *children = nullptr;
      unsigned int n = 0;
      XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &n);
      Window found = 0;
      for (unsigned int k = 0; k < n && !found; ++k) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, children[k], &a) && a.map_state == IsViewable &&
            a.c_class == InputOutput)
          found = children[k];
      }
      if (children) XFree(children);
      if (found) return found;
      g_usleep(20000);
    }
    return 0;
  }

  // Gives the dialog the keyboard and waits until it drew itself.
  void focus(Window top) {
    g_usleep(300000);
    XSetInputFocus(display_, top, RevertToParent, CurrentTime);
    XSync(display_, False);
    g_usleep(100000);
  }

  void key(const char *name) {
    KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 10);
    XSync(display_, False);
    g_usleep(50000);
  }

  // Presses the button'th button from the left: focus starts on the first
  // one, and Tab moves it to the next.
  void press(Window top, int button) {
    focus(top);
    for (int i = 0; i < button; ++i) key("Tab");
    key("space");
  }

  vorla_test::PeerDisplay x_;
  vorla_test::ScratchDir home_;
  Display *display_ = nullptr;
};

TEST_F(Segv, EachButtonGivesItsExitStatus) {
  const int statuses[] = {0, 1, 99};  // Yes, No, No and ignore
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto segv = start();
    Window top = dialog();
    ASSERT_NE(top, Window(0)) << segv->stderr_text();
    press(top, i);
    EXPECT_TRUE(exited_with(segv->wait_exit(), statuses[i])) << segv->stderr_text();
  }
}

TEST_F(Segv, ClosingTheWindowCountsAsNo) {
  auto segv = start();
  Window top = dialog();
  ASSERT_NE(top, Window(0));
  focus(top);
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = top;
  e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, top, False, NoEventMask, &e);
  XFlush(display_);
  EXPECT_TRUE(exited_with(segv->wait_exit(), 1));
}

TEST_F(Segv, FurtherSegmentationFaultsAreIgnored) {
  auto segv = start();
  Window top = dialog();
  ASSERT_NE(top, Window(0));
  segv->signal(SIGSEGV);
  EXPECT_TRUE(segv->still_running_after(200));
  press(top, 0);
  EXPECT_TRUE(exited_with(segv->wait_exit(), 0));
}

TEST_F(Segv, MissingArgumentsStillShowTheDialog) {
  auto segv = start({});
  Window top = dialog();
  ASSERT_NE(top, Window(0)) << segv->stderr_text();
  press(top, 2);
  EXPECT_TRUE(exited_with(segv->wait_exit(), 99));
}

TEST_F(Segv, VersionAndHelp) {
  auto r = vorla_test::run({VORLA_SEGV, "--version"});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out, "Vorla vorla_segv 1.0.7\n");
  r = vorla_test::run({VORLA_SEGV, "--help"}, {"DISPLAY"});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out.rfind("Usage: vorla_segv [OPTION...]\n\nGTK options\n", 0), 0u) << r.out;
  for (const char *section : {"\nVORLA GUI options\n  -V, --version\n", "\nHelp options\n",
                              "\nSession management options\n"})
    EXPECT_NE(r.out.find(section), std::string::npos) << section;
}

}  // namespace
