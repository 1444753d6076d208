// The formatter, as tables of documents and what their formatted lists
// hold: words and their spacing, vertical space, fonts, preformatted text,
// lists and their markers, rules, anchors and tables; the faults it must
// survive; and its growth with the size of the document.

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "debug-file.h"
#include "pagrix-fixture.h"
#include "pagrix-format.h"
#include "pagrix-forms.h"
#include "pagrix-images.h"
#include "pagrix-layout.h"
#include "pagrix-parse.h"
#include "pagrix-stringutil.h"

namespace {

using pagrix_test::elements_of;
using pagrix_test::Widget;
using pagrix_test::word_text;
using pagrix_test::words_of;

// The elements that carry text words.
std::vector<PagrixObjectElement *> texts(PagrixObjectElement *el) {
  return elements_of(el, PAGRIX_OBJ_TEXT);
}

TEST(Format, OnlySpacesGiveNoTextElement) {
  Widget w;
  PagrixObjectElement *list = w.format("<body>     </body>");
  ASSERT_NE(nullptr, list);
  EXPECT_TRUE(texts(list).empty());
  // The start element and the final one, both without words.
  int n = 0;
  for (PagrixObjectElement *el = list; el; el = el->next, n++) EXPECT_EQ(0, el->n_words);
  EXPECT_GE(n, 2);
  EXPECT_EQ(PAGRIX_OBJ_NONE, list->object_type);
}

TEST(Format, WordSpacingFromTheSurroundingWhiteSpace) {
  struct {
    const char *html;
    std::vector<std::string> words;
    std::vector<int> spacing;
  } cases[] = {
      {"<body> two words</body>", {"two", "words"}, {0x06, 0x02}},
      {"<body> two words </body>", {"two", "words"}, {0x06, 0x06}},
      {"<body>two  \n\t words</body>", {"two", "words"}, {0x04, 0x02}},
      {"<body>one</body>", {"one"}, {0x00}},
      {"<body> one three words</body>", {"one", "three", "words"}, {0x06, 0x06, 0x02}},
  };
  for (auto &c : cases) {
    Widget w;
    auto t = texts(w.format(c.html));
    ASSERT_EQ(1u, t.size()) << c.html;
    ASSERT_EQ(int(c.words.size()), t[0]->n_words) << c.html;
    for (int i = 0; i < t[0]->n_words; i++) {
      EXPECT_EQ(c.words[i], word_text(t[0]->words[i])) << c.html;
      EXPECT_EQ(c.spacing[i], t[0]->words[i].spacing) << c.html << " word " << i;
      EXPECT_EQ(gdk_text_width(t[0]->font->gdk_font, c.words[i].c_str(), int(c.words[i].size())),
                t[0]->words[i].width);
      EXPECT_EQ(t[0]->font->max_height, t[0]->words[i].height);
    }
  }
}

// A document is formatted the same whatever was formatted before it, in
// this widget or another: a run that ended on a text of white space only
// gives the next document's first word no space before it.
TEST(Format, ADocumentFormatsTheSameAfterAnyOther) {
  const char *doc = "<body><tab size=2>word <b>bold</b></body>";
  const char *before[] = {"<body>x</p>\n</body>", "<body><p> </p></body>",
                          "<body><table><tr><td>a</td> </tr></table></body>"};
  Widget fresh;
  std::vector<int> want;
  for (const auto *el : texts(fresh.format(doc)))
    for (int i = 0; i < el->n_words; i++) want.push_back(el->words[i].spacing);
  for (const char *b : before) {
    for (bool same_widget : {true, false}) {
      Widget w, other;
      w.format(b);
      Widget &target = same_widget ? w : other;
      std::vector<int> got;
      for (const auto *el : texts(target.format(doc)))
        for (int i = 0; i < el->n_words; i++) got.push_back(el->words[i].spacing);
      EXPECT_EQ(want, got) << b << (same_widget ? " in the same widget" : " in another widget");
    }
  }
  // Laid out, the word after the tab stands right against it.
  Widget w;
  w.format(before[0]);
  w.format(doc);
  w.html->default_font = _PagrixSelectFontCache(w.html, TRUE);
  w.html->work_width = 600;
  w.html->work_height = 400;
  _PagrixComputeLayout(w.html);
  auto t = texts(w.html->formatted);
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0]->words[0].x + t[0]->words[0].width, t[1]->words[0].x);
}

TEST(Format, VerticalSpaceOfParagraphsAndDivisions) {
  Widget w;
  PagrixObjectElement *list =
      w.format("<body>text<p>para</p><p>again</p>more<div>div</div></body>");
  int lh = w.html->default_font->line_height;
  std::vector<int> spaces;
  for (PagrixObjectElement *el = list; el; el = el->next)
    if (el->object_type == PAGRIX_OBJ_BLOCK) spaces.push_back(el->vertical_space);
  // A p after text: two lines; so does its end after "para"; a second p
  // right after: none; a div after text: one line, and its end after
  // "div" one line too.
  std::vector<int> want = {2 * lh, 2 * lh, 0, 2 * lh, lh, lh};
  EXPECT_EQ(want, spaces);
}

// The point size the font of the word w has (from its XLFD name).
int point_size(PagrixObjectElement *list, const std::string &w) {
  for (PagrixObjectElement *el = list; el; el = el->next)
    for (int i = 0; i < el->n_words; i++)
      if (word_text(el->words[i]) == w) {
        std::string name = el->words[i].font->name;
        // -fndry-fmly-wght-slant-sw-adst-pxl-PT-...
        int dashes = 0;
        size_t pos = 0;
        while (dashes < 8 && (pos = name.find('-', pos)) != std::string::npos) {
          dashes++;
          pos++;
        }
        return atoi(name.c_str() + pos);
      }
  return -1;
}

TEST(Format, FontSizesRelativeToTheBasefont) {
  Widget w;
  PagrixObjectElement *list = w.format(
      "<body>four <font size=+2>six</font> <font size=9>seven</font> "
      "<basefont size=2><font size=+1>three</font> <font size=-5>one</font> "
      "<font size=+99999999999999999999>huge</font></body>");
  EXPECT_EQ(140, point_size(list, "four"));
  EXPECT_EQ(180, point_size(list, "six"));    // size 6: heading 2
  EXPECT_EQ(240, point_size(list, "seven"));  // 9 is taken as 7
  EXPECT_EQ(100, point_size(list, "three"));  // basefont 2, +1: heading 5
  EXPECT_EQ(80, point_size(list, "one"));     // below 1 is 1
  EXPECT_EQ(240, point_size(list, "huge"));   // bounded before it is added
}

