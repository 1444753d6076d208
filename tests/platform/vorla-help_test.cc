// Help and URL display: the viewer is a real program started without a
// shell, with the URL as one argument.

#include "vorla-help.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "fake-viewer.h"
#include "test-support.h"

using vorla_test::FakeViewer;
using vorla_test::LogCapture;
using vorla_test::ScratchHome;

namespace {

// Shows URLs and help topics through a FakeViewer made in a scratch home, then compares what that
// viewer was given with what was asked for. Refusals and failed lookups are read from the return
// value, from captured log messages, or from both.
TEST(UrlShow, PassesTheUrlAsOneArgumentWithoutAShell) {
  ScratchHome home;
  FakeViewer viewer(home);
  // A shell would split this at the blank and the semicolon and run touch; the viewer must get the
  // text unchanged, as one line.
  const char *url = "http://example.invalid/a b;touch pwned$(id)";
  EXPECT_TRUE(vorla_url_show(url));
  EXPECT_EQ(viewer.shown(), std::string(url) + "\n");
  EXPECT_FALSE(g_file_test((home.path() + "/pwned").c_str(), G_FILE_TEST_EXISTS));
}

TEST(UrlShow, TheViewerTakesNoneOfTheApplicationsSignalState) {
  ScratchHome home;
  FakeViewer viewer(home);
  {
    // The block ends held's life right after the start, before the viewer's signal report is
    // checked.
    vorla_test::BlockedAndIgnoredSignals held;
    EXPECT_TRUE(vorla_url_show("http://example.invalid/"));
  }
  vorla_test::expect_neither_blocked_nor_ignored(viewer.signals());
}

TEST(UrlShow, RefusesWhatWouldReadAsAnOption) {
  ScratchHome home;
  FakeViewer viewer(home);
  LogCapture log;
  EXPECT_FALSE(vorla_url_show("--help"));
  EXPECT_FALSE(vorla_url_show(""));
  // The two refused strings account for both warnings; null is turned away by an assertion message
  // instead.
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 2u);
  EXPECT_FALSE(vorla_url_show(nullptr));
  EXPECT_TRUE(log.contains("assertion `url != NULL' failed."));
}

TEST(UrlShow, SaysSoWhenNoViewerIsInstalled) {
  ScratchHome home;
  // Copied into a string, because the setenv below may invalidate the pointer getenv returned.
  std::string old = getenv("PATH");
  setenv("PATH", home.path().c_str(), 1);
  LogCapture log;
  EXPECT_FALSE(vorla_url_show("http://example.invalid/"));
  EXPECT_TRUE(log.contains("neither xdg-open nor sensible-browser is installed"));
  setenv("PATH", old.c_str(), 1);
}

TEST(HelpDisplay, ShowsTheTopicFileAsAFileUrl) {
  ScratchHome home;
  FakeViewer viewer(home);
  std::string data = home.path() + "/share";
  g_mkdir_with_parents((data + "/vorla/help/editor/C").c_str(), 0755);
  vorla_test::write_file(data + "/vorla/help/editor/C/intro page.html", "<p>hi</p>");
  setenv("VORLA_DATADIR", data.c_str(), 1);
  setenv("LANGUAGE", "C", 1);

  VorlaHelpMenuEntry topic = {const_cast<char *>("editor"), const_cast<char *>("intro page.html")};
  vorla_help_display(nullptr, &topic);
  // The blank in the file name has to be escaped as %20 in the URL.
  EXPECT_EQ(viewer.shown(), "file://" + data + "/vorla/help/editor/C/intro%20page.html\n");

  LogCapture log;
  VorlaHelpMenuEntry missing = {const_cast<char *>("editor"), const_cast<char *>("none.html")};
  vorla_help_display(nullptr, &missing);
  EXPECT_TRUE(log.contains("Could not find help file none.html of editor"));
}

}  // namespace
