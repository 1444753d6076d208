// The image update and replace calls on a shown document: a replacement
// of the same size is repainted in place, one of another size asks for a
// new layout, an image with both size attributes keeps them, a pending
// image takes the application's data, and the errors answer as they
// should.

#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>

#include "debug-file.h"
#include "image-fixtures.h"
#include "pagrix-fixture.h"
#include "pagrix-images.h"
#include "test-support.h"
#include "x-test.h"

namespace {

using pagrix_test::Shown;

PagrixImageInfo *xpm_info(GtkWidget *widget, int width, int height, const char *colour) {
  std::vector<int> px(size_t(width * height), 0);
  std::string text = pagrix_test::make_xpm(width, height, {colour}, px);
  return PagrixImageDefaultProc(widget, const_cast<char *>("made.xpm"),
                                reinterpret_cast<unsigned char *>(&text[0]), int(text.size()));
}

// An alpha-channel PNG of one colour (0xRRGGBB), as the built-in loader
// reads it.
PagrixImageInfo *alpha_info(GtkWidget *widget, int width, int height, guint32 colour) {
  std::string png = pagrix_test::solid_rgba_png(
      width, height, {guint8(colour >> 16), guint8(colour >> 8), guint8(colour)});
  return PagrixImageDefaultProc(widget, const_cast<char *>("alpha.png"),
                                reinterpret_cast<unsigned char *>(&png[0]), int(png.size()));
}

// An info no image of the widget shows, at a location or none.
PagrixImageInfo *unbound_info(GtkWidget *widget, const char *url) {
  PagrixImageInfo *info = xpm_info(widget, 5, 5, "red");
  free(info->url);
  info->url = url ? strdup(url) : nullptr;
  return info;
}

// Moves the picture of data into the pending record info, as an
// application delivers it; the options of data.
guint32 deliver(PagrixImageInfo *info, PagrixImageInfo *data) {
  info->data = data->data;
  info->reds = data->reds;
  info->greens = data->greens;
  info->blues = data->blues;
  info->color_count = data->color_count;
  info->width = data->width;
  info->height = data->height;
  guint32 options = data->options;
  free(data->url);
  free(data);
  return options;
}

std::map<std::string, PagrixImageInfo *> served;

PagrixImageInfo *serve(GtkWidget *widget, char *url, gpointer) {
  std::string u = url;
  if (u == "pending" || u == "pending-once" || u == "pending-doc") {
    auto *info = static_cast<PagrixImageInfo *>(calloc(1, sizeof(PagrixImageInfo)));
    info->url = strdup(url);
    // pending-once: the record goes once the pixmap of its data is made;
    // pending-doc: with the document.
    info->options = PagrixIMAGE_PENDING | (u == "pending"        ? 0
                                           : u == "pending-once" ? PagrixIMAGE_FREE_AFTER_PIXMAP
                                                                 : PagrixIMAGE_FREE_WITH_DOCUMENT);
    served[u] = info;
    return info;
  }
  PagrixImageInfo *info = xpm_info(widget, 30, 20, "red");
  // A record the application keeps: the widget frees none of it.
  if (u == "kept")
    info->options = (info->options | PagrixIMAGE_SHARED) & ~guint32(PagrixIMAGE_FREE_WITH_DOCUMENT);
  served[u] = info;
  return info;
}

class ImageUpdate : public ::testing::Test {
 protected:
  void SetUp() override { served.clear(); }
  std::unique_ptr<Shown> show(const std::string &body) {
    auto s = std::make_unique<Shown>(300, 150);
    gtk_pagrix_set_image_procs(s->html, serve, nullptr, nullptr, nullptr);
    gtk_pagrix_source(s->html, ("<body bgcolor=white>" + body + "</body>").c_str());
    Shown::settle();
    return s;
  }
  static PagrixWidgetImage *shown(GtkPagrix *html) {
    for (PagrixWidgetImage *i = html->images; i; i = i->next)
      if (i->owner) return i;
    return nullptr;
  }
  // Whether the image shows colour (waiting for a late exposure).
  static bool shows(Shown &s, PagrixWidgetImage *img, guint32 colour) {
    const PagrixLayoutWord &w = img->owner->words[0];
    return s.wait_drawn(w.x - s.html->scroll_x + 5, w.y - s.html->scroll_y + 5, colour);
  }
};

TEST_F(ImageUpdate, SameSizeReplacementIsRepaintedInPlace) {
  auto s = show("<img src=\"a\" border=0>");
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  ASSERT_TRUE(shows(*s, img, 0xFF0000));
  PagrixImageInfo *blue = xpm_info(s->widget, 30, 20, "blue");
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_DONE, PagrixImageReplace(s->widget, served["a"], blue));
  EXPECT_EQ(blue, img->info);
  EXPECT_TRUE(shows(*s, img, 0x0000FF));
}

