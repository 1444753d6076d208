// Option tables: the parse runs every table's start phase, in the order
// the tables were registered, before the first option, and every end phase
// in the same order after the last one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test-support.h"
#include "vorla-lib.h"

namespace {

std::vector<std::string> calls;

void record(poptContext, enum poptCallbackReason reason, const struct poptOption *opt,
            const char *arg, const void *data) {
  const char *table = static_cast<const char *>(data);
  switch (reason) {
    case POPT_CALLBACK_REASON_PRE:
      calls.push_back(std::string("pre ") + table);
      break;
    case POPT_CALLBACK_REASON_OPTION:
      calls.push_back(std::string(table) + " --" + opt->longName + (arg ? std::string("=") + arg : ""));
      break;
    case POPT_CALLBACK_REASON_POST:
      calls.push_back(std::string("post ") + table);
      break;
  }
}

#define TABLE(name, option)                                                          \
  {nullptr, '\0', POPT_ARG_CALLBACK | POPT_CBFLAG_PRE | POPT_CBFLAG_POST,            \
   reinterpret_cast<void *>(record), 0, name, nullptr},                              \
      {option, '\0', POPT_ARG_STRING, nullptr, 0, nullptr, nullptr}, POPT_TABLEEND

const struct poptOption first[] = {TABLE("first", "alpha")};
const struct poptOption second[] = {TABLE("second", "beta")};
const struct poptOption third[] = {TABLE("third", "gamma")};

TEST(OptionTables, PhasesRunInRegistrationOrder) {
  vorla_test::ScratchHome home;
  vorla_lib_init("lib-test", "1.0");
  vorla_lib_register_options(first, "First options");
  vorla_lib_register_options(second, "Second options");
  vorla_lib_register_options(third, "Third options");
  const char *argv[] = {"lib-test", "--gamma", "3", "--alpha=1", "rest", "--beta", "2"};
  poptContext ctx = vorla_lib_parse_args(7, const_cast<char **>(argv), 0);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"pre first", "pre second", "pre third",
                                             "third --gamma=3", "first --alpha=1",
                                             "second --beta=2", "post first", "post second",
                                             "post third"}));
  const char **rest = poptGetArgs(ctx);
  ASSERT_NE(rest, nullptr);
  EXPECT_STREQ(rest[0], "rest");
  poptFreeContext(ctx);
}

}  // namespace
