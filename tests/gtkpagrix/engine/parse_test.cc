// The parser: element table and placement rules, repair of badly nested
// HTML, the four modes, the pass driver and the regenerated text.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "debug-file.h"
#include "gtk-pagrix.h"
#include "pagrix-debug.h"
#include "test-support.h"
#include "pagrix-parse.h"
#include "parse-private.h"
#include "test-support.h"

namespace {

// Frees an object list when the test ends.
struct Objects {
  PagrixObject *list = nullptr;
  // Takes over the list: from here on it is freed when the guard goes out of scope, so it must not
  // also be handed to _PagrixFreeObjects or to a later parse as its previous list.
  explicit Objects(PagrixObject *l) : list(l) {}
  // Runs as well when a failed ASSERT leaves the test early, which a call to _PagrixFreeObjects at
  // the end of the test would not.
  ~Objects() { _PagrixFreeObjects(list); }
  // Two copies would hold the same pointer and free the list twice.
  Objects(const Objects &) = delete;
  Objects &operator=(const Objects &) = delete;
};

// Copies the text into a string and frees the C buffer; the list stays with the caller. A null
// list has null text, which becomes "", so an input that gave no objects compares equal to an
// empty string.
std::string regenerate(PagrixObject *list) {
  char *text = _PagrixTextGetString(list);
  std::string s = text ? text : "";
  free(text);
  return s;
}

// Changes only the mime type and the warning mask of the defaults; tests set further fields on the
// result. The mask is 0 unless a test wants the messages.
PagrixParserSettings settings_for(const char *mime, guint8 warnings = 0) {
  PagrixParserSettings s;
  _PagrixParserSettingsInit(&s);
  s.mime_type = mime;
  s.bad_html_warnings = warnings;
  return s;
}

// Parses and writes the list out again, so the tables below compare whole documents as text. The
// settings are local: a test that needs what the parser writes back into them, such as is_html,
// has to call the parser itself.
std::string parse_to_html(const std::string &input, const char *mime = "text/html",
                          guint8 warnings = 0) {
  PagrixParserSettings s = settings_for(mime, warnings);
  Objects o(_PagrixParseWithSettings(&s, nullptr, input.c_str()));
  return regenerate(o.list);
}

using WarningFile = pagrix_test::DebugFile;

/* ------------------------------------------------------ element table */

TEST(ElementTable, TokenToIdFindsLowerCaseNamesOnly) {
  Parser *p = _ParserCreate(nullptr);
  p->bad_html_warnings = 0;
  // The literal numbers pin positions in the element table. The loop below compares HTML_TOKENS
  // with itself and would still pass if an element were inserted before p; these lines would not.
  EXPECT_EQ(49, _ParserTokenToId(p, "p", FALSE));
  EXPECT_EQ(0, _ParserTokenToId(p, "!doctype", FALSE));
  EXPECT_EQ(71, _ParserTokenToId(p, "var", FALSE));
  // The lookup does not fold case, so a name must be in lower case before it gets here. Through
  // the whole parser "<B>" does come out as b, as the repair table shows.
  EXPECT_EQ(-1, _ParserTokenToId(p, "P", FALSE));
  EXPECT_EQ(-1, _ParserTokenToId(p, "plain text", FALSE));
  EXPECT_EQ(-1, _ParserTokenToId(p, "blink", FALSE));
  // A name is the whole name: neither the start of a longer one nor
  // a longer one that starts like it.
  for (const char *near : {"ta", "tabl", "tables", "b ", "bod", "bodyx", "h", "h7", "!doc"})
    EXPECT_EQ(-1, _ParserTokenToId(p, near, FALSE)) << near;
  // Stops before PAGRIX_TAG_TEXT, the id of text runs, which _ParserVerify also refuses as an
  // element.
  for (int id = 0; id < PAGRIX_TAG_TEXT; id++)
    EXPECT_EQ(id, _ParserTokenToId(p, HTML_TOKENS[id], FALSE)) << HTML_TOKENS[id];
  _ParserDelete(p);
}

TEST(ElementTable, BadArgumentsFailTheirChecks) {
  // Has to stand before the calls, since it is what collects the messages they log.
  vorla_test::LogCapture log;
  Parser *p = _ParserCreate(nullptr);
  EXPECT_EQ(-1, _ParserTokenToId(p, nullptr, FALSE));
  // PAGRIX_TAG_TEXT is the first id past the accepted range, so this tests the upper bound
  // exactly.
  EXPECT_EQ(-1, _ParserVerify(p, PAGRIX_TAG_TEXT, FALSE));
  EXPECT_EQ(-1, _ParserVerify(nullptr, PAGRIX_TAG_P, FALSE));
  _ParserDelete(p);
  EXPECT_TRUE(log.contains("assertion `token != NULL' failed."));
  EXPECT_TRUE(log.contains("assertion `id >= 0 && id < PAGRIX_TAG_TEXT' failed."));
  EXPECT_TRUE(log.contains("assertion `parser != NULL' failed."));
  // One message for each of the three bad calls and no more: creating and deleting the parser must
  // log nothing critical either.
  EXPECT_EQ(3u, log.count(G_LOG_LEVEL_CRITICAL));
}

TEST(ElementTable, EmptyAndHeadElements) {
  // Ids whose objects never get an end tag. Text is among them because it shares the id space with
  // the elements although it is a run of characters.
  const int empty[] = {PAGRIX_TAG_DOCTYPE, PAGRIX_TAG_AREA, PAGRIX_TAG_BR,  PAGRIX_TAG_HR,
                       PAGRIX_TAG_IMG,     PAGRIX_TAG_META, PAGRIX_TAG_TAB, PAGRIX_TAG_TEXT};
  for (int id : empty) EXPECT_FALSE(_ParserIsElementTerminated(id)) << id;
  EXPECT_TRUE(_ParserIsElementTerminated(PAGRIX_TAG_P));
  EXPECT_TRUE(_ParserIsElementTerminated(PAGRIX_TAG_TD));
  // Elements that do not open the implicit body. Text is one of these too, which is why
  // "before<p>x" loses its first word in the repair table.
  EXPECT_FALSE(_ParserIsBodyElement(PAGRIX_TAG_TITLE));
  EXPECT_FALSE(_ParserIsBodyElement(PAGRIX_TAG_HTML));
  EXPECT_FALSE(_ParserIsBodyElement(PAGRIX_TAG_TEXT));
  EXPECT_TRUE(_ParserIsBodyElement(PAGRIX_TAG_BODY));
  EXPECT_TRUE(_ParserIsBodyElement(PAGRIX_TAG_P));
}

TEST(ElementStack, PopWithNothingOpenKeepsTheBottom) {
  Parser *p = _ParserCreate(nullptr);
  // With nothing open the pop answers 0, the id of the bottom entry. That is also the table index
  // of "!doctype", so the number alone does not tell the two apart.
  EXPECT_EQ(0, _ParserPopState(p));
  // The bottom entry is a member of the parser itself, so popping must leave it in place;
  // comparing the address shows that the stack is back at its start.
  EXPECT_EQ(&p->state_base, p->state_stack);
  _ParserPushState(p, PAGRIX_TAG_UL);
  _ParserPushState(p, PAGRIX_TAG_LI);
  EXPECT_TRUE(_ParserOnStack(p, PAGRIX_TAG_UL));
  // The bottom entry is searched like the others, so 0 is found however much is open above it.
  EXPECT_TRUE(_ParserOnStack(p, 0));
  EXPECT_FALSE(_ParserOnStack(p, PAGRIX_TAG_OL));
  EXPECT_EQ(PAGRIX_TAG_LI, _ParserPopState(p));
  // UL is still open here, as only LI was popped. Clearing drops it without a pop for each entry
  // and leaves the bottom.
  _ParserClearStack(p);
  EXPECT_FALSE(_ParserOnStack(p, PAGRIX_TAG_UL));
  EXPECT_EQ(&p->state_base, p->state_stack);
  _ParserDelete(p);
}

// A comment cut on its own, outside a parse of the parser's text, still
// moves the parser's line count past the newlines inside it.
TEST(ParserComments, CuttingACommentCountsItsLines) {
  const struct {
    const char *text;  // from the "!" on
    const char *after;
    int lines;
  } rows[] = {
      {"!--\none\ntwo\n-->after", "after", 3},
      {"!>after", "after", 0},
      {"!-- a\n-- b -->after", "after", 1},  // six dashes, nothing further
      {"!--\n\nnever closed", "", 2},
  };
  for (const auto &row : rows) {
    Parser *p = _ParserCreate(nullptr);
    p->bad_html_warnings = 0;
    // The cut takes a writable buffer, so the literal is copied first, and the copy has to live
    // until the returned rest has been compared.
    std::string text = row.text;
    char *next = _ParserCutComment(p, &text[0]);
    EXPECT_STREQ(row.after, next) << row.text;
    EXPECT_EQ(1 + row.lines, p->line) << row.text;
    _ParserDelete(p);
  }
}

// One question to _ParserCheckElementOccurance. When the expected value is neither allowed nor
// refused, it is the id of the element that has to be opened first.
struct PlacementRow {
  std::vector<int> stack;  // open elements, bottom first
  int element;
  int expected;  // PAGRIX_TAG_TEXT allowed, -1 refused, else insert
  // Sets strict_checking; rows that differ only in this field show what the strict mode refuses in
  // addition, such as a p inside b.
  bool strict;
};

TEST(ElementTable, OccurrenceRules) {
  const int A = PAGRIX_TAG_TEXT, R = -1;
  // The answer depends on the whole stack and not just on its top: li inside p asks for a ul when
  // no list is open, but is refused when a ul lies below the p. The td row for body shows how the
  // answer is used: it gives tr, and "<td>x" is repaired to a tr holding the td.
  const PlacementRow rows[] = {
      {{PAGRIX_TAG_TR, PAGRIX_TAG_TD}, PAGRIX_TAG_TD, PAGRIX_TAG_TR, false},
      {{PAGRIX_TAG_BODY, PAGRIX_TAG_TD}, PAGRIX_TAG_TD, PAGRIX_TAG_TR, false},
      {{PAGRIX_TAG_TR, PAGRIX_TAG_B}, PAGRIX_TAG_TD, R, false},
      {{PAGRIX_TAG_TR}, PAGRIX_TAG_TD, A, false},
      {{PAGRIX_TAG_BODY}, PAGRIX_TAG_TD, PAGRIX_TAG_TR, false},
      {{PAGRIX_TAG_UL, PAGRIX_TAG_P}, PAGRIX_TAG_LI, R, false},
      {{PAGRIX_TAG_BODY, PAGRIX_TAG_P}, PAGRIX_TAG_LI, PAGRIX_TAG_UL, false},
      {{PAGRIX_TAG_OL}, PAGRIX_TAG_LI, A, false},
      {{PAGRIX_TAG_BODY}, PAGRIX_TAG_DD, PAGRIX_TAG_DL, false},
      {{PAGRIX_TAG_DL, PAGRIX_TAG_DD, PAGRIX_TAG_B}, PAGRIX_TAG_DT, R, false},
      {{}, PAGRIX_TAG_HTML, A, false},
      {{PAGRIX_TAG_HTML}, PAGRIX_TAG_HTML, R, false},
      {{PAGRIX_TAG_HEAD}, PAGRIX_TAG_BODY, PAGRIX_TAG_HEAD, false},
      {{PAGRIX_TAG_BODY, PAGRIX_TAG_P}, PAGRIX_TAG_BODY, PAGRIX_TAG_HTML, false},
      {{PAGRIX_TAG_BODY}, PAGRIX_TAG_TITLE, PAGRIX_TAG_HEAD, false},
      {{PAGRIX_TAG_BODY}, PAGRIX_TAG_AREA, PAGRIX_TAG_MAP, false},
      {{PAGRIX_TAG_BODY}, PAGRIX_TAG_OPTION, PAGRIX_TAG_SELECT, false},
      {{PAGRIX_TAG_BODY}, PAGRIX_TAG_FRAME, PAGRIX_TAG_FRAMESET, false},
      {{PAGRIX_TAG_BODY}, PAGRIX_TAG_TR, R, false},
      {{PAGRIX_TAG_A}, PAGRIX_TAG_A, R, false},
      {{PAGRIX_TAG_B}, PAGRIX_TAG_A, A, false},
      {{PAGRIX_TAG_PRE}, PAGRIX_TAG_IMG, A, false},
      {{PAGRIX_TAG_PRE}, PAGRIX_TAG_IMG, R, true},
      {{PAGRIX_TAG_UL}, PAGRIX_TAG_B, R, false},
      {{PAGRIX_TAG_UL}, PAGRIX_TAG_P, PAGRIX_TAG_LI, false},
      {{PAGRIX_TAG_DL}, PAGRIX_TAG_P, PAGRIX_TAG_DD, false},
      {{PAGRIX_TAG_TABLE}, PAGRIX_TAG_P, PAGRIX_TAG_TD, false},
      {{PAGRIX_TAG_B}, PAGRIX_TAG_P, A, false},
      {{PAGRIX_TAG_B}, PAGRIX_TAG_P, R, true},
      {{PAGRIX_TAG_FORM}, PAGRIX_TAG_FORM, R, false},
      {{PAGRIX_TAG_BODY}, PAGRIX_TAG_FORM, A, false},
      {{PAGRIX_TAG_B}, PAGRIX_TAG_TABLE, R, false},
      {{PAGRIX_TAG_UL}, PAGRIX_TAG_TABLE, PAGRIX_TAG_LI, false},
      {{PAGRIX_TAG_B}, PAGRIX_TAG_HR, A, false},
      {{PAGRIX_TAG_B}, PAGRIX_TAG_HR, R, true},
  };
  for (const PlacementRow &row : rows) {
    // A fresh parser for each row keeps the open elements of one row from deciding the next.
    Parser *p = _ParserCreate(nullptr);
    p->bad_html_warnings = 0;
    // Fixed for the whole table, so the rows describe the rules with this setting on; a case with
    // it off would need a column of its own.
    p->allow_stray_rules = 1;
    p->strict_checking = row.strict;
    for (int id : row.stack) _ParserPushState(p, id);
    // With an empty stack the top is 0, as _ParserPopState reports it. A failure message then
    // names it "!doctype", the entry at index 0.
    int top = row.stack.empty() ? 0 : row.stack.back();
    EXPECT_EQ(row.expected, _ParserCheckElementOccurance(p, row.element, top))
        << HTML_TOKENS[row.element] << " in " << HTML_TOKENS[top];
    _ParserDelete(p);
  }
}

// This check sees only the open element and the new one, so nothing is pushed. It is separate from
// the occurrence rules: p in ul passes here outside strict mode, while the occurrence check still
// asks for an li around it.
TEST(ElementTable, ContentRules) {
  struct Row {
    // 0 stands for the bottom of the stack, with no element open.
    int open;
    int element;
    bool allowed;
    bool strict;
  };
  const Row rows[] = {
      {0, PAGRIX_TAG_TABLE, true, false},
      {PAGRIX_TAG_PRE, PAGRIX_TAG_B, true, false},
      {PAGRIX_TAG_PRE, PAGRIX_TAG_IMG, false, false},
      {PAGRIX_TAG_PRE, PAGRIX_TAG_BIG, false, false},
      {PAGRIX_TAG_PRE, PAGRIX_TAG_SMALL, false, false},
      {PAGRIX_TAG_PRE, PAGRIX_TAG_SUB, false, false},
      {PAGRIX_TAG_PRE, PAGRIX_TAG_SUP, false, false},
      {PAGRIX_TAG_PRE, PAGRIX_TAG_BASEFONT, false, false},
      {PAGRIX_TAG_PRE, PAGRIX_TAG_TEXT, true, false},
      {PAGRIX_TAG_HTML, PAGRIX_TAG_BODY, true, false},
      {PAGRIX_TAG_HTML, PAGRIX_TAG_P, false, false},
      {PAGRIX_TAG_HEAD, PAGRIX_TAG_TITLE, true, false},
      {PAGRIX_TAG_BODY, PAGRIX_TAG_TABLE, true, false},
      {PAGRIX_TAG_BODY, PAGRIX_TAG_TD, false, false},
      {PAGRIX_TAG_TABLE, PAGRIX_TAG_TR, true, false},
      {PAGRIX_TAG_TR, PAGRIX_TAG_TD, true, false},
      {PAGRIX_TAG_B, PAGRIX_TAG_I, true, false},
      {PAGRIX_TAG_B, PAGRIX_TAG_TABLE, false, false},
      {PAGRIX_TAG_H1, PAGRIX_TAG_P, true, false},
      {PAGRIX_TAG_H1, PAGRIX_TAG_P, false, true},
      {PAGRIX_TAG_UL, PAGRIX_TAG_P, true, false},
      {PAGRIX_TAG_UL, PAGRIX_TAG_P, false, true},
      {PAGRIX_TAG_FORM, PAGRIX_TAG_FORM, false, false},
      {PAGRIX_TAG_FORM, PAGRIX_TAG_TABLE, true, false},
      {PAGRIX_TAG_TD, PAGRIX_TAG_H2, true, false},
      {PAGRIX_TAG_LI, PAGRIX_TAG_H2, false, false},
      {PAGRIX_TAG_TITLE, PAGRIX_TAG_B, false, false},
      {PAGRIX_TAG_AREA, PAGRIX_TAG_B, false, false},
      {PAGRIX_TAG_BR, PAGRIX_TAG_TABLE, true, false},
  };
  for (const Row &row : rows) {
    Parser *p = _ParserCreate(nullptr);
    p->bad_html_warnings = 0;
    p->strict_checking = row.strict;
    // The check answers with a number; the comparison with 0 turns it into a bool, so that any
    // non-zero answer counts as allowed.
    EXPECT_EQ(row.allowed, _ParserCheckElementContent(p, row.element, row.open) != 0)
        << HTML_TOKENS[row.element] << " in " << HTML_TOKENS[row.open];
    _ParserDelete(p);
  }
}

/* ------------------------------------------------------------- repair */

struct RepairRow {
  const char *input;
  const char *expected;
};

TEST(Parser, RepairsToProperlyNestedHtml) {
  // Missing end tags are inserted from the innermost open element outwards. In "<b><i><u>x</b>"
  // the end of b finds u on top, so u and i are closed first and then b; the inserted body is
  // closed when the input ends. End tags with nothing to close, such as the "</b>" in
  // "<i>x</b>y</i>", are dropped.
  const RepairRow rows[] = {
      {"<p>one<p>two", "<body><p>one</p><p>two</p></body>"},
      {"<b><i>x</b>", "<body><b><i>x</i></b></body>"},
      {"<b><i><u>x</b>", "<body><b><i><u>x</u></i></b></body>"},
      {"<td>x", "<body><tr><td>x</td></tr></body>"},
      {"<li>x", "<body><ul><li>x</li></ul></body>"},
      {"<b/bold/", "<body><b>bold</b></body>"},
      // An empty element has no content to end: the tag is unknown text.
      {"<p><br/>hello</p>", "<body><p>hello</p></body>"},
      {"</br>", "<body></body>"},
      {"<B>Up</B>", "<body><b>Up</b></body>"},
      {"<A HREF=x>hi</a>", "<body><a HREF=x>hi</a></body>"},
      {"<html><head><title>t</title></head><body><p>x</p></body></html>",
       "<html><head><title>t</title></head><body><p>x</p></body></html>"},
      {"before<p>x", "<body><p>x</p></body>"},
      {"<p>a<!-- <b> -->b", "<body><p>ab</p></body>"},
      {"<p>a<!>b", "<body><p>ab</p></body>"},
      // Six dashes: the comment runs on to a later "-->" ...
      {"<p>a<!--- x ---> -->b", "<body><p>ab</p></body>"},
      // ... unless a "<" that starts no dash run comes first.
      {"<p>a<!--- x ---> <b> -->c", "<body><p>a <b> -->c</b></p></body>"},
      {"<b>x</>y", "<body><b>x</b>y</body>"},
      {"<p>x</p>after", "<body><p>x</p>after</body>"},
      {"<b>x<>y", "<body><b>x<b>y</b></b></body>"},
      {"<ul><li>a<li>b</ul>", "<body><ul><li>a</li><li>b</li></ul></body>"},
      {"<table><tr><td>a<td>b</table>",
       "<body><table><tr><td>a</td><td>b</td></tr></table></body>"},
      {"<a href=\"x>y\">t</a>", "<body><a href=\"x>y\">t</a></body>"},
      // Text does not open the body; only a body element's tag does.
      {"<blink>x</blink><p>y", "x<body><p>y</p></body>"},
      {"<i>x</b>y</i>", "<body><i>xy</i></body>"},
      // Head elements open a head where they stand; the implicit body is
      // opened without placement checks.
      {"<script>a<b</script><p>", "<head><script>a<b</script><body><p></p></body></head>"},
      {"<p>a<style>b</STYLE>", "<body><p>a<head><style>b</style></head></p></body>"},
      // A script written as a null-end tag keeps its content once.
      {"<p>a<script/xy/b</script>c", "<body><p>a<head><script>xy/b</script>c</head></p></body>"},
      {"<p>x<a <b>y", "<body><p>x<a><b>y</b></a></p></body>"},
  };
  // The expected strings hold element names in lower case but attributes as they were written, so
  // "HREF=x" stays in capitals.
  for (const RepairRow &row : rows) EXPECT_EQ(row.expected, parse_to_html(row.input)) << row.input;
}

// A "<" that no name, slash, "!", "?" or ">" follows starts no tag: it is
// text, as a reader of "a < b" or "<3" expects, and the text after it is
// kept.
TEST(Parser, ALessThanSignThatStartsNoTagIsText) {
  // The decision is made on the one character after the "<". In "a <<b>" the first sign is
  // followed by another "<" and stays text, while the second is followed by a name and opens b.
  // The \xe9 row does the same with a byte above 127, which must not pass for the start of a name.
  const RepairRow rows[] = {
      {"<p>if a < b then <b>c</b>", "<body><p>if a < b then <b>c</b></p></body>"},
      {"<p>I <3 it</p>", "<body><p>I <3 it</p></body>"},
      {"<p>x <= y<br>z", "<body><p>x <= y<br>z</p></body>"},
      {"<p>a <<b>b</b>", "<body><p>a <<b>b</b></p></body>"},
      {"<p>a <\n\tb", "<body><p>a <\n\tb</p></body>"},
      {"<p>end <", "<body><p>end <</p></body>"},
      {"<p>\xe9<\xe9</p>", "<body><p>\xe9<\xe9</p></body>"},
      // What does start a tag still does.
      {"<p>a<b>b</b>c</>d<>e<!-- x -->f<?pi?>g",
       "<html><body><p>a<b>b</b>cd<b>efg</b></p></body></html>"},
  };
  for (const RepairRow &row : rows) EXPECT_EQ(row.expected, parse_to_html(row.input)) << row.input;
}

// A form written between a table's rows, or between a row's cells, stays
// where it stands: the table keeps its rows and cells, and the controls
// in them stay inside the form.
TEST(Parser, AFormBetweenRowsOrCellsLeavesTheTableWhole) {
  // In the third row the form opens inside the table and its end tag comes after it. Both tags
  // stay where they were written, so that pair crosses the end of the table, while the missing
  // ends of td and tr are filled in as usual. The last row drops an end tag for a form that was
  // never opened.
  const RepairRow rows[] = {
      {"<table><form action=x><tr><td><input name=q></td></tr></form></table>y",
       "<body><table><form action=x><tr><td><input name=q></td></tr></form></table>y</body>"},
      {"<table><tr><form action=x><td>a</td></form></tr></table>y",
       "<body><table><tr><form action=x><td>a</td></form></tr></table>y</body>"},
      {"<table><form action=x><tr><td>a<td>b<tr><td>c</table></form>y",
       "<body><table><form action=x><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"
       "</form>y</body>"},
      // Inside a cell a form opens as before.
      {"<table><tr><td><form action=x>a</form></td></tr></table>",
       "<body><table><tr><td><form action=x>a</form></td></tr></table></body>"},
      {"<p>a</form>b", "<body><p>ab</p></body>"},
  };
  for (const RepairRow &row : rows) EXPECT_EQ(row.expected, parse_to_html(row.input)) << row.input;
}

// An element with an end tag written the XML way, with a slash before
// the tag's ">", is an element with nothing in it: it is no null-end
// construct, whose content would run to the next slash of the document
// and show the markup up to there as text.
TEST(Parser, AnElementWrittenEmptyTheXmlWayHoldsNothing) {
  // What follows the slash decides. In "<b/>" it is the ">", so b is opened and closed at once; in
  // "<b/bold/" it is content, which runs to the second slash. The slash in "b/c" is there to show
  // that no null-end element is still waiting for one.
  const RepairRow rows[] = {
      {"<div/><p>Hello <b>x</b></p>", "<body><div></div><p>Hello <b>x</b></p></body>"},
      {"<p>a<b/>b</p>", "<body><p>a<b></b>b</p></body>"},
      {"<table><tr><td/><td>x</td></tr></table>",
       "<body><table><tr><td></td><td>x</td></tr></table></body>"},
      {"<p>a<B/>b/c", "<body><p>a<b></b>b/c</p></body>"},
      // The null-end construct itself is read as before.
      {"<p><b/bold/ text", "<body><p><b>bold</b> text</p></body>"},
  };
  for (const RepairRow &row : rows) EXPECT_EQ(row.expected, parse_to_html(row.input)) << row.input;
}

TEST(Parser, FirstPassAlreadyNests) {
  int passes = 0;
  PagrixParserSettings s = settings_for("text/html");
  // The lambda captures nothing, so that it converts to a plain function pointer; whatever it has
  // to change reaches it through document_data.
  s.document_proc = [](PagrixObject *, PagrixDocumentCallbackInfo *info, gpointer data) {
    (*static_cast<int *>(data))++;
    EXPECT_EQ(PAGRIX_DOCUMENT_REASON, info->reason);
    EXPECT_FALSE(info->verified);
    EXPECT_TRUE(info->balanced);
    EXPECT_FALSE(info->conforming);
    EXPECT_FALSE(info->redo);
  };
  s.document_data = &passes;
  Objects o(_PagrixParseWithSettings(&s, nullptr, "<p>one<p>two"));
  // The input lacks two end tags, yet one pass is enough, because the parser inserts them while it
  // builds the list and does not need to read the regenerated text again.
  EXPECT_EQ(1, passes);
}

TEST(Parser, HandlerAskingRedoRunsMorePasses) {
  std::vector<int> levels;
  PagrixParserSettings s = settings_for("text/html");
  s.document_proc = [](PagrixObject *objects, PagrixDocumentCallbackInfo *info, gpointer data) {
    auto *seen = static_cast<std::vector<int> *>(data);
    // Levels count from 0, and the handler is called once after each pass.
    seen->push_back(info->pass_level);
    EXPECT_NE(nullptr, objects);
    // The size is taken after the push. It is 1, 2 and 3 on the first three calls, which ask for
    // another pass, and 4 on the last, which does not: four passes, levels 0 to 3. A handler can
    // so go beyond the three passes that are the limit without one.
    info->redo = seen->size() < 4;
  };
  s.document_data = &levels;
  Objects o(_PagrixParseWithSettings(&s, nullptr, "<b>x</b>"));
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), levels);
  // From the second pass on the regenerated body tag comes first and asks
  // for an html element around it.
  EXPECT_EQ("<html><body><b>x</b></body></html>", regenerate(o.list));
}

