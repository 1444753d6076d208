// Text layout on formatted documents, without a window: line breaking at
// the width, alignment and justification, preformatted lines, words wider
// than the line, images and rules in lines, the anchor store, and table
// column widths and row heights.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include <map>
#include <string>
#include <vector>

#include "debug-file.h"
#include "layout-private.h"
#include "pagrix-fixture.h"
#include "pagrix-format.h"
#include "pagrix-layout.h"

namespace {

using pagrix_test::word_text;

const int kMargin = 20;

// A widget whose work area is work_width wide (the text runs from the
// margin to work_width).
struct Laid {
  pagrix_test::Widget w;
  GtkPagrix *html;
  explicit Laid(int work_width = 620) : html(w.html) {
    html->default_font = _PagrixSelectFontCache(html, TRUE);
    html->work_width = guint16(work_width);
    html->work_height = 400;
  }
  PagrixObjectElement *lay(const std::string &body) {
    PagrixObjectElement *list = w.format("<body>" + body + "</body>");
    _PagrixComputeLayout(html);
    return list;
  }
  // The words of the document in list order.
  std::vector<PagrixLayoutWord *> words() {
    std::vector<PagrixLayoutWord *> out;
    for (PagrixObjectElement *el = html->formatted; el; el = el->next)
      for (int i = 0; i < el->n_words; i++) out.push_back(&el->words[i]);
    return out;
  }
  PagrixLayoutWord *word(const std::string &text) {
    for (PagrixLayoutWord *w : words())
      if (word_text(*w) == text) return w;
    ADD_FAILURE() << "no word " << text;
    static PagrixLayoutWord none;
    return &none;
  }
  // The last image word of the document, or null.
  PagrixLayoutWord *image() {
    PagrixLayoutWord *img = nullptr;
    for (PagrixLayoutWord *w : words())
      if (w->type == PAGRIX_WORD_IMAGE) img = w;
    return img;
  }
  std::vector<PagrixObjectElement *> of_type(int type) {
    return pagrix_test::elements_of(html->formatted, type);
  }
  int right_end(const PagrixLayoutWord *w) { return w->x + w->width; }
};

std::string numbered_words(int n, const char *stem = "word") {
  std::string s;
  for (int i = 0; i < n; i++) s += std::string(stem) + std::to_string(i) + " ";
  return s;
}

// The words of each line, by line number.
std::map<int, std::vector<PagrixLayoutWord *>> lines_of(const std::vector<PagrixLayoutWord *> &ws) {
  std::map<int, std::vector<PagrixLayoutWord *>> lines;
  for (PagrixLayoutWord *w : ws) lines[w->line].push_back(w);
  return lines;
}

TEST(TextLayout, LinesBreakAsLateAsTheWidthAllows) {
  for (int width : {300, 451, 620}) {
    Laid l(width);
    l.lay(numbered_words(60));
    auto ws = l.words();
    int space = ws[0]->font->space_width;
    auto lines = lines_of(ws);
    ASSERT_GT(lines.size(), 2u) << width;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
      auto &line = it->second;
      EXPECT_EQ(kMargin, line.front()->x) << width;
      for (PagrixLayoutWord *w : line) EXPECT_EQ(line.front()->y, w->y);
      EXPECT_LT(l.right_end(line.back()), width);
      auto next = std::next(it);
      if (next == lines.end()) break;
      EXPECT_EQ(it->first + 1, next->first);
      // The next line's first word would have reached the right edge.
      EXPECT_GE(l.right_end(line.back()) + space + next->second.front()->width, width) << width;
      EXPECT_GT(next->second.front()->y, line.front()->y);
    }
  }
}

TEST(TextLayout, AlignmentShiftsEachLine) {
  struct {
    const char *doc;
    int widget_alignment;
    int expected;  // 0 left, 1 centred, 2 right
  } cases[] = {
      {"<div align=left>short text</div>", 2, 0},
      {"<div align=center>short text</div>", 2, 1},
      {"<div align=right>short text</div>", 2, 2},
      {"<center>short text</center>", 2, 1},
      {"short text", 2, 0},
      {"short text", 1, 1},
      {"short text", 0, 2},
      {"<div align=left>short text</div>", 0, 0},
  };
  for (auto &c : cases) {
    Laid l;
    l.html->alignment = guint8(c.widget_alignment);
    l.lay(c.doc);
    PagrixLayoutWord *first = l.word("short"), *last = l.word("text");
    int free_space = (620 - kMargin) - (l.right_end(last) - first->x);
    int expected = kMargin + (c.expected == 0 ? 0 : c.expected == 1 ? free_space / 2 : free_space);
    EXPECT_EQ(expected, first->x) << c.doc << " alignment " << c.widget_alignment;
  }
}

TEST(TextLayout, JustifiedLinesReachTheEdgeButNotTheLastOne) {
  for (int outline : {1, 0}) {
    Laid l(400);
    l.html->enable_outlining = guint8(outline);
    l.lay("<div align=justify>" + numbered_words(40, "w") + "end</div>");
    auto lines = lines_of(l.words());
    ASSERT_GT(lines.size(), 2u);
    int space = l.word("end")->font->space_width;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
      auto &line = it->second;
      bool last = std::next(it) == lines.end();
      if (outline && !last) {
        EXPECT_GT(l.right_end(line.back()), 400 - space) << "line " << it->first;
        EXPECT_LE(l.right_end(line.back()), 400);
      } else {
        // Not stretched: one space between the words.
        for (size_t k = 1; k < line.size(); k++)
          EXPECT_EQ(space, line[k]->x - l.right_end(line[k - 1])) << outline;
      }
    }
  }
}

TEST(TextLayout, JustificationGivesUpAfterItsBound) {
  Laid l(300);
  pagrix_test::DebugFile out;  // after the widget class sets the stream
  l.html->enable_outlining = 1;
  // No word qualifies for more space: each starts with a full stop.
  l.lay("<div align=justify>" + numbered_words(30, ".x") + "</div>");
  EXPECT_NE(std::string::npos,
            out.text().find("Text justification: bailing out after 1500 iterations"));
}

TEST(TextLayout, PreformattedTextKeepsItsLines) {
  Laid l(200);
  std::string longline(120, 'x');
  l.lay("<pre>one two\nthree\n\nfour\n" + longline + "</pre>");
  PagrixLayoutWord *one = l.word("one "), *two = l.word("two"), *three = l.word("three"),
                   *four = l.word("four");
  int lh = one->font->line_height;
  EXPECT_EQ(kMargin, one->x);
  EXPECT_EQ(l.right_end(one), two->x);
  EXPECT_EQ(one->y, two->y);
  EXPECT_EQ(kMargin, three->x);
  EXPECT_EQ(one->y + lh, three->y);
  EXPECT_EQ(three->y + 2 * lh, four->y);
  // A line wider than the work area is not wrapped.
  PagrixLayoutWord *wide = l.word(longline);
  EXPECT_EQ(kMargin, wide->x);
  EXPECT_GT(l.right_end(wide), 200);
  EXPECT_GE(l.html->formatted_width, l.right_end(wide));
}

