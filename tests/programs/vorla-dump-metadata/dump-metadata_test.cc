// The metadata lister on Berkeley DB 1.85 files written here with libdb1:
// its exact output for list records and other records, records too short
// for their lines, the default path, and its failures.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "db185.h"
#include "orb-peers.h"
#include "test-support.h"

namespace {

using vorla_test::exited_with;
using vorla_test::read_file;

#define VORLA_DUMP_METADATA VORLA_BINARY_DIR "/programs/vorla-dump-metadata/vorla-dump-metadata"

std::string S(const char *text, size_t n) { return std::string(text, n); }

struct Entry {
  std::string key;
  std::string value;
};

class DumpMetadata : public ::testing::Test {
 protected:
  std::string write_db(const std::string &name, const std::vector<Entry> &entries) {
    std::string path = dir_.path() + "/" + name;
    db185::HashFile *db = db185::HashFile::open(path.c_str(), true);
    EXPECT_NE(db, nullptr);
    if (!db) return path;
    for (const auto &e : entries) EXPECT_TRUE(db->put(e.key, e.value));
    delete db;
    return path;
  }
  vorla_test::RunResult run(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {VORLA_DUMP_METADATA};
    argv.insert(argv.end(), args.begin(), args.end());
    return vorla_test::run(argv, {"HOME=" + dir_.path()});
  }
  vorla_test::ScratchDir dir_;
};

TEST_F(DumpMetadata, WritesBerkeleyDb185HashFiles) {
  std::string path = write_db("fixture.db", {{S("k\0", 2), S("v\0", 2)}});
  // The 1.85 hash method's header: its magic number and version 2, stored
  // big-endian.
  EXPECT_EQ(read_file(path).substr(0, 8), S("\x00\x06\x15\x61\x00\x00\x00\x02", 8));
}

// Each record in a database of its own: the exact lines it prints.
TEST_F(DumpMetadata, PrintsEachKindOfRecordExactly) {
  struct {
    const char *what;
    Entry entry;
    std::string out;
  } rows[] = {
      {"list record", {S("typelist\0x\0", 11), S("a\0b\0", 4)}, "typelist  x\n    a\n    b\n\n"},
      {"list record, empty value", {S("typelist\0x\0", 11), ""}, "typelist  x\n\n"},
      {"list record, empty strings in the value",
       {S("applist\0y\0", 10), S("\0a\0\0", 4)},
       "applist  y\n    \n    a\n    \n\n"},
      {"a first string of exactly \"list\" is no list record",
       {S("list\0x\0z\0", 9), S("a\0b\0", 4)},
       "list x z  (value not printed)\n"},
      {"first string ending in something else",
       {S("mime-type\0/tmp/f\0view\0", 22), S("text/plain\0", 11)},
       "mime-type /tmp/f view  (value not printed)\n"},
      {"other record with a single string",
       {S("icon\0", 5), S("x", 1)},
       "icon    (value not printed)\n"},
      {"key and value without their final NUL",
       {S("namelist\0y", 10), S("a\0bc", 4)},
       "namelist  y\n    a\n    bc\n\n"},
      {"list key with one string", {S("namelist", 8), S("a\0", 2)}, "namelist  \n    a\n\n"},
      {"key longer than its strings",
       {S("k\0a\0b\0c\0d\0", 10), "v"},
       "k a b  (value not printed)\n"},
  };
  int n = 0;
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    std::string path = write_db("case" + std::to_string(n++) + ".db", {r.entry});
    auto result = run({path});
    EXPECT_TRUE(exited_with(result.status, 0)) << result.err;
    EXPECT_EQ(result.out, r.out);
    EXPECT_EQ(result.err, "");
  }
}

// Many records: each prints once, whole, in the hash file's own order.
TEST_F(DumpMetadata, ListsEveryRecordOfADatabase) {
  std::vector<Entry> entries;
  std::vector<std::string> blocks;
  for (int i = 0; i < 300; ++i) {
    std::string n = std::to_string(i);
    if (i % 2) {
      entries.push_back({"kindlist" + S("\0", 1) + "f" + n + S("\0", 1), "a" + n + S("\0b\0", 3)});
      blocks.push_back("kindlist  f" + n + "\n    a" + n + "\n    b\n\n");
    } else {
      entries.push_back({"attr" + S("\0", 1) + "f" + n + S("\0x\0", 3), "value"});
      blocks.push_back("attr f" + n + " x  (value not printed)\n");
    }
  }
  std::string path = write_db("many.db", entries);
  auto r = run({path});
  EXPECT_TRUE(exited_with(r.status, 0));
  // Cut the output back into records: each begins with "kindlist" or "attr".
  std::vector<std::string> seen;
  for (size_t at = 0; at < r.out.size();) {
    size_t end = r.out.find(r.out.compare(at, 4, "attr") == 0 ? "\n" : "\n\n", at);
    ASSERT_NE(end, std::string::npos);
    end += r.out.compare(at, 4, "attr") == 0 ? 1 : 2;
    seen.push_back(r.out.substr(at, end - at));
    at = end;
  }
  std::sort(seen.begin(), seen.end());
  std::sort(blocks.begin(), blocks.end());
  EXPECT_EQ(seen, blocks);
}

