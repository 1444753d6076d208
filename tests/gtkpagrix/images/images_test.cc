// Document images on real servers: sharing between equal images, loading
// by size, the built-in icons, release, images shown at the size their
// attributes give (depth 24 and depth 8), and the animation timing.

#include <gtest/gtest.h>
#include <string.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug-file.h"
#include "image-buffer.h"
#include "image-fixtures.h"
#include "pagrix-debug.h"
#include "pagrix-fixture.h"
#include "pagrix-images.h"
#include "pagrix-plc.h"
#include "x-test.h"

namespace {

using pagrix_test::PngSpec;
using pagrix_test::Rgb;
using pagrix_test::Shown;
using pagrix_test::TempDir;
using pagrix_test::Widget;

// A 2 x 1 palette PNG: red on the left, blue on the right.
std::string red_blue_png(const TempDir &dir) {
  PngSpec s;
  s.width = 2;
  s.height = 1;
  s.color_type = PNG_COLOR_TYPE_PALETTE;
  s.palette = {Rgb{255, 0, 0}, Rgb{0, 0, 255}};
  s.samples = {0, 1};
  return dir.file("red-blue.png", pagrix_test::make_png(s));
}

std::vector<PagrixWidgetImage *> images_of(GtkPagrix *html) {
  std::vector<PagrixWidgetImage *> out;
  for (PagrixWidgetImage *img = html->images; img; img = img->next) out.push_back(img);
  return out;
}

TEST(DocumentImages, SameSourceTwiceSharesOnePixmap) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  Widget w;
  w.format("<img src=\"" + png + "\" alt=one><img src=\"" + png + "\">");
  std::vector<PagrixWidgetImage *> imgs = images_of(w.html);
  ASSERT_EQ(2u, imgs.size());
  EXPECT_FALSE(imgs[0]->options & WIMG_COPY);
  EXPECT_TRUE(imgs[1]->options & WIMG_COPY);
  EXPECT_EQ(imgs[1], imgs[0]->child);
  ASSERT_NE(nullptr, imgs[0]->pixmap);
  EXPECT_EQ(imgs[0]->pixmap, imgs[1]->pixmap);
  EXPECT_STREQ("one", imgs[0]->alt);
  EXPECT_STREQ("red-blue.png", imgs[1]->alt);
  EXPECT_EQ(2, imgs[0]->width);
  EXPECT_EQ(imgs[0]->owner, imgs[0]->owner->words[0].owner);
  GdkPixmap *pixmap = imgs[0]->pixmap;
  g_object_ref(pixmap);
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
  EXPECT_EQ(nullptr, w.html->images);
  // Freed once: only the test's own reference is left.
  EXPECT_EQ(1u, G_OBJECT(pixmap)->ref_count);
  g_object_unref(pixmap);
}

// The copies of one image make one chain in document order, and a
// document of four times the copies takes about four times as long to
// make them, not sixteen; a copy released leaves the chain, which the next
// copy joins at its end.
TEST(DocumentImages, ManyCopiesOfOneImageChainInLinearTime) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  auto seconds = [&](int copies) {
    Widget w;
    std::string doc;
    for (int i = 0; i < copies; i++) doc += "<img src=\"" + png + "\">";
    gint64 start = g_get_monotonic_time();
    w.format(doc);
    double s = double(g_get_monotonic_time() - start) / 1e6;
    std::vector<PagrixWidgetImage *> imgs = images_of(w.html);
    EXPECT_EQ(size_t(copies), imgs.size());
    size_t n = 0;
    for (PagrixWidgetImage *img = imgs[0]; img && n < imgs.size(); img = img->child, n++) {
      EXPECT_EQ(imgs[n], img);
    }
    EXPECT_EQ(imgs.size(), n);
    return s;
  };
  double small = 1e9, large = 1e9;
  for (int round = 0; round < 3; round++) {
    small = std::min(small, seconds(5000));
    large = std::min(large, seconds(20000));
  }
  EXPECT_LT(large, 8 * small + 0.05) << small << " s vs " << large << " s";

  Widget w;
  w.format("<img src=\"" + png + "\"><img src=\"" + png + "\"><img src=\"" + png + "\">");
  std::vector<PagrixWidgetImage *> imgs = images_of(w.html);
  ASSERT_EQ(3u, imgs.size());
  _PagrixReleaseImage(w.html, imgs[2]);
  guint16 width = 0, height = 0;
  std::string attrs = "src=\"" + png + "\"";
  PagrixWidgetImage *next = _PagrixNewImage(w.html, attrs.c_str(), &width, &height);
  ASSERT_NE(nullptr, next);
  EXPECT_EQ(imgs[1], imgs[0]->child);
  EXPECT_EQ(next, imgs[1]->child);
  EXPECT_EQ(nullptr, next->child);
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
}

// Formatting a document again while keeping its images (a setting that
// only asks for a new layout) takes the kept images over: the image list
// stays as long as the document has images, however often it happens.
TEST(DocumentImages, FormattingAgainKeepsTheImageListAsLong) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  std::string doc = "<img src=\"" + png + "\"><img src=\"" + png + "\"><img src=\"" + png + "\">";
  Shown s(200, 100, doc);
  ASSERT_EQ(3u, images_of(s.html).size());
  for (int round = 0; round < 200; round++) {
    gtk_pagrix_set_outline(s.html, round % 2);
    ASSERT_EQ(3u, images_of(s.html).size()) << "round " << round;
  }
  std::vector<PagrixWidgetImage *> imgs = images_of(s.html);
  EXPECT_FALSE(imgs[0]->options & (WIMG_COPY | WIMG_DETACHED));
  for (size_t i = 1; i < imgs.size(); i++) {
    EXPECT_TRUE(imgs[i]->options & WIMG_COPY) << i;
    EXPECT_FALSE(imgs[i]->options & WIMG_DETACHED) << i;
    EXPECT_NE(nullptr, imgs[i]->owner) << i;
    EXPECT_EQ(imgs[0]->pixmap, imgs[i]->pixmap) << i;
  }
}

