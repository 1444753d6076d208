// The plain-data rules of the stock images and accelerators: the blending
// scaler, the disabled blend, the colour key and the accelerator text form.

#include "vorla-stock-logic.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

using vorla::stock::accel_parse;
using vorla::stock::accel_text;
using vorla::stock::blend_channel;
using vorla::stock::blend_scale;
using vorla::stock::colour_key;

constexpr guchar M[3] = {255, 0, 255};  // transparent
constexpr guchar K[3] = {0, 0, 0};
constexpr guchar W[3] = {255, 255, 255};
// 214 is 0xd6, the same grey that the disabled blend below uses as 0xd6d6.
constexpr guchar kBg[3] = {214, 214, 214};

// Strings the three-byte colours together in the order given, row after row, which is the layout
// blend_scale reads.
std::vector<guchar> pixels(std::initializer_list<const guchar *> px) {
  std::vector<guchar> v;
  for (const guchar *p : px) v.insert(v.end(), p, p + 3);
  return v;
}

// src holds sw * sh pixels and want dw * dh, at three bytes each.
struct ScaleCase {
  const char *what;
  std::vector<guchar> src;
  int sw, sh, dw, dh;
  std::vector<guchar> want;
};

TEST(StockScalerTest, BlendsWithTheBackgroundByCoverage) {
  // Transparent pixels count as background, unless all that is covered is transparent; then the
  // key colour itself comes out. Fractions are cut off: one black in four gives 214 * 3 / 4 = 160,
  // half white gives 255 / 2 = 127. From three to two, each target pixel covers one and a half
  // source pixels, so the first gets 255 * 0.5 / 1.5 = 85.
  const std::vector<ScaleCase> cases = {
      {"all transparent stays transparent", pixels({M, M, M, M}), 2, 2, 1, 1, {255, 0, 255}},
      {"one black among transparent takes the background",
       pixels({K, M, M, M}),
       2,
       2,
       1,
       1,
       {160, 160, 160}},
      {"all black", pixels({K, K, K, K}), 2, 2, 1, 1, {0, 0, 0}},
      {"black and white halves", pixels({K, W}), 2, 1, 1, 1, {127, 127, 127}},
      {"three to two weighs two thirds and one third",
       pixels({K, W, W}),
       3,
       1,
       2,
       1,
       {85, 85, 85, 255, 255, 255}},
      {"enlarging copies each pixel",
       pixels({K, M}),
       2,
       1,
       4,
       1,
       {0, 0, 0, 0, 0, 0, 255, 0, 255, 255, 0, 255}},
      {"own size is unchanged", pixels({K, M, W}), 3, 1, 3, 1, pixels({K, M, W})},
  };
  for (const ScaleCase &c : cases) {
    EXPECT_EQ(blend_scale(c.src.data(), c.sw, c.sh, c.dw, c.dh, kBg), c.want) << c.what;
  }
}

TEST(StockScalerTest, UsesTheGivenBackground) {
  // Three different channels show that each is blended by itself: (3 * 0 + 255) / 4 = 63, (3 * 100
  // + 255) / 4 = 138 and (3 * 200 + 255) / 4 = 213, fractions cut off.
  const guchar bg[3] = {0, 100, 200};
  std::vector<guchar> src = pixels({M, M, M, W});
  // Three quarters background, one quarter white.
  EXPECT_EQ(blend_scale(src.data(), 2, 2, 1, 1, bg), (std::vector<guchar>{63, 138, 213}));
}

TEST(StockScalerTest, TwentyFourToSixteenStaysInsideTheSource) {
  // Each target pixel spans 24 / 16 = 1.5 source pixels, and the last span ends exactly at 24.
  // With every source byte 7, a read past the end or weights that do not add up to a whole would
  // show as another value.
  std::vector<guchar> src(24 * 24 * 3, 7);
  std::vector<guchar> out = blend_scale(src.data(), 24, 24, 16, 16, kBg);
  ASSERT_EQ(out.size(), 16u * 16 * 3);
  for (guchar v : out) ASSERT_EQ(v, 7);
}