TEST(Format, EndTagWithoutStartKeepsTheDefaultFont) {
  Widget w;
  PagrixObjectElement *list = w.format("<body></b>plain</body>");
  auto t = texts(list);
  ASSERT_EQ(1u, t.size());
  EXPECT_EQ(w.html->default_font, t[0]->font);
}

TEST(Format, PreformattedTabsAndLineFeeds) {
  struct {
    const char *html;
    std::vector<std::string> words;
    std::vector<int> spacing;
  } cases[] = {
      // A text with a line feed starts its column counter at 1, and a line
      // feed counts as a copied character: the tab after "a" on the first
      // line and after "c" on the second both give six spaces.
      {"<pre>a\tb\nc\td</pre>", {"a      ", "b", "c      ", "d"}, {0, 1, 0, 0}},
      // Without a line feed the counter goes on from the text before.
      {"<pre>ab<b>\tc</b></pre>", {"ab", "      ", "c"}, {0, 0, 0}},
      {"<pre>x\r\n\n\ny</pre>", {"x", "y"}, {3, 0}},
      {"<pre>  lead</pre>", {"  ", "lead"}, {0, 0}},
  };
  for (auto &c : cases) {
    Widget w;
    PagrixObjectElement *list = w.format(c.html);
    std::vector<std::string> words;
    std::vector<int> spacing;
    for (auto *el : elements_of(list, PAGRIX_OBJ_PRE_TEXT))
      for (int i = 0; i < el->n_words; i++) {
        words.push_back(word_text(el->words[i]));
        spacing.push_back(el->words[i].spacing);
      }
    EXPECT_EQ(c.words, words) << c.html;
    EXPECT_EQ(c.spacing, spacing) << c.html;
  }
}

// The preformatted text as expanded, every element's text in turn.
std::string pre_text(const char *html) {
  Widget w;
  std::string text;
  for (auto *el : elements_of(w.format(html), PAGRIX_OBJ_PRE_TEXT)) text.append(el->text, el->len);
  return text;
}

// A tag inside a preformatted line leaves its tab stops where they are,
// whatever the texts on either side of the tag hold; a new block starts
// counting afresh.
TEST(Format, TagsInAPreformattedLineKeepItsTabStops) {
  const struct {
    const char *plain, *tagged;
  } cases[] = {
      {"<pre>x\nab\tc\nd</pre>", "<pre>x\nab<b>\tc\nd</b></pre>"},
      {"<pre>x\nab\tc\nd</pre>", "<pre>x\na<i>b</i>\tc\nd</pre>"},
      {"<pre>ab\tc</pre>", "<pre>q\tq\nqqq</pre><pre>ab\tc</pre>"},
  };
  for (const auto &c : cases) {
    std::string plain = pre_text(c.plain), tagged = pre_text(c.tagged);
    EXPECT_EQ(tagged.substr(tagged.size() - std::min(tagged.size(), plain.size())), plain)
        << c.tagged;
  }
}

// Preformatted lines that end in a carriage return alone, as files of
// some systems have them, are the lines of the same text with line feeds:
// the same words, line feeds and tab stops. The return of a CR LF pair
// counts for nothing, also when a tag stands between the two.
TEST(Format, PreformattedLinesEndedByCarriageReturns) {
  const struct {
    const char *with_returns, *with_feeds;
  } cases[] = {
      {"<pre>a\rb</pre>", "<pre>a\nb</pre>"},
      {"<pre>a\r\rb\tc\rd\te</pre>", "<pre>a\n\nb\tc\nd\te</pre>"},
      {"<pre>a\r\nb\rc</pre>", "<pre>a\nb\nc</pre>"},
      {"<pre>a\r<b>b</b>\rc</pre>", "<pre>a\n<b>b</b>\nc</pre>"},
      {"<pre>a\r<b>\nb</b></pre>", "<pre>a<b>\nb</b></pre>"},
  };
  auto lines = [](const char *html) {
    Widget w;
    std::vector<std::string> out;
    for (auto *el : elements_of(w.format(html), PAGRIX_OBJ_PRE_TEXT))
      for (int i = 0; i < el->n_words; i++)
        out.push_back(word_text(el->words[i]) + "/" + std::to_string(el->words[i].spacing));
    return out;
  };
  for (const auto &c : cases) EXPECT_EQ(lines(c.with_feeds), lines(c.with_returns)) << c.with_feeds;
}

std::vector<std::string> bullets(PagrixObjectElement *list) {
  std::vector<std::string> out;
  for (auto *el : elements_of(list, PAGRIX_OBJ_BULLET)) out.push_back(el->text ? el->text : "");
  return out;
}

std::vector<int> markers(PagrixObjectElement *list) {
  std::vector<int> out;
  for (auto *el : elements_of(list, PAGRIX_OBJ_BULLET)) out.push_back(el->marker);
  return out;
}

TEST(Format, ListMarkersAndNumbers) {
  struct {
    const char *html;
    std::vector<std::string> bullets;
  } cases[] = {
      {"<body><ol type=A start=3><li>x<li>y</ol></body>", {"C.", "D."}},
      {"<body><ol><li>a<li>b<ol><li>c</ol><li>d</ol></body>", {"1.", "2.", "a.", "3."}},
      {"<body><ol type=i><li>a<li value=9>b<li>c</ol></body>", {"i.", "ix.", "x."}},
      // A number that cannot grow stays at its largest.
      {"<body><ol start=4000000000><li>a<li>b</ol></body>", {"2147483647.", "2147483647."}},
      {"<body><ol><li>a<li>b<ol isindex type=1><li>c<li>d</ol></ol></body>",
       {"1.", "2.", "2.1.", "2.2."}},
      {"<body><ol><li>a<li>b<ol isindex><li>c</ol></ol></body>", {"1.", "2.", "2.a."}},
      // Only the ordered lists still open enclose: not one that closed
      // before a definition list took its level's place.
      {"<body><ol><li>a</ol><dl><dd><ol isindex><li>b</ol></dl></body>", {"1.", "1."}},
      {"<body><ol><li>a<li>b<dl><dd><ol isindex><li>c</ol></dl></ol></body>", {"1.", "2.", "2.a."}},
  };
  for (auto &c : cases) {
    Widget w;
    EXPECT_EQ(c.bullets, bullets(w.format(c.html))) << c.html;
  }
  Widget w;
  PagrixObjectElement *list = w.format(
      "<body><ul><li>a<ul><li>b<ul><li>c<ul><li>d</ul></ul></ul></ul>"
      "<ul><li>e<li type=square>f<li>g</ul></body>");
  std::vector<int> want = {PAGRIX_MARKER_DISC,  PAGRIX_MARKER_SQUARE, PAGRIX_MARKER_CIRCLE,
                           PAGRIX_MARKER_DISC,  PAGRIX_MARKER_DISC,   PAGRIX_MARKER_SQUARE,
                           PAGRIX_MARKER_SQUARE};
  EXPECT_EQ(want, markers(list));
  // Bullets are as wide as half the widest character's bearings.
  auto b = elements_of(list, PAGRIX_OBJ_BULLET);
  EXPECT_GT(b[0]->width, 0);
  EXPECT_GT(b[1]->indent, b[0]->indent);
}