TEST(DocumentImages, OtherWidthLoadsAgain) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  Widget w;
  w.format("<img src=\"" + png + "\" width=100 height=10><img src=\"" + png +
           "\" width=50 height=10><img src=\"" + png + "\" width=100>");
  std::vector<PagrixWidgetImage *> imgs = images_of(w.html);
  ASSERT_EQ(3u, imgs.size());
  EXPECT_FALSE(imgs[1]->options & WIMG_COPY);
  EXPECT_EQ(50, imgs[1]->width);
  EXPECT_EQ(100, imgs[0]->width);
  EXPECT_TRUE(imgs[2]->options & WIMG_COPY) << "only the width asked, and it matches";
  EXPECT_TRUE(imgs[0]->options & WIMG_SIZE_GIVEN);
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
}

// Among several loaded sizes of one location, an image takes over the
// first one that matches what it asks; after a release the next one.
TEST(DocumentImages, EqualImageIsTheFirstOfTheAskedSize) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  auto img = [&](const std::string &size) { return "<img src=\"" + png + "\" " + size + ">"; };
  const struct {
    const char *size;
    int original;  // index of the image it copies, -1 loaded anew
  } rows[] = {
      {"width=40 height=20", -1},
      {"width=40 height=30", -1},
      {"width=10 height=20", -1},
      {"width=40", 0},
      {"height=20", 0},
      {"width=40 height=30", 1},
      {"width=10", 2},
      {"height=30", 1},
      {"", 0},
      {"width=99", -1},
  };
  std::string doc;
  for (const auto &row : rows) doc += img(row.size);
  Widget w;
  w.format(doc);
  std::vector<PagrixWidgetImage *> imgs = images_of(w.html);
  ASSERT_EQ(std::size(rows), imgs.size());
  for (size_t i = 0; i < imgs.size(); i++) {
    int original = rows[i].original;
    EXPECT_EQ(original >= 0, bool(imgs[i]->options & WIMG_COPY)) << rows[i].size;
    if (original >= 0) {
      EXPECT_EQ(imgs[size_t(original)]->pixmap, imgs[i]->pixmap) << rows[i].size;
    }
  }
  PagrixWidgetImage *second = imgs[1];
  for (size_t i = imgs.size(); i-- > 0;)
    if (imgs[i]->options & WIMG_COPY) _PagrixReleaseImage(w.html, imgs[i]);
  _PagrixReleaseImage(w.html, imgs[0]);
  guint16 width = 40, height = 0;
  std::string attrs = "src=\"" + png + "\" width=40";
  PagrixWidgetImage *copy = _PagrixNewImage(w.html, attrs.c_str(), &width, &height);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(second->pixmap, copy->pixmap);
  EXPECT_EQ(30, height) << "the size asked for is filled from the image taken over";
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
}

TEST(DocumentImages, ImagesOffShowTheSuspendedIconAndCopyIt) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  Widget w;
  w.html->allow_images = 0;
  w.format("<img src=\"" + png + "\"><img src=\"" + png + "\">");
  std::vector<PagrixWidgetImage *> imgs = images_of(w.html);
  ASSERT_EQ(2u, imgs.size());
  EXPECT_TRUE(imgs[0]->options & WIMG_BUILTIN);
  EXPECT_EQ(32, imgs[0]->width);
  EXPECT_EQ(PagrixIMAGE_TYPE_XPM, imgs[0]->info->type);
  EXPECT_TRUE(imgs[0]->info->options & PagrixIMAGE_SHARED);
  EXPECT_NE(nullptr, imgs[0]->clip) << "the first colour is transparent";
  EXPECT_TRUE(imgs[1]->options & WIMG_COPY);
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
}

// An icon standing in for an image of a size smaller than the icon keeps
// that size as the image's: an equal image is copied, and each keeps the
// icon's room.
TEST(DocumentImages, IconsForASmallerGivenSizeAreCopied) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  Widget w;
  w.html->allow_images = 0;
  std::string attrs = "src=\"" + png + "\" width=12 height=10";
  PagrixWidgetImage *imgs[2];
  for (PagrixWidgetImage *&img : imgs) {
    guint16 width = 0, height = 0;
    img = _PagrixNewImage(w.html, attrs.c_str(), &width, &height);
    ASSERT_NE(nullptr, img);
    EXPECT_EQ(32, width);
    EXPECT_EQ(32, height);
  }
  EXPECT_TRUE(imgs[0]->options & WIMG_BUILTIN);
  EXPECT_TRUE(imgs[1]->options & WIMG_COPY);
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
}

TEST(DocumentImages, UnreadableImageShowsTheUnsupportedIcon) {
  TempDir dir;
  std::string bad = dir.file("bad.png", "\x89PNG\r\n\x1A\n broken");
  Widget w;
  pagrix_test::DebugFile out;
  guint16 width = 0, height = 0;
  std::string attrs = "src=\"" + bad + "\"";
  PagrixWidgetImage *img = _PagrixNewImage(w.html, attrs.c_str(), &width, &height);
  ASSERT_NE(nullptr, img);
  EXPECT_TRUE(img->options & WIMG_BUILTIN);
  EXPECT_EQ(15u, img->info->color_count + 0u) << "the unsupported icon's colours";
  EXPECT_EQ(32, width);
  EXPECT_EQ(nullptr, _PagrixNewImage(w.html, "alt=none", &width, &height));
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
}

// The most memory the process has held, in kilobytes.
long peak_kilobytes() {
  struct rusage use;
  getrusage(RUSAGE_SELF, &use);
  return use.ru_maxrss;
}

// An X11 bitmap of a few dozen bytes whose header declares millions of
// pixels cannot hold their values (each takes at least "0x0,"): it is
// refused before a picture of that size is made and shown.
TEST(DocumentImages, ABitmapTooShortForItsSizeIsRefused) {
  TempDir dir;
  std::string bits = dir.file("huge.xbm",
                              "#define a_width 4096\n#define a_height 4096\n"
                              "static char a_bits[] = {\n0x00, 0xff};\n");
  Widget w;
  pagrix_test::DebugFile out;
  guint16 width = 0, height = 0;
  std::string attrs = "src=\"" + bits + "\"";
  const long before = peak_kilobytes();
  PagrixWidgetImage *img = _PagrixNewImage(w.html, attrs.c_str(), &width, &height);
  EXPECT_LT(peak_kilobytes() - before, 16 * 1024);
  ASSERT_NE(nullptr, img);
  EXPECT_TRUE(img->options & WIMG_BUILTIN);
  EXPECT_GT(4096, width);
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
}

