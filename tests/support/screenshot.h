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

// The number of pixels of two pictures of the same size that differ in a
// channel by more than the tolerance, and where the first one is.
inline int differing_pixels(GdkPixbuf *a, GdkPixbuf *b, int tolerance, int *first_x, int *first_y) {
  int bad = 0;
  *first_x = *first_y = -1;
  int na = gdk_pixbuf_get_n_channels(a), nb = gdk_pixbuf_get_n_channels(b);
  for (int y = 0; y < gdk_pixbuf_get_height(a); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(a); ++x) {
      const guchar *pa = gdk_pixbuf_get_pixels(a) + y * gdk_pixbuf_get_rowstride(a) + x * na;
      const guchar *pb = gdk_pixbuf_get_pixels(b) + y * gdk_pixbuf_get_rowstride(b) + x * nb;
      for (int k = 0; k < 3; ++k)
        if (abs(pa[k] - pb[k]) > tolerance) {
          if (!bad++) *first_x = x, *first_y = y;
          break;
        }
    }
  return bad;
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
    int first_x, first_y;
    int bad = differing_pixels(shot, ref, kTolerance, &first_x, &first_y);
    EXPECT_EQ(bad, 0) << name << ": first differing pixel at " << first_x << "," << first_y
                      << "; the picture taken is " << artefact_path(name);
  }
  g_object_unref(ref);
}

// Two pictures of one widget, taken before and after something that must
// leave it drawn as it was: the same, pixel for pixel.
inline void expect_same_picture(GdkPixbuf *before, GdkPixbuf *after) {
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  ASSERT_EQ(gdk_pixbuf_get_width(after), gdk_pixbuf_get_width(before));
  ASSERT_EQ(gdk_pixbuf_get_height(after), gdk_pixbuf_get_height(before));
  int first_x, first_y;
  EXPECT_EQ(differing_pixels(before, after, 0, &first_x, &first_y), 0)
      << "first differing pixel at " << first_x << "," << first_y;
}

}  // namespace vorla_test

#endif
