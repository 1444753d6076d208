// Document colours, the process colour table, shadows and the dither
// palette, on real servers (TrueColor at depth 24, PseudoColor and grey at
// depth 8).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <algorithm>

#include "debug-file.h"
#include "images-private.h"
#include "pagrix-colors.h"
#include "pagrix-debug.h"
#include "pagrix-fixture.h"
#include "pagrix-images.h"
#include "vorla-color-context.h"

namespace {

using pagrix_test::Widget;

std::string confirm(const char *text, bool *ok) {
  char *copy = __wzl_strdup(text, __FILE__, __LINE__);
  *ok = _PagrixConfirmColor32(&copy) != FALSE;
  std::string out = copy;
  free(copy);
  return out;
}

TEST(Colors, Html32NamesConfirmAndBecomeTheirValues) {
  pagrix_test::DebugFile out;
  struct {
    const char *text;
    bool ok;
    const char *result;
  } cases[] = {{"Red", true, "#ff0000"},   {"RED", true, "#ff0000"},
               {"red", true, "#ff0000"},   {"#FF0000", true, "#FF0000"},
               {"aqua", true, "#00ffff"},  {"#ff0001", false, "#ff0001"},
               {"orange", false, "orange"}};
  for (auto &c : cases) {
    bool ok;
    EXPECT_EQ(c.result, confirm(c.text, &ok)) << c.text;
    EXPECT_EQ(c.ok, ok) << c.text;
  }
  EXPECT_NE(std::string::npos,
            out.text().find("HTML 3.2 color violation: color orange not known, ignoring.\n"));
}

TEST(Colors, ColourTextsBecomePixels) {
  Widget w;
  pagrix_test::DebugFile out;
  const guint32 def = 0x123456;
  struct {
    const char *text;
    guint32 pixel;
  } cases[] = {{"#ff8000", 0xff8000},       {"ff0000", 0xff0000},
               {"#abcd", 0xabcd00},         {"#ff0000ff", 0xff0000},
               {"DarkSlateGray", 0x2f4f4f}, {"olive", 0x808000},
               {"nosuchcolour", def},       {"", def}};
  for (auto &c : cases) EXPECT_EQ(c.pixel, _PagrixGetPixelByName(w.html, c.text, def)) << c.text;
  EXPECT_NE(std::string::npos, out.text().find("Bad color name nosuchcolour"));
  _PagrixFreeColors(w.html);
}

// How many new colour texts the process table takes before it is full.
int room_in_colour_table(GtkPagrix *html, int round) {
  const guint32 def = 0x123456;
  for (int i = 0; i < 300; i++) {
    char text[16];
    g_snprintf(text, sizeof text, "#%02x%02x01", round, i % 256 + (i / 256) * 0);
    if (i >= 256) g_snprintf(text, sizeof text, "#%02x01%02x", round, i - 256);
    if (_PagrixGetPixelByName(html, text, def) == def) return i;
  }
  return -1;
}

TEST(Colors, ProcessTableCountsReferences) {
  Widget w;
  for (int i = 0; i < 8; i++) _PagrixFreeColors(w.html);  // whatever earlier tests left
  guint32 a = _PagrixGetPixelByName(w.html, "#010203", 0);
  EXPECT_EQ(a, _PagrixGetPixelByName(w.html, "#010203", 0));
  EXPECT_EQ(255, room_in_colour_table(w.html, 1));
  // One pass drops one reference: the colour asked twice keeps its slot.
  _PagrixFreeColors(w.html);
  EXPECT_EQ(255, room_in_colour_table(w.html, 2));
  _PagrixFreeColors(w.html);
  _PagrixFreeColors(w.html);
  EXPECT_EQ(256, room_in_colour_table(w.html, 3));
  _PagrixFreeColors(w.html);
}

TEST(Colors, PublicAllocationChecksItsArguments) {
  Widget w;
  pagrix_test::DebugFile out;
  EXPECT_EQ(7u, PagrixAllocColor(nullptr, "red", 7));
  EXPECT_EQ(7u, PagrixAllocColor(GTK_WIDGET(w.html), nullptr, 7));
  EXPECT_EQ(7u, PagrixAllocColor(GTK_WIDGET(w.html), "nosuchcolour", 7));
  EXPECT_EQ(0xff0000u, PagrixAllocColor(GTK_WIDGET(w.html), "red", 7));
  std::string text = out.text();
  EXPECT_NE(std::string::npos, text.find("NULL parent passed to PagrixAllocColor."));
  EXPECT_NE(std::string::npos, text.find("NULL color name passed to PagrixAllocColor."));
  EXPECT_NE(std::string::npos, text.find("Bad color name nosuchcolour"));
  PagrixFreeColor(nullptr, 0);
  EXPECT_NE(std::string::npos, out.text().find("NULL parent passed to PagrixFreeColor."));
}

TEST(Colors, ComponentsWidenToSixteenBits) {
  Widget w;
  _PagrixCheckXCC(w.html);
  VorlaColorContext *cc = w.html->xcc;
  _PagrixCheckXCC(w.html);
  EXPECT_EQ(cc, w.html->xcc);  // one context
  guint16 r[3] = {255, 0, 128}, g[3] = {128, 0, 255}, b[3] = {0, 0, 128};
  unsigned long pixels[3];
  int allocated = 0;
  wrap_gdk_cc_get_pixels(0, cc, r, g, b, 3, nullptr, pixels, &allocated);
  EXPECT_EQ(3, allocated);
  GdkColor colors[3] = {
      {guint32(pixels[0]), 0, 0, 0}, {guint32(pixels[1]), 0, 0, 0}, {guint32(pixels[2]), 0, 0, 0}};
  my_x_query_colors(gtk_widget_get_colormap(GTK_WIDGET(w.html)), colors, 3);
  EXPECT_EQ(65535, colors[0].red);
  EXPECT_EQ(32896, colors[0].green);
  EXPECT_EQ(0, colors[0].blue);
  EXPECT_EQ(0, colors[1].red);
  EXPECT_EQ(32896, colors[2].blue);
}

// On a PseudoColor display whose colormap is full the colour asked for is
// the nearest entry that can be shared; the cells of another client,
// filled with blue here, are not asked for. GDK's colour cube and GTK's
// greys hold the entries expected.
TEST(Colors, PublicAllocationTakesTheNearestEntryOfAFullColormap) {
  Widget w(100, 8);
  GdkColormap *colormap = gtk_widget_get_colormap(GTK_WIDGET(w.html));
  ASSERT_EQ(GDK_VISUAL_PSEUDO_COLOR, gdk_colormap_get_visual(colormap)->type);
  Display *display = GDK_COLORMAP_XDISPLAY(colormap);
  Colormap xcolormap = GDK_COLORMAP_XCOLORMAP(colormap);
  std::vector<unsigned long> cells = vorla_test::take_free_cells(display, xcolormap, 0, 0, 0xffff);
  ASSERT_FALSE(cells.empty());
  auto colour_of = [&](unsigned long pixel) {
    XColor c = {};
    c.pixel = pixel;
    XQueryColor(display, xcolormap, &c);
    return guint32(c.red >> 8) << 16 | guint32(c.green >> 8) << 8 | (c.blue >> 8);
  };
  struct {
    const char *text;
    guint32 nearest;
  } cases[] = {{"#f00000", 0xff0000},   // red beats black and the cube's 0xaa0000
               {"#202020", 0x2a2a2a}};  // 10 below beats 0x151515, 11 above
  pagrix_test::DebugFile out;
  for (auto &c : cases) {
    bool present = false;
    for (unsigned long i = 0; i < 256; i++)
      if (std::find(cells.begin(), cells.end(), i) == cells.end() && colour_of(i) == c.nearest)
        present = true;
    ASSERT_TRUE(present) << c.text;
    guint32 pixel = PagrixAllocColor(GTK_WIDGET(w.html), c.text, 7);
    ASSERT_NE(7u, pixel) << c.text;
    EXPECT_EQ(c.nearest, colour_of(pixel)) << c.text;
  }
  EXPECT_EQ("", out.text());
  XFreeColors(display, xcolormap, cells.data(), int(cells.size()), 0);
  XSync(display, False);
}

// A widget in a realized window, so that it has its graphics contexts.
struct Shown {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *widget = gtk_pagrix_new();
  GtkPagrix *html = GTK_PAGRIX(widget);
  Shown() {
    gtk_container_add(GTK_CONTAINER(window), widget);
    gtk_widget_show_all(window);
    gtk_widget_realize(window);
    while (gtk_events_pending()) gtk_main_iteration();
  }
  ~Shown() { gtk_widget_destroy(window); }
  guint32 foreground(GdkGC *gc) {
    GdkGCValues v;
    gdk_gc_get_values(gc, &v);
    return guint32(v.foreground.pixel);
  }
};

TEST(Colors, ShadowsFollowTheBackground) {
  vorla_test::use_x_server(100, 24);
  Shown s;
  ASSERT_NE(nullptr, s.html->gc);
  struct {
    guint32 bg, top, bottom, highlight;
  } cases[] = {
      {0xffffff, 0xffffff, 0x808080, 0xb3b3b3},  // lightness clamped at 1
      {0x000000, 0xc0c0c0, 0x404040, 0x595959},  // black counts as mid grey
  };
  for (auto &c : cases) {
    s.html->body_bg = c.bg;
    _PagrixRecomputeColors(s.html);
    EXPECT_EQ(c.top, s.foreground(s.html->top_shadow_gc));
    EXPECT_EQ(c.bottom, s.foreground(s.html->bottom_shadow_gc));
    EXPECT_EQ(c.highlight, s.foreground(s.html->highlight_gc));
    EXPECT_EQ(c.highlight, s.html->highlight_pixel);
  }
}

// On a screen with a colormap (8-bit PseudoColor), which the screen's
// clients share, the widget holds the cells of the shadow and highlight
// colours it shows and no more: each new background gives back the cells
// of the shades it replaces, and the widget gives back its own when it
// goes.
TEST(Colors, ShadesHoldOnlyTheCellsTheyShow) {
  GdkDisplay *display = vorla_test::use_x_server(100, 8, 3);
  { Shown first; }  // the style's own colours stay for every widget
  while (gtk_events_pending()) gtk_main_iteration();
  const int before = vorla_test::free_colormap_cells(display);
  {
    Shown s;
    ASSERT_NE(nullptr, s.html->gc);
    GdkColormap *colormap = gtk_widget_get_colormap(s.widget);
    ASSERT_EQ(GDK_VISUAL_PSEUDO_COLOR, gdk_colormap_get_visual(colormap)->type);
    auto show_background = [&](int round) {
      GdkColor bg = {0, guint16(0x2000 + round * 0x600), guint16(0x9000 - round * 0x300), 0x4000};
      ASSERT_TRUE(gdk_colormap_alloc_color(colormap, &bg, FALSE, FALSE));
      s.html->body_bg = bg.pixel;
      _PagrixRecomputeColors(s.html);
      _PagrixRecomputeHighlightColor(s.html, bg.pixel);
      gdk_colormap_free_colors(colormap, &bg, 1);
    };
    show_background(0);
    const int shown = vorla_test::free_colormap_cells(display);
    ASSERT_GT(shown, 100);
    for (int round = 1; round <= 30; round++) show_background(round);
    EXPECT_EQ(shown, vorla_test::free_colormap_cells(display));
  }
  while (gtk_events_pending()) gtk_main_iteration();
  EXPECT_EQ(before, vorla_test::free_colormap_cells(display));
}

TEST(DitherPalette, ColourCubeForTheColourLimit) {
  Widget w;
  pagrix_test::DebugFile out;
  w.html->max_image_colors = 100;
  w.html->dithering = 0;
  ASSERT_TRUE(_PagrixAddPalette(w.html));
  VorlaColorContext *cc = w.html->xcc;
  ASSERT_EQ(100, cc->num_palette);
  EXPECT_EQ(100, w.html->max_image_colors);
  // Red 5 levels, green 5, blue 4; red varies slowest, blue fastest.
  auto rgb = [&](int i) {
    return std::to_string(cc->palette[i].red) + "," + std::to_string(cc->palette[i].green) + "," +
           std::to_string(cc->palette[i].blue);
  };
  EXPECT_EQ("0,0,0", rgb(0));
  EXPECT_EQ("0,0,85", rgb(1));
  EXPECT_EQ("0,64,0", rgb(4));
  EXPECT_EQ("64,0,0", rgb(20));
  EXPECT_EQ("191,128,170", rgb(3 * 20 + 2 * 4 + 2));
  EXPECT_EQ("255,255,255", rgb(99));
  EXPECT_EQ(nullptr, cc->fast_dither);
  EXPECT_EQ("", out.text());

  w.html->max_image_colors = 30;
  _PagrixAddPalette(w.html);
  EXPECT_EQ(27, w.html->xcc->num_palette);
  EXPECT_EQ(27, w.html->max_image_colors);
  EXPECT_NE(std::string::npos,
            out.text().find("Requested PagrixNmaxImageColors value of 30 could not be matched "
                            "exactly.\n    Using 27 colors out of 256 total."));
}

// The widget's palette made from a palette text, at an image colour limit
// of 100.
void palette_from_text(GtkPagrix *html, char *text) {
  html->max_image_colors = 100;
  html->dithering = 0;
  html->palette = text;
  _PagrixAddPalette(html);
  html->palette = nullptr;
}

TEST(DitherPalette, PaletteTextWithABadLine) {
  Widget w;
  pagrix_test::DebugFile out;
  char text[] = "0 0 0\nff 0 0\n0 ff 0\nxyz\n";
  palette_from_text(w.html, text);
  EXPECT_EQ(3, w.html->xcc->num_palette);
  EXPECT_EQ(3, w.html->max_image_colors);
  EXPECT_EQ(255, w.html->xcc->palette[1].red);
  EXPECT_NE(std::string::npos, out.text().find("Bad color entry on line 3 of palette."));
}

// A number with a sign is read like any other (a negative one clamped to
// 0), and the entry after it is read next.
TEST(DitherPalette, PaletteTextWithSignedNumbers) {
  Widget w;
  pagrix_test::DebugFile out;
  char text[] = "+10 -1 0\n20 30 40\n";
  palette_from_text(w.html, text);
  VorlaColorContext *cc = w.html->xcc;
  ASSERT_EQ(2, cc->num_palette);
  EXPECT_EQ(2, w.html->max_image_colors);
  EXPECT_EQ(16, cc->palette[0].red);
  EXPECT_EQ(0, cc->palette[0].green);
  EXPECT_EQ(0x20, cc->palette[1].red);
  EXPECT_EQ(0x40, cc->palette[1].blue);
  EXPECT_EQ("", out.text());
}

TEST(DitherPalette, GreyDisplayGetsGreyLevels) {
  Widget w(100, 8, 1);
  pagrix_test::DebugFile out;
  w.html->max_image_colors = 20;
  w.html->dithering = 0;
  _PagrixAddPalette(w.html);
  VorlaColorContext *cc = w.html->xcc;
  ASSERT_EQ(VORLA_CC_MODE_PALETTE, cc->mode);
  ASSERT_EQ(20, cc->num_palette);
  for (int i = 0; i < 20; i++) {
    EXPECT_EQ((i * 255 + 9) / 19, cc->palette[i].red);
    EXPECT_EQ(cc->palette[i].red, cc->palette[i].green);
    EXPECT_EQ(cc->palette[i].red, cc->palette[i].blue);
  }
  EXPECT_EQ("", out.text());
}

// A dithering mode chosen before the first update builds the palette, and
// the first update builds it again on the same colour context: the second
// palette is still grey.
TEST(DitherPalette, GreyDisplayKeepsGreyLevelsWhenBuiltAgain) {
  Widget w(100, 8, 1);
  pagrix_test::DebugFile out;
  w.html->max_image_colors = 20;
  gtk_pagrix_set_dithering(w.html, 0);
  ASSERT_EQ(20, w.html->xcc->num_palette);
  _PagrixAddPalette(w.html);
  VorlaColorContext *cc = w.html->xcc;
  ASSERT_EQ(20, cc->num_palette);
  EXPECT_EQ(20, w.html->max_image_colors);
  for (int i = 0; i < 20; i++) {
    EXPECT_EQ((i * 255 + 9) / 19, cc->palette[i].red) << i;
    EXPECT_EQ(cc->palette[i].red, cc->palette[i].green) << i;
    EXPECT_EQ(cc->palette[i].red, cc->palette[i].blue) << i;
  }
  EXPECT_EQ("", out.text());
}

TEST(DitherPalette, PseudoColorNearestIndexWithErrors) {
  Widget w(100, 8);
  w.html->max_image_colors = 8;
  w.html->dithering = 1;
  _PagrixAddPalette(w.html);
  VorlaColorContext *cc = w.html->xcc;
  ASSERT_EQ(GDK_VISUAL_PSEUDO_COLOR, cc->visual->type);
  ASSERT_EQ(8, cc->num_palette);
  ASSERT_NE(nullptr, cc->fast_dither);  // mode 1 builds the fast tables
  gint r = 200, g = 30, b = 40;
  guchar index = vorla_color_context_get_index_from_palette(cc, &r, &g, &b, nullptr);
  EXPECT_EQ(4, index);  // (255, 0, 0): red varies slowest
  EXPECT_EQ(-55, r);
  EXPECT_EQ(30, g);
  EXPECT_EQ(40, b);
  // The palette's pixels hold the palette's colours.
  GdkColor c = {guint32(cc->palette[4].pixel), 0, 0, 0};
  my_x_query_colors(gtk_widget_get_colormap(GTK_WIDGET(w.html)), &c, 1);
  EXPECT_EQ(65535, c.red);
  EXPECT_EQ(0, c.green);
}

// A 2 x 2 image mapped onto the eight-colour cube in each dithering mode:
// the two mid greys of its first row both go to white without error
// diffusion; with it the error white leaves makes the second one black.
TEST(DitherPalette, ImagesMapOntoThePaletteByMode) {
  Widget w;
  w.html->max_image_colors = 8;
  struct {
    int mode;
    guint8 indices[4];
    int cmap_size;
  } cases[] = {{0, {7, 7, 4, 0}, 8},
               {1, {7, 0, 4, 0}, 8},
               {2, {7, 7, 4, 0}, 8},
               {3, {7, 0, 4, 0}, 8},
               {4, {2, 2, 0, 1}, 3}};
  for (auto &c : cases) {
    w.html->dithering = guint8(c.mode);
    _PagrixAddPalette(w.html);
    PagrixRawImage *raw = pagrix_new_raw_image(2, 2);
    raw->cmap = pagrix_new_cmap(3);
    raw->cmap_size = 3;
    const guint16 colours[3][3] = {{200, 30, 40}, {10, 10, 10}, {128, 128, 128}};
    for (int i = 0; i < 3; i++) {
      raw->cmap[i].red = colours[i][0];
      raw->cmap[i].green = colours[i][1];
      raw->cmap[i].blue = colours[i][2];
    }
    const guint8 data[4] = {2, 2, 0, 1};  // the greys above
    memcpy(raw->data, data, 4);
    _PagrixDitherImage(w.html, raw);
    for (int i = 0; i < 4; i++) EXPECT_EQ(c.indices[i], raw->data[i]) << c.mode << " " << i;
    ASSERT_EQ(c.cmap_size, raw->cmap_size) << c.mode;
    if (c.mode == 4) {
      EXPECT_EQ(200, raw->cmap[0].red);
    } else {
      EXPECT_EQ(255, raw->cmap[4].red);
      EXPECT_EQ(0, raw->cmap[4].green);
    }
    _PagrixFreeRawImage(raw);
  }
}

}  // namespace
