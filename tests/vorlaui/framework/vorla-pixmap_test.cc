// The image widget: its sources and checks, the mask only where something
// is transparent, copies, and where the image lands in its allocation.

#include "vorla-pixmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "private-x-server.h"
#include "second-display.h"
#include "widget-test.h"
#include "x-test.h"

// Last: Xlib defines names that clash with the test framework.
#include "other-visual.h"

using vorla_test::destroy;
using vorla_test::LogCapture;
using vorla_test::other_visual;
using vorla_test::ScratchHome;
using vorla_test::size_of;
using vorla_test::snapshot;

namespace {

// A 16 x 16 image: red top-left pixel, blue bottom-right pixel, green
// elsewhere; with a transparent (magenta) second column when shaped.
std::vector<guchar> test_image(bool shaped) {
  std::vector<guchar> rgb(16 * 16 * 3);
  for (int i = 0; i < 16 * 16; ++i) {
    guchar *p = &rgb[size_t(i) * 3];
    p[0] = 0;
    p[1] = 200;
    p[2] = 0;
    if (shaped && i % 16 == 1) p[0] = 255, p[1] = 0, p[2] = 255;
  }
  rgb[0] = 255, rgb[1] = 0, rgb[2] = 0;
  rgb[255 * 3] = 0, rgb[255 * 3 + 1] = 0, rgb[255 * 3 + 2] = 255;
  return rgb;
}

GdkImlibColor magenta() { return GdkImlibColor{255, 0, 255, 0}; }

struct Px {
  int r, g, b;
};

Px at(GdkPixbuf *pb, int x, int y) {
  const guchar *p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                    x * gdk_pixbuf_get_n_channels(pb);
  return Px{p[0], p[1], p[2]};
}

bool same(Px a, Px b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The pixel there is near the colour: 16 bits keep 5 or 6 bits of a
// channel.
void expect_near(GdkPixbuf *pb, int x, int y, Px want) {
  Px got = at(pb, x, y);
  EXPECT_NEAR(got.r, want.r, 8) << x << "," << y;
  EXPECT_NEAR(got.g, want.g, 8) << x << "," << y;
  EXPECT_NEAR(got.b, want.b, 8) << x << "," << y;
}

class PixmapTest : public ::testing::Test {
 protected:
  void SetUp() override { vorla_type_init(); }
};

TEST_F(PixmapTest, MissingFileGivesAnEmptyWidgetQuietly) {
  LogCapture log;
  GtkWidget *w = vorla_pixmap_new_from_file("/nonexistent/picture.png");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(VORLA_PIXMAP(w)->pixmap, nullptr);
  EXPECT_EQ(VORLA_PIXMAP(w)->mask, nullptr);
  GtkRequisition r = size_of(w);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
  EXPECT_TRUE(log.records().empty());
  destroy(w);
}

TEST_F(PixmapTest, ZeroWidthIsAFailedCheckOfTheLoader) {
  ScratchHome home;
  LogCapture log;
  GtkWidget *w = vorla_pixmap_new_from_file_at_size("/nonexistent/picture.png", 0, 16);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(VORLA_PIXMAP(w)->pixmap, nullptr);
  EXPECT_TRUE(log.contains("(vorla_pixmap_load_file_at_size): assertion `width > 0' failed"));
  EXPECT_EQ(log.records().at(0).domain, "VorlaUI");
  destroy(w);

  std::vector<guchar> rgb = test_image(false);
  GdkImlibImage *im = gdk_imlib_create_image_from_data(rgb.data(), nullptr, 16, 16);
  log.clear();
  EXPECT_EQ(vorla_pixmap_new_from_imlib_at_size(im, 0, 16), nullptr);
  EXPECT_TRUE(log.contains("(vorla_pixmap_new_from_imlib_at_size): assertion `width > 0'"));
  log.clear();
  EXPECT_EQ(vorla_pixmap_new_from_rgb_d(nullptr, nullptr, 4, 4), nullptr);
  EXPECT_TRUE(log.contains("data != NULL"));
  log.clear();
  w = vorla_pixmap_new_from_rgb_d_at_size(rgb.data(), nullptr, 16, 16, 8, -1);
  EXPECT_EQ(VORLA_PIXMAP(w)->pixmap, nullptr);
  EXPECT_TRUE(log.contains("height > 0"));
  destroy(w);
  gdk_imlib_destroy_image(im);
}

TEST_F(PixmapTest, EverySourceGivesItsSize) {
  std::vector<guchar> rgb = test_image(true);
  GdkImlibColor shape = magenta();
  static const char *xpm[] = {"3 2 2 1", ". c None", "# c #ff0000", "#.#", "###"};
  GdkImlibImage *im = gdk_imlib_create_image_from_data(rgb.data(), nullptr, 16, 16);
  struct {
    const char *what;
    GtkWidget *w;
    int width, height;
    bool masked;
  } cases[] = {
      {"rgb", vorla_pixmap_new_from_rgb_d(rgb.data(), nullptr, 16, 16), 16, 16, false},
      {"rgb shaped", vorla_pixmap_new_from_rgb_d_shaped(rgb.data(), nullptr, 16, 16, &shape), 16,
       16, true},
      {"rgb at size", vorla_pixmap_new_from_rgb_d_at_size(rgb.data(), nullptr, 16, 16, 8, 4), 8, 4,
       false},
      {"rgb shaped at size",
       vorla_pixmap_new_from_rgb_d_shaped_at_size(rgb.data(), nullptr, 16, 16, 32, 32, &shape), 32,
       32, true},
      {"xpm", vorla_pixmap_new_from_xpm_d(const_cast<char **>(xpm)), 3, 2, true},
      {"xpm at size", vorla_pixmap_new_from_xpm_d_at_size(const_cast<char **>(xpm), 6, 4), 6, 4,
       true},
      {"imlib", vorla_pixmap_new_from_imlib(im), 16, 16, false},
      {"imlib at size", vorla_pixmap_new_from_imlib_at_size(im, 5, 7), 5, 7, false},
  };
  for (auto &c : cases) {
    ASSERT_NE(c.w, nullptr) << c.what;
    GtkRequisition r = size_of(c.w);
    EXPECT_EQ(r.width, c.width) << c.what;
    EXPECT_EQ(r.height, c.height) << c.what;
    EXPECT_EQ(VORLA_PIXMAP(c.w)->mask != nullptr, c.masked) << c.what;
    destroy(c.w);
  }
  // The caller's image stays the caller's.
  EXPECT_EQ(im->rgb_width, 16);
  gdk_imlib_destroy_image(im);
}

TEST_F(PixmapTest, FileLoadsAndReloadReplacesTheImage) {
  ScratchHome home;
  std::vector<guchar> rgb = test_image(false);
  GdkPixbuf *pb = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, 16, 16, 48,
                                           nullptr, nullptr);
  std::string path = home.path() + "/image.png";
  ASSERT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, NULL));
  g_object_unref(pb);
  GtkWidget *w = vorla_pixmap_new_from_file(path.c_str());
  EXPECT_EQ(size_of(w).width, 16);
  EXPECT_EQ(VORLA_PIXMAP(w)->mask, nullptr);
  vorla_pixmap_load_file_at_size(VORLA_PIXMAP(w), path.c_str(), 10, 12);
  EXPECT_EQ(size_of(w).width, 10);
  EXPECT_EQ(size_of(w).height, 12);
  vorla_pixmap_load_file(VORLA_PIXMAP(w), "/nonexistent.png");
  EXPECT_EQ(VORLA_PIXMAP(w)->pixmap, nullptr);
  EXPECT_EQ(size_of(w).width, 0);
  destroy(w);
}