TEST(Parser, WithoutHandlerAtMostThreePassesRun) {
  // Closing html silently leaves a list that never nests, however often
  // its regenerated text is parsed again.
  const char *input = "</b></table><head><p></a>";
  // Collects the debug output, so it has to exist before the parse starts.
  pagrix_test::DebugFile file;
  // The level table is global: it is switched back right after the parse, before any check, so
  // that later tests do not print.
  PAGRIX_DEBUG_LEVELS_DEFINED[4] = 1;
  std::string html = parse_to_html(input);
  PAGRIX_DEBUG_LEVELS_DEFINED[4] = 0;
  std::string log = file.text();
  size_t passes = 0;
  // Stepping pos on by one moves past the match just counted; without it find would return the
  // same place for ever. The prefix also matches the "pass 2 done" line looked for below, so the
  // count of 3 requires exactly one such line for each of the passes 0, 1 and 2.
  for (size_t pos = 0; (pos = log.find("parse.c: parseHTML, pass ", pos)) != std::string::npos;
       pos++)
    passes++;
  EXPECT_EQ(3u, passes) << log;
  EXPECT_NE(std::string::npos, log.find("parse.c: parseHTML, pass 2 done, finished")) << log;
  EXPECT_NE(std::string::npos, log.find("parse.c: parseHTML, allocated ")) << log;
  EXPECT_NE(std::string::npos, log.find("_ParserTokenToId statistics\nno of lookups: ")) << log;
}

