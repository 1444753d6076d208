// A stand-in for a running Netscape browser on the X display of DISPLAY: an
// unmapped top-level window with _MOZILLA_VERSION, WM_STATE and
// WM_CLIENT_MACHINE that answers each _MOZILLA_COMMAND with scripted
// _MOZILLA_RESPONSEs.
//
//   vorla-test-fake-netscape [--host NAME] [--no-version] [--no-wm-state]
//       [--wm] [--vroot] [--hold-lock TEXT] [--vanish-on-command]
//       [--steal-lock] [--delay MS] [--answer TEXT]...
//
// It prints its window id ("0x...") once the window is set up, then
// "command TEXT" for each command it reads (and deletes). Answers are
// taken from the --answer list in order; for each command it sends
// answers up to and including the first one that does not begin with "1",
// each after the client deleted the one before; with no answers left it
// sends "200 ok". --wm makes it the window manager too, with _WIN_* hints
// on the (virtual) root whose client list holds its window; --vroot puts
// its window into a virtual root window of its own (__SWM_VROOT).
// --hold-lock sets _MOZILLA_LOCK before the window id is printed (the
// test lets go of it, or ends the browser); --steal-lock replaces the lock
// with "pid0@thief" when a command arrives; --vanish-on-command destroys
// the window, prints "vanished" and exits; --delay waits that many
// milliseconds before it answers a command.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

namespace {

struct Settings {
  std::string host;
  bool version = true;
  bool wm_state = true;
  bool wm = false;
  bool vroot = false;
  std::string hold_lock;
  bool vanish_on_command = false;
  bool steal_lock = false;
  int delay_ms = 0;
  std::deque<std::string> answers;
};

Display *dpy;
Window window;
Atom version_atom, lock_atom, command_atom, response_atom;

Atom atom(const char *name) { return XInternAtom(dpy, name, False); }

void set_string(Window w, Atom property, const std::string &text) {
  XChangeProperty(dpy, w, property, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
}

void set_longs(Window w, Atom property, Atom type, const std::vector<unsigned long> &values) {
  XChangeProperty(dpy, w, property, type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(values.data()), int(values.size()));
}

[[noreturn]] void vanish() {
  XDestroyWindow(dpy, window);
  XSync(dpy, False);
  printf("vanished\n");
  fflush(stdout);
  exit(0);
}

// The answers of one command: up to the first that is not a "1" answer.
std::deque<std::string> answers_for_command(Settings &s) {
  std::deque<std::string> out;
  while (!s.answers.empty()) {
    out.push_back(s.answers.front());
    s.answers.pop_front();
    if (out.back()[0] != '1') return out;
  }
  if (out.empty()) out.push_back("200 ok");
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  Settings s;
  char host[256] = {0};
  gethostname(host, sizeof host - 1);
  s.host = host;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a == "--host" && has_value)
      s.host = argv[++i];
    else if (a == "--no-version")
      s.version = false;
    else if (a == "--no-wm-state")
      s.wm_state = false;
    else if (a == "--wm")
      s.wm = true;
    else if (a == "--vroot")
      s.vroot = true;
    else if (a == "--hold-lock" && has_value)
      s.hold_lock = argv[++i];
    else if (a == "--vanish-on-command")
      s.vanish_on_command = true;
    else if (a == "--steal-lock")
      s.steal_lock = true;
    else if (a == "--delay" && has_value)
      s.delay_ms = atoi(argv[++i]);
    else if (a == "--answer" && has_value)
      s.answers.push_back(argv[++i]);
    else
      return 2;
  }

  dpy = XOpenDisplay(nullptr);
  if (!dpy) return 3;
  Window root = DefaultRootWindow(dpy);
  version_atom = atom("_MOZILLA_VERSION");
  lock_atom = atom("_MOZILLA_LOCK");
  command_atom = atom("_MOZILLA_COMMAND");
  response_atom = atom("_MOZILLA_RESPONSE");

  Window parent = root;
  if (s.vroot) {
    parent = XCreateSimpleWindow(dpy, root, 0, 0, 100, 100, 0, 0, 0);
    set_longs(parent, atom("__SWM_VROOT"), XA_WINDOW, {parent});
  }
  window = XCreateSimpleWindow(dpy, parent, 10, 10, 50, 50, 0, 0, 0);
  XSelectInput(dpy, window, PropertyChangeMask);
  if (s.version) set_string(window, version_atom, "4.76");
  if (s.wm_state) set_longs(window, atom("WM_STATE"), atom("WM_STATE"), {1, 0});
  set_string(window, XA_WM_CLIENT_MACHINE, s.host);
  if (!s.hold_lock.empty()) set_string(window, lock_atom, s.hold_lock);
  if (s.wm) {
    Atom check_atom = atom("_WIN_SUPPORTING_WM_CHECK");
    Window check = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    set_longs(check, check_atom, XA_CARDINAL, {check});
    set_longs(parent, check_atom, XA_CARDINAL, {check});
    set_longs(parent, atom("_WIN_PROTOCOLS"), XA_ATOM,
              {atom("_WIN_LAYER"), atom("_WIN_CLIENT_LIST")});
    set_longs(parent, atom("_WIN_CLIENT_LIST"), XA_CARDINAL, {window});
  }
  XSync(dpy, False);
  printf("0x%lx\n", window);
  fflush(stdout);

  std::deque<std::string> pending;  // answers of the current command not sent yet
  for (;;) {
    if (!XPending(dpy)) {
      struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
      poll(&p, 1, -1);
    }
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type != PropertyNotify || e.xproperty.window != window) continue;
      if (e.xproperty.atom == command_atom && e.xproperty.state == PropertyNewValue) {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy, window, command_atom, 0, 65536, True, XA_STRING, &type, &format,
                               &n, &after, &data) != Success ||
            !data)
          continue;
        printf("command %.*s\n", int(n), reinterpret_cast<char *>(data));
        fflush(stdout);
        XFree(data);
        if (s.vanish_on_command) vanish();
        if (s.steal_lock) set_string(window, lock_atom, "pid0@thief");
        if (s.delay_ms) usleep(useconds_t(s.delay_ms) * 1000);
        pending = answers_for_command(s);
        set_string(window, response_atom, pending.front());
        pending.pop_front();
        XFlush(dpy);
      } else if (e.xproperty.atom == response_atom && e.xproperty.state == PropertyDelete &&
                 !pending.empty()) {
        set_string(window, response_atom, pending.front());
        pending.pop_front();
        XFlush(dpy);
      }
    }
  }
}
