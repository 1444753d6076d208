// The text item: its lines, its layout at the anchor, justification,
// clipping, zoom, hit tests and what it paints in both modes. The test X
// server's font path and resolution are fixed (scripts/xserver.sh), so
// "fixed" is always the 6 x 13 misc font.

#include "vorla-canvas-text.h"

#include <gtest/gtest.h>

#include <string>

#include "canvas-fixture.h"
#include "screenshot.h"
#include "second-display.h"
#include "vorla-canvas-rect-ellipse.h"
#include "x-test.h"

#include <gdk/gdkx.h>

namespace {

using vorla_test::CanvasWindow;
using vorla_test::LogCapture;

VorlaCanvasText *new_text(CanvasWindow &w, const char *s, double x = 100, double y = 50) {
  return VORLA_CANVAS_TEXT(vorla_canvas_item_new(w.root(), vorla_canvas_text_get_type(), "text", s,
                                                 "x", x, "y", y, "fill_color", "black", NULL));
}

int line_height(const VorlaCanvasText *t) { return t->font->ascent + t->font->descent; }

// The item's distance, in pixels at zoom 1, from a canvas pixel.
double distance_at(VorlaCanvasText *t, int cx, int cy) {
  VorlaCanvasItem *hit = nullptr;
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(t);
  return VORLA_CANVAS_ITEM_GET_CLASS(item)->point(item, 0, 0, cx, cy, &hit);
}

// Pixels of the last paint that differ from the background, in a box.
int ink(const CanvasWindow &w, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (w.at(x, y) != w.background()) ++n;
  return n;
}

TEST(CanvasText, SplitsTheTextIntoLinesAtNewlines) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "a\nb\n");
  ASSERT_EQ(t->line_count, 3);
  EXPECT_EQ(std::string(t->lines[0].text, t->lines[0].length), "a");
  EXPECT_EQ(std::string(t->lines[1].text, t->lines[1].length), "b");
  EXPECT_EQ(t->lines[2].text, nullptr);  // the empty last line
  EXPECT_EQ(t->lines[2].length, 0);
  EXPECT_EQ(t->lines[2].width, 0);
  EXPECT_EQ(t->height, 3 * line_height(t));

  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "text", "", NULL);
  EXPECT_EQ(t->line_count, 1);
  EXPECT_EQ(t->lines[0].length, 0);
  EXPECT_EQ(t->height, line_height(t));

  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "text", NULL, NULL);
  EXPECT_EQ(t->line_count, 0);
  EXPECT_EQ(t->height, 0);
  w.paint();
  EXPECT_EQ(ink(w, 0, 0, 300, 200), 0);
}

TEST(CanvasText, MeasuresUtf8TextInLatin1) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "caf\xc3\xa9\n\xe2\x82\xac");
  int cell = gdk_text_width(t->font, "?", 1);
  EXPECT_EQ(t->lines[0].width, 4 * cell);  // the e acute is one character
  EXPECT_EQ(t->lines[1].width, cell);      // the euro sign shows as "?"
  EXPECT_EQ(t->max_width, 4 * cell);
}

constexpr char kUnicodeFixed[] = "-misc-fixed-medium-r-semicondensed--13-*-*-*-*-*-iso10646-1";

// A font of the ISO 10646 registry takes two bytes a character: the text
// reaches it as its characters, the euro sign included, not as pairs of
// Latin-1 bytes read as other characters.
TEST(CanvasText, MeasuresTextInAUnicodeFontByCharacter) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "caf\xc3\xa9\n\xe2\x82\xac");
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "font", kUnicodeFixed, NULL);
  ASSERT_NE(t->font, nullptr);
  auto *xfont = static_cast<XFontStruct *>(gdk_x11_font_get_xfont(t->font));
  ASSERT_GT(xfont->max_byte1, 0u) << "the server lacks the Unicode fixed font";
  const int cell = xfont->max_bounds.width;
  EXPECT_EQ(t->lines[0].width, 4 * cell);
  EXPECT_EQ(t->lines[1].width, cell);
  EXPECT_EQ(t->max_width, 4 * cell);
}