// A document's WIDTH and HEIGHT scale an image of two pixels; a size that
// would make a picture of hundreds of megabytes (the scaled indices, the
// client-side image and the pixmap) makes none, while sizes a screen shows,
// long thin ones included, are still made at the size asked.
TEST(DocumentImages, AScaledSizeOfHundredsOfMegabytesMakesNoPicture) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  Widget w;
  pagrix_test::DebugFile out;
  const struct {
    int width, height;
    bool made;
  } cases[] = {{8000, 8000, false}, {32767, 600, false}, {300, 200, true}, {30000, 2, true}};
  for (const auto &c : cases) {
    std::string attrs = "src=\"" + png + "\" width=" + std::to_string(c.width) +
                        " height=" + std::to_string(c.height);
    guint16 width = 0, height = 0;
    const long before = peak_kilobytes();
    PagrixWidgetImage *img = _PagrixNewImage(w.html, attrs.c_str(), &width, &height);
    EXPECT_LT(peak_kilobytes() - before, 48 * 1024) << c.width << "x" << c.height;
    if (!c.made) {
      EXPECT_TRUE(img == nullptr || !img->pixmap || (img->options & WIMG_BUILTIN))
          << c.width << "x" << c.height;
      continue;
    }
    ASSERT_NE(nullptr, img) << c.width << "x" << c.height;
    ASSERT_NE(nullptr, img->pixmap);
    int pw = 0, ph = 0;
    gdk_drawable_get_size(img->pixmap, &pw, &ph);
    EXPECT_EQ(c.width, pw);
    EXPECT_EQ(c.height, ph);
  }
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
}

TEST(DocumentImages, ReleasingAnImageNotInTheListWarns) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  Widget w;
  pagrix_test::DebugFile out;
  w.format("<img src=\"" + png + "\">");
  PagrixWidgetImage stranger = {};
  stranger.url = const_cast<char *>("elsewhere.png");
  _PagrixReleaseImage(w.html, &stranger);
  EXPECT_NE(
      std::string::npos,
      out.text().find("Internal Error: image elsewhere.png not found in allocated image list."));
  EXPECT_EQ(1u, images_of(w.html).size());
  _PagrixReleaseImage(w.html, nullptr);
  EXPECT_NE(std::string::npos,
            out.text().find("Internal Error: attempt to release a non-existing image."));
  _PagrixReleaseImage(w.html, w.html->images);
  EXPECT_EQ(nullptr, w.html->images);
}

// A 2 x 2 picture from the built-in loader, as an application makes one.
PagrixImageInfo *two_colour_info(char *url) {
  std::string xpm = pagrix_test::make_xpm(2, 2, {"red", "blue"}, {0, 1, 1, 0});
  return PagrixImageDefaultProc(nullptr, url, reinterpret_cast<unsigned char *>(&xpm[0]),
                                int(xpm.size()));
}

PagrixImageInfo *app_info = nullptr;
PagrixImageInfo *app_images(GtkWidget *, char *url, gpointer) {
  app_info = two_colour_info(url);
  app_info->options &= ~guint32(PagrixIMAGE_FREE_WITH_DOCUMENT);
  return app_info;
}

TEST(DocumentImages, FreeingAShownInfoMarksItsImages) {
  Widget w;
  w.html->image_proc = app_images;
  w.format("<img src=app-1>");
  std::vector<PagrixWidgetImage *> imgs = images_of(w.html);
  ASSERT_EQ(1u, imgs.size());
  ASSERT_EQ(app_info, imgs[0]->info);
  PagrixImageFreeImageInfo(GTK_WIDGET(w.html), app_info);
  EXPECT_TRUE(imgs[0]->options & WIMG_INFO_GONE);
  // The image does not free the info again, but its own url and pixmap
  // go with it (the sanitizer build tells a url left behind).
  GdkPixmap *pixmap = imgs[0]->pixmap;
  ASSERT_NE(nullptr, pixmap);
  g_object_ref(pixmap);
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
  EXPECT_EQ(1u, G_OBJECT(pixmap)->ref_count);
  g_object_unref(pixmap);
}

// An application may hand one record to several images (here for two
// locations); freed with the document, the record goes once.
PagrixImageInfo *one_info = nullptr;
PagrixImageInfo *one_for_all(GtkWidget *, char *url, gpointer) {
  if (!one_info) one_info = two_colour_info(url);
  return one_info;
}

TEST(DocumentImages, AnInfoOfSeveralImagesIsFreedOnce) {
  Widget w;
  w.html->image_proc = one_for_all;
  w.format("<img src=one><img src=two><img src=one>");
  std::vector<PagrixWidgetImage *> imgs = images_of(w.html);
  ASSERT_EQ(3u, imgs.size());
  ASSERT_FALSE(imgs[1]->options & WIMG_COPY);
  ASSERT_EQ(imgs[0]->info, imgs[1]->info);
  ASSERT_TRUE(one_info->options & PagrixIMAGE_FREE_WITH_DOCUMENT);
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
  EXPECT_EQ(nullptr, w.html->images);
  one_info = nullptr;
}

// A record the application marks shared stays the application's whatever
// its other options ask: the widget frees no part of it, neither with the
// document nor once its pixmap is made; the application shows it again in
// a later document and frees it itself.
PagrixImageInfo *shared_info = nullptr;
PagrixImageInfo *serve_shared(GtkWidget *, char *, gpointer) { return shared_info; }

