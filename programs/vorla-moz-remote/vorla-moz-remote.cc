// vorla-moz-remote: hands a URL or commands to a running Netscape browser
// on the X display through its remote-control protocol, and starts a new
// browser with the URL when no running one takes it.
//
// The protocol lives in properties of the browser's top-level window: this
// program writes _MOZILLA_COMMAND, the browser answers in
// _MOZILLA_RESPONSE, and _MOZILLA_LOCK, taken under a server grab, keeps
// two clients from talking to one browser at once. The browser's window
// may go away at any moment, so X errors are recorded instead of ending
// the process, and a window found gone gives the protocol's status 6.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <popt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "vorla-check.h"
#include "vorla-config.h"
#include "vorla-ending-signals.h"
#include "vorla-exec.h"
#include "vorla-lib.h"

namespace {

constexpr const char kProgram[] = "vorla-moz-remote";
// Properties are read up to 64 KiB; XGetWindowProperty counts in 32-bit
// units whatever the size of a long.
constexpr long kPropertyLength = 16384;
constexpr size_t kCommandSize = 512;  // with its NUL
constexpr size_t kHostNameMax = 100;

// How long (in seconds, 1 to 3600) to wait for another client's lock, or
// for the browser's next answer, before giving up.
constexpr const char kLockWaitKey[] = "/vorla-moz-remote/Mozilla/lock-wait=30";

// The monotonic time (microseconds) at which a wait that starts now ends.
gint64 wait_deadline() {
  return g_get_monotonic_time() +
         CLAMP(gint64(vorla_config_get_int(kLockWaitKey)), 1, 3600) * G_USEC_PER_SEC;
}

// A URL comes from documents: the characters the browser reads as the end
// of an argument or of the command travel percent-escaped, as a URL may
// hold them, so that a URL cannot add arguments to openURL or end it.
std::string escaped_for_command(const char *url) {
  std::string out;
  for (const char *c = url; *c; ++c) {
    switch (*c) {
      case ',': out += "%2C"; break;
      case '(': out += "%28"; break;
      case ')': out += "%29"; break;
      default: out += *c;
    }
  }
  return out;
}

// --- Program state, all set by the option callback -----------------------

struct Options {
  char *display_name = nullptr;
  char *url = nullptr;
  std::vector<std::string> commands;
  Window window = 0;
  bool sync = false;
  bool raise = false;
  bool local = false;
  bool new_window = false;
};
Options options;

// --- Atoms, the lock string and the virtual root --------------------------

Atom XA_MOZILLA_VERSION = 0;
Atom XA_MOZILLA_LOCK = 0;
Atom XA_MOZILLA_COMMAND = 0;
Atom XA_MOZILLA_RESPONSE = 0;
Atom XA_WM_STATE = 0;
Atom XA_SWM_VROOT = 0;
Atom XA_WIN_SUPPORTING_WM_CHECK = 0;
Atom XA_WIN_PROTOCOLS = 0;
Atom XA_WIN_CLIENT_LIST = 0;

std::string lock_data;  // "pid<n>@<host>", made on first use
char local_host[1025];

Screen *vroot_screen = nullptr;
Window vroot = 0;

// --- X errors --------------------------------------------------------------

// The last error, and whether one named the browser's window as a window
// that does not exist.
struct XErrors {
  int last_code = 0;
  XID bad_window = 0;
};
XErrors x_errors;

int record_x_error(Display *, XErrorEvent *event) {
  x_errors.last_code = event->error_code;
  if (event->error_code == BadWindow) x_errors.bad_window = event->resourceid;
  return 0;
}

// Whether the server has said, by now, that the window is gone.
bool window_vanished(Display *dpy, Window window) {
  XSync(dpy, False);
  return x_errors.bad_window == window;
}

// A property read with XGetWindowProperty; the data is freed once, when
// the record goes.
struct Property {
  int status = BadImplementation;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned char *data = nullptr;

  Property(Display *dpy, Window w, Atom atom, long length, Bool remove, Atom req_type) {
    unsigned long after = 0;
    status = XGetWindowProperty(dpy, w, atom, 0, length, remove, req_type, &type, &format, &items,
                                &after, &data);
    if (status != Success) data = nullptr;
  }
  ~Property() {
    if (data) XFree(data);
  }
  Property(const Property &) = delete;
  Property &operator=(const Property &) = delete;