TEST_F(DumpMetadata, EmptyDatabasePrintsNothing) {
  auto r = run({write_db("empty.db", {})});
  EXPECT_TRUE(exited_with(r.status, 0));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST_F(DumpMetadata, DefaultPathUnlessExactlyOneArgument) {
  mkdir((dir_.path() + "/.vorla").c_str(), 0700);
  write_db(".vorla/metadata.db", {{S("typelist\0home\0", 14), S("h\0", 2)}});
  std::string other = write_db("other.db", {{S("typelist\0other\0", 15), S("o\0", 2)}});
  EXPECT_EQ(run({}).out, "typelist  home\n    h\n\n");
  EXPECT_EQ(run({other}).out, "typelist  other\n    o\n\n");
  EXPECT_EQ(run({other, other}).out, "typelist  home\n    h\n\n");
}

TEST_F(DumpMetadata, UnopenableFileIsReported) {
  std::string missing = dir_.path() + "/missing.db";
  auto r = run({missing});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Couldn't open `" + missing + "' for reading: No such file or directory\n");
  // No default database either.
  r = run({});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.err, "Couldn't open `" + dir_.path() +
                       "/.vorla/metadata.db' for reading: No such file or directory\n");
}

// An empty HOME names no folder: the database looked for is the one in
// the user's home as the password file gives it, where the core library
// keeps its per-user files then, not one under the root folder.
TEST_F(DumpMetadata, AnEmptyHomeLooksInTheUsersOwnHome) {
  struct passwd *pw = getpwuid(getuid());
  ASSERT_TRUE(pw && pw->pw_dir && *pw->pw_dir);
  const std::string expected = std::string(pw->pw_dir) + "/.vorla/metadata.db";
  struct stat st;
  if (stat(expected.c_str(), &st) == 0) GTEST_SKIP() << expected << " exists";
  auto r = vorla_test::run({VORLA_DUMP_METADATA}, {"HOME="});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.err, "Couldn't open `" + expected + "' for reading: No such file or directory\n");
}

