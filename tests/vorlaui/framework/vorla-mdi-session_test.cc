// The interface's arrangement in the configuration store: the saved keys,
// what restoring leaves out, a very long section name, and a round trip
// between two processes on an X server without a window manager, where
// windows stand exactly where they are put, and one under a window manager
// that frames them.

#include "vorla-mdi-session.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "dialog-test.h"
#include "mdi-id-list.h"
#include "mdi-test-docs.h"
#include "orb-peers.h"  // a private X server
#include "session-peers.h"
#include "vorla-config.h"
#include "window-manager.h"
#include "x-reframe.h"
#include "x-test.h"

// After the test framework, whose names Xlib's macros would take.
#include <gdk/gdkx.h>

namespace {

using mdi_test::new_doc;
using mdi_test::pages;
using mdi_test::view_name;
using mdi_test::windows;
using vorla_test::Peer;
using vorla_test::process_events;
using Lines = std::vector<std::string>;

const char kSection[] = "/mdisession/State";

std::string get(const std::string &path) {
  gchar *value = vorla_config_get_string(path.c_str());
  std::string text = value ? value : "<none>";
  g_free(value);
  return text;
}

class MdiSessionTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    vorla_preferences_set_mdi_mode(VORLA_MDI_NOTEBOOK);
  }
  void TearDown() override {
    for (VorlaMDI *mdi : interfaces_) mdi_test::dispose(mdi);
    process_events();
    WidgetTest::TearDown();
  }
  VorlaMDI *interface() {
    auto *mdi = VORLA_MDI(vorla_mdi_new("mdisession", "Session"));
    g_object_ref_sink(mdi);
    interfaces_.push_back(mdi);
    return mdi;
  }
  std::vector<VorlaMDI *> interfaces_;
};

TEST_F(MdiSessionTest, RestoringASectionWithoutStateChangesNothing) {
  VorlaMDI *mdi = interface();
  vorla_mdi_set_mode(mdi, VORLA_MDI_TOPLEVEL);
  EXPECT_FALSE(vorla_mdi_restore_state(mdi, "/mdisession/Nothing", mdi_test::doc_from_config));
  EXPECT_EQ(mdi->mode, VORLA_MDI_TOPLEVEL);
  EXPECT_EQ(mdi->windows, nullptr);
  EXPECT_EQ(mdi->children, nullptr);
}

TEST_F(MdiSessionTest, EmptyChildListRestoresTheModeAlone) {
  vorla_config_set_int("/mdisession/Bare/mdi_mode", VORLA_MDI_TOPLEVEL);
  vorla_config_set_string("/mdisession/Bare/mdi_children", "");
  VorlaMDI *mdi = interface();
  EXPECT_TRUE(vorla_mdi_restore_state(mdi, "/mdisession/Bare", mdi_test::doc_from_config));
  EXPECT_EQ(mdi->mode, VORLA_MDI_TOPLEVEL);
  EXPECT_EQ(mdi->children, nullptr);
  EXPECT_EQ(mdi->windows, nullptr);
}

// A saved mode that is none of the three (a damaged store) is not taken
// over: the interface keeps its mode and restores the rest.
TEST_F(MdiSessionTest, UnknownSavedModeKeepsTheCurrentMode) {
  vorla_config_set_int("/mdisession/Odd/mdi_mode", 7);
  vorla_config_set_string("/mdisession/Odd/mdi_children", "");
  VorlaMDI *mdi = interface();
  vorla_mdi_set_mode(mdi, VORLA_MDI_TOPLEVEL);
  EXPECT_TRUE(vorla_mdi_restore_state(mdi, "/mdisession/Odd", mdi_test::doc_from_config));
  EXPECT_EQ(mdi->mode, VORLA_MDI_TOPLEVEL);
}

