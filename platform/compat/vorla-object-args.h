// GTK 1.2's argument lists over GTK 2 properties.
//
// The set_arg / get_arg slots of GtkObject still receive GtkArg records in
// GTK 2, but the toolkit no longer collects name/value lists itself the old
// way: g_object_set applies the pairs before a bad name and then warns in
// GObject's words, and the proxy that reads an argument copies what get_arg
// hands out, so a freshly made string or record would leak. These helpers
// collect a whole list first (nothing is applied when one name is bad), turn
// GtkArg records into values and back (for the relay closure too), and
// install a reader that takes what get_arg returns.
#ifndef VORLA_OBJECT_ARGS_H
#define VORLA_OBJECT_ARGS_H

#include <gtk/gtk.h>
#include <stdarg.h>

#include <vector>

namespace vorla {

// Stores a GtkArg's value into value, which is initialised to the
// argument's type: strings and boxed records are copied, or taken over
// with take. FALSE (value untouched) for a type no GtkArg carries.
bool arg_to_value(const GtkArg &arg, GValue *value, bool take);
// Fills the GtkArg from the value: its type, no name, and the value's
// contents as the value holds them (nothing is copied).
void arg_from_value(const GValue *value, GtkArg *arg);

// Collected argument values, unset when the list goes.
class ArgList {
 public:
  ArgList() = default;
  ~ArgList();
  ArgList(const ArgList &) = delete;
  ArgList &operator=(const ArgList &) = delete;
  bool empty() const { return pspecs_.empty(); }
  void add(GParamSpec *pspec, GValue *value);  // takes the value's contents
  void swap(ArgList &other) {
    pspecs_.swap(other.pspecs_);
    values_.swap(other.values_);
  }
  // Sets every collected value on the object, in order.
  void apply(GObject *object) const;

 private:
  std::vector<GParamSpec *> pspecs_;
  std::vector<GValue> values_;
};

// Collects the NULL-terminated name/value pairs for the object's class.
// On a bad name or value returns false and sets *error (caller frees with
// g_free); the list is then left empty. Consumes the va_list.
bool collect_args(GObject *object, const char *first_name, va_list args, ArgList *out,
                  char **error);
// The same for a GtkArg array.
bool collect_arg_array(GObject *object, guint nargs, const GtkArg *args, ArgList *out,
                       char **error);
// One argument of a class, as gtk_object_add_arg_type takes it.
struct ArgType {
  const char *name;  // "Class::name"
  GType type;
  guint flags;
  guint id;
};
// Registers the class's arguments in order and makes reads of them take
// what get_arg hands out (take_arg_results).
void add_arg_types(GObjectClass *klass, const ArgType *types, size_t n);

// Makes reads of the class's own arguments take the strings and boxed
// records that its get_arg hands out (GTK 1.2's "caller frees").
void take_arg_results(GObjectClass *klass);

}  // namespace vorla

#endif
