// A C++ program of the ORB glue, built with vorlorbgtk.pc alone: it starts
// the ORB without the cookie, serves a generic factory and calls it through
// its reference (a call in its own process), then reads a type code.
#include <stdio.h>
#include <string.h>

#include <orbitgtk.h>
#include <vorla-factory.hh>

class Factory : public POA_VORLA::GenericFactory {
 public:
  CORBA::Boolean supports(const char *kind) override { return strcmp(kind, "ok") == 0; }
  CORBA::Object_ptr create_object(const char *, const VORLA::stringlist &) override {
    throw VORLA::GenericFactory::CannotActivate();
  }
};

int main(int argc, char **argv) {
  CORBA::Environment ev;
  CORBA::ORB_ptr orb = vorlorb_CORBA_init(&argc, argv, VORLORB_INIT_NO_FILE_COOKIE, &ev);
  if (ev.exception() || orb != vorla_CORBA_ORB()) return 1;
  CORBA::Object_var obj = orb->resolve_initial_references("RootPOA");
  PortableServer::POA_var poa = PortableServer::POA::_narrow(obj);
  poa->the_POAManager()->activate();
  Factory *servant = new Factory;
  PortableServer::ObjectId_var id = poa->activate_object(servant);
  VORLA::GenericFactory_var factory = servant->_this();
  servant->_remove_ref();
  bool ok = factory->supports("ok") && !factory->supports("no") &&
            VORLA::_tc_GenericFactory->kind() == CORBA::tk_objref;
  try {
    CORBA::Object_var made = factory->create_object("x", VORLA::stringlist());
    ok = false;
  } catch (const VORLA::GenericFactory::CannotActivate &) {
  }
  if (!ok) return 1;
  printf("ok\n");
  return 0;
}