// A child without a description is saved with its views, but cannot be
// made again: it is left out, with its views.
TEST_F(MdiSessionTest, SavedKeysLinkChildrenViewsAndWindows) {
  VorlaMDI *mdi = interface();
  VorlaMDIChild *kept = new_doc("Kept");
  auto *mute = VORLA_MDI_GENERIC_CHILD(vorla_mdi_generic_child_new("Mute"));
  vorla_mdi_generic_child_set_view_creator(mute, mdi_test::doc_view, nullptr);
  VorlaUIInfo file[] = {{VORLA_APP_UI_ENDOFINFO}};
  VorlaUIInfo menus[] = {{VORLA_APP_UI_SUBTREE, "_File", nullptr, file}, {VORLA_APP_UI_ENDOFINFO}};
  vorla_mdi_set_menubar_template(mdi, menus);
  vorla_mdi_add_child(mdi, kept);
  vorla_mdi_add_child(mdi, VORLA_MDI_CHILD(mute));
  vorla_mdi_add_view(mdi, kept);
  vorla_mdi_add_view(mdi, VORLA_MDI_CHILD(mute));
  vorla_mdi_add_toplevel_view(mdi, kept);
  // A key of an older state in the section goes.
  vorla_config_set_string((std::string(kSection) + "/stale").c_str(), "x");
  vorla_mdi_save_state(mdi, kSection);

  const std::string s = kSection;
  EXPECT_EQ(get(s + "/stale"), "<none>");
  EXPECT_EQ(get(s + "/mdi_mode"), "0");
  auto id = [](const void *p) { return vorla::mdi::id_text(GPOINTER_TO_SIZE(p)); };
  auto w = windows(mdi);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(get(s + "/mdi_children"), id(kept) + ":" + id(mute));
  EXPECT_EQ(get(s + "/mdi_windows"), id(w[0]) + ":" + id(w[1]));
  EXPECT_EQ(get(s + "/mdi_active_window"), id(mdi->active_window));
  EXPECT_EQ(get(s + "/mdi_active_view"), id(mdi->active_view));
  EXPECT_EQ(get(s + "/mdi_child_config_" + id(kept)), "Kept");
  EXPECT_EQ(get(s + "/mdi_child_config_" + id(mute)), "<none>");
  EXPECT_EQ(get(s + "/mdi_child_windows_" + id(kept)), id(w[0]) + ":" + id(w[1]));
  EXPECT_EQ(get(s + "/mdi_child_views_" + id(kept)),
            id(kept->views->data) + ":" + id(kept->views->next->data));
  EXPECT_EQ(get(s + "/mdi_child_windows_" + id(mute)), id(w[0]));
  EXPECT_TRUE(std::regex_match(get(s + "/mdi_window_" + id(w[0])),
                               std::regex("-?[0-9]+/-?[0-9]+/[0-9]+/[0-9]+")));
  EXPECT_EQ(get(s + "/mdi_window_view_" + id(w[0])), id(vorla_mdi_get_view_from_window(mdi, w[0])));
  EXPECT_NE(get(s + "/mdi_window_layout_" + id(w[0])).find("Menubar"), std::string::npos);

  VorlaMDI *again = interface();
  ASSERT_TRUE(vorla_mdi_restore_state(again, kSection, mdi_test::doc_from_config));
  ASSERT_EQ(g_list_length(again->children), 1u);
  auto *restored = VORLA_MDI_CHILD(again->children->data);
  EXPECT_STREQ(restored->name, "Kept");
  EXPECT_EQ(g_list_length(restored->views), 2u);
  auto w2 = windows(again);
  ASSERT_EQ(w2.size(), 2u);
  EXPECT_EQ(pages(w2[0]->contents).size(), 1u);
  EXPECT_EQ(pages(w2[1]->contents).size(), 1u);
}

// A window manager takes a window into a frame and gives it back while the
// arrangement is saved: the saved place is always the window's place on the
// screen, never its corner inside the frame.
TEST_F(MdiSessionTest, SavedPlaceHoldsWhileAManagerReframesTheWindow) {
  VorlaMDI *mdi = interface();
  VorlaMDIChild *doc = new_doc("Placed");
  vorla_mdi_add_child(mdi, doc);
  vorla_mdi_add_view(mdi, doc);
  auto w = windows(mdi);
  ASSERT_EQ(w.size(), 1u);
  GtkWidget *app = GTK_WIDGET(w[0]);
  gtk_window_move(GTK_WINDOW(app), 240, 160);
  vorla_test::show_and_wait(app);
  gint x0, y0;
  gdk_window_get_root_origin(app->window, &x0, &y0);
  const std::string key =
      std::string(kSection) + "/mdi_window_" + vorla::mdi::id_text(GPOINTER_TO_SIZE(app));
  const vorla_test::ReframeReads r =
      vorla_test::read_while_reframing(gdk_display_get_name(gtk_widget_get_display(app)),
                                       GDK_WINDOW_XID(app->window), x0, y0, [&](int *x, int *y) {
                                         vorla_mdi_save_state(mdi, kSection);
                                         if (sscanf(get(key).c_str(), "%d/%d/", x, y) != 2)
                                           *x = *y = -1;
                                       });
  EXPECT_TRUE(r.peer_ok);
  EXPECT_EQ(r.wrong, 0) << "of " << r.reads << " reads, last " << r.last_x << "," << r.last_y;
}