// A target more than 256 times the source's width or height (a step of
// less than one 256th of a pixel) still shows the source's pixels, each
// repeated, and its transparent ones stay transparent.
TEST(StockScalerTest, HugeTargetsRepeatEachPixel) {
  // Two pixels stretched to 1024 make a step of 1/512 pixel, so each is repeated 512 times. The
  // white cases below use steps of 1/300 in height, then 1/257 both ways.
  std::vector<guchar> black_and_clear = pixels({K, M});
  std::vector<guchar> wide = blend_scale(black_and_clear.data(), 2, 1, 1024, 1, kBg);
  ASSERT_EQ(wide.size(), 1024u * 3);
  for (size_t i = 0; i < 1024; i++) {
    const guchar *want = i < 512 ? K : M;
    ASSERT_EQ(0, memcmp(&wide[i * 3], want, 3)) << "pixel " << i;
  }
  std::vector<guchar> white = pixels({W});
  EXPECT_EQ(blend_scale(white.data(), 1, 1, 1, 300, kBg), std::vector<guchar>(300 * 3, 255));
  EXPECT_EQ(blend_scale(white.data(), 1, 1, 257, 257, kBg),
            std::vector<guchar>(257 * 257 * 3, 255));
}

TEST(StockDisabledBlendTest, MovesHalfwayToTheBackground) {
  // The result is the mean with the half cut off. For 0xffff and 0xd6d6 the sum is 0x1d6d5, which
  // no longer fits in 16 bits, and half of it is 0xeb6a.
  EXPECT_EQ(blend_channel(0x0000, 0xd6d6), 0x6b6b);
  EXPECT_EQ(blend_channel(0xffff, 0xd6d6), 0xeb6a);
  EXPECT_EQ(blend_channel(0xd6d6, 0xd6d6), 0xd6d6);
  EXPECT_EQ(blend_channel(0x0001, 0x0000), 0x0000);
}

TEST(StockColourKeyTest, KeepsTheHighBytes) {
  // Red lands in the lowest byte and blue in the third: 0x12, 0x34 and 0x56 give 0x563412. The low
  // bytes are dropped without rounding, so 0x12ff counts as 0x12.
  EXPECT_EQ(colour_key(0x12ff, 0x34ff, 0x5600), 0x563412u);
  EXPECT_EQ(colour_key(0xd6d6, 0xd6d6, 0xd6d6), 0xd6d6d6u);
}

TEST(AccelTextTest, WritesModifiersInFixedOrder) {
  // The names come as Ctl, Alt, Shft, Mod2 to Mod5, not in the order of their bits (Shft is 0x01,
  // Ctl 0x04, Alt 0x08). The letter is written in upper case, and a key that is no letter gives an
  // empty text, modifiers included.
  struct {
    guchar key;
    guint8 mods;
    const char *want;
  } cases[] = {
      {'S', 0x04 | 0x01, "Ctl+Shft+S"},
      {'a', 0x08, "Alt+A"},
      {'q', 0, "Q"},
      {'x', 0xff & ~0x02, "Ctl+Alt+Shft+Mod2+Mod3+Mod4+Mod5+X"},
      {'5', 0x04, ""},
      {0, 0x04, ""},
  };
  for (const auto &c : cases) EXPECT_EQ(accel_text(c.key, c.mods), c.want) << c.want;
}

TEST(AccelParseTest, ReadsTheTextForm) {
  // Modifier names are read in any case while the key keeps its own. Unless the text ends in a
  // single key character, as "Ctl+" and "Ctl+PP" do not, key and modifiers are both zero.
  struct {
    const char *text;
    guchar key;
    guint8 mods;
  } cases[] = {
      {"ctl+alt+x", 'x', 0x04 | 0x08},
      {"Ctl+", 0, 0},
      {"Hyper+Q", 'Q', 0},
      {"Ctl+Shft+S", 'S', 0x05},
      {"MOD4+mod5+k", 'k', 0xc0},
      {"P", 'P', 0},
      {"", 0, 0},
      {"Ctl+PP", 0, 0},
      {nullptr, 0, 0},
  };
  for (const auto &c : cases) {
    // 99 is expected by no row, so texts that cannot be read must have their outputs written as
    // well.
    guchar key = 99;
    guint8 mods = 99;
    accel_parse(c.text, &key, &mods);
    EXPECT_EQ(key, c.key) << (c.text ? c.text : "NULL");
    EXPECT_EQ(mods, c.mods) << (c.text ? c.text : "NULL");
  }
}

TEST(AccelParseTest, ReadsBackWhatItWrites) {
  // The sets are none, each of Shft, Ctl and Alt, those three together (0x0d), and Mod2 to Mod5
  // (0xf0). The modifiers survive the round trip, but the key does not keep its case: m is written
  // as M.
  for (guint8 mods : {0x00, 0x01, 0x04, 0x08, 0x0d, 0xf0}) {
    guchar key = 0;
    guint8 back = 0;
    accel_parse(accel_text('m', mods).c_str(), &key, &back);
    EXPECT_EQ(key, 'M');
    EXPECT_EQ(back, mods);
  }
}

}  // namespace
