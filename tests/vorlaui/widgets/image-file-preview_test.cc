// Images scaled to fit the previews of the image and icon entries.

#include "widgets/image-file-preview.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageFilePreview, ImagesFitTheSquareKeepingTheirProportions) {
  const struct {
    int w, h, max, fit_w, fit_h;
  } rows[] = {
      {400, 200, 100, 100, 50},  {50, 300, 100, 16, 100},  // 100 / 300 x 50, truncated
      {96, 32, 48, 48, 16},      {20, 30, 48, 20, 30},     // smaller images keep their size
      {48, 48, 48, 48, 48},      {49, 49, 48, 48, 48},
      {100, 100, 100, 100, 100}, {101, 1, 100, 100, 1},  // never thinner than a pixel
  };
  for (const auto &r : rows) {
    int w = 0, h = 0;
    vorla_preview::fit(r.w, r.h, r.max, &w, &h);
    EXPECT_EQ(w, r.fit_w) << r.w << " x " << r.h << " in " << r.max;
    EXPECT_EQ(h, r.fit_h) << r.w << " x " << r.h << " in " << r.max;
  }
}

}  // namespace
