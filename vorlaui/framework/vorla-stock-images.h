// The pixels of the built-in stock images: packed RGB, magenta where
// transparent, drawn from small recipes when the registry is first used.
#ifndef VORLA_STOCK_IMAGES_H
#define VORLA_STOCK_IMAGES_H

#include <glib.h>

#include <vector>

namespace vorla::stock {

struct BuiltinImage {
  int width = 0;
  int height = 0;
  std::vector<guchar> rgb;
};

// The image drawn for name: a toolbar icon ("New"), a labelled toolbar icon
// ("Add"), a button image of its own ("Button_Ok"), or one of the two menu
// images of their own ("Menu_", "Menu_Scores"). NULL for other names. The
// images live until the process ends.
const BuiltinImage *builtin_image(const char *name);

}  // namespace vorla::stock

#endif