TEST(Parser, ConformingDocumentReportsConforming) {
  // Zeroed, so if the handler were never called the flags would be false and the checks below
  // would fail.
  PagrixDocumentCallbackInfo seen{};
  // Needs a non-zero mask in contrast to FirstPassAlreadyNests, which runs with mask 0 on a
  // document in need of repair and expects verified and conforming to be false.
  PagrixParserSettings s = settings_for("text/html", 1);
  s.document_proc = [](PagrixObject *, PagrixDocumentCallbackInfo *info, gpointer data) {
    *static_cast<PagrixDocumentCallbackInfo *>(data) = *info;
  };
  s.document_data = &seen;
  Objects o(_PagrixParseWithSettings(&s, nullptr, "<html><body><p>x</p></body></html>"));
  EXPECT_TRUE(seen.conforming);
  EXPECT_TRUE(seen.verified);
  EXPECT_TRUE(seen.balanced);
  EXPECT_FALSE(seen.terminated);
}

TEST(Parser, ObjectsCarryAttributesFlagsAndLines) {
  PagrixParserSettings s = settings_for("text/html");
  // The capitals in the tag and the two spaces between the attributes are deliberate: the checks
  // below expect the name folded and the attributes untouched.
  Objects o(_PagrixParseWithSettings(&s, nullptr, "<p>\n<IMG SRC=a.gif  ALT=x>\n</p>"));
  std::vector<PagrixObject *> v;
  for (PagrixObject *obj = o.list; obj; obj = obj->next) v.push_back(obj);
  // Five objects come from the input and two are the inserted body tags. This is an ASSERT because
  // the indexes below would otherwise read past the end of the vector.
  ASSERT_EQ(7u, v.size());  // body p text img text /p /body
  EXPECT_EQ(nullptr, v[0]->prev);
  EXPECT_EQ(PAGRIX_TAG_BODY, v[0]->id);
  EXPECT_EQ(PAGRIX_TAG_IMG, v[3]->id);
  EXPECT_STREQ("img", v[3]->element);
  EXPECT_STREQ("SRC=a.gif  ALT=x", v[3]->attributes);
  // 0 for an element that takes no end tag, as for text; the p further down has 1.
  EXPECT_EQ(0, v[3]->terminated);
  // The line on which the tag stands: one newline comes before the img, hence 2, and two come
  // before the end of p, hence 3.
  EXPECT_EQ(2, v[3]->line);
  EXPECT_EQ(PAGRIX_TAG_TEXT, v[2]->id);
  EXPECT_EQ(0, v[2]->terminated);
  EXPECT_TRUE(v[5]->is_end);
  EXPECT_EQ(1, v[5]->terminated);
  EXPECT_EQ(3, v[5]->line);
  EXPECT_EQ(v[4], v[5]->prev);
}

