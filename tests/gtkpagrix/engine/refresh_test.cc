// Repaints of parts of the work area: after a scroll by less than a page,
// which repaints only the strip it uncovered, the work area shows what a
// repaint of the whole of it shows.

#include <gtest/gtest.h>

#include <string>

#include "gtk-pagrix.h"
#include "pagrix-fixture.h"

namespace {

// Paragraphs, each followed by a table with a coloured cell, some of them
// tall: the tables reach into the strips that scrolls uncover.
std::string tables_document(bool form, bool border) {
  std::string doc = form ? "<body><form>" : "<body>";
  for (int i = 0; i < 12; ++i) {
    doc += "<p>Paragraph " + std::to_string(i) + " with words enough to fill two lines of it";
    if (form) doc += " <input type=text value=v" + std::to_string(i) + ">";
    doc += border ? "<table border=1>" : "<table>";
    doc += "<tr><td>cell<td bgcolor=\"#ffcc88\">";
    for (int w = 0; w < (i % 3 == 0 ? 12 : 1); ++w) doc += "word ";
    doc += "</table>";
  }
  return doc + (form ? "</form></body>" : "</body>");
}

TEST(ScrolledStrips, ShowWhatAWholeRepaintShows) {
  for (int kind = 0; kind < 4; ++kind) {
    bool form = kind & 1, border = kind & 2;
    SCOPED_TRACE(std::string(form ? "in a form" : "plain") + (border ? ", bordered" : ""));
    pagrix_test::Shown s(300, 200, tables_document(form, border));
    GtkAdjustment *adj = s.html->vadj;
    ASSERT_GT(adj->upper - adj->page_size, 400);
    // Far down in one step, then up and down again by less than a page.
    for (int value : {420, 380, 300, 181, 120, 60, 0, 90, 170, 260})
      pagrix_test::expect_scroll_shows_whole_repaint(s, value);
  }
}

// Scrolled down a few pixels at a time, the strip at the bottom reaches
// the tops of tables, rules and lines of text whose baselines lie further
// down: they are painted in it as a whole repaint paints them.
TEST(ScrolledStrips, SmallStepsDownShowWhatComesIntoView) {
  pagrix_test::Shown s(300, 200, tables_document(false, true));
  for (int value = 3; value <= 240; value += 3)
    pagrix_test::expect_scroll_shows_whole_repaint(s, value);
}

}  // namespace

namespace {

// A layout keeps the reader's place also inside a paragraph of many lines:
// after a jump to an anchor in its middle, laying the document out again
// at the same width leaves the view where it was, and at another width
// keeps the anchor in view.
TEST(ReadersPlace, ALayoutKeepsTheViewInsideALongParagraph) {
  std::string words;
  for (int i = 0; i < 120; ++i) words += "word" + std::to_string(i) + " ";
  pagrix_test::Shown s(360, 240,
                       "<body><p>" + words + "<a name=\"mid\">mid</a> " + words + "</body>");
  PagrixAnchorScrollToName(s.widget, const_cast<char *>("#mid"));
  ASSERT_EQ(1, s.html->num_named_anchors);
  const int jumped = s.html->scroll_y;
  ASSERT_GT(jumped, 200) << "the anchor lies far down";
  PagrixRedisplay(s.widget);
  EXPECT_EQ(jumped, s.html->scroll_y);
  for (int width : {300, 240, 420}) {
    SCOPED_TRACE(width);
    s.allocate(width, 240);
    const PagrixObjectElement &mid = s.html->named_anchors[0];
    EXPECT_GE(mid.y, s.html->scroll_y) << "not above the top";
    EXPECT_LE(mid.y, s.html->scroll_y + s.html->work_height) << "above the bottom";
  }
}

}  // namespace
