// The naming service of one X display. It serves the root naming context,
// publishes its reference on the display (the root window names the
// daemon's own window, which holds the reference) and on standard output,
// and lives as long as its connection to the X server.
//
// Signals reach the main loop through a pipe: the handler only writes the
// signal's number, and the loop logs and ends the process.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

#include <string>

#include "binding-iterator.h"
#include "naming-context.h"
#include "orbitgtk.h"
#include "vorla-check.h"
#include "vorla-i18n.h"

namespace {

constexpr const char kServerAtom[] = "VORLA_NAME_SERVER";
constexpr const char kIorAtom[] = "VORLA_NAME_SERVER_IOR";
constexpr long kIorPropertyLength = 9999;  // in 32-bit units
// The test of another daemon runs while the X server is grabbed: it may
// hold every client of the display only this long.
constexpr CORBA::ULong kRivalCallTimeoutMs = 2000;

struct Daemon {
  Display *display = nullptr;
  GMainLoop *loop = nullptr;
  CORBA::ORB_ptr orb = CORBA::ORB::_nil();
  Window window = None;
  int last_x_error = 0;
  int signal_pipe[2] = {-1, -1};
};

Daemon daemon_state;

// Set by a debugger to let a daemon started with VORLA_NAME_SERVER_DEBUG go.
volatile int wait_for_debugger = 1;

CosNaming::Name one_name(const char *id, const char *kind) {
  CosNaming::Name name;
  name.length(1);
  name[0].id = CORBA::string_dup(id);
  name[0].kind = CORBA::string_dup(kind);
  return name;
}

// A window property as read, any type; exists is false when there is no
// such property or the read failed (an X error is recorded).
struct Property {
  bool exists = false;
  int format = 0;
  unsigned long items = 0;
  std::string bytes;  // items in their client-side form (longs for format 32)
};

Property read_property(Window window, Atom atom, long length) {
  Property p;
  Atom type = None;
  unsigned long after = 0;
  unsigned char *data = nullptr;
  int status = XGetWindowProperty(daemon_state.display, window, atom, 0, length, False,
                                  AnyPropertyType, &type, &p.format, &p.items, &after, &data);
  p.exists = status == Success && type != None;
  if (p.exists && data) {
    size_t unit = p.format == 32 ? sizeof(long) : size_t(p.format / 8);
    p.bytes.assign(reinterpret_cast<char *>(data), p.items * unit);
  }
  if (data) XFree(data);
  return p;
}

// The window a property names, when it holds exactly one 32-bit item.
bool names_one_window(const Property &p, Window *value) {
  if (!p.exists || p.format != 32 || p.items != 1) return false;
  *value = Window(*reinterpret_cast<const unsigned long *>(p.bytes.data()));
  return true;
}

// Whether the window's own property names it (it is a daemon window):
// false when the window is gone, has no property or names another window;
// a value of another form leaves it standing.
bool candidate_stands(Window candidate, Atom server_atom) {
  daemon_state.last_x_error = 0;
  Property p = read_property(candidate, server_atom, 1);
  if (daemon_state.last_x_error != 0 || !p.exists) return false;
  Window named = None;
  return !names_one_window(p, &named) || named == candidate;
}

// Whether a daemon answers behind the candidate's published reference.
bool candidate_is_live(Window candidate, Atom ior_atom) {
  Property p = read_property(candidate, ior_atom, kIorPropertyLength);
  if (!p.exists) return false;
  std::string ior(p.bytes.c_str());
  try {
    CORBA::Object_var object = daemon_state.orb->string_to_object(ior.c_str());
    if (CORBA::is_nil(object)) return false;
    omniORB::setClientCallTimeout(object, kRivalCallTimeoutMs);
    CosNaming::NamingContext_var root = CosNaming::NamingContext::_unchecked_narrow(object);
    CORBA::Object_var vorla = root->resolve(one_name("VORLA", "subcontext"));
    return !CORBA::is_nil(vorla);
  } catch (const CORBA::Exception &) {
    return false;
  }
}

}  // namespace

