// Pictures of widgets compared with stored reference pictures pixel by
// pixel. The references are <data_dir>/<name>.png, in the data folder of
// the test's own folder (VORLA_TEST_DATA_DIR) as a rule. Each picture
// taken is kept in the build folder (test-artefacts/) for a person to look
// at. With VORLA_UPDATE_REFERENCES=1 the pictures taken become the new
// references.
#ifndef VORLA_SCREENSHOT_H
#define VORLA_SCREENSHOT_H

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

namespace vorla_test {

// Largest difference of one channel that still counts as the same pixel.
constexpr int kTolerance = 24;

inline std::string reference_path(const std::string &data_dir, const std::string &name) {
  return data_dir + "/" + name + ".png";
}

inline std::string artefact_path(const std::string &name) {
  std::string dir = std::string(VORLA_BINARY_DIR) + "/test-artefacts";
  mkdir(dir.c_str(), 0755);
  return dir + "/" + name + ".png";
}

// Saves the picture, and compares it with the reference: the same size and
// no pixel further away than the tolerance.
inline void compare_with_reference(GdkPixbuf *shot, const std::string &data_dir,
                                   const std::string &name) {
  const std::string reference = reference_path(data_dir, name);
  ASSERT_NE(shot, nullptr);
  ASSERT_TRUE(gdk_pixbuf_save(shot, artefact_path(name).c_str(), "png", nullptr, NULL));
  const char *update = getenv("VORLA_UPDATE_REFERENCES");
  if (update && strcmp(update, "1") == 0) {
    ASSERT_TRUE(gdk_pixbuf_save(shot, reference.c_str(), "png", nullptr, NULL));
  }
  GdkPixbuf *ref = gdk_pixbuf_new_from_file(reference.c_str(), nullptr);
  ASSERT_NE(ref, nullptr) << "no reference picture " << reference;
  int w = gdk_pixbuf_get_width(shot), h = gdk_pixbuf_get_height(shot);
  EXPECT_EQ(gdk_pixbuf_get_width(ref), w);
  EXPECT_EQ(gdk_pixbuf_get_height(ref), h);
  if (gdk_pixbuf_get_width(ref) == w && gdk_pixbuf_get_height(ref) == h) {
    int bad = 0, first_x = -1, first_y = -1;
    int ns = gdk_pixbuf_get_n_channels(shot), nr = gdk_pixbuf_get_n_channels(ref);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const guchar *a = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot) + x * ns;
        const guchar *b = gdk_pixbuf_get_pixels(ref) + y * gdk_pixbuf_get_rowstride(ref) + x * nr;
        for (int k = 0; k < 3; ++k)
          if (abs(a[k] - b[k]) > kTolerance) {
            if (!bad++) first_x = x, first_y = y;
            break;
          }
      }
    EXPECT_EQ(bad, 0) << name << ": first differing pixel at " << first_x << "," << first_y
                      << "; the picture taken is " << artefact_path(name);
  }
  g_object_unref(ref);
}

}  // namespace vorla_test

#endif