  bool ok() const { return status == Success; }
  // The text of a STRING property, bounded by its length.
  std::string text() const {
    if (!data || format != 8) return std::string();
    const char *s = reinterpret_cast<const char *>(data);
    return std::string(s, strnlen(s, items));
  }
  const unsigned long *longs() const { return reinterpret_cast<const unsigned long *>(data); }
};

// --- Interrupts ----------------------------------------------------------------

// An interrupt, a termination or a hang-up while the program talks to the
// browser ends it as the signal would, but only after it has given back the
// lock it holds: left on the window, it would make every later client wait
// and give up. The handler only writes the signal's number to a pipe that
// the waits for events watch.
int signal_pipe[2] = {-1, -1};
Window locked_window = 0;  // whose lock this program holds

void note_signal(int sig) {
  int saved = errno;
  unsigned char number = static_cast<unsigned char>(sig);
  if (write(signal_pipe[1], &number, 1) < 0) {
    // The pipe holds an earlier signal, which ends the process.
  }
  errno = saved;
}

// Caught while the program talks to the browser; after that, the signals
// act as they did before.
std::optional<vorla::EndingSignalsCaught> talking_signals;

void catch_ending_signals() {
  if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) < 0) return;
  if (!talking_signals) talking_signals.emplace(note_signal);
}

void give_back_lock(Display *dpy);

// When a signal has arrived: gives the lock back and ends by the signal.
void end_if_signalled(Display *dpy) {
  unsigned char number = 0;
  if (signal_pipe[0] < 0 || read(signal_pipe[0], &number, 1) != 1) return;
  give_back_lock(dpy);
  vorla::EndingSignalsCaught::end_by(number);
}

// Waits for the next event until the deadline (monotonic microseconds; 0
// waits for ever). False when the time ran out.
bool next_event(Display *dpy, XEvent *event, gint64 deadline) {
  for (end_if_signalled(dpy); !XPending(dpy); end_if_signalled(dpy)) {
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(dpy), &fds);
    if (signal_pipe[0] >= 0) FD_SET(signal_pipe[0], &fds);
    struct timeval tv, *timeout = nullptr;
    if (deadline) {
      gint64 left = deadline - g_get_monotonic_time();
      if (left <= 0) return false;
      tv.tv_sec = left / G_USEC_PER_SEC;
      tv.tv_usec = left % G_USEC_PER_SEC;
      timeout = &tv;
    }
    int highest = MAX(ConnectionNumber(dpy), signal_pipe[0]);
    if (select(highest + 1, &fds, nullptr, nullptr, timeout) < 0 && errno != EINTR) return false;
  }
  XNextEvent(dpy, event);
  return true;
}

// --- Options -----------------------------------------------------------------

enum {
  ARG_VERSION = 1,
  ARG_REMOTE,
  ARG_RAISE,
  ARG_NORAISE,
  ARG_NEWWIN,
  ARG_LOCAL,
  ARG_DISPLAY,
  ARG_ID,
  ARG_SYNC
};

[[noreturn]] void usage_error(poptContext ctx, const char *format, const char *arg) {
  fprintf(stderr, format, kProgram, arg);
  poptPrintUsage(ctx, stdout, 0);
  exit(1);
}

// A decimal number with only blanks around it, or "0x" and a hexadecimal
// number with only blanks after it. The X protocol carries 32 bits of a
// window id: a value beyond them (as a number or, for a negative one, as
// its 32-bit form) would reach the server cut down to the id of another
// window, and is refused.
bool parse_window_id(const char *arg, Window *window) {
  long decimal = 0;
  unsigned long hex = 0;
  char rest;
  if (sscanf(arg, " %ld %c", &decimal, &rest) == 1) {
    errno = 0;
    long long value = strtoll(arg, nullptr, 10);
    if (errno == ERANGE || value < -(1ll << 31) || value > 0xffffffffll) return false;
    *window = Window(value < 0 ? value + (1ll << 32) : value);
    return true;
  }
  if (sscanf(arg, "0x%lx %c", &hex, &rest) == 1) {
    errno = 0;
    unsigned long long value = strtoull(arg + 2, nullptr, 16);
    if (errno == ERANGE || value > 0xffffffffull) return false;
    *window = Window(value);
    return true;
  }
  return false;
}

