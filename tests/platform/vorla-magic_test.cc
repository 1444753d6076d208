// The MIME-magic rules: which lines are rules, how every field is bounded,
// how values and masks match file data, and the warnings that name a
// skipped line.

#include "vorla-magic.h"

#include <gtest/gtest.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fifo-test.h"
#include "test-support.h"

namespace {

using vorla_test::LogCapture;

class MagicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vorla-magic-XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = tmpl;
  }
  void TearDown() override { unlink(path_.c_str()); }

  // The rules of text; the warnings go to log_.
  std::vector<VorlaMagicEntry> parse(const std::string &text) {
    vorla_test::write_file(path_, text);
    int n = -1;
    VorlaMagicEntry *e = vorla_magic_parse(path_.c_str(), &n);
    std::vector<VorlaMagicEntry> out(e, e + n);
    g_free(e);
    return out;
  }
  // The type the rules of text give to data.
  std::string type_of(const std::string &rules, const std::string &data) {
    std::vector<VorlaMagicEntry> e = parse(rules);
    const char *t = vorla_magic_match(e.data(), int(e.size()),
                                      reinterpret_cast<const guint8 *>(data.data()), data.size());
    return t ? t : "(none)";
  }

  std::string path_;
  LogCapture log_;
};

TEST(MagicRecord, HoldsExactlyTheRecordSize) {
  EXPECT_EQ(sizeof(VorlaMagicEntry), size_t(VORLA_MAGIC_RECORD_SIZE));
}

TEST_F(MagicFile, ReadsTheFieldsOfARule) {
  auto e = parse("# comment\n\n   \t\n4:9\tbelong\t0x0a0b0c0d\t&0xffff00ff\ta/b\n");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].offset, 4u);
  EXPECT_EQ(e[0].last, 9u);
  EXPECT_EQ(e[0].type, VORLA_MAGIC_BELONG);
  EXPECT_EQ(e[0].length, 4);
  EXPECT_EQ(e[0].has_mask, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(e[0].value), 4), "\x0a\x0b\x0c\x0d");
  EXPECT_EQ(std::string(reinterpret_cast<char *>(e[0].mask), 4),
            std::string("\xff\xff\x00\xff", 4));
  EXPECT_STREQ(e[0].mime_type, "a/b");
  EXPECT_TRUE(log_.records().empty());
}

// Each bad line is skipped with one warning that names the file and line.
TEST_F(MagicFile, SkipsEachBadLineWithAWarningNamingIt) {
  const std::string long_value(33, 'v'), longest_value(32, 'v');
  const std::string long_type = "a/" + std::string(38, 't'),
                    longest_type = "a/" + std::string(37, 't');
  struct {
    std::string line;
    std::string reason;  // empty: the line is a rule
  } rows[] = {
      {"0 string x a/b", ""},
      {"0 string x", "3 fields where a rule has 4 or 5"},
      {"0 string x &y z a/b", "6 fields where a rule has 4 or 5"},
      {"-1 string x a/b", "bad offset \"-1\""},
      {"x string x a/b", "bad offset \"x\""},
      {"1048575 string x a/b", ""},
      {"1048576 string x a/b", "bad offset \"1048576\""},
      {"5:4 string x a/b", "bad offset \"5:4\""},
      {"0:4095 string x a/b", ""},
      {"0:4096 string x a/b", "bad offset \"0:4096\""},
      {"0 word x a/b", "unknown type \"word\""},
      {"0 byte 255 a/b", ""},
      {"0 byte 256 a/b", "value \"256\" is no number of 8 bits"},
      {"0 short 0x10000 a/b", "value \"0x10000\" is no number of 16 bits"},
      {"0 lelong 0xffffffff a/b", ""},
      {"0 lelong 0x100000000 a/b", "value \"0x100000000\" is no number of 32 bits"},
      {"0 long -1 a/b", "value \"-1\" is no number of 32 bits"},
      {"0 string " + longest_value + " a/b", ""},
      {"0 string " + long_value + " a/b", "value longer than 32 bytes"},
      {"0 string \\x a/b", "value \\x without hexadecimal digits"},
      {"0 string \\777 a/b", "value octal escape beyond 0377"},
      {"0 string ab ab a/b", "mask \"ab\" does not begin with &"},
      {"0 string ab &\\xff a/b", "mask of 1 bytes for a value of 2"},
      {"0 beshort 1 &0x10000 a/b", "mask \"0x10000\" is no number of 16 bits"},
      {"0 string x " + longest_type, ""},
      {"0 string x " + long_type, "bad MIME type \"" + long_type + "\""},
      {"0 string x plain", "bad MIME type \"plain\""},
      {"0 string x /b", "bad MIME type \"/b\""},
      {"0 string x a/", "bad MIME type \"a/\""},
      {"0 string x a/\x01", "bad MIME type \"a/\x01\""},
  };
  std::string text;
  size_t rules = 0;
  for (const auto &r : rows) {
    text += r.line + "\n";
    rules += r.reason.empty();
  }
  EXPECT_EQ(parse(text).size(), rules);
  std::vector<std::string> expected, seen;
  for (size_t i = 0; i < G_N_ELEMENTS(rows); ++i)
    if (!rows[i].reason.empty())
      expected.push_back(path_ + ":" + std::to_string(i + 1) + ": " + rows[i].reason +
                         "; the line is skipped");
  for (const auto &r : log_.records()) {
    EXPECT_EQ(r.domain, "Vorla");
    EXPECT_EQ(r.level, G_LOG_LEVEL_WARNING);
    seen.push_back(r.message);
  }
  EXPECT_EQ(seen, expected);
}

