// GTK 1.2's argument lists over GTK 2 properties.

#include "vorla-object-args.h"

#include <gobject/gvaluecollector.h>
#include <string.h>

namespace vorla {

namespace {

// The message left in *error is newly allocated, and the collectors pass it on to their caller to
// free. Properties of parent classes are found too.
GParamSpec *find_writable(GObject *object, const char *name, char **error) {
  GParamSpec *pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(object), name);
  if (!pspec) {
    *error = g_strdup_printf("could not find argument \"%s\" in the `%s' class ancestry", name,
                             G_OBJECT_TYPE_NAME(object));
    return nullptr;
  }
  if (!(pspec->flags & G_PARAM_WRITABLE)) {
    *error = g_strdup_printf("argument \"%s\" of class `%s' is not writable", name,
                             G_OBJECT_TYPE_NAME(object));
    return nullptr;
  }
  return pspec;
}

// Argument ids have meaning only within the class that registered them, so get_arg is taken from
// the class that owns the property, not from the object's own class, which may be derived. Peeking
// adds no reference; the living object keeps the class loaded.
void taking_get_property(GObject *object, guint id, GValue *value, GParamSpec *pspec) {
  auto *klass = static_cast<GtkObjectClass *>(g_type_class_peek(pspec->owner_type));
  if (!klass->get_arg) return;
  GtkArg arg;
  memset(&arg, 0, sizeof arg);
  arg.type = G_VALUE_TYPE(value);
  arg.name = const_cast<gchar *>(pspec->name);
  klass->get_arg(GTK_OBJECT(object), &arg, id);
  // An argument the class cannot read comes back as GTK_TYPE_INVALID: the
  // value keeps its default.
  if (arg.type == G_TYPE_INVALID) return;
  // The value now owns what get_arg put in the record, so get_arg must return a newly made string
  // or boxed record: one it still kept itself would be freed when the value is unset.
  arg_to_value(arg, value, true);
}

}  // namespace

// The switch goes by the fundamental type, so a GtkShadowType value takes the G_TYPE_ENUM case.
// The type recorded in arg is not looked at: the caller must make sure that the union holds what
// the value's type calls for.
bool arg_to_value(const GtkArg &arg, GValue *value, bool take) {
  switch (G_TYPE_FUNDAMENTAL(G_VALUE_TYPE(value))) {
    case G_TYPE_CHAR: g_value_set_schar(value, GTK_VALUE_CHAR(arg)); return true;
    case G_TYPE_UCHAR: g_value_set_uchar(value, GTK_VALUE_UCHAR(arg)); return true;
    case G_TYPE_BOOLEAN: g_value_set_boolean(value, GTK_VALUE_BOOL(arg)); return true;
    case G_TYPE_INT: g_value_set_int(value, GTK_VALUE_INT(arg)); return true;
    case G_TYPE_UINT: g_value_set_uint(value, GTK_VALUE_UINT(arg)); return true;
    case G_TYPE_LONG: g_value_set_long(value, GTK_VALUE_LONG(arg)); return true;
    case G_TYPE_ULONG: g_value_set_ulong(value, GTK_VALUE_ULONG(arg)); return true;
    case G_TYPE_ENUM: g_value_set_enum(value, GTK_VALUE_ENUM(arg)); return true;
    case G_TYPE_FLAGS: g_value_set_flags(value, GTK_VALUE_FLAGS(arg)); return true;
    case G_TYPE_FLOAT: g_value_set_float(value, GTK_VALUE_FLOAT(arg)); return true;
    case G_TYPE_DOUBLE: g_value_set_double(value, GTK_VALUE_DOUBLE(arg)); return true;
    case G_TYPE_STRING:
      if (take)
        g_value_take_string(value, GTK_VALUE_STRING(arg));
      else
        g_value_set_string(value, GTK_VALUE_STRING(arg));
      return true;
    case G_TYPE_BOXED:
      if (take)
        g_value_take_boxed(value, GTK_VALUE_BOXED(arg));
      else
        g_value_set_boxed(value, GTK_VALUE_BOXED(arg));
      return true;
    case G_TYPE_POINTER: g_value_set_pointer(value, GTK_VALUE_POINTER(arg)); return true;
    // Here take makes no difference: the value adds a reference of its own, and the caller's stays
    // with the caller.
    case G_TYPE_OBJECT: g_value_set_object(value, GTK_VALUE_OBJECT(arg)); return true;
    default: return false;
  }
}

