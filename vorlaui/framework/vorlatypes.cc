// Registration of vorlaui's enumeration, flag and boxed types.
//
// The table below gives each value's number and nick; the full name is the
// type's prefix followed by the nick in upper case with "-" turned into "_",
// built once at registration.

#include "vorlatypes.h"

#include <string>
#include <vector>

#include "vorla-canvas-util.h"
#include "vorla-check.h"
#include "vorla-guard.h"

// Fills in the GTK_TYPE_* ids, which hold 0 until vorla_type_init has run, so code that reads one
// must come after that call. The init function builds a temporary table with one row per type and
// passes each row to register_one, which registers an enumeration, a flag set or a boxed type with
// GLib. The id that comes back is checked and then written through the row's pointer into its
// global. The table is gone once init returns, but the value arrays and strings handed to GLib are
// never freed, because GLib keeps pointing at them.
GtkType GTK_TYPE_VORLA_ANIMATOR_STATUS = 0;
GtkType GTK_TYPE_VORLA_ANIMATOR_LOOP_TYPE = 0;
GtkType GTK_TYPE_VORLA_UI_INFO_TYPE = 0;
GtkType GTK_TYPE_VORLA_UI_INFO_CONFIGURABLE_TYPES = 0;
GtkType GTK_TYPE_VORLA_UI_PIXMAP_TYPE = 0;
GtkType GTK_TYPE_VORLA_CALCULATOR_MODE = 0;
GtkType GTK_TYPE_VORLA_INTERACT_STYLE = 0;
GtkType GTK_TYPE_VORLA_DIALOG_TYPE = 0;
GtkType GTK_TYPE_VORLA_SAVE_STYLE = 0;
GtkType GTK_TYPE_VORLA_RESTART_STYLE = 0;
GtkType GTK_TYPE_VORLA_CLIENT_STATE = 0;
GtkType GTK_TYPE_VORLA_CLIENT_FLAGS = 0;
GtkType GTK_TYPE_VORLA_DATE_EDIT_FLAGS = 0;
GtkType GTK_TYPE_VORLA_DOCK_PLACEMENT = 0;
GtkType GTK_TYPE_VORLA_DOCK_ITEM_BEHAVIOR = 0;
GtkType GTK_TYPE_VORLA_FONT_PICKER_MODE = 0;
GtkType GTK_TYPE_VORLA_ICON_LIST_MODE = 0;
GtkType GTK_TYPE_VORLA_MDI_MODE = 0;
GtkType GTK_TYPE_VORLA_PROPERTY_ACTION = 0;
GtkType GTK_TYPE_VORLA_STOCK_PIXMAP_TYPE = 0;
GtkType GTK_TYPE_VORLA_PREFERENCES_TYPE = 0;
GtkType GTK_TYPE_VORLA_WIN_LAYER = 0;
GtkType GTK_TYPE_VORLA_WIN_STATE = 0;
GtkType GTK_TYPE_VORLA_WIN_HINTS = 0;
GtkType GTK_TYPE_VORLA_WIN_APP_STATE = 0;
GtkType GTK_TYPE_CLOCK_TYPE = 0;
GtkType GTK_TYPE_GDK_IMLIB_IMAGE = 0;
GtkType GTK_TYPE_VORLA_CANVAS_POINTS = 0;