TEST(Parser, ScriptContentIsOneTextObject) {
  PagrixParserSettings s = settings_for("text/html");
  Objects o(_PagrixParseWithSettings(&s, nullptr, "<script>ab</script>"));
  // The script is not the first object, because a head is opened around it.
  PagrixObject *obj = o.list;
  while (obj && obj->id != PAGRIX_TAG_SCRIPT) obj = obj->next;
  // Each pointer is asserted before the next step follows it, so a short list fails the test and
  // does not crash it.
  ASSERT_NE(nullptr, obj);
  ASSERT_NE(nullptr, obj->next);
  EXPECT_EQ(PAGRIX_TAG_TEXT, obj->next->id);
  EXPECT_STREQ("ab", obj->next->element);
  ASSERT_NE(nullptr, obj->next->next);
  EXPECT_EQ(PAGRIX_TAG_SCRIPT, obj->next->next->id);
  EXPECT_TRUE(obj->next->next->is_end);
}

/* -------------------------------------------------------------- modes */

TEST(ParserModes, PlainTextGetsSixInsertedTags) {
  // Written in capitals to show that the mime type is matched without regard to case.
  PagrixParserSettings s = settings_for("TEXT/PLAIN");
  // Set to the opposite of what is expected, so that the check after the parse proves that the
  // parser wrote the field.
  s.is_html = 1;
  Objects o(_PagrixParseWithSettings(&s, nullptr, "a <b> c"));
  EXPECT_EQ("<html><body><pre>a <b> c</pre></body></html>", regenerate(o.list));
  EXPECT_EQ(0, s.is_html);
  int n = 0;
  for (PagrixObject *obj = o.list; obj; obj = obj->next, n++) {
    // Every tag object carries terminated 1 and only the text carries 0. Together with the count
    // of 7 this gives the six inserted tags, html, body and pre with their ends, around one text.
    EXPECT_EQ(obj->id != PAGRIX_TAG_TEXT, obj->terminated == 1);
  }
  EXPECT_EQ(7, n);
}

