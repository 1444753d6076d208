// Pictures of documents painted by the widget, compared with reference
// pictures, on servers of depth 24 and 8: headings, paragraphs, a rule and
// preformatted text; lists; links drawn as buttons and underlined, one of
// them highlighted; and tables with borders, spans and a coloured cell.
// Then single behaviours read back from the window.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>

#include "gtk-pagrix.h"
#include "layout-private.h"
#include "pagrix-colors.h"
#include "pagrix-fixture.h"
#include "pagrix-layout.h"
#include "screenshot.h"

namespace {

const char *const kText =
    "<html><head><title>Text</title></head><body>"
    "<h1>Heading one</h1><h2>Heading two</h2>"
    "<p>A paragraph of plain text, with <b>bold</b>, <i>italic</i>, <u>underlined</u> and "
    "<strike>struck</strike> words, long enough to wrap.</p><hr>"
    "<pre>preformatted  text\n    keeps its    spaces</pre>"
    "<hr width=50% align=center noshade size=3></body></html>";

const char *const kLists =
    "<body><ul><li>First point<li>Second point<ul><li>Inner point<li>Another</ul>"
    "<li>Third point</ul><ol><li>One<li>Two<li>Three</ol>"
    "<ol type=i><li>Roman one<li>Roman two</ol><dl><dt>Term<dd>Its definition</dl></body>";

const char *const kLinks =
    "<body><p>Links: <a href=\"#one\">the first link</a>, "
    "<a href=\"http://example.org/\">a second one that runs over the end of the line</a> and "
    "<a href=\"#three\" target=\"x\">a third</a>.</p><p><a name=\"one\">Named</a> text.</body>";

const char *const kTable =
    "<body><table border=1 cellpadding=3><tr><th>Name</th><th>Value</th></tr>"
    "<tr><td>alpha</td><td bgcolor=\"#ffcc88\">one</td></tr>"
    "<tr><td colspan=2>spans both columns</td></tr></table><p>"
    "<table border=5 cellspacing=4><tr><td>thick border<td><table border=1><tr><td>nested"
    "</table></table></body>";

struct Picture {
  const char *name;
  const char *document;
  // Run on the shown widget before the picture is taken.
  void (*prepare)(GtkPagrix *html);
};

void highlight_first_link(GtkPagrix *html) {
  PagrixObjectElement *el = html->anchors[0].owner;
  el->anchor_state = 1;
  _PagrixClearArea(html, 0, 0, 360, 260);
}

void flat_links(GtkPagrix *html) {
  gtk_pagrix_set_anchor_buttons(html, 0);
  gtk_pagrix_set_anchor_underline_type(html, 2);
}

const Picture kPictures[] = {
    {"pagrix-text", kText, nullptr},
    {"pagrix-lists", kLists, nullptr},
    {"pagrix-links", kLinks, highlight_first_link},
    {"pagrix-links-flat", kLinks, flat_links},
    {"pagrix-table", kTable, nullptr},
};

class Painted : public ::testing::TestWithParam<int> {};

TEST_P(Painted, DocumentsLookAsTheirReferences) {
  int depth = GetParam();
  for (const Picture &p : kPictures) {
    pagrix_test::Shown s(360, 260, p.document, depth);
    if (p.prepare) p.prepare(s.html);
    GdkPixbuf *shot = s.picture();
    vorla_test::compare_with_reference(shot, VORLA_TEST_DATA_DIR,
                                       std::string(p.name) + "-" + std::to_string(depth));
    g_object_unref(shot);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, Painted, ::testing::Values(24, 8));

// The dark pixels the work area shows in the box of every word of a text.
int ink_of(pagrix_test::Shown &s, const std::string &text) {
  GdkPixbuf *pic = s.picture();
  int width = gdk_pixbuf_get_width(pic), height = gdk_pixbuf_get_height(pic), n = 0;
  for (PagrixObjectElement *el = s.html->formatted; el; el = el->next)
    for (int i = 0; i < el->n_words; i++) {
      const PagrixLayoutWord &w = el->words[i];
      if (pagrix_test::word_text(w) != text) continue;
      int x0 = w.x - s.html->scroll_x, top = w.y - s.html->scroll_y - w.height;
      for (int y = std::max(0, top); y < std::min(height, top + 2 * w.height); y++)
        for (int x = std::max(0, x0); x < std::min(width, x0 + w.width); x++)
          if ((pagrix_test::pixel_at(pic, x, y) & 0xff) < 100) n++;
    }
  g_object_unref(pic);
  return n;
}

TEST(CellPainting, WhatFollowsANestedTableInItsCellIsPainted) {
  pagrix_test::Shown s(
      360, 260,
      "<body><table border=1><tr><td>before<table border=1><tr><td>inner</td></tr></table>"
      "after<p>below</td><td>beside</td></tr></table><p>under</body>");
  for (const char *text : {"before", "inner", "after", "below", "beside", "under"})
    EXPECT_GT(ink_of(s, text), 10) << text;
}

// Tables nested far deeper than their bound are laid out at two widths,
// painted, read back, scrolled through and destroyed: their content shows
// in the deepest table kept.
TEST(CellPainting, TablesNestedFarTooDeepAreShown) {
  const int depth = 100 * pagrix_test::kTableDepthBound, every = 100;
  pagrix_test::Shown s(400, 300, pagrix_test::nested_tables(depth, true, every));
  ASSERT_EQ(size_t(pagrix_test::kTableDepthBound),
            pagrix_test::elements_of(s.html->formatted, PAGRIX_OBJ_TABLE).size());
  EXPECT_GT(ink_of(s, "w0"), 10);
  s.allocate(600, 300);
  EXPECT_GT(ink_of(s, "w0"), 10);
  char *text = PagrixTextGetString(s.widget);
  ASSERT_NE(nullptr, text);
  EXPECT_NE(nullptr, strstr(text, ("w" + std::to_string(depth - every) + " ").c_str()));
  free(text);
  EXPECT_NE(nullptr, PagrixXYToInfo(s.widget, 100, 100));
  PagrixTextScrollToLine(s.widget, 1 << 30);
  pagrix_test::Shown::settle();
  EXPECT_GT(s.html->scroll_y, 0);
  gtk_widget_destroy(s.window);
  s.window = nullptr;
  pagrix_test::Shown::settle();
}

}  // namespace

// An anchor's words on one line make one button, a raised word among them
// included: nothing of a box of its own stands above the line's box.
TEST(AnchorPainting, ARaisedWordStaysInsideItsLinesButton) {
  struct {
    const char *anchor;
    const char *first, *raised, *on_baseline, *last;
  } cases[] = {
      {"Emc<sup>2</sup> law", "Emc", "2", "Emc", "law"},
      {"<sup>1</sup> first place", "1", "1", "first", "place"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.anchor);
    pagrix_test::Shown s(
        360, 100,
        std::string("<body bgcolor=white><p>x <a href=\"#a\">") + c.anchor + "</a> y</body>");
    std::map<std::string, const PagrixLayoutWord *> words;
    for (PagrixObjectElement *el = s.html->formatted; el; el = el->next)
      for (int i = 0; i < el->n_words; i++)
        words[pagrix_test::word_text(el->words[i])] = &el->words[i];
    const PagrixLayoutWord *first = words[c.first], *raised = words[c.raised],
                           *on_baseline = words[c.on_baseline], *last = words[c.last];
    ASSERT_TRUE(first && raised && on_baseline && last);
    ASSERT_LT(raised->y, on_baseline->y);
    ASSERT_EQ(on_baseline->line, raised->line);
    const PagrixFont *base = on_baseline->base ? on_baseline->base->font : on_baseline->font;
    int top = on_baseline->y - pagrix_layout::font_ascent(base) - s.html->scroll_y;
    GdkPixbuf *pic = s.picture();
    int drawn = 0;
    for (int y = top - 4; y < top; y++)
      for (int x = first->x - 2; x < last->x + last->width + 3; x++)
        if (pagrix_test::pixel_at(pic, x - s.html->scroll_x, y) != 0xFFFFFF) drawn++;
    g_object_unref(pic);
    EXPECT_EQ(0, drawn);
  }
}

// A shadow box draws inside the box it is given and nowhere else: a box
// of no size draws nothing (GTK would take a size of -1 for the whole
// window), and a box reaching past X's 16-bit coordinates shows its top
// and left edges only, not edges wrapped round into the window.
TEST(ShadowPainting, ABoxDrawsOnlyInsideItself) {
  pagrix_test::Shown s(300, 200, "<body bgcolor=white></body>");
  GtkWidget *area = s.html->work_area;
  int thick = std::max(area->style->xthickness, area->style->ythickness);
  const struct {
    int x, y, width, height;
  } boxes[] = {
      {20, 20, 40, 30},  // an ordinary box, for the measure
      {20, 20, -1, -1},
      {20, 20, -5, 30},
      {20, 20, 40, 0},
      {0, 0, 65536 + 60, 65536 + 60},
      {20, 20, G_MAXINT, G_MAXINT},
      {G_MININT, G_MININT, 40, 40},
  };
  for (const auto &b : boxes) {
    _PagrixClearArea(s.html, 0, 0, 300, 200);
    GdkPixbuf *before = s.picture();
    ASSERT_NE(before, nullptr);
    toolkit_draw_shadows(area, nullptr, nullptr, b.x, b.y, b.width, b.height, 1, 1);
    GdkPixbuf *after = s.picture();
    ASSERT_NE(after, nullptr);
    // Of the box, only the part within the window, with the edges that
    // lie there.
    long long x0 = std::max<long long>(b.x, 0), y0 = std::max<long long>(b.y, 0);
    long long x1 = b.width > 0 ? (long long)b.x + b.width : b.x;
    long long y1 = b.height > 0 ? (long long)b.y + b.height : b.y;
    int outside = 0, inside = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(after); y++)
      for (int x = 0; x < gdk_pixbuf_get_width(after); x++) {
        if (pagrix_test::pixel_at(before, x, y) == pagrix_test::pixel_at(after, x, y)) continue;
        bool in_box = x >= x0 && x < x1 && y >= y0 && y < y1;
        bool on_edge = x < b.x + thick || y < b.y + thick || x >= x1 - thick || y >= y1 - thick;
        (in_box && on_edge ? inside : outside)++;
      }
    EXPECT_EQ(outside, 0) << b.x << "," << b.y << " " << b.width << "x" << b.height;
    if (b.width == 40 && b.height == 30) {
      EXPECT_GT(inside, 0);
    }
    g_object_unref(before);
    g_object_unref(after);
  }
}

