// Surviving a second destroy. GTK 2 runs an object's destroy slot more than
// once: gtk_object_destroy runs it, and the last reference runs it again
// (as GObject's dispose) on an object whose shutdown is already done; GTK
// keeps no mark of its own. So a destroy slot is written either to be
// idempotent, releasing every field through clear(), which leaves it NULL,
// or to do its once-only work under first_destroy(). It then chains up with
// chain_destroy(). Code that runs handlers which may destroy an object it
// goes on using keeps the object with Held; afterwards destroyed() tells,
// for a class whose destroy slot calls first_destroy(), whether it went.
#ifndef VORLA_DESTROY_H
#define VORLA_DESTROY_H

#include <gtk/gtk.h>

namespace vorla {

// Releases the field's value with free_fn (g_free, g_object_unref,
// art_svp_free, ...) when it holds one, and leaves the field NULL; the
// field is cleared first, so that code the release reaches sees it gone.
template <typename T, typename Free>
inline void clear(T *&field, Free free_fn) {
  if (T *value = field) {
    field = nullptr;
    free_fn(value);
  }
}

// Stores a copy of value (NULL stays NULL) in the field and frees the string
// it held. The copy is made first, so value may be the field's own text or a
// part of it.
inline void replace_copy(gchar *&field, const gchar *value) {
  gchar *copy = g_strdup(value);
  g_free(field);
  field = copy;
}

// Destroys an object nobody may have taken yet: one still floating is
// freed with the destroy, one held elsewhere stays for its holder.
inline void destroy_unowned(gpointer object) {
  g_object_ref_sink(object);
  gtk_object_destroy(GTK_OBJECT(object));
  g_object_unref(object);
}

// Whether a GtkMenu was destroyed, though still held. GTK marks no
// destroy of its own widgets, but a menu keeps its popup window until its
// destroy, which forgets it. FALSE for any other widget.
inline bool menu_destroyed(GtkWidget *widget) {
  return GTK_IS_MENU(widget) && !GTK_MENU(widget)->toplevel;
}

// Lets go of an object offered to a holder that no longer takes it: one
// still floating is freed, one held elsewhere stays for its holder.
inline void drop_unowned(gpointer object) { g_object_unref(g_object_ref_sink(object)); }

// Holds a reference to the object (NULL: none) for the scope's duration.
// A handler that the scope's code reaches may destroy the object and drop
// the reference it was kept by: the object stays in memory for the code
// after the handler, which asks destroyed() (or its own state) whether it
// is still in use.
class Held {
 public:
  explicit Held(gpointer object) : object_(object) {
    if (object_) g_object_ref(object_);
  }
  ~Held() {
    if (object_) g_object_unref(object_);
  }
  Held(const Held &) = delete;
  Held &operator=(const Held &) = delete;

 private:
  gpointer object_;
};

// TRUE the first time it is called for the object, FALSE ever after: the
// object is marked as shut down until it is finalized.
bool first_destroy(GtkObject *object);
// Whether first_destroy has been called for the object.
bool destroyed(GtkObject *object);

// Runs the parent class's destroy slot, when it has one.
inline void chain_destroy(GtkObjectClass *parent_class, GtkObject *object) {
  if (parent_class->destroy) parent_class->destroy(object);
}

}  // namespace vorla

#endif
