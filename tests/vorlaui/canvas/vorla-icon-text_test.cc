// The caption layout in a real X font: its rows and size, its checks, and
// the justifications it paints. The font path of the test servers is fixed
// (scripts/xserver.sh), so the caption font is always the same Helvetica.

#include "vorla-icon-text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test-support.h"
#include "x-test.h"

namespace {

using vorla_test::LogCapture;

// An X font name: 100 is the size in tenths of a point, and the stars leave pixel size, resolution
// and character set to the server.
constexpr char kCaptionFont[] = "-adobe-helvetica-medium-r-normal--*-100-*-*-*-*-*-*";

// Expected sizes are measured with the same font that the layout gets, so the tests hold no pixel
// counts of their own.
class IconText : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = gdk_font_load(kCaptionFont);
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when SetUp has failed, and then there is no font to release.
    if (font_) gdk_font_unref(font_);
  }
  int width(const char *s) { return gdk_string_width(font_, s); }
  // The height of one line, which the layout must report as its baseline_skip.
  int skip() { return font_->ascent + font_->descent; }

  GdkFont *font_ = nullptr;
};

// Flattens the rows for comparison. A row without data is the gap left by a newline and becomes
// "|", so the texts laid out here should not contain that character themselves.
std::vector<std::string> rows(const VorlaIconTextInfo *ti) {
  std::vector<std::string> out;
  for (GList *l = ti->rows; l; l = l->next) {
    auto *row = static_cast<VorlaIconTextInfoRow *>(l->data);
    out.push_back(row ? row->text : "|");
  }
  return out;
}

TEST_F(IconText, EmptyTextHasNoRows) {
  VorlaIconTextInfo *ti = vorla_icon_layout_text(font_, "", nullptr, 100, FALSE);
  ASSERT_NE(ti, nullptr);
  // Empty text still gives a layout that has to be freed, with zero size but with the font and the
  // line height filled in.
  EXPECT_EQ(ti->rows, nullptr);
  EXPECT_EQ(ti->width, 0);
  EXPECT_EQ(ti->height, 0);
  EXPECT_EQ(ti->baseline_skip, skip());
  EXPECT_EQ(ti->font, font_);
  vorla_icon_text_info_free(ti);
}

TEST_F(IconText, NewlineLeavesAHalfLineGap) {
  VorlaIconTextInfo *ti = vorla_icon_layout_text(font_, "ab\ncd", nullptr, 100, FALSE);
  EXPECT_EQ(rows(ti), (std::vector<std::string>{"ab", "|", "cd"}));
  // Two full lines and half a line for the gap, in whole pixels: a line height of 13 would give 26
  // + 6 = 32.
  EXPECT_EQ(ti->height, 2 * skip() + skip() / 2);
  EXPECT_EQ(ti->width, std::max(width("ab"), width("cd")));
  vorla_icon_text_info_free(ti);
}

TEST_F(IconText, WrapsAfterTheFirstWordWhenOnlyItAndItsSpaceFit) {
  VorlaIconTextInfo *one =
      vorla_icon_layout_text(font_, "one two", nullptr, width("one two"), FALSE);
  EXPECT_EQ(rows(one), (std::vector<std::string>{"one two"}));
  vorla_icon_text_info_free(one);
  // Above, a limit exactly as wide as the text still keeps it on one row. Here just "one " fits,
  // so the break falls after the space.
  VorlaIconTextInfo *two = vorla_icon_layout_text(font_, "one two", nullptr, width("one "), FALSE);
  EXPECT_EQ(rows(two), (std::vector<std::string>{"one ", "two"}));
  auto *first = static_cast<VorlaIconTextInfoRow *>(two->rows->data);
  // The space at the break stays in the first row and counts in its width.
  EXPECT_EQ(first->width, width("one "));
  vorla_icon_text_info_free(two);
}

// A text in the locale's 8-bit encoding is laid out in UTF-8; separators
// in the same encoding still break it.
TEST_F(IconText, BreaksALatin1TextAfterALatin1Separator) {
  VorlaIconTextInfo *ti =
      vorla_icon_layout_text(font_, "caf\xe9\xb7noir", "\xb7", width("caf\xe9\xb7"), FALSE);
  // The byte e9 becomes c3 a9 and the separator b7 becomes c2 b7. The separator stays at the end
  // of the first row, as the space does, so the separators must be converted along with the text
  // to be found in it.
  EXPECT_EQ(rows(ti), (std::vector<std::string>{"caf\xc3\xa9\xc2\xb7", "noir"}));
  vorla_icon_text_info_free(ti);
}

TEST_F(IconText, RefusesMissingFontOrText) {
  LogCapture log;
  EXPECT_EQ(vorla_icon_layout_text(nullptr, "x", nullptr, 10, FALSE), nullptr);
  EXPECT_TRUE(log.contains("assertion `font != NULL' failed."));
  EXPECT_EQ(vorla_icon_layout_text(font_, nullptr, nullptr, 10, FALSE), nullptr);
  EXPECT_TRUE(log.contains("assertion `text != NULL' failed."));
}