TEST(DocumentImages, ARecordMarkedSharedIsLeftToTheApplication) {
  for (guint32 freeing : {PagrixIMAGE_FREE_WITH_DOCUMENT, PagrixIMAGE_FREE_AFTER_PIXMAP}) {
    char url[] = "app-shared";
    shared_info = two_colour_info(url);
    shared_info->options = (shared_info->options & ~guint32(PagrixIMAGE_FREE_WITH_DOCUMENT)) |
                           PagrixIMAGE_SHARED | freeing;
    const char *own_url = shared_info->url;
    {
      Shown s(200, 100);
      gtk_pagrix_set_image_procs(s.html, serve_shared, nullptr, nullptr, nullptr);
      for (const char *doc : {"<body><img src=app-shared></body>", "<body><p>text</body>",
                              "<body><img src=app-shared></body>"}) {
        PagrixTextSetString(s.widget, const_cast<char *>(doc));
        Shown::settle();
        EXPECT_EQ(own_url, shared_info->url) << "options " << freeing << ", after " << doc;
      }
    }
    EXPECT_STREQ("app-shared", shared_info->url);
    shared_info->options &= ~guint32(PagrixIMAGE_SHARED);
    _PagrixFreeImageInfo(nullptr, shared_info);
    shared_info = nullptr;
  }
}

// An alpha-channel image the application asks to free once its pixmap is
// made still has its full-colour data when layout blends it: the info
// goes when the pixmap has been made from it, with the document (the
// sanitizer build tells one left behind).
PagrixImageInfo *alpha_after_pixmap(GtkWidget *widget, char *url, gpointer) {
  std::string png = pagrix_test::solid_rgba_png(20, 10, {255, 0, 0});
  PagrixImageInfo *info = PagrixImageDefaultProc(
      widget, url, reinterpret_cast<unsigned char *>(&png[0]), int(png.size()));
  info->options =
      (info->options & ~guint32(PagrixIMAGE_FREE_WITH_DOCUMENT)) | PagrixIMAGE_FREE_AFTER_PIXMAP;
  return info;
}

TEST(DocumentImages, AlphaImageFreedAfterItsPixmapIsBlendedFirst) {
  Shown s(200, 100);
  gtk_pagrix_set_image_procs(s.html, alpha_after_pixmap, nullptr, nullptr, nullptr);
  pagrix_test::DebugFile log;
  gtk_pagrix_source(s.html, "<body bgcolor=white><img src=alpha.png border=0></body>");
  Shown::settle();
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img);
  ASSERT_NE(nullptr, img->owner);
  EXPECT_EQ(std::string::npos, log.text().find("No PagrixImageInfo attached")) << log.text();
  EXPECT_FALSE(img->options & WIMG_AWAITS_CREATION);
  ASSERT_NE(nullptr, img->pixmap);
  const PagrixLayoutWord &w = img->owner->words[0];
  EXPECT_TRUE(s.wait_drawn(w.x - s.html->scroll_x + 10, w.y - s.html->scroll_y + 5, 0xFF0000));
}

// A 1 x 1 palette PNG of one colour, for a body background.
std::string solid_png(const TempDir &dir, const char *name, Rgb colour) {
  PngSpec s;
  s.color_type = PNG_COLOR_TYPE_PALETTE;
  s.palette = {colour};
  s.samples = {0};
  return dir.file(name, pagrix_test::make_png(s));
}

// Whether every image the formatted document shows (its image words and
// its body background) is one of the widget's listed records.
bool shows_listed_images_only(GtkPagrix *html) {
  std::vector<PagrixWidgetImage *> live = images_of(html);
  auto listed = [&live](PagrixWidgetImage *img) {
    return std::find(live.begin(), live.end(), img) != live.end();
  };
  if (html->body_image && !listed(html->body_image)) return false;
  for (PagrixObjectElement *el = html->formatted; el; el = el->next)
    for (int i = 0; i < el->n_words; i++)
      if (el->words[i].image && !listed(el->words[i].image)) return false;
  return true;
}

// The application frees the images of the document the widget shows: the
// document is formatted again with its images freed, as a setting that
// frees them does (once the widget is thawed), so that neither its
// elements nor the painting of the widget use the freed records.
TEST(DocumentImages, FreeingAllImagesOfTheShownDocumentFormatsItAgain) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  std::string green = solid_png(dir, "green.png", Rgb{0, 255, 0});
  std::string doc = "<body background=\"" + green + "\"><img src=\"" + png +
                    "\" width=40 height=20 border=0> <img src=\"" + png +
                    "\" width=40 height=20 border=0></body>";
  for (bool frozen : {false, true}) {
    Shown s(300, 120, doc);
    ASSERT_NE(nullptr, s.html->body_image) << "frozen " << frozen;
    ASSERT_EQ(3u, images_of(s.html).size()) << "frozen " << frozen;
    PagrixWidgetImage *first = s.html->images->next;
    ASSERT_NE(nullptr, first->owner);
    const PagrixLayoutWord &word = first->owner->words[0];
    int x = word.x - s.html->scroll_x, y = word.y - s.html->scroll_y;
    ASSERT_TRUE(s.wait_drawn(x + 2, y + 10, 0xFF0000)) << "frozen " << frozen;
    if (frozen) gtk_pagrix_freeze(s.html);
    PagrixImageFreeAllImages(s.widget);
    EXPECT_TRUE(shows_listed_images_only(s.html)) << "frozen " << frozen;
    gtk_widget_queue_draw(s.html->work_area);
    Shown::settle();
    if (frozen) gtk_pagrix_thaw(s.html);
    EXPECT_TRUE(shows_listed_images_only(s.html)) << "frozen " << frozen;
    EXPECT_EQ(3u, images_of(s.html).size()) << "frozen " << frozen;
    ASSERT_NE(nullptr, s.html->body_image);
    gtk_widget_queue_draw(s.html->work_area);
    EXPECT_TRUE(s.wait_drawn(x + 2, y + 10, 0xFF0000)) << "frozen " << frozen;
    EXPECT_TRUE(s.wait_drawn(x + 2, y + 30, 0x00FF00)) << "frozen " << frozen;
  }
}