// A preformatted word far wider than X's 16-bit coordinates, plain,
// underlined and as a highlighted flat link, and one wider than a word's
// 16-bit width holds, scrolled sideways to places along it: the window
// shows its letters there as it does at its start, and its underline or
// its highlight runs across the window.
TEST(WidePainting, AWordWiderThanXCoordinatesShowsWhereItIsScrolled) {
  enum Across { kNothing, kUnderline, kHighlight };
  const struct {
    const char *what;
    int letters;
    const char *open, *close;
    Across across;
  } cases[] = {{"plain", 4500, "", "", kNothing},
               {"underlined", 4500, "<u>", "</u>", kUnderline},
               {"highlighted link", 4500, "<a href=\"#a\">", "</a>", kHighlight},
               {"wider than a width holds", 15000, "<u>", "</u>", kUnderline}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    pagrix_test::Shown s(300, 200,
                         std::string("<body bgcolor=white><pre>") + c.open +
                             std::string(size_t(c.letters), 'm') + c.close + "</pre>");
    GtkPagrix *h = s.html;
    if (c.across == kHighlight) {
      gtk_pagrix_set_anchor_buttons(h, 0);
      h->anchors[0].owner->anchor_state = 1;
      _PagrixClearArea(h, 0, 0, 300, 200);
    }
    const PagrixLayoutWord *word = nullptr;
    for (PagrixObjectElement *el = h->formatted; el && !word; el = el->next)
      if (el->n_words > 0 && el->words[0].len == c.letters) word = &el->words[0];
    ASSERT_NE(nullptr, word);
    ASSERT_TRUE(word->font && word->font->gdk_font);
    int width = c.letters * gdk_text_width(word->font->gdk_font, "m", 1);
    ASSERT_GT(width, 32768);
    // The dark pixels in the word's rows, and the most pixels not white in
    // one of them.
    auto ink = [&](int *widest) {
      GdkPixbuf *pic = s.picture();
      int n = 0;
      *widest = 0;
      for (int y = std::max(0, word->y - word->height);
           y < std::min(gdk_pixbuf_get_height(pic), word->y + 6); y++) {
        int row = 0;
        for (int x = 0; x < gdk_pixbuf_get_width(pic); x++) {
          guint32 p = pagrix_test::pixel_at(pic, x, y);
          if ((p >> 16) + (p >> 8 & 0xff) + (p & 0xff) < 3 * 100) n++;
          if (p != 0xFFFFFF) row++;
        }
        *widest = std::max(*widest, row);
      }
      g_object_unref(pic);
      return n;
    };
    int widest = 0, start = ink(&widest);
    ASSERT_GT(start, 100);
    if (c.across != kNothing) {
      EXPECT_GE(widest, h->work_width - word->x - 2) << "at the start";
    }
    for (int x : {20000, 33000, width / 2, word->x + width - 400}) {
      _PagrixMoveToPos(h->hsb, h, x);
      pagrix_test::Shown::settle();
      ASSERT_EQ(x, h->scroll_x);
      _PagrixClearArea(h, 0, 0, 300, 200);
      EXPECT_GT(ink(&widest), start / 2) << "at " << x;
      if (c.across != kNothing) {
        EXPECT_GE(widest, h->work_width - 2) << "at " << x;
      }
    }
  }
}

