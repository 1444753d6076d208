// A naming client of ours that carries the cookie: it exchanges the cookie
// with the display of DISPLAY (unless --no-cookie), then makes one call on
// the context of the reference given.
//
//   vorla-test-naming-client [--no-cookie] IOR resolve NAME
//                                            | bind NAME OBJECT-IOR
//                                            | bind_new_context NAME
//                                            | unbind NAME
//                                            | list [NAME]
// Names are written id.kind/id.kind/...; it prints the resolved reference,
// "ok", the listed bindings as "id.kind object|context" lines, or
// "exception <repository id>".

#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "naming-names.h"
#include "orbitgtk.h"

int main(int argc, char **argv) {
  bool cookie = true;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--no-cookie") == 0)
      cookie = false;
    else
      words.push_back(argv[i]);
  }
  if (words.size() < 2) return 2;
  int n = 1;
  CORBA::Environment ev;
  CORBA::ORB_ptr orb = vorlorb_CORBA_init(&n, argv, VORLORB_INIT_NO_FILE_COOKIE, &ev);
  if (ev.exception()) return 3;
  if (cookie) {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return 4;
    _vorla_vorlorb_cookie_setup(display, DefaultRootWindow(display));
    XCloseDisplay(display);
  }
  try {
    CORBA::Object_var object = orb->string_to_object(words[0].c_str());
    CosNaming::NamingContext_var root = CosNaming::NamingContext::_unchecked_narrow(object);
    const std::string &op = words[1];
    CosNaming::Name name = vorla_test::parse_name(words.size() > 2 ? words[2] : "");
    if (op == "resolve") {
      CORBA::Object_var found = root->resolve(name);
      CORBA::String_var s = orb->object_to_string(found);
      printf("%s\n", static_cast<const char *>(s));
    } else if (op == "bind" && words.size() == 4) {
      CORBA::Object_var target = orb->string_to_object(words[3].c_str());
      root->bind(name, target);
      printf("ok\n");
    } else if (op == "bind_new_context") {
      CosNaming::NamingContext_var made = root->bind_new_context(name);
      printf("ok\n");
    } else if (op == "unbind") {
      root->unbind(name);
      printf("ok\n");
    } else if (op == "list") {
      CosNaming::NamingContext_var context =
          name.length() ? CosNaming::NamingContext::_narrow(CORBA::Object_var(root->resolve(name)))
                        : CosNaming::NamingContext::_duplicate(root);
      printf("%s", vorla_test::list_all(context).c_str());
    } else {
      return 2;
    }
  } catch (const CORBA::Exception &e) {
    printf("exception %s\n", e._rep_id());
  }
  return 0;
}