// A widget frozen before it was first shown shows the document that a
// replacement gave it before its first update: freeing its images waits
// for the thaw as well.
TEST(DocumentImages, FreeingAllImagesBeforeTheFirstUpdateWaitsForIt) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  std::string doc =
      "<body bgcolor=white><img src=\"" + png + "\" width=40 height=20 border=0></body>";
  vorla_test::use_x_server(100, 24);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *widget = gtk_pagrix_new();
  GtkPagrix *html = GTK_PAGRIX(widget);
  gtk_pagrix_freeze(html);
  PagrixTextSetString(widget, &doc[0]);
  gtk_widget_set_size_request(widget, 300, 120);
  gtk_container_add(GTK_CONTAINER(window), widget);
  gtk_widget_show_all(window);
  for (int i = 0; i < 100 && !GTK_WIDGET_MAPPED(html->work_area); i++) Shown::settle();
  ASSERT_FALSE(html->initialized);
  ASSERT_NE(nullptr, html->images);
  PagrixImageFreeAllImages(widget);
  EXPECT_TRUE(shows_listed_images_only(html));
  gtk_widget_queue_draw(html->work_area);
  Shown::settle();
  gtk_pagrix_thaw(html);
  Shown::settle();
  EXPECT_TRUE(html->initialized);
  EXPECT_TRUE(shows_listed_images_only(html));
  EXPECT_NE(nullptr, html->images);
  gtk_widget_destroy(window);
}

// The image procedure frees all images while the formatter asks it for
// the second image: the images the format made so far stay until the
// format is done, then the document is formatted again without them.
struct FreeingProc {
  std::string first, second;
  GtkWidget *widget = nullptr;
  int calls = 0;
};
FreeingProc *freeing_proc;
PagrixImageInfo *free_all_on_second(GtkWidget *widget, char *url, gpointer) {
  freeing_proc->calls++;
  if (freeing_proc->calls == 2) PagrixImageFreeAllImages(freeing_proc->widget);
  return PagrixImageDefaultProc(widget, url, nullptr, 0);
}

TEST(DocumentImages, FreeingAllImagesFromTheImageProcedureWaitsForTheFormat) {
  TempDir dir;
  FreeingProc proc;
  proc.first = red_blue_png(dir);
  proc.second = solid_png(dir, "green.png", Rgb{0, 255, 0});
  freeing_proc = &proc;
  Shown s(300, 120);
  proc.widget = s.widget;
  gtk_pagrix_set_image_procs(s.html, free_all_on_second, nullptr, nullptr, nullptr);
  gtk_pagrix_source(s.html, ("<body bgcolor=white><img src=\"" + proc.first +
                             "\" width=40 height=20 border=0> <img src=\"" + proc.second +
                             "\" width=40 height=20 border=0></body>")
                                .c_str());
  Shown::settle();
  EXPECT_EQ(4, proc.calls) << "both images asked for again";
  EXPECT_TRUE(shows_listed_images_only(s.html));
  ASSERT_EQ(2u, images_of(s.html).size());
  PagrixWidgetImage *first = s.html->images;
  ASSERT_NE(nullptr, first->owner);
  const PagrixLayoutWord &word = first->owner->words[0];
  gtk_widget_queue_draw(s.html->work_area);
  EXPECT_TRUE(
      s.wait_drawn(word.x - s.html->scroll_x + 2, word.y - s.html->scroll_y + 10, 0xFF0000));
  freeing_proc = nullptr;
}

// The "imagemap" handler, asked for the map the first of two images names,
// frees all images: the check of the maps stops there, and the document
// is formatted again (asking once more) without the freed images.
TEST(DocumentImages, FreeingAllImagesFromTheImagemapHandlerEndsTheCheck) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  Shown s(300, 120);
  int asked = 0;
  gtk_signal_connect(GTK_OBJECT(s.html), "imagemap",
                     GTK_SIGNAL_FUNC(+[](GtkPagrix *h, PagrixImagemapCallbackInfo *, int *n) {
                       if (++*n == 1) PagrixImageFreeAllImages(GTK_WIDGET(h));
                     }),
                     &asked);
  std::string img = "<img src=\"" + png + "\" width=40 height=20 border=0 usemap=";
  gtk_pagrix_source(s.html, ("<body>" + img + "#one> " + img + "#two></body>").c_str());
  Shown::settle();
  EXPECT_EQ(3, asked) << "the first map, then both maps of the document formatted again";
  EXPECT_TRUE(shows_listed_images_only(s.html));
  EXPECT_EQ(2u, images_of(s.html).size());
}

// The work area's colour at a point of the document.
guint32 colour_at(Shown &s, GdkPixbuf *pic, int x, int y) {
  return pagrix_test::pixel_at(pic, x - s.html->scroll_x, y - s.html->scroll_y);
}

