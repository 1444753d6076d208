// A naming client written to the standard CosNaming interface alone, as a
// client of another program would be: it starts a plain ORB with the ORB's
// own settings, takes the naming service's reference from what the daemon
// publishes on the display of DISPLAY (the root window names the daemon's
// window, which holds the reference) as its initial reference
// "NameService", and sends the display's session cookie as the principal
// through the ORB's own principal record.
//
//   vorla-test-cosnaming-client [--no-cookie] [ORB options] COMMAND...
//
// Each COMMAND is one argument, "[OUT=]TARGET OPERATION ARGUMENTS", run in
// turn on the object held in the variable TARGET ("root" is the initial
// reference); a resulting reference is kept in OUT. Operations: bind NAME
// VAR, rebind NAME VAR, bind_context NAME VAR, rebind_context NAME VAR,
// resolve NAME, unbind NAME, new_context, bind_new_context NAME, destroy,
// list HOW_MANY (OUT gets the iterator), next_one, next_n HOW_MANY, and
// "nil" (OUT gets a nil reference); "OUT=ref TEXT" keeps the reference of a
// stringified reference or a corbaloc URL.
//
// Names are written id.kind/id.kind/...; in ids and kinds "%XX" stands for
// the byte of hexadecimal value XX (so "%2E" is a dot within an id, "%2F" a
// slash, "%25" a percent sign); "-" is the empty name. Each command prints
// one line: "ok", "ok VAR" (the resulting reference is equivalent to the
// one in VAR), "ok new" (to none), the bindings of list ("[id.kind:object
// id.kind:context ...]" in the order of their text) and "nil" or
// "iterator", "true" or "false" and what next_one or next_n delivered, or
// the exception: "NotFound WHY REST", "CannotProceed CXT REST",
// "InvalidName", "AlreadyBound", "NotEmpty", or a system exception's name
// and completion ("yes", "no", "maybe").

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <omniORB4/CORBA.h>
#include <omniORB4/Naming.hh>
#include <omniORB4/omniInternal.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::map<std::string, CORBA::Object_var> vars;
CORBA::ORB_ptr the_orb;