void option_callback(poptContext ctx, enum poptCallbackReason reason, const struct poptOption *opt,
                     const char *arg, const void *) {
  if (reason == POPT_CALLBACK_REASON_POST) {
    options.url = g_strdup(poptGetArg(ctx));
    return;
  }
  if (reason != POPT_CALLBACK_REASON_OPTION) return;
  switch (opt->val) {
    case ARG_VERSION: printf("Vorla mozilla-remote %s\n", "1.0.7"); exit(0);
    case ARG_REMOTE: options.commands.push_back(arg ? arg : ""); break;
    case ARG_RAISE:
      options.commands.push_back("-raise");
      options.raise = true;
      break;
    case ARG_NORAISE:
      options.commands.push_back("-noraise");
      options.raise = false;
      break;
    case ARG_NEWWIN: options.new_window = true; break;
    case ARG_LOCAL: options.local = true; break;
    case ARG_DISPLAY:
      // popt frees the argument after the callback.
      g_free(options.display_name);
      options.display_name = g_strdup(arg);
      break;
    case ARG_ID:
      if (!options.commands.empty())
        usage_error(ctx, "%s: '--id' option must precede '--remote' options.\n", "");
      if (!arg || !parse_window_id(arg, &options.window))
        usage_error(ctx, "%s: invalid '--id' option \"%s\"\n", arg ? arg : "");
      break;
    case ARG_SYNC: options.sync = true; break;
  }
}

const struct poptOption x_option_table[] = {
    {NULL, '\0', POPT_ARG_CALLBACK, reinterpret_cast<void *>(option_callback), 0, NULL, NULL},
    {"display", '\0', POPT_ARG_STRING, NULL, ARG_DISPLAY, "Specify X display to use.", "DISPLAY"},
    {"id", '\0', POPT_ARG_STRING, NULL, ARG_ID, "Specify the X window ID of Netscape.", "WIN-ID"},
    {"sync", '\0', POPT_ARG_NONE, NULL, ARG_SYNC, "Put X connection in synchronous mode.", NULL},
    POPT_TABLEEND};

const struct poptOption option_table[] = {
    {NULL, '\0', POPT_ARG_CALLBACK | POPT_CBFLAG_POST, reinterpret_cast<void *>(option_callback), 0,
     NULL, NULL},
    {"version", 'V', POPT_ARG_NONE, NULL, ARG_VERSION, "Display version", NULL},
    {"remote", '\0', POPT_ARG_STRING, NULL, ARG_REMOTE, "Execute a command inside Netscape", "CMD"},
    {"raise", '\0', POPT_ARG_NONE, NULL, ARG_RAISE, "Raise the Netscape window after commands.",
     NULL},
    {"noraise", '\0', POPT_ARG_NONE, NULL, ARG_NORAISE, "Don't raise the Netscape window.", NULL},
    {"newwin", '\0', POPT_ARG_NONE, NULL, ARG_NEWWIN, "Show the given URL in a new window", NULL},
    {"local", '\0', POPT_ARG_NONE, NULL, ARG_LOCAL, "Copy of netscape must be local", NULL},
    {NULL, '\0', POPT_ARG_INCLUDE_TABLE, const_cast<struct poptOption *>(x_option_table), 0,
     "X Options", NULL},
    {NULL, '\0', POPT_ARG_INCLUDE_TABLE, poptHelpOptions, 0, "Help options", NULL},
    POPT_TABLEEND};

}  // namespace

// --- The protocol's operations ---------------------------------------------

void mozilla_remote_init_atoms(Display *dpy) {
  struct {
    Atom *atom;
    const char *name;
  } atoms[] = {
      {&XA_MOZILLA_VERSION, "_MOZILLA_VERSION"},
      {&XA_MOZILLA_LOCK, "_MOZILLA_LOCK"},
      {&XA_MOZILLA_COMMAND, "_MOZILLA_COMMAND"},
      {&XA_MOZILLA_RESPONSE, "_MOZILLA_RESPONSE"},
      {&XA_WM_STATE, "WM_STATE"},
      {&XA_SWM_VROOT, "__SWM_VROOT"},
      {&XA_WIN_SUPPORTING_WM_CHECK, "_WIN_SUPPORTING_WM_CHECK"},
      {&XA_WIN_PROTOCOLS, "_WIN_PROTOCOLS"},
      {&XA_WIN_CLIENT_LIST, "_WIN_CLIENT_LIST"},
  };
  for (const auto &a : atoms)
    if (!*a.atom) *a.atom = XInternAtom(dpy, a.name, False);
}

