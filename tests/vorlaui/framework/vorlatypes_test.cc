// The registered enumeration, flag and boxed types.

#include "vorlatypes.h"

#include <gtest/gtest.h>

#include "vorla-canvas-util.h"

namespace {

// id points at the type variable instead of holding its value: the variables are still zero when
// the table is built, so a copied value would stay 0 after vorla_type_init() fills them in.
struct Registered {
  const char *name;
  GtkType *id;
};

// Each name must be spelled exactly as the type is registered, since the test passes it to
// g_type_from_name().
const Registered all_types[] = {
    {"VorlaAnimatorStatus", &GTK_TYPE_VORLA_ANIMATOR_STATUS},
    {"VorlaAnimatorLoopType", &GTK_TYPE_VORLA_ANIMATOR_LOOP_TYPE},
    {"VorlaUIInfoType", &GTK_TYPE_VORLA_UI_INFO_TYPE},
    {"VorlaUIInfoConfigurableTypes", &GTK_TYPE_VORLA_UI_INFO_CONFIGURABLE_TYPES},
    {"VorlaUIPixmapType", &GTK_TYPE_VORLA_UI_PIXMAP_TYPE},
    {"VorlaCalculatorMode", &GTK_TYPE_VORLA_CALCULATOR_MODE},
    {"VorlaInteractStyle", &GTK_TYPE_VORLA_INTERACT_STYLE},
    {"VorlaDialogType", &GTK_TYPE_VORLA_DIALOG_TYPE},
    {"VorlaSaveStyle", &GTK_TYPE_VORLA_SAVE_STYLE},
    {"VorlaRestartStyle", &GTK_TYPE_VORLA_RESTART_STYLE},
    {"VorlaClientState", &GTK_TYPE_VORLA_CLIENT_STATE},
    {"VorlaClientFlags", &GTK_TYPE_VORLA_CLIENT_FLAGS},
    {"VorlaDateEditFlags", &GTK_TYPE_VORLA_DATE_EDIT_FLAGS},
    {"VorlaDockPlacement", &GTK_TYPE_VORLA_DOCK_PLACEMENT},
    {"VorlaDockItemBehavior", &GTK_TYPE_VORLA_DOCK_ITEM_BEHAVIOR},
    {"VorlaFontPickerMode", &GTK_TYPE_VORLA_FONT_PICKER_MODE},
    {"VorlaIconListMode", &GTK_TYPE_VORLA_ICON_LIST_MODE},
    {"VorlaMDIMode", &GTK_TYPE_VORLA_MDI_MODE},
    {"VorlaPropertyAction", &GTK_TYPE_VORLA_PROPERTY_ACTION},
    {"VorlaStockPixmapType", &GTK_TYPE_VORLA_STOCK_PIXMAP_TYPE},
    {"VorlaPreferencesType", &GTK_TYPE_VORLA_PREFERENCES_TYPE},
    {"VorlaWinLayer", &GTK_TYPE_VORLA_WIN_LAYER},
    {"VorlaWinState", &GTK_TYPE_VORLA_WIN_STATE},
    {"VorlaWinHints", &GTK_TYPE_VORLA_WIN_HINTS},
    {"VorlaWinAppState", &GTK_TYPE_VORLA_WIN_APP_STATE},
    {"GtkClockType", &GTK_TYPE_CLOCK_TYPE},
    {"GdkImlibImage", &GTK_TYPE_GDK_IMLIB_IMAGE},
    {"VorlaCanvasPoints", &GTK_TYPE_VORLA_CANVAS_POINTS},
};

// The first loop holds only while nothing in the process has called vorla_type_init(). The other
// tests here call it, so this one has to run before them, as it does in definition order, or in a
// process of its own.
TEST(Types, EveryIdIsZeroBeforeStartUpAndRegisteredAfter) {
  for (auto &t : all_types) EXPECT_EQ(*t.id, 0u) << t.name;
  vorla_type_init();
  for (auto &t : all_types) {
    // Checked first because g_type_from_name() gives 0 for an unknown name, and two zeros would
    // pass the comparison below.
    EXPECT_NE(*t.id, 0u) << t.name;
    EXPECT_EQ(g_type_from_name(t.name), *t.id) << t.name;
  }
  // GObject refuses to register a name twice and returns 0, so a repeated registration would show
  // up as a changed id.
  GtkType before = GTK_TYPE_VORLA_DOCK_PLACEMENT;
  vorla_type_init();  // a second call changes nothing
  EXPECT_EQ(GTK_TYPE_VORLA_DOCK_PLACEMENT, before);
  EXPECT_TRUE(G_TYPE_IS_ENUM(GTK_TYPE_VORLA_MDI_MODE));
  EXPECT_TRUE(G_TYPE_IS_FLAGS(GTK_TYPE_VORLA_WIN_STATE));
  EXPECT_TRUE(G_TYPE_IS_BOXED(GTK_TYPE_VORLA_CANVAS_POINTS));
  EXPECT_TRUE(G_TYPE_IS_BOXED(GTK_TYPE_GDK_IMLIB_IMAGE));
}

// One row per value: nick is the key for the lookup, value and name are what the entry found must
// hold. The same struct serves enumerations and flags, hence the unsigned value.
struct Expected {
  GtkType *type;
  const char *nick;
  guint value;
  const char *name;
};

TEST(Types, ValuesCarryTheirNicksAndFullNames) {
  vorla_type_init();
  // The rows favour nicks and numbers that are easy to get wrong: digits next to hyphens
  // (percent000-1 is 23) and a value out of sequence (default-mode is 42).
  const Expected rows[] = {
      {&GTK_TYPE_VORLA_DOCK_PLACEMENT, "floating", 4, "VORLA_DOCK_FLOATING"},
      {&GTK_TYPE_VORLA_DOCK_PLACEMENT, "top", 0, "VORLA_DOCK_TOP"},
      {&GTK_TYPE_VORLA_MDI_MODE, "default-mode", 42, "VORLA_MDI_DEFAULT_MODE"},
      {&GTK_TYPE_VORLA_MDI_MODE, "modal", 2, "VORLA_MDI_MODAL"},
      {&GTK_TYPE_VORLA_PROPERTY_ACTION, "apply", 1, "VORLA_PROPERTY_ACTION_APPLY"},
      {&GTK_TYPE_VORLA_PROPERTY_ACTION, "discard-temp", 7, "VORLA_PROPERTY_ACTION_DISCARD_TEMP"},
      {&GTK_TYPE_VORLA_ANIMATOR_LOOP_TYPE, "ping-pong", 2, "VORLA_ANIMATOR_LOOP_PING_PONG"},
      {&GTK_TYPE_VORLA_WIN_APP_STATE, "percent000-1", 23, "WIN_APP_STATE_PERCENT000_1"},
      {&GTK_TYPE_VORLA_WIN_APP_STATE, "percent050-2", 34, "WIN_APP_STATE_PERCENT050_2"},
      {&GTK_TYPE_VORLA_WIN_APP_STATE, "percent100-2", 44, "WIN_APP_STATE_PERCENT100_2"},
      {&GTK_TYPE_VORLA_WIN_APP_STATE, "overloaded2", 22, "WIN_APP_STATE_OVERLOADED2"},
      {&GTK_TYPE_VORLA_UI_INFO_TYPE, "subtree-stock", 9, "VORLA_APP_UI_SUBTREE_STOCK"},
      {&GTK_TYPE_VORLA_UI_INFO_CONFIGURABLE_TYPES, "end-game", 31,
       "VORLA_APP_CONFIGURABLE_ITEM_END_GAME"},
      {&GTK_TYPE_VORLA_CLIENT_STATE, "saving-phase-1", 1, "VORLA_CLIENT_SAVING_PHASE_1"},
      {&GTK_TYPE_VORLA_STOCK_PIXMAP_TYPE, "imlib-scaled", 6,
       "VORLA_STOCK_PIXMAP_TYPE_IMLIB_SCALED"},
      {&GTK_TYPE_CLOCK_TYPE, "realtime", 2, "GTK_CLOCK_REALTIME"},
      {&GTK_TYPE_VORLA_RESTART_STYLE, "if-running", 0, "VORLA_RESTART_IF_RUNNING"},
  };
  for (auto &r : rows) {
    GtkEnumValue *v = gtk_type_enum_find_value(*r.type, r.nick);
    // Stops the test on an unknown nick, before v is dereferenced.
    ASSERT_NE(v, nullptr) << r.nick;
    // Enumeration values are signed in GLib, so they are cast to match the table; flag values are
    // unsigned already and need no cast below.
    EXPECT_EQ(static_cast<guint>(v->value), r.value) << r.nick;
    EXPECT_STREQ(v->value_name, r.name);
  }

  const Expected flags[] = {
      {&GTK_TYPE_VORLA_DOCK_ITEM_BEHAVIOR, "normal", 0, "VORLA_DOCK_ITEM_BEH_NORMAL"},
      {&GTK_TYPE_VORLA_DOCK_ITEM_BEHAVIOR, "locked", 0x10, "VORLA_DOCK_ITEM_BEH_LOCKED"},
      {&GTK_TYPE_VORLA_DATE_EDIT_FLAGS, "24-hr", 0x2, "VORLA_DATE_EDIT_24_HR"},
      {&GTK_TYPE_VORLA_WIN_STATE, "arrange-ignore", 0x200, "WIN_STATE_ARRANGE_IGNORE"},
      {&GTK_TYPE_VORLA_WIN_HINTS, "do-not-cover", 0x20, "WIN_HINTS_DO_NOT_COVER"},
      {&GTK_TYPE_VORLA_CLIENT_FLAGS, "is-connected", 0x1, "VORLA_CLIENT_IS_CONNECTED"},
  };
  for (auto &r : flags) {
    // Looking up by nick instead of by bits lets a flag of value 0, such as normal, be checked
    // like the others.
    GtkFlagValue *v = gtk_type_flags_find_value(*r.type, r.nick);
    ASSERT_NE(v, nullptr) << r.nick;
    EXPECT_EQ(v->value, r.value) << r.nick;
    EXPECT_STREQ(v->value_name, r.name);
  }
}

TEST(Types, ValueSetsAreComplete) {
  vorla_type_init();
  // The class reference keeps the value table alive while it is read, and each one taken here is
  // paired with an unref.
  auto *layer = static_cast<GEnumClass *>(g_type_class_ref(GTK_TYPE_VORLA_WIN_LAYER));
  ASSERT_EQ(layer->n_values, 6u);
  // Layers go up in steps of two, 0 to 10: index 3 must hold 6 and index 4 must hold 8.
  for (guint i = 0; i < layer->n_values; ++i) EXPECT_EQ(layer->values[i].value, int(2 * i));
  g_type_class_unref(layer);

  auto *app_state = static_cast<GEnumClass *>(g_type_class_ref(GTK_TYPE_VORLA_WIN_APP_STATE));
  // 45 values with a maximum of 44 fit the range 0 to 44 with no gap, provided none is negative or
  // repeated.
  EXPECT_EQ(app_state->n_values, 45u);
  EXPECT_EQ(app_state->maximum, 44);
  g_type_class_unref(app_state);

  auto *conf =
      static_cast<GEnumClass *>(g_type_class_ref(GTK_TYPE_VORLA_UI_INFO_CONFIGURABLE_TYPES));
  EXPECT_EQ(conf->n_values, 32u);
  g_type_class_unref(conf);
}

// Boxing takes a reference instead of duplicating the points: the count goes from 1 to 2 when the
// value is set and back to 1 when it is unset. The test's own reference keeps the record readable
// after the unset, and the final free gives it up.
TEST(Types, PointValuesShareTheRecordByReference) {
  vorla_type_init();
  VorlaCanvasPoints *points = vorla_canvas_points_new(2);
  // g_value_init() accepts only a zeroed value, so the initialiser is required.
  GValue v = G_VALUE_INIT;
  g_value_init(&v, GTK_TYPE_VORLA_CANVAS_POINTS);
  g_value_set_boxed(&v, points);
  EXPECT_EQ(g_value_get_boxed(&v), points);
  EXPECT_EQ(points->ref_count, 2);
  g_value_unset(&v);
  EXPECT_EQ(points->ref_count, 1);
  vorla_canvas_points_free(points);
}

}  // namespace