// Every use of an image in the document shows what replaced it, each
// repainted where it is.
TEST_F(ImageUpdate, EveryUseOfAReplacedImageIsRepainted) {
  auto s = show("<img src=\"a\" border=0> text <img src=\"a\" border=0>");
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  PagrixWidgetImage *copy = img->child;
  ASSERT_NE(nullptr, copy);
  ASSERT_NE(nullptr, copy->owner);
  ASSERT_TRUE(shows(*s, img, 0xFF0000));
  ASSERT_TRUE(shows(*s, copy, 0xFF0000));
  PagrixImageInfo *blue = xpm_info(s->widget, 30, 20, "blue");
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_DONE, PagrixImageReplace(s->widget, served["a"], blue));
  EXPECT_TRUE(shows(*s, img, 0x0000FF));
  EXPECT_TRUE(shows(*s, copy, 0x0000FF));
}

TEST_F(ImageUpdate, OtherSizeAsksForALayout) {
  auto s = show("<img src=\"a\">");
  PagrixImageInfo *big = xpm_info(s->widget, 50, 40, "green");
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_RELAYOUT, PagrixImageReplace(s->widget, served["a"], big));
  PagrixWidgetImage *img = shown(s->html);
  EXPECT_EQ(50, img->width);
  EXPECT_EQ(50, img->owner->words[0].width);
}

TEST_F(ImageUpdate, SizeAttributesAreKept) {
  auto s = show("<img src=\"a\" width=40 height=30 border=0>");
  PagrixImageInfo *big = xpm_info(s->widget, 50, 10, "blue");
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_DONE, PagrixImageReplace(s->widget, served["a"], big));
  PagrixWidgetImage *img = shown(s->html);
  EXPECT_EQ(40, img->width);
  EXPECT_EQ(30, img->height);
  EXPECT_TRUE(shows(*s, img, 0x0000FF));
}

TEST_F(ImageUpdate, PendingImageTakesTheDeliveredData) {
  auto s = show("<img src=\"pending\" border=0>");
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  EXPECT_TRUE(img->options & WIMG_BUILTIN) << "the suspended icon stands in";
  PagrixImageInfo *info = served["pending"];
  // The application fills the record it handed over.
  info->options = deliver(info, xpm_info(s->widget, 70, 45, "blue"));
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_RELAYOUT, PagrixImageUpdate(s->widget, info));
  EXPECT_FALSE(img->options & WIMG_BUILTIN);
  EXPECT_FALSE(info->options & PagrixIMAGE_PENDING);
  EXPECT_EQ(70, img->width);
  PagrixRedisplay(s->widget);
  EXPECT_TRUE(shows(*s, img, 0x0000FF));
}

// The suspended icon stands in for a pending image at the icon's size even
// where the document asks for less; the data that comes is shown at the
// document's size, which asks for a new layout.
TEST_F(ImageUpdate, PendingImageOfASmallerGivenSizeTakesThatSize) {
  auto s = show("<img src=\"pending\" width=12 height=10 border=0>");
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  EXPECT_EQ(32, img->owner->words[0].width) << "the icon's room";
  PagrixImageInfo *info = served["pending"];
  info->options = deliver(info, xpm_info(s->widget, 30, 20, "blue"));
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_RELAYOUT, PagrixImageUpdate(s->widget, info));
  EXPECT_EQ(12, img->width);
  EXPECT_EQ(10, img->height);
  EXPECT_EQ(12, img->owner->words[0].width);
  PagrixRedisplay(s->widget);
  EXPECT_TRUE(shows(*s, img, 0x0000FF));
}

