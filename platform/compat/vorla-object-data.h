// A C++ record an object keeps as its object data under a key: made at the
// first look-up, deleted with the object or when the key is set again.
#ifndef VORLA_OBJECT_DATA_H
#define VORLA_OBJECT_DATA_H

#include <glib-object.h>

namespace vorla {

template <typename T>
T *object_data(gpointer object, const char *key) {
  auto *data = static_cast<T *>(g_object_get_data(G_OBJECT(object), key));
  if (!data) {
    data = new T;
    g_object_set_data_full(G_OBJECT(object), key, data,
                           [](gpointer p) { delete static_cast<T *>(p); });
  }
  return data;
}

}  // namespace vorla

#endif  // VORLA_OBJECT_DATA_H
