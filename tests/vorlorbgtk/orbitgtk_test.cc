// ORB start-up and the cookie, seen from outside: the file a starting
// process makes or reads, the start-ups that end the process, and the
// exchange of the cookie with a display's root window (each on a private X
// server, whose root window no other test touches).

// Before Xlib, whose macros (None, Bool) clash with its templates.
#include <gtest/gtest.h>

#include "orbitgtk.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "orb-peers.h"
#include "test-support.h"

using vorla_test::Child;
using vorla_test::run;
using vorla_test::ScratchDir;
using vorla_test::XServer;

namespace {

// Looked for as a substring of the peer's error text, so it has to match the library's check word
// for word, spaces included.
constexpr const char kCookieCheck[] =
    "(_vorlorb_cookie_setup): assertion failed: "
    "(_vorlorb_request_cookie._buffer && *_vorlorb_request_cookie._buffer)";

// Taken from the password database by the real user ID, not from the environment. Without an entry
// it is empty, and dir() then ends in a bare "orbit-".
std::string login() {
  struct passwd *pw = getpwuid(getuid());
  return pw ? pw->pw_name : "";
}

// Uses lstat, so a symbolic link is described itself and not its target. The mask drops the
// file-type bits, which lets the result be compared with plain values such as 0700; a path that
// cannot be examined gives 0.
mode_t mode_of(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A process that exits by itself, with whatever code, does not count: it has to be ended by a
// signal and leave both the check's text and its source position on stderr. The line number after
// "line " is not compared, so moving code in that file does not break the tests.
bool ended_by_check(const vorla_test::RunResult &r, const std::string &check) {
  return r.status != -1 && !WIFEXITED(r.status) && r.err.find(check) != std::string::npos &&
         r.err.find("vorlorbgtk/orbitgtk.cc: line ") != std::string::npos;
}

// The ORB is started in child processes whose TMP points into the scratch folder. GoogleTest
// builds a new fixture for every test, so no cookie passes from one test to the next.
class OrbStartUp : public ::testing::Test {
 protected:
  std::string dir() const { return tmp_.path() + "/orbit-" + login(); }
  std::string file() const { return dir() + "/cookie"; }
  std::string env() const { return "TMP=" + tmp_.path(); }
  // The result of mkdir is ignored, so an existing folder will do. The file's mode is set
  // explicitly because the mode of a newly created file depends on the umask.
  void write_cookie(const std::string &bytes) {
    mkdir(dir().c_str(), 0700);
    vorla_test::write_file(file(), bytes);
    chmod(file().c_str(), 0600);
  }
  // The peer takes "--uid N" out of args for itself and hands everything else to the ORB's
  // start-up.
  vorla_test::RunResult init(const std::vector<std::string> &args = {}) {
    std::vector<std::string> argv = {VORLA_ORB_PEER, "init"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, {env()});
  }
  ScratchDir tmp_;
};

// Holds only while nothing in the test process itself has started an ORB, which is why the
// start-ups that succeed are left to the peer.
TEST(OrbAccessor, IsNilBeforeTheFirstStartUp) { EXPECT_TRUE(CORBA::is_nil(vorla_CORBA_ORB())); }

TEST(OrbArguments, MissingOnesAreRefusedWithTheirCheck) {
  vorla_test::LogCapture capture;
  CORBA::Environment ev;
  // A valid array whose one entry is null: the first call can then fail only on argc. In the
  // second, argc is 1, so the null argv matters; with 0 the checked condition would hold.
  char *argv[] = {nullptr};
  int argc = 1;
  EXPECT_TRUE(CORBA::is_nil(vorlorb_CORBA_init(nullptr, argv, 0, &ev)));
  EXPECT_TRUE(CORBA::is_nil(vorlorb_CORBA_init(&argc, nullptr, 0, &ev)));
  _vorla_vorlorb_cookie_setup(nullptr, 0);
  EXPECT_TRUE(capture.contains("(vorlorb_CORBA_init): assertion `argc != NULL' failed."));
  EXPECT_TRUE(
      capture.contains("(vorlorb_CORBA_init): assertion `*argc == 0 || argv != NULL' failed."));
  EXPECT_TRUE(
      capture.contains("(_vorla_vorlorb_cookie_setup): assertion `display != NULL' failed."));
  EXPECT_EQ(capture.count(G_LOG_LEVEL_CRITICAL), 3u);
  // Nothing was started.
  EXPECT_TRUE(CORBA::is_nil(vorla_CORBA_ORB()));
}

TEST_F(OrbStartUp, MakesTheFileCookie) {
  auto r = init();
  ASSERT_TRUE(vorla_test::exited_with(r.status, 0)) << r.err;
  EXPECT_EQ(r.out, "started\n");
  std::string cookie = vorla_test::read_file(file());
  // The accepted characters run from "!" to "}", which leaves out the space, "~" and control
  // characters.
  EXPECT_EQ(cookie.size(), 63u);
  EXPECT_EQ(cookie.find_first_not_of("!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                     "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}"),
            std::string::npos);
  EXPECT_EQ(mode_of(dir()), 0700u);
  EXPECT_EQ(mode_of(file()), 0600u);
  // A second process keeps it.
  ASSERT_TRUE(vorla_test::exited_with(init().status, 0));
  EXPECT_EQ(vorla_test::read_file(file()), cookie);
}

TEST_F(OrbStartUp, EmptyCookieFileEndsTheProcess) {
  write_cookie("");
  auto r = init();
  EXPECT_TRUE(ended_by_check(r, kCookieCheck)) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(OrbStartUp, RefusedCookieFolderEndsTheProcess) {
  // The link's target is an ordinary folder with mode 0700, so the link itself is what gets
  // refused. Listing the target with -A would also show a hidden file written through the link.
  std::string elsewhere = tmp_.path() + "/elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), dir().c_str()), 0);
  auto r = init();
  EXPECT_TRUE(ended_by_check(r, kCookieCheck)) << r.err;
  EXPECT_EQ(run({"ls", "-A", elsewhere}).out, "");
}

TEST_F(OrbStartUp, UserWithoutPasswordEntryEndsTheProcess) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run as a user without an entry";
  // Counts up to the first ID without an entry: if 54321 has one, 54322 is tried next. The peer
  // switches to that ID before it starts the ORB, and a failed switch exits with 2, which
  // ended_by_check does not accept.
  uid_t unknown = 54321;
  while (getpwuid(unknown)) ++unknown;
  auto r = init({"--uid", std::to_string(unknown)});
  EXPECT_TRUE(ended_by_check(r, "(_vorlorb_get_cookie_reliably): assertion failed: (pwent)"))
      << r.err;
}

TEST_F(OrbStartUp, UnknownOrbOptionIsReportedThroughTheEnvironment) {
  auto r = init({"-ORBnoSuchOption", "1"});
  // Status 3 comes from the peer's start_orb, after it has found the exception in the environment
  // and printed its repository ID.
  EXPECT_TRUE(vorla_test::exited_with(r.status, 3)) << r.err;
  EXPECT_EQ(r.out, "exception IDL:omg.org/CORBA/INITIALIZE:1.0\n");
}

// The property on a private display, read and written with Xlib.
class CookieExchange : public OrbStartUp {
 protected:
  // A fatal failure here skips the test's body but not TearDown, which therefore has to cope with
  // a null display_.
  void SetUp() override {
    ASSERT_FALSE(x_.name().empty()) << "Xvfb did not start";
    display_ = XOpenDisplay(x_.name().c_str());
    ASSERT_NE(display_, nullptr);
    atom_ = XInternAtom(display_, "VORLA_SESSION_CORBA_COOKIE", False);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }
  void set_property(Atom type, const std::string &value) {
    // With format 8 the element count is the byte count. Xlib merely queues the change; XSync
    // waits until the server has handled it, so a peer on its own connection is sure to find the
    // value.
    XChangeProperty(display_, DefaultRootWindow(display_), atom_, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(value.data()), int(value.size()));
    XSync(display_, False);
  }
  // "TYPE/FORMAT:value", or "none".
  std::string property() {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    // The length is in 32-bit units, so up to 39996 bytes are read. Any type is accepted, and a
    // missing property comes back as type None, which sets it apart from an empty one: that still
    // has a type and gives "STRING/8:".
    XGetWindowProperty(display_, DefaultRootWindow(display_), atom_, 0, 9999, False,
                       AnyPropertyType, &type, &format, &n, &after, &data);
    std::string r = "none";
    if (type != None) {
      char *name = XGetAtomName(display_, type);
      r = std::string(name) + "/" + std::to_string(format) + ":" +
          std::string(reinterpret_cast<char *>(data), n * size_t(format / 8));
      XFree(name);
    }
    if (data) XFree(data);
    return r;
  }
  vorla_test::RunResult exchange() {
    return run({VORLA_ORB_PEER, "exchange"}, {env(), "DISPLAY=" + x_.name()});
  }
  XServer x_;
  Display *display_ = nullptr;
  Atom atom_ = None;
};

TEST_F(CookieExchange, FirstProcessPublishesItsFileCookie) {
  write_cookie("the-file-cookie");
  auto r = exchange();
  ASSERT_TRUE(vorla_test::exited_with(r.status, 0)) << r.err;
  EXPECT_EQ(property(), "STRING/8:the-file-cookie");
  EXPECT_EQ(vorla_test::read_file(file()), "the-file-cookie");
}

TEST_F(CookieExchange, WithoutAFileCookieOneIsMadeAndPublished) {
  auto r = exchange();
  ASSERT_TRUE(vorla_test::exited_with(r.status, 0)) << r.err;
  std::string cookie = vorla_test::read_file(file());
  EXPECT_EQ(cookie.size(), 63u);
  EXPECT_EQ(property(), "STRING/8:" + cookie);
}

// File and display start with different values, so the result shows which one wins: the display's
// replaces the file's.
TEST_F(CookieExchange, PublishedCookieIsAdoptedAndWrittenToTheFile) {
  write_cookie("the-file-cookie");
  set_property(XA_STRING, "the-display-cookie");
  auto r = exchange();
  ASSERT_TRUE(vorla_test::exited_with(r.status, 0)) << r.err;
  EXPECT_EQ(vorla_test::read_file(file()), "the-display-cookie");
  EXPECT_EQ(property(), "STRING/8:the-display-cookie");
}

TEST_F(CookieExchange, CookieSetUpBeforeTheOrbStartsStillGuardsIt) {
  write_cookie("the-file-cookie");
  // The server exchanges the cookie first and then starts the ORB without the file cookie, so the
  // exchange is its one source for the cookie. It prints its reference after both steps, so once
  // that line is read the property can be checked without a race.
  Child server({VORLA_ORB_PEER, "serve", "--exchange-first"}, {env(), "DISPLAY=" + x_.name()});
  std::string ior;
  ASSERT_TRUE(server.read_line(&ior)) << server.stderr_text();
  EXPECT_EQ(property(), "STRING/8:the-file-cookie");
  auto call = [&](std::vector<std::string> options) {
    std::vector<std::string> argv = {VORLA_ORB_PEER, "call"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {ior, "supports", "yes"});
    return run(argv, {env()}).out;
  };
  // The two calls belong together: the first shows that the right cookie is admitted, the second
  // that the server really demands one.
  EXPECT_EQ(call({}), "true\n");
  EXPECT_EQ(call({"--no-cookie"}), "exception IDL:omg.org/CORBA/NO_PERMISSION:1.0\n");
}

TEST_F(CookieExchange, PropertyOfAnotherTypeIsReplaced) {
  write_cookie("the-file-cookie");
  // Left alone, this would read back as "INTEGER/8:1234".
  set_property(XA_INTEGER, "1234");
  auto r = exchange();
  ASSERT_TRUE(vorla_test::exited_with(r.status, 0)) << r.err;
  EXPECT_EQ(property(), "STRING/8:the-file-cookie");
}

TEST_F(CookieExchange, EmptyPublishedCookieEndsTheProcessAndSparesTheFile) {
  write_cookie("the-file-cookie");
  set_property(XA_STRING, "");
  auto r = exchange();
  EXPECT_TRUE(ended_by_check(r, kCookieCheck)) << r.err;
  // The empty value must not have been copied over the file before the check ended the process.
  EXPECT_EQ(vorla_test::read_file(file()), "the-file-cookie");
  // The grab was released: this connection still gets answers.
  EXPECT_EQ(property(), "STRING/8:");
}

// A published cookie that the cookie file cannot carry whole (the user's
// processes read at most 63 characters from it) would leave the exchanging
// process refusing every process that starts from the file; such a value
// is replaced like one of another type, and the file's processes are
// admitted.
TEST_F(CookieExchange, PublishedCookieLongerThanTheFileHoldsIsReplaced) {
  write_cookie("the-file-cookie");
  set_property(XA_STRING, std::string(100, 'x'));
  Child server({VORLA_ORB_PEER, "serve", "--exchange-first"}, {env(), "DISPLAY=" + x_.name()});
  std::string ior;
  ASSERT_TRUE(server.read_line(&ior)) << server.stderr_text();
  EXPECT_EQ(property(), "STRING/8:the-file-cookie");
  EXPECT_EQ(vorla_test::read_file(file()), "the-file-cookie");
  // This client takes its cookie from the file, so its answer shows that the server's cookie and
  // the file's agree after the replacement.
  EXPECT_EQ(run({VORLA_ORB_PEER, "call", ior, "supports", "yes"}, {env()}).out, "true\n");
}

}  // namespace