TEST_F(MagicFile, UnreadableOrEmptyFileGivesNoRules) {
  EXPECT_TRUE(parse("# only a comment\n\n").empty());
  EXPECT_TRUE(parse("nothing here\n").empty());
  int n = -1;
  EXPECT_EQ(vorla_magic_parse("/nonexistent/mime-magic", &n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(log_.contains("cannot read the MIME-magic file /nonexistent/mime-magic"));
}

// A rules file is written by a user: what stands in its place without
// being one (a FIFO nobody writes to) gives no rules and is never waited on.
TEST_F(MagicFile, ARulesFileThatIsAFifoIsNeverWaitedOn) {
  int n = -1;
  VorlaMagicEntry *entries = nullptr;
  const std::string fifo = path_ + ".fifo";
  EXPECT_TRUE(vorla_test::returns_on_a_silent_fifo(fifo, [&](const char *name) {
    entries = vorla_magic_parse(name, &n);
  })) << "reading the rules waits for a writer to the FIFO";
  g_free(entries);
  EXPECT_EQ(entries, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(log_.contains("cannot read the MIME-magic file " + fifo));
}

TEST_F(MagicFile, StringEscapesAndBlanks) {
  auto e = parse("0 string \\x89P\\ N\\t\\n\\r\\\\\\101\\0z a/b\n");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(e[0].value), e[0].length),
            std::string("\x89P N\t\n\r\\A\0z", 11));
}

TEST_F(MagicFile, NumbersMatchInTheirByteOrder) {
  const std::string data("\x12\x34\x56\x78", 4);
  struct {
    const char *rule;
    bool matches;
  } rows[] = {
      {"0 beshort 0x1234 a/b", true},
      {"0 leshort 0x3412 a/b", true},
      {"0 beshort 0x3412 a/b", false},
      {"0 belong 0x12345678 a/b", true},
      {"0 lelong 0x78563412 a/b", true},
      {"1 byte 0x34 a/b", true},
      {"2 byte 0x34 a/b", false},
      {"3 beshort 0x7800 a/b", false},  // past the end
      {"0 belong 0x12000078 &0xff0000ff a/b", true},
      {"0 belong 0x12000078 &0xff00ffff a/b", false},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.rule);
    EXPECT_EQ(type_of(r.rule, data), r.matches ? "a/b" : "(none)");
  }
  // The machine's own order for short and long.
  guint16 host = 0x1234;
  std::string host_bytes(reinterpret_cast<const char *>(&host), 2);
  EXPECT_EQ(type_of("0 short 0x1234 a/b", host_bytes), "a/b");
}