// Every line feed of a preformatted text moves the next line down, also
// past the count one word can carry.
TEST(TextLayout, EveryPreformattedLineFeedCounts) {
  for (int feeds : {255, 256, 300, 600}) {
    Laid l;
    l.lay("<pre>a" + std::string(size_t(feeds), '\n') + "b</pre>");
    PagrixLayoutWord *a = l.word("a"), *b = l.word("b");
    EXPECT_EQ(a->y + feeds * a->font->line_height, b->y) << feeds;
  }
}

// An image in a preformatted line holds its text on its bottom and
// what follows below it, whether or not a line feed ends the line.
TEST(TextLayout, APreformattedLineWithAnImageEndsBelowIt) {
  for (const char *end : {"\n", ""}) {
    Laid l;
    l.lay(std::string("<pre>aa <img src=none.gif width=40 height=50 alt=\"\"> bb") + end +
          "</pre>after");
    PagrixLayoutWord *img = l.image(), *bb = l.word("bb"), *after = l.word("after");
    ASSERT_NE(nullptr, img);
    EXPECT_EQ(img->y + img->height, bb->y) << (*end ? "ended" : "last line");
    EXPECT_GE(after->y - after->font->gdk_font->ascent, img->y + img->height)
        << (*end ? "ended" : "last line");
  }
}

TEST(TextLayout, AWordWiderThanTheLineStandsAlone) {
  std::string wide = "averyveryveryverylongwordthatoverflows";
  Laid l(150);
  l.lay("aa " + wide + " bb");
  PagrixLayoutWord *aa = l.word("aa"), *w = l.word(wide), *bb = l.word("bb");
  EXPECT_EQ(kMargin, w->x);
  EXPECT_GT(l.right_end(w), 150);
  EXPECT_EQ(aa->line + 1, w->line);
  EXPECT_EQ(w->line + 1, bb->line);
  // As the first word of a run it causes no line feed before it.
  Laid first(150);
  first.lay(wide + " bb");
  EXPECT_EQ(kMargin, first.word(wide)->x);
  EXPECT_EQ(kMargin + first.html->default_font->gdk_font->ascent, first.word(wide)->y);
}

TEST(TextLayout, GluedWordsNeverBreakApart) {
  for (int width = 100; width < 400; width += 7) {
    Laid l(width);
    l.lay("aaaa bbbb<b>cccc</b> dddd eeee bbbb<i>ffff</i>");
    PagrixLayoutWord *b = l.word("bbbb"), *c = l.word("cccc");
    EXPECT_EQ(b->line, c->line) << width;
    EXPECT_EQ(l.right_end(b), c->x) << width;
  }
}

TEST(TextLayout, ABreakStartsTheNextLine) {
  Laid l;
  l.lay("one<br>two");
  PagrixLayoutWord *one = l.word("one"), *two = l.word("two");
  EXPECT_EQ(kMargin, two->x);
  EXPECT_EQ(one->line + 1, two->line);
  EXPECT_EQ(one->y + one->height, two->y);
}

TEST(TextLayout, AnImageSitsOnTheBaselineOfItsLine) {
  Laid l;
  l.lay("text <img src=none.gif width=50 height=40 alt=\"\"> more");
  PagrixLayoutWord *text = l.word("text"), *more = l.word("more"), *img = nullptr;
  for (PagrixLayoutWord *w : l.words())
    if (w->type == PAGRIX_WORD_IMAGE) img = w;
  ASSERT_NE(nullptr, img);
  EXPECT_EQ(50, img->width);
  EXPECT_EQ(l.right_end(text) + text->font->space_width, img->x);
  // Bottom alignment: the text's baseline is the image's bottom.
  EXPECT_EQ(img->y + 40, text->y);
  EXPECT_EQ(text->y, more->y);
  EXPECT_EQ(img, text->base);
}

// Whatever its vertical alignment, an image ends its line below itself:
// the line after a break starts under the image, not over the line.
TEST(TextLayout, TheLineAfterAnImageStartsBelowIt) {
  for (const char *align : {"middle", "top", "bottom", "baseline"}) {
    // After a break, or wrapped: the last word is wider than the line.
    for (const char *end : {" bbb<br>", "<br>", " bbb "}) {
      const std::string last(80, 'c');
      Laid l;
      l.lay(std::string("aaa <img src=none.gif width=30 height=60 align=") + align + " alt=\"\">" +
            end + last);
      PagrixLayoutWord *img = l.image(), *aaa = l.word("aaa"), *ccc = l.word(last);
      ASSERT_NE(nullptr, img) << align;
      EXPECT_EQ(aaa->line + 1, ccc->line) << align << end;
      EXPECT_GE(ccc->y - ccc->font->gdk_font->ascent, img->y + img->height) << align << end;
      EXPECT_GT(ccc->y, aaa->y) << align << end;
    }
  }
}

// An image that does not fit on the line after the text before it starts
// the next line right below that text, where it would stand after a break:
// the line feed does not first move down by the image's own height.
TEST(TextLayout, AnImageThatWrapsStandsWhereABreakWouldPutIt) {
  const std::string long_text(55, 'x');
  for (const char *align : {"bottom", "middle", "top"})
    for (const std::string &lead : {std::string("x"), long_text})
      for (const char *width : {"100", "1000"}) {
        if (lead == "x" && std::string(width) == "100") continue;  // it fits
        SCOPED_TRACE(std::string(align) + " " + width + " after " + lead);
        const std::string img = std::string("<img src=none.gif width=") + width +
                                " height=2000 alt=\"\" align=" + align + ">";
        Laid wrapped, broken;
        wrapped.lay(lead + " " + img + " y");
        broken.lay(lead + "<br>" + img + " y");
        PagrixLayoutWord *image = wrapped.image(), *text = wrapped.word(lead);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(text->line + 1, image->line);
        EXPECT_EQ(broken.image()->y, image->y);
        EXPECT_LT(image->y, text->y + text->font->line_height);
        EXPECT_EQ(broken.word("y")->y, wrapped.word("y")->y);
      }
}

// A negative space or border round an image is none, as the image shows
// it: its word keeps the picture's size, and neither the word after it
// nor the line below it lies over the picture.
TEST(TextLayout, NegativeSpacesAndBordersOfAnImageAreNone) {
  for (const char *name : {"hspace", "vspace", "border"})
    for (const char *value : {"-10", "-2147483648", "-99999999999"}) {
      SCOPED_TRACE(std::string(name) + "=" + value);
      auto lay = [name](Laid &l, const char *v) {
        l.lay(std::string("a <img src=none.gif width=50 height=40 alt=\"\" ") + name + "=" + v +
              "> b<br>c");
      };
      Laid negative, none;
      lay(negative, value);
      lay(none, "0");
      PagrixLayoutWord *img = negative.image();
      ASSERT_NE(nullptr, img);
      EXPECT_EQ(50, img->width);
      EXPECT_EQ(40, img->height);
      EXPECT_GE(negative.word("b")->x, img->x + 50);
      PagrixLayoutWord *c = negative.word("c");
      EXPECT_GE(c->y - c->font->gdk_font->ascent, img->y + 40);
      for (const char *text : {"a", "b", "c"}) {
        EXPECT_EQ(none.word(text)->x, negative.word(text)->x) << text;
        EXPECT_EQ(none.word(text)->y, negative.word(text)->y) << text;
      }
    }
}