TEST(ParserModes, TextWithoutTagsGivesNothingInHtmlMode) {
  PagrixParserSettings s = settings_for("text/html");
  // The results are expected to be null, so there is no list to guard. The last call shows that a
  // null text is accepted like an empty one.
  EXPECT_EQ(nullptr, _PagrixParseWithSettings(&s, nullptr, "just words"));
  EXPECT_EQ(nullptr, _PagrixParseWithSettings(&s, nullptr, ""));
  EXPECT_EQ(nullptr, _PagrixParseWithSettings(&s, nullptr, nullptr));
}

TEST(ParserModes, UnknownMimeTypeGivesNothing) {
  PagrixParserSettings s = settings_for("foo/bar");
  EXPECT_EQ(nullptr, _PagrixParseWithSettings(&s, nullptr, "<p>x</p>"));
}

TEST(ParserModes, ImageLocationBecomesADocument) {
  // In this mode the text is not markup but the address of the image, which is put into the src of
  // a small document.
  PagrixParserSettings s = settings_for("image/gif");
  std::string location(5000, 'x');  // longer than any fixed template buffer
  Objects o(_PagrixParseWithSettings(&s, nullptr, location.c_str()));
  EXPECT_EQ("<html><body><img src=\"" + location + "\"></body></html>", regenerate(o.list));
  EXPECT_EQ(0, s.is_html);
}

