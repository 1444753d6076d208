// The preferences: defaults from an empty store, the stored words, the
// setters and the save/load round trip.

#include "vorla-preferences.h"

#include <gtest/gtest.h>

#include <string>

#include "test-support.h"
#include "vorla-config.h"

using vorla_test::LogCapture;
using vorla_test::ScratchHome;

namespace {

// The plain getters and setters take no record: they work on one set of preferences shared by the
// whole process, which outlives each test. The fixture resets the configuration store only, so
// values that a test sets or loads stay in place for later tests in the same process.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { vorla_config_drop_all(); }
  void TearDown() override { vorla_config_drop_all(); }
  // As a member, it is built before SetUp and destroyed after TearDown, so both drops run while
  // the scratch home exists.
  ScratchHome home;
};

// The five enumeration checks see the values held before the load, because an empty store leaves
// enumerations alone. They therefore hold only if nothing earlier in the process changed those
// values. The flags don't depend on order, since the load writes their defaults.
TEST_F(PreferencesTest, EmptyStoreGivesTheDefaults) {
  // Start from values that differ from every default, so each one is seen
  // to be loaded (flags) or kept (enumerations without a stored word).
  vorla_preferences_set_toolbar_relief(FALSE);
  vorla_preferences_set_toolbar_relief_btn(TRUE);
  vorla_preferences_set_statusbar_dialog(TRUE);
  vorla_preferences_load();
  EXPECT_EQ(vorla_preferences_get_button_layout(), GTK_BUTTONBOX_END);
  // In GTK 2's GtkWindowType the value 1 is GTK_WINDOW_POPUP, but the word stored for it here is
  // "dialog", as the next test shows.
  EXPECT_EQ(vorla_preferences_get_dialog_type(), 1);
  EXPECT_EQ(vorla_preferences_get_dialog_position(), GTK_WIN_POS_NONE);
  EXPECT_EQ(vorla_preferences_get_mdi_mode(), VORLA_MDI_MODAL);
  EXPECT_EQ(vorla_preferences_get_mdi_tab_pos(), GTK_POS_LEFT);

  struct {
    const char *name;
    gboolean (*get)(void);
    gboolean expected;
  } flags[] = {
      {"statusbar_dialog", vorla_preferences_get_statusbar_dialog, FALSE},
      {"statusbar_interactive", vorla_preferences_get_statusbar_interactive, FALSE},
      {"statusbar_meter_on_right", vorla_preferences_get_statusbar_meter_on_right, TRUE},
      {"menubar_detachable", vorla_preferences_get_menubar_detachable, TRUE},
      {"menubar_relief", vorla_preferences_get_menubar_relief, TRUE},
      {"toolbar_detachable", vorla_preferences_get_toolbar_detachable, TRUE},
      {"toolbar_relief", vorla_preferences_get_toolbar_relief, TRUE},
      {"toolbar_relief_btn", vorla_preferences_get_toolbar_relief_btn, FALSE},
      {"toolbar_lines", vorla_preferences_get_toolbar_lines, TRUE},
      {"toolbar_labels", vorla_preferences_get_toolbar_labels, TRUE},
      {"dialog_centered", vorla_preferences_get_dialog_centered, TRUE},
      {"property_box_apply", vorla_preferences_get_property_box_apply, TRUE},
      {"menus_have_tearoff", vorla_preferences_get_menus_have_tearoff, TRUE},
      {"menus_have_icons", vorla_preferences_get_menus_have_icons, TRUE},
      {"disable_imlib_cache", vorla_preferences_get_disable_imlib_cache, TRUE},
  };
  // Comparing both sides with 0 lets any non-zero gboolean count as TRUE; the streamed name tells
  // which row failed.
  for (auto &f : flags) EXPECT_EQ(f.get() != 0, f.expected != 0) << f.name;
}

TEST_F(PreferencesTest, StoredWordsAreMatchedIgnoringCase) {
  struct {
    const char *path;
    const char *word;
    // The getters return different enum types, so each row wraps its own in a captureless lambda,
    // which converts to this plain function pointer.
    int (*get)(void);
    int expected;
  } rows[] = {
      {"/Vorla/UI_Dialogs/DialogType", "dialog",
       [] { return int(vorla_preferences_get_dialog_type()); }, 1},
      {"/Vorla/UI_Dialogs/DialogType", "TOPLEVEL",
       [] { return int(vorla_preferences_get_dialog_type()); }, 0},
      {"/Vorla/UI_Dialogs/DialogButtonsStyle", "sPrEaD",
       [] { return int(vorla_preferences_get_button_layout()); }, 1},
      {"/Vorla/UI_Dialogs/DialogPosition", "mouse",
       [] { return int(vorla_preferences_get_dialog_position()); }, 2},
      {"/Vorla/UI_MDI/MDI_mode", "notebook", [] { return int(vorla_preferences_get_mdi_mode()); },
       0},
      {"/Vorla/UI_MDI/MDI_tab_pos", "Bottom",
       [] { return int(vorla_preferences_get_mdi_tab_pos()); }, 3},
  };
  // The rows share one store, and words from earlier rows stay in it and are loaded again. The
  // second DialogType row overwrites the first, taking the value from 1 to 0, so a load that
  // ignored the word would fail there.
  for (auto &r : rows) {
    vorla_config_set_string(r.path, r.word);
    vorla_preferences_load();
    EXPECT_EQ(r.get(), r.expected) << r.path << " = " << r.word;
  }
}