// A pending record the widget is to free with the document goes when it is
// replaced, or when the document goes before its data came; the suspended
// icon's picture it carried stays the icon's.
TEST_F(ImageUpdate, PendingRecordToGoWithTheDocumentIsFreed) {
  for (bool replace : {true, false}) {
    auto s = show("<img src=\"pending-doc\" border=0>");
    PagrixImageInfo *icon = defaultImage(s->widget, "pending-doc", 1);
    ASSERT_EQ(icon->data, served["pending-doc"]->data);
    if (replace) {
      PagrixImageInfo *blue = xpm_info(s->widget, 32, 32, "blue");
      EXPECT_EQ(PAGRIX_IMAGE_STATUS_DONE,
                PagrixImageReplace(s->widget, served["pending-doc"], blue));
    }
    // The sanitizer build tells the record left behind, or the icon's
    // picture freed with it.
    gtk_pagrix_source(s->html, "<body>another page</body>");
    Shown::settle();
    EXPECT_NE(nullptr, icon->data);
    EXPECT_EQ(guint8(0), icon->data[0]) << "the icon's first pixel is its transparent colour";
  }
}

// An application that fills the pending record with colour arrays of its
// own, each a block of its own, keeps the other bits the record has: the
// record no longer claims the one colour block of the icon whose picture
// it carried, and all three arrays go with the document.
TEST_F(ImageUpdate, DeliveredColourArraysAreFreedEach) {
  auto s = show("<img src=\"pending\" border=0>");
  PagrixImageInfo *info = served["pending"];
  PagrixImageInfo *data = xpm_info(s->widget, 30, 20, "blue");
  info->data = std::exchange(data->data, nullptr);
  info->color_count = data->color_count;
  guint16 **arrays[3] = {&info->reds, &info->greens, &info->blues};
  const guint16 *from[3] = {data->reds, data->greens, data->blues};
  for (int i = 0; i < 3; i++) {
    *arrays[i] = static_cast<guint16 *>(malloc(data->color_count * sizeof(guint16)));
    memcpy(*arrays[i], from[i], data->color_count * sizeof(guint16));
  }
  info->width = data->width;
  info->height = data->height;
  info->options |= PagrixIMAGE_FREE_WITH_DOCUMENT;
  _PagrixFreeImageInfo(nullptr, data);
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_RELAYOUT, PagrixImageUpdate(s->widget, info));
  EXPECT_FALSE(info->options & PagrixIMAGE_ONE_COLOR_BLOCK);
  PagrixRedisplay(s->widget);
  EXPECT_TRUE(shows(*s, shown(s->html), 0x0000FF));
  // The sanitizer build tells an array left behind.
  gtk_pagrix_source(s->html, "<body>another page</body>");
  Shown::settle();
}

// A pending record the widget is to free once the pixmap of its data is
// made stays until the data is there: the pixmap of the suspended icon
// does not free it, and the update finds the image that shows it.
TEST_F(ImageUpdate, PendingRecordFreedAfterItsPixmapWaitsForItsData) {
  auto s = show("<img src=\"pending-once\" border=0>");
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  PagrixImageInfo *info = served["pending-once"];
  EXPECT_EQ(info, img->info);
  ASSERT_NE(nullptr, info->url);
  info->options =
      deliver(info, xpm_info(s->widget, 70, 45, "blue")) | PagrixIMAGE_FREE_AFTER_PIXMAP;
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_RELAYOUT, PagrixImageUpdate(s->widget, info));
  EXPECT_FALSE(img->options & WIMG_BUILTIN);
  PagrixRedisplay(s->widget);
  EXPECT_TRUE(shows(*s, img, 0x0000FF));
}