TEST(ParserModes, PerfectModeStoresTagsAsWritten) {
  PagrixParserSettings s = settings_for("text/html-perfect");
  s.is_html = 0;
  // Nothing is repaired here: the crossed end tags of b and i stay in the order written. The
  // unknown element and the comment still vanish, and so does "tail", the text after the last tag.
  Objects o(_PagrixParseWithSettings(&s, nullptr, "<b><i>x</b></i><blink>y<!-- c -->z<br>tail"));
  EXPECT_EQ("<b><i>x</b></i>yz<br>", regenerate(o.list));
  EXPECT_EQ(1, s.is_html);
}

TEST(ParserModes, RightToLeftTextIsReversedAndMirrored) {
  PagrixParserSettings s = settings_for("text/plain");
  // 0 selects right to left.
  s.string_direction = 0;
  Objects o(_PagrixParseWithSettings(&s, nullptr, "a(b)&amp;c/&d"));
  // The characters come out in reverse order and paired ones are turned round: "(b)" reads the
  // same again because its brackets swap both place and shape, and "/" becomes a backslash. The
  // entity "&amp;" moves as one unit, while the bare "&" before d is an ordinary character.
  EXPECT_EQ("<html><body><pre>d&\\c&amp;(b)a</pre></body></html>", regenerate(o.list));
}

/* ----------------------------------------------------------- warnings */

TEST(ParserWarnings, EachKindIsPrintedUnderItsBit) {
  struct Row {
    const char *input;
    guint8 mask;  // 0: printed under any non-zero mask
    const char *message;
  };
  // Each input is chosen to set off the kind of its row. The last two messages belong to no bit of
  // their own and are silent only when the mask is 0.
  const Row rows[] = {
      {"<p></br>", 0x01, "</br>: unknown HTML identifier."},
      {"<p><blink>", 0x01, "<blink>: unknown HTML identifier."},
      {"<b><i>x</b>", 0x10, "Unbalanced terminator: got b while i is required."},
      {"<p>x</ul>", 0x08,
       "A closing block level element (ul) was encountered while it was\n    never opened."},
      {"<td>x", 0x40, "HTML Violation: td may not occur inside body"},
      {"<b><table>", 0x04,
       "A new block level element (table) was encountered while b is still "
       "open."},
      {"<a href=x>a<a href=y>b", 0x20, "Improperly nested element: a may not be nested"},
      {"<tr>x", 0x02, "Terrible HTML! element tr completely out of balance"},
      {"<p>\n<a href=\"x>\n<b>", 0, "\"x: badly placed or missing quote\n    (line 2 in input)"},
      {"<p>\n<!--- x --->y", 0,
       "Bad HTML comment on line 2 of input:\n    number of dashes is no multiple of four "
       "(counted 6 dashes)"},
  };
  for (const Row &row : rows) {
    WarningFile file;
    // A row without a bit of its own is run under 0x40, as any non-zero mask has to do.
    parse_to_html(row.input, "text/html", row.mask ? row.mask : 0x40);
    EXPECT_NE(std::string::npos, file.text().find(row.message)) << row.input << "\n" << file.text();
    // A second capture, so that the messages of the first run cannot be found in the search below.
    WarningFile silent;
    // Turns on every other bit of the seven: for 0x10 the mask is 0x6f. The message must then be
    // missing although the rest are allowed. Rows with mask 0 are run with no warnings at all.
    parse_to_html(row.input, "text/html", (guint8)(row.mask ? 0x7f & ~row.mask : 0));
    EXPECT_EQ(std::string::npos, silent.text().find(row.message)) << row.input;
  }
}

TEST(ParserWarnings, MessageNamesLineAndRoutine) {
  WarningFile file;
  parse_to_html("<p>\n\n<b><i>x</b>", "text/html", 0x10);
  EXPECT_NE(std::string::npos,
            file.text().find("Unbalanced terminator: got b while i is required.\n    (line 3 "
                             "in input)\n    ("))
      << file.text();
  EXPECT_NE(std::string::npos, file.text().find(", _ParserVerify, line ")) << file.text();
}

// Each kind of repair is reported from the code that found it, so the
// source lines the reports name differ from kind to kind.
TEST(ParserWarnings, EachKindNamesTheLineOfItsOwnReport) {
  const struct {
    const char *input, *message;
  } kinds[] = {{"<p></br>", "unknown HTML identifier."},
               {"<b><i>x</b>", "Unbalanced terminator"},
               {"<p>x</ul>", "was encountered while it was\n    never opened."},
               {"<td>x", "HTML Violation"},
               {"<b><table>", "A new block level element"},
               {"<a href=x>a<a href=y>b", "Improperly nested element"},
               {"<tr>x", "Terrible HTML!"}};
  // A set keeps equal line numbers once, so two kinds reported from the same place would make it
  // smaller than the table.
  std::set<std::string> lines;
  for (const auto &kind : kinds) {
    WarningFile file;
    // All seven bits are on, so one input may print several messages; the search below therefore
    // starts from the message of its own kind.
    parse_to_html(kind.input, "text/html", 0x7f);
    std::string text = file.text();
    size_t at = text.find(kind.message);
    ASSERT_NE(at, std::string::npos) << kind.input << "\n" << text;
    static const std::regex position(", _ParserVerify, line (\\d+)\\)");
    std::smatch m;
    // Cutting the text at the message makes the first position found the one that belongs to it.
    // The string needs a name of its own because the match refers into it until the number has
    // been taken out.
    std::string rest = text.substr(at);
    ASSERT_TRUE(std::regex_search(rest, m, position)) << kind.input << "\n" << text;
    lines.insert(m[1]);
  }
  EXPECT_EQ(lines.size(), sizeof kinds / sizeof kinds[0]);
}

TEST(ParserWarnings, UnknownElementTextIsCut) {
  WarningFile file;
  std::string tag(300, 'q');
  parse_to_html("<p><" + tag + ">", "text/html", 0x01);
  // Of the 300 characters 127 are printed, followed directly by the closing sign.
  EXPECT_NE(std::string::npos, file.text().find("<" + std::string(127, 'q') + ">: unknown"))
      << file.text();
}

/* ------------------------------------------------- regeneration etc. */

TEST(TextRegeneration, UsesTableNamesAndKeepsAttributes) {
  Parser *p = _ParserCreate(nullptr);
  char *block = static_cast<char *>(malloc(16));
  // Name and attributes lie in one block: "A", its terminator, then "href=x" with its own, 1 + 1 +
  // 6 + 1 = 9 bytes. The attributes therefore start at offset 2.
  memcpy(block, "A\0href=x", 9);
  PagrixObject *a = _ParserNewObject(p, PAGRIX_TAG_A, block, block + 2, FALSE, TRUE);
  PagrixObject *t = _ParserNewObject(p, PAGRIX_TAG_TEXT, strdup("hi"), nullptr, FALSE, FALSE);
  PagrixObject *e = _ParserNewObject(p, PAGRIX_TAG_A, strdup("A"), nullptr, TRUE, TRUE);
  // _ParserNewObject does not join objects into a list, so both directions are linked by hand.
  a->next = t;
  t->prev = a;
  t->next = e;
  e->prev = t;
  // The stored name is "A" but the output has "a": the name is taken from the table by id, while
  // the attributes are copied as they are.
  EXPECT_EQ("<a href=x>hi</a>", regenerate(a));
  EXPECT_EQ(nullptr, _PagrixTextGetString(nullptr));
  _PagrixFreeObjects(a);
  _ParserDelete(p);
}

