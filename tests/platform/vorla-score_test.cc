// Score tables read back from the configuration store's own file.

#include "vorla-score.h"

#include <gtest/gtest.h>

#include <string>

#include "test-support.h"
#include "vorla-config.h"

using vorla_test::LogCapture;
using vorla_test::ScratchHome;

namespace {

// The configuration store is dropped before and after each test, so that a table comes from the
// file the test wrote and not from what an earlier test had read.
class ScoreTest : public ::testing::Test {
 protected:
  void SetUp() override { vorla_config_drop_all(); }
  void TearDown() override {
    free_table();
    vorla_config_drop_all();
  }
  // The store's file as a game would leave it.
  void store(const std::string &contents) {
    // The directory has to exist before the file can be written into it.
    g_mkdir_with_parents((home_.path() + "/.vorla").c_str(), 0700);
    vorla_test::write_file(home_.config_file("Scores"), contents);
  }
  ScratchHome home_;
  gchar **names_ = nullptr;
  gfloat *scores_ = nullptr;
  time_t *times_ = nullptr;
  // Resetting the pointers makes a second call harmless: TearDown runs this again after tests that
  // have already freed their table, and g_strfreev and g_free accept NULL.
  void free_table() {
    g_strfreev(names_);
    g_free(scores_);
    g_free(times_);
    names_ = nullptr;
    scores_ = nullptr;
    times_ = nullptr;
  }
};

TEST_F(ScoreTest, ReadsTheTableOfAGameAtALevel) {
  store(
      "[mines.hard]\nCount=2\nName0=alice\nScore0=98.5\nTime0=981203682\n"
      "Name1=bob\nScore1=3.25\nTime1=981000000\n"
      "[mines]\nCount=1\nName0=carol\nScore0=1\nTime0=5\n");
  // Game and level together name the section "mines.hard"; without a level, further down, it is
  // plain "mines".
  ASSERT_EQ(vorla_score_get_table("mines", "hard", &names_, &scores_, &times_), 2);
  EXPECT_STREQ(names_[0], "alice");
  EXPECT_STREQ(names_[1], "bob");
  EXPECT_EQ(names_[2], nullptr);
  EXPECT_FLOAT_EQ(scores_[0], 98.5f);
  EXPECT_FLOAT_EQ(scores_[1], 3.25f);
  EXPECT_EQ(times_[0], 981203682);
  EXPECT_EQ(times_[1], 981000000);
  // The next call overwrites the three pointers, so the first table must be freed before it.
  free_table();
  ASSERT_EQ(vorla_score_get_table("mines", nullptr, &names_, &scores_, &times_), 1);
  EXPECT_STREQ(names_[0], "carol");
  free_table();
}

TEST_F(ScoreTest, CountStopsAtTheFirstMissingEntry) {
  // Count promises five entries but only index 0 exists, so the result is 1.
  store("[mines]\nCount=5\nName0=alice\nScore0=2\nTime0=1\n");
  EXPECT_EQ(vorla_score_get_table("mines", nullptr, &names_, &scores_, &times_), 1);
  free_table();
}

TEST_F(ScoreTest, NoTableGivesNothing) {
  // The pointers start out non-null, so the checks below prove that the call itself sets them to
  // NULL. They are locals because TearDown would otherwise try to free the address of mark if the
  // call left them alone.
  int mark;
  gchar **names = reinterpret_cast<gchar **>(&mark);
  gfloat *scores = reinterpret_cast<gfloat *>(&mark);
  time_t *times = reinterpret_cast<time_t *>(&mark);
  EXPECT_EQ(vorla_score_get_table("nothing", "easy", &names, &scores, &times), 0);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(scores, nullptr);
  EXPECT_EQ(times, nullptr);
}

TEST_F(ScoreTest, NamesThatWouldLeaveTheSectionAreRefused) {
  // This section holds a valid table, so a name that reached it would return 1 instead of 0.
  store("[other]\nCount=1\nName0=mallory\nScore0=1\nTime0=1\n");
  // An empty level is refused, unlike a NULL one, which means the game's table without a level.
  for (const char *level : {"x/../../other", "a=b", "[other]", "two\nlines", ""})
    EXPECT_EQ(vorla_score_get_table("mines", level, &names_, &scores_, &times_), 0) << level;
  EXPECT_EQ(vorla_score_get_table("../other", nullptr, &names_, &scores_, &times_), 0);
  LogCapture log;
  EXPECT_EQ(vorla_score_get_table(nullptr, nullptr, &names_, &scores_, &times_), 0);
  EXPECT_TRUE(log.contains("assertion `app_name != NULL' failed."));
}

}  // namespace