Window find_virtual_root(Screen *screen) {
  if (screen == vroot_screen) return vroot;
  Display *dpy = DisplayOfScreen(screen);
  Window root = RootWindowOfScreen(screen);
  vroot_screen = screen;
  vroot = root;
  Window root_return, parent, *children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(dpy, root, &root_return, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n; ++i) {
      Property p(dpy, children[i], XA_SWM_VROOT, 1, False, XA_WINDOW);
      if (!p.ok() || p.type != XA_WINDOW || p.format != 32 || p.items < 1) continue;
      // A value that names no window (made wrongly, or its window gone) is
      // no virtual root.
      XWindowAttributes attributes;
      Window named = Window(p.longs()[0]);
      if (named != 0 && XGetWindowAttributes(dpy, named, &attributes)) {
        vroot = named;
        break;
      }
    }
    if (children) XFree(children);
  }
  return vroot;
}

gboolean wm_supports_client_list(Display *dpy) {
  Window root = find_virtual_root(DefaultScreenOfDisplay(dpy));
  // Read whole, so that a property of more than one window is told apart.
  Property check(dpy, root, XA_WIN_SUPPORTING_WM_CHECK, kPropertyLength, False, XA_CARDINAL);
  if (!check.ok() || check.type != XA_CARDINAL || check.format != 32 || check.items != 1)
    return FALSE;
  Window check_window = Window(check.longs()[0]);
  Property again(dpy, check_window, XA_WIN_SUPPORTING_WM_CHECK, kPropertyLength, False,
                 XA_CARDINAL);
  if (!again.ok() || again.type != XA_CARDINAL || again.format != 32 || again.items != 1)
    return FALSE;
  Property protocols(dpy, root, XA_WIN_PROTOCOLS, kPropertyLength, False, XA_ATOM);
  if (!protocols.ok() || protocols.type != XA_ATOM || protocols.format != 32) return FALSE;
  for (unsigned long i = 0; i < protocols.items; ++i)
    if (Atom(protocols.longs()[i]) == XA_WIN_CLIENT_LIST) return TRUE;
  return FALSE;
}

gboolean mozilla_remote_test_window(Display *dpy, Window window, gboolean local) {
  Property version(dpy, window, XA_MOZILLA_VERSION, kPropertyLength, False, XA_STRING);
  if (!version.ok() || version.type != XA_STRING) return FALSE;
  if (!local) return TRUE;
  Property machine(dpy, window, XA_WM_CLIENT_MACHINE, kPropertyLength, False, XA_STRING);
  if (!machine.ok() || machine.type != XA_STRING) return FALSE;
  return g_ascii_strcasecmp(machine.text().c_str(), local_host) == 0;
}

Window find_window_in_client_list(Display *dpy, gboolean local) {
  Window root = find_virtual_root(DefaultScreenOfDisplay(dpy));
  Property list(dpy, root, XA_WIN_CLIENT_LIST, kPropertyLength, False, XA_CARDINAL);
  if (!list.ok() || list.type != XA_CARDINAL || list.format != 32) return 0;
  for (unsigned long i = 0; i < list.items; ++i) {
    Window w = Window(list.longs()[i]);
    if (mozilla_remote_test_window(dpy, w, local)) return w;
  }
  return 0;
}

Window find_window_in_tree(Display *dpy, Window window, gboolean local) {
  // The windows still to look at, the next one last: other clients may nest
  // windows deeper than the stack has frames for, so the tree is walked in
  // a loop, in the order a search from each window down its children in
  // turn takes.
  std::vector<Window> pending = {window};
  while (!pending.empty()) {
    Window w = pending.back();
    pending.pop_back();
    Property state(dpy, w, XA_WM_STATE, 0, False, AnyPropertyType);
    if (state.ok() && state.type != None) {
      if (mozilla_remote_test_window(dpy, w, local)) return w;
      continue;
    }
    Window root_return, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(dpy, w, &root_return, &parent, &children, &n)) {
      for (unsigned int i = n; i-- > 0;) pending.push_back(children[i]);
      if (children) XFree(children);
    }
  }
  return 0;
}