TEST(CanvasText, AnchorsTheBlockAtThePoint) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "abcd\nef", 100, 50);
  int mw = t->max_width, h = t->height;
  const struct {
    GtkAnchorType anchor;
    int dx, dy;  // the block's top left from the anchor point
  } cases[] = {
      {GTK_ANCHOR_CENTER, -mw / 2, -h / 2}, {GTK_ANCHOR_NORTH_WEST, 0, 0},
      {GTK_ANCHOR_NORTH, -mw / 2, 0},       {GTK_ANCHOR_NORTH_EAST, -mw, 0},
      {GTK_ANCHOR_WEST, 0, -h / 2},         {GTK_ANCHOR_EAST, -mw, -h / 2},
      {GTK_ANCHOR_SOUTH_WEST, 0, -h},       {GTK_ANCHOR_SOUTH, -mw / 2, -h},
      {GTK_ANCHOR_SOUTH_EAST, -mw, -h},
  };
  for (const auto &c : cases) {
    vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", c.anchor, NULL);
    EXPECT_EQ(t->cx, 100 + c.dx) << c.anchor;
    EXPECT_EQ(t->cy, 50 + c.dy) << c.anchor;
  }
}

TEST(CanvasText, CentredBlockOfOddWidthStartsTheSmallerHalfLeft) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "x", 100, 50);
  t->max_width = 7;  // a width the fixed font cannot give
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "x", 100.0, NULL);
  EXPECT_EQ(t->cx, 97);
}

TEST(CanvasText, OffsetsMoveTheTextButNotTheClipRectangle) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "ab", 100, 50);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, "x_offset", 10.0,
                        "y_offset", -5.0, NULL);
  EXPECT_EQ(t->cx, 110);
  EXPECT_EQ(t->cy, 45);
  EXPECT_EQ(t->clip_px, 100);
  EXPECT_EQ(t->clip_py, 50);
}

TEST(CanvasText, JustifiesLinesWithinTheWidestLine) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "abcdefghij\nabcd", 100, 50);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, NULL);
  int gap = t->max_width - t->lines[1].width;
  ASSERT_GT(gap, 0);
  const struct {
    GtkJustification just;
    int start;  // of the short line, from the block's left edge
  } cases[] = {
      {GTK_JUSTIFY_LEFT, 0},
      {GTK_JUSTIFY_RIGHT, gap},
      {GTK_JUSTIFY_CENTER, gap / 2},
      {GTK_JUSTIFY_FILL, 0},
  };
  int y = t->cy + line_height(t) + 2;  // inside the second line
  for (const auto &c : cases) {
    vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "justification", c.just, NULL);
    EXPECT_EQ(distance_at(t, t->cx + c.start, y), 0.0) << c.just;
    EXPECT_EQ(distance_at(t, t->cx + c.start - 1, y), 1.0) << c.just;
    int end = t->cx + c.start + t->lines[1].width;
    EXPECT_EQ(distance_at(t, end - 1, y), 0.0) << c.just;
    EXPECT_EQ(distance_at(t, end, y), 1.0) << c.just;
  }
}

TEST(CanvasText, JustificationAloneChangesNeitherBoundsNorWidths) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "abcdefghij\nabcd");
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(t);
  w.paint();
  double b[4], c[4];
  vorla_canvas_item_get_bounds(item, &b[0], &b[1], &b[2], &b[3]);
  double box[4] = {item->x1, item->y1, item->x2, item->y2};
  int widths[2] = {t->lines[0].width, t->lines[1].width};
  vorla_canvas_item_set(item, "justification", GTK_JUSTIFY_RIGHT, NULL);
  w.paint();
  vorla_canvas_item_get_bounds(item, &c[0], &c[1], &c[2], &c[3]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b[i], c[i]);
  EXPECT_EQ(item->x1, box[0]);
  EXPECT_EQ(item->y1, box[1]);
  EXPECT_EQ(item->x2, box[2]);
  EXPECT_EQ(item->y2, box[3]);
  EXPECT_EQ(t->lines[0].width, widths[0]);
  EXPECT_EQ(t->lines[1].width, widths[1]);
}

TEST(CanvasText, SizeInUnitsFollowsTheZoom) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "abcd\nef");
  double width = 0, height = 0;
  g_object_get(t, "text_width", &width, "text_height", &height, NULL);
  EXPECT_EQ(width, t->max_width);
  EXPECT_EQ(height, 2 * line_height(t));
  vorla_canvas_set_pixels_per_unit(w.canvas(), 2.0);
  w.paint();
  double width2 = 0, height2 = 0;
  g_object_get(t, "text_width", &width2, "text_height", &height2, NULL);
  EXPECT_EQ(width2, width / 2);
  EXPECT_EQ(height2, height / 2);
}

// Text anchored at its top left at (10, 10), shown at zoom 2.
VorlaCanvasText *zoomed_text(CanvasWindow &w, const char *s) {
  VorlaCanvasText *t = new_text(w, s, 10, 10);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, NULL);
  vorla_canvas_set_pixels_per_unit(w.canvas(), 2.0);
  w.paint();
  return t;
}

