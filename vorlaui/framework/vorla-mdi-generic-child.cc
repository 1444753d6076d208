// The generic MDI child: its four operations call the functions the
// application set, or their marshallers for language bindings.

#include "vorla-mdi-generic-child.h"

#include <string.h>

#include <initializer_list>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-relay-closure.h"
#include "vorla-type-register.h"

namespace {

// Lets an application supply a document's behaviour as plain callbacks instead of deriving a
// class. The setters at the end store a function, marshaller, data and notifier per operation in
// the child record. The class operations read those fields when they are called: a marshaller wins
// over a function, and with neither set each operation has its own fallback. Destroying the child
// empties the fields and notifies the owners of the data before the base class drops the views.
// The saved parent class serves the label fallback and the destroy chain.
VorlaMDIChildClass *parent_class = nullptr;

// One operation's four words, as the record holds them. The function
// fields have four different pointer types: they are written byte for byte.
struct Operation {
  // These are addresses of fields inside the child, so copying the record does not copy the
  // operation. Writes through it change the child, and it must not outlive that child.
  void *function;
  GtkCallbackMarshal *marshal;
  GtkDestroyNotify *notify;
  gpointer *data;
};

Operation create_view_op(VorlaMDIGenericChild *c) {
  return {&c->create_view, &c->create_view_marshal, &c->create_view_notify, &c->create_view_data};
}
Operation create_menus_op(VorlaMDIGenericChild *c) {
  return {&c->create_menus, &c->create_menus_marshal, &c->create_menus_notify,
          &c->create_menus_data};
}
Operation config_op(VorlaMDIGenericChild *c) {
  return {&c->get_config_string, &c->get_config_string_marshal, &c->get_config_string_notify,
          &c->get_config_string_data};
}
Operation label_op(VorlaMDIGenericChild *c) {
  return {&c->set_label, &c->set_label_marshal, &c->set_label_notify, &c->set_label_data};
}

// The previous notifier hears of its data first.
void set_operation(const Operation &op, gpointer function, GtkCallbackMarshal marshal,
                   gpointer data, GtkDestroyNotify notify) {
  // The notifier runs while the fields still hold the old operation; the new values are stored
  // after it returns.
  if (*op.notify) (*op.notify)(*op.data);
  // Copies the pointer's own bytes, which relies on function pointers having the size of a
  // gpointer, as they do on POSIX systems.
  memcpy(op.function, &function, sizeof function);
  *op.marshal = marshal;
  *op.data = data;
  *op.notify = notify;
}

// Declared ahead because the type definition below needs the class initialiser, which in turn
// names the other functions.
GtkWidget *generic_create_view(VorlaMDIChild *child, gpointer);
GList *generic_create_menus(VorlaMDIChild *child, GtkWidget *view, gpointer);
gchar *generic_get_config_string(VorlaMDIChild *child, gpointer);
GtkWidget *generic_set_label(VorlaMDIChild *child, GtkWidget *old_label, gpointer);
void generic_destroy(GtkObject *object);
void vorla_mdi_generic_child_class_init(VorlaMDIGenericChildClass *klass);

}  // namespace

VORLA_DEFINE_TYPE(vorla_mdi_generic_child_get_type, VorlaMDIGenericChild, VorlaMDIGenericChildClass,
                  VORLA_TYPE_MDI_CHILD, vorla_mdi_generic_child_class_init, nullptr)