TEST_F(PreferencesTest, UnknownWordsWarnAndKeepTheValue) {
  struct {
    const char *path;
    const char *warning;
    int (*get)(void);
    // A word the key accepts, stored at the end of the row to replace the bad one.
    const char *good;
  } rows[] = {
      {"/Vorla/UI_Dialogs/DialogButtonsStyle",
       "Didn't recognize buttonbox style in libvorlaui config",
       [] { return int(vorla_preferences_get_button_layout()); }, "End"},
      {"/Vorla/UI_Dialogs/DialogType", "Didn't recognize dialog type in libvorlaui config",
       [] { return int(vorla_preferences_get_dialog_type()); }, "Dialog"},
      {"/Vorla/UI_Dialogs/DialogPosition", "Didn't recognize dialog position in libvorlaui config",
       [] { return int(vorla_preferences_get_dialog_position()); }, "None"},
      {"/Vorla/UI_MDI/MDI_mode", "Didn't recognize MDI mode in libvorlaui config",
       [] { return int(vorla_preferences_get_mdi_mode()); }, "Modal"},
      {"/Vorla/UI_MDI/MDI_tab_pos",
       "Didn't recognize MDI notebook tab position in libvorlaui config",
       [] { return int(vorla_preferences_get_mdi_tab_pos()); }, "Left"},
  };
  // Settles the values from the empty store before any row reads its starting value.
  vorla_preferences_load();
  for (auto &r : rows) {
    int before = r.get();
    // None of the five keys knows "Popup", not even DialogType, although GTK uses that name for
    // the value 1.
    vorla_config_set_string(r.path, "Popup");
    // A new capture for each row holds only that row's load, so exactly one record also shows that
    // the other four keys loaded quietly.
    LogCapture log;
    vorla_preferences_load();
    // ASSERT rather than EXPECT, because indexing records()[0] below needs an element to be there.
    ASSERT_EQ(log.records().size(), 1u) << r.path;
    EXPECT_EQ(log.records()[0].message, r.warning);
    EXPECT_EQ(log.records()[0].level, G_LOG_LEVEL_WARNING);
    EXPECT_EQ(log.records()[0].domain, "VorlaUI");
    EXPECT_EQ(r.get(), before) << r.path;
    // Take the bad word away again, so the next row's load warns only once.
    vorla_config_set_string(r.path, r.good);
  }
}

TEST_F(PreferencesTest, ButtonLayoutSetterRefusesStylesPastEnd) {
  // EDGE differs from the default END, so a refused call that fell back to the default would be
  // noticed.
  vorla_preferences_set_button_layout(GTK_BUTTONBOX_EDGE);
  LogCapture log;
  // END is 4 in GTK 2, so 5 is the first value past the limit.
  vorla_preferences_set_button_layout(static_cast<GtkButtonBoxStyle>(5));
  EXPECT_EQ(vorla_preferences_get_button_layout(), GTK_BUTTONBOX_EDGE);
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].level, G_LOG_LEVEL_CRITICAL);
  EXPECT_NE(log.records()[0].message.find(
                "(vorla_preferences_set_button_layout): assertion `(style <= GTK_BUTTONBOX_END)' "
                "failed."),
            std::string::npos)
      << log.records()[0].message;
  // END itself must be accepted, as the limit is inclusive. This also puts the default back for
  // later tests, which a load from an empty store would not do.
  vorla_preferences_set_button_layout(GTK_BUTTONBOX_END);
  EXPECT_EQ(vorla_preferences_get_button_layout(), GTK_BUTTONBOX_END);
}

