// A shlib server for the activation tests: a generic factory made inside
// the process that activates it. supports("pid:N") answers whether N is
// the id of that process; supports("yes") is true.

#include <unistd.h>

#include <string>

#include "vorla-factory.hh"
#include "vorlorb-plugin.h"

namespace {

class Factory : public POA_VORLA::GenericFactory {
 public:
  CORBA::Boolean supports(const char *kind) override {
    std::string k = kind;
    return k == "yes" || k == "pid:" + std::to_string(getpid());
  }
  CORBA::Object_ptr create_object(const char *, const VORLA::stringlist &) override {
    throw VORLA::GenericFactory::CannotActivate();
  }
};

CORBA::Object_ptr make_factory(PortableServer::POA_ptr poa, const char *, const char **,
                               CORBA::Environment_ptr) {
  Factory *factory = new Factory;
  PortableServer::ObjectId_var id = poa->activate_object(factory);
  factory->_remove_ref();
  return poa->id_to_reference(id);
}

const VorlorbPluginObject objects[] = {{"test-plugin", make_factory}, {nullptr, nullptr}};

}  // namespace

extern "C" __attribute__((visibility("default")))
const VorlorbPlugin vorlorb_plugin_info = {objects, "The activation tests' server in a library"};