TEST_F(MdiSessionTest, ChildRefusedOnRestoreIsLeftOutWithItsViews) {
  VorlaMDI *mdi = interface();
  vorla_mdi_add_child(mdi, new_doc("Doc"));
  vorla_mdi_add_view(mdi, VORLA_MDI_CHILD(mdi->children->data));
  vorla_mdi_save_state(mdi, kSection);
  VorlaMDI *again = interface();
  g_signal_connect(
      again, "add_child",
      G_CALLBACK(+[](VorlaMDI *, VorlaMDIChild *, gpointer) -> gboolean { return FALSE; }),
      nullptr);
  EXPECT_TRUE(vorla_mdi_restore_state(again, kSection, mdi_test::doc_from_config));
  EXPECT_EQ(again->children, nullptr);
  EXPECT_EQ(again->windows, nullptr);
}

// A saved window whose size is no size (a hand-edited or damaged state)
// comes back with its views, at its place, in the size the window takes
// by itself: GTK is not asked for a window of that size.
TEST_F(MdiSessionTest, WindowWithoutASizeComesBackWithItsViews) {
  VorlaMDI *mdi = interface();
  vorla_mdi_add_child(mdi, new_doc("Doc"));
  vorla_mdi_add_view(mdi, VORLA_MDI_CHILD(mdi->children->data));
  vorla_mdi_save_state(mdi, kSection);
  const std::string window =
      std::string(kSection) + "/mdi_window_" + get(std::string(kSection) + "/mdi_windows");
  for (const char *geometry : {"30/40/0/0", "30/40/-5/200", "30/40/200/-1"}) {
    SCOPED_TRACE(geometry);
    vorla_config_set_string(window.c_str(), geometry);
    VorlaMDI *again = interface();
    vorla_test::LogCapture log;
    EXPECT_TRUE(vorla_mdi_restore_state(again, kSection, mdi_test::doc_from_config));
    process_events();
    EXPECT_TRUE(log.records().empty()) << log.records().front().message;
    ASSERT_EQ(windows(again).size(), 1u);
    EXPECT_EQ(pages(windows(again)[0]->contents).size(), 1u);
  }
}

// An "add_view" handler may end a document while its views come back,
// and the window that was active goes with it: neither the document, nor
// the view it had got already, nor that window is used after.
TEST_F(MdiSessionTest, HandlerThatEndsADocumentOnRestoreLeavesItOut) {
  VorlaMDI *mdi = interface();
  VorlaMDIChild *kept = new_doc("Kept"), *doc = new_doc("Doc");
  vorla_mdi_add_child(mdi, kept);
  vorla_mdi_add_child(mdi, doc);
  vorla_mdi_add_view(mdi, kept);
  vorla_mdi_add_toplevel_view(mdi, doc);
  vorla_mdi_add_toplevel_view(mdi, doc);
  vorla_mdi_set_active_view(mdi, GTK_WIDGET(doc->views->data));
  vorla_mdi_save_state(mdi, kSection);

  VorlaMDI *again = interface();
  int asked = 0;
  g_signal_connect(again, "add_view", G_CALLBACK(+[](VorlaMDI *m, GtkWidget *v, int *n) {
                     if (++*n == 3)
                       vorla_mdi_remove_child(m, vorla_mdi_get_child_from_view(v), TRUE);
                     return TRUE;
                   }),
                   &asked);
  vorla_test::LogCapture log;
  EXPECT_TRUE(vorla_mdi_restore_state(again, kSection, mdi_test::doc_from_config));
  EXPECT_EQ(asked, 3);
  ASSERT_EQ(g_list_length(again->children), 1u);
  EXPECT_STREQ(VORLA_MDI_CHILD(again->children->data)->name, "Kept");
  ASSERT_EQ(windows(again).size(), 1u);
  EXPECT_EQ(view_name(vorla_mdi_get_active_view(again)), "Kept");
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0u);
}

