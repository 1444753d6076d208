// A naming service without a display, for the naming tests: the daemon's
// root context in a process that starts the ORB without the cookie check
// and prints the root's reference.
//
//   vorla-test-naming-server [--max-iterators N] [--iterator-idle-ms N] [ORB options]

#include <glib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "binding-iterator.h"
#include "naming-context.h"
#include "orbitgtk.h"

int main(int argc, char **argv) {
  size_t max_iterators = BindingIteratorRegistry::kDefaultMaxIterators;
  guint idle_ms = BindingIteratorRegistry::kDefaultIdleMs;
  std::vector<char *> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--max-iterators") == 0 && i + 1 < argc)
      max_iterators = size_t(atoi(argv[++i]));
    else if (strcmp(argv[i], "--iterator-idle-ms") == 0 && i + 1 < argc)
      idle_ms = guint(atoi(argv[++i]));
    else
      rest.push_back(argv[i]);
  }
  int n = int(rest.size());
  rest.push_back(nullptr);
  CORBA::Environment ev;
  CORBA::ORB_ptr orb = vorlorb_CORBA_init(&n, rest.data(), VORLORB_INIT_NO_FILE_COOKIE, &ev);
  if (ev.exception()) return 3;
  naming_limit_outgoing_calls();
  BindingIteratorRegistry iterators(max_iterators, idle_ms);
  CORBA::Object_var object = orb->resolve_initial_references("RootPOA");
  PortableServer::POA_var adapter = PortableServer::POA::_narrow(object);
  CosNaming::NamingContext_var root = NamingContextServant::create(adapter, &iterators);
  adapter->the_POAManager()->activate();
  CORBA::String_var ior = orb->object_to_string(root);
  printf("%s\n", static_cast<const char *>(ior));
  fflush(stdout);
  GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
