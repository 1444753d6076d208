// Registration of the library's GTK classes through GTK's type table, so
// that every get_type function is one line.
#ifndef VORLA_TYPE_REGISTER_H
#define VORLA_TYPE_REGISTER_H

#include <gtk/gtk.h>

namespace vorla {

// Registers a GtkObject type once: parent, name, record and class sizes,
// class and instance initialisers (either may be NULL).
inline GtkType unique_type(GtkType parent, const char *name, guint instance_size,
                           guint class_size, GtkClassInitFunc class_init,
                           GtkObjectInitFunc init) {
  GtkTypeInfo info = {const_cast<gchar *>(name), instance_size, class_size, class_init, init,
                      nullptr, nullptr, nullptr};
  return gtk_type_unique(parent, &info);
}

template <class Klass, class Instance = void>
GtkType unique_type(GtkType parent, const char *name, guint instance_size, guint class_size,
                    void (*class_init)(Klass *), void (*init)(Instance *) = nullptr) {
  return unique_type(parent, name, instance_size, class_size,
                     reinterpret_cast<GtkClassInitFunc>(class_init),
                     reinterpret_cast<GtkObjectInitFunc>(init));
}

// The same, with the record and class sizes taken from the two types.
template <typename Instance, typename Class>
GtkType register_type(GtkType parent, const char *name, void (*class_init)(Class *),
                      void (*init)(Instance *)) {
  return unique_type(parent, name, sizeof(Instance), sizeof(Class), class_init, init);
}

}  // namespace vorla

#endif