TEST_F(MagicFile, RangesAndMasksOfStrings) {
  EXPECT_EQ(type_of("0:8 string <html a/b", "   \n<html>"), "a/b");
  EXPECT_EQ(type_of("0:3 string <html a/b", "   \n<html>"), "(none)");
  EXPECT_EQ(type_of("0 string ab &\\xdf\\xdf a/b", "AB"), "a/b");  // upper or lower case
  EXPECT_EQ(type_of("0 string ab a/b", "AB"), "(none)");
  EXPECT_EQ(type_of("0 string abc a/b", "ab"), "(none)");
}

TEST_F(MagicFile, FirstMatchingRuleWins) {
  EXPECT_EQ(type_of("0 string #!/bin/sh x/shell\n0 string #! x/script\n", "#!/bin/sh\n"),
            "x/shell");
  EXPECT_EQ(type_of("0 string #! x/script\n0 string #!/bin/sh x/shell\n", "#!/bin/sh\n"),
            "x/script");
}

// The installed rules type a file by its head; what stands in a file's
// place without being one (a FIFO nobody writes to) has no type and is
// never waited on.
TEST(InstalledMagic, TypesARegularFileAndNeverWaitsOnAFifo) {
  vorla_test::ScratchHome home;
  const std::string png = home.path() + "/picture";
  vorla_test::write_file(png, std::string("\x89PNG\r\n\x1a\n", 8) + "rest of it");
  const char *type = vorla_mime_type_from_magic(png.c_str());
  EXPECT_STREQ(type, "image/png");

  const char *fifo_type = "unset";
  EXPECT_TRUE(vorla_test::returns_on_a_silent_fifo(home.path() + "/fifo", [&](const char *fifo) {
    fifo_type = vorla_mime_type_from_magic(fifo);
  })) << "the lookup waits for a writer to the FIFO";
  EXPECT_EQ(fifo_type, nullptr);
}

// The first look at the installed rules, made while no descriptor is free,
// reads none and types nothing; once descriptors are free again the rules
// are read and the file is typed. Exits 0 when it is so; run in a process
// of its own, whose rules were never read before.
void types_once_descriptors_are_free(const char *path) {
  LogCapture capture;
  struct rlimit old;
  if (getrlimit(RLIMIT_NOFILE, &old) != 0) _exit(2);
  // Below the lowest free descriptor, no open can succeed.
  int lowest = dup(0);
  close(lowest);
  struct rlimit none = {rlim_t(lowest), old.rlim_max};
  if (setrlimit(RLIMIT_NOFILE, &none) != 0) _exit(2);
  const char *starved = vorla_mime_type_from_magic(path);
  if (setrlimit(RLIMIT_NOFILE, &old) != 0) _exit(2);
  const char *later = vorla_mime_type_from_magic(path);
  _exit(!starved && later && strcmp(later, "image/png") == 0 ? 0 : 1);
}

TEST(InstalledMagic, RulesThatCouldNotBeReadAreReadAtTheNextLook) {
  vorla_test::ScratchHome home;
  const std::string png = home.path() + "/picture";
  vorla_test::write_file(png, std::string("\x89PNG\r\n\x1a\n", 8) + "rest of it");
  EXPECT_EXIT(types_once_descriptors_are_free(png.c_str()), testing::ExitedWithCode(0), "");
}

// Rules that can never be read (a folder stands where the rules file
// would be) cost one warning: they are not read again, and warned about
// again, at every look. Exits 0 when it is so; run in a process of its own.
void warns_once_for_rules_never_readable(const char *path) {
  LogCapture capture;
  for (int look = 0; look < 3; ++look)
    if (vorla_mime_type_from_magic(path)) _exit(1);
  _exit(capture.count(G_LOG_LEVEL_WARNING) == 1 ? 0 : 1);
}

TEST(InstalledMagic, RulesThatCanNeverBeReadWarnOnce) {
  vorla_test::ScratchHome home;
  ASSERT_EQ(g_mkdir_with_parents(home.config_file("mime-magic").c_str(), 0700), 0);
  const std::string png = home.path() + "/picture";
  vorla_test::write_file(png, std::string("\x89PNG\r\n\x1a\n", 8) + "rest of it");
  EXPECT_EXIT(warns_once_for_rules_never_readable(png.c_str()), testing::ExitedWithCode(0), "");
}

}  // namespace