// The lines beside a floating image start at its side until their
// heights add up to the image's; the image is no part of their height.
TEST(TextLayout, LinesFlowBesideAFloatingImage) {
  for (const char *align : {"left", "right"}) {
    Laid l(320);
    l.lay(std::string("<img src=none.gif width=100 height=60 align=") + align + " alt=\"\">" +
          numbered_words(40));
    PagrixLayoutWord *img = nullptr;
    std::vector<PagrixLayoutWord *> text;
    for (PagrixLayoutWord *w : l.words()) {
      if (w->type == PAGRIX_WORD_IMAGE)
        img = w;
      else
        text.push_back(w);
    }
    ASSERT_NE(nullptr, img) << align;
    const bool left = align[0] == 'l';
    EXPECT_EQ(left ? kMargin : 320 - 100, img->x) << align;
    const int space = text[0]->font->space_width, bottom = img->y + img->height;
    int beside = 0, line_height = text[0]->height;
    auto lines = lines_of(text);
    for (auto &line : lines) {
      const std::vector<PagrixLayoutWord *> &ws = line.second;
      const int top = ws[0]->y - ws[0]->font->gdk_font->ascent;
      if (top < bottom) {
        beside++;
        EXPECT_EQ(left ? img->x + img->width + space : kMargin, ws[0]->x) << align << line.first;
        if (!left) {
          EXPECT_LE(l.right_end(ws.back()), img->x) << align << line.first;
        }
      } else {
        EXPECT_EQ(kMargin, ws[0]->x) << align << line.first;
      }
    }
    // 60 pixels of image beside lines of 22.
    EXPECT_EQ(3, beside) << align;
    EXPECT_EQ(line_height, lines[1][0]->y - lines[0][0]->y) << align;
  }
}

// A floating image placed on a line that a taller word pushes down moves
// down with it, off the line above.
TEST(TextLayout, AFloatingImageFollowsItsLineDown) {
  for (const char *align : {"left", "right"}) {
    Laid l(300);
    // The feed comes before a tiny word glued to a tall one.
    const std::string big = "BBBBBBBBBBBB";
    l.lay(std::string("aaaa <img src=none.gif width=10 height=70 align=") + align +
          " alt=\"\"> <font size=1>tt</font><font size=7>" + big + "</font> cc");
    PagrixLayoutWord *img = l.image(), *aaaa = l.word("aaaa"), *tall = l.word(big);
    ASSERT_NE(nullptr, img) << align;
    ASSERT_EQ(aaaa->line + 1, tall->line) << align;
    EXPECT_EQ(tall->line, img->line) << align;
    EXPECT_EQ(tall->y, img->y + img->font->gdk_font->ascent) << align;
    EXPECT_GE(img->y, aaaa->y + aaaa->font->gdk_font->descent) << align;
  }
}

// A floating image met on the last line of its paragraph finds no line
// feed to be placed on: it stands in the line, a space after the text.
TEST(TextLayout, AFloatingImageOnTheLastLineStandsInIt) {
  Laid l;
  l.lay("aa <img src=none.gif width=50 height=40 align=left alt=\"\"> bb");
  PagrixLayoutWord *img = nullptr, *bb = l.word("bb");
  for (PagrixLayoutWord *w : l.words())
    if (w->type == PAGRIX_WORD_IMAGE) img = w;
  ASSERT_NE(nullptr, img);
  EXPECT_EQ(bb->line, img->line);
  EXPECT_EQ(l.right_end(bb) + bb->font->space_width, img->x);
}

// There it is a word of that line: aligned with it, and the line is as
// high as the image, so what follows starts below it.
TEST(TextLayout, AFloatingImageInTheLastLineIsAlignedAndHeldByIt) {
  for (const char *align : {"left", "center", "right"}) {
    Laid l;
    l.lay(std::string("<div align=") + align +
          ">aa <img src=none.gif width=50 height=40 align=left alt=\"\"> bb</div>after");
    PagrixLayoutWord *img = l.image(), *aa = l.word("aa"), *bb = l.word("bb");
    ASSERT_NE(nullptr, img) << align;
    EXPECT_EQ(l.right_end(bb) + bb->font->space_width, img->x) << align;
    const int left_free = aa->x - kMargin, right_free = 620 - l.right_end(img);
    switch (align[0]) {
      case 'l': EXPECT_EQ(0, left_free); break;
      case 'c': EXPECT_NEAR(left_free, right_free, 1); break;
      default: EXPECT_EQ(0, right_free); break;
    }
    PagrixLayoutWord *after = l.word("after");
    EXPECT_GE(after->y - after->font->gdk_font->ascent, img->y + img->height) << align;
  }
}

// With no room left in that line it goes below it instead, inside the
// right edge and clear of the text.
TEST(TextLayout, AFloatingImageWithNoRoomInTheLastLineGoesBelowIt) {
  for (const char *align : {"left", "right"}) {
    Laid l(300);
    const std::string wide(25, 'z');
    l.lay(std::string("aaaa <img src=none.gif width=60 height=40 align=") + align + " alt=\"\"> " +
          wide + "<p>after");
    PagrixLayoutWord *img = l.image(), *z = l.word(wide), *after = l.word("after");
    ASSERT_NE(nullptr, img) << align;
    ASSERT_EQ(l.word("aaaa")->line, z->line) << align;
    EXPECT_LE(l.right_end(img), 300) << align;
    EXPECT_GE(img->x, kMargin) << align;
    EXPECT_GE(img->y, z->y + z->font->gdk_font->descent) << align;
    EXPECT_GE(after->y - after->font->gdk_font->ascent, img->y + img->height) << align;
  }
}

TEST(TextLayout, RulesTakeTheirWidthFromTheAvailableWidth) {
  struct {
    const char *doc;
    int x, width;
  } cases[] = {
      {"<hr width=50%>", kMargin, 300},
      // Percentages above 100 as they are, up to the widest an element is.
      {"<hr width=1000%>", kMargin, 6000},
      {"<hr width=2147483647%>", kMargin, 65535},
      {"<hr width=1000>", kMargin, 600},
      {"<hr>", kMargin, 600},
      {"<hr width=200 align=center>", kMargin + (600 - 200 - kMargin) / 2, 200},
      {"<hr width=200 align=right>", kMargin + 600 - 200, 200},
      // An explicit width placed in the middle or on the right ignores the
      // indent of the list around it.
      {"<ul><li>x<hr width=200 align=right></ul>", kMargin + 600 - 200, 200},
  };
  for (auto &c : cases) {
    Laid l(620);  // 600 pixels from the margin to the right edge
    l.lay(c.doc);
    auto rules = l.of_type(PAGRIX_OBJ_HRULE);
    ASSERT_EQ(1u, rules.size()) << c.doc;
    EXPECT_EQ(c.x, rules[0]->x) << c.doc;
    EXPECT_EQ(c.width, rules[0]->width) << c.doc;
  }
  Laid indented;
  indented.lay("<ul><li>x<hr></ul>");
  PagrixObjectElement *rule = indented.of_type(PAGRIX_OBJ_HRULE)[0];
  EXPECT_EQ(kMargin + rule->indent, rule->x);
  EXPECT_GT(rule->indent, 0);
}

