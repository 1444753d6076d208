// A client for the activation tests, started like the programs of the
// family on the display of DISPLAY:
//
//   vorla-test-voad-client bound ID KIND
//     resolves ID (kind "server") under VORLA/Servers in the display's
//     naming service and asks the generic factory there supports(KIND);
//   vorla-test-voad-client call IOR KIND
//     asks the factory of the reference supports(KIND).
// Prints "true", "false", "unbound", "no naming service" or
// "exception <repository id>".

#include <stdio.h>
#include <string.h>

#include "vorla-factory.hh"
#include "vorlorb.h"

int main(int argc, char **argv) {
  CORBA::Environment ev;
  CORBA::ORB_ptr orb = vorlorb_corba_init_with_options("vorla-test-voad-client", "1.0", &argc, argv,
                                                       nullptr, 0, nullptr, 0, &ev);
  if (CORBA::is_nil(orb) || argc != 4) return 2;
  try {
    CORBA::Object_var object;
    if (strcmp(argv[1], "bound") == 0) {
      CosNaming::NamingContext_var root = vorlorb_name_service_get();
      if (CORBA::is_nil(root)) {
        printf("no naming service\n");
        return 0;
      }
      CosNaming::Name name;
      vorlorb_server_name(argv[2], &name);
      try {
        object = root->resolve(name);
      } catch (const CosNaming::NamingContext::NotFound &) {
        printf("unbound\n");
        return 0;
      }
    } else {
      object = orb->string_to_object(argv[2]);
    }
    VORLA::GenericFactory_var factory = VORLA::GenericFactory::_narrow(object);
    printf("%s\n", factory->supports(argv[3]) ? "true" : "false");
  } catch (const CORBA::Exception &e) {
    printf("exception %s\n", e._rep_id());
  }
  return 0;
}