// An application that delivers an opaque picture gives no clip bitmap of
// its own: the suspended icon's, which the record carried, neither masks
// the delivered picture nor goes with the record when the document is
// freed (the icon keeps it for the images still to come).
TEST_F(ImageUpdate, DeliveredDataIsNotMaskedByTheIconsClip) {
  auto s = show("<img src=\"pending\" border=0>");
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  PagrixImageInfo *info = served["pending"];
  PagrixImageInfo *icon = defaultImage(s->widget, "pending", 1);
  ASSERT_NE(nullptr, icon->clip);
  ASSERT_EQ(icon->clip, info->clip);
  deliver(info, xpm_info(s->widget, 70, 45, "blue"));
  info->transparency = 0;
  info->transparent_index = -1;
  info->options |= PagrixIMAGE_FREE_WITH_DOCUMENT;
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_RELAYOUT, PagrixImageUpdate(s->widget, info));
  EXPECT_NE(icon->clip, info->clip);
  PagrixRedisplay(s->widget);
  // The icon's top rows are transparent.
  const PagrixLayoutWord &w = img->owner->words[0];
  EXPECT_TRUE(s->wait_drawn(w.x - s->html->scroll_x + 3, w.y - s->html->scroll_y, 0x0000FF));
  // The sanitizer build tells the icon's clip freed with the record. (The
  // document goes: freeing the images of a shown one would ask this
  // application for them again.)
  gtk_pagrix_source(s->html, "<body>another page</body>");
  Shown::settle();
  EXPECT_NE(0, icon->clip[size_t(4 * 4 + 1)]) << "the icon keeps its clip";
}

// A replacement whose pixmap cannot be made (it has no data) fails; the
// copies of the image then show what the image shows (nothing), not the
// pixmap that was released or the info that was freed.
TEST_F(ImageUpdate, FailedReplacementLeavesTheCopiesNothingFreed) {
  auto s = show("<img src=\"a\" border=0> <img src=\"a\" border=0>");
  PagrixWidgetImage *img = s->html->images;
  ASSERT_NE(nullptr, img);
  PagrixWidgetImage *copy = img->child;
  ASSERT_NE(nullptr, copy);
  ASSERT_EQ(img->pixmap, copy->pixmap);
  ASSERT_NE(nullptr, img->pixmap);
  auto *empty = static_cast<PagrixImageInfo *>(calloc(1, sizeof(PagrixImageInfo)));
  empty->url = strdup("empty");
  empty->width = 30;
  empty->height = 20;
  empty->options = PagrixIMAGE_FREE_WITH_DOCUMENT;
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_ERROR, PagrixImageReplace(s->widget, served["a"], empty));
  EXPECT_EQ(empty, img->info);
  EXPECT_EQ(nullptr, img->pixmap);
  EXPECT_EQ(empty, copy->info);
  EXPECT_EQ(nullptr, copy->pixmap);
  EXPECT_EQ(nullptr, copy->clip);
  // The document still paints.
  gdk_window_invalidate_rect(s->html->work_area->window, nullptr, FALSE);
  Shown::settle();
}

// A replacement that may not be scaled is shown at its own size even where
// the document gives one, as a first load shows it: the image and its word
// take the size of the pixmap made, and the layout is asked for again.
TEST_F(ImageUpdate, UnscalableReplacementKeepsItsOwnSize) {
  auto s = show("<img src=\"a\" width=40 height=30 border=0>");
  PagrixImageInfo *wide = xpm_info(s->widget, 50, 10, "blue");
  wide->options &= ~guint32(PagrixIMAGE_SCALABLE);
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_RELAYOUT, PagrixImageReplace(s->widget, served["a"], wide));
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  ASSERT_NE(nullptr, img->pixmap);
  gint pw = 0, ph = 0;
  gdk_drawable_get_size(img->pixmap, &pw, &ph);
  EXPECT_EQ(50, pw);
  EXPECT_EQ(10, ph);
  EXPECT_EQ(50, img->width);
  EXPECT_EQ(10, img->height);
  EXPECT_EQ(50, img->owner->words[0].width);
  EXPECT_EQ(10, img->owner->words[0].height);
  // Data that may be scaled again takes the document's size: another
  // size than the one shown, so the layout is asked for again.
  PagrixImageInfo *red = xpm_info(s->widget, 30, 20, "red");
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_RELAYOUT, PagrixImageReplace(s->widget, wide, red));
  EXPECT_EQ(40, img->width);
  EXPECT_EQ(30, img->height);
  EXPECT_EQ(40, img->owner->words[0].width);
}

