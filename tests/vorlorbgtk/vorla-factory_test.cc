// The generic factory between two processes on the loopback interface: the
// cookie's admission rule, servant calls in the main-loop thread, the two
// operations, and the type codes.

#include "vorla-factory.hh"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <pwd.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "orb-peers.h"
#include "test-support.h"

using vorla_test::Child;
using vorla_test::run;
using vorla_test::ScratchDir;

namespace {

constexpr const char kNoPermission[] = "exception IDL:omg.org/CORBA/NO_PERMISSION:1.0";

std::string login() {
  struct passwd *pw = getpwuid(getuid());
  return pw ? pw->pw_name : "";
}

// The local addresses ("127.0.0.1", "0.0.0.0", "::" ...) on which the
// process listens for TCP connections, from the kernel's socket tables.
std::set<std::string> listening_addresses(pid_t pid) {
  std::set<std::string> inodes;
  std::string fd_dir = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR *d = opendir(fd_dir.c_str())) {
    while (struct dirent *e = readdir(d)) {
      char target[64] = {};
      std::string link = fd_dir + "/" + e->d_name;
      if (readlink(link.c_str(), target, sizeof target - 1) > 0 &&
          strncmp(target, "socket:[", 8) == 0)
        inodes.insert(std::string(target + 8, strlen(target) - 9));
    }
    closedir(d);
  }
  std::set<std::string> addresses;
  for (const char *table : {"tcp", "tcp6"}) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/net/" + table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
          timeout >> inode;
      if (state != "0A" || !inodes.count(inode)) continue;  // 0A: listening
      std::string hex = local.substr(0, local.find(':'));
      unsigned char bytes[16] = {};
      for (size_t i = 0; i < hex.size() / 8; ++i) {
        unsigned word = unsigned(std::stoul(hex.substr(i * 8, 8), nullptr, 16));
        memcpy(bytes + i * 4, &word, 4);  // each word in the host's byte order
      }
      char text[INET6_ADDRSTRLEN] = {};
      inet_ntop(hex.size() == 8 ? AF_INET : AF_INET6, bytes, text, sizeof text);
      addresses.insert(text);
    }
  }
  return addresses;
}

// A scratch TMP whose cookie file holds the given bytes.
class CookieHome {
 public:
  explicit CookieHome(const std::string &cookie) {
    std::string dir = tmp_.path() + "/orbit-" + login();
    mkdir(dir.c_str(), 0700);
    vorla_test::write_file(dir + "/cookie", cookie);
    chmod((dir + "/cookie").c_str(), 0600);
  }
  std::string env() const { return "TMP=" + tmp_.path(); }

 private:
  ScratchDir tmp_;
};

// A factory server in its own process; its cookie is kServerCookie.
class FactoryTest : public ::testing::Test {
 protected:
  static constexpr const char *kServerCookie = "server-cookie-0123456789";

  void start(const std::vector<std::string> &args = {}) {
    std::vector<std::string> argv = {VORLA_ORB_PEER, "serve"};
    argv.insert(argv.end(), args.begin(), args.end());
    server_ = std::make_unique<Child>(argv, std::vector<std::string>{home_.env()});
    ASSERT_TRUE(server_->read_line(&ior_)) << server_->stderr_text();
    ASSERT_EQ(ior_.rfind("IOR:", 0), 0u) << ior_;
  }
  // The client's one line of answer.
  std::string call(const std::string &op, const std::string &kind, const CookieHome &home,
                   const std::vector<std::string> &options = {}) {
    std::vector<std::string> argv = {VORLA_ORB_PEER, "call"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {ior_, op, kind});
    auto r = run(argv, {home.env()});
    EXPECT_TRUE(vorla_test::exited_with(r.status, 0)) << r.err;
    return r.out.empty() ? r.err : r.out.substr(0, r.out.size() - 1);
  }
  std::string call(const std::string &op, const std::string &kind) { return call(op, kind, home_); }

  CookieHome home_{kServerCookie};
  std::unique_ptr<Child> server_;
  std::string ior_;
};