// A creator may give back a document that is open already: the
// interface keeps it as it was, neither adding it twice nor ending it.
TEST_F(MdiSessionTest, CreatorGivingBackAHeldChildLeavesItAsItWas) {
  static VorlaMDI *mdi;
  mdi = interface();
  vorla_mdi_add_child(mdi, new_doc("Doc"));
  VorlaMDIChild *doc = VORLA_MDI_CHILD(mdi->children->data);
  vorla_mdi_add_view(mdi, doc);
  vorla_mdi_save_state(mdi, kSection);
  g_object_add_weak_pointer(G_OBJECT(doc), reinterpret_cast<gpointer *>(&doc));
  vorla_test::LogCapture log;
  EXPECT_TRUE(vorla_mdi_restore_state(
      mdi, kSection, [](const gchar *config) { return vorla_mdi_find_child(mdi, config); }));
  ASSERT_NE(doc, nullptr);
  g_object_remove_weak_pointer(G_OBJECT(doc), reinterpret_cast<gpointer *>(&doc));
  EXPECT_EQ(g_list_length(mdi->children), 1u);
  EXPECT_EQ(doc->parent, GTK_OBJECT(mdi));
  EXPECT_EQ(g_list_length(doc->views), 1u);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 1u);
}

// An interface destroyed while its caller still holds it has no
// arrangement left: saving it leaves the saved one in the store, and
// restoring makes no document and tells that nothing was restored.
TEST_F(MdiSessionTest, DestroyedInterfaceStillHeldSavesAndRestoresNothing) {
  VorlaMDI *mdi = interface();
  vorla_mdi_add_child(mdi, new_doc("Doc"));
  vorla_mdi_add_view(mdi, VORLA_MDI_CHILD(mdi->children->data));
  vorla_mdi_save_state(mdi, kSection);
  const std::string children = get(std::string(kSection) + "/mdi_children");
  ASSERT_NE(children, "");
  gtk_object_destroy(GTK_OBJECT(mdi));
  static int made;
  made = 0;
  vorla_test::LogCapture log;
  vorla_mdi_save_state(mdi, kSection);
  EXPECT_EQ(get(std::string(kSection) + "/mdi_children"), children);
  EXPECT_FALSE(vorla_mdi_restore_state(mdi, kSection, [](const gchar *config) {
    ++made;
    return mdi_test::doc_from_config(config);
  }));
  EXPECT_EQ(made, 0);
  EXPECT_EQ(mdi->children, nullptr);
  EXPECT_EQ(mdi->windows, nullptr);
  EXPECT_TRUE(log.records().empty()) << log.records()[0].message;
}

TEST_F(MdiSessionTest, VeryLongSectionNameSavesAndRestores) {
  const std::string section = "/mdisession/" + std::string(6000, 'S');
  VorlaMDI *mdi = interface();
  vorla_mdi_set_mode(mdi, VORLA_MDI_TOPLEVEL);
  vorla_mdi_add_child(mdi, new_doc("Long"));
  vorla_mdi_add_view(mdi, VORLA_MDI_CHILD(mdi->children->data));
  vorla_mdi_save_state(mdi, section.c_str());
  ASSERT_TRUE(vorla_config_sync());
  vorla_config_drop_all();

  VorlaMDI *again = interface();
  ASSERT_TRUE(vorla_mdi_restore_state(again, section.c_str(), mdi_test::doc_from_config));
  EXPECT_EQ(again->mode, VORLA_MDI_TOPLEVEL);
  ASSERT_EQ(g_list_length(again->children), 1u);
  EXPECT_STREQ(VORLA_MDI_CHILD(again->children->data)->name, "Long");
  auto w = windows(again);
  ASSERT_EQ(w.size(), 1u);
  ASSERT_NE(w[0]->contents, nullptr);
  EXPECT_EQ(view_name(w[0]->contents), "Long");
  EXPECT_EQ(vorla_mdi_get_active_view(again), w[0]->contents);
}

