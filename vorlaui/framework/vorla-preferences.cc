// The preferences: the process-wide record, its load and save through the
// configuration store, and its getters and setters.

#include "vorla-preferences.h"

#include <string>

#include "vorla-check.h"
#include "vorla-config.h"
#include "vorla-guard.h"

namespace {

// Holds the UI settings in one shared record and moves them to and from the configuration store by
// walking tables of keys. Each table row pairs a key with accessors for one field, and load and
// save walk the same tables under the same prefixes, so a new row serves both. The getters and
// setters touch only this record; a change reaches the store when vorla_preferences_save runs. The
// initializer is positional, so its values must stay in the order of the struct's fields.
VorlaPreferences prefs = {
    GTK_BUTTONBOX_END,
    1,
    1,
    1,
    1,  // property box OK, Apply, Close, Help
    0,
    0,
    1,  // status bar not dialog, interactive, meter on right
    1,
    1,  // menu bar detachable, relieved
    1,
    0,
    1,  // toolbar detachable, relieved, relieved buttons
    1,
    1,  // toolbar lines, labels
    1,  // dialog centred
    1,
    1,                 // menus have tear-off, icons
    1,                 // disable image cache
    GTK_WINDOW_POPUP,  // value 1, "Dialog"
    GTK_WIN_POS_NONE,
    VORLA_MDI_MODAL,
    GTK_POS_LEFT,
};

// Bit-fields have no address, so each boolean key reaches its field
// through a pair of accessors.
struct BoolKey {
  // Load passes this text whole, default included; save cuts it at the '=' first.
  const char *key;  // with its default
  bool saved;       // the property box's four keys are read but never written
  gboolean (*get)(const VorlaPreferences *);
  void (*set)(VorlaPreferences *, gboolean);
};

// Expands to the last two members of a BoolKey row, get and set. The lambdas capture nothing,
// which is what lets them convert to plain function pointers.
#define VORLA_BOOL_FIELD(field)                                   \
  [](const VorlaPreferences *p) -> gboolean { return p->field; }, \
      [](VorlaPreferences *p, gboolean v) { p->field = v ? 1 : 0; }

// Of the four property box rows only Apply also has a getter and setter below; the property box
// reads that one while it builds its buttons.
const BoolKey dialog_bools[] = {
    {"Dialog_is_Centered=true", true, VORLA_BOOL_FIELD(dialog_centered)},
    {"PropertyBoxButtonOK=true", false, VORLA_BOOL_FIELD(property_box_button_ok)},
    {"PropertyBoxButtonApply=true", false, VORLA_BOOL_FIELD(property_box_button_apply)},
    {"PropertyBoxButtonClose=true", false, VORLA_BOOL_FIELD(property_box_button_close)},
    {"PropertyBoxButtonHelp=true", false, VORLA_BOOL_FIELD(property_box_button_help)},
};
const BoolKey statusbar_bools[] = {
    {"StatusBar_not_Dialog=false", true, VORLA_BOOL_FIELD(statusbar_not_dialog)},
    {"StatusBar_is_Interactive=false", true, VORLA_BOOL_FIELD(statusbar_is_interactive)},
    {"StatusBar_Meter_on_Right=true", true, VORLA_BOOL_FIELD(statusbar_meter_on_right)},
};
const BoolKey app_bools[] = {
    {"Menubar_detachable=true", true, VORLA_BOOL_FIELD(menubar_detachable)},
    {"Menubar_relieved=true", true, VORLA_BOOL_FIELD(menubar_relief)},
    {"Toolbar_detachable=true", true, VORLA_BOOL_FIELD(toolbar_detachable)},
    {"Toolbar_relieved=true", true, VORLA_BOOL_FIELD(toolbar_relief)},
    {"Toolbar_relieved_buttons=false", true, VORLA_BOOL_FIELD(toolbar_relief_btn)},
    {"Toolbar_lines=true", true, VORLA_BOOL_FIELD(toolbar_lines)},
    {"Toolbar_labels=true", true, VORLA_BOOL_FIELD(toolbar_labels)},
    {"Menus_have_tearoff=true", true, VORLA_BOOL_FIELD(menus_have_tearoff)},
    {"Menus_have_icons=true", true, VORLA_BOOL_FIELD(menus_have_icons)},
};
const BoolKey cache_bools[] = {
    {"Disable_Imlib_cache=true", true, VORLA_BOOL_FIELD(disable_imlib_cache)},
};

#undef VORLA_BOOL_FIELD

// An enumerated field stored as one of its words, by value.
struct WordKey {
  // Unlike a BoolKey's, this key carries no default, so an absent value is handled in load_words.
  const char *key;
  // A word's index is the number stored in the field, so the order must follow the enum's values;
  // reordering the words would change what stored settings mean.
  const char *const *words;
  // Counted by hand in each row, and it bounds both the search on load and the lookup on save, so
  // it has to change together with the word array.
  int n_words;
  const char *warning;
  int (*get)(const VorlaPreferences *);
  void (*set)(VorlaPreferences *, int);
};

// The cast back to the enum does no checking; load_words passes only indexes below n_words.
#define VORLA_ENUM_FIELD(field, type)                                          \
  [](const VorlaPreferences *p) -> int { return static_cast<int>(p->field); }, \
      [](VorlaPreferences *p, int v) { p->field = static_cast<type>(v); }

const char *const button_layout_words[] = {"Default", "Spread", "Edge", "Start", "End"};
// GTK_WINDOW_POPUP has the value 1, so it is stored as "Dialog".
const char *const dialog_type_words[] = {"Toplevel", "Dialog"};
const char *const dialog_position_words[] = {"None", "Center", "Mouse"};
const char *const mdi_mode_words[] = {"Notebook", "Toplevel", "Modal"};
const char *const mdi_tab_pos_words[] = {"Left", "Right", "Top", "Bottom"};

const WordKey dialog_words[] = {
    {"DialogButtonsStyle", button_layout_words, 5,
     "Didn't recognize buttonbox style in libvorlaui config",
     VORLA_ENUM_FIELD(button_layout, GtkButtonBoxStyle)},
    {"DialogType", dialog_type_words, 2, "Didn't recognize dialog type in libvorlaui config",
     VORLA_ENUM_FIELD(dialog_type, GtkWindowType)},
    {"DialogPosition", dialog_position_words, 3,
     "Didn't recognize dialog position in libvorlaui config",
     VORLA_ENUM_FIELD(dialog_position, GtkWindowPosition)},
};
const WordKey mdi_words[] = {
    {"MDI_mode", mdi_mode_words, 3, "Didn't recognize MDI mode in libvorlaui config",
     VORLA_ENUM_FIELD(mdi_mode, VorlaMDIMode)},
    {"MDI_tab_pos", mdi_tab_pos_words, 4,
     "Didn't recognize MDI notebook tab position in libvorlaui config",
     VORLA_ENUM_FIELD(mdi_tab_pos, GtkPositionType)},
};

#undef VORLA_ENUM_FIELD

// The prefixes end in a slash because the rows hold bare keys. Load and save must use the same
// prefix for a group, or a saved value would not be found again.
const char kDialogs[] = "/Vorla/UI_Dialogs/";
const char kStatusBar[] = "/Vorla/UI_StatusBar/";
const char kApp[] = "/Vorla/UI_VorlaApp/";
const char kCache[] = "/Vorla/Cache/";
const char kMDI[] = "/Vorla/UI_MDI/";

// N is deduced from the array, so a row added to a table is picked up without a count to update.
template <size_t N>
void load_bools(VorlaPreferences *p, const BoolKey (&keys)[N]) {
  // Every row overwrites its field with what the store returns, including the rows that are never
  // saved.
  for (const BoolKey &k : keys) k.set(p, vorla_config_get_bool(k.key));
}

template <size_t N>
void load_words(VorlaPreferences *p, const WordKey (&keys)[N]) {
  for (const WordKey &k : keys) {
    char *s = vorla_config_get_string(k.key);
    // With no string to read, the field keeps the value it had before the load.
    if (!s) continue;
    // The search ignores ASCII case: "mouse" under DialogPosition passes "None" and "Center" and
    // stops at 2, which is GTK_WIN_POS_MOUSE. An unknown word leaves i equal to n_words, so the
    // field is left alone and a warning is logged.
    int i = 0;
    while (i < k.n_words && g_ascii_strcasecmp(s, k.words[i]) != 0) ++i;
    if (i < k.n_words)
      k.set(p, i);
    else
      g_warning("%s", k.warning);
    // The string belongs to this loop, so it is freed whether or not a word matched.
    g_free(s);
  }
}

template <size_t N>
void save_bools(const VorlaPreferences *p, const BoolKey (&keys)[N]) {
  for (const BoolKey &k : keys) {
    // A property box flag changed through its setter therefore lasts only as long as the process.
    if (!k.saved) continue;
    std::string key(k.key);
    // "Dialog_is_Centered=true" becomes "Dialog_is_Centered". Each saved key needs its '=':
    // without one, find returns npos and erase throws.
    key.erase(key.find('='));
    vorla_config_set_bool(key.c_str(), k.get(p));
  }
}

// A value outside the word list (only the button layout's setter checks
// its argument) is not written, so the stored word stays readable.
template <size_t N>
void save_words(const VorlaPreferences *p, const WordKey (&keys)[N]) {
  for (const WordKey &k : keys) {
    int v = k.get(p);
    // The test also keeps the index inside the word array, since v may come from a setter that
    // accepts any value.
    if (v >= 0 && v < k.n_words) vorla_config_set_string(k.key, k.words[v]);
  }
}

}  // namespace