namespace {

void vorla_mdi_generic_child_class_init(VorlaMDIGenericChildClass *klass) {
  parent_class = static_cast<VorlaMDIChildClass *>(gtk_type_class(VORLA_TYPE_MDI_CHILD));
  auto *child_class = VORLA_MDI_CHILD_CLASS(klass);
  // The base class leaves this slot null, and vorla_mdi_child_add_view returns early on a null
  // slot. Filling it here means that a child without a creator gets as far as generic_create_view.
  child_class->create_view = generic_create_view;
  child_class->create_menus = generic_create_menus;
  child_class->get_config_string = generic_get_config_string;
  child_class->set_label = generic_set_label;
  GTK_OBJECT_CLASS(klass)->destroy = generic_destroy;
}

// The marshaller gets the operation's arguments as GtkArg records (a NULL
// object first) and leaves the result in the return slot.
struct Params {
  // Room for two arguments, the most an operation passes: the child, then a view or an old label.
  // g_value_init needs zeroed values, hence the initialisers.
  GValue values[2] = {G_VALUE_INIT, G_VALUE_INIT};
  guint n = 0;
  // Unsets just the first n values, dropping the references they took, also when an exception
  // leaves the operation. A copy would unset them twice, so the record is passed by reference.
  ~Params() {
    for (guint i = 0; i < n; ++i) g_value_unset(&values[i]);
  }
  // There is no bounds check: a third call would write past the array. A null object is accepted,
  // as when there is no old label yet.
  void add_object(GType type, gpointer object) {
    g_value_init(&values[n], type);
    g_value_set_object(&values[n], object);
    ++n;
  }
};

GtkArg call_marshal(const Operation &op, const Params &params, GType return_type) {
  return vorla::call_relay(*op.marshal, nullptr, *op.data, params.n, params.values, return_type);
}

// With both a marshaller and a function set, the function is not called from here; the marshaller
// receives the data in its place.
GtkWidget *generic_create_view(VorlaMDIChild *child, gpointer) try {
  auto *generic = VORLA_MDI_GENERIC_CHILD(child);
  Operation op = create_view_op(generic);
  if (generic->create_view_marshal) {
    Params params;
    params.add_object(VORLA_TYPE_MDI_CHILD, child);
    return GTK_WIDGET(GTK_VALUE_OBJECT(call_marshal(op, params, GTK_TYPE_WIDGET)));
  }
  if (generic->create_view) return generic->create_view(child, generic->create_view_data);
  // Reached when neither form was set; the base class has no view creator to fall back on. A
  // destroyed child, whose fields are empty, is turned away earlier by vorla_mdi_child_add_view.
  vorla_fatal("VorlaMDIGenericChild: No method for creating views was provided!");
} catch (...) {
  // Exceptions must stop here, because the callers may be C code. vorla_mdi_child_add_view takes a
  // null view as none made.
  return vorla::caught(__func__, nullptr);
}

GList *generic_create_menus(VorlaMDIChild *child, GtkWidget *view, gpointer) try {
  auto *generic = VORLA_MDI_GENERIC_CHILD(child);
  Operation op = create_menus_op(generic);
  if (generic->create_menus_marshal) {
    Params params;
    params.add_object(VORLA_TYPE_MDI_CHILD, child);
    params.add_object(GTK_TYPE_WIDGET, view);
    // The list travels as a bare pointer, so nothing checks that a marshaller really returned a
    // GList.
    return static_cast<GList *>(GTK_VALUE_POINTER(call_marshal(op, params, GTK_TYPE_POINTER)));
  }
  if (generic->create_menus) return generic->create_menus(child, view, generic->create_menus_data);
  // Menus are optional: unlike a missing view creator, a missing menu creator just gives null.
  return nullptr;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

gchar *generic_get_config_string(VorlaMDIChild *child, gpointer) try {
  auto *generic = VORLA_MDI_GENERIC_CHILD(child);
  Operation op = config_op(generic);
  if (generic->get_config_string_marshal) {
    Params params;
    params.add_object(VORLA_TYPE_MDI_CHILD, child);
    return GTK_VALUE_STRING(call_marshal(op, params, GTK_TYPE_STRING));
  }
  if (generic->get_config_string)
    return generic->get_config_string(child, generic->get_config_string_data);
  // A child with no config function has no description, which is reported as null rather than as
  // an empty string.
  return nullptr;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *generic_set_label(VorlaMDIChild *child, GtkWidget *old_label, gpointer) try {
  auto *generic = VORLA_MDI_GENERIC_CHILD(child);
  Operation op = label_op(generic);
  if (generic->set_label_marshal) {
    Params params;
    params.add_object(VORLA_TYPE_MDI_CHILD, child);
    params.add_object(GTK_TYPE_WIDGET, old_label);
    return GTK_WIDGET(GTK_VALUE_OBJECT(call_marshal(op, params, GTK_TYPE_WIDGET)));
  }
  if (generic->set_label) return generic->set_label(child, old_label, generic->set_label_data);
  // The base operation writes the child's name into the old label, or makes a new label when
  // old_label is null. This also serves a destroyed child, since the name is kept until finalize.
  return parent_class->set_label(child, old_label, nullptr);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

// GTK 2 destroys an object twice: each notifier is cleared once called,
// so none hears of its data again. The operation goes with its data: a
// child held past its destroy calls no function with data released.
void generic_destroy(GtkObject *object) {
  auto *generic = VORLA_MDI_GENERIC_CHILD(object);
  vorla::first_destroy(object);
  for (const Operation &op :
       {create_view_op(generic), create_menus_op(generic), config_op(generic), label_op(generic)}) {
    // Both are copied out before the fields are cleared, so a notifier that gets back to this
    // child finds the operation already empty and cannot be called twice.
    GtkDestroyNotify notify = *op.notify;
    gpointer data = *op.data;
    memset(op.function, 0, sizeof(gpointer));
    *op.marshal = nullptr;
    *op.notify = nullptr;
    *op.data = nullptr;
    if (notify) notify(data);
  }
  // Chained last: the base class removes the remaining views, and by then no application function
  // is left to be called.
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

}  // namespace

GtkObject *vorla_mdi_generic_child_new(const gchar *name) {
  auto *child = VORLA_MDI_CHILD(gtk_type_new(vorla_mdi_generic_child_get_type()));
  // Set directly rather than through vorla_mdi_child_set_name, as a new child has no parent whose
  // list would need updating. The name is copied; null stays null and is shown as an empty label.
  child->name = g_strdup(name);
  return GTK_OBJECT(child);
}

// The short form still runs the notifier of the operation it replaces, and leaves none for the new
// data: the caller keeps that alive while it is set. The other short setters work the same way.
void vorla_mdi_generic_child_set_view_creator(VorlaMDIGenericChild *child,
                                              VorlaMDIChildViewCreator func, gpointer data) {
  vorla_mdi_generic_child_set_view_creator_full(child, func, nullptr, data, nullptr);
}

// Call this before the first view is added. If marshal is given, func may be null.
void vorla_mdi_generic_child_set_view_creator_full(VorlaMDIGenericChild *child,
                                                   VorlaMDIChildViewCreator func,
                                                   GtkCallbackMarshal marshal, gpointer data,
                                                   GtkDestroyNotify notify) {
  set_operation(create_view_op(child), reinterpret_cast<gpointer>(func), marshal, data, notify);
}

void vorla_mdi_generic_child_set_menu_creator(VorlaMDIGenericChild *child,
                                              VorlaMDIChildMenuCreator func, gpointer data) {
  vorla_mdi_generic_child_set_menu_creator_full(child, func, nullptr, data, nullptr);
}

void vorla_mdi_generic_child_set_menu_creator_full(VorlaMDIGenericChild *child,
                                                   VorlaMDIChildMenuCreator func,
                                                   GtkCallbackMarshal marshal, gpointer data,
                                                   GtkDestroyNotify notify) {
  set_operation(create_menus_op(child), reinterpret_cast<gpointer>(func), marshal, data, notify);
}

void vorla_mdi_generic_child_set_config_func(VorlaMDIGenericChild *child,
                                             VorlaMDIChildConfigFunc func, gpointer data) {
  // Passing a null func here removes the operation, so the child has no description again.
  vorla_mdi_generic_child_set_config_func_full(child, func, nullptr, data, nullptr);
}

void vorla_mdi_generic_child_set_config_func_full(VorlaMDIGenericChild *child,
                                                  VorlaMDIChildConfigFunc func,
                                                  GtkCallbackMarshal marshal, gpointer data,
                                                  GtkDestroyNotify notify) {
  set_operation(config_op(child), reinterpret_cast<gpointer>(func), marshal, data, notify);
}

void vorla_mdi_generic_child_set_label_func(VorlaMDIGenericChild *child,
                                            VorlaMDIChildLabelFunc func, gpointer data) {
  vorla_mdi_generic_child_set_label_func_full(child, func, nullptr, data, nullptr);
}

void vorla_mdi_generic_child_set_label_func_full(VorlaMDIGenericChild *child,
                                                 VorlaMDIChildLabelFunc func,
                                                 GtkCallbackMarshal marshal, gpointer data,
                                                 GtkDestroyNotify notify) {
  // Only the fields change: labels already made keep their text until the label operation next
  // runs. With func and marshal both null, the base class's label comes back.
  set_operation(label_op(child), reinterpret_cast<gpointer>(func), marshal, data, notify);
}