// The test application's environment on the X server, with the home.
std::vector<std::string> app_environment(const vorla_test::XServer &xvfb,
                                         const vorla_test::ScratchHome &home) {
  return {"DISPLAY=" + xvfb.name(), "HOME=" + home.path(), "SESSION_MANAGER",
          vorla_test::kLeakSuppressions};
}

// What the test application describes after saving an arrangement in the
// mode, then after restoring it in a fresh process.
std::pair<Lines, Lines> save_and_restore(const std::vector<std::string> &env, const char *mode) {
  auto run = [&](const std::vector<std::string> &argv) {
    Peer app(argv, env);
    EXPECT_TRUE(app.started()) << app.spawn_error();
    EXPECT_EQ(app.wait_exit(30000), 0) << argv.back();
    return app.lines();
  };
  Lines saved = run({VORLA_TEST_MDI_APP, "--save", mode});
  return {saved, run({VORLA_TEST_MDI_APP, "--restore"})};
}

// Saved by one process and restored by another, each on the same bare X
// server: the same windows in the same order, at the same place and size,
// with the same views, each showing the same one, and the same active view.
TEST(MdiSessionRoundTrip, FreshProcessRestoresTheArrangement) {
  vorla_test::ScratchHome home;
  vorla_test::XServer xvfb;
  ASSERT_FALSE(xvfb.name().empty());
  for (const char *mode : {"notebook", "toplevel"}) {
    auto [saved, restored] = save_and_restore(app_environment(xvfb, home), mode);
    ASSERT_GE(saved.size(), 3u) << mode;
    EXPECT_EQ(restored, saved) << mode;
    if (std::string(mode) == "notebook") {
      EXPECT_EQ(saved, Lines({"mode 0", "window 20 30 300 220 views Alpha Beta shows Alpha",
                              "window 340 40 280 200 views Alpha shows Alpha", "active Alpha"}));
    } else {
      EXPECT_EQ(saved.size(), 5u);
      EXPECT_EQ(saved.back(), "active Beta");
    }
  }
}

// Under a window manager that frames each window with a title bar, the
// saved place is where the window with its frame stood: restored by
// another process, every window stands where it stood, not lower by the
// height of the title bar with each round trip.
TEST(MdiSessionRoundTrip, UnderAWindowManagerWindowsComeBackWhereTheyStood) {
  vorla_test::ScratchHome home;
  vorla_test::XServer xvfb("1024x768x24");
  ASSERT_FALSE(xvfb.name().empty());
  vorla_test::WindowManager wm(xvfb.name());
  ASSERT_TRUE(wm.runs()) << wm.log();
  for (const char *mode : {"notebook", "toplevel"}) {
    auto [saved, restored] = save_and_restore(app_environment(xvfb, home), mode);
    ASSERT_GE(saved.size(), 3u) << mode;
    ASSERT_EQ(restored.size(), saved.size()) << mode;
    // The active view is the one whose window the manager gives the
    // focus to: the lines up to it are compared.
    saved.pop_back();
    restored.pop_back();
    EXPECT_EQ(restored, saved) << mode;
  }
}

TEST(MdiIdList, ListsReadAndWriteAsSaved) {
  using vorla::mdi::join_ids;
  using vorla::mdi::parse_ids;
  using Ids = std::vector<vorla::mdi::Id>;
  const struct {
    const char *text;
    Ids ids;
  } rows[] = {
      {"1f:zz:2a:", {0x1f, 0x2a}},  // an unreadable piece is skipped, a last ":" ends
      {"", {}},
      {"0", {0}},
      {"7ffe4a1c:5561", {0x7ffe4a1c, 0x5561}},
      {"::3", {3}},
      {"ab:", {0xab}},
  };
  for (const auto &row : rows) EXPECT_EQ(parse_ids(row.text), row.ids) << row.text;
  EXPECT_EQ(join_ids({0x1f, 0x2a}), "1f:2a");
  EXPECT_EQ(join_ids({}), "");
  Ids wide = {~0ul, 0, 0x55d0c0ffee00};
  EXPECT_EQ(parse_ids(join_ids(wide).c_str()), wide);
}

}  // namespace