TEST_F(FactoryTest, OnlyTheExactCookieWithItsNulIsAdmitted) {
  start();
  CookieHome same(kServerCookie), other("another-cookie"), longer(std::string(kServerCookie) + "x"),
      shorter("server-cookie-012345678");
  struct {
    const char *what;
    const CookieHome *home;
    std::vector<std::string> options;
    const char *answer;
  } rows[] = {
      {"the same cookie", &same, {}, "true"},
      {"another cookie", &other, {}, kNoPermission},
      {"one byte more before the NUL", &longer, {}, kNoPermission},
      {"one byte less", &shorter, {}, kNoPermission},
      {"no cookie at all", &same, {"--no-cookie"}, kNoPermission},
      {"the cookie without its NUL",
       &same,
       {"--no-cookie", "--raw-principal", kServerCookie},
       kNoPermission},
      {"the cookie and its NUL, set raw",
       &same,
       {"--no-cookie", "--raw-principal", std::string(kServerCookie) + "\\0"},
       "true"},
      // omniORB's own option sends the text with its NUL.
      {"omniORB's principal option",
       &same,
       {"--no-cookie", "-ORBprincipal", kServerCookie},
       "true"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(call("supports", "yes", *r.home, r.options), r.answer);
  }
}

TEST_F(FactoryTest, RequestsOverGiop12CarryNoCookie) {
  // A server that offers GIOP 1.2 in its reference.
  start({"-ORBmaxGIOPVersion", "1.2"});
  EXPECT_EQ(call("supports", "yes", home_), "true");
  EXPECT_EQ(call("supports", "yes", home_, {"-ORBmaxGIOPVersion", "1.2"}), kNoPermission);
}

TEST_F(FactoryTest, WithoutTheCookieSetUpEveryRequestIsAdmitted) {
  start({"--no-cookie"});
  CookieHome other("another-cookie");
  EXPECT_EQ(call("supports", "yes", other), "true");
  EXPECT_EQ(call("supports", "yes", other, {"--no-cookie"}), "true");
}

TEST_F(FactoryTest, ServantRunsInTheMainLoopThread) {
  start();
  EXPECT_EQ(call("supports", "main-thread"), "true");
}

TEST_F(FactoryTest, AttributesAreReadAndWrittenInTheMainLoopThread) {
  start();
  EXPECT_EQ(call("probe", "probe"), "read true written true");
}

TEST_F(FactoryTest, NothingIsServedBeforeTheLoopRuns) {
  start({"--hold-ms", "1500"});
  // The request arrives while the server sleeps before its main loop.
  Child client({VORLA_ORB_PEER, "call", ior_, "supports", "loop-running"}, {home_.env()});
  EXPECT_TRUE(client.still_running_after(700));
  EXPECT_EQ(client.read_line_or_empty(), "true");
}

TEST_F(FactoryTest, RequestsAreServedInNestedLoops) {
  start();
  // The first call runs a nested main loop until the second one arrives.
  Child nesting({VORLA_ORB_PEER, "call", ior_, "supports", "nest"}, {home_.env()});
  EXPECT_TRUE(nesting.still_running_after(300));
  EXPECT_EQ(call("supports", "release"), "true");
  EXPECT_EQ(nesting.read_line_or_empty(), "true");
}

TEST_F(FactoryTest, ANestedLoopInACallThatFollowsAnotherIsWokenByTheNextCall) {
  start();
  // The nesting call comes right after another one, while the main loop
  // still watches for calls; the loop it runs must still be woken when the
  // release arrives (the server has nothing else to wake it).
  Child nesting({VORLA_ORB_PEER, "call", ior_, "supports", "yes,nest"}, {home_.env()});
  EXPECT_TRUE(nesting.still_running_after(300));
  Child release({VORLA_ORB_PEER, "call", ior_, "supports", "release"}, {home_.env()});
  EXPECT_EQ(release.read_line_or_empty(5000), "true");
  EXPECT_EQ(nesting.read_line_or_empty(5000), "true");
}

TEST_F(FactoryTest, CallsBackToBackLeaveTheLoopToItsOtherSources) {
  start({"--timer"});
  // For 600 ms of the server's main-loop thread the client calls as fast as
  // it can; the server's 5 ms timer must go on firing (at most 120 times),
  // not only when the calls pause. The span is the processor time that the
  // thread uses, which is its wall time on a quiet machine: on a loaded one,
  // other processes take the processor from it and stretch its rounds, and
  // a span of wall time would hold fewer of them.
  std::string answer = call("supports", "timer-ran", home_,
                            {"--repeat-ms", "600", "--server-pid", std::to_string(server_->pid())});
  int fired = 0, calls = 0;
  ASSERT_EQ(sscanf(answer.c_str(), "%d of %d", &fired, &calls), 2) << answer;
  EXPECT_GE(fired, 40) << answer;
}

TEST_F(FactoryTest, OperationsAnswerAsDeclared) {
  start();
  struct {
    const char *op;
    const char *kind;
    const char *answer;
  } rows[] = {
      {"supports", "yes", "true"},
      {"supports", "no", "false"},
      // Called by its name on the wire, as a foreign client does.
      {"dii-supports", "yes", "true"},
      {"create", "self", "object IDL:VORLA/GenericFactory:1.0"},
      {"create", "other", "exception IDL:VORLA/GenericFactory/CannotActivate:1.0"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.op) + " " + r.kind);
    EXPECT_EQ(call(r.op, r.kind), r.answer);
  }
}

