// The naming service of the display: a program finds the daemon of the
// display it runs on, also when that display is named on its command line
// rather than in DISPLAY.

#include <string>

#include "voad-fixture.h"

namespace {

using vorla_test::VoadTest;

class NameService : public VoadTest {};

TEST_F(NameService, FoundOnTheDisplayOfTheCommandLine) {
  start_naming_service();
  // A display of its own, with no naming daemon, in DISPLAY.
  vorla_test::PeerDisplay other;
  ASSERT_TRUE(other.ok()) << "Xvfb did not start";
  std::vector<std::string> env = this->env();
  for (std::string &e : env)
    if (e.rfind("DISPLAY=", 0) == 0) e = "DISPLAY=" + other.name();
  struct Case {
    std::vector<std::string> args;
    const char *answer;
  } cases[] = {
      {{"bound", "test-exe", "yes"}, "no naming service"},
      {{"--display", x_.name(), "bound", "test-exe", "yes"}, "unbound"},
      {{"--display=" + x_.name(), "bound", "test-exe", "yes"}, "unbound"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> argv = {VORLA_VOAD_PEERS "vorla-test-voad-client"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    vorla_test::RunResult r = vorla_test::run(argv, env);
    EXPECT_TRUE(vorla_test::exited_with(r.status, 0)) << r.err;
    EXPECT_EQ(r.out, std::string(c.answer) + "\n") << c.args.front();
  }
}

}  // namespace
