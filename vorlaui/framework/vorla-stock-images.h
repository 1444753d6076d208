// The pixels of the built-in stock images: packed RGB, magenta where
// transparent. Most come from the Tango icon theme, converted at build time
// (vorla-stock-artwork.txt names the picture of each); the few Tango has
// nothing close for are drawn from small recipes when the registry is first
// used.
#ifndef VORLA_STOCK_IMAGES_H
#define VORLA_STOCK_IMAGES_H

#include <glib.h>
#include <stddef.h>

#include <vector>

namespace vorla::stock {

struct BuiltinImage {
  int width = 0;
  int height = 0;
  std::vector<guchar> rgb;
};

// One row of the artwork table, made at build time: a square image of size
// pixels with its packed RGB data, or rgb NULL for an image drawn here.
struct ArtworkRow {
  const char *name;
  int size;
  const guchar *rgb;
};

extern const ArtworkRow kArtworkRows[];
extern const size_t kArtworkRowCount;

// The image for name: a toolbar icon ("New"), a labelled toolbar icon
// ("Add"), a button image of its own ("Button_Ok"), or one of the two menu
// images of their own ("Menu_", "Menu_Scores"). NULL for other names. The
// images live until the process ends.
const BuiltinImage *builtin_image(const char *name);

}  // namespace vorla::stock

#endif