namespace {

// Selects the GLib call in register_one and which fields of a table row count: kEnum and kFlags
// use prefix and values, kBoxed uses neither.
enum class Kind { kEnum, kFlags, kBoxed };

// One row of an enumeration or flag set. Rows are copied freely while the table is built, which is
// cheap and harmless because nick is a bare pointer.
struct Value {
  // Unsigned so that it can hold a flag mask as it stands; register_one casts it to gint for
  // enumerations, whose GLib record is signed.
  guint value;
  // Handed to GLib without a copy, so it must outlive the table: a string literal, or an allocated
  // string that is never freed.
  const char *nick;
};

// Everything register_one needs for one type. The row does not own the global it points at.
struct BuiltinType {
  const char *type_name;
  // Where vorla_type_init stores the new id. For boxed types the address also tells register_one
  // which copy and free functions to use.
  GtkType *type_id;
  Kind kind;
  // Ends in an underscore, since full_name adds no separator. It is nullptr for boxed types, which
  // is allowed only because they never reach full_name: building a std::string from a null pointer
  // is undefined.
  const char *prefix;
  std::vector<Value> values;
};

// The percent states of VorlaWinAppState: 23 + 2k and 24 + 2k for 10k
// percent, k = 0..10.
std::vector<Value> win_app_state_values() {
  // The position in this array is the value, from 0 for "none" to 22 for "overloaded2". The order
  // must therefore match the enumeration, and the length must stay at 23, as the percent states
  // below start at that number.
  static const char *const named[] = {"none",
                                      "active1",
                                      "active2",
                                      "error1",
                                      "error2",
                                      "fatal-error1",
                                      "fatal-error2",
                                      "idle1",
                                      "idle2",
                                      "waiting1",
                                      "waiting2",
                                      "working1",
                                      "working2",
                                      "need-user-input1",
                                      "need-user-input2",
                                      "struggling1",
                                      "struggling2",
                                      "disk-traffic1",
                                      "disk-traffic2",
                                      "network-traffic1",
                                      "network-traffic2",
                                      "overloaded1",
                                      "overloaded2"};
  // The two loops together give 45 entries, numbered 0 to 44 without a gap.
  std::vector<Value> v;
  for (guint i = 0; i < G_N_ELEMENTS(named); ++i) v.push_back({i, named[i]});
  // The bound is inclusive so that 100 percent gets its pair: k = 10 gives 43 and 44.
  for (guint k = 0; k <= 10; ++k) {
    // Kept for the life of the process: the type system points at them.
    v.push_back({23 + 2 * k, g_strdup_printf("percent%03u-1", 10 * k)});
    // For k = 5 the pair is 33 "percent050-1" and 34 "percent050-2"; %03u pads the number so that
    // every nick has the same length.
    v.push_back({24 + 2 * k, g_strdup_printf("percent%03u-2", 10 * k)});
  }
  return v;
}

// Each call allocates a new set of percent nicks that stay allocated, so it is meant to run once,
// under the guard in vorla_type_init. Values need not be contiguous: VorlaMDIMode jumps from 2 to
// 42. Two types may share a prefix, as VorlaClientState and VorlaClientFlags do, as long as their
// nicks differ.
std::vector<BuiltinType> builtin_table() {
  return {
      {"VorlaAnimatorStatus",
       &GTK_TYPE_VORLA_ANIMATOR_STATUS,
       Kind::kEnum,
       "VORLA_ANIMATOR_STATUS_",
       {{0, "stopped"}, {1, "running"}}},
      {"VorlaAnimatorLoopType",
       &GTK_TYPE_VORLA_ANIMATOR_LOOP_TYPE,
       Kind::kEnum,
       "VORLA_ANIMATOR_LOOP_",
       {{0, "none"}, {1, "restart"}, {2, "ping-pong"}}},
      {"VorlaUIInfoType",
       &GTK_TYPE_VORLA_UI_INFO_TYPE,
       Kind::kEnum,
       "VORLA_APP_UI_",
       {{0, "endofinfo"},
        {1, "item"},
        {2, "toggleitem"},
        {3, "radioitems"},
        {4, "subtree"},
        {5, "separator"},
        {6, "help"},
        {7, "builder-data"},
        {8, "item-configurable"},
        {9, "subtree-stock"}}},
      {"VorlaUIInfoConfigurableTypes",
       &GTK_TYPE_VORLA_UI_INFO_CONFIGURABLE_TYPES,
       Kind::kEnum,
       "VORLA_APP_CONFIGURABLE_ITEM_",
       {{0, "new"},         {1, "open"},        {2, "save"},          {3, "save-as"},
        {4, "revert"},      {5, "print"},       {6, "print-setup"},   {7, "close"},
        {8, "exit"},        {9, "cut"},         {10, "copy"},         {11, "paste"},
        {12, "clear"},      {13, "undo"},       {14, "redo"},         {15, "find"},
        {16, "find-again"}, {17, "replace"},    {18, "properties"},   {19, "preferences"},
        {20, "about"},      {21, "select-all"}, {22, "new-window"},   {23, "close-window"},
        {24, "new-game"},   {25, "pause-game"}, {26, "restart-game"}, {27, "undo-move"},
        {28, "redo-move"},  {29, "hint"},       {30, "scores"},       {31, "end-game"}}},
      {"VorlaUIPixmapType",
       &GTK_TYPE_VORLA_UI_PIXMAP_TYPE,
       Kind::kEnum,
       "VORLA_APP_PIXMAP_",
       {{0, "none"}, {1, "stock"}, {2, "data"}, {3, "filename"}}},
      {"VorlaCalculatorMode",
       &GTK_TYPE_VORLA_CALCULATOR_MODE,
       Kind::kEnum,
       "VORLA_CALCULATOR_",
       {{0, "deg"}, {1, "rad"}, {2, "grad"}}},
      {"VorlaInteractStyle",
       &GTK_TYPE_VORLA_INTERACT_STYLE,
       Kind::kEnum,
       "VORLA_INTERACT_",
       {{0, "none"}, {1, "errors"}, {2, "any"}}},
      {"VorlaDialogType",
       &GTK_TYPE_VORLA_DIALOG_TYPE,
       Kind::kEnum,
       "VORLA_DIALOG_",
       {{0, "error"}, {1, "normal"}}},
      {"VorlaSaveStyle",
       &GTK_TYPE_VORLA_SAVE_STYLE,
       Kind::kEnum,
       "VORLA_SAVE_",
       {{0, "global"}, {1, "local"}, {2, "both"}}},
      {"VorlaRestartStyle",
       &GTK_TYPE_VORLA_RESTART_STYLE,
       Kind::kEnum,
       "VORLA_RESTART_",
       {{0, "if-running"}, {1, "anyway"}, {2, "immediately"}, {3, "never"}}},
      {"VorlaClientState",
       &GTK_TYPE_VORLA_CLIENT_STATE,
       Kind::kEnum,
       "VORLA_CLIENT_",
       {{0, "idle"},
        {1, "saving-phase-1"},
        {2, "waiting-for-phase-2"},
        {3, "saving-phase-2"},
        {4, "frozen"},
        {5, "disconnected"},
        {6, "registering"}}},
      {"VorlaClientFlags",
       &GTK_TYPE_VORLA_CLIENT_FLAGS,
       Kind::kFlags,
       "VORLA_CLIENT_",
       {{0x1, "is-connected"}, {0x2, "restarted"}, {0x4, "restored"}}},
      {"VorlaDateEditFlags",
       &GTK_TYPE_VORLA_DATE_EDIT_FLAGS,
       Kind::kFlags,
       "VORLA_DATE_EDIT_",
       {{0x1, "show-time"}, {0x2, "24-hr"}, {0x4, "week-starts-on-monday"}}},
      {"VorlaDockPlacement",
       &GTK_TYPE_VORLA_DOCK_PLACEMENT,
       Kind::kEnum,
       "VORLA_DOCK_",
       {{0, "top"}, {1, "right"}, {2, "bottom"}, {3, "left"}, {4, "floating"}}},
      {"VorlaDockItemBehavior",
       &GTK_TYPE_VORLA_DOCK_ITEM_BEHAVIOR,
       Kind::kFlags,
       "VORLA_DOCK_ITEM_BEH_",
       {{0x0, "normal"},
        {0x1, "exclusive"},
        {0x2, "never-floating"},
        {0x4, "never-vertical"},
        {0x8, "never-horizontal"},
        {0x10, "locked"}}},
      {"VorlaFontPickerMode",
       &GTK_TYPE_VORLA_FONT_PICKER_MODE,
       Kind::kEnum,
       "VORLA_FONT_PICKER_MODE_",
       {{0, "pixmap"}, {1, "font-info"}, {2, "user-widget"}, {3, "unknown"}}},
      {"VorlaIconListMode",
       &GTK_TYPE_VORLA_ICON_LIST_MODE,
       Kind::kEnum,
       "VORLA_ICON_LIST_",
       {{0, "icons"}, {1, "text-below"}, {2, "text-right"}}},
      {"VorlaMDIMode",
       &GTK_TYPE_VORLA_MDI_MODE,
       Kind::kEnum,
       "VORLA_MDI_",
       {{0, "notebook"}, {1, "toplevel"}, {2, "modal"}, {42, "default-mode"}}},
      {"VorlaPropertyAction",
       &GTK_TYPE_VORLA_PROPERTY_ACTION,
       Kind::kEnum,
       "VORLA_PROPERTY_ACTION_",
       {{1, "apply"},
        {2, "update"},
        {3, "load"},
        {4, "save"},
        {5, "load-temp"},
        {6, "save-temp"},
        {7, "discard-temp"},
        {8, "changed"}}},
      {"VorlaStockPixmapType",
       &GTK_TYPE_VORLA_STOCK_PIXMAP_TYPE,
       Kind::kEnum,
       "VORLA_STOCK_PIXMAP_TYPE_",
       {{0, "none"},
        {1, "data"},
        {2, "file"},
        {3, "path"},
        {4, "widget"},
        {5, "imlib"},
        {6, "imlib-scaled"},
        {7, "gpixmap"}}},
      {"VorlaPreferencesType",
       &GTK_TYPE_VORLA_PREFERENCES_TYPE,
       Kind::kEnum,
       "VORLA_PREFERENCES_",
       {{0, "never"}, {1, "user"}, {2, "always"}}},
      {"VorlaWinLayer",
       &GTK_TYPE_VORLA_WIN_LAYER,
       Kind::kEnum,
       "WIN_LAYER_",
       {{0, "desktop"},
        {2, "below"},
        {4, "normal"},
        {6, "ontop"},
        {8, "dock"},
        {10, "above-dock"}}},
      {"VorlaWinState",
       &GTK_TYPE_VORLA_WIN_STATE,
       Kind::kFlags,
       "WIN_STATE_",
       {{0x1, "sticky"},
        {0x2, "minimized"},
        {0x4, "maximized-vert"},
        {0x8, "maximized-horiz"},
        {0x10, "hidden"},
        {0x20, "shaded"},
        {0x40, "hid-workspace"},
        {0x80, "hid-transient"},
        {0x100, "fixed-position"},
        {0x200, "arrange-ignore"}}},
      {"VorlaWinHints",
       &GTK_TYPE_VORLA_WIN_HINTS,
       Kind::kFlags,
       "WIN_HINTS_",
       {{0x1, "skip-focus"},
        {0x2, "skip-winlist"},
        {0x4, "skip-taskbar"},
        {0x8, "group-transient"},
        {0x10, "focus-on-click"},
        {0x20, "do-not-cover"}}},
      {"VorlaWinAppState", &GTK_TYPE_VORLA_WIN_APP_STATE, Kind::kEnum, "WIN_APP_STATE_",
       win_app_state_values()},
      {"GtkClockType",
       &GTK_TYPE_CLOCK_TYPE,
       Kind::kEnum,
       "GTK_CLOCK_",
       {{0, "increasing"}, {1, "decreasing"}, {2, "realtime"}}},
      {"GdkImlibImage", &GTK_TYPE_GDK_IMLIB_IMAGE, Kind::kBoxed, nullptr, {}},
      {"VorlaCanvasPoints", &GTK_TYPE_VORLA_CANVAS_POINTS, Kind::kBoxed, nullptr, {}},
  };
}

// "ping-pong" with "VORLA_ANIMATOR_LOOP_" gives "VORLA_ANIMATOR_LOOP_PING_PONG".
// The result is kept for the life of the process.
const char *full_name(const char *prefix, const char *nick) {
  std::string name = prefix;
  // Characters other than lower-case letters and "-" pass unchanged, so "24-hr" under
  // "VORLA_DATE_EDIT_" gives "VORLA_DATE_EDIT_24_HR". The ASCII function keeps the result the same
  // in every locale.
  for (const char *c = nick; *c; ++c) name += *c == '-' ? '_' : g_ascii_toupper(*c);
  return g_strdup(name.c_str());
}

// An image record belongs to whoever made it: an item or widget given one
// only points at it, so copying a value of this type shares the record.
gpointer image_copy(gpointer image) { return image; }
// Does nothing because image_copy made nothing: releasing the record here would pull it away from
// its owner and from other values that share it.
void image_free(gpointer) {}

// A point array is shared by reference; its users copy the coordinates.
gpointer points_copy(gpointer points) {
  return vorla_canvas_points_ref(static_cast<VorlaCanvasPoints *>(points));
}
// The counterpart of points_copy: GLib passes each copied value here when it is done with it, so
// the two must stay balanced.
void points_free(gpointer points) {
  vorla_canvas_points_free(static_cast<VorlaCanvasPoints *>(points));
}

// Returns the new type id, or 0 when GLib refuses the registration, for instance because the name
// is already taken.
GtkType register_one(const BuiltinType &t) {
  switch (t.kind) {
    case Kind::kEnum: {
      // The extra element stays zeroed, and its null name is how GLib finds the end of the array.
      // GLib keeps the array itself rather than a copy, so it must not be freed or put on the
      // stack.
      auto *values = g_new0(GEnumValue, t.values.size() + 1);
      for (size_t i = 0; i < t.values.size(); ++i) {
        values[i].value = static_cast<gint>(t.values[i].value);
        values[i].value_name = full_name(t.prefix, t.values[i].nick);
        values[i].value_nick = t.values[i].nick;
      }
      return g_enum_register_static(t.type_name, values);
    }
    case Kind::kFlags: {
      // Same layout and lifetime as the enumeration array, but GFlagsValue is a separate record
      // with an unsigned value, so the mask needs no cast.
      auto *values = g_new0(GFlagsValue, t.values.size() + 1);
      for (size_t i = 0; i < t.values.size(); ++i) {
        values[i].value = t.values[i].value;
        values[i].value_name = full_name(t.prefix, t.values[i].nick);
        values[i].value_nick = t.values[i].nick;
      }
      return g_flags_register_static(t.type_name, values);
    }
    case Kind::kBoxed:
      // Compares addresses, not ids, as the globals still hold 0 at this point. Every other boxed
      // row falls through to the point array functions, so a new boxed type needs a branch of its
      // own here.
      if (t.type_id == &GTK_TYPE_GDK_IMLIB_IMAGE)
        return g_boxed_type_register_static(t.type_name, image_copy, image_free);
      return g_boxed_type_register_static(t.type_name, points_copy, points_free);
  }
  // Reached only if kind holds none of the three enumerators; 0 is the invalid type id, which the
  // caller checks for.
  return 0;
}

}  // namespace

void vorla_type_init(void) try {
  // The type system refuses a second registration of a name, so a second
  // call keeps the ids of the first.
  static bool registered = false;
  if (registered) return;
  // Set before the work starts, so a run cut short by an exception is not repeated either: the
  // names it had already registered would be refused.
  registered = true;

  // Has to come before the first registration, because older GLib versions set up the type system
  // only on this call.
  g_type_init();
  std::vector<BuiltinType> table = builtin_table();
  for (size_t i = 0; i < table.size(); ++i) {
    const BuiltinType *builtin_info = table.data();
    vorla_assert(builtin_info[i].type_name != NULL);
    GtkType type_id = register_one(builtin_info[i]);
    // The id is checked while still in a local, ahead of the store into the global.
    vorla_assert(type_id != GTK_TYPE_INVALID);
    *builtin_info[i].type_id = type_id;
  }
} catch (...) {
  // Takes exceptions from the whole body, such as std::bad_alloc while the table or a name is
  // built. Ids stored before the throw stay valid, and the remaining globals are still 0.
  vorla::caught(__func__);
}