// Strings, boxed records and objects in the record still belong to the value, so the record must
// not be used after the value is unset or changed.
void arg_from_value(const GValue *value, GtkArg *arg) {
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

ArgList::~ArgList() {
  for (GValue &v : values_) g_value_unset(&v);
}

// The GValue is copied bit by bit and its contents now belong to the list, so the caller must not
// unset its own copy. Both vectors grow together: index i in one belongs to index i in the other.
void ArgList::add(GParamSpec *pspec, GValue *value) {
  pspecs_.push_back(pspec);
  values_.push_back(*value);
}

// Notifications wait until every value is set, so handlers see the finished object. A name given
// twice is set twice, and the later value stands.
void ArgList::apply(GObject *object) const {
  g_object_freeze_notify(object);
  for (size_t i = 0; i < pspecs_.size(); ++i)
    g_object_set_property(object, pspecs_[i]->name, &values_[i]);
  g_object_thaw_notify(object);
}

// Each name must be resolved before its value can be read, since the property's type decides what
// is fetched from the va_list. After a bad name the rest cannot be read, so the walk stops: with
// "label", "OK", "bogus", 5, NULL the label is collected, "bogus" fails, and the collected label
// is freed with the local list.
bool collect_args(GObject *object, const char *first_name, va_list args, ArgList *out,
                  char **error) {
  *error = nullptr;
  va_list va;
  // The walk uses a copy that needs its own va_end, which is why failures break out of the loop
  // instead of returning.
  va_copy(va, args);
  bool ok = true;
  ArgList collected;
  for (const char *name = first_name; name; name = va_arg(va, const char *)) {
    GParamSpec *pspec = find_writable(object, name, error);
    if (!pspec) {
      ok = false;
      break;
    }
    GValue value = G_VALUE_INIT;
    char *collect_error = nullptr;
    G_VALUE_COLLECT_INIT(&value, pspec->value_type, va, 0, &collect_error);
    if (collect_error) {
      *error = collect_error;
      g_value_unset(&value);
      ok = false;
      break;
    }
    collected.add(pspec, &value);
  }
  va_end(va);
  if (!ok) return false;
  // Only a complete list reaches out; whatever out held before is unset along with the local list.
  out->swap(collected);
  return true;
}

bool collect_arg_array(GObject *object, guint nargs, const GtkArg *args, ArgList *out,
                       char **error) {
  *error = nullptr;
  ArgList collected;
  for (guint i = 0; i < nargs; ++i) {
    GParamSpec *pspec = find_writable(object, args[i].name, error);
    if (!pspec) return false;
    // The value is read from the record's union by the argument's type: a
    // record of another type would be read as what it does not hold.
    if (!g_type_is_a(args[i].type, pspec->value_type)) {
      const char *type_name = g_type_name(args[i].type);
      *error = g_strdup_printf("argument \"%s\" has invalid type `%s'", args[i].name,
                               type_name ? type_name : "invalid");
      return false;
    }
    GValue value = G_VALUE_INIT;
    // The value gets the property's type, not the argument's, so an argument of a derived type is
    // stored as the type the property declares.
    g_value_init(&value, pspec->value_type);
    // Strings and boxed records are copied, so the caller's array keeps its own.
    if (!arg_to_value(args[i], &value, false)) {
      g_value_unset(&value);
      *error = g_strdup_printf("argument \"%s\" has a type that cannot be set", args[i].name);
      return false;
    }
    collected.add(pspec, &value);
  }
  out->swap(collected);
  return true;
}

void take_arg_results(GObjectClass *klass) { klass->get_property = taking_get_property; }

void add_arg_types(GObjectClass *klass, const ArgType *types, size_t n) {
  for (size_t i = 0; i < n; ++i)
    gtk_object_add_arg_type(types[i].name, types[i].type, types[i].flags, types[i].id);
  // The reader goes in after the registrations because gtk_object_add_arg_type installs its own
  // copying proxy as get_property for readable arguments.
  take_arg_results(klass);
}

}  // namespace vorla