void shown_at_its_attribute_size(int depth) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  Shown s(300, 120,
          "<body bgcolor=white>Text <img src=\"" + png + "\" width=40 height=20> more</body>",
          depth);
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img);
  ASSERT_NE(nullptr, img->owner);
  EXPECT_EQ(40, img->width);
  EXPECT_EQ(20, img->height);
  const PagrixLayoutWord &word = img->owner->words[0];
  EXPECT_EQ(40, word.width);
  auto near = [](guint32 c, guint32 want) {
    for (int shift : {0, 8, 16})
      if (abs(int((c >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 40) return false;
    return true;
  };
  // On a loaded machine the first exposure can come late.
  for (int i = 0;
       i < 200 &&
       !near(s.colour_at(word.x - s.html->scroll_x + 2, word.y - s.html->scroll_y + 10), 0xFF0000);
       i++) {
    g_usleep(10000);
    Shown::settle();
  }
  GdkPixbuf *pic = s.picture();
  ASSERT_NE(nullptr, pic);
  for (int y : {1, 10, 18}) {
    EXPECT_TRUE(near(colour_at(s, pic, word.x + 2, word.y + y), 0xFF0000))
        << std::hex << colour_at(s, pic, word.x + 2, word.y + y);
    EXPECT_TRUE(near(colour_at(s, pic, word.x + 19, word.y + y), 0xFF0000));
    EXPECT_TRUE(near(colour_at(s, pic, word.x + 21, word.y + y), 0x0000FF));
    EXPECT_TRUE(near(colour_at(s, pic, word.x + 38, word.y + y), 0x0000FF));
  }
  EXPECT_TRUE(near(colour_at(s, pic, word.x + 20, word.y + 25), 0xFFFFFF)) << "below the image";
  g_object_unref(pic);
}

TEST(DocumentImages, ShownAtItsAttributeSizeDepth24) { shown_at_its_attribute_size(24); }
TEST(DocumentImages, ShownAtItsAttributeSizeDepth8) { shown_at_its_attribute_size(8); }

// A scaled image with a transparent half shows the background through its
// clip mask; with images off the suspended icon has its alternative text
// to its right, and with images on that place stays empty.
TEST(ImagePainting, ClipMaskAndAlternativeText) {
  TempDir dir;
  std::string xpm = dir.file("half.xpm", pagrix_test::make_xpm(2, 1, {"None", "red"}, {0, 1}));
  std::string doc = "<body bgcolor=white><img src=\"" + xpm + "\" width=40 height=20 alt=Seed>";
  for (bool images : {true, false}) {
    Shown s(300, 120);
    gtk_pagrix_set_allow_images(s.html, images);
    gtk_pagrix_source(s.html, doc.c_str());
    PagrixWidgetImage *img = s.html->images;
    ASSERT_NE(nullptr, img);
    ASSERT_NE(nullptr, img->owner);
    const PagrixLayoutWord &word = img->owner->words[0];
    // On a loaded machine the first exposure can come late.
    s.wait_drawn(word.x - s.html->scroll_x + 5, word.y - s.html->scroll_y + 10, 0xFFFFFF);
    GdkPixbuf *pic = s.picture();
    ASSERT_NE(nullptr, pic);
    int dark = 0;
    for (int y = word.y; y < word.y + img->height / 2 + 6; y++)
      for (int x = word.x + img->width + 4; x < word.x + img->width + 40; x++)
        if ((colour_at(s, pic, x, y) & 0xFF) < 0x80) dark++;
    if (images) {
      EXPECT_EQ(0xFFFFFFu, colour_at(s, pic, word.x + 5, word.y + 10)) << "transparent half";
      EXPECT_EQ(0xFF0000u, colour_at(s, pic, word.x + 30, word.y + 10)) << "red half";
      EXPECT_EQ(0, dark) << "no alternative text while the image shows";
    } else {
      EXPECT_TRUE(img->options & WIMG_BUILTIN);
      EXPECT_GT(dark, 10) << "the alternative text right of the icon";
    }
    g_object_unref(pic);
  }
}

// Turns a shown image into a two-frame animation of its own pixmap.
void animate(PagrixWidgetImage *img, int loops, int timeout) {
  img->frames = static_cast<PagrixAnimationFrame *>(calloc(2, sizeof(PagrixAnimationFrame)));
  img->frame_total = 2;
  for (int i = 0; i < 2; i++) {
    PagrixAnimationFrame &f = img->frames[i];
    f.width = img->width;
    f.height = img->height;
    f.timeout = timeout;
    f.dispose = 1;
    f.pixmap = i == 0 ? img->pixmap : GDK_PIXMAP(g_object_ref(img->pixmap));
  }
  if (img->clip) g_object_unref(img->clip);
  img->clip = nullptr;
  img->loop_count = loops;
  img->options |= WIMG_ANIMATED | WIMG_REDRAW_FRAME;
}

void run_for(int ms) {
  gint64 end = g_get_monotonic_time() + ms * 1000;
  while (g_get_monotonic_time() < end) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(2000);
  }
}

// Images (with borders) one below another, scrolled into view from the
// bottom of the work area a pixel at a time: each strip the scrolls
// uncover shows of them what a repaint of the whole work area shows.
void expect_images_come_into_view_whole(bool linked) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  std::string doc = "<body bgcolor=white>";
  for (int i = 0; i < 8; ++i) {
    std::string img =
        "<img src=\"" + png + "\" width=40 height=20 border=" + std::to_string(i % 3) + ">";
    doc += "<p>Line " + std::to_string(i) + " " + (linked ? "<a href=\"#x\">" + img + "</a>" : img);
  }
  Shown s(300, 120, doc + "</body>");
  for (int value = 1; value <= 200 && !::testing::Test::HasFailure(); value += 1)
    pagrix_test::expect_scroll_shows_whole_repaint(s, value);
}

TEST(ImagePainting, ImagesComingIntoViewAreShownWhole) {
  expect_images_come_into_view_whole(false);
}

// The frame of an image in a link lies round the image: it comes into
// view before the image does.
TEST(ImagePainting, FramesOfLinkedImagesComingIntoViewAreShownWhole) {
  expect_images_come_into_view_whole(true);
}

TEST(ImagePainting, AnimationRunsItsLoopsThenStaysStill) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  Shown s(200, 100, "<img src=\"" + png + "\">");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img);
  animate(img, 2, 10);
  _PagrixRestartAnimations(s.html);
  EXPECT_NE(0u, img->timer);
  guint timer = img->timer;
  // Repaints while a frame timer waits arm no second timer.
  for (int i = 0; i < 5; i++) _PagrixDrawImage(s.html, img->owner, 0, FALSE);
  EXPECT_EQ(timer, img->timer);
  run_for(300);
  EXPECT_FALSE(img->options & WIMG_ANIMATED);
  EXPECT_EQ(2, img->current_loop);
  EXPECT_EQ(0u, img->timer);
}

TEST(ImagePainting, AnimationOutOfViewPausesAndFreezingStops) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  Shown s(200, 100, "<img src=\"" + png + "\">");
  PagrixWidgetImage *img = s.html->images;
  ASSERT_NE(nullptr, img);
  animate(img, 0, 20);
  _PagrixRestartAnimations(s.html);
  ASSERT_NE(0u, img->timer);
  s.html->scroll_y = 5000;
  img->options |= WIMG_REDRAW_FRAME;
  _PagrixDrawImage(s.html, img->owner, 0, TRUE);
  EXPECT_EQ(0u, img->timer);
  EXPECT_TRUE(img->options & WIMG_REDRAW_FRAME);
  int frame = img->current_frame;
  run_for(80);
  EXPECT_EQ(frame, img->current_frame) << "no frame advances out of view";
  s.html->scroll_y = 0;
  _PagrixDrawImage(s.html, img->owner, 0, FALSE);
  EXPECT_NE(0u, img->timer) << "it goes on where it stopped";
  s.html->freeze_animations = 1;
  run_for(80);
  EXPECT_EQ(0u, img->timer);
  s.html->freeze_animations = 0;
}