TEST(TextRegeneration, LongestLineInPixels) {
  PagrixParserSettings s = settings_for("text/plain");
  Objects o(_PagrixParseWithSettings(&s, nullptr, "ab\n\tx\nlast line here"));
  // "last line here" has 14 characters at 7 pixels each, 98 in all; the line with the tab is
  // shorter.
  EXPECT_EQ(14 * 7, _PagrixObjectsMaxLineLength(o.list, 10000));
  // The result is capped at three quarters of the second argument: 75 of 100, which is less than
  // the 98 the text needs.
  EXPECT_EQ(75, _PagrixObjectsMaxLineLength(o.list, 100));
  PagrixParserSettings h = settings_for("text/html");
  Objects tags(_PagrixParseWithSettings(&h, nullptr, "<hr>"));
  // Without text the answer is a fixed 560, both for a list of tags and for no list. The cap still
  // applies: 640 gives 480 two lines further down.
  EXPECT_EQ(560, _PagrixObjectsMaxLineLength(tags.list, 10000));
  EXPECT_EQ(560, _PagrixObjectsMaxLineLength(nullptr, 10000));
  EXPECT_EQ(480, _PagrixObjectsMaxLineLength(tags.list, 640));
  vorla_test::LogCapture log;
  EXPECT_EQ(0, _PagrixGetMaxLineLength(nullptr));
  EXPECT_TRUE(log.contains("assertion `GTK_IS_PAGRIX(html)' failed."));
}

TEST(ParserVerification, FindsFirstMisnestedEndTag) {
  // The perfect mode keeps tags as written; the normal mode would have repaired the nesting before
  // the check could see it.
  PagrixParserSettings s = settings_for("text/html-perfect");
  Objects o(_PagrixParseWithSettings(&s, nullptr, "<b><i>x</b></i>"));
  // The result points at an object inside the list, here the "</b>" that arrives while i is still
  // open, so it must not be freed on its own.
  PagrixObject *fault = _ParserVerifyVerification(o.list);
  ASSERT_NE(nullptr, fault);
  EXPECT_EQ(PAGRIX_TAG_B, fault->id);
  EXPECT_TRUE(fault->is_end);
  // The br has no end tag and must not count as left open; null means that everything nests.
  Objects good(_PagrixParseWithSettings(&s, nullptr, "<b><i>x<br></i></b>"));
  EXPECT_EQ(nullptr, _ParserVerifyVerification(good.list));
}

TEST(Parser, PreviousListIsFreed) {
  PagrixParserSettings s = settings_for("text/html");
  // Held as a bare pointer on purpose: the second parse takes the list over and frees it, and a
  // guard would free it again.
  PagrixObject *first = _PagrixParseWithSettings(&s, nullptr, "<p>x");
  ASSERT_NE(nullptr, first);
  Objects second(_PagrixParseWithSettings(&s, first, "<p>y"));
  EXPECT_EQ("<body><p>y</p></body>", regenerate(second.list));
  // Under the sanitizer build a leak of the first list fails the test.
  EXPECT_EQ(nullptr, _PagrixParseWithSettings(&s, nullptr, nullptr));
}

// The objects of a list share their storage: freeing the rest of a list
// keeps its start, and texts of any size keep every byte.
TEST(Parser, FreeingTheRestOfAListKeepsItsStart) {
  std::string big(300 * 1000, 'x');
  std::string doc;
  for (int i = 0; i < 20000; i++) doc += "<p>para " + std::to_string(i) + "</p>";
  doc += "<pre>" + big + "</pre><p>last</p>";
  PagrixParserSettings s = settings_for("text/html");
  PagrixObject *list = _PagrixParseWithSettings(&s, nullptr, doc.c_str());
  ASSERT_NE(nullptr, list);
  // Ten steps from the body tag lead past three paragraphs of three objects each to the start tag
  // of the fourth. That is why the expected text at the end stops after an opened "<p>".
  PagrixObject *cut = list;
  for (int i = 0; i < 10; i++) cut = cut->next;
  PagrixObject *rest = cut->next;
  // The list is cut in both directions, so that neither half leads into the other when it is
  // freed.
  cut->next = nullptr;
  rest->prev = nullptr;
  const PagrixObject *pre_text = nullptr;
  for (PagrixObject *obj = rest; obj; obj = obj->next)
    if (obj->id == PAGRIX_TAG_TEXT && strlen(obj->element) == big.size()) pre_text = obj;
  ASSERT_NE(nullptr, pre_text);
  EXPECT_EQ(big, pre_text->element);
  // From here on pre_text points to freed storage; its bytes had to be compared before.
  _PagrixFreeObjects(rest);
  // The guard is made only now, when the kept part is a list of its own; it frees just those
  // eleven objects.
  Objects start(list);
  EXPECT_EQ("<body><p>para 0</p><p>para 1</p><p>para 2</p><p>", regenerate(start.list));
}

/* ------------------------------------------------------ property test */

// Generates a properly nested document from the element families the
// repair rules place without change.
class DocumentGenerator {
 public:
  // The same seed repeats the same draws, so a document can be made again from the seed a failure
  // prints.
  explicit DocumentGenerator(unsigned seed) : rng_(seed) {}

  std::string document() {
    std::string out = "<html><head><title>" + word() + "</title></head><body>";
    int blocks = 1 + pick(6);
    for (int i = 0; i < blocks; i++) block(out, 0);
    out += "</body></html>";
    return out;
  }

 private:
  // Gives 0 to n - 1, so n must be above 0. Callers pass the number of entries or cases by hand,
  // and it has to be changed together with the array or switch it chooses from.
  int pick(int n) { return (int)(rng_() % (unsigned)n); }
  std::string word() {
    static const char *const words[] = {"alpha", "beta", "gamma &amp; delta", "x", "tab\there"};
    return words[pick(5)];
  }
  // Appends one to four items and calls itself for the content of an inline element. From depth 3
  // on only words are written, so at most three such elements nest and the recursion ends.
  void inline_run(std::string &out, int depth) {
    static const char *const inl[] = {"b", "i", "em", "tt", "code", "strong", "u"};
    int n = 1 + pick(4);
    for (int i = 0; i < n; i++) {
      switch (depth < 3 ? pick(5) : 0) {
        case 0: out += word() + " "; break;
        case 1: {
          const char *t = inl[pick(7)];
          out += std::string("<") + t + ">";
          inline_run(out, depth + 1);
          out += std::string("</") + t + ">";
          break;
        }
        case 2:
          // A link holds only a word. Letting it hold an inline run could put a link inside a
          // link, which the occurrence rules refuse, and the document would no longer come through
          // unchanged.
          out += "<a href=\"u" + std::to_string(pick(100)) + ".html\">" + word() + "</a>";
          break;
        case 3: out += "<br>"; break;
        default: out += "<img src=i.gif alt=x>"; break;
      }
    }
  }
  // Table cells and div call it again one level deeper; at depth 2 only paragraphs are written,
  // which ends the recursion. Blocks are never put inside inline elements or list items, where the
  // rules may refuse them.
  void block(std::string &out, int depth) {
    switch (depth < 2 ? pick(5) : 0) {
      case 0:
        out += "<p>";
        inline_run(out, 0);
        out += "</p>";
        break;
      case 1: {
        out += "<ul>";
        int n = 1 + pick(3);
        for (int i = 0; i < n; i++) {
          out += "<li>";
          inline_run(out, 0);
          out += "</li>";
        }
        out += "</ul>";
        break;
      }
      case 2:
        out += "<pre>";
        // Only a word, since pre does not accept every inline element; img, for one, fails its
        // content rule.
        out += word();
        out += "</pre>";
        break;
      case 3: {
        out += "<table border=1>";
        int rows = 1 + pick(2);
        for (int r = 0; r < rows; r++) {
          out += "<tr>";
          int cells = 1 + pick(3);
          for (int c = 0; c < cells; c++) {
            out += "<td>";
            block(out, depth + 1);
            out += "</td>";
          }
          out += "</tr>";
        }
        out += "</table>";
        break;
      }
      default:
        out += "<div align=center>";
        block(out, depth + 1);
        out += "</div>";
        break;
    }
  }
  std::mt19937 rng_;
};