TEST_F(PreferencesTest, BooleanSettersKeepTheLowestBit) {
  // 2 is binary 10: its lowest bit is clear, so it reads back FALSE although C treats it as true.
  // 3 is binary 11 and reads back 1; 4 is binary 100 and reads back FALSE.
  vorla_preferences_set_toolbar_labels(2);
  EXPECT_FALSE(vorla_preferences_get_toolbar_labels());
  vorla_preferences_set_toolbar_labels(3);
  EXPECT_TRUE(vorla_preferences_get_toolbar_labels());
  EXPECT_EQ(vorla_preferences_get_toolbar_labels(), 1) << "a set bit reads back as 1";
  vorla_preferences_set_dialog_centered(4);
  EXPECT_FALSE(vorla_preferences_get_dialog_centered());
  // These two store TRUE for any non-zero argument.
  vorla_preferences_set_menus_have_icons(2);
  EXPECT_TRUE(vorla_preferences_get_menus_have_icons());
  // With the lowest-bit rule of the setters above, 4 would have read back FALSE.
  vorla_preferences_set_disable_imlib_cache(4);
  EXPECT_TRUE(vorla_preferences_get_disable_imlib_cache());
  vorla_preferences_set_menus_have_icons(0);
  EXPECT_FALSE(vorla_preferences_get_menus_have_icons());
}

TEST_F(PreferencesTest, SaveAndLoadRoundTripWithoutThePropertyBoxKeys) {
  vorla_config_set_bool("/Vorla/UI_Dialogs/PropertyBoxButtonOK", FALSE);
  VorlaPreferences saved{};
  // Loading first gives the fields not assigned below their defaults, such as menubar_detachable,
  // which is expected to come back as 1.
  vorla_preferences_load_custom(&saved);
  saved.button_layout = GTK_BUTTONBOX_SPREAD;
  saved.dialog_type = GTK_WINDOW_TOPLEVEL;
  saved.dialog_position = GTK_WIN_POS_MOUSE;
  saved.mdi_mode = VORLA_MDI_TOPLEVEL;
  saved.mdi_tab_pos = GTK_POS_BOTTOM;
  saved.statusbar_not_dialog = 1;
  saved.toolbar_relief = 0;
  saved.toolbar_relief_btn = 1;
  saved.menus_have_icons = 0;
  saved.disable_imlib_cache = 0;
  saved.dialog_centered = 0;
  saved.property_box_button_apply = 0;  // not saved: comes back as stored (true)
  vorla_preferences_save_custom(&saved);

  vorla_config_drop_all();
  // A separate zeroed record, so nothing assigned to the saved one can leak into the checks.
  VorlaPreferences loaded{};
  vorla_preferences_load_custom(&loaded);
  EXPECT_EQ(loaded.button_layout, GTK_BUTTONBOX_SPREAD);
  EXPECT_EQ(loaded.dialog_type, GTK_WINDOW_TOPLEVEL);
  EXPECT_EQ(loaded.dialog_position, GTK_WIN_POS_MOUSE);
  EXPECT_EQ(loaded.mdi_mode, VORLA_MDI_TOPLEVEL);
  EXPECT_EQ(loaded.mdi_tab_pos, GTK_POS_BOTTOM);
  EXPECT_EQ(loaded.statusbar_not_dialog, 1u);
  // This flag defaults to TRUE, so a 0 here must come from the store; the same goes for the other
  // flags expected to be 0 down to dialog_centered.
  EXPECT_EQ(loaded.toolbar_relief, 0u);
  EXPECT_EQ(loaded.toolbar_relief_btn, 1u);
  EXPECT_EQ(loaded.menus_have_icons, 0u);
  EXPECT_EQ(loaded.disable_imlib_cache, 0u);
  EXPECT_EQ(loaded.dialog_centered, 0u);
  EXPECT_EQ(loaded.menubar_detachable, 1u);
  EXPECT_EQ(loaded.property_box_button_ok, 0u) << "the stored value, not the saved record's";
  EXPECT_EQ(loaded.property_box_button_apply, 1u) << "nothing stored: the key's default";

  // The file's text is searched because a load can't tell a missing key from one stored with its
  // default value. PropertyBoxButtonOK is left out of the search, since the test stored that key
  // itself.
  std::string text = vorla_test::read_file(home.config_file("Vorla"));
  EXPECT_EQ(text.find("PropertyBoxButtonApply"), std::string::npos) << text;
  EXPECT_EQ(text.find("PropertyBoxButtonClose"), std::string::npos) << text;
  EXPECT_EQ(text.find("PropertyBoxButtonHelp"), std::string::npos) << text;
  // The trailing newline pins the whole word and its capitals, which a load would not check
  // because it ignores case.
  EXPECT_NE(text.find("DialogButtonsStyle=Spread\n"), std::string::npos) << text;
  EXPECT_NE(text.find("MDI_tab_pos=Bottom\n"), std::string::npos) << text;
}

TEST_F(PreferencesTest, LoadCustomRefusesNull) {
  LogCapture log;
  vorla_preferences_load_custom(nullptr);
  vorla_preferences_save_custom(nullptr);
  // One critical from each call: loading and saving both refuse a null record.
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 2u);
  EXPECT_TRUE(log.contains("assertion `settings != NULL' failed."));
}

}  // namespace