// Data the application does not let be scaled is shown at its own size
// where the document gives another: a second tag of the same location and
// size reserves that size too, as the first did, not the document's.
PagrixImageInfo *unscalable_images(GtkWidget *widget, char *url, gpointer) {
  std::string xpm = pagrix_test::make_xpm(50, 10, {"blue"}, std::vector<int>(500, 0));
  PagrixImageInfo *info = PagrixImageDefaultProc(
      widget, url, reinterpret_cast<unsigned char *>(&xpm[0]), int(xpm.size()));
  info->options &= ~guint32(PagrixIMAGE_SCALABLE);
  return info;
}

TEST(DocumentImages, CopyOfAnUnscalableImageReservesItsSize) {
  Widget w;
  w.html->image_proc = unscalable_images;
  for (int n = 0; n < 2; n++) {
    guint16 width = 0, height = 0;
    PagrixWidgetImage *img = _PagrixNewImage(w.html, "src=u width=40 height=30", &width, &height);
    ASSERT_NE(nullptr, img);
    EXPECT_EQ(n == 1, (img->options & WIMG_COPY) != 0);
    EXPECT_EQ(50, width) << "tag " << n;
    EXPECT_EQ(10, height) << "tag " << n;
    EXPECT_EQ(50, img->width);
  }
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
}

// A progressive image has no size of its own until its data arrives: the
// layout reserves the size the document gives, else 64 x 64, whether or not
// the application lets the data be scaled, for the image and its copies.
std::vector<PagrixImageInfo *> progressive_infos;
PagrixImageInfo *progressive_images(GtkWidget *, char *, gpointer) {
  auto *info = static_cast<PagrixImageInfo *>(calloc(1, sizeof(PagrixImageInfo)));
  info->options = PagrixIMAGE_PROGRESSIVE;
  progressive_infos.push_back(info);
  return info;
}
int no_data_yet(PagrixProgressStream *, unsigned char *) { return PAGRIX_PLC_NO_DATA; }
void ended(PagrixProgressStream *, gpointer, int, guint8) {}

TEST(DocumentImages, ProgressiveImageReservesTheGivenSize) {
  const struct {
    const char *attributes;
    int width, height;
  } cases[] = {
      {"src=p width=100 height=50", 100, 50},
      {"src=p", 64, 64},
      {"src=p width=100", 64, 64},
  };
  for (const auto &c : cases) {
    {
      Widget w;
      gtk_pagrix_set_image_procs(w.html, progressive_images, nullptr, no_data_yet, ended);
      // A second tag, which may get a copy of the first, reserves as much.
      for (int n = 0; n < 2; n++) {
        guint16 width = 0, height = 0;
        ASSERT_NE(nullptr, _PagrixNewImage(w.html, c.attributes, &width, &height)) << c.attributes;
        EXPECT_EQ(c.width, width) << c.attributes << ", tag " << n;
        EXPECT_EQ(c.height, height) << c.attributes << ", tag " << n;
      }
    }
    for (PagrixImageInfo *info : progressive_infos) free(info);
    progressive_infos.clear();
  }
}

// A document may ask for up to 65535 square; a pixmap the X server would
// refuse with an error that ends the program is refused first, for a
// scaled image and for one read at a side beyond what a pixmap holds.
TEST(DocumentImages, PixmapTooLargeForTheServerLeavesTheImageOut) {
  TempDir dir;
  std::string png = red_blue_png(dir);
  PngSpec s;
  s.width = 40000;
  s.height = 1;
  s.color_type = PNG_COLOR_TYPE_GRAY;
  s.samples.assign(40000, 0);
  std::string wide = dir.file("wide.png", pagrix_test::make_png(s));
  Widget w;
  pagrix_test::DebugFile out;
  for (const std::string &attrs :
       {"src=\"" + png + "\" width=40000 height=30000",
        "src=\"" + png + "\" width=30000 height=30000", "src=\"" + wide + "\""}) {
    guint16 width = 0, height = 0;
    EXPECT_EQ(nullptr, _PagrixNewImage(w.html, attrs.c_str(), &width, &height)) << attrs;
  }
  EXPECT_NE(std::string::npos, out.text().find("red-blue.png: failed to create Pixmap."));
  EXPECT_NE(std::string::npos, out.text().find("wide.png: failed to create Pixmap."));
  EXPECT_EQ(nullptr, w.html->images);
  // The largest picture the server holds is still made.
  guint16 width = 0, height = 0;
  std::string attrs = "src=\"" + png + "\" width=32767 height=2";
  ASSERT_NE(nullptr, _PagrixNewImage(w.html, attrs.c_str(), &width, &height));
  EXPECT_EQ(32767, w.html->images->width);
  PagrixImageFreeAllImages(GTK_WIDGET(w.html));
}

// The application's image procedure of the transparency table below: a
// whole image loaded by the built-in loader under a process-wide
// configuration that substitutes its background pixel for transparent
// pixels, or a progressive load of the same file.
struct SubstitutingProc {
  guint32 background_pixel = 0;
  bool progressive = false;
  std::string data;
  std::vector<PagrixImageInfo *> progressive_infos;
};
SubstitutingProc *substituting_proc;

PagrixImageInfo *substituting_image(GtkWidget *widget, char *url, gpointer) {
  SubstitutingProc *p = substituting_proc;
  if (p->progressive) {
    auto *info = static_cast<PagrixImageInfo *>(
        __wzl_calloc(1, sizeof(PagrixImageInfo), __FILE__, __LINE__));
    info->options = PagrixIMAGE_PROGRESSIVE | PagrixIMAGE_SCALABLE;
    info->user_data = p;
    p->progressive_infos.push_back(info);
    return info;
  }
  PagrixImageConfig cfg;
  memset(&cfg, 0, sizeof cfg);
  cfg.flags = 0x20;
  cfg.background_pixel = p->background_pixel;
  _PAGRIXIMAGE_CFG = &cfg;
  PagrixImageInfo *info = PagrixImageDefaultProc(widget, url, nullptr, 0);
  _PAGRIXIMAGE_CFG = nullptr;
  return info;
}