Window mozilla_remote_find_window(Display *dpy, gboolean local) {
  Window root = find_virtual_root(DefaultScreenOfDisplay(dpy));
  if (local && gethostname(local_host, sizeof local_host - 1) != 0) return 0;
  if (wm_supports_client_list(dpy)) return find_window_in_client_list(dpy, local);
  return find_window_in_tree(dpy, root, local);
}

void mozilla_remote_check_window(Display *dpy, Window window) {
  vorla_return_if_fail(window != 0);
  Property version(dpy, window, XA_MOZILLA_VERSION, kPropertyLength, False, XA_STRING);
  if (!version.ok() || version.type != XA_STRING) {
    fprintf(stderr, "%s: window 0x%x is not a Netscape window.\n", kProgram, unsigned(window));
    exit(6);
  }
}

// Takes the lock: TRUE once taken, FALSE when the window was destroyed
// while its lock was awaited (status 6, after which a URL still goes to a
// new browser).
gboolean mozilla_remote_obtain_lock(Display *dpy, Window window) {
  if (lock_data.empty()) {
    char host[kHostNameMax + 1] = {0};
    if (gethostname(host, kHostNameMax) != 0) {
      perror("gethostname");
      exit(-1);
    }
    lock_data = "pid" + std::to_string(getpid()) + "@" + host;
  }
  gint64 deadline = wait_deadline();
  bool locked = false, waited = false;
  while (!locked) {
    XGrabServer(dpy);
    std::string holder;
    {
      Property lock(dpy, window, XA_MOZILLA_LOCK, kPropertyLength, False, XA_STRING);
      if (!lock.ok() || lock.type == None) {
        XChangeProperty(dpy, window, XA_MOZILLA_LOCK, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(lock_data.data()),
                        int(lock_data.size()));
        locked = true;
        locked_window = window;
      } else {
        holder = lock.text();
      }
    }
    XUngrabServer(dpy);
    // A lock that could not be read (the window is gone) counts as taken:
    // the command then finds the window gone and gives status 6, after
    // which a URL still goes to a new browser.
    XSync(dpy, False);
    if (locked) break;
    waited = true;
    fprintf(stderr, "%s: window 0x%x is locked by %s; waiting...\n", kProgram, unsigned(window),
            holder.c_str());
    for (;;) {
      XEvent event;
      if (!next_event(dpy, &event, deadline)) {
        fprintf(stderr, "%s: window 0x%x is still locked by %s; giving up.\n", kProgram,
                unsigned(window), holder.c_str());
        exit(6);
      }
      if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
        fprintf(stderr, "%s: window 0x%x unexpectedly destroyed.\n", kProgram, unsigned(window));
        return FALSE;
      }
      if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
          event.xproperty.window == window && event.xproperty.atom == XA_MOZILLA_LOCK)
        break;
    }
  }
  if (waited) fprintf(stderr, "%s: obtained lock.\n", kProgram);
  return TRUE;
}

void mozilla_remote_free_lock(Display *dpy, Window window) {
  if (window == locked_window) locked_window = 0;
  Property lock(dpy, window, XA_MOZILLA_LOCK, kPropertyLength, True, XA_STRING);
  if (!lock.ok()) {
    fprintf(stderr, "%s: unable to read and delete _MOZILLA_LOCK property\n", kProgram);
    return;
  }
  std::string found = lock.text();
  if (!lock.data || found.empty()) {
    fprintf(stderr, "%s: invalid data on _MOZILLA_LOCK of window 0x%x.\n", kProgram,
            unsigned(window));
    return;
  }
  if (found != lock_data)
    fprintf(stderr, "%s: _MOZILLA_LOCK was stolen!  Expected \"%s\", saw \"%s\"!\n", kProgram,
            lock_data.c_str(), found.c_str());
}