// The caller's record should already hold sensible values, because a word that is absent or
// unknown leaves its field untouched. Each group's prefix is popped before the next is pushed, so
// that one group's keys are not looked up under another's.
void vorla_preferences_load_custom(VorlaPreferences *settings) {
  vorla_return_if_fail(settings != NULL);
  vorla_config_push_prefix(kDialogs);
  load_words(settings, dialog_words);
  load_bools(settings, dialog_bools);
  vorla_config_pop_prefix();

  vorla_config_push_prefix(kStatusBar);
  load_bools(settings, statusbar_bools);
  vorla_config_pop_prefix();

  vorla_config_push_prefix(kApp);
  load_bools(settings, app_bools);
  vorla_config_pop_prefix();

  vorla_config_push_prefix(kCache);
  load_bools(settings, cache_bools);
  vorla_config_pop_prefix();

  vorla_config_push_prefix(kMDI);
  load_words(settings, mdi_words);
  vorla_config_pop_prefix();
}

// The try covers the whole body because save_bools builds std::string keys, which can throw; the
// exception is handed to vorla::caught instead of reaching the caller.
void vorla_preferences_save_custom(VorlaPreferences *settings) try {
  vorla_return_if_fail(settings != NULL);
  vorla_config_push_prefix(kDialogs);
  save_words(settings, dialog_words);
  save_bools(settings, dialog_bools);
  vorla_config_pop_prefix();

  vorla_config_push_prefix(kStatusBar);
  save_bools(settings, statusbar_bools);
  vorla_config_pop_prefix();

  vorla_config_push_prefix(kApp);
  save_bools(settings, app_bools);
  vorla_config_pop_prefix();

  vorla_config_push_prefix(kCache);
  save_bools(settings, cache_bools);
  vorla_config_pop_prefix();

  vorla_config_push_prefix(kMDI);
  save_words(settings, mdi_words);
  vorla_config_pop_prefix();

  // Comes after the last group, so one save asks for one sync.
  vorla_config_sync();
} catch (...) {
  vorla::caught(__func__);
}