TEST(Format, DeepListsStayWithinTheirLevels) {
  Widget w;
  pagrix_test::DebugFile out;
  std::string html = "<body>";
  for (int i = 0; i < 30; i++) html += "<ul><li>x";
  for (int i = 0; i < 30; i++) html += "</ul>";
  html += "</body>";
  PagrixObjectElement *list = w.format(html);
  EXPECT_EQ(30u, bullets(list).size());
  EXPECT_NE(std::string::npos,
            out.text().find("Exceeding maximum nested list depth for nested lists (26)"));
}

TEST(Format, RulesKeepTheirAttributes) {
  Widget w;
  auto rules = elements_of(w.format("<body><hr width=50% size=4 align=right noshade><hr "
                                    "width=120><hr size=0></body>"),
                           PAGRIX_OBJ_HRULE);
  ASSERT_EQ(3u, rules.size());
  EXPECT_EQ(-50, rules[0]->len);  // laid out as half the available width
  EXPECT_EQ(4, rules[0]->height);
  EXPECT_EQ(PAGRIX_ALIGN_RIGHT, rules[0]->halign);
  EXPECT_EQ(1, rules[0]->y_offset);
  EXPECT_EQ(120, rules[1]->len);
  EXPECT_EQ(120, rules[1]->width);
  EXPECT_EQ(0, rules[1]->y_offset);
  EXPECT_EQ(2, rules[2]->height);
}

