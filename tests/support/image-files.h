// Image files for the tests of the widgets that show them: a PNG of one
// colour, of any size, written where the test wants it.
#ifndef VORLA_IMAGE_FILES_H
#define VORLA_IMAGE_FILES_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

namespace vorla_test {

// Writes a width x height PNG of the colour 0xRRGGBB; FALSE on failure.
inline bool write_png(const std::string &path, int width, int height, guint32 rgb = 0x3060c0) {
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pb, rgb << 8 | 0xff);
  gboolean ok = gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, NULL);
  g_object_unref(pb);
  return ok;
}

}  // namespace vorla_test

#endif
