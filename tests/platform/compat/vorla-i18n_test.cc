// Translated format strings: a translation is used only when its
// conversions take the arguments the original takes.

#include "vorla-i18n.h"

#include <gtest/gtest.h>

#include <string>

#include "library-texts.h"

namespace {

TEST(TranslateFormat, TheTranslationMustTakeTheSameArguments) {
  struct {
    const char *format, *translation;
    bool taken;
  } rows[] = {
      {"%s has %d", "%2$d in %1$s", true},
      {"%s has %d", "%s: %d%%", true},
      {"%s has %d", "%1$s %1$s %2$d", true},  // an argument used twice
      {"%s has %d", "%d has %s", false},
      {"%s has %d", "%s", false},
      {"%s has %d", "%s %d %d", false},
      {"%s has %d", "%1$s %d", false},  // numbered and unnumbered mixed
      {"%s has %d", "%2$d", false},     // the first argument left out
      {"%s has %d", "%s %n%d", false},
      {"%s has %d", "%s %ld", false},
      {"%s has %d", "%s %", false},
      {"%*d of %.*s", "%*d / %.*s", true},
      {"%*d of %.*s", "%d / %s", false},
      {"%5.2f %lu", "%-8.3f, %lu", true},
      {"%5.2f %lu", "%f, %u", false},
      {"%#lx", "0x%lx", true},
      {"%c", "%s", false},
      {"plain", "\xd0\x96", true},
      {"plain", "%s", false},
  };
  // Each row's msgid is its format with the row's number after it, so
  // that rows of the same format have translations of their own.
  auto msgid = [](const char *format, size_t n) {
    return std::string(format) + " #" + std::to_string(n);
  };
  std::string po;
  for (size_t n = 0; n < G_N_ELEMENTS(rows); ++n)
    po += "msgid \"" + msgid(rows[n].format, n) + "\"\nmsgstr \"" + rows[n].translation + "\"\n";
  vorla_test::MessageCatalogue ru("vorla-formats", "ru", po.c_str());
  ASSERT_TRUE(ru.compiled());
  for (size_t n = 0; n < G_N_ELEMENTS(rows); ++n) {
    std::string id = msgid(rows[n].format, n);
    SCOPED_TRACE(id + " -> " + rows[n].translation);
    EXPECT_EQ(std::string(vorla::translate_format("vorla-formats", id.c_str())),
              rows[n].taken ? rows[n].translation : id);
  }
  // No translation: the format itself.
  const char *none = "%s untranslated";
  EXPECT_EQ(vorla::translate_format("vorla-formats", none), none);
}

}  // namespace
