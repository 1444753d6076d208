// The build-time tool that draws the calculator's glyph strip, run as the
// build runs it: one 20 x 30 cell a glyph on black, each glyph inside its
// cell and unlike the others, and a font that cannot be read stops the
// build without leaving a picture.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test-support.h"

namespace {

constexpr int kCells = 15;

int run_tool(const std::string &font, const std::string &out) {
  const gchar *argv[] = {VORLA_CALCULATOR_FONT_TOOL, font.c_str(), out.c_str(), nullptr};
  gint status = -1;
  EXPECT_TRUE(g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_STDERR_TO_DEV_NULL,
                           nullptr, nullptr, nullptr, nullptr, &status, nullptr));
  return g_spawn_check_wait_status(status, nullptr) ? 0 : 1;
}

bool lit(const guchar *p) { return p[0] > 40 || p[1] > 40 || p[2] > 40; }

TEST(CalculatorFont, DrawsOneCellAGlyphOnBlack) {
  vorla_test::ScratchHome home;
  std::string out = home.path() + "/calculator-font.png";
  ASSERT_EQ(run_tool(VORLA_CALCULATOR_FONT, out), 0);
  GdkPixbuf *pb = gdk_pixbuf_new_from_file(out.c_str(), nullptr);
  ASSERT_NE(pb, nullptr);
  ASSERT_EQ(gdk_pixbuf_get_width(pb), kCells * 20);
  ASSERT_EQ(gdk_pixbuf_get_height(pb), 30);
  int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  const guchar *px = gdk_pixbuf_get_pixels(pb);
  std::vector<std::string> cells(kCells);
  for (int c = 0; c < kCells; ++c) {
    int count = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 20; ++x) {
        bool on = lit(px + y * stride + (c * 20 + x) * n);
        cells[c] += on ? '#' : '.';
        count += on;
        // The outermost column of a cell stays dark, so neighbours never
        // touch on the display.
        if (x == 0 || x == 19) {
          EXPECT_FALSE(on) << "cell " << c << " x " << x << " y " << y;
        }
      }
    EXPECT_GT(count, 4) << "cell " << c << " is empty";
  }
  for (int a = 0; a < kCells; ++a)
    for (int b = a + 1; b < kCells; ++b) EXPECT_NE(cells[a], cells[b]) << a << " and " << b;
  g_object_unref(pb);
}

TEST(CalculatorFont, AFileThatIsNoFontFailsTheRun) {
  vorla_test::ScratchHome home;
  std::string fake = home.path() + "/fake.ttf", out = home.path() + "/out.png";
  vorla_test::write_file(fake, "not a font");
  EXPECT_NE(run_tool(fake, out), 0);
  EXPECT_FALSE(g_file_test(out.c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
