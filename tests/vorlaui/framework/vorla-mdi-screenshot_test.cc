// Pictures of the interface's windows in notebook and toplevel mode,
// compared with stored reference pictures pixel by pixel: the menu bar
// built from the interface's template, and the documents as notebook
// pages or as the contents of a window of their own.

#include <gtest/gtest.h>

#include "mdi-test-docs.h"
#include "screenshot.h"
#include "vorla-preferences.h"
#include "widget-test.h"
#include "x-test.h"

namespace {

constexpr GdkModifierType kNoMods = static_cast<GdkModifierType>(0);

VorlaUIInfo entry(VorlaUIInfoType type, const char *label, gpointer moreinfo = nullptr) {
  return {type,    label, nullptr, moreinfo, nullptr, nullptr, VORLA_APP_PIXMAP_NONE,
          nullptr, 0,     kNoMods, nullptr};
}
VorlaUIInfo end() { return entry(VORLA_APP_UI_ENDOFINFO, nullptr); }

class MdiScreenshotTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    vorla_preferences_load();
    mdi_ = VORLA_MDI(vorla_mdi_new("mdishot", "Shot"));
    g_object_ref_sink(mdi_);
    vorla_mdi_set_menubar_template(mdi_, menus_);
    alpha_ = mdi_test::new_doc("Alpha");
    beta_ = mdi_test::new_doc("Beta");
    vorla_mdi_add_child(mdi_, alpha_);
    vorla_mdi_add_child(mdi_, beta_);
  }
  void TearDown() override {
    mdi_test::dispose(mdi_);
    WidgetTest::TearDown();
  }
  void shoot(VorlaApp *app, const char *name) {
    vorla_test::show_and_wait(GTK_WIDGET(app));
    GdkPixbuf *shot = vorla_test::snapshot(GTK_WIDGET(app));
    vorla_test::compare_with_reference(shot, VORLA_TEST_DATA_DIR, name);
    g_object_unref(shot);
  }

  VorlaUIInfo file_[2] = {entry(VORLA_APP_UI_ITEM, "_Close"), end()};
  VorlaUIInfo docs_[1] = {end()};
  VorlaUIInfo menus_[3] = {entry(VORLA_APP_UI_SUBTREE, "_File", file_),
                           entry(VORLA_APP_UI_SUBTREE, "_Documents", docs_), end()};
  VorlaMDI *mdi_ = nullptr;
  VorlaMDIChild *alpha_ = nullptr;
  VorlaMDIChild *beta_ = nullptr;
};

// One window, a page for each document, the second one on show.
TEST_F(MdiScreenshotTest, NotebookModeShowsTheDocumentsAsPages) {
  vorla_mdi_set_mode(mdi_, VORLA_MDI_NOTEBOOK);
  vorla_mdi_add_view(mdi_, alpha_);
  vorla_mdi_add_view(mdi_, beta_);
  ASSERT_EQ(mdi_test::windows(mdi_).size(), 1u);
  shoot(mdi_test::windows(mdi_)[0], "mdi-notebook");
}

// A window for each document, its view the window's contents.
TEST_F(MdiScreenshotTest, ToplevelModeGivesEachDocumentAWindow) {
  vorla_mdi_set_mode(mdi_, VORLA_MDI_TOPLEVEL);
  vorla_mdi_add_view(mdi_, alpha_);
  vorla_mdi_add_view(mdi_, beta_);
  auto windows = mdi_test::windows(mdi_);
  ASSERT_EQ(windows.size(), 2u);
  shoot(windows[1], "mdi-toplevel");
}

}  // namespace