TEST(Format, RuleColourHoldsForTheRuleOnly) {
  struct {
    bool color_switching, strict, coloured;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (auto &c : cases) {
    Widget w;
    w.html->allow_color_switching = c.color_switching;
    w.html->strict_checking = c.strict;
    PagrixObjectElement *list = w.format("<body><hr color=red>after</body>");
    auto rules = elements_of(list, PAGRIX_OBJ_HRULE);
    ASSERT_EQ(1u, rules.size());
    EXPECT_EQ(c.coloured ? 0xff0000u : w.html->body_fg, rules[0]->fg)
        << c.color_switching << c.strict;
    // The colour is popped again after the rule.
    auto t = texts(list);
    ASSERT_EQ(1u, t.size());
    EXPECT_EQ(w.html->body_fg, t[0]->fg);
  }
}

TEST(Format, LineBreaksAfterText) {
  Widget w;
  PagrixObjectElement *list = w.format("<body>one<br><br>two</body>");
  int breaks = 0;
  for (PagrixObjectElement *el = list; el; el = el->next)
    if (el->text_data & PAGRIX_TEXT_BREAK) {
      breaks++;
      ASSERT_EQ(1, el->n_words);
      EXPECT_EQ(PAGRIX_WORD_BREAK, el->words[0].type);
      EXPECT_EQ(1, el->words[0].line_data);
    }
  EXPECT_EQ(1, breaks);
}

gint visited_handler(GtkPagrix *, char *href, gpointer client, gpointer data) {
  EXPECT_EQ(reinterpret_cast<gpointer>(0x5150), client);
  *static_cast<int *>(data) += 1;
  return strcmp(href, "seen.html") == 0;
}

TEST(Format, LineBreakAfterAFormControl) {
  // In a cell, and at the start of the document, nothing has broken the
  // line yet: the break after the first control still counts.
  const char *docs[] = {"<body><form action=x><input name=a><br><input name=b></form></body>",
                        "<body><form action=x><table><tr><td><input name=a><br><input name=b>"
                        "</td></tr></table></form></body>"};
  for (const char *doc : docs) {
    Widget w;
    PagrixObjectElement *list = w.format(doc);
    std::vector<std::string> seen;
    for (PagrixObjectElement *el = list; el; el = el->next)
      if (el->text_data & PAGRIX_TEXT_BREAK)
        seen.push_back("br");
      else if (el->n_words == 1 && el->words[0].form)
        seen.push_back(el->words[0].form->name);
    EXPECT_EQ((std::vector<std::string>{"a", "br", "b"}), seen) << doc;
  }
}

TEST(Format, LineBreakAfterATab) {
  // A tab takes room on the line like text: a line that holds only a tab
  // is ended by the break after it. An empty tab takes none, and a break
  // after it still counts as a repeated one.
  struct {
    const char *html;
    std::vector<std::string> seen;
  } cases[] = {
      {"<body><tab><br>x</body>", {"tab", "br", "x"}},
      {"<body>a<br><tab size=2><br>b</body>", {"a", "br", "tab", "br", "b"}},
      {"<body><table><tr><td><tab><br>x</td></tr></table></body>", {"tab", "br", "x"}},
      {"<body>a<br><tab size=0><br>b</body>", {"a", "br", "tab", "b"}},
  };
  for (auto &c : cases) {
    Widget w;
    std::vector<std::string> seen;
    for (PagrixObjectElement *el = w.format(c.html); el; el = el->next)
      if (el->text_data & PAGRIX_TEXT_BREAK)
        seen.push_back("br");
      else if (el->n_words == 1 && el->object_type == PAGRIX_OBJ_TEXT)
        seen.push_back(el->object->id == PAGRIX_TAG_TAB ? "tab" : word_text(el->words[0]));
    EXPECT_EQ(c.seen, seen) << c.html;
  }
}

TEST(Format, AnchorsWithVisitedAndTargetStyles) {
  Widget w;
  int asked = 0;
  w.html->client_data = reinterpret_cast<gpointer>(0x5150);
  gtk_signal_connect(GTK_OBJECT(w.html), "anchor_visited", GTK_SIGNAL_FUNC(visited_handler),
                     &asked);
  PagrixObjectElement *list = w.format(
      "<body><a href=\"new.html\">new</a> <a href=\"seen.html\">seen</a> "
      "<a href=\"http://x/\" target=\"top\">far</a> plain <a name=\"here\"></a></body>");
  EXPECT_EQ(4, asked);
  struct {
    const char *word;
    guint32 fg;
    int line;
  } cases[] = {{"new", w.html->anchor_fg, 0x4a},
               {"seen", w.html->anchor_visited_fg, 0x4a},
               {"far", w.html->anchor_target_fg, 0x4c},
               {"plain", w.html->body_fg, 0}};
  for (auto &c : cases) {
    bool found = false;
    for (auto *el : texts(list))
      if (el->n_words && word_text(el->words[0]) == c.word) {
        found = true;
        EXPECT_EQ(c.fg, el->fg) << c.word;
        EXPECT_EQ(c.line, el->words[0].line_data) << c.word;
        EXPECT_EQ(c.line != 0, (el->text_data & PAGRIX_TEXT_ANCHOR) != 0) << c.word;
        EXPECT_EQ(c.line != 0, el->anchor != nullptr) << c.word;
      }
    EXPECT_TRUE(found) << c.word;
  }
  // The anchor records, in document order.
  std::vector<std::string> hrefs;
  for (PagrixAnchor *a = w.html->anchor_data; a; a = a->next) hrefs.push_back(a->href);
  EXPECT_EQ((std::vector<std::string>{"new.html", "seen.html", "http://x/", ""}), hrefs);
  PagrixAnchor *a = w.html->anchor_data;
  EXPECT_EQ(PAGRIX_URL_RELATIVE, a->url_type);
  EXPECT_EQ(1, a->next->visited);
  EXPECT_EQ(PAGRIX_URL_HTTP, a->next->next->url_type);
  EXPECT_STREQ("top", a->next->next->target);
  EXPECT_EQ(PAGRIX_URL_NAMED, a->next->next->next->url_type);
  // The empty named anchor still has a position: one empty word.
  int named = 0;
  for (PagrixObjectElement *el = list; el; el = el->next)
    if (el->text_data & PAGRIX_TEXT_ANCHOR_INTERN) {
      named++;
      ASSERT_EQ(1, el->n_words);
      EXPECT_EQ(0, el->words[0].len);
      EXPECT_EQ(1, el->named_anchor);
    }
  EXPECT_EQ(1, named);
  EXPECT_EQ(1, w.html->num_named_anchors);
  EXPECT_EQ(3, w.html->num_anchors);
  EXPECT_EQ(3, w.html->num_anchor_elements);
}

// An anchor that starts while another is still open, inside an element
// the parser lets it nest in, ends the colour of both at its end: the text
// after it is in the document's colour, as it is outside any anchor.
TEST(Format, TextAfterNestedAnchorsTakesTheDocumentsColour) {
  const char *docs[] = {
      "<body><a href=1><b>one <a href=2>two</a></b> three</a> four</body>",
      "<body><a href=1><i>one <a href=2 target=t>two</a></i> three four</body>",
      "<body><a name=n><b>one <a href=2>two</a></b> three</a> four</body>",
  };
  for (const char *doc : docs) {
    Widget w;
    PagrixObjectElement *list = w.format(doc);
    for (PagrixObjectElement *el = list; el; el = el->next) {
      if (el->n_words == 0) continue;
      std::string word = word_text(el->words[0]);
      if (word == "three" || word == "four") {
        EXPECT_EQ(w.html->body_fg, el->fg) << word << " in " << doc;
        EXPECT_EQ(nullptr, el->anchor) << word << " in " << doc;
      } else if (word == "two") {
        EXPECT_NE(w.html->body_fg, el->fg) << doc;
      }
    }
  }
}

TEST(Format, LocationTypes) {
  struct {
    const char *href;
    int type;
  } cases[] = {
      {nullptr, 0},    {"", 0},        {"#top", 2},      {"//host/x", 3},    {"page.html", 3},
      {"file:/x", 4},  {"ftp://x", 5}, {"http://x", 6},  {"HTTPS://x", 7},   {"gopher:x", 8},
      {"wais:x", 9},   {"news:x", 10}, {"telnet:x", 11}, {"MAILTO:a@b", 12}, {"exec:x", 13},
      {"xexec:x", 13}, {"pipe:x", 14}, {"about:x", 15},  {"info:x", 16},     {"man:ls", 17},
      {"unknown:x", 0}};
  for (auto &c : cases) EXPECT_EQ(c.type, PagrixGetURLType(c.href)) << (c.href ? c.href : "(null)");
  // A name may hold a colon: its fragment is still a jump, and a relative
  // location with a colon after its path's start is still relative.
  EXPECT_EQ(2, PagrixGetURLType("#sec:2"));
  for (const char *relative : {"page.html#sec:2", "find.cgi?at=10:30", "dir/a:b"})
    EXPECT_EQ(3, PagrixGetURLType(relative)) << relative;
}

TEST(Format, TableRecords) {
  Widget w;
  w.format(
      "<body><table border><caption>c</caption><tr><td>a<td colspan=2>b</tr>"
      "<tr><td rowspan=0>c<td><table><tr><td>n</table></tr></table>"
      "<table><tr><th>h</table>"
      "<table bordercolor=red><tr><td>c</table></body>");
  PagrixTable *t = w.html->tables;
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(3, t->nrows);
  EXPECT_EQ(&t->rows[0], t->caption);
  EXPECT_EQ(3, t->ncols);
  EXPECT_EQ(1, t->properties->border);
  EXPECT_EQ(PAGRIX_FRAME_BOX, t->properties->framing);
  EXPECT_EQ(PAGRIX_RULE_ALL, t->properties->ruling);
  EXPECT_EQ(2, t->hmargin);
  ASSERT_EQ(2, t->rows[1].ncells);
  EXPECT_EQ(1, t->rows[1].cells[0].colspan);
  EXPECT_EQ(2, t->rows[1].cells[1].colspan);
  EXPECT_EQ(3, t->rows[2].cells[0].rowspan);  // 0 spans all rows
  EXPECT_EQ(0, t->caption->cells[0].colspan);
  EXPECT_NE(nullptr, t->owner);
  EXPECT_NE(nullptr, t->start);
  EXPECT_NE(nullptr, t->end);
  EXPECT_EQ(t->rows[1].owner->next, t->rows[1].start);
  // Slot 0 is the table itself, slot 1 its nested table.
  EXPECT_EQ(2, t->nchildren);
  EXPECT_EQ(2, t->lastchild);
  EXPECT_EQ(t->owner, t->children[0].owner);
  EXPECT_EQ(&t->children[0], t->children[1].parent);
  EXPECT_EQ(1, t->children[1].nrows);
  ASSERT_NE(nullptr, t->next);
  PagrixTable *plain = t->next;
  EXPECT_EQ(0, plain->properties->border);
  EXPECT_EQ(PAGRIX_FRAME_VOID, plain->properties->framing);
  EXPECT_EQ(PAGRIX_RULE_NONE, plain->properties->ruling);
  EXPECT_EQ(1, plain->rows[0].cells[0].header);
  // A border colour is no border.
  PagrixTable *coloured = plain->next;
  ASSERT_NE(nullptr, coloured);
  EXPECT_EQ(0, coloured->properties->border);
  EXPECT_EQ(PAGRIX_FRAME_VOID, coloured->properties->framing);
  EXPECT_EQ(nullptr, coloured->next);
}

// A row span of 0 or less, or beyond the rows, spans all rows; a value
// that is no number is no span given, as with column spans: one row.
TEST(Format, RowSpansThatAreNoNumberSpanOneRow) {
  struct {
    const char *value;
    int rowspan, colspan;
  } cases[] = {
      {"2", 2, 2},    {"+2", 2, 2}, {"0", 3, 0},       {"-1", 3, 1}, {"99999999999", 3, 1000},
      {"abc", 1, 1},  {"x2", 1, 1}, {"\" 2 \"", 1, 1}, {"*", 1, 1},  {"\"\"", 1, 1},
      {"-abc", 1, 1},
  };
  for (const auto &c : cases) {
    Widget w;
    const std::string v = c.value;
    w.format("<body><table><tr><td rowspan=" + v + " colspan=" + v +
             ">a<td>b</tr><tr><td>c</tr><tr><td>d</tr></table></body>");
    PagrixTable *t = w.html->tables;
    ASSERT_NE(nullptr, t);
    ASSERT_EQ(3, t->nrows);
    EXPECT_EQ(c.rowspan, t->rows[0].cells[0].rowspan) << v;
    EXPECT_EQ(c.colspan, t->rows[0].cells[0].colspan) << v;
  }
}

TEST(Format, TableBackgroundsOnlyFromImagesThatLoaded) {
  gchar *dir = g_dir_make_tmp("pagrix-format-XXXXXX", nullptr);
  ASSERT_NE(nullptr, dir);
  std::string xbm = std::string(dir) + "/tile.xbm";
  ASSERT_TRUE(g_file_set_contents(xbm.c_str(),
                                  "#define t_width 8\n#define t_height 2\n"
                                  "static unsigned char t_bits[] = {0x0f, 0xf0};\n",
                                  -1, nullptr));
  {
    Widget w;
    w.format("<body><table background=\"" + xbm + "\"><tr><td>a</table><table background=\"" + dir +
             "/absent.gif\"><tr><td>b</table></body>");
    PagrixTable *t = w.html->tables;
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, t->next);
    ASSERT_NE(nullptr, t->properties->bg_image);
    EXPECT_EQ(8, t->properties->bg_image->width);
    // A file that cannot be read gives the built-in stand-in icon, which
    // is no background.
    EXPECT_EQ(nullptr, t->next->properties->bg_image);
  }
  g_unlink(xbm.c_str());
  g_rmdir(dir);
  g_free(dir);
}