int name_server_x_error(Display *, XErrorEvent *event) {
  daemon_state.last_x_error = event->error_code;
  return 0;
}

// The X server went away under a request: the display's life has ended, and
// with it the daemon's.
int name_server_x_io_error(Display *) {
  syslog(LOG_INFO, "exiting");
  exit(0);
}

gboolean name_server_x_input(GIOChannel *, GIOCondition condition, gpointer data) {
  Display *display = static_cast<Display *>(data);
  if (condition & (G_IO_ERR | G_IO_HUP | G_IO_NVAL)) {
    syslog(LOG_INFO, "input condition is: %d, exiting", int(condition));
    XCloseDisplay(display);
    daemon_state.display = nullptr;
    g_main_loop_quit(daemon_state.loop);
    return TRUE;
  }
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
  }
  return TRUE;
}

// Only writes the signal's number to the pipe: the main loop does the rest.
// A segmentation fault cannot wait for the loop: it ends the process at once.
void name_server_signal(int sig) {
  if (sig == SIGSEGV) abort();
  int saved = errno;
  unsigned char number = static_cast<unsigned char>(sig);
  if (write(daemon_state.signal_pipe[1], &number, 1) < 0) {
    // The pipe is full of earlier signals; one of them ends the process.
  }
  errno = saved;
}

gboolean name_server_signal_arrived(GIOChannel *, GIOCondition, gpointer) {
  unsigned char number = 0;
  if (read(daemon_state.signal_pipe[0], &number, 1) != 1) return TRUE;
  syslog(LOG_ERR, "Receveived signal %d\nshutting down.", int(number));
  exit(1);
}

namespace {

// Makes the context of the name; when the call raises, logs what was being
// made and the exception's repository id in the step's own form.
bool make_default_context(CosNaming::NamingContext_ptr root, const CosNaming::Name &name,
                          const char *creating, const char *user_form, const char *system_form) {
  try {
    CosNaming::NamingContext_var made = root->bind_new_context(name);
    return true;
  } catch (const CORBA::UserException &e) {
    g_warning(creating, __FILE__, __LINE__);
    g_warning(user_form, e._rep_id());
  } catch (const CORBA::SystemException &e) {
    g_warning(creating, __FILE__, __LINE__);
    g_warning(system_form, e._rep_id());
  }
  return false;
}

}  // namespace

bool name_server_setup_contexts(CosNaming::NamingContext_ptr root) {
  CosNaming::Name name = one_name("VORLA", "subcontext");
  if (!make_default_context(root, name,
                            vorla::translate(nullptr, "Creating '/VORLA' context %s %d"),
                            "usrex: %s.\n", "sysex: %s.\n"))
    return false;
  name.length(2);
  name[1].id = CORBA::string_dup("Servers");
  name[1].kind = CORBA::string_dup("subcontext");
  return make_default_context(root, name,
                              vorla::translate(nullptr, "Creating '/VORLA/Servers' context %s %d"),
                              "usr\tex: %s.\n", "\tsysex: %s.\n");
}

bool name_server_publish(const char *ior) {
  Display *display = daemon_state.display;
  Atom server_atom = XInternAtom(display, kServerAtom, False);
  Atom ior_atom = XInternAtom(display, kIorAtom, False);
  Atom window_atom = XInternAtom(display, "WINDOW", False);
  Atom string_atom = XInternAtom(display, "STRING", False);
  Window root = DefaultRootWindow(display);
  daemon_state.window = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 1, 0, 0);

  XGrabServer(display);
  daemon_state.last_x_error = 0;
  bool live = false, stale = false;
  Window candidate = None;
  if (names_one_window(read_property(root, server_atom, 1), &candidate)) {
    if (!candidate_stands(candidate, server_atom) || !candidate_is_live(candidate, ior_atom))
      stale = true;
    else
      live = true;
  }
  if (stale) syslog(LOG_INFO, "Stale reference to the VORLA name server");
  if (!live) {
    Window self = daemon_state.window;
    XChangeProperty(display, root, server_atom, window_atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&self), 1);
    XChangeProperty(display, self, server_atom, window_atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&self), 1);
    XChangeProperty(display, self, ior_atom, string_atom, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(ior), int(strlen(ior) + 1));
  }
  XUngrabServer(display);
  XSync(display, True);
  return !live;
}