// Anti-aliased text scales with the item: its bounds in item units cover
// what it paints at every zoom, as the box it repaints does.
TEST(CanvasText, AntiAliasedBoundsCoverTheTextAtEveryZoom) {
  CanvasWindow w(true);
  VorlaCanvasText *t = zoomed_text(w, "abcd\nef");
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(t);
  double x1, y1, x2, y2;
  vorla_canvas_item_get_bounds(item, &x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 10.0);
  EXPECT_EQ(y1, 10.0);
  EXPECT_EQ(x2, 10.0 + t->max_width);
  EXPECT_EQ(y2, 10.0 + 2 * line_height(t));
  EXPECT_NEAR((x2 - x1) * 2.0, item->x2 - item->x1, 1.0);
}

// Anti-aliased text is picked wherever it shows at the zoom, and not
// beside it.
TEST(CanvasText, AntiAliasedTextIsPickedWhereItShowsAtEveryZoom) {
  CanvasWindow w(true);
  VorlaCanvasText *t = zoomed_text(w, "abcd");
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(t);
  double right = 10.0 + t->max_width;
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 11.0, 15.0), item);
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), right - 1.0, 15.0), item);
  EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), right + 10.0, 15.0), nullptr);
  EXPECT_NEAR(vorla_test::distance(item, right + 3.0, 14.0), 3.0, 1e-9);
}

TEST(CanvasText, EmptyClipRectangleShowsAndHitsNothing) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "clipped away", 100, 50);
  w.paint();
  ASSERT_GT(ink(w, 0, 0, 300, 200), 0);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "clip", TRUE, NULL);
  VorlaCanvasItem *item = VORLA_CANVAS_ITEM(t);
  EXPECT_EQ(item->x1, item->x2);
  EXPECT_EQ(item->y1, item->y2);
  w.paint();
  EXPECT_EQ(ink(w, 0, 0, 300, 200), 0);
  EXPECT_GE(distance_at(t, 100, 50), 1e30);
}

TEST(CanvasText, ClipRectangleCutsTheLinesItCovers) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "abcdefghij\nabcdefghij", 50, 50);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, "clip", TRUE,
                        "clip_width", 20.0, "clip_height", -10.0, NULL);
  EXPECT_EQ(t->clip_height, 10.0);  // the absolute value
  w.paint();
  EXPECT_GT(ink(w, 50, 50, 70, 60), 0);
  EXPECT_EQ(ink(w, 70, 40, 150, 90), 0);
  EXPECT_EQ(ink(w, 40, 60, 150, 90), 0);
  EXPECT_EQ(distance_at(t, 55, 55), 0.0);
  EXPECT_EQ(distance_at(t, 72, 55), 3.0);  // the line goes on, the clip does not
}

// A clip rectangle far larger than an int of pixels, or than X's 16-bit
// sizes: the text it holds shows and is hit as without a clip.
TEST(CanvasText, HugeClipRectangleShowsTheTextItHolds) {
  const struct {
    double width, height, zoom;
  } clips[] = {{1e12, 1e12, 1.0}, {70000, 70000, 1.0}, {1000, 1000, 1e7}};
  for (const auto &c : clips) {
    CanvasWindow w(false);
    vorla_canvas_set_pixels_per_unit(w.canvas(), c.zoom);
    vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 300 / c.zoom, 200 / c.zoom);
    VorlaCanvasText *t = new_text(w, "abcdefghij", 50 / c.zoom, 50 / c.zoom);
    vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, "clip", TRUE,
                          "clip_width", c.width, "clip_height", c.height, NULL);
    w.paint();
    EXPECT_GT(ink(w, 50, 50, 150, 80), 0) << c.width << " at zoom " << c.zoom;
    EXPECT_EQ(distance_at(t, 52, 55), 0.0) << c.width << " at zoom " << c.zoom;
  }
}

TEST(CanvasText, UnknownFontFallsBackToFixed) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "abc");
  int fixed_width = t->max_width;
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "font", "-nobody-no-such-font-*", NULL);
  ASSERT_NE(t->font, nullptr);
  EXPECT_EQ(t->max_width, fixed_width);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "fontset", "-nobody-no-such-font-*", NULL);
  ASSERT_NE(t->font, nullptr);
  EXPECT_GT(t->max_width, 0);
}