// Loading again replaces boolean changes that were set but not saved, while an enumerated field
// changes only if a known word is found.
void vorla_preferences_load(void) { vorla_preferences_load_custom(&prefs); }
void vorla_preferences_save(void) { vorla_preferences_save_custom(&prefs); }

GtkButtonBoxStyle vorla_preferences_get_button_layout(void) { return prefs.button_layout; }

void vorla_preferences_set_button_layout(GtkButtonBoxStyle style) {
  // GTK_BUTTONBOX_END is 4, the index of the last word in button_layout_words, so a larger style,
  // which could not be saved, is refused and the old one stays.
  vorla_return_if_fail((style <= GTK_BUTTONBOX_END));
  prefs.button_layout = style;
}

// Boolean setters keep the lowest bit of their argument, as a one-bit field
// does; the icon and cache setters store TRUE for any non-zero value.
#define VORLA_PREF_BOOL(getter, setter, field)                          \
  gboolean vorla_preferences_get_##getter(void) { return prefs.field; } \
  void vorla_preferences_set_##setter(gboolean b) { prefs.field = b & 1; }

// The accessor names drop the "not", but the value is not inverted: TRUE here means
// statusbar_not_dialog is set.
VORLA_PREF_BOOL(statusbar_dialog, statusbar_dialog, statusbar_not_dialog)
VORLA_PREF_BOOL(statusbar_interactive, statusbar_interactive, statusbar_is_interactive)
VORLA_PREF_BOOL(statusbar_meter_on_right, statusbar_meter_on_right, statusbar_meter_on_right)
VORLA_PREF_BOOL(menubar_detachable, menubar_detachable, menubar_detachable)
VORLA_PREF_BOOL(menubar_relief, menubar_relief, menubar_relief)
VORLA_PREF_BOOL(toolbar_detachable, toolbar_detachable, toolbar_detachable)
VORLA_PREF_BOOL(toolbar_relief, toolbar_relief, toolbar_relief)
VORLA_PREF_BOOL(toolbar_relief_btn, toolbar_relief_btn, toolbar_relief_btn)
VORLA_PREF_BOOL(toolbar_lines, toolbar_lines, toolbar_lines)
VORLA_PREF_BOOL(toolbar_labels, toolbar_labels, toolbar_labels)
VORLA_PREF_BOOL(dialog_centered, dialog_centered, dialog_centered)
VORLA_PREF_BOOL(property_box_apply, property_box_button_apply, property_box_button_apply)
VORLA_PREF_BOOL(menus_have_tearoff, menus_have_tearoff, menus_have_tearoff)