// What two lists must share to count as equal. The strings are copied, so values are compared and
// not addresses; the line number and the links are not part of it.
struct Snapshot {
  int id;
  std::string element;
  std::string attributes;
  int is_end;
  int terminated;
  bool operator==(const Snapshot &o) const {
    return id == o.id && element == o.element && attributes == o.attributes && is_end == o.is_end &&
           terminated == o.terminated;
  }
};

// Missing and empty attributes both become "", so a difference between the two is not seen.
std::vector<Snapshot> snapshot(PagrixObject *list) {
  std::vector<Snapshot> out;
  for (PagrixObject *o = list; o; o = o->next)
    out.push_back({o->id, o->element ? o->element : "", o->attributes ? o->attributes : "",
                   o->is_end, o->terminated});
  return out;
}

TEST(ParserProperty, ReparsingTheRegeneratedTextGivesTheSameObjects) {
  // The first failing seed ends the test, as the checks inside are ASSERTs; its message carries
  // the document and the regenerated text.
  for (unsigned seed = 1; seed <= 300; seed++) {
    DocumentGenerator gen(seed);
    std::string doc = gen.document();
    PagrixParserSettings s = settings_for("text/html");
    Objects first(_PagrixParseWithSettings(&s, nullptr, doc.c_str()));
    ASSERT_NE(nullptr, first.list) << doc;
    std::string again = regenerate(first.list);
    // The first list is not passed as the previous one: the parser would free it, and it is still
    // needed for the comparison.
    Objects second(_PagrixParseWithSettings(&s, nullptr, again.c_str()));
    ASSERT_TRUE(snapshot(first.list) == snapshot(second.list)) << "seed " << seed << "\n"
                                                               << doc << "\n"
                                                               << again;
    // Equal snapshots only show that the second parse changed nothing; this checks separately that
    // the tags really nest.
    EXPECT_EQ(nullptr, _ParserVerifyVerification(first.list)) << doc;
  }
}

/* ---------------------------------------------- pathological input */

// The processor time of the parse in this thread, which other processes on a
// busy machine do not stretch; the best of a few runs, so that the cache and
// frequency swings of their work do not decide either.
double seconds_to_parse(const std::string &input, size_t *objects = nullptr, int runs = 2) {
  PagrixParserSettings s = settings_for("text/html");
  // Larger than any run takes, so the first one replaces it. At least one run is needed for a
  // meaningful result.
  double t = 1e30;
  PagrixObject *list = nullptr;
  for (int i = 0; i < runs; i++) {
    // The list of the run before is freed before the clock starts, and the parser gets null as its
    // previous list, so that no freeing is counted in the time.
    _PagrixFreeObjects(list);
    double start = vorla_test::thread_cpu_seconds();
    list = _PagrixParseWithSettings(&s, nullptr, input.c_str());
    t = std::min(t, vorla_test::thread_cpu_seconds() - start);
  }
  Objects o(list);
  if (objects) {
    *objects = 0;
    // Counted after the last measurement, on the list of the last run.
    for (PagrixObject *obj = o.list; obj; obj = obj->next) (*objects)++;
  }
  return t;
}

// Whole units only, so the result may be longer than asked by up to one unit less a byte. An empty
// unit would never reach the size.
std::string repeat(const std::string &unit, size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  return out;
}

// Parsing four times the input may take a little over four times as long,
// never sixteen: a quadratic scanner fails this on every pattern.
TEST(ParserPathological, StaysLinearOnTagSoup) {
  const char *const units[] = {
      "<b>",                     // deep nesting, every element left open
      "<div>",                   // deep block nesting
      "<b>x</i>",                // end tags that were never opened
      "<a href=\"x>y",           // stray quotes
      "<script>x",               // script tags without an end
      "<b/x",                    // null-end tags without their second slash
      "<!-- x -> <-",            // comments whose dashes never add up
      "<br></>",                 // empty end tags with nothing to close
      "<!doctype></>",           // empty end tags before any element
      "x<>",                     // empty tags repeating the last element
      "<p><li><td><dd>",         // optional-end elements in wrong places
      "<table><tr><td><table>",  // nested tables
  };
  for (const char *unit : units) {
    std::string small = repeat(unit, 64 * 1024);
    std::string large = repeat(unit, 256 * 1024);
    // Best of three, alternating: a shared machine's load comes and goes.
    double t_small = 1e9, t_large = 1e9;
    for (int round = 0; round < 3; round++) {
      // Each call already takes the better of two parses, so each size is measured six times.
      t_small = std::min(t_small, seconds_to_parse(small));
      t_large = std::min(t_large, seconds_to_parse(large));
    }
    // A factor of 10 lies between the 4 of a linear parser and the 16 of a quadratic one. The
    // fixed 0.05 s keeps very short times from failing on noise: 0.01 s for the small input allows
    // 0.15 s for the large one, where quadratic growth would take 0.16 s.
    EXPECT_LT(t_large, 10 * t_small + 0.05) << unit << ": " << t_small << "s vs " << t_large << "s";
  }
}

TEST(ParserPathological, MegabytesOfUnclosedElementsDoNotExhaustTheStack) {
  // The size divides evenly by the three bytes of the unit, which gives 1,048,576 elements, each
  // nested in the one before. Code that called itself once per level would run out of stack here.
  std::string input = repeat("<b>", 3 * 1024 * 1024);
  size_t objects = 0;
  double t = seconds_to_parse(input, &objects, 1);
  // The start and end tags of b come to exactly 2,097,152, the bound itself; the two tags of the
  // inserted body lift the count above it.
  EXPECT_GT(objects, 2u * 1024 * 1024);  // a start and an inserted end tag each
  // A wide limit, there to catch time that grows with the depth and not to measure speed; the
  // parse is run only once for the same reason.
  EXPECT_LT(t, 30.0);
}

}  // namespace
