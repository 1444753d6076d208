// Registration of the library's GTK classes through GTK's type table, so
// that every get_type function is one line.
#ifndef VORLA_TYPE_REGISTER_H
#define VORLA_TYPE_REGISTER_H

#include <gtk/gtk.h>

namespace vorla {

// Registers the class name under parent with the given init functions;
// the record and class sizes come from the two types.
template <typename Instance, typename Class>
GtkType register_type(GtkType parent, const char *name, void (*class_init)(Class *),
                      void (*init)(Instance *)) {
  GtkTypeInfo info = {const_cast<gchar *>(name),
                      sizeof(Instance),
                      sizeof(Class),
                      reinterpret_cast<GtkClassInitFunc>(class_init),
                      reinterpret_cast<GtkObjectInitFunc>(init),
                      nullptr,
                      nullptr,
                      nullptr};
  return gtk_type_unique(parent, &info);
}

}  // namespace vorla

#endif
