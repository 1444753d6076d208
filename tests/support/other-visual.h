// A true-colour visual of the image layer's depth other than the image
// layer's own: an image widget given a colour map of it takes a window of
// its own. Include it last: Xlib defines names that clash with the test
// framework.
#ifndef VORLA_OTHER_VISUAL_H
#define VORLA_OTHER_VISUAL_H

#include <gdk/gdkx.h>
#include "gdk_imlib.h"

namespace vorla_test {

// NULL when the server offers none.
inline GdkVisual *other_visual() {
  GdkVisual *layer = gdk_imlib_get_visual();
  GList *visuals = gdk_list_visuals();
  GdkVisual *found = nullptr;
  for (GList *l = visuals; l && !found; l = l->next) {
    auto *v = static_cast<GdkVisual *>(l->data);
    if (v != layer && v->type == GDK_VISUAL_TRUE_COLOR && v->depth == layer->depth &&
        gdk_x11_visual_get_xvisual(v)->visualid != gdk_x11_visual_get_xvisual(layer)->visualid)
      found = v;
  }
  g_list_free(visuals);
  return found;
}

}  // namespace vorla_test

#endif
