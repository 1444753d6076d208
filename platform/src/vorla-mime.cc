// MIME types from file name extensions.

#include "vorla-mime.h"

#include <string.h>

#include "vorla-check.h"

namespace {

struct Extension {
  const char *extension;  // lower case, without the dot
  const char *type;
};

// The image formats the image layer and the HTML widget read, and the
// other image files a desktop commonly holds.
constexpr Extension kExtensions[] = {
    {"bmp", "image/bmp"},
    {"gif", "image/gif"},
    {"ico", "image/x-ico"},
    {"jpe", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"pbm", "image/x-portable-bitmap"},
    {"pgm", "image/x-portable-graymap"},
    {"png", "image/png"},
    {"pnm", "image/x-portable-anymap"},
    {"ppm", "image/x-portable-pixmap"},
    {"svg", "image/svg+xml"},
    {"tga", "image/x-tga"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"xbm", "image/x-xbitmap"},
    {"xpm", "image/x-xpixmap"},
};

}  // namespace

const char *vorla_mime_type(const gchar *filename) {
  vorla_return_val_if_fail(filename != NULL, NULL);
  const char *base = strrchr(filename, '/');
  base = base ? base + 1 : filename;
  const char *dot = strrchr(base, '.');
  if (!dot || !dot[1]) return NULL;
  for (const Extension &e : kExtensions)
    if (g_ascii_strcasecmp(dot + 1, e.extension) == 0) return e.type;
  return NULL;
}