TEST(CanvasText, FontArgumentRemeasuresAndReadsBackAReference) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "abc");
  GdkFont *wide = gdk_font_load("-misc-fixed-medium-r-normal--20-*-*-*-*-*-iso8859-1");
  ASSERT_NE(wide, nullptr);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "font_gdk", wide, NULL);
  EXPECT_EQ(t->max_width, gdk_text_width(wide, "abc", 3));
  EXPECT_EQ(t->height, wide->ascent + wide->descent);
  GdkFont *read = nullptr;
  g_object_get(t, "font_gdk", &read, NULL);
  EXPECT_EQ(read, wide);
  gdk_font_unref(read);
  gdk_font_unref(wide);
}

TEST(CanvasText, ReadsItsArgumentsBack) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "hello");
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "fill_color_rgba", 0x11223344u, NULL);
  gchar *s = nullptr;
  guint rgba = 0;
  GtkAnchorType anchor = GTK_ANCHOR_SOUTH;
  g_object_get(t, "text", &s, "fill_color_rgba", &rgba, "anchor", &anchor, NULL);
  EXPECT_STREQ(s, "hello");
  EXPECT_NE(s, t->text);  // a copy
  g_free(s);
  EXPECT_EQ(rgba, 0x11223344u);
  EXPECT_EQ(anchor, GTK_ANCHOR_CENTER);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "fill_color", "#ff0000", NULL);
  GdkColor *c = nullptr;
  g_object_get(t, "fill_color_gdk", &c, NULL);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->red >> 8, 0xff);
  EXPECT_EQ(c->green >> 8, 0);
  gdk_color_free(c);
}

TEST(CanvasText, HitsTheLinesAndNotTheGapsBesideShortOnes) {
  CanvasWindow w(false);
  VorlaCanvasText *t = new_text(w, "abcdefghij\nab", 50, 50);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, NULL);
  int lh = line_height(t);
  EXPECT_EQ(distance_at(t, 55, 52), 0.0);
  EXPECT_EQ(distance_at(t, 55, 50 + lh + 2), 0.0);
  // Beside the short second line the long line above is nearer than the
  // short line's end: 3 pixels below it against 5 beside the end.
  int end = 50 + t->lines[1].width;
  EXPECT_EQ(distance_at(t, end + 4, 50 + lh + 2), 3.0);
  EXPECT_EQ(distance_at(t, end + 4, 50 + lh + 8), 5.0);
  EXPECT_DOUBLE_EQ(distance_at(t, 46, 47), 5.0);  // 4 left and 3 above the corner
}

// The hit test follows the item when its group moves, in both modes.
TEST(CanvasText, HitsWhereTheTextIsAfterItsGroupMoves) {
  for (bool aa : {false, true}) {
    SCOPED_TRACE(aa ? "anti-aliased" : "plain");
    CanvasWindow w(aa);
    VorlaCanvasItem *group =
        vorla_canvas_item_new(w.root(), vorla_canvas_group_get_type(), "x", 0.0, "y", 0.0, NULL);
    VorlaCanvasText *t = VORLA_CANVAS_TEXT(
        vorla_canvas_item_new(VORLA_CANVAS_GROUP(group), vorla_canvas_text_get_type(), "text",
                              "abc", "x", 100.0, "y", 50.0, "anchor", GTK_ANCHOR_NORTH_WEST, NULL));
    w.paint();
    EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 101, 51), VORLA_CANVAS_ITEM(t));
    vorla_canvas_item_move(group, 60.0, 0.0);
    w.paint();
    EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 161, 51), VORLA_CANVAS_ITEM(t));
    EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 101, 51), nullptr);
  }
}

// X takes 16-bit positions: a line some 65536 pixels above the part of a
// tall text being drawn must not wrap round into it.
TEST(CanvasText, FarLinesOfATallTextStayOutOfView) {
  CanvasWindow w(false, 300, 200);
  // Ink in line 0 and in line 5050 only, which shows at window rows 134
  // to 146 when the view starts at canvas pixel 65516.
  std::string s = "XXXXXXXXXXXXXXXX";
  for (int i = 1; i <= 6000; ++i) s += i == 5050 ? "\nXXXX" : "\n";
  VorlaCanvasText *t = new_text(w, s.c_str(), 10, 0);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, NULL);
  ASSERT_EQ(line_height(t), 13);
  vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 300, 80000);
  vorla_canvas_scroll_to(w.canvas(), 0, 65516);
  w.paint();
  EXPECT_GT(ink(w, 0, 134, 300, 147), 0);
  EXPECT_EQ(ink(w, 0, 0, 300, 134), 0);
  EXPECT_EQ(ink(w, 0, 147, 300, 200), 0);
}

