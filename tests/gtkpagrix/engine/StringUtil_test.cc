// The checking allocators, case conversion, character entities, list
// numbering and the attribute getters.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "debug-file.h"
#include "pagrix-debug.h"
#include "pagrix-stringutil.h"

namespace {

// Expansion rewrites the text in place, so it gets a writable copy. The result is read back
// through c_str() because it can be shorter than the input: what follows the new terminating NUL
// is left out.
std::string expand(const char *in) {
  std::string buf = in;
  _PagrixExpandEscapes(&buf[0], 0);
  return std::string(buf.c_str());
}

// Gives the value as a string the tables can compare, with "(none)" for a null result. The caller
// owns what the getter returns and releases it with free, which accepts null.
std::string value_of(const char *attributes, const char *name) {
  char *v = _PagrixTagGetValue(attributes, name);
  std::string s = v ? v : "(none)";
  free(v);
  return s;
}

/* ------------------------------------------------------------ memory */

TEST(Allocators, StrndupPadsWithNuls) {
  // A count beyond the source's length still fills the whole block: three letters, two padding
  // NULs and the terminator make the 6 bytes compared.
  char *s = my_strndup("abc", 5);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(0, memcmp(s, "abc\0\0\0", 6));
  free(s);
  char *cut = my_strndup("abcdef", 2);
  EXPECT_STREQ("ab", cut);
  free(cut);
  // An empty source yields null just as a null one does, not an empty string, so callers must be
  // ready for null.
  EXPECT_EQ(nullptr, my_strndup("", 4));
  EXPECT_EQ(nullptr, my_strndup(nullptr, 4));
}

TEST(Allocators, ReallocToZeroFreesTheBlock) {
  void *p = __wzl_malloc(16, "caller", 1);
  p = __wzl_realloc(p, 64, "caller", 2);
  ASSERT_NE(nullptr, p);
  // A size of 0 frees the block and returns null, so p must not be used or freed after this line.
  EXPECT_EQ(nullptr, __wzl_realloc(p, 0, "caller", 3));
  // A null pointer is accepted as long as the size is not 0; both together abort, as the death
  // test below checks.
  void *fresh = __wzl_realloc(nullptr, 8, "caller", 4);
  ASSERT_NE(nullptr, fresh);
  __wzl_free(fresh, "caller", 5);
  char *copy = __wzl_strdup("text", "caller", 6);
  EXPECT_STREQ("text", copy);
  free(copy);
  int *zeroed = static_cast<int *>(__wzl_calloc(4, sizeof(int), "caller", 7));
  EXPECT_EQ(0, zeroed[0] | zeroed[3]);
  free(zeroed);
}

using AllocatorsDeathTest = ::testing::Test;

// The suffix DeathTest makes googletest run this suite before the others. Each EXPECT_DEATH runs
// its statement in a child process and matches the pattern against its stderr, so the abort does
// not end the test program.
TEST_F(AllocatorsDeathTest, InvalidRequestsAbortNamingTheCheck) {
  EXPECT_DEATH(__wzl_malloc(0, "caller", 1),
               "Assertion failed: size != 0\n    \\(file StringUtil, line [0-9]+\\)");
  EXPECT_DEATH(__wzl_calloc(0, 4, "caller", 1), "Assertion failed: nmemb != 0");
  EXPECT_DEATH(__wzl_realloc(nullptr, 0, "caller", 1), "Assertion failed: ptr != NULL");
  EXPECT_DEATH(__wzl_free(nullptr, "caller", 1), "Assertion failed: ptr != NULL");
  EXPECT_DEATH(__wzl_strdup(nullptr, "caller", 1), "Assertion failed: s1 != NULL");
  // The product of the two arguments does not fit in size_t, so the allocation itself fails. Here
  // the check on the result aborts, not one on the arguments.
  EXPECT_DEATH(__wzl_calloc((size_t)-1 / 2, 16, "caller", 1), "Assertion failed: ret_val != NULL");
}

/* ------------------------------------------------------ case, search */

TEST(CaseAndSearch, TranslationTableFoldsAsciiOnly) {
  // Covers all 256 byte values: 'C' must map to 'c', while digits, punctuation and bytes from 128
  // up map to themselves.
  for (int c = 0; c < 256; c++) {
    int expected = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    EXPECT_EQ(expected, __my_translation_table[c]) << c;
  }
  // The byte \xc4 is a letter in Latin-1 but must survive both conversions unchanged. The text is
  // an array because they write in place.
  char text[] = "MiXeD \xc4 Text";
  my_locase(text);
  EXPECT_STREQ("mixed \xc4 text", text);
  my_upcase(text);
  EXPECT_STREQ("MIXED \xc4 TEXT", text);
}

TEST(CaseAndSearch, StrcasestrIgnoresCase) {
  const char *s = "Hello World";
  // The result points into the searched string: the match starts at offset 6, the "W".
  EXPECT_EQ(s + 6, my_strcasestr(s, "wORLD"));
  EXPECT_EQ(s, my_strcasestr(s, ""));
  EXPECT_EQ(nullptr, my_strcasestr(s, "worlds"));
  EXPECT_EQ(nullptr, my_strcasestr(s, "xyz"));
}

/* ---------------------------------------------------------- entities */

TEST(Entities, ExpandTable) {
  struct Row {
    const char *in;
    const char *out;
  };
  // Results are single Latin-1 bytes, not UTF-8. A number counts modulo 256: 321 is 256 + 65,
  // which gives "A", and the long row of nines is 10^20 - 1, which leaves 255 because 256 divides
  // 10^20. When adding rows, note that a C++ \x escape swallows every hexadecimal digit that
  // follows it.
  const Row rows[] = {
      {"a&amp;b", "a&b"},
      {"&#65;", "A"},
      {"&#321;", "A"},  // the low byte of 321
      {"&copy 2024", "\xa9 2024"},
      {"&copy;", "\xa9"},
      {"x&#;y", "xy"},  // no digits: the reference disappears
      {"&#0;z", "z"},
      {"&lt;p&gt;", "<p>"},
      {"&quot;", "\""},
      {"&hibar;&macr;", "\xaf\xaf"},
      {"&nbsp;&yuml;", "\xa0\xff"},
      {"&#160;&#255;", "\xa0\xff"},
      {"&AElig;&aelig;", "\xc6\xe6"},
      {"a & b", "a & b"},  // no letter or # after it: kept
      {"&unknown;", "&unknown;"},
      {"&#99999999999999999999;", "\xff"},  // kept modulo 256, no overflow
      {"&", "&"},
  };
  for (const Row &row : rows) EXPECT_EQ(row.out, expand(row.in)) << row.in;
}

// A numeric reference may be written in hexadecimal ("&#x41;" as HTML 4
// has it): it stands for the low byte of its number like a decimal one,
// and leaves no letters or digits of its own behind.
TEST(Entities, HexadecimalReferences) {
  // 0x141 is 321, so its low byte 0x41 is "A" again. With no hexadecimal digit after it, the x is
  // no prefix: only "&#" disappears and the text from the x on stays.
  const struct {
    const char *in, *out;
  } rows[] = {
      {"&#x41;", "A"},
      {"&#X41;b", "Ab"},
      {"&#xe9;t&#xE9;", "\xe9t\xe9"},
      {"&#x41 b", "A b"},           // without its semicolon
      {"&#x141;", "A"},             // the low byte
      {"&#xFFFFFFFFFFFF41;", "A"},  // kept modulo 256, no overflow
      {"a&#x0;b", "ab"},            // 0 writes nothing
      {"&#xg;", "xg;"},             // no hexadecimal digit: as before
      {"&#x;", "x;"},
  };
  for (const auto &row : rows) EXPECT_EQ(row.out, expand(row.in)) << row.in;
}

TEST(Entities, WarningsNameTheSequence) {
  // The debug file has to exist before the expansion, or the warnings would not land in it.
  pagrix_test::DebugFile file;
  char text[] = "a & b &bogus; c";
  // The second argument 1 asks for the warnings. A bare "&" and an unknown name are worded
  // differently, and each message quotes the text from its "&" on, here seven characters.
  _PagrixExpandEscapes(text, 1);
  std::string out = file.text();
  EXPECT_NE(std::string::npos, out.find("Invalid escape sequence: & b &bo...")) << out;
  EXPECT_NE(std::string::npos, out.find("Invalid escape sequence &bogus;...")) << out;
  EXPECT_NE(std::string::npos, out.find(", tokenToEscape, line ")) << out;
}

/* ---------------------------------------------------------- numbering */

TEST(ListNumbers, LettersAndRomanNumerals) {
  struct Row {
    int n;
    const char *lower;
    const char *roman;
  };
  // Letters count in base 26 without a zero digit: 26 is "z", 27 is "aa", 52 is 1*26 + 26, so
  // "az". 1999 is 2*676 + 24*26 + 23, which gives "bxw". Roman thousands simply repeat the m,
  // hence "mmmm" for 4000.
  const Row rows[] = {
      {0, "z", ""},
      {1, "a", "i"},
      {26, "z", "xxvi"},
      {27, "aa", "xxvii"},
      {28, "ab", "xxviii"},
      {52, "az", "lii"},
      {53, "ba", "liii"},
      {4, "d", "iv"},
      {1999, "bxw", "mcmxcix"},
      {3999, "ewu", "mmmcmxcix"},
      {4000, "ewv", "mmmm"},
  };
  for (const Row &row : rows) {
    EXPECT_STREQ(row.lower, ToAsciiLower(row.n)) << row.n;
    EXPECT_STREQ(row.roman, ToRomanLower(row.n)) << row.n;
  }
  EXPECT_STREQ("AB", ToAsciiUpper(28));
  EXPECT_STREQ("MCMXCIX", ToRomanUpper(1999));
}

TEST(ListNumbers, HugeNumbersStayInTheirBuffers) {
  // Beyond the Roman range the number is written in digits.
  EXPECT_STREQ("2147483647", ToRomanUpper(2147483647));
  // The switch to digits falls exactly here: 9999 is still written in Roman numerals, with nine
  // m's for the thousands.
  EXPECT_STREQ("10000", ToRomanLower(10000));
  EXPECT_STREQ("mmmmmmmmmcmxcix", ToRomanLower(9999));
  // Up to six letters reach 321272406 and up to seven reach 8353082582, so the largest int needs
  // seven.
  EXPECT_EQ(7u, strlen(ToAsciiLower(2147483647)));
  // Negative numbers give an empty string in both forms, whereas 0 is empty only in Roman and "z"
  // in letters.
  EXPECT_STREQ("", ToRomanLower(-5));
  EXPECT_STREQ("", ToAsciiLower(-5));
}

/* -------------------------------------------------------- attributes */

TEST(Attributes, GetValueTable) {
  struct Row {
    const char *attributes;
    const char *name;
    const char *value;
  };
  // Only double quotes delimit a value: 'a b' in single quotes ends at the space and keeps its
  // opening quote. An empty value cannot be told from a missing attribute, and an unterminated one
  // runs to the end of the text.
  const Row rows[] = {
      {"lowsrc=a.gif src=b.gif", "src", "b.gif"},
      {"SRC = \"a b.gif\" alt=x", "src", "a b.gif"},
      {"alt=\"\"", "alt", "(none)"},
      {"alt='a b'", "alt", "'a"},
      {"href=\"unterminated", "href", "unterminated"},
      {"srcset=x src=y", "src", "(none)"},  // the first occurrence has no "="
      {"noshade", "noshade", "(none)"},
      {"width=50%", "height", "(none)"},
      {"a=1\tb=2", "b", "2"},
      {nullptr, "src", "(none)"},
      // Text inside a double-quoted value is part of that value.
      {"alt=\"a src=evil.gif\" src=b.gif", "src", "b.gif"},
      {"value = \"x name=admin\" name=q", "name", "q"},
      {"alt=\"unterminated src=x", "src", "(none)"},
      {"alt=a\"b src=c", "src", "c"},           // a quote inside a value opens nothing
      {"alt= src=x width=3", "src", "(none)"},  // white space after "=": the value of alt
      {"alt= src=x width=3", "width", "3"},
  };
  // The comparison is by content, since value_of returns a std::string. A null attribute list is
  // replaced in the message because a null char pointer must not be streamed.
  for (const Row &row : rows)
    EXPECT_EQ(row.value, value_of(row.attributes, row.name))
        << (row.attributes ? row.attributes : "NULL") << " / " << row.name;
  // The check asks only whether the name is present, with or without a value and in any case.
  EXPECT_TRUE(_PagrixTagCheck("noshade size=2", "NOSHADE"));
  EXPECT_TRUE(_PagrixTagCheck("size=2 noshade", "noshade"));
  EXPECT_FALSE(_PagrixTagCheck("xnoshade", "noshade"));
  EXPECT_FALSE(_PagrixTagCheck(nullptr, "noshade"));
  EXPECT_FALSE(_PagrixTagCheck("value=\"not checked\"", "checked"));
  EXPECT_TRUE(_PagrixTagCheck("value=\"a\" checked", "checked"));
  EXPECT_FALSE(_PagrixTagCheck("name = checked", "checked"));  // the value of name
  EXPECT_TRUE(_PagrixTagCheck("name = c checked", "checked"));
  // A name that only begins a longer one is not the attribute.
  EXPECT_FALSE(_PagrixTagCheck("bordercolor=red", "border"));
  EXPECT_FALSE(_PagrixTagCheck("noshadex", "noshade"));
  // A longer name that begins with the one sought does not end the search: "bordercolor" is passed
  // over and the later "border" found.
  EXPECT_TRUE(_PagrixTagCheck("bordercolor=red border", "border"));
  EXPECT_TRUE(_PagrixTagCheck("border =2", "border"));
  EXPECT_TRUE(_PagrixTagCheck("border\tcellspacing=0", "border"));
  // "checkbox" is a value and does not count; the "/" of a closing tag ends a name as white space
  // does.
  EXPECT_TRUE(_PagrixTagCheck("type=checkbox checked/", "checked"));
}

TEST(Attributes, NumbersTable) {
  struct Row {
    const char *attributes;
    int number;
    int checked;
  };
  // The checked form negates a number followed by "%" or "*", so 50% gives -50; a plain -12 stays
  // -12, so the sign alone does not tell the two apart. Overflow stops at 2147483647 either way,
  // which can always be negated. The default 9 stands in only for a missing value: "abc" gives 0.
  const Row rows[] = {
      {"width=50%", 50, -50},
      {"width=\"3*\"", 3, -3},
      {"width=-12", -12, -12},
      {"width=+7", 7, 7},
      {"width=abc", 0, 0},
      {"width=99999999999999999999", 2147483647, 2147483647},
      {"width=-99999999999999999999", -2147483647, -2147483647},
      {"width=99999999999999999999%", 2147483647, -2147483647},
      {"height=3", 9, 9},  // absent: the default
      {"width", 9, 9},     // no value: the default
  };
  for (const Row &row : rows) {
    EXPECT_EQ(row.number, _PagrixTagGetNumber(row.attributes, "width", 9)) << row.attributes;
    EXPECT_EQ(row.checked, _PagrixTagCheckNumber(row.attributes, "width", 9)) << row.attributes;
  }
  EXPECT_TRUE(_PagrixTagCheckValue("method=POST", "method", "post"));
  // The value must match as a whole, though in any case: "POSTED" merely begins with "post".
  EXPECT_FALSE(_PagrixTagCheckValue("method=POSTED", "method", "post"));
}

TEST(Attributes, AlignmentFramesAndRules) {
  EXPECT_EQ(PAGRIX_ALIGN_MIDDLE, _PagrixGetImageAlignment("align=MIDDLE"));
  EXPECT_EQ(PAGRIX_ALIGN_LEFT, _PagrixGetImageAlignment("align=left"));
  // The image getter takes no default: a value it does not know, such as "center", and a null list
  // both give bottom.
  EXPECT_EQ(PAGRIX_ALIGN_BOTTOM, _PagrixGetImageAlignment("align=center"));
  EXPECT_EQ(PAGRIX_ALIGN_BOTTOM, _PagrixGetImageAlignment(nullptr));
  EXPECT_EQ(PAGRIX_ALIGN_CENTER, _PagrixGetHorizontalAlignment("ALIGN=Center", 0));
  EXPECT_EQ(PAGRIX_ALIGN_JUSTIFY, _PagrixGetHorizontalAlignment("align=justify", 0));
  // "top" is no horizontal alignment, so the caller's default 7 comes back.
  EXPECT_EQ(7, _PagrixGetHorizontalAlignment("align=top", 7));
  EXPECT_EQ(PAGRIX_ALIGN_TOP, _PagrixGetVerticalAlignment("valign=top", 0));
  EXPECT_EQ(5, _PagrixGetVerticalAlignment("valign=TOP", 5));  // exact case only
  EXPECT_EQ(PAGRIX_FRAME_HSIDES, _PagrixGetFraming("frame=hsides", 0));
  // Unlike the horizontal alignment, which accepts "Center", frame and rules values in another
  // case give the default passed in.
  EXPECT_EQ(3, _PagrixGetFraming("frame=Box", 3));
  EXPECT_EQ(PAGRIX_RULE_COLS, _PagrixGetRuling("rules=cols", 0));
  EXPECT_EQ(2, _PagrixGetRuling("rules=ALL", 2));
}

}  // namespace
