// A display with its naming daemon and a home with installed servers, for
// the tests of the CORBA support layer and of the programs over it. The
// servers: "test-exe" (the exe peer), "test-plugin" (the shlib peer),
// "test-relay" (made by test-exe as a generic factory) and "test-odd" (of a
// type the layer does not know).
#ifndef VORLA_TEST_VOAD_FIXTURE_H
#define VORLA_TEST_VOAD_FIXTURE_H

// Before Xlib, whose macros (None, Bool) clash with its templates.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "orb-peers.h"
#include "peer-display.h"
#include "test-support.h"

namespace vorla_test {

#define VORLA_VOAD_PEERS VORLA_BINARY_DIR "/tests/platform/vorlorb/"
#define VORLA_NAME_SERVICE VORLA_BINARY_DIR "/programs/vorla-name-service/vorla-name-service"

inline std::string voad_servers_text() {
  return "[test-exe]\n"
         "type=exe\n"
         "repo_id=IDL:T/Exe:1.0;IDL:T/Factory:1.0\n"
         "description=A server program\n"
         "location_info=vorla-test-voad-server\n"
         "\n"
         "[test-plugin]\n"
         "type=shlib\n"
         "repo_id=IDL:T/Plugin:1.0\n"
         "description=A server in a library\n"
         "location_info=vorla-test-voad-plugin.so\n"
         "\n"
         "[test-relay]\n"
         "type=relay\n"
         "repo_id=IDL:T/Relay:1.0\n"
         "description=Made by a factory\n"
         "location_info=test-exe\n"
         "\n"
         "[test-odd]\n"
         "type=factory\n"
         "repo_id=IDL:T/Odd:1.0\n"
         "description=Of an unknown type\n"
         "location_info=nowhere\n";
}

class VoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.ok()) << "Xvfb did not start";
    mkdir((home_.path() + "/.vorla").c_str(), 0700);
    mkdir((home_.path() + "/.vorla/servers").c_str(), 0700);
    write_file(home_.path() + "/.vorla/servers/test.voad", voad_servers_text());
    mkdir((home_.path() + "/tmp").c_str(), 0700);
  }

  std::vector<std::string> env() const {
    const char *path = g_getenv("PATH");
    const char *libs = g_getenv("LD_LIBRARY_PATH");
    return {
        "DISPLAY=" + x_.name(),
        "HOME=" + home_.path(),
        "TMP=" + home_.path() + "/tmp",
        "VORLA_DATADIR=" VORLA_BINARY_DIR "/data",
        "SESSION_MANAGER",
        std::string("PATH=" VORLA_VOAD_PEERS ":") + (path ? path : "/usr/bin:/bin"),
        std::string("LD_LIBRARY_PATH=" VORLA_VOAD_PEERS) + (libs ? std::string(":") + libs : "")};
  }
  // Starts the display's naming daemon and waits until it is published.
  void start_naming_service() {
    daemon_ = std::make_unique<Child>(std::vector<std::string>{VORLA_NAME_SERVICE}, env());
    std::string ior;
    ASSERT_TRUE(daemon_->read_line(&ior)) << daemon_->stderr_text();
  }
  RunResult run_program(const std::string &program, const std::vector<std::string> &args) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, env());
  }
  // What the test client prints for its arguments, without its line end.
  std::string client(const std::vector<std::string> &args) {
    RunResult r = run_program(VORLA_VOAD_PEERS "vorla-test-voad-client", args);
    EXPECT_TRUE(exited_with(r.status, 0)) << r.err;
    return r.out.empty() ? r.out : r.out.substr(0, r.out.size() - 1);
  }

  PeerDisplay x_;
  ScratchDir home_;
  std::unique_ptr<Child> daemon_;
};

}  // namespace vorla_test

#endif
