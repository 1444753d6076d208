// A naming context of the CosNaming service: a table of bindings from a
// name component's id to an object reference. A name of several components
// is passed on, through the CosNaming client calls, to the context bound to
// its first component, which may live in another process.
//
// A binding whose object is found dead (nothing answers at its address any
// more) does not block a new bind of its name, and resolve drops it.
#ifndef VORLA_NAME_SERVICE_NAMING_CONTEXT_H
#define VORLA_NAME_SERVICE_NAMING_CONTEXT_H

#include <glib.h>
#include <omniORB4/CORBA.h>
#include <omniORB4/Naming.hh>

#include <string>

#include "binding-iterator.h"
#include "main-loop-servant.h"
#include "name-binding.h"

// Bounds on the daemon's own outgoing calls (liveness tests, names passed on
// to other contexts, the test of another daemon): it serves every client
// from one thread, so no call may wait for ever.
constexpr CORBA::ULong kConnectTimeoutMs = 2000;
constexpr CORBA::ULong kCallTimeoutMs = 5000;
void naming_limit_outgoing_calls();

// True when the object is served: by one of this process's contexts, or by
// a server to which a connection is open or can be opened. endpoint is the
// binding's cache of the object's address (see ObjectLiveness).
bool object_is_alive(CORBA::Object_ptr object, std::string *endpoint);

class NamingContextServant : public POA_CosNaming::NamingContext, public MainLoopServant {
 public:
  // naming_context_new: a new, empty context active in the adapter; its
  // iterators go to the registry.
  static CosNaming::NamingContext_ptr create(PortableServer::POA_ptr adapter,
                                             BindingIteratorRegistry *registry);

  void bind(const CosNaming::Name &n, CORBA::Object_ptr obj) override;
  void rebind(const CosNaming::Name &n, CORBA::Object_ptr obj) override;
  void bind_context(const CosNaming::Name &n, CosNaming::NamingContext_ptr nc) override;
  void rebind_context(const CosNaming::Name &n, CosNaming::NamingContext_ptr nc) override;
  CORBA::Object_ptr resolve(const CosNaming::Name &n) override;
  void unbind(const CosNaming::Name &n) override;
  CosNaming::NamingContext_ptr new_context() override;
  CosNaming::NamingContext_ptr bind_new_context(const CosNaming::Name &n) override;
  void destroy() override;
  void list(CORBA::ULong how_many, CosNaming::BindingList_out bl,
            CosNaming::BindingIterator_out bi) override;

 private:
  NamingContextServant(PortableServer::POA_ptr adapter, BindingIteratorRegistry *registry);
  ~NamingContextServant() override;

  NameBinding *lookup(const CosNaming::NameComponent &component) const;
  void insert(const CosNaming::NameComponent &component, CORBA::Object_ptr object,
              unsigned char binding_type);
  void remove(NameBinding *binding);
  // The binding of the component when its object lives; a dead one is
  // removed first.
  NameBinding *lookup_live(const CosNaming::NameComponent &component);
  // For a name of several components: the context its first component is
  // bound to (the binding's reference, not duplicated).
  CORBA::Object_ptr next_context(const CosNaming::Name &n) const;
  // Checks the name; a name of several components goes to call with the
  // next context (a servant of this process, or a reference) and the rest
  // of the name, and the result is true.
  template <typename Call>
  bool passed_on(const CosNaming::Name &n, Call call) const;
  void drop_bindings();

  PortableServer::POA_var adapter_;
  PortableServer::ObjectId_var object_id_;
  BindingIteratorRegistry *registry_;
  GHashTable *bindings_;  // key and value: the same NameBinding, by id
  CosNaming::NamingContext_var own_reference_;
};

// name_copy_from: the components of the name from first on.
CosNaming::Name name_copy_from(const CosNaming::Name &n, CORBA::ULong first);

#endif