std::string property(Display *display, Window w, const char *atom_name) {
  Atom atom = XInternAtom(display, atom_name, False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char *data = nullptr;
  std::string value;
  if (XGetWindowProperty(display, w, atom, 0, 9999, False, AnyPropertyType, &type, &format, &n,
                         &after, &data) == Success &&
      type != None && data) {
    if (format == 8) value.assign(reinterpret_cast<char *>(data), n);
    if (format == 32 && n == 1) value = std::to_string(*reinterpret_cast<unsigned long *>(data));
  }
  if (data) XFree(data);
  return value;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

std::string unescape(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += char(hex(s[i + 1]) << 4 | hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string escape(const char *s) {
  std::string out;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
    if (*p <= ' ' || *p >= 0x7f || *p == '.' || *p == '/' || *p == '%') {
      char buf[4];
      snprintf(buf, sizeof buf, "%%%02X", *p);
      out += buf;
    } else {
      out += char(*p);
    }
  }
  return out;
}

// "a.b/c" as a name; "-" is the empty name; a component without a dot has
// an empty kind.
CosNaming::Name parse_name(const std::string &text) {
  CosNaming::Name name;
  if (text == "-") return name;
  size_t start = 0;
  for (;;) {
    size_t slash = text.find('/', start);
    std::string c = text.substr(start, slash == std::string::npos ? slash : slash - start);
    size_t dot = c.find('.');
    CORBA::ULong i = name.length();
    name.length(i + 1);
    name[i].id = CORBA::string_dup(unescape(c.substr(0, dot)).c_str());
    name[i].kind =
        CORBA::string_dup(dot == std::string::npos ? "" : unescape(c.substr(dot + 1)).c_str());
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return name;
}

std::string name_text(const CosNaming::Name &name) {
  if (name.length() == 0) return "-";
  std::string text;
  for (CORBA::ULong i = 0; i < name.length(); ++i) {
    if (i) text += "/";
    text += escape(name[i].id) + "." + escape(name[i].kind);
  }
  return text;
}

std::string binding_text(const CosNaming::Binding &b) {
  return name_text(b.binding_name) +
         (b.binding_type == CosNaming::ncontext ? ":context" : ":object");
}

// The bindings of one answer in the order of their text.
std::string list_text(const CosNaming::BindingList &list) {
  std::vector<std::string> lines;
  for (CORBA::ULong i = 0; i < list.length(); ++i) lines.push_back(binding_text(list[i]));
  std::sort(lines.begin(), lines.end());
  std::string text = "[";
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? " " : "") + lines[i];
  return text + "]";
}

// The variable that holds an equivalent reference, or "new".
std::string which(CORBA::Object_ptr object) {
  if (CORBA::is_nil(object)) return "nil";
  for (const auto &v : vars)
    if (!CORBA::is_nil(v.second) && v.second->_is_equivalent(object)) return v.first;
  return "new";
}

CORBA::Object_ptr var(const std::string &name) {
  auto it = vars.find(name);
  return it == vars.end() ? CORBA::Object::_nil() : it->second.in();
}

std::string run(const std::string &command) {
  std::istringstream in(command);
  std::string target, op, a, b;
  in >> target >> op >> a >> b;
  std::string out;
  size_t eq = target.find('=');
  if (eq != std::string::npos) {
    out = target.substr(0, eq);
    target = target.substr(eq + 1);
  }
  if (target == "ref") {
    vars[out] = the_orb->string_to_object(op.c_str());
    return "ok";
  }
  CORBA::Object_ptr object = var(target);
  CosNaming::NamingContext_var nc = CosNaming::NamingContext::_unchecked_narrow(object);
  CosNaming::BindingIterator_var it = CosNaming::BindingIterator::_unchecked_narrow(object);
  auto keep = [&](CORBA::Object_ptr result) {
    std::string r = "ok " + which(result);
    if (!out.empty())
      vars[out] = result;
    else
      CORBA::release(result);
    return r;
  };
  try {
    if (op == "nil") {
      vars[out] = CORBA::Object::_nil();
      return "ok";
    }
    if (op == "bind") return nc->bind(parse_name(a), var(b)), "ok";
    if (op == "rebind") return nc->rebind(parse_name(a), var(b)), "ok";
    if (op == "bind_context")
      return nc->bind_context(parse_name(a), CosNaming::NamingContext::_unchecked_narrow(var(b))),
             "ok";
    if (op == "rebind_context")
      return nc->rebind_context(parse_name(a), CosNaming::NamingContext::_unchecked_narrow(var(b))),
             "ok";
    if (op == "resolve") return keep(nc->resolve(parse_name(a)));
    if (op == "unbind") return nc->unbind(parse_name(a)), "ok";
    if (op == "new_context") return keep(nc->new_context());
    if (op == "bind_new_context") return keep(nc->bind_new_context(parse_name(a)));
    if (op == "destroy") {
      if (nc->_is_a(CosNaming::BindingIterator::_PD_repoId))
        it->destroy();
      else
        nc->destroy();
      return "ok";
    }
    if (op == "list") {
      CosNaming::BindingList_var list;
      CosNaming::BindingIterator_var i;
      nc->list(CORBA::ULong(std::stoul(a)), list.out(), i.out());
      std::string r = list_text(list.in()) + (CORBA::is_nil(i) ? " nil" : " iterator");
      if (!out.empty()) vars[out] = CORBA::Object::_duplicate(i.in());
      return r;
    }
    if (op == "next_one") {
      CosNaming::Binding_var one;
      bool got = it->next_one(one.out());
      return got ? "true " + binding_text(one.in()) : "false";
    }
    if (op == "next_n") {
      CosNaming::BindingList_var list;
      bool got = it->next_n(CORBA::ULong(std::stoul(a)), list.out());
      return std::string(got ? "true " : "false ") + list_text(list.in());
    }
    return "unknown command";
  } catch (const CosNaming::NamingContext::NotFound &e) {
    static const char *why[] = {"missing_node", "not_context", "not_object"};
    return std::string("NotFound ") + why[e.why] + " " + name_text(e.rest_of_name);
  } catch (const CosNaming::NamingContext::CannotProceed &e) {
    return "CannotProceed " + which(e.cxt) + " " + name_text(e.rest_of_name);
  } catch (const CosNaming::NamingContext::InvalidName &) {
    return "InvalidName";
  } catch (const CosNaming::NamingContext::AlreadyBound &) {
    return "AlreadyBound";
  } catch (const CosNaming::NamingContext::NotEmpty &) {
    return "NotEmpty";
  } catch (const CORBA::SystemException &e) {
    return std::string(e._name()) + (e.completed() == CORBA::COMPLETED_YES  ? " yes"
                                     : e.completed() == CORBA::COMPLETED_NO ? " no"
                                                                            : " maybe");
  } catch (const CORBA::Exception &e) {
    return e._name();
  }
}

}  // namespace

int main(int argc, char **argv) {
  bool cookie = true;
  std::vector<std::string> commands;
  std::vector<char *> orb_args = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--no-cookie") == 0) {
      cookie = false;
    } else if (strncmp(argv[i], "-ORB", 4) == 0 && i + 1 < argc) {
      orb_args.push_back(argv[i]);
      orb_args.push_back(argv[++i]);
    } else {
      commands.push_back(argv[i]);
    }
  }

  Display *display = XOpenDisplay(nullptr);
  if (!display) return 4;
  Window root = DefaultRootWindow(display);
  std::string daemon_window = property(display, root, "VORLA_NAME_SERVER");
  if (daemon_window.empty()) return 5;
  std::string ior = property(display, Window(std::stoul(daemon_window)), "VORLA_NAME_SERVER_IOR");
  std::string session_cookie = property(display, root, "VORLA_SESSION_CORBA_COOKIE");
  XCloseDisplay(display);
  // The published value ends in its NUL.
  ior = ior.c_str();
  std::string init_ref = "NameService=" + ior;
  orb_args.push_back(const_cast<char *>("-ORBInitRef"));
  orb_args.push_back(const_cast<char *>(init_ref.c_str()));
  int n = int(orb_args.size());
  orb_args.push_back(nullptr);
  CORBA::ORB_var orb = CORBA::ORB_init(n, orb_args.data());
  the_orb = orb;
  if (cookie) {
    // The cookie and its NUL.
    omni::myPrincipalID.length(CORBA::ULong(session_cookie.size() + 1));
    memcpy(omni::myPrincipalID.NP_data(), session_cookie.c_str(), session_cookie.size() + 1);
  }
  try {
    vars["root"] = orb->resolve_initial_references("NameService");
  } catch (const CORBA::Exception &e) {
    printf("initial reference: %s\n", e._name());
    return 6;
  }
  for (const auto &c : commands) {
    printf("%s\n", run(c).c_str());
    fflush(stdout);
  }
  vars.clear();
  orb->destroy();
  return 0;
}
