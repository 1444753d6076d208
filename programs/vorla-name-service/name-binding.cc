/*
 * Keeps a reference-counted record of one name component and its object, and converts it to the
 * standard Binding. name_binding_new() hands the caller the first reference; the
 * name_binding_unref() that brings the count to zero frees everything.
 */
#include "name-binding.h"

#include <glib.h>

NameBinding *name_binding_new(const CosNaming::NameComponent &component, CORBA::Object_ptr object,
                              unsigned char binding_type) {
  NameBinding *binding = new NameBinding();
  binding->id = g_strdup(component.id);
  binding->kind = g_strdup(component.kind);
  binding->object = CORBA::Object::_duplicate(object);
  binding->ref_count = 1;
  binding->binding_type = binding_type;
  return binding;
}

NameBinding *name_binding_ref(NameBinding *binding) {
  ++binding->ref_count;
  return binding;
}

void name_binding_unref(NameBinding *binding) {
  if (--binding->ref_count > 0) return;
  g_free(binding->id);
  g_free(binding->kind);
  CORBA::release(binding->object);
  delete binding;
}

void name_binding_to_standard(const NameBinding *binding, CosNaming::Binding &out) {
  out.binding_name.length(1);
  // The Binding frees its strings through the ORB, so it gets its own copies, which outlast the
  // record.
  out.binding_name[0].id = CORBA::string_dup(binding->id);
  out.binding_name[0].kind = CORBA::string_dup(binding->kind);
  out.binding_type =
      binding->binding_type == NAME_BINDING_CONTEXT ? CosNaming::ncontext : CosNaming::nobject;
}