// The same at a size the document gives: the replacement would be scaled
// to it, but there is nothing to scale.
TEST_F(ImageUpdate, ReplacementWithoutDataIsNotScaled) {
  auto s = show("<img src=\"a\" width=40 height=30 border=0>");
  auto *empty = static_cast<PagrixImageInfo *>(calloc(1, sizeof(PagrixImageInfo)));
  empty->url = strdup("empty");
  empty->width = 30;
  empty->height = 20;
  empty->options = PagrixIMAGE_FREE_WITH_DOCUMENT | PagrixIMAGE_SCALABLE;
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_ERROR, PagrixImageReplace(s->widget, served["a"], empty));
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  EXPECT_EQ(nullptr, img->pixmap);
  EXPECT_EQ(nullptr, empty->data);
  EXPECT_EQ(30, empty->width);
}

// An image found again for a later tag is matched by its size as it is
// now: after a replacement of another size, a tag asking the old size
// gets an image of that size, not a copy of the resized one; a tag
// asking the new size gets the copy.
TEST_F(ImageUpdate, AnImageIsFoundAgainByItsNewSize) {
  auto s = show("<img src=\"a\" border=0>");
  PagrixImageInfo *big = xpm_info(s->widget, 50, 40, "blue");
  ASSERT_EQ(PAGRIX_IMAGE_STATUS_RELAYOUT, PagrixImageReplace(s->widget, served["a"], big));
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  guint16 w = 30, h = 20;
  PagrixWidgetImage *old_size = _PagrixNewImage(s->html, "src=\"a\" width=30 height=20", &w, &h);
  ASSERT_NE(nullptr, old_size);
  EXPECT_FALSE(old_size->options & WIMG_COPY);
  EXPECT_EQ(30, old_size->width);
  EXPECT_EQ(20, old_size->height);
  w = 50, h = 40;
  PagrixWidgetImage *new_size = _PagrixNewImage(s->html, "src=\"a\" width=50 height=40", &w, &h);
  ASSERT_NE(nullptr, new_size);
  EXPECT_TRUE(new_size->options & WIMG_COPY);
  EXPECT_EQ(img->pixmap, new_size->pixmap);
}

// A dithering mode that needs another colour context replaces the
// widget's: the images of the document shown are made again with the new
// one, and a later replacement draws with it, not with the one freed.
TEST_F(ImageUpdate, ImagesFollowANewColourContext) {
  auto s = show("<img src=\"a\" border=0>");
  ASSERT_NE(nullptr, shown(s->html));
  gtk_pagrix_set_dithering(s->html, 0);
  Shown::settle();
  ASSERT_NE(nullptr, s->html->xcc);
  for (PagrixWidgetImage *i = s->html->images; i; i = i->next)
    EXPECT_EQ(s->html->xcc, i->xcc) << (i->url ? i->url : "(no url)");
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  PagrixImageInfo *blue = xpm_info(s->widget, 30, 20, "blue");
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_DONE, PagrixImageReplace(s->widget, served["a"], blue));
  EXPECT_TRUE(shows(*s, img, 0x0000FF));
}