int main(int argc, char **argv) {
  if (g_getenv("VORLA_NAME_SERVER_DEBUG"))
    while (wait_for_debugger) sleep(1);

  openlog("vorla-name-server", LOG_PID | LOG_NDELAY, LOG_DAEMON);
  syslog(LOG_INFO, "starting");

  if (pipe2(daemon_state.signal_pipe, O_CLOEXEC | O_NONBLOCK) < 0) return 1;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = name_server_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGABRT, &action, nullptr);
  signal(SIGINT, SIG_IGN);

  Display *display = XOpenDisplay(g_getenv("DISPLAY"));
  if (!display) {
    vorla_check_failed("display");
    return 1;
  }
  daemon_state.display = display;
  XSetErrorHandler(name_server_x_error);
  XSetIOErrorHandler(name_server_x_io_error);

  GIOChannel *x_channel = g_io_channel_unix_new(ConnectionNumber(display));
  g_io_add_watch_full(x_channel, G_PRIORITY_DEFAULT,
                      GIOCondition(G_IO_IN | G_IO_ERR | G_IO_HUP | G_IO_NVAL), name_server_x_input,
                      display, nullptr);
  g_io_channel_unref(x_channel);
  GIOChannel *signal_channel = g_io_channel_unix_new(daemon_state.signal_pipe[0]);
  g_io_add_watch(signal_channel, G_IO_IN, name_server_signal_arrived, nullptr);
  g_io_channel_unref(signal_channel);

  daemon_state.loop = g_main_loop_new(nullptr, FALSE);

  CORBA::Environment ev;
  daemon_state.orb = vorlorb_CORBA_init(&argc, argv, VORLORB_INIT_NO_FILE_COOKIE, &ev);
  if (ev.exception() || CORBA::is_nil(daemon_state.orb)) {
    fprintf(stderr, "vorla-name-service: the ORB could not start: %s\n",
            ev.exception() ? ev.exception()->_name() : "no ORB");
    return 1;
  }
  _vorla_vorlorb_cookie_setup(display, DefaultRootWindow(display));
  naming_limit_outgoing_calls();

  // Lives as long as the process: its iterators must not be finished by a
  // destructor at exit, when the ORB is going away.
  auto *iterators = new BindingIteratorRegistry;
  CosNaming::NamingContext_var root;
  try {
    CORBA::Object_var object = daemon_state.orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var adapter = PortableServer::POA::_narrow(object);
    root = NamingContextServant::create(adapter, iterators);
    // Active before the default contexts are made: a call of the daemon to
    // its own contexts waits while the manager holds.
    adapter->the_POAManager()->activate();
  } catch (const CORBA::Exception &) {
    syslog(LOG_INFO, "Could not setup the name server\n");
    return 1;
  }

  if (!name_server_setup_contexts(root)) {
    syslog(LOG_INFO, "Could not setup the name server\n");
    return 1;
  }

  CORBA::String_var ior = daemon_state.orb->object_to_string(root);
  if (!name_server_publish(ior)) {
    syslog(LOG_INFO, "name server was running on display, exiting");
    return 1;
  }

  syslog(LOG_INFO, "name server starting");
  printf("%s\n", static_cast<const char *>(ior));
  fflush(stdout);

  g_main_loop_run(daemon_state.loop);
  syslog(LOG_INFO, "exiting");
  return 0;
}
