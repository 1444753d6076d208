// The in-process server host: its texts, the server of a shared library
// served inside its own process (found by id, or by repository id alone),
// and servers it cannot host.

#include "voad-fixture.h"

namespace {

using vorla_test::Child;
using vorla_test::exited_with;
using vorla_test::RunResult;

#define VORLA_MODHOST VORLA_BINARY_DIR "/programs/modhost/modhost"

const char kHelp[] =
    "Usage: modhost [OPTION...]\n"
    "\n"
    "modhost options\n"
    "  -i, --id=VOAD_ID      ID under which VOAD knows this server\n"
    "  -r, --rid=REPO_ID     Repository ID under which VOAD knows this server\n"
    "\n"
    "VORLA options\n"
    "  -V, --version         Display version\n"
    "\n"
    "Help options\n"
    "  -?, --help            Show this help message\n"
    "      --usage           Display brief usage message\n";

class Modhost : public vorla_test::VoadTest {
 protected:
  std::unique_ptr<Child> host(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {VORLA_MODHOST};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Child>(argv, env());
  }
  // What the plugin bound as test-plugin answers, once it is bound.
  std::string bound_answer(const std::string &kind) {
    std::string answer;
    for (int i = 0; i < 100; ++i) {
      answer = client({"bound", "test-plugin", kind});
      if (answer != "unbound") break;
      g_usleep(100000);
    }
    return answer;
  }
};

TEST_F(Modhost, TextsAndStatusWithoutAServer) {
  RunResult r = run_program(VORLA_MODHOST, {});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.err, "You must specify a VOAD ID or a Repository ID.\n\n");
  EXPECT_EQ(r.out, kHelp);
  r = run_program(VORLA_MODHOST, {"--help"});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out, kHelp);
  r = run_program(VORLA_MODHOST, {"--version"});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out, "Vorla modhost 1.0.7\n");
}

TEST_F(Modhost, ServesTheLibrarysServerInsideItsProcess) {
  start_naming_service();
  auto h = host({"--id", "test-plugin"});
  EXPECT_EQ(bound_answer("pid:" + std::to_string(h->pid())), "true") << h->stderr_text();
  EXPECT_TRUE(h->still_running_after(100));
}

// A repository id alone names the server too; no activation of a missing
// server id happens.
TEST_F(Modhost, RepositoryIdAloneFindsTheServer) {
  start_naming_service();
  auto h = host({"-r", "IDL:T/Plugin:1.0"});
  EXPECT_EQ(bound_answer("pid:" + std::to_string(h->pid())), "true") << h->stderr_text();
  EXPECT_EQ(h->stderr_text().find("CRITICAL"), std::string::npos) << h->stderr_text();
}

TEST_F(Modhost, ServersOfOtherTypesAreNotHosted) {
  start_naming_service();
  auto h = host({"--id", "test-exe"});
  // The refusal comes once the host has started, which a loaded machine
  // may take more than a second to do.
  const std::string refusal = "the server test-exe cannot run inside this process";
  for (int i = 0; i < 100 && h->stderr_text().find(refusal) == std::string::npos; ++i)
    g_usleep(100000);
  EXPECT_NE(h->stderr_text().find(refusal), std::string::npos) << h->stderr_text();
  EXPECT_TRUE(h->still_running_after(1000));
  EXPECT_EQ(client({"bound", "test-exe", "yes"}), "unbound");
}

}  // namespace
