// Marshalled connections through a GClosure whose marshal turns the
// signal's GValues into a GtkArg array.

#include "vorla-relay-closure.h"

#include <string.h>

#include <vector>

#include "vorla-object-args.h"

namespace {

struct RelayClosure {
  GClosure closure;
  GtkCallbackMarshal relay;
  GtkDestroyNotify destroy;
};

void relay_marshal(GClosure *closure, GValue *return_value, guint n_param_values,
                   const GValue *param_values, gpointer, gpointer) {
  auto *rc = reinterpret_cast<RelayClosure *>(closure);
  GtkObject *object = GTK_OBJECT(g_value_get_object(&param_values[0]));
  guint n_args = n_param_values - 1;
  std::vector<GtkArg> args(n_args + 1);
  for (guint i = 0; i < n_args; ++i) vorla::arg_from_value(&param_values[i + 1], &args[i]);
  // The relay writes the return value through the element after the last
  // (GTK_RETLOC_*), into a GtkArg of its own, which is then read back.
  GtkArg ret;
  memset(&ret, 0, sizeof ret);
  args[n_args].type = return_value ? G_VALUE_TYPE(return_value) : G_TYPE_NONE;
  args[n_args].name = nullptr;
  args[n_args].d.pointer_data = &ret.d;
  rc->relay(object, closure->data, n_args, args.data());
  if (return_value && !vorla::arg_to_value(ret, return_value, false))
    g_value_set_pointer(return_value, ret.d.pointer_data);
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
