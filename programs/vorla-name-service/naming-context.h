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

// name_copy_from: the components of the name from first on.
CosNaming::Name name_copy_from(const CosNaming::Name &n, CORBA::ULong first);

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
  // The part of a name from one component on, as a name is walked down the
  // contexts of this process without being copied at each level.
  struct NamePart {
    const CosNaming::Name &name;
    CORBA::ULong first;
    CORBA::ULong length() const { return name.length() - first; }
    const CosNaming::NameComponent &operator[](CORBA::ULong i) const { return name[first + i]; }
    CosNaming::Name copy() const { return name_copy_from(name, first); }
  };

  NamingContextServant(PortableServer::POA_ptr adapter, BindingIteratorRegistry *registry);
  ~NamingContextServant() override;

  // The context, unless it was destroyed by a call served before: calls
  // that were already waiting for the main loop then find it gone, as later
  // ones do.
  NamingContextServant *live();
  NameBinding *lookup(const CosNaming::NameComponent &component) const;
  void insert(const CosNaming::NameComponent &component, CORBA::Object_ptr object,
              unsigned char binding_type);
  void remove(NameBinding *binding);
  // The binding of the component when its object lives; a dead one is
  // removed first.
  NameBinding *lookup_live(const CosNaming::NameComponent &component);
  // For a name of several components: the context its first component is
  // bound to (the binding's reference, not duplicated).
  CORBA::Object_ptr next_context(const NamePart &n) const;
  // Checks the name and walks it down to the context of this process that
  // holds its last component: returns that context (held in hold) with n
  // at the last component. When the walk reaches a context of another
  // process, call gets its reference and a copy of the rest of the name,
  // and the result is null.
  template <typename Call>
  NamingContextServant *walk(NamePart *n, PortableServer::ServantBase_var *hold, Call call);
  // bind and bind_context (replace false: a live binding of the name
  // raises AlreadyBound), rebind and rebind_context (replace true);
  // pass_on makes the same call on a context of another process.
  template <typename Call>
  void bind_as(const CosNaming::Name &name, CORBA::Object_ptr object, unsigned char binding_type,
               bool replace, Call pass_on);
  void drop_bindings();

  PortableServer::POA_var adapter_;
  PortableServer::ObjectId_var object_id_;
  BindingIteratorRegistry *registry_;
  GHashTable *bindings_;  // key and value: the same NameBinding, by id
  CosNaming::NamingContext_var own_reference_;
  bool destroyed_ = false;
};

#endif