TEST(Format, TableNumbersAreClamped) {
  Widget w;
  w.format(
      "<body><table cols=2000000000><tr><td colspan=99999999>x<td colspan=-3>y</table></body>");
  PagrixTable *t = w.html->tables;
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(1000, t->rows[0].cells[0].colspan);
  EXPECT_EQ(1, t->rows[0].cells[1].colspan);
  EXPECT_EQ(1001, t->ncols);
}

// Parses the widget's documents as perfect HTML: no repair runs.
void without_repair(Widget &w) {
  g_free(w.html->mime_type);
  w.html->mime_type = g_strdup("text/html-perfect");
}

// Tables nest at most as deep as the bound: a table nested deeper is left
// out with its rows and cells, and its content shown in the cell around
// it, with and without repair, however deep the document goes.
TEST(Format, TablesNestNoDeeperThanTheirBound) {
  const int bound = pagrix_test::kTableDepthBound;
  // (Repaired, tables without cells around each do not nest at all.)
  const struct { bool repair, cells; } kinds[] = {{true, true}, {false, true}, {false, false}};
  for (auto kind : kinds) {
    for (int depth : {bound - 1, bound, bound + 1, 20 * bound}) {
      SCOPED_TRACE(testing::Message() << "depth " << depth << (kind.cells ? " in cells" : "")
                                      << (kind.repair ? "" : " without repair"));
      Widget w;
      if (!kind.repair) without_repair(w);
      pagrix_test::DebugFile out;
      PagrixObjectElement *list = w.format(pagrix_test::nested_tables(depth, kind.cells));
      auto tables = elements_of(list, PAGRIX_OBJ_TABLE);
      ASSERT_EQ(size_t(std::min(depth, bound)), tables.size());
      // The deepest table lies bound - 1 tables below the top one.
      int deepest = 0;
      for (PagrixObjectElement *t : tables) {
        int d = 0;
        for (PagrixTable *p = t->table; p && p->parent; p = p->parent) d++;
        deepest = std::max(deepest, d);
      }
      EXPECT_EQ(std::min(depth, bound) - 1, deepest);
      ASSERT_NE(nullptr, w.html->tables);
      EXPECT_EQ(std::min(depth, bound), w.html->tables->nchildren);
      // Every level's word is there, in order, and what follows.
      std::vector<std::string> want;
      for (int i = 0; i < depth; i++) want.push_back("w" + std::to_string(i));
      want.push_back("after");
      EXPECT_EQ(want, pagrix_test::words_of(list));
      bool warned = out.text().find(
                        "Exceeding maximum nested table depth for nested tables (256) at "
                        "line 1 of input.") != std::string::npos;
      EXPECT_EQ(depth > bound, warned);
    }
  }
}

