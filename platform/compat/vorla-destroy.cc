// The mark of an object whose shutdown has run, kept as object data.

#include "vorla-destroy.h"

namespace {

GQuark destroyed_quark() {
  static const GQuark quark = g_quark_from_static_string("vorla-destroyed");
  return quark;
}

}  // namespace

namespace vorla {

bool first_destroy(GtkObject *object) {
  if (destroyed(object)) return false;
  g_object_set_qdata(G_OBJECT(object), destroyed_quark(), GINT_TO_POINTER(1));
  return true;
}

bool destroyed(GtkObject *object) {
  return g_object_get_qdata(G_OBJECT(object), destroyed_quark()) != nullptr;
}

}  // namespace vorla