// A loader may still hold an image widget whose window closed: every
// loader then leaves it empty, making no server pixmap for a widget that
// can never show it, and the caller's image stays the caller's; a copy of
// it is empty too.
TEST_F(PixmapTest, WidgetHeldPastItsDestroyLoadsNothing) {
  std::vector<guchar> rgb = test_image(true);
  GdkImlibColor shape = magenta();
  GdkImlibImage *im = gdk_imlib_create_image_from_data(rgb.data(), nullptr, 16, 16);
  ASSERT_NE(im, nullptr);
  GtkWidget *w =
      GTK_WIDGET(g_object_ref_sink(vorla_pixmap_new_from_rgb_d(rgb.data(), nullptr, 16, 16)));
  gtk_widget_destroy(w);
  VorlaPixmap *p = VORLA_PIXMAP(w);
  LogCapture logs;
  vorla_pixmap_load_rgb_d(p, rgb.data(), nullptr, 16, 16);
  vorla_pixmap_load_rgb_d_shaped(p, rgb.data(), nullptr, 16, 16, &shape);
  vorla_pixmap_load_rgb_d_at_size(p, rgb.data(), nullptr, 16, 16, 8, 8);
  vorla_pixmap_load_rgb_d_shaped_at_size(p, rgb.data(), nullptr, 16, 16, 8, 8, &shape);
  vorla_pixmap_load_imlib(p, im);
  vorla_pixmap_load_imlib_at_size(p, im, 8, 8);
  EXPECT_EQ(p->pixmap, nullptr);
  EXPECT_EQ(p->mask, nullptr);
  GtkWidget *copy = vorla_pixmap_new_from_vorla_pixmap(p);
  EXPECT_EQ(VORLA_PIXMAP(copy)->pixmap, nullptr);
  EXPECT_EQ(logs.count(G_LOG_LEVEL_CRITICAL) + logs.count(G_LOG_LEVEL_WARNING), 0u);
  destroy(copy);
  g_object_unref(w);
  // Still the caller's to render and free.
  EXPECT_TRUE(gdk_imlib_render(im, 16, 16));
  gdk_imlib_destroy_image(im);
}

