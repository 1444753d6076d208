// The one way to define a GTK class: VORLA_DEFINE_TYPE writes its get_type
// function, which registers the type in GTK's type table on the first call
// (thread-safe, as any function-local static) and returns it ever after.
//
//   VORLA_DEFINE_TYPE(vorla_dock_get_type, VorlaDock, VorlaDockClass,
//                     GTK_TYPE_CONTAINER, vorla_dock_class_init, vorla_dock_init)
//
// The type is named after its instance record ("VorlaDock"); the record and
// class sizes come from the two types; the instance initialiser may be
// nullptr. A class whose records are shared with its parent (the rectangle
// and the ellipse over the rectangle-ellipse base) names the typedefs that
// carry its own name.
#ifndef VORLA_TYPE_REGISTER_H
#define VORLA_TYPE_REGISTER_H

#include <gtk/gtk.h>

namespace vorla {

// Registers a GtkObject type: parent, name, the sizes of Instance and
// Class, class and instance initialisers (init may be nullptr).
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

#define VORLA_DEFINE_TYPE(get_type, Instance, Class, parent, class_init, init)            \
  GtkType get_type(void) {                                                                \
    static const GtkType type =                                                           \
        vorla::register_type<Instance, Class>((parent), #Instance, (class_init), (init)); \
    return type;                                                                          \
  }

#endif