// Started by a program that ignores SIGCHLD (which its children inherit),
// the lister still tells failure from success by its exit status.
TEST_F(DumpMetadata, ExitStatusHoldsWhenStartedWithChildrenIgnored) {
  std::string good = write_db("good.db", {{S("typelist\0x\0", 11), S("a\0", 2)}});
  struct {
    std::string path;
    int status;
  } cases[] = {{dir_.path() + "/missing.db", 1}, {good, 0}};
  for (const auto &c : cases) {
    pid_t pid = fork();
    if (pid == 0) {
      signal(SIGCHLD, SIG_IGN);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(VORLA_DUMP_METADATA, VORLA_DUMP_METADATA, c.path.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(exited_with(status, c.status)) << c.path << ": " << status;
  }
}

// What stands in the database's place without being a file (a FIFO nobody
// writes to) is refused at once rather than waited on.
TEST_F(DumpMetadata, AFifoInTheDatabasesPlaceIsNeverWaitedOn) {
  std::string fifo = dir_.path() + "/fifo.db";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  vorla_test::Child lister({VORLA_DUMP_METADATA, fifo}, {"HOME=" + dir_.path()});
  int status = lister.wait_exit(5000);
  EXPECT_TRUE(exited_with(status, 1)) << "the lister waits for a writer to the FIFO";
  if (status == -1) {
    // The lister reads in a process of its own, which goes with it.
    std::string pid = std::to_string(lister.pid());
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    for (pid_t child; children >> child;) kill(child, SIGKILL);
  }
  EXPECT_EQ(lister.stderr_text(), "Couldn't open `" + fifo + "' for reading: Invalid argument\n");
}

// A header whose sizes do not fit together (a damaged file) is refused
// before the library sizes its tables from it: without the check, dbopen
// overran its bitmap table, divided by a segment size of zero or wrote
// past its directory.
TEST_F(DumpMetadata, DamagedHeaderIsRefused) {
  std::string good = write_db("good.db", {{S("typelist\0x\0", 11), S("a\0b\0", 4)}});
  const std::string bytes = read_file(good);
  auto field = [&](size_t offset) {
    return unsigned(guchar(bytes[offset])) << 24 | unsigned(guchar(bytes[offset + 1])) << 16 |
           unsigned(guchar(bytes[offset + 2])) << 8 | unsigned(guchar(bytes[offset + 3]));
  };
  // Header fields, big-endian: segment size at 24, overflow point at 32,
  // highest bucket at 40, the spare page counts from 68.
  struct {
    const char *what;
    size_t offset;
    unsigned value;
  } rows[] = {
      {"spare pages past the bitmap table", 68 + 4 * field(32), 0x07000000},
      {"segment size zero", 24, 0},
      {"more buckets than the directory holds", 40, 100000},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    std::string damaged = bytes;
    for (int i = 0; i < 4; ++i) damaged[r.offset + i] = char(r.value >> (24 - 8 * i));
    std::string path = dir_.path() + "/damaged.db";
    vorla_test::write_file(path, damaged);
    auto result = run({path});
    EXPECT_TRUE(exited_with(result.status, 1)) << result.status;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Couldn't open `" + path + "' for reading: Invalid argument\n");
  }
  // The sound file still lists.
  auto result = run({good});
  EXPECT_TRUE(exited_with(result.status, 0));
  EXPECT_EQ(result.out, "typelist  x\n    a\n    b\n\n");
}

// A database cut short inside its pages: the records before the damage are
// printed, then the failed cursor step is reported.
TEST_F(DumpMetadata, ReadErrorIsReportedAfterTheRecordsBefore) {
  std::vector<Entry> entries;
  for (int i = 0; i < 3000; ++i) entries.push_back({"key" + std::to_string(i) + S("\0", 1), "v"});
  for (auto &e : entries) e.value = std::string(100, 'v');
  std::string path = write_db("damaged.db", entries);
  ASSERT_EQ(truncate(path.c_str(), 100000), 0);
  auto r = run({path});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.err, "Error reading database: Invalid argument\n");
  std::vector<std::string> lines = vorla_test::split_lines(r.out);
  EXPECT_GT(lines.size(), 100u);
  for (const auto &l : lines) EXPECT_EQ(l.rfind("key", 0), 0u) << l;
  // The read error keeps its own text when the output failed as well.
  r = vorla_test::run({"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", VORLA_DUMP_METADATA, path},
                      {"HOME=" + dir_.path()});
  EXPECT_TRUE(exited_with(r.status, 1));
  EXPECT_EQ(r.err, "Error reading database: Invalid argument\n");
}

// A damaged page whose item offsets make a record's size wrap around: the
// library hands out a size far beyond the file, which the lister refuses as
// a read error instead of reading past the page.
TEST_F(DumpMetadata, RecordLongerThanTheFileIsAReadError) {
  const std::string key = S("typelist\0x\0", 11);
  std::string good = write_db("good.db", {{key, S("a\0b\0", 4)}});
  std::string bytes = read_file(good);
  // The page that holds the record: its item count, then the offsets of the
  // key and of the value (little-endian), each item ending where the one
  // before begins.
  size_t at = bytes.find(key);
  ASSERT_NE(at, std::string::npos);
  size_t page = at & ~size_t(4095);
  auto offset = [&](size_t i) {
    return unsigned(guchar(bytes[page + 2 * i])) | unsigned(guchar(bytes[page + 2 * i + 1])) << 8;
  };
  ASSERT_EQ(offset(0), 2u);
  ASSERT_EQ(offset(1), at - page);
  struct {
    const char *what;
    size_t index;  // of the offset replaced
  } rows[] = {{"key offset past the page", 1}, {"value offset past the page", 2}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    std::string damaged = bytes;
    damaged[page + 2 * r.index] = '\xf0';
    damaged[page + 2 * r.index + 1] = '\xff';
    std::string path = dir_.path() + "/damaged" + std::to_string(r.index) + ".db";
    vorla_test::write_file(path, damaged);
    auto result = run({path});
    EXPECT_TRUE(exited_with(result.status, 1)) << result.status;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Error reading database: Invalid argument\n");
  }
}

// A record too large for one page continues on a chain of overflow pages,
// each naming the next. The library trusts these pages: one that names
// itself makes it follow the chain without end, and an item offset past
// the page makes it copy past its buffers. Either is a read error, not a
// crash.
TEST_F(DumpMetadata, DamagedOverflowPagesAreAReadError) {
  const std::string key = S("typelist\0x\0", 11);
  std::string value;
  for (int i = 0; i < 3000; ++i) value += "item" + std::to_string(i) + S("\0", 1);
  // libdb1 keeps the buffers of a large record it wrote until its process
  // ends: the fixture is written in a child process of its own.
  std::string good = dir_.path() + "/good.db";
  pid_t writer = fork();
  if (writer == 0) {
    write_db("good.db", {{key, value}});
    _exit(0);
  }
  ASSERT_GT(writer, 0);
  ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
  ASSERT_EQ(vorla_test::split_lines(run({good}).out).size(), 3002u);
  const std::string bytes = read_file(good);
  // The record's first page holds the key; the pages of its chain follow it
  // in the file. On each, the little-endian items after the count are the
  // offset of its part of the value, a mark, and the address of the next
  // page.
  size_t first = bytes.find(key) & ~size_t(4095), second = first + 4096;
  auto item = [&](size_t page, int i) {
    return unsigned(guchar(bytes[page + 2 * i])) | unsigned(guchar(bytes[page + 2 * i + 1])) << 8;
  };
  ASSERT_EQ(item(second, 3), item(first, 3) + 1);
  ASSERT_LT(item(second, 1), 4096u);
  struct {
    const char *what;
    size_t at;       // of the little-endian item replaced
    unsigned value;  // put there
  } rows[] = {
      {"page that names itself", second + 6, item(first, 3)},
      {"offset past the page", second + 2, 0x6400 | item(second, 1)},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.what);
    std::string damaged = bytes;
    damaged[r.at] = char(r.value & 0xff);
    damaged[r.at + 1] = char(r.value >> 8);
    std::string path = dir_.path() + "/damaged.db";
    vorla_test::write_file(path, damaged);
    // In the sanitizer build its run-time reports the library's fault
    // first; it then ends the child as the fault itself would.
    const char *asan = g_getenv("ASAN_OPTIONS");
    auto result =
        vorla_test::run({VORLA_DUMP_METADATA, path},
                        {"HOME=" + dir_.path(), std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                                    (asan ? ":" : "") + "abort_on_error=1"});
    EXPECT_TRUE(exited_with(result.status, 1)) << result.status;
    std::vector<std::string> lines = vorla_test::split_lines(result.err);
    EXPECT_EQ(lines.empty() ? "" : lines.back(), "Error reading database: Invalid argument");
  }
}