// The same along a line: neither the start of a line longer than 65536
// pixels nor a line that starts that far right of the part being drawn
// may wrap round into it.
TEST(CanvasText, FarPartsOfLongLinesStayOutOfView) {
  // Ink in the first 100 and the last 10 of 11110 characters, 6 pixels
  // each, the last ones from canvas pixel 66610 to 66670; then a short
  // line, at the left from 10 or at the right from 66646.
  std::string s = std::string(100, 'X') + std::string(11000, ' ') + std::string(10, 'X') + "\nXXXX";
  const struct {
    GtkJustification justification;
    int scroll_x;
    int ink_x1, ink_x2;  // the only window columns with ink
  } cases[] = {
      {GTK_JUSTIFY_LEFT, 66500, 110, 170},
      {GTK_JUSTIFY_RIGHT, 1000, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.scroll_x);
    CanvasWindow w(false, 300, 200);
    VorlaCanvasText *t = new_text(w, s.c_str(), 10, 10);
    vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, "justification",
                          c.justification, NULL);
    ASSERT_EQ(t->max_width, 6 * 11110);
    vorla_canvas_set_scroll_region(w.canvas(), 0, 0, 70000, 200);
    vorla_canvas_scroll_to(w.canvas(), c.scroll_x, 0);
    w.paint();
    EXPECT_EQ(ink(w, 0, 0, c.ink_x1, 200), 0);
    if (c.ink_x2 > c.ink_x1) {
      EXPECT_GT(ink(w, c.ink_x1, 0, c.ink_x2, 200), 0);
    }
    EXPECT_EQ(ink(w, c.ink_x2, 0, 300, 200), 0);
  }
}

// The anti-aliased glyphs of a large font, whose picture is wider than X
// makes a pixmap: every character's bits are the ones X draws for it on
// its own.
TEST(CanvasText, AntiAliasedGlyphsOfALargeFontAreTheFontsOwn) {
  CanvasWindow w(true, 400, 400);
  VorlaCanvasText *t = new_text(w, "Hi", 50, 20);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, "font",
                        "-adobe-helvetica-medium-r-normal--300-*-*-*-*-*-iso8859-1", NULL);
  const VorlaCanvasTextFontBitmap *bm = t->glyphs;
  ASSERT_NE(bm, nullptr);
  ASSERT_GT(bm->strip_width, 32767);
  w.paint();
  EXPECT_GT(ink(w, 0, 0, 400, 400), 1000);
  int row = bm->strip_width / 8, checked = 0;
  for (int c = 0; c < 256; ++c) {
    const VorlaCanvasTextGlyph &g = bm->glyphs[c];
    if (g.width <= 0) continue;
    GdkPixmap *p = gdk_pixmap_new(nullptr, g.width, bm->strip_height, 1);
    GdkGC *gc = gdk_gc_new(p);
    GdkColor off = {0, 0, 0, 0}, on = {1, 0, 0, 0};
    gdk_gc_set_foreground(gc, &off);
    gdk_draw_rectangle(p, gc, TRUE, 0, 0, g.width, bm->strip_height);
    gdk_gc_set_foreground(gc, &on);
    char ch = char(c);
    gdk_draw_text(p, t->font, gc, -g.lbearing, bm->ascent, &ch, 1);
    GdkImage *image = gdk_drawable_get_image(p, 0, 0, g.width, bm->strip_height);
    ASSERT_NE(image, nullptr);
    int differ = 0;
    for (int y = 0; y < bm->strip_height; ++y)
      for (int x = 0; x < g.width; ++x) {
        int bx = g.bit_column + x;
        bool bit = bm->bitmap[y * row + bx / 8] & (0x80 >> (bx & 7));
        if (bit != (gdk_image_get_pixel(image, x, y) == 1)) ++differ;
      }
    EXPECT_EQ(differ, 0) << "character " << c;
    ++checked;
    g_object_unref(image);
    g_object_unref(gc);
    g_object_unref(p);
  }
  EXPECT_GT(checked, 150);
}

