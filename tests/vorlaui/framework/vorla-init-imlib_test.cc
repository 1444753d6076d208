// Start-up's image-library steps, in the test process itself: the image
// library is started and, as the preferences ask by default, its pixmap
// cache is switched off while the image cache keeps its size.

#include <gtest/gtest.h>

#include "gdk_imlib.h"
#include "vorla-init.h"
#include "x-test.h"

namespace {

struct CacheCase {
  gint pixmaps_before, images_before;
  gint pixmaps_after, images_after;
};

class StartUpImageCache : public ::testing::TestWithParam<CacheCase> {};

TEST_P(StartUpImageCache, PixmapCacheIsSwitchedOffUnlessASizeIsUnknown) {
  vorla_test::ScratchHome home;
  const CacheCase &c = GetParam();
  gdk_imlib_set_cache_info(c.pixmaps_before, c.images_before);
  const char *argv[] = {"cache-test", "--sm-disable", nullptr};
  ASSERT_EQ(vorla_init("cache-test", "1.0", 2, const_cast<char **>(argv)), 0);
  gint pixmaps = 0, images = 0;
  gdk_imlib_get_cache_info(&pixmaps, &images);
  EXPECT_EQ(pixmaps, c.pixmaps_after);
  EXPECT_EQ(images, c.images_after);
  EXPECT_NE(gdk_imlib_get_visual(), nullptr) << "the image library was started";
}

// Each case is its own test process: start-up runs once per process.
INSTANTIATE_TEST_SUITE_P(Sizes, StartUpImageCache,
                         ::testing::Values(CacheCase{4096, 2048, 0, 2048},
                                           CacheCase{-1, 2048, -1, 2048},
                                           CacheCase{4096, -1, 4096, -1}));

}  // namespace
