// The name lookup against a real helper program over pipes (the test's
// own "dns-helper", which answers from a table and stalls, dies or answers
// short on command), in GLib's main loop.

#include "vorla-dns.h"

#include <arpa/inet.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "child-signals-test.h"
#include "test-support.h"

using vorla_test::LogCapture;
using vorla_test::ScratchHome;

namespace {

guint32 address(const char *dotted) {
  guint32 a;
  inet_pton(AF_INET, dotted, &a);
  return a;
}

struct Answer {
  int calls = 0;
  guint32 ip_addr = 0xffffffff;
};

void note_answer(guint32 ip_addr, gpointer data) {
  auto *a = static_cast<Answer *>(data);
  a->calls++;
  a->ip_addr = ip_addr;
}

// Runs the main loop until the condition holds or 5 seconds pass.
template <typename Condition>
bool run_until(Condition done, int timeout_ms = 5000) {
  gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

void run_for(int ms) {
  run_until([] { return false; }, ms);
}

// How many of this process's children run the helper, reaped or not. A
// helper that has not yet logged its start is found here too.
int helpers_running() {
  int n = 0;
  std::string self = "/proc/" + std::to_string(getpid()) + "/task/";
  GDir *tasks = g_dir_open(self.c_str(), 0, nullptr);
  if (!tasks) return 0;
  while (const char *task = g_dir_read_name(tasks)) {
    std::istringstream children(vorla_test::read_file(self + task + "/children"));
    int child;
    while (children >> child)
      n += vorla_test::read_file("/proc/" + std::to_string(child) + "/comm") == "dns-helper\n";
  }
  g_dir_close(tasks);
  return n;
}

// What the process wrote on its standard error while it lived.
class StderrCapture {
 public:
  explicit StderrCapture(const std::string &path) : path_(path) {
    fflush(stderr);
    saved_ = dup(2);
    FILE *f = fopen(path.c_str(), "w");
    dup2(fileno(f), 2);
    fclose(f);
  }
  ~StderrCapture() { restore(); }
  std::string text() {
    restore();
    return vorla_test::read_file(path_);
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

class DnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = home_.path() + "/table";
    log_ = home_.path() + "/log";
    vorla_test::write_file(table_,
                           "a.test 10.0.0.1\n"
                           "b.test 10.0.0.2\n"
                           "split.test split 10.0.0.3\n"
                           "short.test short 10.0.0.4\n"
                           "die.test die\n"
                           "stall.test stall\n"
                           "h1 hold 10.1.0.1\nh2 hold 10.1.0.2\nh3 hold 10.1.0.3\n"
                           "h4 hold 10.1.0.4\nh5 hold 10.1.0.5\nh6 hold 10.1.0.6\n"
                           "h7 hold 10.1.0.7\nh8 hold 10.1.0.8\n"
                           "n9 10.0.0.9\n");
    old_path_ = getenv("PATH");
    setenv("PATH", (std::string(VORLA_TEST_DNS_HELPER_DIR) + ":/usr/bin:/bin").c_str(), 1);
    setenv("VORLA_TEST_DNS_TABLE", table_.c_str(), 1);
    setenv("VORLA_TEST_DNS_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    // Every hold ends, the helpers are let go, and GLib reaps them.
    for (int i = 1; i <= 8; ++i) release("h" + std::to_string(i));
    vorla_dns_init(0);
    for (pid_t pid : started())
      EXPECT_TRUE(run_until([pid] { return kill(pid, 0) != 0 && errno == ESRCH; }))
          << "helper " << pid << " was not reaped";
    // A helper started just before the test ended may not have logged its
    // start yet; it must be gone before the scratch home is removed, or
    // its log line lands in the removed home and keeps it in /tmp.
    EXPECT_TRUE(run_until([] { return helpers_running() == 0; }));
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("VORLA_TEST_DNS_TABLE");
    unsetenv("VORLA_TEST_DNS_LOG");
  }

  // The helper acts on the file as soon as it exists, so the file appears
  // whole: written under another name, then renamed into place. Written in
  // place, a helper could find it still empty and answer where it was told
  // to die.
  void release(const std::string &name, const std::string &how = "answer") {
    std::string path = table_ + ".release-" + name;
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return;
    std::string part = path + ".part";
    vorla_test::write_file(part, how);
    ASSERT_EQ(rename(part.c_str(), path.c_str()), 0) << path << ": " << g_strerror(errno);
  }
  std::vector<std::string> log_lines(const std::string &word) const {
    std::istringstream in(vorla_test::read_file(log_));
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
      if (line.compare(0, word.size() + 1, word + " ") == 0) out.push_back(line);
    return out;
  }
  std::vector<pid_t> started() const {
    std::vector<pid_t> pids;
    for (const std::string &l : log_lines("start")) pids.push_back(pid_t(atoi(l.c_str() + 6)));
    return pids;
  }
  // The pid of the helper that was asked for the name; 0 when none was.
  pid_t asked(const std::string &name) const {
    for (const std::string &l : log_lines("ask")) {
      std::istringstream words(l);
      std::string ask, n;
      pid_t pid;
      words >> ask >> pid >> n;
      if (n == name) return pid;
    }
    return 0;
  }
  int times_asked(const std::string &name) const {
    int n = 0;
    for (const std::string &l : log_lines("ask"))
      n += l.size() > name.size() &&
           l.compare(l.size() - name.size() - 1, std::string::npos, " " + name) == 0;
    return n;
  }
  bool wait_asked(const std::string &name) {
    return run_until([&] { return asked(name) != 0; });
  }

  ScratchHome home_;
  std::string table_, log_, old_path_;
};

TEST_F(DnsTest, CachedNameIsAnsweredBeforeTheReturnWithTagZero) {
  vorla_dns_init(1);
  Answer first, second;
  guint32 tag = vorla_dns_lookup("a.test", note_answer, &first);
  EXPECT_NE(tag, 0u);
  EXPECT_EQ(first.calls, 0);
  ASSERT_TRUE(run_until([&] { return first.calls > 0; }));
  EXPECT_EQ(first.ip_addr, address("10.0.0.1"));
  EXPECT_EQ(vorla_dns_lookup("a.test", note_answer, &second), 0u);
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(second.ip_addr, address("10.0.0.1"));
  EXPECT_EQ(times_asked("a.test"), 1);
}

// The helper, read while it waits for the next name, takes none of the
// signals the application blocks or ignores.
TEST_F(DnsTest, TheHelperTakesNoneOfTheApplicationsSignalState) {
  Answer answer;
  {
    vorla_test::BlockedAndIgnoredSignals held;
    vorla_dns_init(1);
    EXPECT_NE(vorla_dns_lookup("a.test", note_answer, &answer), 0u);
  }
  ASSERT_TRUE(run_until([&] { return answer.calls > 0; }));
  ASSERT_EQ(started().size(), 1u);
  vorla_test::expect_neither_blocked_nor_ignored(vorla_test::signal_state_of(started()[0]));
}

TEST_F(DnsTest, RequestsForOneNameShareItsLookup) {
  vorla_dns_init(1);
  Answer one, two;
  guint32 t1 = vorla_dns_lookup("h1", note_answer, &one);
  guint32 t2 = vorla_dns_lookup("h1", note_answer, &two);
  EXPECT_NE(t1, 0u);
  EXPECT_NE(t2, 0u);
  EXPECT_NE(t1, t2);
  ASSERT_TRUE(wait_asked("h1"));
  release("h1");
  ASSERT_TRUE(run_until([&] { return one.calls && two.calls; }));
  EXPECT_EQ(one.ip_addr, address("10.1.0.1"));
  EXPECT_EQ(two.ip_addr, address("10.1.0.1"));
  EXPECT_EQ(times_asked("h1"), 1);
  EXPECT_EQ(started().size(), 1u);
}

TEST_F(DnsTest, BusyHelperMakesASecondOneStart) {
  vorla_dns_init(1);
  Answer one, two;
  vorla_dns_lookup("h1", note_answer, &one);
  vorla_dns_lookup("h2", note_answer, &two);
  ASSERT_TRUE(wait_asked("h1") && wait_asked("h2"));
  EXPECT_EQ(started().size(), 2u);
  EXPECT_NE(asked("h1"), asked("h2"));
  release("h2");
  release("h1");
  ASSERT_TRUE(run_until([&] { return one.calls && two.calls; }));
  EXPECT_EQ(one.ip_addr, address("10.1.0.1"));
  EXPECT_EQ(two.ip_addr, address("10.1.0.2"));
}

TEST_F(DnsTest, NinthNameWaitsForTheFirstHelperThatAnswers) {
  vorla_dns_init(8);
  Answer held[8], ninth;
  for (int i = 0; i < 8; ++i)
    vorla_dns_lookup(("h" + std::to_string(i + 1)).c_str(), note_answer, &held[i]);
  for (int i = 1; i <= 8; ++i) ASSERT_TRUE(wait_asked("h" + std::to_string(i)));
  guint32 tag;
  {
    StderrCapture err(home_.path() + "/stderr");
    tag = vorla_dns_lookup("n9", note_answer, &ninth);
    EXPECT_EQ(err.text(), "vorla: spawned too many dns processes - limit set to 8.\n");
  }
  EXPECT_NE(tag, 0u);
  run_for(100);
  EXPECT_EQ(ninth.calls, 0);
  EXPECT_EQ(asked("n9"), 0);
  release("h3");
  ASSERT_TRUE(run_until([&] { return ninth.calls > 0; }));
  EXPECT_EQ(ninth.ip_addr, address("10.0.0.9"));
  EXPECT_EQ(held[2].calls, 1);
  EXPECT_EQ(asked("n9"), asked("h3"));
  EXPECT_EQ(started().size(), 8u);
}

// A name looked up from an answer's callback, while every helper is busy,
// waits behind the names queued before it: the helper that answered
// serves the oldest queued name first, even when the new one never ends.
TEST_F(DnsTest, NameLookedUpInACallbackQueuesBehindTheWaitingOnes) {
  vorla_dns_init(8);
  Answer held[8], ninth, stalled;
  for (int i = 0; i < 8; ++i)
    vorla_dns_lookup(("h" + std::to_string(i + 1)).c_str(), note_answer, &held[i]);
  for (int i = 1; i <= 8; ++i) ASSERT_TRUE(wait_asked("h" + std::to_string(i)));
  StderrCapture err(home_.path() + "/stderr");
  vorla_dns_lookup("n9", note_answer, &ninth);
  // One more request for h3, whose callback looks up a name of its own.
  vorla_dns_lookup(
      "h3", [](guint32, gpointer data) { vorla_dns_lookup("stall.test", note_answer, data); },
      &stalled);
  release("h3");
  ASSERT_TRUE(run_until([&] { return ninth.calls > 0; }));
  EXPECT_EQ(ninth.ip_addr, address("10.0.0.9"));
  EXPECT_EQ(asked("n9"), asked("h3"));
  ASSERT_TRUE(wait_asked("stall.test"));
  EXPECT_EQ(asked("stall.test"), asked("h3"));
  EXPECT_EQ(stalled.calls, 0);
}

TEST_F(DnsTest, AbortedRequestIsNotCalledButItsAnswerIsCached) {
  vorla_dns_init(1);
  Answer aborted, later;
  guint32 tag = vorla_dns_lookup("h1", note_answer, &aborted);
  vorla_dns_abort(tag);
  ASSERT_TRUE(wait_asked("h1"));
  release("h1");
  // The lookup goes on: once it is in, the name is answered at once.
  ASSERT_TRUE(run_until([&] { return vorla_dns_lookup("h1", note_answer, &later) == 0; }));
  EXPECT_EQ(later.ip_addr, address("10.1.0.1"));
  EXPECT_EQ(aborted.calls, 0);
}

TEST_F(DnsTest, AbortingTwiceWarnsTheSecondTime) {
  vorla_dns_init(1);
  Answer a;
  guint32 tag = vorla_dns_lookup("stall.test", note_answer, &a);
  LogCapture log;
  vorla_dns_abort(tag);
  EXPECT_TRUE(log.records().empty());
  vorla_dns_abort(tag);
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].level, G_LOG_LEVEL_WARNING);
  EXPECT_EQ(log.records()[0].message, "vorla_dns_abort: aborting a nonexistent tag\n");
}

TEST_F(DnsTest, AnswerInTwoPiecesIsPutTogether) {
  vorla_dns_init(1);
  Answer a;
  vorla_dns_lookup("split.test", note_answer, &a);
  ASSERT_TRUE(run_until([&] { return a.calls > 0; }));
  EXPECT_EQ(a.ip_addr, address("10.0.0.3"));
}

TEST_F(DnsTest, HelperThatDiesFailsItsRequestsAndIsReplaced) {
  for (const char *name : {"die.test", "short.test"}) {
    SCOPED_TRACE(name);
    vorla_dns_init(1);
    Answer one, two, after;
    vorla_dns_lookup(name, note_answer, &one);
    vorla_dns_lookup(name, note_answer, &two);
    ASSERT_TRUE(run_until([&] { return one.calls && two.calls; }));
    EXPECT_EQ(one.ip_addr, 0u);
    EXPECT_EQ(two.ip_addr, 0u);
    pid_t dead = asked(name);
    EXPECT_TRUE(run_until([dead] { return kill(dead, 0) != 0 && errno == ESRCH; }));
    // A failure is not cached: the name is looked up again, by a new helper.
    EXPECT_NE(vorla_dns_lookup(name, note_answer, &after), 0u);
    ASSERT_TRUE(run_until([&] { return after.calls > 0; }));
    EXPECT_EQ(times_asked(name), 2);
    Answer fine;
    vorla_dns_lookup("a.test", note_answer, &fine);
    ASSERT_TRUE(run_until([&] { return fine.calls > 0; }));
    EXPECT_EQ(fine.ip_addr, address("10.0.0.1"));
    unlink(log_.c_str());
  }
}

TEST_F(DnsTest, HelperGoneWhileIdleFailsTheNextRequestWithoutSigpipe) {
  vorla_dns_init(1);
  Answer first, second, third;
  vorla_dns_lookup("a.test", note_answer, &first);
  ASSERT_TRUE(run_until([&] { return first.calls > 0; }));
  pid_t helper = started().at(0);
  kill(helper, SIGKILL);
  // Until the main loop runs, the library cannot know: the request goes
  // to a pipe nobody reads. The write fails; the process lives on.
  std::string stat = "/proc/" + std::to_string(helper) + "/stat";
  bool zombie = false;
  for (int i = 0; i < 500 && !zombie; ++i) {
    zombie = vorla_test::read_file(stat).find(") Z ") != std::string::npos;
    if (!zombie) g_usleep(10000);
  }
  ASSERT_TRUE(zombie);
  EXPECT_EQ(vorla_dns_lookup("b.test", note_answer, &second), 0u);
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(second.ip_addr, 0u);
  vorla_dns_lookup("b.test", note_answer, &third);
  ASSERT_TRUE(run_until([&] { return third.calls > 0; }));
  EXPECT_EQ(third.ip_addr, address("10.0.0.2"));
}

TEST_F(DnsTest, QueuedNamesFailWhenNoHelperIsLeft) {
  vorla_dns_init(1);
  Answer held, queued;
  vorla_dns_lookup("h1", note_answer, &held);
  ASSERT_TRUE(wait_asked("h1"));
  // No second helper can start: the second name waits for the first one.
  setenv("PATH", home_.path().c_str(), 1);
  {
    StderrCapture err(home_.path() + "/stderr");
    EXPECT_NE(vorla_dns_lookup("a.test", note_answer, &queued), 0u);
    EXPECT_NE(err.text().find("spawn(dns-helper): "), std::string::npos);
  }
  // The first one ends without answering and none can take its place.
  {
    StderrCapture err(home_.path() + "/stderr2");
    release("h1", "die");
    ASSERT_TRUE(run_until([&] { return held.calls && queued.calls; }));
  }
  EXPECT_EQ(held.ip_addr, 0u);
  EXPECT_EQ(queued.ip_addr, 0u);
}

TEST_F(DnsTest, LookupWithoutAnyHelperFailsAtOnce) {
  setenv("PATH", home_.path().c_str(), 1);
  vorla_dns_init(0);
  Answer a;
  StderrCapture err(home_.path() + "/stderr");
  EXPECT_EQ(vorla_dns_lookup("a.test", note_answer, &a), 0u);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(a.ip_addr, 0u);
  EXPECT_EQ(err.text().compare(0, 19, "spawn(dns-helper): "), 0);
}

// The reason is the system's text for the failed start, as for a pipe.
TEST_F(DnsTest, FailedStartNamesTheSystemsReason) {
  setenv("PATH", home_.path().c_str(), 1);
  vorla_dns_init(0);
  Answer a;
  StderrCapture err(home_.path() + "/stderr");
  vorla_dns_lookup("a.test", note_answer, &a);
  EXPECT_EQ(err.text(), std::string("spawn(dns-helper): ") + g_strerror(ENOENT) + "\n");
  EXPECT_DEATH(vorla_dns_init(1), std::string("Unable to fork: ") + g_strerror(ENOENT));
}

TEST_F(DnsTest, InitEndsTheApplicationWhenNoHelperStarts) {
  setenv("PATH", home_.path().c_str(), 1);
  EXPECT_DEATH(vorla_dns_init(1), "Unable to fork: ");
}

}  // namespace
