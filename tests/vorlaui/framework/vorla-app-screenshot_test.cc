// A picture of a whole application window built from entry arrays (menu
// bar, toolbar, contents and status bar), compared with a stored
// reference picture pixel by pixel.

#include <gtest/gtest.h>

#include "vorla-app-helper.h"
#include "vorla-app.h"
#include "vorla-appbar.h"
#include "vorla-preferences.h"
#include "screenshot.h"
#include "widget-test.h"
#include "x-test.h"

namespace {

// C++ does not convert a plain 0 to an enum type, so the empty modifier set needs the cast.
constexpr GdkModifierType kNoMods = static_cast<GdkModifierType>(0);

// The values fill VorlaUIInfo by position, so their order must match its fields. A stock name also
// switches the pixmap type to VORLA_APP_PIXMAP_STOCK; without one the entry has no picture.
VorlaUIInfo entry(VorlaUIInfoType type, const char *label, gpointer moreinfo = nullptr,
                  const char *stock = nullptr) {
  return {type,
          label,
          nullptr,
          moreinfo,
          nullptr,
          nullptr,
          stock ? VORLA_APP_PIXMAP_STOCK : VORLA_APP_PIXMAP_NONE,
          stock,
          0,
          kNoMods,
          nullptr};
}
// The entry arrays are passed without a length, so each must finish with this marker.
VorlaUIInfo end() { return entry(VORLA_APP_UI_ENDOFINFO, nullptr); }

class AppScreenshotTest : public vorla_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // A pointer resting over a button or menu title would draw it highlighted and change the
    // compared pixels.
    vorla_test::keep_pointer_away();
  }
};

TEST_F(AppScreenshotTest, WindowWithMenusToolbarContentsAndStatusBar) {
  vorla_preferences_load();
  GtkWidget *window = vorla_app_new("shot", "Shot");
  VorlaApp *app = VORLA_APP(window);
  VorlaUIInfo file[] = {entry(VORLA_APP_UI_ITEM, "_Open"), end()};
  // All three menus share one array, so file[0].widget cannot identify the item of a particular
  // menu; nothing here reads it.
  VorlaUIInfo menus[] = {entry(VORLA_APP_UI_SUBTREE, "_File", file),
                         entry(VORLA_APP_UI_SUBTREE, "_Edit", file),
                         entry(VORLA_APP_UI_SUBTREE, "_Help", file), end()};
  VorlaUIInfo tools[] = {entry(VORLA_APP_UI_ITEM, "New", nullptr, "New"),
                         entry(VORLA_APP_UI_ITEM, "Open", nullptr, "Open"),
                         entry(VORLA_APP_UI_SEPARATOR, nullptr),
                         entry(VORLA_APP_UI_TOGGLEITEM, "Save", nullptr, "Save"), end()};
  vorla_app_create_menus(app, menus);
  vorla_app_create_toolbar(app, tools);
  GtkWidget *contents = gtk_label_new("Contents");
  gtk_widget_set_size_request(contents, 240, 80);
  vorla_app_set_contents(app, contents);
  // With VORLA_PREFERENCES_NEVER the status is a label, not an entry.
  GtkWidget *bar = vorla_appbar_new(TRUE, TRUE, VORLA_PREFERENCES_NEVER);
  vorla_app_set_statusbar(app, bar);
  vorla_appbar_set_default(VORLA_APPBAR(bar), "Ready");
  // At 0.5 the picture holds both the filled and the empty half of the progress bar.
  vorla_appbar_set_progress(VORLA_APPBAR(bar), 0.5);
  vorla_app_enable_layout_config(app, FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(window), 0);
  vorla_test::show_and_wait(window);
  GdkPixbuf *shot = vorla_test::snapshot(window);
  vorla_test::compare_with_reference(shot, VORLA_TEST_DATA_DIR, "app-window");
  g_object_unref(shot);
  vorla_test::destroy(window);
}

}  // namespace