#undef VORLA_PREF_BOOL

gboolean vorla_preferences_get_menus_have_icons(void) { return prefs.menus_have_icons; }
// An argument of 2 stores 1 here, where the macro's setters would store 0.
void vorla_preferences_set_menus_have_icons(gboolean b) { prefs.menus_have_icons = b ? 1 : 0; }
gboolean vorla_preferences_get_disable_imlib_cache(void) { return prefs.disable_imlib_cache; }
void vorla_preferences_set_disable_imlib_cache(gboolean b) {
  prefs.disable_imlib_cache = b ? 1 : 0;
}

GtkWindowType vorla_preferences_get_dialog_type(void) { return prefs.dialog_type; }
void vorla_preferences_set_dialog_type(GtkWindowType t) { prefs.dialog_type = t; }
GtkWindowPosition vorla_preferences_get_dialog_position(void) { return prefs.dialog_position; }
// Any position is accepted, but only the first three have words. GTK_WIN_POS_CENTER_ALWAYS, value
// 3, is returned by the getter, yet save skips it and the store keeps its earlier word for the
// next load.
void vorla_preferences_set_dialog_position(GtkWindowPosition p) { prefs.dialog_position = p; }
VorlaMDIMode vorla_preferences_get_mdi_mode(void) { return prefs.mdi_mode; }
void vorla_preferences_set_mdi_mode(VorlaMDIMode m) { prefs.mdi_mode = m; }
GtkPositionType vorla_preferences_get_mdi_tab_pos(void) { return prefs.mdi_tab_pos; }
void vorla_preferences_set_mdi_tab_pos(GtkPositionType p) { prefs.mdi_tab_pos = p; }