namespace {

// The command as sent without raising: the text from its last ")" on
// becomes ", noraise)"; one without ")" gets "(noraise)".
std::string without_raise(const std::string &command) {
  size_t close = command.rfind(')');
  if (close == std::string::npos) return command + "(noraise)";
  return command.substr(0, close) + ", noraise)";
}

enum class Answer { kWaitMore, kDone };

// Applies the answer table to the answer read; sets *status when done.
Answer read_answer(Display *dpy, Window window, int *status) {
  Property response(dpy, window, XA_MOZILLA_RESPONSE, kPropertyLength, True, XA_STRING);
  if (!response.ok()) {
    fprintf(stderr, "%s: failed reading _MOZILLA_RESPONSE from window 0x%0x.\n", kProgram,
            unsigned(window));
    *status = 6;
    return Answer::kDone;
  }
  std::string text = response.text();
  if (!response.data || text.size() < 5) {
    fprintf(stderr, "%s: invalid data on _MOZILLA_RESPONSE property of window 0x%0x.\n", kProgram,
            unsigned(window));
    *status = 6;
    return Answer::kDone;
  }
  const char *shown = text.c_str() + 4;
  switch (text[0]) {
    case '1': fprintf(stderr, "%s: %s\n", kProgram, shown); return Answer::kWaitMore;
    case '2':
      if (text.compare(0, 3, "200") != 0) fprintf(stderr, "%s: %s\n", kProgram, shown);
      *status = 0;
      return Answer::kDone;
    case '3':
      fprintf(stderr, "%s: internal error: server wants more information?  (%s)\n", kProgram,
              text.c_str());
      *status = 3;
      return Answer::kDone;
    case '4':
    case '5':
      fprintf(stderr, "%s: %s\n", kProgram, shown);
      *status = text[0] - '0';
      return Answer::kDone;
    default:
      fprintf(stderr, "%s: unrecognised _MOZILLA_RESPONSE from window 0x%x: %s\n", kProgram,
              unsigned(window), text.c_str());
      *status = 6;
      return Answer::kDone;
  }
}

// Whether an event tells of a change of the window's answer.
Bool is_answer_event(Display *, XEvent *event, XPointer window) {
  return event->type == PropertyNotify &&
         event->xproperty.window == *reinterpret_cast<const Window *>(window) &&
         event->xproperty.atom == XA_MOZILLA_RESPONSE;
}

}  // namespace

int mozilla_remote_command(Display *dpy, Window window, const char *command, gboolean raise) {
  std::string sent = raise ? std::string(command) : without_raise(command);
  // Answers written before the command (to the client that held the lock
  // before, read and deleted by it) are not answers to it.
  XEvent stale;
  while (XCheckIfEvent(dpy, &stale, is_answer_event, reinterpret_cast<XPointer>(&window))) {
  }
  XChangeProperty(dpy, window, XA_MOZILLA_COMMAND, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(sent.data()), int(sent.size()));
  if (window_vanished(dpy, window)) {
    fprintf(stderr, "%s: window 0x%x was destroyed.\n", kProgram, unsigned(window));
    return 6;
  }
  // A window that never answers (its browser hangs, or it only claims to
  // be one) ends the wait as a failed delivery; each answer that asks to
  // wait on starts the wait anew.
  int status = 0;
  gint64 deadline = wait_deadline();
  for (;;) {
    XEvent event;
    if (!next_event(dpy, &event, deadline)) {
      fprintf(stderr, "%s: window 0x%x did not answer; giving up.\n", kProgram, unsigned(window));
      return 6;
    }
    if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
      fprintf(stderr, "%s: window 0x%x was destroyed.\n", kProgram, unsigned(window));
      return 6;
    }
    if (event.type == PropertyNotify && event.xproperty.state == PropertyNewValue &&
        event.xproperty.window == window && event.xproperty.atom == XA_MOZILLA_RESPONSE) {
      if (read_answer(dpy, window, &status) == Answer::kDone) return status;
      deadline = wait_deadline();
    }
  }
}