// A centred or right-aligned rule never starts to the left of its room:
// one wider than the room starts at the room's left margin and runs out
// on the right as a wide word does, and one in a table's cell stays in
// its cell, clear of the cell beside it.
TEST(TextLayout, ARuleNeverStartsLeftOfItsRoom) {
  for (const char *align : {"center", "right"})
    for (const char *width : {"50%", "100%", "150%", "2147483647%", "600"}) {
      SCOPED_TRACE(std::string(align) + " " + width);
      const std::string rule = std::string("<hr width=") + width + " align=" + align + ">";
      Laid page(620);
      page.lay(rule);
      PagrixObjectElement *hr = page.of_type(PAGRIX_OBJ_HRULE)[0];
      EXPECT_GE(hr->x, kMargin);
      EXPECT_LE(hr->x, 620);
      Laid cell(620);
      cell.lay("<table><tr><td>left</td><td width=200>" + rule + "</td></tr></table>");
      PagrixObjectElement *td = cell.of_type(PAGRIX_OBJ_TABLE_FRAME).back();
      hr = cell.of_type(PAGRIX_OBJ_HRULE)[0];
      EXPECT_GE(hr->x, td->x);
      EXPECT_GE(hr->x, cell.right_end(cell.word("left")));
    }
}

TEST(TextLayout, RightToLeftLaysOutTheLastRunWhole) {
  Laid l;
  l.html->string_direction = 0;
  // (The parser turns each text around: these read the same both ways.)
  l.lay("aaa <b>bob</b> ccc");
  PagrixLayoutWord *one = l.word("aaa"), *two = l.word("bob"), *three = l.word("ccc");
  EXPECT_EQ(kMargin, three->x);
  EXPECT_LT(three->x, two->x);
  EXPECT_LT(two->x, one->x);
}

// A line that ends with an image leaves y below it, and only the block
// that follows takes one line less of space; the text after it is spaced
// as after any other line, so that "y" stands as far below "x" as it
// does after a line of plain text.
TEST(TextLayout, OnlyTheBlockAfterAnImageLineTakesLessSpace) {
  const char *const tails[] = {
      "<hr><ul><li>x<li>y</ul>",
      "<hr><dl><dt>x<dt>y</dl>",
      "<hr><div>x</div>y",
  };
  for (const char *tail : tails) {
    SCOPED_TRACE(tail);
    Laid plain;
    plain.lay(std::string("a b") + tail);
    Laid image;
    image.lay(std::string("a <img src=none.gif width=40 height=40 alt=\"\">") + tail);
    int gap = plain.word("y")->y - plain.word("x")->y;
    EXPECT_GT(gap, 0);
    EXPECT_EQ(gap, image.word("y")->y - image.word("x")->y);
  }
}

// A run whose last line holds an image ends below that line, so the next
// run starts a line of its own: it is not aligned on the image of the
// line before it and stands above what follows it.
TEST(TextLayout, TheRunAfterAnImageLineStartsALineOfItsOwn) {
  const char *const heads[] = {
      "a<br>b ",
      "words enough to fill the first line b ",
  };
  for (const char *head : heads) {
    SCOPED_TRACE(head);
    Laid l(200);
    l.lay(std::string(head) + "<img src=none.gif width=40 height=40 alt=\"\"><div>cc</div>next");
    PagrixLayoutWord *b = l.word("b"), *cc = l.word("cc"), *next = l.word("next");
    ASSERT_GT(b->line, 0);
    EXPECT_GT(cc->line, b->line);
    EXPECT_EQ(cc, cc->base);
    EXPECT_GT(cc->y, l.image()->y + l.image()->height);
    EXPECT_LT(cc->y, next->y);
    EXPECT_EQ(cc->y, cc->owner->y);
  }
}

// Layout only places words: it leaves every word's font as the formatter
// made it, so laying the same list out again puts every word where the
// first layout did. A line held by an image or a form control among
// larger text is where a layout could leave a font of its own behind.
TEST(TextLayout, LayingOutAgainMovesNothing) {
  const char *const docs[] = {
      "<font size=7>Big</font> <img src=none.gif width=30 height=80 alt=\"\"> small words that "
      "wrap onto a second line and more",
      "<form action=x><font size=7>Big</font> <textarea name=t rows=4 cols=4></textarea> small "
      "words that wrap onto a second line</form>",
      "<table><tr><td><font size=7>Big</font> <img src=none.gif width=30 height=80 alt=\"\"> "
      "words in the cell<td>beside</table>",
  };
  struct Place {
    int x, y, line;
    PagrixFont *font;
  };
  for (const char *doc : docs) {
    SCOPED_TRACE(doc);
    Laid l(200);
    l.w.format(std::string("<body>") + doc + "</body>");
    std::vector<PagrixFont *> made;
    for (PagrixLayoutWord *w : l.words()) made.push_back(w->font);
    std::vector<std::vector<Place>> layouts;
    for (int round = 0; round < 2; round++) {
      _PagrixComputeLayout(l.html);
      layouts.emplace_back();
      for (PagrixLayoutWord *w : l.words())
        layouts.back().push_back({w->x, w->y, w->line, w->font});
    }
    ASSERT_EQ(made.size(), layouts[1].size());
    for (size_t i = 0; i < made.size(); i++) {
      EXPECT_EQ(made[i], layouts[0][i].font) << "word " << i;
      EXPECT_EQ(layouts[0][i].x, layouts[1][i].x) << "word " << i;
      EXPECT_EQ(layouts[0][i].y, layouts[1][i].y) << "word " << i;
      EXPECT_EQ(layouts[0][i].line, layouts[1][i].line) << "word " << i;
    }
  }
}

TEST(TextLayout, AnchorWordsReachTheNextWordOfTheirLine) {
  Laid l;
  l.lay("before <a href=\"#x\">one two three</a> after");
  ASSERT_EQ(3, l.html->num_anchors);
  const PagrixLayoutWord *store = l.html->anchors;
  PagrixLayoutWord *one = l.word("one"), *two = l.word("two"), *three = l.word("three");
  EXPECT_EQ(one->x, store[0].x);
  EXPECT_EQ(two->x + 2 - one->x, store[0].width);
  EXPECT_EQ(three->x + 2 - two->x, store[1].width);
  EXPECT_EQ(three->width, store[2].width);
  // The store holds the words' top edges.
  EXPECT_EQ(one->y - one->font->gdk_font->ascent, store[0].y);
}

TEST(TextLayout, DocumentSizeAndLines) {
  Laid l;
  l.lay("one<p>two<p>three");
  PagrixFont *f = l.html->default_font;
  PagrixObjectElement *last = l.html->formatted;
  while (last->next) last = last->next;
  EXPECT_EQ(last->y + 20 + f->gdk_font->descent, l.html->formatted_height);
  EXPECT_GT(last->y, l.word("three")->y);
  EXPECT_GE(l.html->nlines, 3);
  EXPECT_EQ(l.html->formatted, l.html->paint_start);
  // A document without elements keeps what it had.
  PagrixObjectElement *list = l.html->formatted;
  l.html->formatted = nullptr;
  int height = l.html->formatted_height;
  _PagrixComputeLayout(l.html);
  EXPECT_EQ(height, l.html->formatted_height);
  EXPECT_EQ(nullptr, l.html->paint_start);
  l.html->formatted = list;
}

/* --------------------------------------------------------------- tables */

