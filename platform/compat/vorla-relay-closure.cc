// Marshalled connections through a GClosure whose marshal turns the
// signal's GValues into a GtkArg array.

#include "vorla-relay-closure.h"

#include <string.h>

#include <vector>

#include "vorla-guard.h"
#include "vorla-object-args.h"

namespace {

struct RelayClosure {
  GClosure closure;
  GtkCallbackMarshal relay;
  GtkDestroyNotify destroy;
};

void relay_marshal(GClosure *closure, GValue *return_value, guint n_param_values,
                   const GValue *param_values, gpointer, gpointer) try {
  auto *rc = reinterpret_cast<RelayClosure *>(closure);
  GtkObject *object = GTK_OBJECT(g_value_get_object(&param_values[0]));
  GtkArg ret =
      vorla::call_relay(rc->relay, object, closure->data, n_param_values - 1, param_values + 1,
                        return_value ? G_VALUE_TYPE(return_value) : G_TYPE_NONE);
  if (return_value && !vorla::arg_to_value(ret, return_value, false))
    g_value_set_pointer(return_value, ret.d.pointer_data);
} catch (...) {
  vorla::caught(__func__);
}

// The data comes as the notifier's own: GLib has cleared the closure's
// data field by the time finalize notifiers run.
void relay_finalize(gpointer data, GClosure *closure) {
  auto *rc = reinterpret_cast<RelayClosure *>(closure);
  if (rc->destroy) rc->destroy(data);
}

}  // namespace

namespace vorla {

GtkArg call_relay(GtkCallbackMarshal relay, GtkObject *object, gpointer data, guint n_params,
                  const GValue *params, GType return_type) {
  std::vector<GtkArg> args(n_params + 1);
  for (guint i = 0; i < n_params; ++i) arg_from_value(&params[i], &args[i]);
  // The relay writes the return value through the element after the last
  // (GTK_RETLOC_*), into a GtkArg of its own.
  GtkArg ret;
  memset(&ret, 0, sizeof ret);
  ret.type = return_type;
  args[n_params].type = return_type;
  args[n_params].name = nullptr;
  args[n_params].d.pointer_data = &ret.d;
  relay(object, data, n_params, args.data());
  return ret;
}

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
