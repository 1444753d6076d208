// An exe server for the activation tests: it starts like the programs of
// the family (the CORBA support layer's start-up, on the display of
// DISPLAY), serves a generic factory and prints its reference.
//
//   vorla-test-voad-server
//
// supports("pid:N") answers whether N is its process id, supports("yes")
// is true; create_object(kind, params) returns the factory itself for any
// kind, and records kind and params for supports("made:KIND,P1,P2").

#include <gtk/gtk.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "vorla-factory.hh"
#include "vorlorb.h"

namespace {

std::string made;

class Factory : public POA_VORLA::GenericFactory {
 public:
  CORBA::Boolean supports(const char *kind) override {
    std::string k = kind;
    return k == "yes" || k == "pid:" + std::to_string(getpid()) || k == "made:" + made;
  }
  CORBA::Object_ptr create_object(const char *kind, const VORLA::stringlist &params) override {
    made = kind;
    for (CORBA::ULong i = 0; i < params.length(); ++i) made += std::string(",") + params[i].in();
    return _this();
  }
};

}  // namespace

int main(int argc, char **argv) {
  CORBA::Environment ev;
  CORBA::ORB_ptr orb =
      vorlorb_corba_init_with_options("vorla-test-voad-server", "1.0", &argc, argv, nullptr, 0,
                                      nullptr, VORLORB_INIT_SERVER_FUNC, &ev);
  if (CORBA::is_nil(orb)) return 3;
  CORBA::Object_var object = orb->resolve_initial_references("RootPOA");
  PortableServer::POA_var poa = PortableServer::POA::_narrow(object);
  Factory *factory = new Factory;
  PortableServer::ObjectId_var id = poa->activate_object(factory);
  factory->_remove_ref();
  CORBA::Object_var ref = poa->id_to_reference(id);
  CORBA::String_var ior = orb->object_to_string(ref);
  printf("%s\n", static_cast<const char *>(ior));
  fflush(stdout);
  gtk_main();
  return 0;
}