struct Table {
  Laid l;
  PagrixTable *t = nullptr;
  explicit Table(const std::string &doc, int work_width = 620) : l(work_width) {
    l.lay(doc);
    auto tables = l.of_type(PAGRIX_OBJ_TABLE);
    if (!tables.empty())
      t = tables[0]->table->children ? &tables[0]->table->children[0] : tables[0]->table;
  }
  PagrixObjectElement *element() { return t->owner; }
  PagrixObjectElement *cell(int row, int col) { return t->rows[row].cells[col].owner; }
  int text_width(const char *text) {
    PagrixLayoutWord *w = l.word(text);
    return w->width + pagrix_layout::max_lbearing(w->font);
  }
};

TEST(TableLayout, ATableThatFitsIsAsWideAsItsContent) {
  Table tb(
      "<table align=left cellspacing=2 cellpadding=3><tr><td>aa</td><td>bbbbbb</td></tr>"
      "</table>");
  ASSERT_NE(nullptr, tb.t);
  const int t = 2 + 2 * 3;
  EXPECT_EQ(t + tb.text_width("aa"), tb.cell(0, 0)->width);
  EXPECT_EQ(t + tb.text_width("bbbbbb"), tb.cell(0, 1)->width);
  EXPECT_EQ(tb.cell(0, 0)->width + tb.cell(0, 1)->width, tb.element()->width);
  EXPECT_EQ(kMargin, tb.element()->x);
  // The second cell starts where the first one ends.
  EXPECT_EQ(tb.cell(0, 0)->x + tb.cell(0, 0)->width, tb.cell(0, 1)->x);
  // Contents start at the cell's padding.
  EXPECT_EQ(tb.cell(0, 0)->x + 2 + 3, tb.l.word("aa")->x);
}

TEST(TableLayout, WithoutAlignmentATableIsCentred) {
  Table tb("<table><tr><td>aa</td></tr></table>");
  int twidth = 600 - kMargin;  // the available width less the table's x
  EXPECT_EQ(kMargin + (twidth - tb.element()->width) / 2, tb.element()->x);
}

TEST(TableLayout, AFullWidthTableStretchesColumnsInProportion) {
  Table tb("<table width=100% cellspacing=0><tr><td>aa</td><td>bbbbbbbb</td></tr></table>");
  int w0 = tb.cell(0, 0)->width, w1 = tb.cell(0, 1)->width;
  double expected = double(tb.text_width("aa")) / tb.text_width("bbbbbbbb");
  EXPECT_NEAR(expected, double(w0) / w1, 0.02);
  EXPECT_NEAR(600, w0 + w1, 2);
}

TEST(TableLayout, FixedAndPercentageCellWidths) {
  Table fixed("<table align=left cellpadding=4><tr><td width=120>a</td><td>b</td></tr></table>");
  EXPECT_EQ(2 + 120, fixed.cell(0, 0)->width);
  Table percent(
      "<table width=400 align=left cellspacing=0><tr><td width=25%>a</td><td>b</td></tr></table>");
  // A quarter of 400, and the columns then fill the table in proportion
  // to their widest content.
  int b = percent.text_width("b");
  EXPECT_EQ(int(100.0 / (100 + b) * 400), percent.cell(0, 0)->width);
  EXPECT_EQ(int(double(b) / (100 + b) * 400), percent.cell(0, 1)->width);
}

TEST(TableLayout, ACaptionSpansAllColumns) {
  Table tb(
      "<table align=left><caption>cap</caption><tr><td>a</td><td>b</td><td>c</td></tr>"
      "</table>");
  ASSERT_NE(nullptr, tb.t->caption);
  int all = 0;
  for (int c = 0; c < 3; c++) all += tb.cell(1, c)->width;
  EXPECT_EQ(all, tb.t->caption->cells[0].owner->width);
}

TEST(TableLayout, AColumnSpanOfZeroSpansAllColumns) {
  struct {
    const char *colspan;
    int columns;  // that the first cell spans, of three
  } cases[] = {{"0", 3}, {"2", 2}, {"x", 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.colspan);
    Table tb(std::string("<table align=left><tr><td colspan=") + c.colspan +
             ">wide</td></tr><tr><td>a</td><td>b</td><td>c</td></tr></table>");
    ASSERT_EQ(3, tb.t->ncols);
    int spanned = 0;
    for (int col = 0; col < c.columns; col++) spanned += tb.cell(1, col)->width;
    EXPECT_EQ(spanned, tb.cell(0, 0)->width);
  }
}

// A cell that finds no free slot in its row, because a cell above
// reaches down into it, widens the table by a column instead of being
// left out of it.
TEST(TableLayout, ACellWithoutASlotWidensTheTable) {
  Table tb(
      "<table border=1><tr><td>a<td rowspan=2>b<tr><td>c<td>d<td>last</table>"
      "<table border=1><tr><td rowspan=2>e<td>f<tr><td>g<td>h<td>end</table>");
  for (const char *row : {"d", "h"}) {
    SCOPED_TRACE(row);
    PagrixLayoutWord *before = tb.l.word(row);
    PagrixLayoutWord *last = tb.l.word(std::string(row) == "d" ? "last" : "end");
    PagrixObjectElement *table = before->owner;
    while (table && table->object_type != PAGRIX_OBJ_TABLE) table = table->prev;
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(before->line, last->line);
    EXPECT_EQ(before->y, last->y);
    EXPECT_GT(last->x, before->x + before->width);
    EXPECT_LE(last->x + last->width, table->x + table->width);
  }
}

TEST(TableLayout, ATallCellSpanningRowsSharesItsHeightOut) {
  struct {
    const char *cell;
    int lines;
  } cases[] = {
      // Measured again in its column (the width of "aaa"): five lines.
      {"aaa bbb<br>c<br>d<br>e", 5},
      // Lines that cannot be narrowed: the cell counts for its column at
      // once, and is not measured again.
      {"c<br>c<br>c<br>c", 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cell);
    Table tb(std::string("<table><tr><td rowspan=2>") + c.cell +
             "</td><td>x</td></tr><tr><td>y</td></tr></table>");
    int h = tb.l.word("x")->height;
    // The cell's lines against two rows of one line.
    EXPECT_EQ(h + (c.lines * h - 2 * h) / 2, tb.t->rows[0].owner->height);
    EXPECT_EQ(h + (c.lines * h - 2 * h) / 2, tb.t->rows[1].owner->height);
    if (c.lines == 5) {
      EXPECT_EQ(tb.l.word("aaa")->line + 1, tb.l.word("bbb")->line);
    }
  }
}

TEST(TableLayout, RowsHoldTheirCellsPadding) {
  // A cell's box is its row's height and its row padding above and below
  // it; the next row, and what follows the table, start below the box.
  const struct { int cellpadding, rowpadding; } cases[] = {{0, 12}, {3, 12}, {12, 0}, {4, 4}};
  for (const auto &c : cases) {
    std::string attrs = "cellspacing=0 rowspacing=0 cellpadding=" + std::to_string(c.cellpadding) +
                        " rowpadding=" + std::to_string(c.rowpadding);
    SCOPED_TRACE(attrs);
    Table tb("<table " + attrs + "><tr><td>one</td></tr><tr><td>two</td></tr></table>after");
    ASSERT_NE(nullptr, tb.t);
    PagrixObjectElement *first = tb.cell(0, 0), *second = tb.cell(1, 0);
    EXPECT_GE(second->y, first->y + first->height);
    PagrixLayoutWord *after = tb.l.word("after");
    // Elements stand on the baseline grid of the lines: the text after the
    // table has its baseline at the table's end.
    EXPECT_GE(after->y, second->y + second->height);
    // The cell padding keeps the rows apart as before.
    EXPECT_GE(second->y - first->y, tb.t->rows[0].owner->height + 2 * c.cellpadding);
  }
}

