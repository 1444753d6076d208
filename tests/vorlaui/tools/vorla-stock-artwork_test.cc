// The build-time artwork tool, run as a program on a table and pictures of
// the test's own: what it keeps, blends and drops of a picture's pixels,
// scaling to the row's size, and the table faults that stop the build
// without leaving an output behind.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "test-support.h"

using vorla_test::read_file;
using vorla_test::write_file;

namespace {

struct Rgba {
  guchar r, g, b, a;
};

// Saves a square picture of the given pixels, row by row, as PNG.
void save_picture(const std::string &path, int size, const std::vector<Rgba> &pixels) {
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
  int stride = gdk_pixbuf_get_rowstride(pb);
  guchar *data = gdk_pixbuf_get_pixels(pb);
  for (int i = 0; i < size * size; ++i) {
    guchar *p = data + (i / size) * stride + (i % size) * 4;
    const Rgba &c = pixels[size_t(i) % pixels.size()];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
  }
  ASSERT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, NULL));
  g_object_unref(pb);
}

class StockArtworkTest : public ::testing::Test {
 protected:
  // Runs the tool on a table of the given text; the exit status, with what
  // it said in err.
  int run(const std::string &table, std::string *err = nullptr) {
    write_file(table_, table);
    const char *argv[] = {VORLA_STOCK_ARTWORK, table_.c_str(), home_.path().c_str(),
                          output_.c_str(), nullptr};
    gchar *text = nullptr;
    gint status = -1;
    EXPECT_TRUE(g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                             nullptr, nullptr, &text, &status, nullptr));
    if (err) *err = text ? text : "";
    g_free(text);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  vorla_test::ScratchHome home_;
  std::string table_ = home_.path() + "/artwork.txt";
  std::string output_ = home_.path() + "/artwork.cc";
};

TEST_F(StockArtworkTest, KeepsOpaquePixelsAndDropsTransparentOnes) {
  // Opaque; under half opaque; just half opaque black (blended with the
  // grey 214 background); opaque magenta (must stay visible).
  save_picture(home_.path() + "/four.png", 2,
               {{10, 20, 30, 255}, {200, 100, 50, 127}, {0, 0, 0, 128}, {255, 0, 255, 255}});
  save_picture(home_.path() + "/red.png", 4, {{204, 0, 0, 255}});
  ASSERT_EQ(run("# a comment\n\n"
                "Four | 2 | four.png\n"
                "Red Small | 2 | red.png\n"
                "Drawn | 24 | own\n"),
            0);
  std::string out = read_file(output_);
  EXPECT_NE(out.find("10, 20, 30, 255, 0, 255, 107, 107, 107, 254, 0, 255,\n"), std::string::npos)
      << out;
  // The 4 x 4 picture scaled to the row's 2 x 2.
  EXPECT_NE(out.find("204, 0, 0, 204, 0, 0, 204, 0, 0, 204, 0, 0,\n"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"Four\", 2, kPixels0},"), std::string::npos);
  EXPECT_NE(out.find("{\"Red Small\", 2, kPixels1},"), std::string::npos);
  EXPECT_NE(out.find("{\"Drawn\", 24, nullptr},"), std::string::npos);
  EXPECT_NE(out.find("kArtworkRowCount = 3;"), std::string::npos);
}

TEST_F(StockArtworkTest, TableFaultsStopWithoutOutput) {
  save_picture(home_.path() + "/one.png", 1, {{0, 0, 0, 255}});
  struct {
    const char *table, *message;
  } cases[] = {
      {"A | 24 | missing.png\n", "artwork.txt:1: "},
      {"A | 1 | one.png\nA | 1 | one.png\n", "artwork.txt:2: \"A\" given twice"},
      {"A | 0 | own\n", "size must be a number from 1 to 256"},
      {"A | 2x | own\n", "size must be a number from 1 to 256"},
      {"A | 24\n", "expected \"name | size | source\""},
      {" | 24 | own\n", "empty name"},
      {"A | 24 | \n", "empty source"},
      {"# nothing\n", "no rows"},
  };
  for (const auto &c : cases) {
    unlink(output_.c_str());
    std::string err;
    EXPECT_EQ(run(c.table, &err), 1) << c.table;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.table << " said: " << err;
    EXPECT_FALSE(g_file_test(output_.c_str(), G_FILE_TEST_EXISTS)) << c.table;
    EXPECT_FALSE(g_file_test((output_ + ".part").c_str(), G_FILE_TEST_EXISTS)) << c.table;
  }
}

}  // namespace