// A character whose ink reaches above the font's ascent (the ring of a
// capital A with ring in Times) shows whole in anti-aliased mode, pixel
// for pixel as X draws it in the plain mode.
TEST(CanvasText, AntiAliasedGlyphsTallerThanTheFontShowWhole) {
  const char *font = "-adobe-times-medium-r-normal--14-*-*-*-*-*-iso8859-1";
  int above[2] = {0, 0}, total[2] = {0, 0};
  for (bool antialiased : {false, true}) {
    SCOPED_TRACE(antialiased ? "anti-aliased" : "plain");
    CanvasWindow w(antialiased);
    VorlaCanvasText *t = new_text(w, "\xc3\x85\xc3\x89", 50, 40);
    vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, "font", font,
                          NULL);
    gint lbearing, rbearing, width, ascent, descent;
    gdk_text_extents(t->font, "\xc5", 1, &lbearing, &rbearing, &width, &ascent, &descent);
    ASSERT_GT(ascent, t->font->ascent);
    w.paint();
    above[antialiased] = ink(w, 40, 20, 100, 40);
    total[antialiased] = ink(w, 40, 20, 100, 80);
  }
  EXPECT_GT(above[0], 0);
  EXPECT_EQ(above[1], above[0]);
  EXPECT_EQ(total[1], total[0]);
}

// Moved away, characters whose ink reaches past their line's box leave
// none of it behind: above the font's ascent (the ring of a capital A with
// ring in Times), left of the pen and right of the advance (an italic f).
TEST(CanvasText, TallCharactersMovedAwayLeaveNoInkBehind) {
  struct Case {
    const char *font, *text;
  } cases[] = {
      {"-adobe-times-medium-r-normal--14-*-*-*-*-*-iso8859-1", "\xc3\x85\xc3\x89"},
      {"-adobe-times-medium-i-normal--14-*-*-*-*-*-iso8859-1", "ff"},
  };
  for (const Case &c : cases)
    for (bool antialiased : {false, true}) {
      SCOPED_TRACE(std::string(c.text) + (antialiased ? " anti-aliased" : " plain"));
      CanvasWindow w(antialiased);
      VorlaCanvasText *t = new_text(w, c.text, 50, 40);
      vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, "font", c.font,
                            NULL);
      w.paint();
      ASSERT_GT(ink(w, 40, 20, 100, 80), 0);
      vorla_canvas_item_move(VORLA_CANVAS_ITEM(t), 0, 100);
      w.paint();
      EXPECT_EQ(ink(w, 40, 0, 100, 80), 0);
      EXPECT_GT(ink(w, 40, 120, 100, 180), 0);
    }
}

TEST(CanvasText, ADestroyedItemStillHeldTakesAndGivesItsArguments) {
  for (bool antialiased : {false, true}) {
    SCOPED_TRACE(antialiased ? "anti-aliased" : "plain");
    CanvasWindow w(antialiased);
    VorlaCanvasText *t = new_text(w, "one\ntwo");
    VorlaCanvasItem *item = VORLA_CANVAS_ITEM(t);
    g_object_ref(t);
    gtk_object_destroy(GTK_OBJECT(t));
    LogCapture log;
    vorla_canvas_item_set(item, "text", "three\nfour", "x", 20.0, "anchor", GTK_ANCHOR_NORTH_WEST,
                          NULL);
    GdkFont *font = nullptr;
    double width = -1, height = -1;
    g_object_get(t, "font_gdk", &font, "text_width", &width, "text_height", &height, NULL);
    if (font) gdk_font_unref(font);
    double x1, y1, x2, y2;
    vorla_canvas_item_get_bounds(item, &x1, &y1, &x2, &y2);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
    EXPECT_GE(width, 0.0);
    EXPECT_GE(height, 0.0);
    // A new font brings the measures back.
    vorla_canvas_item_set(item, "font", "fixed", NULL);
    EXPECT_EQ(t->max_width, gdk_text_width(t->font, "three", 5));
    g_object_unref(t);
  }
}

TEST(CanvasText, DestroyChecksItsObject) {
  CanvasWindow w(false);
  VorlaCanvasItem *rect = vorla_canvas_item_new(w.root(), vorla_canvas_rect_get_type(), NULL);
  LogCapture log;
  GTK_OBJECT_CLASS(gtk_type_class(vorla_canvas_text_get_type()))->destroy(GTK_OBJECT(rect));
  EXPECT_TRUE(log.contains("assertion `VORLA_IS_CANVAS_TEXT (object)' failed."));
  GTK_OBJECT_CLASS(gtk_type_class(vorla_canvas_text_get_type()))->destroy(nullptr);
  EXPECT_TRUE(log.contains("assertion `object != NULL' failed."));
}

