// The spell checker's answer lines read into word records, without a
// display: the three kinds of answer, offsets, alternatives, short and
// broken lines.

#include "widgets/spell-answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
  bool ok;
  std::string word;  // "(none)" when unset
  int offset;
  std::vector<std::string> alternatives;
};

Parsed parse(const char *line) {
  VorlaSpellInfo info = {};
  Parsed p;
  p.ok = vorla_spell::parse_answer(line, &info);
  p.word = info.word ? info.word : "(none)";
  p.offset = info.offset;
  for (GSList *l = info.alternatives; l; l = l->next)
    p.alternatives.push_back(static_cast<const char *>(l->data));
  vorla_spell::empty_info(&info);
  return p;
}

using Words = std::vector<std::string>;

TEST(SpellAnswer, ReadsEachKindOfAnswer) {
  struct {
    const char *line;
    Parsed expected;
  } cases[] = {
      {"& wrld 3 1: Wald, weld,  world\n", {true, "wrld", 0, Words{"Wald", "weld", "world"}}},
      {"& teh 4 11: eh, the, t eh, t-eh\n", {true, "teh", 10, Words{"eh", "the", "t eh", "t-eh"}}},
      {"? foo 2 5: fob, fop\n", {true, "foo", 4, Words{"fob", "fop"}}},
      {"# xyzzy 7\n", {true, "xyzzy", 6, Words{}}},
      // Blanks before the answer do not matter; an offset of 0 stays 0.
      {"   # zero 0\n", {true, "zero", 0, Words{}}},
      // A short line keeps what came before the missing part.
      {"& lonely\n", {true, "lonely", 0, Words{}}},
      {"& two 3\n", {true, "two", 0, Words{}}},
      {"& three 3 9\n", {true, "three", 8, Words{}}},
      {"#\n", {true, "(none)", 0, Words{}}},
      // No answer at all.
      {"* fine\n", {false, "(none)", 0, Words{}}},
      {"", {false, "(none)", 0, Words{}}},
  };
  for (const auto &c : cases) {
    Parsed got = parse(c.line);
    EXPECT_EQ(got.ok, c.expected.ok) << c.line;
    EXPECT_EQ(got.word, c.expected.word) << c.line;
    EXPECT_EQ(got.offset, c.expected.offset) << c.line;
    EXPECT_EQ(got.alternatives, c.expected.alternatives) << c.line;
  }
}

TEST(SpellAnswer, ParsingEmptiesTheRecordFirst) {
  VorlaSpellInfo info = {};
  ASSERT_TRUE(vorla_spell::parse_answer("& wrld 2 3: world, weld\n", &info));
  info.replacement = g_strdup("world");
  ASSERT_TRUE(vorla_spell::parse_answer("# other 2\n", &info));
  EXPECT_STREQ(info.word, "other");
  EXPECT_EQ(info.replacement, nullptr);
  EXPECT_EQ(info.alternatives, nullptr);
  EXPECT_EQ(info.offset, 1);
  // A missing line only empties it.
  ASSERT_TRUE(vorla_spell::parse_answer(nullptr, &info));
  EXPECT_EQ(info.word, nullptr);
}

}  // namespace