TEST(Format, ContentWithoutABodyStartsAfterTheHead) {
  // Without repair there may be no body element: the content starts after
  // the last head element before the first text shown, not after a script
  // or style further on.
  struct {
    const char *html;
    std::vector<std::string> words;
  } cases[] = {
      {"<html><p>Hello</p><script>x</script><p>World</p></html>", {"Hello", "World"}},
      {"<html><head><title>T</title><style>s</style></head> <p>Hello<style>y</style>World</p>",
       {"Hello", "World"}},
      {"<html><head>junk<title>T</title></head>shown<script>x</script></html>", {"shown"}},
      {"<!doctype html><title>T</title>\n<p>first<script>x</script>second</p>",
       {"first", "second"}},
  };
  for (auto &c : cases) {
    Widget w;
    without_repair(w);
    EXPECT_EQ(c.words, words_of(w.format(c.html))) << c.html;
  }
}

TEST(Format, RowsAndCellsWithoutATableAreIgnored) {
  Widget w;
  without_repair(w);
  pagrix_test::DebugFile out;
  PagrixObjectElement *list = w.format(
      "<body><td>x</td><tr><td>y</td></tr><table><td>z</td><tr><td>q</td></tr>"
      "</tr><td>r</td></table></body>");
  EXPECT_EQ((std::vector<std::string>{"x", "y", "z", "q", "r"}), words_of(list));
  std::string text = out.text();
  EXPECT_NE(std::string::npos, text.find("<TD> outside a table row, ignored"));
  EXPECT_NE(std::string::npos, text.find("<TR> outside a table, ignored"));
  ASSERT_NE(nullptr, w.html->tables);
  EXPECT_EQ(1, w.html->tables->nrows);
  EXPECT_EQ(1, w.html->tables->rows[0].ncells);
}

TEST(Format, TableCountsSkipTheContentOfControls) {
  // Without repair, a table end tag inside a select is part of the
  // select's content, which the walk skips: the table goes on after it.
  Widget w;
  without_repair(w);
  PagrixObjectElement *list = w.format(
      "<body><table><tr><td><form action=x><select name=s><option>a</td></tr></table></select>"
      "<tr><td>q</td></tr></form></table>x</body>");
  EXPECT_EQ((std::vector<std::string>{"s", "q", "x"}), words_of(list));
  PagrixTable *t = w.html->tables;
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(nullptr, t->next);
  ASSERT_EQ(2, t->nrows);
  EXPECT_EQ(1, t->rows[1].ncells);
  EXPECT_NE(nullptr, t->rows[1].cells[0].owner);
}

TEST(Format, TableEndClosesItsOpenRowAndCell) {
  // Without repair, a table may end inside a header cell: the cell's bold
  // font, its alignment and the row's end with the table.
  Widget w;
  without_repair(w);
  PagrixObjectElement *list =
      w.format("<body><center><table><tr><th align=right>h</table>after</center></body>");
  auto t = texts(list);
  ASSERT_EQ(2u, t.size());
  EXPECT_EQ(w.html->default_font, t[1]->font);
  EXPECT_EQ(PAGRIX_ALIGN_CENTER, t[1]->halign);
  PagrixTable *table = w.html->tables;
  ASSERT_NE(nullptr, table);
  ASSERT_EQ(1, table->nrows);
  EXPECT_EQ(table->end, table->rows[0].end);
  EXPECT_EQ(table->end, table->rows[0].cells[0].end);
  EXPECT_EQ(1, table->ncols);
}

TEST(Format, CellOrRowStartEndsTheOpenOne) {
  // Without repair, the optional </td>, </th> and </tr> may be left out:
  // the next cell or row ends the open one, with its font, alignment and
  // background.
  Widget w;
  without_repair(w);
  PagrixObjectElement *list = w.format(
      "<body><center><table><tr bgcolor=red><th>a<td bgcolor=blue>b<tr><td>c</table>after"
      "</center></body>");
  auto t = texts(list);
  ASSERT_EQ(4u, t.size());
  EXPECT_EQ(w.html->default_font, t[1]->font) << "b";
  EXPECT_EQ(w.html->default_font, t[3]->font) << "after";
  EXPECT_EQ(PAGRIX_ALIGN_CENTER, t[3]->halign) << "after";
  EXPECT_EQ(w.html->body_bg, t[3]->bg) << "after";
  EXPECT_NE(t[0]->bg, t[1]->bg) << "a and b";
  PagrixTable *table = w.html->tables;
  ASSERT_NE(nullptr, table);
  ASSERT_EQ(2, table->nrows);
  ASSERT_EQ(2, table->rows[0].ncells);
  // Every cell and row ends, and holds its own text.
  for (int r = 0; r < 2; r++) {
    PagrixTableRow &row = table->rows[r];
    EXPECT_NE(nullptr, row.end) << "row " << r;
    for (int c = 0; c < row.ncells; c++) {
      PagrixTableCell &cell = row.cells[c];
      ASSERT_NE(nullptr, cell.start) << r << "," << c;
      ASSERT_NE(nullptr, cell.end) << r << "," << c;
      std::vector<std::string> words;
      for (PagrixObjectElement *el = cell.start; el && el != cell.end; el = el->next)
        for (int i = 0; i < el->n_words; i++) words.push_back(word_text(el->words[i]));
      EXPECT_EQ(1u, words.size()) << r << "," << c;
    }
  }
  EXPECT_EQ(table->rows[0].end, table->rows[0].cells[1].end);
  EXPECT_EQ(table->rows[1].owner->prev, table->rows[0].end);
}

TEST(Format, CellEndTagOfTheOtherKindKeepsTheFonts) {
  // Without repair, a header cell may end with </td> and a data cell with
  // </th>: the bold font goes with the cell that pushed it, whatever the
  // end tag's name.
  Widget w;
  without_repair(w);
  auto t = texts(w.format("<body><table><tr><th>h</td><td>d</td></tr></table>after</body>"));
  ASSERT_EQ(3u, t.size());
  EXPECT_NE(w.html->default_font, t[0]->font) << "h";
  EXPECT_EQ(w.html->default_font, t[1]->font) << "d";
  EXPECT_EQ(w.html->default_font, t[2]->font) << "after";
  t = texts(w.format("<body><i>it<table><tr><td>d</th>e</td></tr></table>after</i></body>"));
  ASSERT_EQ(4u, t.size());
  PagrixFont *italic = t[0]->font;
  EXPECT_NE(w.html->default_font, italic);
  EXPECT_EQ(italic, t[1]->font) << "d";
  EXPECT_EQ(italic, t[2]->font) << "e";
  EXPECT_EQ(italic, t[3]->font) << "after";
}