TEST_F(PixmapTest, CopyHasItsOwnImageAndMaskOnlyWhenShaped) {
  for (bool shaped : {false, true}) {
    std::vector<guchar> rgb = test_image(shaped);
    GdkImlibColor shape = magenta();
    GtkWidget *w = vorla_pixmap_new_from_rgb_d_shaped(rgb.data(), nullptr, 16, 16, &shape);
    GtkWidget *copy = vorla_pixmap_new_from_vorla_pixmap(VORLA_PIXMAP(w));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(VORLA_PIXMAP(copy)->pixmap, nullptr);
    EXPECT_NE(VORLA_PIXMAP(copy)->pixmap, VORLA_PIXMAP(w)->pixmap);
    EXPECT_EQ(VORLA_PIXMAP(w)->mask != nullptr, shaped);
    EXPECT_EQ(VORLA_PIXMAP(copy)->mask != nullptr, shaped);
    GdkPixbuf *pb = gdk_pixbuf_get_from_drawable(nullptr, VORLA_PIXMAP(copy)->pixmap,
                                                 gdk_imlib_get_colormap(), 0, 0, 0, 0, 16, 16);
    EXPECT_TRUE(same(at(pb, 0, 0), Px{255, 0, 0}));
    EXPECT_TRUE(same(at(pb, 15, 15), Px{0, 0, 255}));
    g_object_unref(pb);
    // The copy outlives its source.
    destroy(w);
    EXPECT_EQ(size_of(copy).width, 16);
    destroy(copy);
  }
  GtkWidget *empty = vorla_pixmap_new_from_file("/nonexistent.png");
  GtkWidget *copy = vorla_pixmap_new_from_vorla_pixmap(VORLA_PIXMAP(empty));
  EXPECT_EQ(VORLA_PIXMAP(copy)->pixmap, nullptr);
  destroy(copy);
  destroy(empty);
}

// A source that asks for more room than its image (a size request set on
// it) is still copied at the size of its image: nothing of the copy lies
// outside what the source holds.
TEST_F(PixmapTest, CopyTakesTheImageSizeWhateverRoomTheSourceAsksFor) {
  std::vector<guchar> rgb = test_image(true);
  GdkImlibColor shape = magenta();
  GtkWidget *w = vorla_pixmap_new_from_rgb_d_shaped(rgb.data(), nullptr, 16, 16, &shape);
  gtk_widget_set_size_request(w, 30, 20);
  GtkWidget *copy = vorla_pixmap_new_from_vorla_pixmap(VORLA_PIXMAP(w));
  ASSERT_NE(VORLA_PIXMAP(copy)->pixmap, nullptr);
  ASSERT_NE(VORLA_PIXMAP(copy)->mask, nullptr);
  gint width = 0, height = 0;
  gdk_drawable_get_size(VORLA_PIXMAP(copy)->pixmap, &width, &height);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 16);
  gdk_drawable_get_size(VORLA_PIXMAP(copy)->mask, &width, &height);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 16);
  EXPECT_EQ(size_of(copy).width, 16);
  EXPECT_EQ(size_of(copy).height, 16);
  destroy(copy);
  destroy(w);
}

