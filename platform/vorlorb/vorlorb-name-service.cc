// The naming service of the display: the root window names the daemon's
// window (VORLA_NAME_SERVER), which names itself the same way and holds
// the stringified reference (VORLA_NAME_SERVER_IOR).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdk.h>

#include <string>

#include "orbitgtk.h"
#include "vorla-guard.h"
#include "vorlorb-private.h"
#include "vorlorb.h"

namespace {

constexpr long kIorPropertyLength = 9999;  // in 32-bit units

// X errors of this connection (a daemon window that is gone) count as
// "not published"; the handler is the process's only while we read.
int ignore_x_error(Display *, XErrorEvent *) { return 0; }

// The property's bytes when it has the type and format asked for.
bool read_property(Display *display, Window w, Atom atom, Atom type, int format, long length,
                   std::string *bytes, unsigned long *items) {
  Atom actual = None;
  int actual_format = 0;
  unsigned long n = 0, after = 0;
  unsigned char *data = nullptr;
  bool ok = XGetWindowProperty(display, w, atom, 0, length, False, type, &actual, &actual_format,
                               &n, &after, &data) == Success &&
            actual == type && actual_format == format && data;
  if (ok) {
    size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
    bytes->assign(reinterpret_cast<char *>(data), n * unit);
    *items = n;
  }
  if (data) XFree(data);
  return ok;
}

bool published_window(Display *display, Window w, Atom server_atom, Window *named) {
  std::string bytes;
  unsigned long n = 0;
  if (!read_property(display, w, server_atom, XA_WINDOW, 32, 1, &bytes, &n) || n != 1) return false;
  *named = Window(*reinterpret_cast<const unsigned long *>(bytes.data()));
  return true;
}

// The published reference, or an empty string. The display is the one GDK
// opened, which --display may have named instead of DISPLAY: its naming
// service is the one whose cookie the process took.
std::string published_ior() {
  GdkDisplay *gdk_display = gdk_display_get_default();
  Display *display = XOpenDisplay(gdk_display ? gdk_display_get_name(gdk_display) : nullptr);
  if (!display) return std::string();
  XErrorHandler previous = XSetErrorHandler(ignore_x_error);
  Atom server_atom = XInternAtom(display, "VORLA_NAME_SERVER", False);
  Atom ior_atom = XInternAtom(display, "VORLA_NAME_SERVER_IOR", False);
  std::string ior;
  Window daemon = None, self = None;
  unsigned long n = 0;
  if (published_window(display, DefaultRootWindow(display), server_atom, &daemon) &&
      published_window(display, daemon, server_atom, &self) && self == daemon &&
      read_property(display, daemon, ior_atom, XA_STRING, 8, kIorPropertyLength, &ior, &n))
    ior = ior.c_str();  // up to its NUL
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return ior;
}

}  // namespace

CosNaming::NamingContext_ptr vorlorb_name_service_get(void) try {
  CORBA::ORB_ptr orb = vorla_CORBA_ORB();
  if (CORBA::is_nil(orb)) return CosNaming::NamingContext::_nil();
  std::string ior = published_ior();
  if (ior.empty()) return CosNaming::NamingContext::_nil();
  try {
    CORBA::Object_var object = orb->string_to_object(ior.c_str());
    vorlorb::limit_calls(object);
    CosNaming::NamingContext_var root = CosNaming::NamingContext::_narrow(object);
    if (!CORBA::is_nil(root)) vorlorb::limit_calls(root);
    return root._retn();
  } catch (const CORBA::Exception &) {
    return CosNaming::NamingContext::_nil();
  }
} catch (...) {
  return vorla::caught(__func__, CosNaming::NamingContext::_nil());
}
