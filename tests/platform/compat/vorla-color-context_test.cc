// The colour context on real servers of each kind: TrueColor at depth 24,
// PseudoColor at depth 8 and a grey visual. (Xvfb serves no one-bit
// screen, so the black-and-white mode is not run here.)

#include <gtest/gtest.h>

#include <vector>

#include "private-x-server.h"
#include "vorla-color-context.h"

namespace {

// Owns one colour context built from the system visual and colormap of the given display's default
// screen, so the depth and kind of the test server decide the mode under test. The destructor
// frees cc, so an instance must not be copied: both copies would free the same context.
struct Context {
  VorlaColorContext *cc;
  explicit Context(GdkDisplay *display) {
    GdkScreen *screen = gdk_display_get_default_screen(display);
    cc = vorla_color_context_new(gdk_screen_get_system_visual(screen),
                                 gdk_screen_get_system_colormap(screen));
  }
  ~Context() { vorla_color_context_free(cc); }
  // Fills in the pixel alone and lets the context look up red, green and blue, which checks a
  // pixel by the colour it shows.
  GdkColor query(gulong pixel) {
    GdkColor c = {guint32(pixel), 0, 0, 0};
    vorla_color_context_query_color(cc, &c);
    return c;
  }
};

// The tolerance 0x101 is one step of an 8-bit channel widened to 16 bits (65535 / 255 = 257), so
// 0x8000 and its 8-bit form 0x8080 count as equal.
void expect_close(const GdkColor &c, int r, int g, int b) {
  EXPECT_NEAR(c.red, r, 0x101);
  EXPECT_NEAR(c.green, g, 0x101);
  EXPECT_NEAR(c.blue, b, 0x101);
}

TEST(ColorContext, TrueColorPixelsComeFromTheVisualMasks) {
  Context ctx(vorla_test::use_x_server(100, 24));
  GdkVisual *v = ctx.cc->visual;
  ASSERT_EQ(GDK_VISUAL_TRUE_COLOR, v->type);
  EXPECT_EQ(VORLA_CC_MODE_TRUE, ctx.cc->mode);
  EXPECT_EQ(1 << 24, ctx.cc->num_colors);
  gulong pixel = 0;
  EXPECT_TRUE(vorla_color_context_try_pixel(ctx.cc, 0xffff, 0x8000, 0x1234, &pixel));
  // The top byte of a 16-bit component lands in its mask: 0x8000 gives 0x80 and 0x1234 gives 0x12.
  gulong expected =
      (0xffUL << v->red_shift) | (0x80UL << v->green_shift) | (0x12UL << v->blue_shift);
  EXPECT_EQ(expected, pixel);
  expect_close(ctx.query(pixel), 0xffff, 0x8080, 0x1212);
  // TrueColor pixels are computed from the masks, so no colormap cell is counted as allocated.
  EXPECT_EQ(0, ctx.cc->num_allocated);
}

TEST(ColorContext, IncrementalAllocationSkipsUnusedEntries) {
  Context ctx(vorla_test::use_x_server(100, 24));
  const gushort reds[3] = {0xffff, 0, 0}, greens[3] = {0, 0xffff, 0}, blues[3] = {0, 0, 0xffff};
  const guchar used[3] = {1, 0, 1};
  // The 7s show that the skipped entry is really written: pixels[1] must become 0, not keep its
  // old value.
  gulong pixels[3] = {7, 7, 7};
  gint allocated = -1;
  vorla_color_context_get_pixels_incremental(ctx.cc, reds, greens, blues, 3, used, pixels,
                                             &allocated);
  EXPECT_EQ(2, allocated);
  EXPECT_EQ(0u, pixels[1]);
  expect_close(ctx.query(pixels[0]), 0xffff, 0, 0);
  expect_close(ctx.query(pixels[2]), 0, 0, 0xffff);
}

TEST(ColorContext, PseudoColorAllocatesOnceAndFallsBackToTheNearestColour) {
  Context ctx(vorla_test::use_x_server(100, 8));
  ASSERT_EQ(GDK_VISUAL_PSEUDO_COLOR, ctx.cc->visual->type);
  EXPECT_EQ(VORLA_CC_MODE_UNDEFINED, ctx.cc->mode);
  EXPECT_EQ(256, ctx.cc->num_colors);
  // The count is taken relative to this point, because the context may hold cells before the first
  // request.
  int before = ctx.cc->num_allocated;
  gulong a = vorla_color_context_get_pixel(ctx.cc, 0x1200, 0x3400, 0x5600);
  gulong b = vorla_color_context_get_pixel(ctx.cc, 0x1200, 0x3400, 0x5600);
  EXPECT_EQ(a, b);
  EXPECT_EQ(before + 1, ctx.cc->num_allocated);
  expect_close(ctx.query(a), 0x1200, 0x3400, 0x5600);

  // More colours than the map holds: every one still gets a pixel, the
  // later ones the nearest colour the map has.
  std::vector<gushort> r(400), g(400), bl(400);
  // The factors are odd, so i from 0 to 255 gives 256 different colours (i = 7 gives red 259 % 256
  // = 3, widened to 771) and later entries repeat them. With the colour allocated above, that is
  // one more than 256 cells can hold.
  for (int i = 0; i < 400; i++) {
    r[i] = gushort((i * 37 % 256) * 257);
    g[i] = gushort((i * 91 % 256) * 257);
    bl[i] = gushort((i * 13 % 256) * 257);
  }
  std::vector<gulong> pixels(400);
  gint allocated = 0;
  vorla_color_context_get_pixels(ctx.cc, r.data(), g.data(), bl.data(), 400, pixels.data(),
                                 &allocated);
  // This counts entries that got a pixel, shared and nearest ones included, while num_allocated
  // stays within the 256 cells.
  EXPECT_EQ(400, allocated);
  EXPECT_LE(ctx.cc->num_allocated, 256);
  for (gulong p : pixels) EXPECT_LT(p, 256u);
}

// A colour the full map cannot take gets the pixel of the map's nearest
// colour: here one allocated before the map was filled with colours far
// from it.
TEST(ColorContext, FullMapGivesThePixelOfTheNearestColour) {
  Context ctx(vorla_test::use_x_server(100, 8));
  ASSERT_EQ(GDK_VISUAL_PSEUDO_COLOR, ctx.cc->visual->type);
  // Allocated first, while cells are still free, so that its exact colour is in the map.
  gulong near = vorla_color_context_get_pixel(ctx.cc, 0x2020, 0x3030, 0x4040);
  std::vector<GdkColor> filled;
  // The fillers have red of at least 0x8080 and no blue, far from the colour above; i = 130 gives
  // red 130 * 257 and green 32 * 257. There are 1024 distinct ones, more than the map's cells.
  for (int i = 0; i < 1024; i++) {
    GdkColor c = {0, gushort((128 + i % 128) * 257), gushort((i / 128) * 32 * 257), 0};
    // With best_match FALSE the call fails on a full map instead of returning a similar colour, so
    // the first failure marks the map as full.
    if (!gdk_colormap_alloc_color(ctx.cc->colormap, &c, FALSE, FALSE)) break;
    filled.push_back(c);
  }
  // One 8-bit step away from the first colour in each channel, so an exact match cannot explain
  // the result.
  gulong pixel = vorla_color_context_get_pixel(ctx.cc, 0x2121, 0x3131, 0x4141);
  EXPECT_EQ(near, pixel);
  expect_close(ctx.query(pixel), 0x2020, 0x3030, 0x4040);
  // These cells were taken directly from the colormap, not through the context, so the test must
  // give them back itself.
  gdk_colormap_free_colors(ctx.cc->colormap, filled.data(), gint(filled.size()));
}

TEST(ColorContext, PaletteGivesTheNearestIndexWithTheErrorComponents) {
  Context ctx(vorla_test::use_x_server(100, 8));
  std::vector<GdkColor> cube;
  // Bit 4 of i is red, bit 2 green and bit 1 blue, so index 4 is (255, 0, 0). Palette components
  // run from 0 to 255 here, not to 65535.
  for (int i = 0; i < 8; i++)
    cube.push_back(
        GdkColor{0, gushort(i & 4 ? 255 : 0), gushort(i & 2 ? 255 : 0), gushort(i & 1 ? 255 : 0)});
  ASSERT_EQ(8, vorla_color_context_add_palette(ctx.cc, cube.data(), 8));
  EXPECT_EQ(VORLA_CC_MODE_PALETTE, ctx.cc->mode);
  // The components go in as the wanted colour and come back as the error against the chosen entry:
  // 200 - 255 = -55 for red, while 30 and 40 stay because pure red has neither green nor blue.
  gint r = 200, g = 30, b = 40;
  gboolean failed = TRUE;
  guchar index = vorla_color_context_get_index_from_palette(ctx.cc, &r, &g, &b, &failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(4, index);  // pure red
  EXPECT_EQ(-55, r);
  EXPECT_EQ(30, g);
  EXPECT_EQ(40, b);
  // Every colour now maps to a palette pixel; the palette's red is red.
  gulong pixel = vorla_color_context_get_pixel(ctx.cc, 0xd000, 0x1000, 0x1000);
  EXPECT_EQ(ctx.cc->palette[4].pixel, pixel);
  expect_close(ctx.query(pixel), 0xffff, 0, 0);

  vorla_color_context_init_dither(ctx.cc);
  ASSERT_NE(nullptr, ctx.cc->fast_dither);
  // The dither tables are indexed by 5-bit components; these samples include both ends of the
  // green range and values between.
  for (int cr : {0, 9, 20, 31})
    for (int cg : {0, 15, 31})
      for (int cb : {3, 17, 30}) {
        // Widens 5 bits to 8 by repeating the top bits, so 31 becomes 255 and 9 becomes 72 + 2 =
        // 74.
        gint rr = (cr << 3) | (cr >> 2), gg = (cg << 3) | (cg >> 2), bb = (cb << 3) | (cb >> 2);
        // Overwrites rr, gg and bb with the errors, which the checks below compare with the error
        // tables.
        guchar want = vorla_color_context_get_index_from_palette(ctx.cc, &rr, &gg, &bb, nullptr);
        EXPECT_EQ(want, ctx.cc->fast_dither->fast_rgb[cr][cg][cb]);
        EXPECT_EQ(rr, ctx.cc->fast_dither->fast_err[cr][cg][cb]);
        EXPECT_EQ(gg, ctx.cc->fast_dither->fast_erg[cr][cg][cb]);
        EXPECT_EQ(bb, ctx.cc->fast_dither->fast_erb[cr][cg][cb]);
      }
  vorla_color_context_free_dither(ctx.cc);
  EXPECT_EQ(nullptr, ctx.cc->fast_dither);
  // Without a palette there is no index to give.
  vorla_color_context_add_palette(ctx.cc, nullptr, 0);
  // Adding an empty palette drops the former one and returns the context to the mode it had on
  // this visual.
  EXPECT_EQ(VORLA_CC_MODE_UNDEFINED, ctx.cc->mode);
  vorla_color_context_get_index_from_palette(ctx.cc, &r, &g, &b, &failed);
  EXPECT_TRUE(failed);
}

TEST(ColorContext, GreyVisualAllocatesIntensities) {
  Context ctx(vorla_test::use_x_server(100, 8, 1));  // GrayScale
  ASSERT_EQ(GDK_VISUAL_GRAYSCALE, ctx.cc->visual->type);
  EXPECT_EQ(VORLA_CC_MODE_MY_GRAY, ctx.cc->mode);
  gulong red = vorla_color_context_get_pixel(ctx.cc, 0xffff, 0, 0);
  // 0x4ccc is 30% of full intensity (0.3 * 65535 = 19660), the grey that pure red turns into, so
  // both requests must share a pixel.
  gulong grey = vorla_color_context_get_pixel(ctx.cc, 0x4ccc, 0x4ccc, 0x4ccc);
  EXPECT_EQ(grey, red);
}

}  // namespace