// A window with a fixed container holding the image at (20, 20).
class PixmapWindowTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 64, 64);
    GdkColor white = {0, 0xffff, 0xffff, 0xffff};
    gtk_widget_modify_bg(window_, GTK_STATE_NORMAL, &white);
    fixed_ = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
  }
  void TearDown() override { gtk_widget_destroy(window_); }

  // The fixed container allocates the size asked for, which may differ
  // from the image's own size (the widget's requisition).
  GdkPixbuf *show(GtkWidget *image, int alloc_w = -1, int alloc_h = -1) {
    gtk_widget_set_size_request(image, alloc_w, alloc_h);
    gtk_fixed_put(GTK_FIXED(fixed_), image, 20, 20);
    vorla_test::show_and_wait(window_);
    if (alloc_w > 0) {
      EXPECT_EQ(image->allocation.width, alloc_w);
      EXPECT_EQ(image->allocation.height, alloc_h);
    }
    return snapshot(window_);
  }

  GtkWidget *window_ = nullptr;
  GtkWidget *fixed_ = nullptr;
};

TEST_F(PixmapWindowTest, DrawsTheImageAtItsAllocation) {
  std::vector<guchar> rgb = test_image(false);
  GtkWidget *w = vorla_pixmap_new_from_rgb_d(rgb.data(), nullptr, 16, 16);
  GdkPixbuf *pb = show(w);
  EXPECT_FALSE(gtk_widget_get_has_window(w));
  EXPECT_TRUE(same(at(pb, 20, 20), Px{255, 0, 0}));
  EXPECT_TRUE(same(at(pb, 21, 20), Px{0, 200, 0}));
  EXPECT_TRUE(same(at(pb, 35, 35), Px{0, 0, 255}));
  EXPECT_TRUE(same(at(pb, 19, 19), Px{255, 255, 255}));
  EXPECT_TRUE(same(at(pb, 36, 36), Px{255, 255, 255}));
  g_object_unref(pb);
}

TEST_F(PixmapWindowTest, SmallAllocationCutsTheImageOnBothSides) {
  std::vector<guchar> rgb = test_image(false);
  GtkWidget *w = vorla_pixmap_new_from_rgb_d(rgb.data(), nullptr, 16, 16);
  GdkPixbuf *pb = show(w, 10, 10);
  // (10 - 16) / 2 = -3: the image's origin is 3 pixels up and left.
  EXPECT_TRUE(same(at(pb, 17, 17), Px{255, 0, 0}));
  EXPECT_TRUE(same(at(pb, 32, 32), Px{0, 0, 255}));
  EXPECT_TRUE(same(at(pb, 16, 16), Px{255, 255, 255}));
  g_object_unref(pb);
}

TEST_F(PixmapWindowTest, LargeAllocationCentresTheImage) {
  std::vector<guchar> rgb = test_image(false);
  GtkWidget *w = vorla_pixmap_new_from_rgb_d(rgb.data(), nullptr, 16, 16);
  GdkPixbuf *pb = show(w, 25, 21);
  // (25 - 16) / 2 = 4 and (21 - 16) / 2 = 2.
  EXPECT_TRUE(same(at(pb, 24, 22), Px{255, 0, 0}));
  EXPECT_TRUE(same(at(pb, 23, 22), Px{255, 255, 255}));
  g_object_unref(pb);
}

TEST_F(PixmapWindowTest, TransparentPixelsShowWhatIsBehind) {
  std::vector<guchar> rgb = test_image(true);
  GdkImlibColor shape = magenta();
  GtkWidget *w = vorla_pixmap_new_from_rgb_d_shaped(rgb.data(), nullptr, 16, 16, &shape);
  GdkPixbuf *pb = show(w);
  EXPECT_TRUE(same(at(pb, 20, 20), Px{255, 0, 0}));
  EXPECT_TRUE(same(at(pb, 21, 25), Px{255, 255, 255}));
  EXPECT_TRUE(same(at(pb, 22, 25), Px{0, 200, 0}));
  g_object_unref(pb);
}