// The same scene in both modes: a two-line left-justified text, a right-
// justified one in red and a clipped one.
void add_scene(CanvasWindow &w) {
  VorlaCanvasGroup *root = w.root();
  vorla_canvas_item_new(root, vorla_canvas_text_get_type(), "text", "Plain text\non two lines", "x",
                        10.0, "y", 10.0, "anchor", GTK_ANCHOR_NORTH_WEST, "fill_color", "black",
                        NULL);
  vorla_canvas_item_new(root, vorla_canvas_text_get_type(), "text", "right\njustified", "x", 150.0,
                        "y", 10.0, "anchor", GTK_ANCHOR_NORTH_EAST, "justification",
                        GTK_JUSTIFY_RIGHT, "fill_color", "red", NULL);
  vorla_canvas_item_new(root, vorla_canvas_text_get_type(), "text", "clipped at 40 units", "x",
                        10.0, "y", 50.0, "anchor", GTK_ANCHOR_NORTH_WEST, "clip", TRUE,
                        "clip_width", 40.0, "clip_height", 20.0, "fill_color_rgba", 0x0000c0ffu,
                        NULL);
}

class TextPaint : public ::testing::TestWithParam<bool> {};

TEST_P(TextPaint, DrawsTheScene) {
  CanvasWindow w(GetParam(), 160, 80);
  add_scene(w);
  w.paint();
  vorla_test::compare_with_reference(w.pixbuf(), VORLA_TEST_DATA_DIR,
                                     GetParam() ? "canvas-text-aa" : "canvas-text-plain");
}

// Both modes show a text in the Unicode form of a font as the Latin-1
// form of the same font shows it, cell for cell.
TEST_P(TextPaint, AUnicodeFontShowsTheCharactersOfItsLatin1Form) {
  CanvasWindow w(GetParam(), 200, 60);
  VorlaCanvasText *unicode = new_text(w, "caf\xc3\xa9 \xc3\xbc", 10, 10);
  VorlaCanvasText *latin = new_text(w, "caf\xc3\xa9 \xc3\xbc", 10, 35);
  for (VorlaCanvasText *t : {unicode, latin})
    vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, "font",
                          t == unicode ? kUnicodeFixed : "fixed", NULL);
  w.paint();
  const int h = line_height(latin);
  ASSERT_GT(ink(w, 10, 35, 10 + latin->max_width, 35 + h), 0);
  for (int x = 10; x < 10 + latin->max_width; ++x)
    for (int y = 0; y < h; ++y)
      ASSERT_EQ(w.at(x, 10 + y) != w.background(), w.at(x, 35 + y) != w.background())
          << x << "," << y;
}

// Plain mode draws with the font at its own size whatever the zoom; the
// anti-aliased mode scales the characters with the item.
TEST_P(TextPaint, FollowsTheZoomOnlyWhenAntiAliased) {
  CanvasWindow w(GetParam(), 200, 100);
  VorlaCanvasText *t = new_text(w, "HHHH", 10, 10);
  vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, NULL);
  w.paint();
  int at_one = ink(w, 0, 0, 200, 100);
  ASSERT_GT(at_one, 0);
  vorla_canvas_set_pixels_per_unit(w.canvas(), 2.0);
  vorla_canvas_scroll_to(w.canvas(), 0, 0);
  w.paint();
  int at_two = ink(w, 0, 0, 200, 100);
  if (GetParam())
    EXPECT_EQ(at_two, 4 * at_one);
  else
    EXPECT_EQ(at_two, at_one);
}

// On another display, on a screen that is not its default one, the text
// is drawn there, both in the font the item starts with and in one a font
// argument names.
TEST_P(TextPaint, OnAnotherDisplayTheTextIsDrawnThere) {
  GdkScreen *screen = vorla_test::second_display_screen();
  vorla_test::XErrors errors;
  {
    CanvasWindow w(GetParam(), 200, 100, false, screen);
    VorlaCanvasText *first = new_text(w, "HHHH", 10, 10);
    VorlaCanvasText *named = new_text(w, "HHHH", 10, 60);
    vorla_canvas_item_set(VORLA_CANVAS_ITEM(named), "font", "6x13", NULL);
    for (VorlaCanvasText *t : {first, named})
      vorla_canvas_item_set(VORLA_CANVAS_ITEM(t), "anchor", GTK_ANCHOR_NORTH_WEST, NULL);
    w.paint();
    const guint32 background = w.at(199, 99);
    for (int y0 : {10, 60}) {
      int inked = 0;
      for (int y = y0; y < y0 + 13; ++y)
        for (int x = 10; x < 34; ++x) inked += w.at(x, y) != background;
      EXPECT_GT(inked, 20) << y0;
    }
  }
  EXPECT_EQ(errors.seen(gdk_screen_get_display(screen)), 0);
}