// A table is on the line it starts on, like every element: the line its
// first cell's words begin on, in the document and inside a cell.
TEST(TableLayout, ATableTakesTheLineItStartsOn) {
  const char *const docs[] = {
      "<p>one<p>two<p>three<table><tr><td>first<td>x</table>",
      "<table><tr><td>a<p>b<p>c<table><tr><td>first</table></table>",
  };
  for (const char *doc : docs) {
    SCOPED_TRACE(doc);
    Laid l;
    l.lay(doc);
    auto tables = l.of_type(PAGRIX_OBJ_TABLE);
    ASSERT_FALSE(tables.empty());
    PagrixObjectElement *table = tables.back();
    EXPECT_GT(l.word("first")->line, 0);
    EXPECT_EQ(l.word("first")->line, table->line);
  }
}

// Indented contents are measured with their indent: a list, a quotation,
// a definition or a table in a list inside a cell stays inside its
// column, clear of the cell beside it; a table in a list takes the room
// beside the indent.
TEST(TableLayout, IndentedContentStaysInsideItsCell) {
  struct {
    const char *cell;
    const char *words[2];
  } cases[] = {
      {"<ul><li>item<li>two</ul>", {"item", "two"}},
      {"<blockquote>quoted</blockquote>", {"quoted", "quoted"}},
      {"<dl><dt>term<dd>defined</dl>", {"term", "defined"}},
      {"<ul><li><table border=1><tr><td>inner words</table></ul>", {"inner", "words"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cell);
    Table tb(std::string("<table border=1><tr><td>") + c.cell + "<td>next</table>");
    PagrixObjectElement *cell = tb.cell(0, 0);
    for (const char *text : c.words) {
      PagrixLayoutWord *w = tb.l.word(text);
      EXPECT_GT(w->x, cell->x) << text;
      EXPECT_LE(w->x + w->width, cell->x + cell->width) << text;
      EXPECT_LT(w->x + w->width, tb.l.word("next")->x) << text;
    }
  }
  // Outside a table too: a full-width table in a list fits between the
  // list's indent and the right edge.
  Table wide("<ul><li><table width=100%><tr><td>wide</table></ul>");
  EXPECT_GT(wide.element()->x, kMargin);
  EXPECT_LE(wide.element()->x + wide.element()->width, 620);
}

TEST(TableLayout, ANestedTableLiesInsideItsCell) {
  Table tb(
      "<table border=1><tr><td>x<table border=1><tr><td>inner words</td></tr></table></td>"
      "<td>y</td></tr></table>");
  auto tables = tb.l.of_type(PAGRIX_OBJ_TABLE);
  ASSERT_EQ(2u, tables.size());
  PagrixObjectElement *outer = tb.cell(0, 0), *inner = tables[1];
  EXPECT_GE(inner->x, outer->x);
  EXPECT_LT(inner->x, tb.cell(0, 1)->x);
  // Below the text before it, not over it.
  EXPECT_GT(inner->y, tb.l.word("x")->y);
  EXPECT_GT(tb.l.word("inner")->x, inner->x);
}

// A cell is never narrower than its widest word, whichever of its text
// runs holds that word: squeezed, the next column starts after it.
TEST(TableLayout, ACellIsAsWideAsTheWidestWordOfAnyRun) {
  const std::string wide = "bbbbbbbbbbbbbbbbbbbb";
  for (const char *cell :
       {"<td>", "<td>a<br>", "<td>a<p>", "<td>a<ul><li>x</ul>", "<td width=30>a<p>"}) {
    Table tb(std::string("<table border=1><tr>") + cell + wide + "</td><td>" +
                 numbered_words(40, "c") + "</td></tr></table>",
             300);
    ASSERT_NE(nullptr, tb.t) << cell;
    PagrixLayoutWord *w = tb.l.word(wide);
    EXPECT_GE(tb.cell(0, 1)->x, w->x + w->width) << cell;
    EXPECT_GE(tb.l.word("c0")->x, w->x + w->width) << cell;
  }
}

// Nor narrower than a floating image in it with a word beside it:
// squeezed, neither the image nor that word reaches into the next cell.
TEST(TableLayout, ACellHoldsItsFloatingImageAndTheWordsBesideIt) {
  for (const char *align : {"left", "right"}) {
    Table tb(std::string("<table border=1><tr><td><img src=none.gif width=100 height=30 align=") +
                 align + " alt=\"\"> aaa bbb</td><td>" + numbered_words(40, "c") +
                 "</td></tr></table>",
             300);
    ASSERT_NE(nullptr, tb.t) << align;
    PagrixLayoutWord *img = tb.l.image();
    ASSERT_NE(nullptr, img) << align;
    const int next = tb.cell(0, 1)->x;
    EXPECT_GE(next, tb.l.right_end(img)) << align;
    for (const char *text : {"aaa", "bbb"}) {
      PagrixLayoutWord *w = tb.l.word(text);
      EXPECT_GE(next, tb.l.right_end(w)) << align << " " << text;
      // Beside the image or below it, never over it.
      bool beside = w->y - w->font->gdk_font->ascent < img->y + img->height;
      if (beside) {
        EXPECT_TRUE(w->x >= tb.l.right_end(img) || tb.l.right_end(w) <= img->x)
            << align << " " << text;
      }
    }
  }
}

// Every resize lays the document out again: a long table, or one with
// many wide spans, takes time by its cells and columns, not by their
// product. A bound far above either, and far below their product.
TEST(TableLayout, LayoutTimeGrowsWithTheCellsNotTheirSquare) {
  std::string rows, spans;
  for (int i = 0; i < 20000; i++) rows += "<tr><td>a</td><td>b</td><td>c</td></tr>";
  for (int i = 0; i < 1000; i++) spans += "<td colspan=1000>aa bbbb</td>";
  struct {
    const char *what;
    std::string body;
    int ncols;
  } cases[] = {{"20000 rows", "<table>" + rows + "</table>", 3},
               {"1000 spans of 1000", "<table><tr>" + spans + "<tr><td>x</table>", 1000000}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Table tb(c.body);
    ASSERT_EQ(c.ncols, tb.t->ncols);
    gint64 start = g_get_monotonic_time();
    _PagrixComputeLayout(tb.l.html);
    EXPECT_LT(g_get_monotonic_time() - start, 500000);
  }
}

// The most memory the process has held, in kilobytes.
long peak_kilobytes() {
  struct rusage use;
  getrusage(RUSAGE_SELF, &use);
  return use.ru_maxrss;
}

// A short document whose tables the layout would hold in a grid far
// larger than the document: laying it out raises the process's peak by
// little more than the document itself.
TEST(TableLayout, ASmallDocumentMakesASmallGrid) {
  std::string spans, wide, down, empty;
  for (int i = 0; i < 5000; i++) spans += "<td colspan=1000>a</td>";
  for (int i = 0; i < 4000; i++) wide += "<td>a</td>";
  for (int i = 0; i < 4000; i++) down += "<tr><td>b</td></tr>";
  for (int i = 0; i < 8000; i++) empty += "<tr></tr>";
  struct {
    const char *what;
    std::string body;
    const char *last;
  } cases[] = {
      {"5000 spans of 1000", "<table><tr>" + spans + "<td>z</td><tr><td>x</table>", "z"},
      {"a row of 4000 cells over 4000 rows of one",
       "<table><tr>" + wide + "<td>z</td></tr>" + down + "</table>", "z"},
      {"a row of 4000 cells over 8000 empty rows",
       "<table><tr>" + wide + "<td>z</td></tr>" + empty + "</table>", "z"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const long before = peak_kilobytes();
    Table tb(c.body);
    ASSERT_NE(nullptr, tb.t);
    EXPECT_LT(peak_kilobytes() - before, 32 * 1024);
    // Every cell keeps its content, laid out inside the table.
    PagrixLayoutWord *last = tb.l.word(c.last);
    EXPECT_GE(last->y, tb.element()->y);
    EXPECT_LE(last->y, tb.element()->y + tb.element()->height);
  }
}

// A table whose rows fill its columns with spans, some columns starting
// no cell of their own, keeps the columns its rows declare: a cell
// spanning two of them holds the spacing and padding of both, and the
// heading spans all four.
TEST(TableLayout, SpansThatFillEveryRowKeepTheirColumns) {
  Table tb(
      "<table align=left cellspacing=2 cellpadding=3><tr><td colspan=4>heading</td></tr>"
      "<tr><td colspan=2>aa</td><td colspan=2>aa</td></tr></table>");
  ASSERT_NE(nullptr, tb.t);
  EXPECT_EQ(2 * (2 + 2 * 3) + tb.text_width("aa"), tb.cell(1, 1)->width);
  EXPECT_EQ(tb.cell(0, 0)->width, tb.cell(1, 0)->width + tb.cell(1, 1)->width);
  EXPECT_EQ(tb.cell(1, 0)->x + tb.cell(1, 0)->width, tb.cell(1, 1)->x);
}

// A nested table is measured in the room its cell gives: short text
// stays on one line, long text still wraps within the widget.
TEST(TableLayout, ANestedTableTakesTheWidthItsCellAllows) {
  Table short_text(
      "<table border=1><tr><td><table border=1><tr><td>several words here</td></tr></table>"
      "</td></tr></table>");
  EXPECT_EQ(short_text.l.word("several")->line, short_text.l.word("here")->line);
  EXPECT_EQ(short_text.l.word("several")->y, short_text.l.word("here")->y);
  Table long_text("<table border=1><tr><td>x<table border=1><tr><td>" + numbered_words(80) +
                  "</td></tr></table></td><td>beside</td></tr></table>");
  EXPECT_LE(long_text.element()->x + long_text.element()->width, long_text.l.html->work_width);
  EXPECT_LT(long_text.l.word("word0")->line, long_text.l.word("word79")->line);
  // The inner words fill their lines: far fewer lines than words.
  EXPECT_LT(long_text.l.word("word79")->line - long_text.l.word("word0")->line, 20);
}

// A table without a width in a list item, a quotation or a definition
// starts at the indent and ends where the same table outside them ends:
// it wraps its text in the room beside the indent instead of reaching
// past the window's right edge.
TEST(TableLayout, AnIndentedTableEndsWhereAnUnindentedOneDoes) {
  const std::string table = "<table border=1><tr><td>" + numbered_words(60) + "</td></tr></table>";
  for (const char *around : {"<ul><li>%s</ul>", "<blockquote>%s</blockquote>", "<dl><dd>%s</dl>",
                             "<ol><li><ul><li>%s</ul></ol>"}) {
    SCOPED_TRACE(around);
    Laid l;
    char *indented = g_strdup_printf(around, table.c_str());
    l.lay(table + indented);
    g_free(indented);
    auto tables = l.of_type(PAGRIX_OBJ_TABLE);
    ASSERT_EQ(2u, tables.size());
    PagrixObjectElement *plain = tables[0], *inside = tables[1];
    EXPECT_GT(inside->x, plain->x);
    EXPECT_EQ(plain->x + plain->width, inside->x + inside->width);
    EXPECT_LE(inside->x + inside->width, l.html->work_width);
    EXPECT_LE(l.html->formatted_width, l.html->work_width);
  }
}

TEST(TableLayout, HugeLengthsKeepTheTableInItsPlace) {
  // Lengths from the document as large as a number can be: the table
  // still stands below what comes before it and above what follows.
  for (const char *attrs : {"border=2147483647", "cellspacing=2147483647", "cellpadding=2147483647",
                            "rowspacing=2147483647", "rowpadding=2147483647", "width=2147483647"}) {
    SCOPED_TRACE(attrs);
    Laid l;
    l.lay(std::string("before<table ") + attrs +
          "><tr><td>in</td><td height=2147483647>beside</td></tr></table>after");
    PagrixLayoutWord *before = l.word("before"), *in = l.word("in"), *after = l.word("after");
    EXPECT_GT(in->y, before->y);
    EXPECT_GE(in->x, kMargin);
    EXPECT_GT(after->y, in->y);
    EXPECT_GT(l.html->formatted_height, after->y);
  }
}

// Negative spacing and padding are no room at all: the cells stay apart,
// in their rows from top to bottom and left to right, inside the table,
// and the text after the table stays below it.
TEST(TableLayout, NegativeSpacingAndPaddingAreNone) {
  for (const char *name : {"cellspacing", "cellpadding", "rowspacing", "rowpadding"}) {
    SCOPED_TRACE(name);
    auto lay = [name](Laid &l, const char *value) {
      l.lay(std::string("before<table border=1 ") + name + "=" + value +
            "><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>after");
    };
    Laid negative, none;
    lay(negative, "-100");
    lay(none, "0");
    PagrixLayoutWord *a = negative.word("a"), *b = negative.word("b"), *c = negative.word("c");
    EXPECT_GT(c->y, a->y);
    EXPECT_GE(b->x, a->x + a->width);
    PagrixObjectElement *table = negative.of_type(PAGRIX_OBJ_TABLE)[0];
    EXPECT_GE(a->x, table->x);
    EXPECT_GT(a->y, negative.word("before")->y);
    EXPECT_GT(negative.word("after")->y, negative.word("d")->y);
    for (const char *text : {"before", "a", "b", "c", "d", "after"}) {
      EXPECT_EQ(none.word(text)->x, negative.word(text)->x) << text;
      EXPECT_EQ(none.word(text)->y, negative.word(text)->y) << text;
    }
    EXPECT_EQ(none.html->formatted_height, negative.html->formatted_height);
  }
}

// A negative width or height, in pixels or percent, is no length at all:
// the table, cell or rule is laid out as if the attribute were absent,
// not as a percentage (a negative number) or a pixel length (a negative
// percentage).
TEST(TableLayout, NegativeLengthsAreNone) {
  const char *const docs[] = {
      "<table border=1 width=$><tr><td>a</td><td>b</td></tr></table>",
      "<table border=1><tr><td width=$>a</td><td>b</td></tr></table>",
      "<table border=1><tr><td height=$>a</td><td>b</td></tr></table>",
      "<hr width=$ align=right><p>a b<p>",
  };
  for (const char *doc : docs)
    for (const char *value : {"-10", "-50%", "-99999999999", "-2147483648%"}) {
      auto with = [doc](const std::string &v) {
        std::string s = std::string("before") + doc + "after";
        return s.replace(s.find('$'), 1, v);
      };
      SCOPED_TRACE(with(value));
      Laid negative, none;
      negative.lay(with(value));
      none.lay(with("0"));
      for (const char *text : {"before", "a", "b", "after"}) {
        EXPECT_EQ(none.word(text)->x, negative.word(text)->x) << text;
        EXPECT_EQ(none.word(text)->y, negative.word(text)->y) << text;
      }
      for (int type : {PAGRIX_OBJ_TABLE, PAGRIX_OBJ_HRULE}) {
        auto a = none.of_type(type), b = negative.of_type(type);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); i++) {
          EXPECT_EQ(a[i]->x, b[i]->x) << type;
          EXPECT_EQ(a[i]->width, b[i]->width) << type;
          EXPECT_EQ(a[i]->height, b[i]->height) << type;
        }
      }
      EXPECT_EQ(none.html->formatted_width, negative.html->formatted_width);
      EXPECT_EQ(none.html->formatted_height, negative.html->formatted_height);
    }
}

