// The crash dialog's question: the address argument and the text.

#include "segv-question.h"

#include <gtest/gtest.h>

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

}  // namespace