TEST_F(FactoryTest, ListensOnLoopbackUnlessAListeningEndpointIsGiven) {
  struct {
    std::vector<std::string> options;
    std::set<std::string> addresses;
  } rows[] = {
      {{}, {"127.0.0.1"}},
      // Options that publish or add an address without listening on it keep
      // the listening endpoint on the loopback interface.
      {{"-ORBendPointNoListen", "giop:tcp:localhost:5555"}, {"127.0.0.1"}},
      {{"-ORBendPointPublish", "giop:tcp:127.0.0.1:"}, {"127.0.0.1"}},
      // An endpoint given to listen on replaces the loopback one.
      {{"-ORBendPoint", "giop:tcp::"}, {"::"}},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.options.empty() ? "no option" : r.options[0]);
    start(r.options);
    EXPECT_EQ(listening_addresses(server_->pid()), r.addresses);
    EXPECT_EQ(call("supports", "yes"), "true");
  }
}

TEST_F(FactoryTest, GoneServerGivesATransientFailure) {
  start();
  server_->signal(SIGKILL);
  server_->wait_exit();
  EXPECT_EQ(call("supports", "yes"), "exception IDL:omg.org/CORBA/TRANSIENT:1.0");
}

TEST(FactoryTypeCodes, DescribeTheInterface) {
  CORBA::TypeCode_ptr list = VORLA::_tc_stringlist;
  EXPECT_EQ(list->kind(), CORBA::tk_alias);
  EXPECT_STREQ(list->name(), "stringlist");
  EXPECT_STREQ(list->id(), "IDL:VORLA/stringlist:1.0");
  CORBA::TypeCode_var seq = list->content_type();
  EXPECT_EQ(seq->kind(), CORBA::tk_sequence);
  EXPECT_EQ(seq->length(), 0u);
  CORBA::TypeCode_var element = seq->content_type();
  EXPECT_EQ(element->kind(), CORBA::tk_string);

  EXPECT_EQ(VORLA::_tc_GenericFactory->kind(), CORBA::tk_objref);
  EXPECT_STREQ(VORLA::_tc_GenericFactory->name(), "GenericFactory");
  EXPECT_STREQ(VORLA::_tc_GenericFactory->id(), "IDL:VORLA/GenericFactory:1.0");

  CORBA::TypeCode_ptr ex = VORLA::GenericFactory::_tc_CannotActivate;
  EXPECT_EQ(ex->kind(), CORBA::tk_except);
  EXPECT_STREQ(ex->name(), "CannotActivate");
  EXPECT_STREQ(ex->id(), "IDL:VORLA/GenericFactory/CannotActivate:1.0");
  EXPECT_EQ(ex->member_count(), 0u);
}

}  // namespace
