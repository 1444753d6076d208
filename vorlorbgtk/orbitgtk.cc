// ORB start-up and the session cookie. The cookie travels as the request
// principal: its characters and the terminating NUL. The process-wide
// principal record keeps the form the peers of the product family use
// (length counting the NUL), and admission compares against it.

#include "orbitgtk.h"

#include <X11/Xatom.h>
#include <glib.h>
#include <pwd.h>
#include <string.h>
#include <unistd.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "cookie-file.h"
#include "main-loop-dispatch.h"
#include "omniorb-internals.h"
#include "vorla-check.h"
#include "vorla-fd.h"
#include "vorla-guard.h"

namespace {

// The principal of the process: the cookie text with its NUL.
struct RequestCookie {
  CORBA::ULong _maximum;
  CORBA::ULong _length;
  CORBA::Octet *_buffer;
  CORBA::Boolean _release;
};

RequestCookie _vorlorb_request_cookie = {0, 0, nullptr, 0};
// Held while the principal is read by the ORB's threads or replaced.
std::mutex cookie_lock;

CORBA::ORB_ptr the_orb = CORBA::ORB::_nil();

constexpr const char kCookieAtom[] = "VORLA_SESSION_CORBA_COOKIE";
constexpr long kCookiePropertyLength = 9999;  // in 32-bit units

// The ORB's own settings, unless the command line gives them: GIOP 1.1
// carries the principal, and the loopback interface keeps the ORB off the
// network. Only -ORBendPoint replaces the loopback endpoint: the other
// endpoint options (-ORBendPointNoListen, -ORBendPointPublish and the like)
// add to it, and without it the ORB would listen on every interface.
std::vector<std::pair<const char *, const char *>> default_orb_options(int argc, char **argv) {
  bool has_version = false, has_endpoint = false;
  for (int i = 1; i < argc && argv[i]; ++i) {
    if (strcmp(argv[i], "-ORBmaxGIOPVersion") == 0) has_version = true;
    if (strcmp(argv[i], "-ORBendPoint") == 0) has_endpoint = true;
  }
  std::vector<std::pair<const char *, const char *>> options;
  if (!has_version) options.emplace_back("maxGIOPVersion", "1.1");
  if (!has_endpoint) options.emplace_back("endPoint", "giop:tcp:127.0.0.1:");
  return options;
}

}  // namespace