int substituting_read(PagrixProgressStream *s, unsigned char *buffer) {
  auto *p = static_cast<SubstitutingProc *>(s->user_data);
  if (s->received >= p->data.size()) return PAGRIX_PLC_END;
  size_t n = std::min(size_t(s->max_bytes), p->data.size() - s->received);
  memcpy(buffer, p->data.data() + s->received, n);
  return int(n);
}

void substituting_end(PagrixProgressStream *, gpointer, int, guint8) {}

// A GZF image (and a two-frame animation of it) whose left half has the
// first of two colours and whose right half the transparent index, inside
// the two-colour table or past it: under a substituted background, and in
// a progressive load that masks its transparent pixels, the right half
// shows the background colour, as the document around it does; so does
// the transparent colour of an XPM and of a PNG of the same halves.
TEST(ImagePainting, TransparentIndexPastTheTableShowsTheBackground) {
  TempDir dir;
  const guint32 kBackground = 0x405060;
  struct {
    const char *reader;
    bool animated, progressive;
    int transparent;
  } rows[] = {{"whole", false, false, 1},      {"whole", false, false, 3},
              {"animation", true, false, 1},   {"animation", true, false, 3},
              {"progressive", false, true, 1}, {"progressive", false, true, 3},
              {"xpm", false, false, 1},        {"png", false, false, 1}};
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.reader) + " transparent " + std::to_string(r.transparent));
    pagrix_test::GifFrame f;
    f.width = f.height = 20;
    for (int i = 0; i < 400; i++) f.pixels.push_back(uint8_t(i % 20 < 10 ? 0 : r.transparent));
    f.transparent = r.transparent;
    std::vector<Rgb> colours = {Rgb{255, 0, 0}, Rgb{0, 255, 0}};
    std::string gzf, name = "half.gzf";
    std::vector<int> halves(f.pixels.begin(), f.pixels.end());
    if (std::string(r.reader) == "xpm") {
      // "None" takes the configured background.
      gzf = pagrix_test::make_xpm(20, 20, {"red", "None"}, halves);
      name = "half.xpm";
    } else if (std::string(r.reader) == "png") {
      // A palette whose second entry a tRNS chunk makes clear: blended
      // against the document background.
      PngSpec png;
      png.width = png.height = 20;
      png.color_type = PNG_COLOR_TYPE_PALETTE;
      png.palette = colours;
      png.samples = f.pixels;
      png.trns = {255, 0};
      gzf = pagrix_test::make_png(png);
      name = "half.png";
    } else if (r.animated) {
      // Frames of colour tables of their own, unlike the screen's.
      f.local = colours;
      f.delay = 100;
      gzf = pagrix_test::make_gif(20, 20, {Rgb{255, 255, 255}, Rgb{0, 0, 255}}, {f, f}, -1, true);
    } else {
      gzf = pagrix_test::make_gif(20, 20, colours, {f}, -1, true);
    }
    std::string path = dir.file(name, gzf);
    SubstitutingProc proc;
    proc.progressive = r.progressive;
    proc.data = gzf;
    substituting_proc = &proc;
    {
      Shown s(300, 120);
      GdkColor bg = {0, 0x4040, 0x5050, 0x6060};
      ASSERT_TRUE(gdk_colormap_alloc_color(gtk_widget_get_colormap(s.widget), &bg, FALSE, TRUE));
      proc.background_pixel = guint32(bg.pixel);
      gtk_pagrix_set_image_procs(s.html, substituting_image, nullptr, substituting_read,
                                 substituting_end);
      gtk_pagrix_source(
          s.html, ("<body bgcolor=#405060><img src=\"" + path + "\" border=0></body>").c_str());
      Shown::settle();
      for (int i = 0; i < 2000 && s.html->plc_ring; i++) _PagrixPLCCycler(s.html);
      PagrixWidgetImage *img = s.html->images;
      ASSERT_NE(nullptr, img);
      ASSERT_NE(nullptr, img->owner);
      const PagrixLayoutWord &word = img->owner->words[0];
      int x = word.x - s.html->scroll_x, y = word.y - s.html->scroll_y;
      gtk_widget_queue_draw(s.html->work_area);
      EXPECT_TRUE(s.wait_drawn(x + 5, y + 10, 0xFF0000)) << "the opaque half";
      EXPECT_TRUE(s.wait_until(x + 15, y + 10, [&](guint32 c) { return c == kBackground; }))
          << std::hex << s.colour_at(x + 15, y + 10);
    }
    for (PagrixImageInfo *info : proc.progressive_infos) _PagrixFreeImageInfo(nullptr, info);
    substituting_proc = nullptr;
  }
}

// The converter runs the command the last GIF decode chose; the widget
// whose setting it was may be gone by then.
TEST(DocumentImages, ConverterKeepsTheCommandOfAWidgetGone) {
  TempDir dir;
  pagrix_test::GifFrame f;
  f.width = f.height = 4;
  f.pixels.assign(16, 1);
  std::string gif = pagrix_test::make_gif(4, 4, {Rgb{0, 0, 0}, Rgb{255, 0, 0}}, {f});
  {
    Widget w;
    gtk_pagrix_set_uncompress_command(w.html, const_cast<char *>("gzip -d"));
    std::string data = gif;
    PagrixImageBuffer ib = pagrix_test::buffer_of(data);
    PagrixRawImage *raw = _PagrixReadGIF(GTK_WIDGET(w.html), &ib);
    ASSERT_NE(nullptr, raw);
    _PagrixFreeRawImage(raw);
    // A later setting does not change the command the decode chose.
    gtk_pagrix_set_uncompress_command(w.html, const_cast<char *>("pagrix-no-such-uncompress"));
  }
  std::string out = dir.path() + "/out.gzf";
  std::string data = gif;
  EXPECT_EQ(1, PagrixGIFtoGZF(nullptr, reinterpret_cast<unsigned char *>(&data[0]),
                              int(data.size()), out.c_str()));
  EXPECT_EQ(0, pagrix_test::read_file(out).compare(0, 6, "GZF89a"));
}

}  // namespace