// An image widget of rgb (16 x 16) on a colour map of the visual.
GtkWidget *image_on(GdkVisual *visual, std::vector<guchar> &rgb) {
  GtkWidget *w = vorla_pixmap_new_from_rgb_d(rgb.data(), nullptr, 16, 16);
  GdkColormap *cmap = gdk_colormap_new(visual, FALSE);
  gtk_widget_set_colormap(w, cmap);
  g_object_unref(cmap);
  return w;
}

TEST_F(PixmapWindowTest, OwnWindowTakesTheImageSizeAndTheCentre) {
  GdkVisual *visual = other_visual();
  if (!visual) GTEST_SKIP() << "the server has only one true-colour visual";
  std::vector<guchar> rgb = test_image(false);
  GtkWidget *w = image_on(visual, rgb);
  GdkPixbuf *pb = show(w, 30, 20);
  ASSERT_TRUE(gtk_widget_get_has_window(w));
  ASSERT_NE(w->window, nullptr);
  gint x, y, width, height;
  gdk_window_get_position(w->window, &x, &y);
  gdk_drawable_get_size(w->window, &width, &height);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 16);
  EXPECT_EQ(x, 20 + (30 - 16) / 2);
  EXPECT_EQ(y, 20 + (20 - 16) / 2);
  EXPECT_TRUE(same(at(pb, 27, 22), Px{255, 0, 0}));
  EXPECT_TRUE(same(at(pb, 42, 37), Px{0, 0, 255}));
  g_object_unref(pb);

  // A new image resizes the window at once and centres it at the next
  // allocation.
  std::vector<guchar> small(8 * 8 * 3, 0);
  vorla_pixmap_load_rgb_d(VORLA_PIXMAP(w), small.data(), nullptr, 8, 8);
  gdk_drawable_get_size(w->window, &width, &height);
  EXPECT_EQ(width, 8);
  EXPECT_EQ(height, 8);
  vorla_test::process_events();
  gdk_window_get_position(w->window, &x, &y);
  EXPECT_EQ(x, 20 + (30 - 8) / 2);
  EXPECT_EQ(y, 20 + (20 - 8) / 2);
}

// Each new image gives the own window a successor; the style is attached
// to the window in use only, so unrealizing lets go of it as often as
// realizing took it.
TEST_F(PixmapWindowTest, NewImagesInAnOwnWindowKeepTheStyleAttachedOnce) {
  GdkVisual *visual = other_visual();
  if (!visual) GTEST_SKIP() << "the server has only one true-colour visual";
  std::vector<guchar> rgb = test_image(false);
  GtkWidget *w = image_on(visual, rgb);
  g_object_unref(show(w));
  ASSERT_TRUE(gtk_widget_get_has_window(w));
  GtkStyle *style = w->style;
  const gint attached = style->attach_count;
  for (int i = 0; i < 3; ++i) vorla_pixmap_load_rgb_d(VORLA_PIXMAP(w), rgb.data(), nullptr, 16, 16);
  ASSERT_EQ(w->style, style);
  EXPECT_EQ(style->attach_count, attached);
  gtk_widget_unrealize(w);
  EXPECT_EQ(style->attach_count, attached - 1);
}