// Setting an argument with the toolkit's own setter, on a text already
// shown, shows the text as an item made with that value shows it: the old
// drawing goes and the new one comes, though no redraw is queued around the
// set as vorla_canvas_item_set queues it.
TEST_P(TextPaint, TheToolkitsSetterShowsWhatItSets) {
  using Set = void (*)(GtkObject *);
  const struct {
    const char *what;
    Set set;
  } cases[] = {
      {"x", [](GtkObject *o) { gtk_object_set(o, "x", 120.0, NULL); }},
      {"text", [](GtkObject *o) { gtk_object_set(o, "text", "Bye", NULL); }},
      {"anchor", [](GtkObject *o) { gtk_object_set(o, "anchor", GTK_ANCHOR_NORTH_WEST, NULL); }},
      {"justification",
       [](GtkObject *o) { gtk_object_set(o, "justification", GTK_JUSTIFY_RIGHT, NULL); }},
      {"fill_color", [](GtkObject *o) { gtk_object_set(o, "fill_color", "red", NULL); }},
      {"clip",
       [](GtkObject *o) {
         gtk_object_set(o, "clip", TRUE, "clip_width", 30.0, "clip_height", 20.0, NULL);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    GdkPixbuf *set_when_shown, *made_so;
    {
      CanvasWindow w(GetParam(), 200, 100);
      VorlaCanvasText *t = new_text(w, "Hello there\nwide world", 80, 40);
      w.paint();
      c.set(GTK_OBJECT(t));
      w.paint();
      set_when_shown = GDK_PIXBUF(g_object_ref(w.pixbuf()));
    }
    {
      CanvasWindow w(GetParam(), 200, 100);
      VorlaCanvasText *t = new_text(w, "Hello there\nwide world", 80, 40);
      c.set(GTK_OBJECT(t));
      w.paint();
      made_so = GDK_PIXBUF(g_object_ref(w.pixbuf()));
    }
    vorla_test::expect_same_picture(made_so, set_when_shown);
    g_object_unref(set_when_shown);
    g_object_unref(made_so);
  }
}

// The offsets move the text from its anchor point in both modes: a text
// anchored at one point with offsets shows and is picked where a text
// anchored at the point they lead to does, in a group moved as well.
TEST_P(TextPaint, OffsetsMoveWhatIsDrawnAndPicked) {
  const struct { double x, y, dx, dy; } cases[] = {{20, 15, 40, 30}, {100, 60, -50, -25}};
  for (const auto &c : cases) {
    CanvasWindow w(GetParam(), 200, 100), plain_point(GetParam(), 200, 100);
    for (CanvasWindow *cw : {&w, &plain_point}) {
      VorlaCanvasItem *group = vorla_canvas_item_new(cw->root(), vorla_canvas_group_get_type(), "x",
                                                     5.0, "y", 3.0, NULL);
      bool offsets = cw == &w;
      vorla_canvas_item_new(VORLA_CANVAS_GROUP(group), vorla_canvas_text_get_type(), "text",
                            "HH\nHH", "x", offsets ? c.x : c.x + c.dx, "y",
                            offsets ? c.y : c.y + c.dy, "x_offset", offsets ? c.dx : 0.0,
                            "y_offset", offsets ? c.dy : 0.0, "anchor", GTK_ANCHOR_NORTH_WEST,
                            "fill_color", "black", NULL);
      cw->paint();
    }
    ASSERT_GT(ink(plain_point, 0, 0, 200, 100), 0);
    int differ = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) differ += w.at(x, y) != plain_point.at(x, y);
    EXPECT_EQ(differ, 0) << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
    const double ink_x = 5 + c.x + c.dx + 3, ink_y = 3 + c.y + c.dy + 3;
    EXPECT_NE(vorla_canvas_get_item_at(w.canvas(), ink_x, ink_y), nullptr)
        << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
    EXPECT_EQ(vorla_canvas_get_item_at(w.canvas(), 5 + c.x + 3, 3 + c.y + 3), nullptr)
        << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
    double b[2][4];
    CanvasWindow *both[2] = {&w, &plain_point};
    for (int i = 0; i < 2; ++i) {
      VorlaCanvasItem *group = VORLA_CANVAS_ITEM(both[i]->root()->item_list->data);
      vorla_canvas_item_get_bounds(VORLA_CANVAS_ITEM(VORLA_CANVAS_GROUP(group)->item_list->data),
                                   &b[i][0], &b[i][1], &b[i][2], &b[i][3]);
    }
    for (int k = 0; k < 4; ++k)
      EXPECT_DOUBLE_EQ(b[0][k], b[1][k]) << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, TextPaint, ::testing::Values(false, true));

}  // namespace
