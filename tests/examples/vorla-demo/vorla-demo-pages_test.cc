// The demo's --page option: every page has a full name "subsystem/area",
// and the names the pages had before they were grouped by subsystem still
// open the same page; --help names the pages, and a name that is none of
// them is an error. Which page opened is read from the demo's own
// screenshot, so the demo runs on the server where no other test's
// windows come and go; on the first page Back cannot be pressed, on the
// last Forward.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "orb-peers.h"
#include "session-peers.h"
#include "x-pointer.h"

namespace {

// The demo, and what it runs with: no session to join, and the leak
// checker's suppressions of the test programs.
const char kDemo[] = VORLA_BINARY_DIR "/examples/vorla-demo/vorla-demo";
const std::vector<std::string> kDemoEnv = {
    "SESSION_MANAGER", "LSAN_OPTIONS=suppressions=" VORLA_SOURCE_DIR "/tests/lsan.supp"};

class DemoPages : public ::testing::Test {
 protected:
  // The demo's picture with --page name (no option for an empty name);
  // the file name is given as a word of its own or joined with "=".
  std::string shot(const std::string &name, bool joined = false) {
    auto known = shots_.find(name);
    if (known != shots_.end() && !joined) return known->second;
    std::string file = home_.path() + "/shot-" + std::to_string(shots_.size()) + ".png";
    std::vector<std::string> argv = {kDemo};
    if (joined)
      argv.push_back("--screenshot=" + file);
    else
      argv.insert(argv.end(), {"--screenshot", file});
    if (!name.empty()) argv.insert(argv.end(), {"--page", name});
    vorla_test::Peer demo(argv, kDemoEnv);
    EXPECT_TRUE(demo.started()) << demo.spawn_error();
    EXPECT_EQ(demo.wait_exit(20000), 0) << "--page " << name;
    std::string picture = vorla_test::read_file(file);
    EXPECT_FALSE(picture.empty()) << "no picture for --page " << name;
    return shots_[name] = picture;
  }

  // The pixels of a rectangle of a picture, as RGB bytes.
  static std::string pixels(const std::string &png, int x, int y, int w, int h) {
    GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar *>(png.data()), png.size(),
                            nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf *picture = gdk_pixbuf_loader_get_pixbuf(loader);
    std::string out;
    for (int row = y; picture && row < y + h; ++row) {
      const guchar *p = gdk_pixbuf_get_pixels(picture) + row * gdk_pixbuf_get_rowstride(picture) +
                        x * gdk_pixbuf_get_n_channels(picture);
      for (int col = 0; col < w; ++col, p += gdk_pixbuf_get_n_channels(picture))
        out.append(reinterpret_cast<const char *>(p), 3);
    }
    g_object_unref(loader);
    return out;
  }

  vorla_test::ScratchHome home_;
  std::map<std::string, std::string> shots_;
};

// The demo run to its end without a display of its own: its wait status,
// what it printed and what it complained of.
vorla_test::RunResult run_demo(const std::vector<std::string> &args) {
  std::vector<std::string> argv = {kDemo};
  argv.insert(argv.end(), args.begin(), args.end());
  return vorla_test::run(argv, kDemoEnv);
}

// The full names of the demo's pages, from the table the build made.
std::vector<std::string> page_names() {
  std::string table = vorla_test::read_file(VORLA_BINARY_DIR "/examples/vorla-demo/demo-pages.h");
  static const std::regex row("\\{\"([^\"]+)\", \"[^\"]*\", \"([^\"]+)\",");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row);
       it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1].str() + "/" + (*it)[2].str());
  return names;
}

TEST(DemoOptions, HelpListsTheScreenshotThePageAndEveryPageName) {
  vorla_test::RunResult help = run_demo({"--help"});
  EXPECT_TRUE(vorla_test::exited_with(help.status, 0)) << help.err;
  EXPECT_NE(help.out.find("--screenshot=FILE"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--page=NAME"), std::string::npos) << help.out;
  std::vector<std::string> names = page_names();
  ASSERT_GT(names.size(), 10u);
  for (const std::string &name : names) EXPECT_NE(help.out.find(name), std::string::npos) << name;
}

TEST(DemoOptions, UnknownPageIsAnError) {
  vorla_test::RunResult run = run_demo({"--page", "no-such-page"});
  EXPECT_TRUE(vorla_test::exited_with(run.status, 2)) << run.err;
  EXPECT_NE(run.err.find("there is no page no-such-page"), std::string::npos) << run.err;
}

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
  // --screenshot=FILE takes the file as --screenshot FILE does.
  EXPECT_TRUE(shot("framework/dock", true) == shot("framework/dock"));
}

// The toolbar's Back and Forward buttons, as the pictures show them.
TEST_F(DemoPages, BackAndForwardCannotBePressedAtTheEnds) {
  const std::vector<std::string> names = page_names();
  const std::string first = shot(names.front()), middle = shot("framework/dock"),
                    last = shot(names.back());
  auto back = [](const std::string &png) { return pixels(png, 10, 30, 60, 50); };
  auto forward = [](const std::string &png) { return pixels(png, 80, 30, 60, 50); };
  ASSERT_FALSE(back(middle).empty());
  // Insensitive, a button is drawn greyed out.
  EXPECT_FALSE(back(first) == back(middle));
  EXPECT_FALSE(forward(last) == forward(middle));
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