namespace {

// The window a delivery talks to: the one given, checked, or one found.
Window delivery_window(Display *dpy, Window window, gboolean local) {
  mozilla_remote_init_atoms(dpy);
  if (window == 0) return mozilla_remote_find_window(dpy, local);
  mozilla_remote_check_window(dpy, window);
  return window;
}

// Watches the window for the answer and for its end, and takes the lock;
// FALSE when the window went away first.
gboolean start_talking(Display *dpy, Window window) {
  catch_ending_signals();
  XSelectInput(dpy, window, PropertyChangeMask | StructureNotifyMask);
  return mozilla_remote_obtain_lock(dpy, window);
}

// Gives the lock back, unless status 6 came from the window's end. After
// an answer that could not be used the window is still there, and a lock
// left on it would shut out every later client.
void stop_talking(Display *dpy, Window window, int status) {
  XWindowAttributes attributes;
  if (status != 6 || XGetWindowAttributes(dpy, window, &attributes))
    mozilla_remote_free_lock(dpy, window);
  locked_window = 0;
  talking_signals.reset();
  // A signal that came during the last steps still ends the program.
  end_if_signalled(dpy);
}

void give_back_lock(Display *dpy) {
  if (!locked_window) return;
  mozilla_remote_free_lock(dpy, locked_window);
  XSync(dpy, False);
}

}  // namespace

int mozilla_remote_commands(Display *dpy, Window window, char **commands, gboolean local) {
  window = delivery_window(dpy, window, local);
  vorla_return_val_if_fail(window != 0, 1);
  if (!start_talking(dpy, window)) return 6;
  gboolean raise = TRUE;
  int status = 0;
  for (char **c = commands; *c && status == 0; ++c) {
    if (strcmp(*c, "-raise") == 0)
      raise = TRUE;
    else if (strcmp(*c, "-noraise") == 0)
      raise = FALSE;
    else
      status = mozilla_remote_command(dpy, window, *c, raise);
  }
  stop_talking(dpy, window, status);
  return status;
}

int mozilla_remote_cmd(Display *dpy, Window window, const char *command, gboolean raise,
                       gboolean local) {
  window = delivery_window(dpy, window, local);
  if (window == 0) return 1;
  if (!start_talking(dpy, window)) return 6;
  int status = mozilla_remote_command(dpy, window, command, raise);
  stop_talking(dpy, window, status);
  return status;
}

int main(int argc, char **argv) {
  vorla_lib_init("vorla-moz-remote", "1.0.7");
  vorla_lib_register_options(option_table, "vorla-moz-remote options");
  poptContext ctx = vorla_lib_parse_args(argc, argv, 0);
  poptFreeContext(ctx);

  Display *dpy = XOpenDisplay(options.display_name);
  if (!dpy) exit(-1);
  XSetErrorHandler(record_x_error);
  if (options.sync) XSynchronize(dpy, True);

  if (options.url) {
    const char *url = options.url;
    if (g_ascii_strncasecmp(url, "file:", 5) == 0) options.local = true;
    char command[kCommandSize];
    snprintf(command, sizeof command, "openURL(%s%s)", escaped_for_command(url).c_str(),
             options.new_window ? ",new-window" : "");
    if (mozilla_remote_cmd(dpy, options.window, command, options.raise, options.local) == 0)
      exit(0);
    // No running browser took it: a new one is started with the URL as its
    // one argument, no shell between. A URL comes from documents, so one
    // that the browser would read as an option (another display, another
    // profile) starts nothing.
    if (url[0] == '-') {
      fprintf(stderr, "%s: not starting a browser with \"%s\": it would read it as an option\n",
              kProgram, url);
      exit(1);
    }
    // It opens on the display that no browser took the URL on, which
    // --display may have named instead of DISPLAY.
    g_setenv("DISPLAY", DisplayString(dpy), TRUE);
    gchar *browser = vorla_config_get_string("/vorla-moz-remote/Mozilla/filename=netscape");
    char *browser_argv[] = {browser, const_cast<char *>(url), nullptr};
    int pid = vorla_execute_async(nullptr, 2, browser_argv);
    g_free(browser);
    exit(pid < 0 ? 1 : 0);
  }

  if (!options.commands.empty()) {
    std::vector<char *> list;
    for (auto &c : options.commands) list.push_back(&c[0]);
    list.push_back(nullptr);
    exit(mozilla_remote_commands(dpy, options.window, list.data(), options.local));
  }
  exit(0);
}