// A bordered table whose one cell has 8000 lines: far taller than an
// element's 16-bit height holds.
std::string tall_table() {
  std::string doc = "<body bgcolor=white><table border=2><tr><td bgcolor=white>";
  for (int i = 0; i < 8000; i++) doc += "x<br>";
  return doc + "</td></tr></table><p>after</body>";
}

// Scrolls the document down to y and paints the window again.
void show_from(pagrix_test::Shown &s, int y) {
  _PagrixMoveToPos(s.html->vsb, s.html, y);
  pagrix_test::Shown::settle();
  ASSERT_EQ(y, s.html->scroll_y);
  _PagrixClearArea(s.html, 0, 0, 300, 200);
}

// That table's cell, scrolled to places down it: its lines show there as
// they do at its top.
TEST(TallPainting, TheTextOfACellTallerThanAHeightHoldsShowsAllTheWayDown) {
  pagrix_test::Shown s(300, 200, tall_table());
  ASSERT_GT(s.html->formatted_height, 2 * 65536);
  int top = ink_of(s, "x");
  ASSERT_GT(top, 20);
  for (int y : {20000, 60000, 70000, 100000, 2 * 65536 + 10, s.html->formatted_height - 400}) {
    show_from(s, y);
    EXPECT_GT(ink_of(s, "x"), top / 2) << "at " << y;
  }
}

// That table, scrolled to places down it: its right border still runs
// down the window there, in the column it takes at the top.
TEST(TallPainting, ATableTallerThanAHeightHoldsKeepsItsBorderAllTheWayDown) {
  pagrix_test::Shown s(300, 200, tall_table());
  ASSERT_GT(s.html->formatted_height, 2 * 65536);
  // The rightmost column of a row that is not white.
  auto rightmost = [&](int row) {
    GdkPixbuf *pic = s.picture();
    int x = gdk_pixbuf_get_width(pic) - 1;
    while (x >= 0 && pagrix_test::pixel_at(pic, x, row) == 0xFFFFFF) x--;
    g_object_unref(pic);
    return x;
  };
  int border = rightmost(100);
  ASSERT_GT(border, 0);
  for (int y : {20000, 60000, 70000, 2 * 65536 - 150, s.html->formatted_height - 400}) {
    show_from(s, y);
    for (int row : {0, 100, 199}) EXPECT_EQ(border, rightmost(row)) << "at " << y << " row " << row;
  }
}