// On a second screen of another depth than the default one's, the image,
// rendered for the default screen, is drawn in that screen's pixels, its
// transparent parts showing what is behind.
TEST(PixmapScreenTest, OnAScreenOfAnotherDepthTheImageIsDrawn) {
  vorla_test::XServerKind kind;
  kind.second_depth = 16;
  GdkDisplay *display = vorla_test::PrivateXServers::get().use(kind);
  vorla_type_init();
  GdkScreen *second = gdk_display_get_screen(display, 1);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(gdk_visual_get_depth(gdk_screen_get_system_visual(second)), 16);
  ASSERT_EQ(gdk_colormap_get_screen(gdk_imlib_get_colormap()), gdk_display_get_screen(display, 0));
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_screen(GTK_WINDOW(window), second);
  gtk_window_set_default_size(GTK_WINDOW(window), 64, 64);
  GdkColor white = {0, 0xffff, 0xffff, 0xffff};
  gtk_widget_modify_bg(window, GTK_STATE_NORMAL, &white);
  GtkWidget *fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  std::vector<guchar> rgb = test_image(true);
  GdkImlibColor shape = magenta();
  GtkWidget *w = vorla_pixmap_new_from_rgb_d_shaped(rgb.data(), nullptr, 16, 16, &shape);
  gtk_fixed_put(GTK_FIXED(fixed), w, 20, 20);
  vorla_test::show_and_wait(window);
  GdkPixbuf *pb = snapshot(window);
  ASSERT_NE(pb, nullptr);
  // 16 bits keep 5 or 6 bits of a channel: near is right.
  const struct {
    int x, y;
    Px want;
  } cases[] = {{20, 20, {255, 0, 0}},
               {21, 25, {255, 255, 255}},
               {22, 25, {0, 200, 0}},
               {35, 35, {0, 0, 255}},
               {19, 19, {255, 255, 255}}};
  for (const auto &c : cases) expect_near(pb, c.x, c.y, c.want);
  g_object_unref(pb);
  gtk_widget_destroy(window);
}

// Shows an image widget on another display, where its picture goes, and a
// copy of it on the screen given (in a window of its own unless that is
// the image's); the copy shows the picture there, with no X error on
// either display and no warning.
void expect_copy_shown_on(GdkScreen *copy_screen) {
  vorla_type_init();
  GdkScreen *screen = vorla_test::second_display_screen();
  vorla_test::XErrors errors;
  vorla_test::LogCapture log;
  GtkWidget *window = vorla_test::window_on(screen, 64, 64);
  GtkWidget *fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  std::vector<guchar> rgb = test_image(false);
  GtkWidget *w = vorla_pixmap_new_from_rgb_d(rgb.data(), nullptr, 16, 16);
  gtk_fixed_put(GTK_FIXED(fixed), w, 0, 0);
  vorla_test::show_and_wait(window);
  GtkWidget *copy_window = window, *copy_fixed = fixed;
  if (copy_screen != screen) {
    copy_window = vorla_test::window_on(copy_screen, 64, 64);
    copy_fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(copy_window), copy_fixed);
    vorla_test::show_and_wait(copy_window);
  }
  GtkWidget *copy = vorla_pixmap_new_from_vorla_pixmap(VORLA_PIXMAP(w));
  gtk_fixed_put(GTK_FIXED(copy_fixed), copy, 30, 30);
  gtk_widget_show(copy);
  vorla_test::process_events();
  gdk_window_process_all_updates();
  gdk_display_sync(gdk_screen_get_display(copy_screen));
  GdkPixbuf *pb = snapshot(copy_window);
  ASSERT_NE(pb, nullptr);
  // 16 bits keep 5 or 6 bits of a channel: near is right.
  const struct {
    int x, y;
    Px want;
  } cases[] = {{30, 30, {255, 0, 0}}, {40, 40, {0, 200, 0}}};
  for (const auto &c : cases) expect_near(pb, c.x, c.y, c.want);
  g_object_unref(pb);
  if (copy_window != window) gtk_widget_destroy(copy_window);
  gtk_widget_destroy(window);
  EXPECT_EQ(errors.seen(gdk_screen_get_display(screen)), 0);
  EXPECT_EQ(errors.seen(gdk_screen_get_display(copy_screen)), 0);
  EXPECT_EQ(log.count(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)), 0u);
}

// A copy of an image widget shown on another display, where its picture
// went, is shown there beside it, with nothing of the default display's.
TEST(PixmapScreenTest, ACopyOfAnImageShownOnAnotherDisplayIsShownThere) {
  expect_copy_shown_on(vorla_test::second_display_screen());
}

// A copy of it shown on the default screen has its picture brought back
// from the other display.
TEST(PixmapScreenTest, ACopyOfAnImageShownOnAnotherDisplayIsShownOnTheDefaultScreen) {
  expect_copy_shown_on(gdk_screen_get_default());
}

}  // namespace