// A table with a border that fills its room, or is squeezed into it, is
// no wider than the room, its frame and the pixel between its columns
// included: in a cell it stays clear of the cell beside it.
TEST(TableLayout, ABorderedTableFitsTheRoomItFills) {
  const std::string columns = "<tr><td>a<td>b<td>c<td>d<td>e<td>f<td>g<td>h</table>";
  const std::string squeezed =
      "<tr><td>" + numbered_words(60) + "<td>" + numbered_words(30, "x") + "</table>";
  for (const char *border : {"border=1", "border=3"}) {
    for (const std::string &inner : {std::string(" width=100%>") + columns, ">" + squeezed}) {
      std::string table = std::string("<table ") + border + inner;
      SCOPED_TRACE(table);
      Laid top;
      top.lay(table);
      PagrixObjectElement *t = top.of_type(PAGRIX_OBJ_TABLE)[0];
      EXPECT_LE(t->x + t->width, top.html->work_width);
      Table outer("<table border=1 align=left><tr><td>outer words here " + table +
                  "<td>next</table>");
      PagrixObjectElement *nested = outer.l.of_type(PAGRIX_OBJ_TABLE)[1];
      EXPECT_LE(nested->x + nested->width, outer.cell(0, 1)->x);
      EXPECT_LE(nested->x + nested->width, outer.cell(0, 0)->x + outer.cell(0, 0)->width);
    }
  }
}

