// The demo's --page option: every page has a full name "subsystem/area",
// and the names the pages had before they were grouped by subsystem still
// open the same page. Which page opened is read from the demo's own
// screenshot, so the demo runs on the server where no other test's
// windows come and go.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "session-peers.h"
#include "x-pointer.h"

namespace {

class DemoPages : public ::testing::Test {
 protected:
  // The demo's picture with --page name (no option for an empty name).
  std::string shot(const std::string &name) {
    auto known = shots_.find(name);
    if (known != shots_.end()) return known->second;
    std::string file = home_.path() + "/shot-" + std::to_string(shots_.size()) + ".png";
    std::vector<std::string> argv = {VORLA_BINARY_DIR "/examples/vorla-demo/vorla-demo",
                                     "--screenshot", file};
    if (!name.empty()) argv.insert(argv.end(), {"--page", name});
    vorla_test::Peer demo(argv, {"SESSION_MANAGER",
                                 "LSAN_OPTIONS=suppressions=" VORLA_SOURCE_DIR "/tests/lsan.supp"});
    EXPECT_TRUE(demo.started()) << demo.spawn_error();
    EXPECT_EQ(demo.wait_exit(20000), 0) << "--page " << name;
    std::string picture = vorla_test::read_file(file);
    EXPECT_FALSE(picture.empty()) << "no picture for --page " << name;
    return shots_[name] = picture;
  }

  vorla_test::ScratchHome home_;
  std::map<std::string, std::string> shots_;
};

TEST_F(DemoPages, EarlierNamesOpenTheSamePageAsFullNames) {
  const struct {
    const char *earlier, *full;
  } rows[] = {
      {"dock", "framework/dock"},      // the area alone
      {"canvas", "canvas/shapes"},     // the subsystem alone: its first page
      {"html-parser", "html/parser"},  // subsystem and area joined by "-"
  };
  for (const auto &row : rows) EXPECT_TRUE(shot(row.earlier) == shot(row.full)) << row.earlier;
}

TEST_F(DemoPages, PageOptionPicksThePage) {
  // Without the option the first page opens; each full name opens another.
  EXPECT_TRUE(shot("") == shot("framework/app"));
  EXPECT_FALSE(shot("") == shot("framework/dock"));
  EXPECT_FALSE(shot("framework/dock") == shot("canvas/shapes"));
}

TEST_F(DemoPages, ThePickersAndEditorsPagesOpen) {
  EXPECT_FALSE(shot("widgets/pickers") == shot("widgets/entries"));
  EXPECT_FALSE(shot("widgets/editors") == shot("widgets/pickers"));
  EXPECT_FALSE(shot("widgets/editors") == shot("widgets/entries"));
}

TEST_F(DemoPages, TheFormsAndFramesPagesOpen) {
  EXPECT_FALSE(shot("html/forms") == shot("html/document"));
  EXPECT_FALSE(shot("html/frames") == shot("html/forms"));
  EXPECT_FALSE(shot("html/frames") == shot("html/document"));
}

}  // namespace