// A listing that cannot be written out (here to a full device) is a
// failure, not a success.
TEST_F(DumpMetadata, OutputThatCannotBeWrittenIsReported) {
  std::vector<Entry> entries;
  for (int i = 0; i < 50; ++i)
    entries.push_back({"typelist" + S("\0", 1) + std::to_string(i), "a"});
  std::string path = write_db("full.db", entries);
  auto r =
      vorla_test::run({"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", VORLA_DUMP_METADATA, path},
                      {"HOME=" + dir_.path()});
  EXPECT_TRUE(exited_with(r.status, 1)) << r.status;
  EXPECT_EQ(r.err, "Error writing output: No space left on device\n");
}

// The state letter of a process ('Z' for one that has ended), or 0 when
// there is none.
char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// Ended from outside (a termination, a hang-up) while its reader waits, the
// lister leaves no process behind that reads on and prints after it.
TEST_F(DumpMetadata, EndedFromOutsideItLeavesNoReaderBehind) {
  std::vector<Entry> entries;
  std::string value;
  for (int i = 0; i < 20; ++i) value += "some-type-" + std::to_string(i) + S("\0", 1);
  for (int i = 0; i < 3000; ++i)
    entries.push_back({"typelist" + S("\0", 1) + std::to_string(i) + S("\0", 1), value});
  std::string path = write_db("big.db", entries);
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    // Its output is never read: the reader fills the pipe and waits.
    vorla_test::Child lister({VORLA_DUMP_METADATA, path}, {"HOME=" + dir_.path()});
    pid_t reader = 0;
    for (int i = 0; i < 500 && !reader; ++i) {
      g_usleep(10000);
      std::ifstream children("/proc/" + std::to_string(lister.pid()) + "/task/" +
                             std::to_string(lister.pid()) + "/children");
      children >> reader;
    }
    ASSERT_GT(reader, 0);
    g_usleep(100000);
    lister.signal(sig);
    int status = lister.wait_exit();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    char state = process_state(reader);
    for (int i = 0; i < 200 && state && state != 'Z'; ++i) {
      g_usleep(10000);
      state = process_state(reader);
    }
    EXPECT_TRUE(!state || state == 'Z') << "the reader runs on, state " << state;
    if (state && state != 'Z') kill(reader, SIGKILL);
  }
}

}  // namespace