// An image whose info the application freed no longer shows that info:
// a record that later lies at the same address (here the application
// reuses the record the widget kept, being shared) is not bound to the
// image, whether updated or replaced.
TEST_F(ImageUpdate, AFreedInfoIsNotFoundAgainAtItsAddress) {
  auto s = show("<img src=\"kept\" border=0>");
  g_type_class_unref(g_type_class_ref(GTK_TYPE_PAGRIX));
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  PagrixImageInfo *info = served["kept"];
  ASSERT_EQ(info, img->info);
  GdkPixmap *pixmap = img->pixmap;
  PagrixImageFreeImageInfo(s->widget, info);
  ASSERT_TRUE(img->options & WIMG_INFO_GONE);
  // The shared record outlives the call; the application fills it anew.
  info->url = strdup("again.xpm");
  pagrix_test::DebugFile log;
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_UNKNOWN, PagrixImageUpdate(s->widget, info));
  EXPECT_NE(std::string::npos,
            log.text().find("Can't update image again.xpm.\n    Provided PagrixImageInfo not "
                            "bound to any image."));
  PagrixImageInfo *blue = xpm_info(s->widget, 30, 20, "blue");
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_UNKNOWN, PagrixImageReplace(s->widget, info, blue));
  EXPECT_TRUE(img->options & WIMG_INFO_GONE);
  EXPECT_EQ(pixmap, img->pixmap);
  EXPECT_EQ(30, img->width);
  _PagrixFreeImageInfo(nullptr, blue);
  free(info->url);
  free(info->data);
  if (info->options & PagrixIMAGE_HAS_CLIP) free(info->clip);
  free(info->reds);
  free(info);
}

// An application that changed the data of an info in place may hand the
// same record as its own replacement: the widget keeps it (the record
// goes with the document) and shows the new data.
TEST_F(ImageUpdate, ReplacingAnInfoByItselfKeepsIt) {
  auto s = show("<img src=\"a\" border=0>");
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  ASSERT_TRUE(shows(*s, img, 0xFF0000));
  PagrixImageInfo *info = served["a"];
  ASSERT_TRUE(info->options & PagrixIMAGE_FREE_WITH_DOCUMENT);
  for (guint32 i = 0; i < info->color_count; i++) {
    info->reds[i] = 0;
    info->blues[i] = 255;
  }
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_DONE, PagrixImageReplace(s->widget, info, info));
  EXPECT_EQ(info, img->info);
  EXPECT_FALSE(img->options & WIMG_INFO_GONE);
  ASSERT_NE(nullptr, info->url);
  EXPECT_STREQ("made.xpm", info->url);
  EXPECT_TRUE(shows(*s, img, 0x0000FF));
}

// An alpha-channel replacement goes with the document like the built-in
// loader's other infos, also when it was to go right after its pixmap
// (its full-colour data is blended again on later layouts): it waits for
// its blend, is blended against the background in place, and is freed
// with the document's images (the sanitizer build reports it otherwise).
TEST_F(ImageUpdate, AlphaReplacementGoesWithTheDocument) {
  for (guint32 freeing : {PagrixIMAGE_FREE_WITH_DOCUMENT, PagrixIMAGE_FREE_AFTER_PIXMAP}) {
    auto s = show("<img src=\"a\" border=0>");
    PagrixWidgetImage *img = shown(s->html);
    ASSERT_NE(nullptr, img);
    PagrixImageInfo *alpha = alpha_info(s->widget, 30, 20, 0x0000FF);
    ASSERT_NE(nullptr, alpha);
    ASSERT_TRUE(alpha->options & PagrixIMAGE_DELAYED_CREATION);
    alpha->options = (alpha->options & ~guint32(PagrixIMAGE_FREE_WITH_DOCUMENT)) | freeing;
    EXPECT_EQ(PAGRIX_IMAGE_STATUS_DONE, PagrixImageReplace(s->widget, served["a"], alpha));
    EXPECT_EQ(alpha, img->info);
    EXPECT_TRUE(alpha->options & PagrixIMAGE_FREE_WITH_DOCUMENT) << freeing;
    EXPECT_FALSE(alpha->options & PagrixIMAGE_FREE_AFTER_PIXMAP) << freeing;
    EXPECT_TRUE(shows(*s, img, 0x0000FF)) << freeing;
  }
}