// Only the first caption of a table is shown; a link in a later one is
// not, and the pointer finds it nowhere, while the links of the caption
// and the cells shown are where their words are.
TEST(TableLayout, ALinkInACaptionNotShownIsNowhere) {
  for (const char *inner : {"",
                            "<table border=1><caption>in</caption><caption><a href=\"u\">"
                            "nested</a></caption><tr><td><a href=\"v\">deep</a></table>"}) {
    SCOPED_TRACE(inner);
    Laid l;
    l.lay(std::string("<table border=1><caption><a href=\"s\">shown</a></caption>"
                      "<caption><a href=\"h\">hidden</a></caption><tr><td><a href=\"c\">cell</a>") +
          inner + "</table>");
    std::vector<std::string> stored;
    for (int i = 0; i < l.html->num_anchors; i++) {
      const PagrixLayoutWord &w = l.html->anchors[i];
      stored.push_back(word_text(w));
      PagrixLayoutWord *laid = l.word(word_text(w));
      EXPECT_EQ(laid->x, w.x) << word_text(w);
      EXPECT_GT(w.y, 0) << word_text(w);
    }
    std::vector<std::string> shown = {"shown", "cell"};
    if (*inner) shown.push_back("deep");
    EXPECT_EQ(shown, stored);
  }
}

TEST(TableLayout, AnEmptyTableIsIgnoredWithAWarning) {
  Laid l;
  pagrix_test::DebugFile out;
  l.lay("before<table></table>after");
  EXPECT_NE(std::string::npos, out.text().find("Empty table, ignoring."));
  EXPECT_GT(l.word("after")->x, 0);
}

// A table nested in cells is measured once for each room the cells around
// it give it, however often they are measured: doubling the depth costs a
// few times as much, not the square of the time.
TEST(TableLayout, DeeplyNestedTablesTakeTimePolynomialInTheirDepth) {
  auto nested = [](int depth) {
    std::string doc;
    for (int i = 0; i < depth; i++) doc += "<table border=1><tr><td>";
    // Words enough to wrap, so that every level is measured again in the
    // room its columns get.
    doc += numbered_words(60);
    for (int i = 0; i < depth; i++) doc += "</td><td>x</td></tr></table>";
    return doc;
  };
  auto seconds = [&](int depth) {
    Laid l;
    gint64 start = g_get_monotonic_time();
    l.lay(nested(depth));
    double s = double(g_get_monotonic_time() - start) / 1e6;
    // Each level's first cell lies inside the one around it.
    auto tables = l.of_type(PAGRIX_OBJ_TABLE);
    EXPECT_EQ(size_t(depth), tables.size());
    for (size_t i = 1; i < tables.size(); i++) {
      EXPECT_GT(tables[i]->x, tables[i - 1]->x);
      EXPECT_LT(tables[i]->x + tables[i]->width, tables[i - 1]->x + tables[i - 1]->width);
    }
    return s;
  };
  double small = 1e9, large = 1e9;
  for (int round = 0; round < 5; round++) {
    small = std::min(small, seconds(8));
    large = std::min(large, seconds(16));
  }
  EXPECT_LT(large, small * 16) << "depth 8: " << small << " s, 16: " << large << " s";
}

// Layout walks into every nested table in turn: at the deepest nesting a
// document keeps, its walk fits in the stack of a secondary thread (1 MB),
// or of a main thread in a build that checks addresses (which takes more
// stack per call), however much deeper the document nests.
TEST(TableLayout, NestedTablesAreLaidOutWithinASmallStack) {
#if defined(__SANITIZE_ADDRESS__)
  const size_t stack = 8u << 20;
#else
  const size_t stack = 1u << 20;
#endif
  for (int depth : {pagrix_test::kTableDepthBound, 12 * pagrix_test::kTableDepthBound}) {
    SCOPED_TRACE(depth);
    Laid l;
    PagrixObjectElement *list = l.w.format(pagrix_test::nested_tables(depth));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    ASSERT_EQ(0, pthread_attr_setstacksize(&attr, stack));
    pthread_t thread;
    auto run = [](void *html) -> void * {
      _PagrixComputeLayout(static_cast<GtkPagrix *>(html));
      return nullptr;
    };
    ASSERT_EQ(0, pthread_create(&thread, &attr, run, l.html));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    // Each table starts inside the one around it.
    auto tables = l.of_type(PAGRIX_OBJ_TABLE);
    ASSERT_EQ(size_t(pagrix_test::kTableDepthBound), tables.size());
    for (size_t i = 1; i < tables.size(); i++) {
      EXPECT_GT(tables[i]->x, tables[i - 1]->x);
      EXPECT_LE(tables[i]->x + tables[i]->width, tables[i - 1]->x + tables[i - 1]->width);
    }
    EXPECT_EQ(list, l.html->formatted);
  }
}

}  // namespace
