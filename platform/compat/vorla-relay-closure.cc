// Marshalled connections through a GClosure whose marshal turns the
// signal's GValues into a GtkArg array.

#include "vorla-relay-closure.h"

#include <vector>

namespace {

struct RelayClosure {
  GClosure closure;
  GtkCallbackMarshal relay;
  GtkDestroyNotify destroy;
};

void value_to_arg(const GValue *value, GtkArg *arg) {
  arg->type = G_VALUE_TYPE(value);
  arg->name = nullptr;
  switch (G_TYPE_FUNDAMENTAL(arg->type)) {
    case G_TYPE_CHAR: arg->d.char_data = g_value_get_schar(value); break;
    case G_TYPE_UCHAR: arg->d.uchar_data = g_value_get_uchar(value); break;
    case G_TYPE_BOOLEAN: arg->d.bool_data = g_value_get_boolean(value); break;
    case G_TYPE_INT: arg->d.int_data = g_value_get_int(value); break;
    case G_TYPE_UINT: arg->d.uint_data = g_value_get_uint(value); break;
    case G_TYPE_LONG: arg->d.long_data = g_value_get_long(value); break;
    case G_TYPE_ULONG: arg->d.ulong_data = g_value_get_ulong(value); break;
    case G_TYPE_ENUM: arg->d.int_data = g_value_get_enum(value); break;
    case G_TYPE_FLAGS: arg->d.uint_data = g_value_get_flags(value); break;
    case G_TYPE_FLOAT: arg->d.float_data = g_value_get_float(value); break;
    case G_TYPE_DOUBLE: arg->d.double_data = g_value_get_double(value); break;
    case G_TYPE_STRING: arg->d.string_data = const_cast<gchar *>(g_value_get_string(value)); break;
    case G_TYPE_OBJECT: arg->d.object_data = GTK_OBJECT(g_value_get_object(value)); break;
    case G_TYPE_BOXED: arg->d.pointer_data = g_value_get_boxed(value); break;
    default: arg->d.pointer_data = g_value_get_pointer(value); break;
  }
}

// The return location the relay writes through (GTK_RETLOC_*), read back
// into the signal's return value.
union ReturnStore {
  gchar c;
  guchar uc;
  gboolean b;
  gint i;
  guint u;
  glong l;
  gulong ul;
  gfloat f;
  gdouble d;
  gpointer p;
};

void store_return(const ReturnStore &r, GValue *value) {
  switch (G_TYPE_FUNDAMENTAL(G_VALUE_TYPE(value))) {
    case G_TYPE_CHAR: g_value_set_schar(value, r.c); break;
    case G_TYPE_UCHAR: g_value_set_uchar(value, r.uc); break;
    case G_TYPE_BOOLEAN: g_value_set_boolean(value, r.b); break;
    case G_TYPE_INT: g_value_set_int(value, r.i); break;
    case G_TYPE_UINT: g_value_set_uint(value, r.u); break;
    case G_TYPE_LONG: g_value_set_long(value, r.l); break;
    case G_TYPE_ULONG: g_value_set_ulong(value, r.ul); break;
    case G_TYPE_ENUM: g_value_set_enum(value, r.i); break;
    case G_TYPE_FLAGS: g_value_set_flags(value, r.u); break;
    case G_TYPE_FLOAT: g_value_set_float(value, r.f); break;
    case G_TYPE_DOUBLE: g_value_set_double(value, r.d); break;
    case G_TYPE_STRING: g_value_set_string(value, static_cast<gchar *>(r.p)); break;
    case G_TYPE_OBJECT: g_value_set_object(value, r.p); break;
    case G_TYPE_BOXED: g_value_set_boxed(value, r.p); break;
    default: g_value_set_pointer(value, r.p); break;
  }
}

void relay_marshal(GClosure *closure, GValue *return_value, guint n_param_values,
                   const GValue *param_values, gpointer, gpointer) {
  auto *rc = reinterpret_cast<RelayClosure *>(closure);
  GtkObject *object = GTK_OBJECT(g_value_get_object(&param_values[0]));
  guint n_args = n_param_values - 1;
  std::vector<GtkArg> args(n_args + 1);
  for (guint i = 0; i < n_args; ++i) value_to_arg(&param_values[i + 1], &args[i]);
  ReturnStore ret = {};
  args[n_args].type = return_value ? G_VALUE_TYPE(return_value) : G_TYPE_NONE;
  args[n_args].name = nullptr;
  args[n_args].d.pointer_data = &ret;
  rc->relay(object, closure->data, n_args, args.data());
  if (return_value) store_return(ret, return_value);
}

// The data comes as the notifier's own: GLib has cleared the closure's
// data field by the time finalize notifiers run.
void relay_finalize(gpointer data, GClosure *closure) {
  auto *rc = reinterpret_cast<RelayClosure *>(closure);
  if (rc->destroy) rc->destroy(data);
}

}  // namespace

namespace vorla {

gulong connect_relay(GtkObject *object, const gchar *signal, GtkCallbackMarshal relay,
                     gpointer data, GtkDestroyNotify destroy, gboolean after) {
  GClosure *closure = g_closure_new_simple(sizeof(RelayClosure), data);
  auto *rc = reinterpret_cast<RelayClosure *>(closure);
  rc->relay = relay;
  rc->destroy = destroy;
  g_closure_add_finalize_notifier(closure, data, relay_finalize);
  g_closure_set_marshal(closure, relay_marshal);
  return g_signal_connect_closure(object, signal, closure, after);
}

}  // namespace vorla