TEST(Format, SizesAreClampedNotWrapped) {
  Widget w;
  PagrixObjectElement *list = w.format(
      "<body><img src=a.gif width=70000 height=100000 hspace=10 alt=\"big\"><img src=b.gif "
      "alt=\"text size\"><tab size=100000000></body>");
  std::vector<PagrixLayoutWord *> images;
  for (PagrixObjectElement *el = list; el; el = el->next)
    if (el->text_data & PAGRIX_TEXT_IMAGE) images.push_back(&el->words[0]);
  ASSERT_EQ(2u, images.size());
  EXPECT_EQ(PAGRIX_WORD_IMAGE, images[0]->type);
  EXPECT_EQ(65535, images[0]->width);
  EXPECT_EQ(65535, images[0]->height);
  EXPECT_EQ("big", word_text(*images[0]));
  // A file that cannot be read shows the unsupported icon at its own size.
  EXPECT_EQ(32, images[1]->width);
  auto t = texts(list);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(1024, t.back()->len);  // the tab's size is bounded
}

TEST(Format, ImageWordsShowTheImagesAlternativeText) {
  // The alternative text is the image's: its alt attribute with entities
  // expanded, or else the last part of its location. With images off the
  // word makes room for it.
  const char *html =
      "<body><img src=\"/absent/dir/pic.gif\"><img src=\"/absent/b.gif\" alt=\"a &amp; b\">"
      "</body>";
  std::vector<int> widths;
  for (int allow = 1; allow >= 0; allow--) {
    Widget w;
    w.html->allow_images = guint8(allow);
    std::vector<PagrixLayoutWord *> images;
    for (PagrixObjectElement *el = w.format(html); el; el = el->next)
      if (el->text_data & PAGRIX_TEXT_IMAGE) images.push_back(&el->words[0]);
    ASSERT_EQ(2u, images.size());
    EXPECT_EQ("pic.gif", word_text(*images[0]));
    EXPECT_EQ("a & b", word_text(*images[1]));
    widths.push_back(images[0]->width);
    if (!allow) {
      EXPECT_EQ(widths[0] + gdk_text_width(images[0]->font->gdk_font, "pic.gif", 7), widths[1]);
    }
  }
}

TEST(Format, FormControlsBecomeWordsOfTheirSize) {
  Widget w;
  pagrix_test::DebugFile out;
  PagrixObjectElement *list = w.format(
      "<body><form action=x>a<input name=q><select name=s><option>o1<option>o2</select>"
      "<textarea name=t rows=2 cols=3>t</textarea><input type=image name=pic src=absent.gif "
      "width=30 height=12>"
      "<input type=hidden name=h>b</form></body>");
  EXPECT_EQ((std::vector<std::string>{"a", "q", "s", "t", "pic", "h", "b"}), words_of(list));
  int controls = 0;
  for (PagrixObjectElement *el = list; el; el = el->next) {
    if (el->n_words != 1 || !el->words[0].form) continue;
    const PagrixLayoutWord &word = el->words[0];
    PagrixFormComponent *c = word.form;
    EXPECT_EQ(el, c->owner) << c->name;
    EXPECT_EQ(c->name, word_text(word));
    controls++;
    if (c->type == PAGRIX_FORM_IMAGE) {
      // An image word inside an anchor of its own, the size of the image
      // shown: the 32-pixel stand-in of an image that cannot be loaded.
      EXPECT_EQ(PAGRIX_WORD_IMAGE, word.type);
      EXPECT_EQ(PAGRIX_TEXT_IMAGE | PAGRIX_TEXT_ANCHOR, el->text_data);
      ASSERT_NE(nullptr, el->anchor);
      EXPECT_EQ(PAGRIX_URL_FORM_IMAGE, el->anchor->url_type);
      EXPECT_EQ(32, word.width);
      EXPECT_EQ(32, word.height);
    } else {
      EXPECT_EQ(PAGRIX_WORD_FORM, word.type);
      EXPECT_EQ(PAGRIX_TEXT_FORM, el->text_data);
      EXPECT_EQ(c->width, word.width);
      EXPECT_EQ(c->height, word.height);
      EXPECT_EQ(c->width, el->width);
      EXPECT_EQ(c->type == PAGRIX_FORM_HIDDEN, c->width == 0) << c->name;
    }
  }
  EXPECT_EQ(5, controls);
  EXPECT_EQ(std::string::npos, out.text().find("not supported"));
}

// The controls of a form written around a table's rows or cells are the
// form's, and stand in their cells.
TEST(Format, AFormAroundTableRowsHoldsTheControlsOfTheirCells) {
  const char *docs[] = {
      "<body><table><form action=x><tr><td><input name=q></td><td><input name=r></td></tr>"
      "</form></table>after</body>",
      "<body><table><tr><form action=x><td><input name=q></td><td><input name=r></td>"
      "</form></tr></table>after</body>",
  };
  for (const char *doc : docs) {
    Widget w;
    PagrixObjectElement *list = w.format(doc);
    std::vector<std::string> in_cells;
    for (PagrixObjectElement *el = list; el; el = el->next)
      if (el->n_words == 1 && el->words[0].form && el->table)
        in_cells.push_back(el->words[0].form->name);
    EXPECT_EQ((std::vector<std::string>{"q", "r"}), in_cells) << doc;
    ASSERT_NE(nullptr, w.html->forms) << doc;
    EXPECT_EQ(2, w.html->forms->ncomponents) << doc;
    ASSERT_NE(nullptr, w.html->tables) << doc;
    EXPECT_EQ(1, w.html->tables->nrows) << doc;
    EXPECT_EQ(2, w.html->tables->ncols) << doc;
    for (PagrixObjectElement *el : texts(list))
      EXPECT_TRUE(el->words[0].form || !el->table) << word_text(el->words[0]) << doc;
  }
}