extern "C" {

char *_vorlorb_get_cookie_reliably(const char *setme);
const char *_vorlorb_cookie_setup(const char *setme);
int _vorlorb_request_validate(CORBA::ULong request_id, const CORBA::Octet *principal,
                              CORBA::ULong principal_length, const char *operation);

// Admits only requests that carry the cookie, once there are both a cookie
// and an ORB, whichever came first: the validator needs the ORB to be
// installed.
static void guard_the_orb() {
  bool cookie_set;
  {
    std::lock_guard<std::mutex> guard(cookie_lock);
    cookie_set = _vorlorb_request_cookie._buffer != nullptr;
  }
  if (cookie_set && !CORBA::is_nil(the_orb))
    vorlorb::install_request_validator(_vorlorb_request_validate);
}

// A copy of the cookie (caller frees with g_free), or NULL. With setme, the
// file is rewritten with it; without, the file's cookie is read, or a new one
// is made when there is no file.
char *_vorlorb_get_cookie_reliably(const char *setme) try {
  const char *tmp = g_getenv("TMP");
  struct passwd *pwent = getpwuid(getuid());
  vorla_assert(pwent);
  std::string dir = vorlorb::cookie_dir_path(tmp, pwent->pw_name);
  // An empty cookie would lock the user's later processes out: refused
  // before the file is touched.
  if (setme && !*setme) return nullptr;
  vorla::Fd dirfd(vorlorb::cookie_dir_open(dir, getuid()));
  if (dirfd.get() < 0) return nullptr;
  if (setme)
    return vorlorb::cookie_file_write(dirfd.get(), getuid(), setme) ? g_strdup(setme) : nullptr;
  std::optional<std::string> cookie = vorlorb::cookie_file_create_or_read(dirfd.get(), getuid());
  return cookie ? g_strdup(cookie->c_str()) : nullptr;
} catch (...) {
  return vorla::caught(__func__, static_cast<char *>(nullptr));
}

// Makes the cookie the principal of the process, both for the requests it
// sends and for those it admits. The cookie stays for the life of the
// process.
const char *_vorlorb_cookie_setup(const char *setme) try {
  char *cookie = _vorlorb_get_cookie_reliably(setme);
  {
    std::lock_guard<std::mutex> guard(cookie_lock);
    _vorlorb_request_cookie._buffer = reinterpret_cast<CORBA::Octet *>(cookie);
    vorla_assert(_vorlorb_request_cookie._buffer && *_vorlorb_request_cookie._buffer);
    _vorlorb_request_cookie._length = static_cast<CORBA::ULong>(strlen(cookie) + 1);
  }
  guard_the_orb();
  vorlorb::set_default_principal(_vorlorb_request_cookie._buffer, _vorlorb_request_cookie._length);
  return cookie;
} catch (...) {
  return vorla::caught(__func__, static_cast<const char *>(nullptr));
}

// 2 when the principal is the cookie with its NUL, byte for byte; 0 for
// anything else.
int _vorlorb_request_validate(CORBA::ULong, const CORBA::Octet *principal,
                              CORBA::ULong principal_length, const char *) {
  std::lock_guard<std::mutex> guard(cookie_lock);
  const RequestCookie &c = _vorlorb_request_cookie;
  if (!c._buffer || principal_length != c._length || !principal) return 0;
  if (principal[principal_length - 1] != '\0') return 0;
  return memcmp(principal, c._buffer, principal_length) == 0 ? 2 : 0;
}

CORBA::ORB_ptr vorlorb_CORBA_init(int *argc, char **argv, int flags,
                                  CORBA::Environment_ptr ev) try {
  vorla_return_val_if_fail(argc != NULL, CORBA::ORB::_nil());
  vorla_return_val_if_fail(*argc == 0 || argv != NULL, CORBA::ORB::_nil());
  vorlorb::main_loop_dispatch_install();
  std::vector<std::pair<const char *, const char *>> defaults = default_orb_options(*argc, argv);
  std::vector<std::array<const char *, 2>> options;
  for (const auto &o : defaults) options.push_back({o.first, o.second});
  options.push_back({nullptr, nullptr});
  CORBA::ORB_ptr orb = CORBA::ORB::_nil();
  try {
    orb = CORBA::ORB_init(*argc, argv, "omniORB4",
                          reinterpret_cast<const char *(*)[2]>(options.data()));
  } catch (const CORBA::Exception &e) {
    if (!CORBA::is_nil(ev)) ev->exception(CORBA::Exception::_duplicate(&e));
  }
  if (!CORBA::is_nil(the_orb)) CORBA::release(the_orb);
  the_orb = orb;
  // A cookie set up before there was an ORB (the display's, exchanged
  // first) guards this one too.
  guard_the_orb();
  if (!(flags & VORLORB_INIT_NO_FILE_COOKIE)) _vorlorb_cookie_setup(nullptr);
  return the_orb;
} catch (...) {
  return vorla::caught(__func__, CORBA::ORB::_nil());
}

CORBA::ORB_ptr vorla_CORBA_ORB(void) { return the_orb; }

void _vorla_vorlorb_cookie_setup(Display *display, Window root_window) {
  vorla_return_if_fail(display != NULL);
  Atom cookie_atom = XInternAtom(display, kCookieAtom, False);
  XGrabServer(display);
  Atom type = None;
  int format = 0;
  unsigned long nitems = 0, after = 0;
  unsigned char *value = nullptr;
  XGetWindowProperty(display, root_window, cookie_atom, 0, kCookiePropertyLength, False, XA_STRING,
                     &type, &format, &nitems, &after, &value);
  if (type != None) {
    XUngrabServer(display);
    XFlush(display);
  }
  // A published cookie longer than the cookie file carries would differ
  // from the one the user's processes read back from the file, and they
  // would all be refused: it is replaced like a value of another type.
  bool adopt = type == XA_STRING && after == 0 && nitems <= vorlorb::kCookieLength;
  if (adopt) {
    _vorlorb_cookie_setup(value ? reinterpret_cast<const char *>(value) : "");
  } else {
    // NULL only when the set-up failed and said so: nothing to publish.
    const char *cookie = _vorlorb_cookie_setup(nullptr);
    if (cookie)
      XChangeProperty(display, root_window, cookie_atom, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(cookie),
                      static_cast<int>(strlen(cookie)));
    if (type == None) XUngrabServer(display);
    XFlush(display);
  }
  if (value) XFree(value);
}

}  // extern "C"