// Paints the text into a fresh white pixmap and reads it back.
class Painted {
 public:
  Painted(VorlaIconTextInfo *ti, GtkJustification just, int w = 120, int h = 60) : w_(w), h_(h) {
    GdkWindow *root = gdk_get_default_root_window();
    // Depth -1 takes over the root window's depth and with it its colormap, which the colour
    // lookups and the reading back below depend on.
    GdkPixmap *pm = gdk_pixmap_new(root, w, h, -1);
    GdkGC *gc = gdk_gc_new(pm);
    GdkColor white, black;
    gdk_color_white(gdk_drawable_get_colormap(pm), &white);
    gdk_color_black(gdk_drawable_get_colormap(pm), &black);
    gdk_gc_set_foreground(gc, &white);
    // A new pixmap has undefined contents, so it is painted white before the text; leftovers would
    // count as ink.
    gdk_draw_rectangle(pm, gc, TRUE, 0, 0, w, h);
    gdk_gc_set_foreground(gc, &black);
    vorla_icon_paint_text(ti, pm, gc, 0, 0, just);
    pixbuf_ = gdk_pixbuf_get_from_drawable(nullptr, pm, nullptr, 0, 0, 0, 0, w, h);
    g_object_unref(gc);
    g_object_unref(pm);
  }
  ~Painted() { g_object_unref(pixbuf_); }
  // The leftmost and rightmost inked column of the pixel rows [y0, y1)
  // that the picture has.
  std::pair<int, int> ink_columns(int y0, int y1) const {
    // Without any ink the result is {w_, -1}, with left greater than right, which no inked row can
    // give.
    int left = w_, right = -1;
    for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
      for (int x = 0; x < w_; ++x) {
        // Three bytes for a pixel, as a pixbuf read from a drawable has no alpha channel. Rows may
        // be padded, hence the rowstride.
        const guchar *p =
            gdk_pixbuf_get_pixels(pixbuf_) + y * gdk_pixbuf_get_rowstride(pixbuf_) + 3 * x;
        // The picture is black on white, so the red byte is enough to tell ink from paper.
        if (p[0] < 128) left = std::min(left, x), right = std::max(right, x);
      }
    return {left, right};
  }

 private:
  int w_, h_;
  GdkPixbuf *pixbuf_;
};

TEST_F(IconText, PaintsEachRowJustifiedWithinTheWidestRow) {
  VorlaIconTextInfo *ti = vorla_icon_layout_text(font_, "mmmmmm\nii", nullptr, 200, FALSE);
  int long_row = width("mmmmmm"), short_row = width("ii");
  int second = skip() + skip() / 2;  // the second text row's top
  Painted left(ti, GTK_JUSTIFY_LEFT), right(ti, GTK_JUSTIFY_RIGHT), centre(ti, GTK_JUSTIFY_CENTER);
  int l = left.ink_columns(second, second + skip()).first;
  // The ink may start a little right of the origin, because a glyph has some space at its side.
  // That offset is the same in all three pictures, so l serves as the base for the other two.
  EXPECT_LT(l, 3);
  // Rows are placed within the widest row and not within the limit of 200. With widths of 54 and 6
  // the short row would move by 48 at the right and by 24 in the centre.
  EXPECT_EQ(right.ink_columns(second, second + skip()).first, l + long_row - short_row);
  EXPECT_EQ(centre.ink_columns(second, second + skip()).first, l + (long_row - short_row) / 2);
  // The long row is where it is in every justification.
  EXPECT_EQ(right.ink_columns(0, skip()), left.ink_columns(0, skip()));
  vorla_icon_text_info_free(ti);
}

TEST_F(IconText, FillJustificationWarnsForEachRowAndPaintsLeft) {
  VorlaIconTextInfo *ti = vorla_icon_layout_text(font_, "mmmmmm\nii", nullptr, 200, FALSE);
  // Painted before the log is captured, so that the messages counted below come from the fill
  // painting.
  Painted left(ti, GTK_JUSTIFY_LEFT);
  LogCapture log;
  Painted fill(ti, GTK_JUSTIFY_FILL);
  size_t warnings = 0;
  for (const auto &r : log.records())
    if (r.message == "Justification type 3 not supported.  Using left-justification.") ++warnings;
  // One warning for each of the two text rows, and none for the gap between them.
  EXPECT_EQ(warnings, 2u);
  int second = skip() + skip() / 2;
  EXPECT_EQ(fill.ink_columns(second, second + skip()), left.ink_columns(second, second + skip()));
  vorla_icon_text_info_free(ti);
}

TEST_F(IconText, PaintChecksItsArgumentsInOrder) {
  VorlaIconTextInfo *ti = vorla_icon_layout_text(font_, "x", nullptr, 100, FALSE);
  GdkPixmap *pm = gdk_pixmap_new(gdk_get_default_root_window(), 4, 4, -1);
  LogCapture log;
  // All three pointers are missing here and the later calls supply one more each time, so each
  // message shows which check comes next.
  vorla_icon_paint_text(nullptr, nullptr, nullptr, 0, 0, GTK_JUSTIFY_LEFT);
  EXPECT_TRUE(log.contains("assertion `ti != NULL' failed."));
  // Emptied between the calls, so that a message found below must come from the latest one.
  log.clear();
  vorla_icon_paint_text(ti, nullptr, nullptr, 0, 0, GTK_JUSTIFY_LEFT);
  EXPECT_TRUE(log.contains("assertion `drawable != NULL' failed."));
  log.clear();
  vorla_icon_paint_text(ti, pm, nullptr, 0, 0, GTK_JUSTIFY_LEFT);
  EXPECT_TRUE(log.contains("assertion `gc != NULL' failed."));
  g_object_unref(pm);
  vorla_icon_text_info_free(ti);
}

}  // namespace