TEST(Format, SelectOptionsComeFromTheTextAfterEachOption) {
  Widget w;
  pagrix_test::DebugFile out;
  w.format(
      "<body><form action=x><select name=s><option value=a> first\n  one </option>"
      "<option></option><option>caf&eacute;</select></form></body>");
  ASSERT_NE(nullptr, w.html->forms);
  PagrixFormComponent *select = w.html->forms->components;
  ASSERT_NE(nullptr, select);
  EXPECT_EQ(2, select->maxlength);  // the empty option is left out
  ASSERT_NE(nullptr, select->options);
  EXPECT_STREQ("a", select->options->value);
  // The option menu shows the first option's label.
  EXPECT_STREQ("first one", gtk_label_get_text(GTK_LABEL(GTK_BIN(select->child)->child)));
  ASSERT_NE(nullptr, select->options->next);
  // Numbered by the options before it; the label shown in UTF-8.
  EXPECT_STREQ("1", select->options->next->value);
  EXPECT_STREQ("caf\xc3\xa9",
               gtk_label_get_text(GTK_LABEL(GTK_BIN(select->options->next->child)->child)));
  EXPECT_NE(std::string::npos, out.text().find("Empty <OPTION> tag, ignored (line 2 in input)."));
}

TEST(Format, BodyColoursAndStrictChecking) {
  Widget w;
  w.format("<body text=\"#102030\" bgcolor=\"white\" link=red></body>");
  EXPECT_EQ(0x102030u, w.html->body_fg);
  EXPECT_EQ(0xffffffu, w.html->body_bg);
  EXPECT_EQ(0xff0000u, w.html->anchor_fg);
  // Strictly checked, the first colour that is no HTML 3.2 colour stops
  // the reading and every body colour returns to its default.
  w.html->strict_checking = 1;
  pagrix_test::DebugFile out;
  w.format("<body bgcolor=white text=\"#102030\"></body>");
  EXPECT_EQ(w.html->def_body_fg, w.html->body_fg);
  EXPECT_EQ(w.html->def_body_bg, w.html->body_bg);
  EXPECT_NE(std::string::npos, out.text().find("color #102030 not known"));
  w.html->strict_checking = 0;
  w.html->allow_color_switching = 0;
  PagrixObjectElement *list = w.format("<body><font color=red>x</font></body>");
  EXPECT_EQ(w.html->body_fg, texts(list)[0]->fg);
}

// The pixel a graphics context draws with.
guint32 gc_pixel(GdkGC *gc) {
  GdkGCValues values;
  gdk_gc_get_values(gc, &values);
  return guint32(values.foreground.pixel);
}

TEST(Format, InvalidBodyColourUndoesTheShadesOfAnEarlierBackground) {
  // Strictly checked, a background read before an invalid colour returns
  // to the default, and the shadow and highlight colours drawn from it
  // return with it.
  pagrix_test::Shown s(200, 100);
  gtk_pagrix_set_strict_checking(s.html, 1);
  gtk_pagrix_source(s.html, "<body>plain</body>");
  pagrix_test::Shown::settle();
  guint32 top = gc_pixel(s.html->top_shadow_gc), bottom = gc_pixel(s.html->bottom_shadow_gc);
  pagrix_test::DebugFile out;
  gtk_pagrix_source(s.html, "<body bgcolor=red link=\"#123456\">coloured</body>");
  pagrix_test::Shown::settle();
  EXPECT_EQ(s.html->def_body_bg, s.html->body_bg);
  EXPECT_EQ(top, gc_pixel(s.html->top_shadow_gc));
  EXPECT_EQ(bottom, gc_pixel(s.html->bottom_shadow_gc));
}

// A document of tag soup: unclosed and misnested tags of every kind.
std::string tag_soup(size_t bytes, unsigned seed) {
  static const char *const pieces[] = {"<table><tr><td>",
                                       "<td colspan=3>",
                                       "</table>",
                                       "<ul><li>",
                                       "<ol type=a><li>",
                                       "</ul>",
                                       "<a href=\"x.html\">",
                                       "</a>",
                                       "<a name=n>",
                                       "<b>",
                                       "<i>",
                                       "</b>",
                                       "<font size=+1 color=red>",
                                       "</font>",
                                       "<p>",
                                       "<br>",
                                       "<pre>\tpre text\n</pre>",
                                       "<h2>",
                                       "</h2>",
                                       "<hr width=40%>",
                                       "<img src=i.gif alt=\"i\" width=10>",
                                       "<center>",
                                       "</center>",
                                       "<blockquote>",
                                       "word ",
                                       "two words ",
                                       "&amp; ",
                                       "<tt>",
                                       "<div align=right>",
                                       "<tr>",
                                       "</td>",
                                       "<caption>cap"};
  std::mt19937 rng(seed);
  std::string out = "<html><body>";
  while (out.size() < bytes) out += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
  return out + "</body></html>";
}

double format_seconds(Widget &w, const std::string &text) {
  w.html->bad_html_warnings = 0;
  w.html->elements = _PagrixparseHTML(w.html, w.html->elements, text.c_str(), nullptr);
  clock_t start = clock();
  _PagrixFormatObjects(w.html, w.html);
  return double(clock() - start) / CLOCKS_PER_SEC;
}

TEST(Format, TimeGrowsLinearlyWithTheDocument) {
  Widget w;
  format_seconds(w, tag_soup(64 * 1024, 1));  // fonts and colours loaded once
  double small = 1e9, large = 1e9;
  for (int round = 0; round < 3; round++) {
    small = std::min(small, format_seconds(w, tag_soup(256 * 1024, 2)));
    large = std::min(large, format_seconds(w, tag_soup(1024 * 1024, 3)));
  }
  // Four times the text: about four times the time; a formatter that
  // scanned earlier words or rebuilt strings would take sixteen.
  EXPECT_LT(large, small * 8) << "256 KB: " << small << " s, 1 MB: " << large << " s";
  EXPECT_NE(nullptr, w.html->formatted);
}

// A map's areas are read in one pass, whatever their number: a page of one
// map with many areas costs no more per area than a page with few.
TEST(Format, AMapOfManyAreasTakesTimeLinearInTheAreas) {
  auto map_of = [](int areas) {
    std::string text = "<body><map name=\"m\">";
    for (int i = 0; i < areas; i++)
      text += "<area shape=rect coords=\"0,0," + std::to_string(i % 90 + 1) + ",9\" href=\"a\">";
    return text + "</map></body>";
  };
  Widget w;
  format_seconds(w, map_of(1000));
  double small = 1e9, large = 1e9;
  for (int round = 0; round < 3; round++) {
    small = std::min(small, format_seconds(w, map_of(10000)));
    large = std::min(large, format_seconds(w, map_of(40000)));
  }
  EXPECT_LT(large, small * 8) << "10,000 areas: " << small << " s, 40,000: " << large << " s";
}

}  // namespace