// A handler told of the blending of an alpha-channel replacement may
// destroy the window the widget is in: the replacement stops there, with
// no warning and nothing of the released images read.
TEST_F(ImageUpdate, AHandlerOfTheBlendMayDestroyTheWidget) {
  auto s = show("<img src=\"a\" border=0>");
  PagrixImageInfo *alpha = alpha_info(s->widget, 30, 20, 0x0000FF);
  ASSERT_NE(nullptr, alpha);
  static GtkWidget *window;
  window = s->window;
  g_signal_connect(s->html, "anchor_track",
                   G_CALLBACK(+[](GtkPagrix *, PagrixAnchorCallbackInfo *info, gpointer) {
                     if (window && info->href && strstr(info->href, "processing alpha channel"))
                       gtk_widget_destroy(std::exchange(window, nullptr));
                   }),
                   nullptr);
  GtkWidget *gone = s->widget;
  g_object_add_weak_pointer(G_OBJECT(gone), reinterpret_cast<gpointer *>(&gone));
  {
    vorla_test::LogCapture log;
    PagrixImageReplace(s->widget, served["a"], alpha);
    Shown::settle();
    for (const auto &r : log.records()) ADD_FAILURE() << r.domain << ": " << r.message;
  }
  EXPECT_EQ(nullptr, window) << "the handler ran";
  EXPECT_EQ(nullptr, gone) << "the widget was let go";
  if (gone) g_object_remove_weak_pointer(G_OBJECT(gone), reinterpret_cast<gpointer *>(&gone));
  if (!window) s->window = nullptr;
}

// A handler told of the blending may also hand the widget a new document,
// which frees the old one's images: the replacement is over with it, and
// nothing of the freed image or its element is read or drawn.
TEST_F(ImageUpdate, AHandlerOfTheBlendMayReplaceTheDocument) {
  auto s = show("<img src=\"a\" border=0>");
  PagrixImageInfo *alpha = alpha_info(s->widget, 30, 20, 0x0000FF);
  ASSERT_NE(nullptr, alpha);
  static bool replaced;
  replaced = false;
  g_signal_connect(s->html, "anchor_track",
                   G_CALLBACK(+[](GtkPagrix *html, PagrixAnchorCallbackInfo *info, gpointer) {
                     if (replaced || !info->href || !strstr(info->href, "processing alpha channel"))
                       return;
                     replaced = true;
                     gtk_pagrix_source(html, "<body bgcolor=white>another page</body>");
                   }),
                   nullptr);
  pagrix_test::DebugFile log;
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_DONE, PagrixImageReplace(s->widget, served["a"], alpha));
  Shown::settle();
  EXPECT_TRUE(replaced) << "the handler ran";
  EXPECT_EQ(nullptr, s->html->images);
  EXPECT_EQ("", log.text());
}

// An alpha-channel replacement of another size waits for the next layout
// to be blended; a plain replacement that comes first is made at once,
// with no blend tried on it.
TEST_F(ImageUpdate, PlainReplacementOfAWaitingAlphaImageIsMade) {
  auto s = show("<img src=\"a\" border=0>");
  PagrixWidgetImage *img = shown(s->html);
  ASSERT_NE(nullptr, img);
  PagrixImageInfo *alpha = alpha_info(s->widget, 50, 40, 0x00FF00);
  ASSERT_NE(nullptr, alpha);
  ASSERT_EQ(PAGRIX_IMAGE_STATUS_RELAYOUT, PagrixImageReplace(s->widget, served["a"], alpha));
  ASSERT_TRUE(img->options & WIMG_AWAITS_CREATION);
  pagrix_test::DebugFile log;
  PagrixImageInfo *blue = xpm_info(s->widget, 50, 40, "blue");
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_DONE, PagrixImageReplace(s->widget, alpha, blue));
  EXPECT_FALSE(img->options & WIMG_AWAITS_CREATION);
  EXPECT_NE(nullptr, img->pixmap);
  EXPECT_EQ(std::string::npos, log.text().find("Alpha channel processing failed")) << log.text();
  EXPECT_TRUE(shows(*s, img, 0x0000FF));
}

