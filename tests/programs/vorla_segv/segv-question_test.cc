// The crash dialog's question: the address argument and the text.

#include "segv-question.h"

#include <gtest/gtest.h>

#include "library-texts.h"

namespace {

TEST(SegvQuestion, AddressIsDecimalAndShownInHexadecimal) {
  struct {
    const char *text;
    unsigned long address;
  } rows[] = {
      {"4096", 0x1000}, {" 4096", 0x1000}, {"4096x", 0x1000}, {"0x10", 0}, {"x", 0},
      {"", 0},          {nullptr, 0},      {"-5", 0},         {"010", 10},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.text ? r.text : "(missing)");
    EXPECT_EQ(vorla_segv::parse_address(r.text), r.address);
  }
}

TEST(SegvQuestion, TextNamesTheApplicationAddressAndProcess) {
  gchar *text = vorla_segv::question("editor", "4096", 1234);
  EXPECT_STREQ(text,
               "Application \"editor\" has a bug.\n"
               "SIGSEGV received at PC 0x1000 in PID 1234.\n\n\n"
               "Do you want to exit this program?");
  g_free(text);
  // Missing arguments: no crash, a placeholder name and address 0 ("%#lx"
  // prints 0 without its 0x).
  text = vorla_segv::question(nullptr, nullptr, 7);
  EXPECT_STREQ(text,
               "Application \"(unknown)\" has a bug.\n"
               "SIGSEGV received at PC 0 in PID 7.\n\n\n"
               "Do you want to exit this program?");
  g_free(text);
}

// The crashed application's name comes from its command line, in the
// locale's encoding or any other: the label shows it in UTF-8, the only
// text GTK 2 draws, and the rest of the question stays whole.
TEST(SegvQuestion, NameInAnotherEncodingBecomesUtf8) {
  struct {
    const char *name;
    const char *shown;
  } rows[] = {
      {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 already: unchanged
      {"caf\xe9", "caf\xc3\xa9"},      // Latin-1, not valid in the C locale
      {"\xff\xfe-edit", "\xc3\xbf\xc3\xbe-edit"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.shown);
    gchar *text = vorla_segv::question(r.name, "4096", 1234);
    EXPECT_TRUE(g_utf8_validate(text, -1, nullptr));
    gchar *expected = g_strdup_printf(
        "Application \"%s\" has a bug.\n"
        "SIGSEGV received at PC 0x1000 in PID 1234.\n\n\n"
        "Do you want to exit this program?",
        r.shown);
    EXPECT_STREQ(text, expected);
    g_free(expected);
    g_free(text);
  }
}

// The program's catalogue is the library's: the question comes translated,
// its arguments in the translation's order. A translation whose
// conversions would take other arguments (a catalogue compiled without
// msgfmt's format checks) gives way to the original, as printf would read
// arguments the program never passed.
TEST(SegvQuestion, TranslatedQuestionTakesTheSameArguments) {
  const char *msgid =
      "msgid \"Application \\\"%s\\\" has a bug.\\nSIGSEGV received at PC %#lx in PID "
      "%d.\\n\\n\\nDo you want to exit this program?\"\n";
  const char *english =
      "Application \"editor\" has a bug.\nSIGSEGV received at PC 0x1000 in PID 1234.\n\n\n"
      "Do you want to exit this program?";
  struct {
    const char *msgstr;
    const char *shown;
  } rows[] = {
      {"\u041f\u0440\u043e\u0446\u0435\u0441\u0441 %3$d: %2$#lx \u00ab%1$s\u00bb", nullptr},
      {"%s %s %s", english},
      {"%d %#lx %s", english},
      {"%s %#lx", english},
      {"%1$s %1$s %#lx %d", english},
      {"%n%s %#lx %d", english},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.msgstr);
    std::string po = std::string(msgid) + "msgstr \"" + r.msgstr + "\"\n";
    vorla_test::MessageCatalogue ru("vorla-libs", "ru", po.c_str(), true);
    ASSERT_TRUE(ru.compiled());
    gchar *text = vorla_segv::question("editor", "4096", 1234);
    EXPECT_STREQ(
        text, r.shown
                  ? r.shown
                  : "\u041f\u0440\u043e\u0446\u0435\u0441\u0441 1234: 0x1000 \u00abeditor\u00bb");
    g_free(text);
  }
}

}  // namespace
