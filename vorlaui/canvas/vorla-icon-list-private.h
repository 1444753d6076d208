// What the icon selection needs of the icon list beyond its public calls.
#ifndef VORLA_ICON_LIST_PRIVATE_H
#define VORLA_ICON_LIST_PRIVATE_H

#include "vorla-icon-list.h"

namespace vorla_canvas {

// Appends an icon that owns its image: the image is destroyed with the
// icon. The new icon's index.
int append_owned_image(VorlaIconList *gil, GdkImlibImage *im, const char *text);

}  // namespace vorla_canvas

#endif