// An info without a location is named as the other image warnings name
// one.
TEST_F(ImageUpdate, AnInfoWithoutLocationIsAnUnknownImage) {
  auto s = show("<img src=\"a\">");
  g_type_class_unref(g_type_class_ref(GTK_TYPE_PAGRIX));
  pagrix_test::DebugFile log;
  PagrixImageInfo *stranger = unbound_info(s->widget, nullptr);
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_UNKNOWN, PagrixImageUpdate(s->widget, stranger));
  EXPECT_NE(std::string::npos, log.text().find("Can't update image <unknown image>.\n"))
      << log.text();
  _PagrixFreeImageInfo(nullptr, stranger);
}

TEST_F(ImageUpdate, ErrorsAnswerAsTheyShould) {
  auto s = show("<img src=\"a\">");
  g_type_class_unref(g_type_class_ref(GTK_TYPE_PAGRIX));
  pagrix_test::DebugFile log;
  PagrixImageInfo *stranger = unbound_info(s->widget, "stranger.xpm");
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_UNKNOWN, PagrixImageUpdate(s->widget, stranger));
  EXPECT_NE(std::string::npos,
            log.text().find("Can't update image stranger.xpm.\n    Provided PagrixImageInfo not "
                            "bound to any image."));
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_BAD, PagrixImageUpdate(s->widget, nullptr));
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_BAD, PagrixImageReplace(s->widget, served["a"], nullptr));
  EXPECT_NE(std::string::npos,
            log.text().find("PagrixImageReplace called with a NULL new_image argument"));
  EXPECT_EQ(PAGRIX_IMAGE_STATUS_ERROR, PagrixImageUpdate(nullptr, stranger));
  _PagrixFreeImageInfo(nullptr, stranger);
}

// A caller may hold the widget past its destroy (a loader delivering data
// late): the image calls then find no image and add no map to the
// widget; the info stays the caller's.
TEST_F(ImageUpdate, ADestroyedWidgetStillHeldTakesNoImageOrMap) {
  struct Call {
    const char *name;
    void (*run)(GtkWidget *w);
  };
  const Call calls[] = {
      {"PagrixImageUpdate",
       [](GtkWidget *w) {
         EXPECT_EQ(PAGRIX_IMAGE_STATUS_UNKNOWN, PagrixImageUpdate(w, served["kept"]));
       }},
      {"PagrixImageReplace",
       [](GtkWidget *w) {
         PagrixImageInfo *blue = xpm_info(w, 30, 20, "blue");
         EXPECT_EQ(PAGRIX_IMAGE_STATUS_UNKNOWN, PagrixImageReplace(w, served["kept"], blue));
         _PagrixFreeImageInfo(nullptr, blue);
       }},
      {"PagrixImageAddImageMap",
       [](GtkWidget *w) {
         static char map[] = "<map name=\"m\"><area shape=rect coords=\"0,0,9,9\" href=x></map>";
         PagrixImageAddImageMap(w, map);
       }},
      {"PagrixImageFreeAllImages", [](GtkWidget *w) { PagrixImageFreeAllImages(w); }},
  };
  for (const Call &call : calls) {
    SCOPED_TRACE(call.name);
    auto s = show("<img src=\"kept\" usemap=\"#m\">");
    ASSERT_NE(nullptr, shown(s->html));
    g_object_ref(s->widget);
    gtk_widget_destroy(s->window);
    s->window = nullptr;
    {
      vorla_test::LogCapture log;
      call.run(s->widget);
      Shown::settle();
      EXPECT_TRUE(log.records().empty()) << log.records()[0].message;
    }
    EXPECT_EQ(nullptr, s->html->images);
    EXPECT_EQ(nullptr, s->html->image_maps);
    EXPECT_EQ(nullptr, s->html->xcc);
    g_object_unref(s->widget);
    // The application's own record, which it frees as its own.
    served["kept"]->options &= ~guint32(PagrixIMAGE_SHARED);
    _PagrixFreeImageInfo(nullptr, served["kept"]);
  }
}

}  // namespace
