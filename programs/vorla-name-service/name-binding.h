// One binding of a naming context: a name component and what it names.
// Bindings are shared by the context's table, list snapshots and binding
// iterators, each holding a reference; the last one frees the binding.
#ifndef VORLA_NAME_SERVICE_NAME_BINDING_H
#define VORLA_NAME_SERVICE_NAME_BINDING_H

#include <omniORB4/CORBA.h>
#include <omniORB4/Naming.hh>

#include <string>

struct NameBinding {
  char *id;                  // own copy; the table's key
  char *kind;                // own copy; kept and listed, never compared
  CORBA::Object_ptr object;  // own duplicate
  int ref_count;
  unsigned char binding_type;  // 0 object binding, 1 context binding
  std::string endpoint;        // the object's address, once a liveness test found it
};

enum { NAME_BINDING_OBJECT = 0, NAME_BINDING_CONTEXT = 1 };

// A binding of the component to a duplicate of object, with one reference.
NameBinding *name_binding_new(const CosNaming::NameComponent &component, CORBA::Object_ptr object,
                              unsigned char binding_type);
NameBinding *name_binding_ref(NameBinding *binding);
void name_binding_unref(NameBinding *binding);

// The binding in the standard form: a one-component name and its type.
void name_binding_to_standard(const NameBinding *binding, CosNaming::Binding &out);

#endif
