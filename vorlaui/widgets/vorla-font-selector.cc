// The font selector: the font table of the X server's scalable fonts in
// the class record, and a dialog whose menus offer only the combinations
// the chosen family has.

#include "vorla-font-selector.h"

#include <X11/Xlib.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vorla-app-helper.h"
#include "vorla-destroy.h"
#include "vorla-core-font.h"
#include "vorla-guard.h"
#include "vorla-input-method.h"
#include "vorla-main-loop.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"
#include "widgets/font-selector-table.h"

namespace {

using vorla_fontsel::Choice;
using vorla_fontsel::kAttributes;

// The scalable fonts at 75 dots per inch.
constexpr char kScalablePattern[] = "-*-*-*-*-*-*-0-0-75-75-*-0-*-*";
// XListFonts returns at most this many names, so a server with more matching fonts gives a table
// built from part of them.
constexpr int kMaxFonts = 32767;
constexpr char kSelectorKey[] = "VorlaFontSelector";
// Object data under this key holds the widget that ended a modal selection. The result depends on
// whether it is the OK button.
constexpr char kQuitKey[] = "vorla_font_select_quit widget";
// Under this key the selector points to the Selection on the stack of
// vorla_font_select_with_default. It has to be removed before that function returns.
constexpr char kSelectionKey[] = "vorla-font-select-selection";
constexpr char kInitialSize[] = "50";
constexpr char kPreviewText[] = "AaBbCcDdEeFfGgHh";
constexpr int kListWidth = 125, kListHeight = 200;
constexpr int kSizeEntryWidth = 75;
constexpr int kBorderEntryWidth = 75, kBorderEntryHeight = 25;
const char *const kAttributeLabels[kAttributes] = {"Foundry", "Weight", "Slant", "Set width",
                                                   "Spacing"};
// The values double as positions in the unit menu: apply_default passes size_type straight to
// gtk_option_menu_set_history. Keep them in step with the order of unit_items.
enum SizeType { kPixels = 0, kPoints = 1 };

GtkDialogClass *parent_class = nullptr;

VorlaFontSelectorClass *class_of(VorlaFontSelector *fs) {
  return VORLA_FONT_SELECTOR_CLASS(GTK_OBJECT_GET_CLASS(fs));
}

// The class record's per-attribute fields, in attribute order.
gchar **names_of(VorlaFontSelectorClass *k, int a) {
  // The order here must match kAttributeLabels, count_of, offered_of and build_font_table. An
  // attribute is known everywhere by its position alone, so a swap in one of them would show or
  // load the wrong values.
  gchar **const names[kAttributes] = {k->foundry_names, k->weight_names, k->slant_names,
                                      k->set_width_names, k->spacing_names};
  return names[a];
}

gint count_of(VorlaFontSelectorClass *k, int a) {
  const gint counts[kAttributes] = {k->foundry_count, k->weight_count, k->slant_count,
                                    k->set_width_count, k->spacing_count};
  return counts[a];
}

gint *offered_of(VorlaFontFamily *f, int a) {
  // The flags run parallel to names_of(k, a): flag i tells whether the family has the value named
  // by entry i.
  gint *const flags[kAttributes] = {f->foundries, f->weights, f->slants, f->set_widths,
                                    f->spacings};
  return flags[a];
}

// --- The font table --------------------------------------------------------

GList *string_list(const std::vector<std::string> &names) {
  GList *list = nullptr;
  // The test compares before the decrement. With 3 names the body runs for i = 2 and then i = 1,
  // and the prepends leave them in the order 1, 2. With no names the test fails at once, so the
  // wrap of i does no harm.
  for (size_t i = names.size(); i-- > 1;)  // entry 0 is "*"
    list = g_list_prepend(list, g_strdup(names[i].c_str()));
  return list;
}

gchar **string_array(const std::vector<std::string> &names) {
  // The extra zeroed slot ends the array with a null pointer. Entry 0, "*", is kept here, unlike
  // in string_list, so an index into this array is also an index into the menus and flags.
  gchar **array = g_new0(gchar *, names.size() + 1);
  for (size_t i = 0; i < names.size(); ++i) array[i] = g_strdup(names[i].c_str());
  return array;
}

// Copies one family of the C++ table into a plain C record, since the table itself is a local of
// build_font_table and ends with it.
VorlaFontFamily *family_record(const vorla_fontsel::Family &f) {
  auto *rec = g_new0(VorlaFontFamily, 1);
  rec->family = g_strdup(f.name.c_str());
  gint **flags[kAttributes] = {&rec->foundries, &rec->weights, &rec->slants, &rec->set_widths,
                               &rec->spacings};
  for (int a = 0; a < kAttributes; ++a) {
    *flags[a] = g_new0(gint, f.offered[a].size());
    std::copy(f.offered[a].begin(), f.offered[a].end(), *flags[a]);
  }
  rec->combo_count = gint(f.combos.size());
  rec->combos = g_new0(gint *, f.combos.size());
  // Each combination is a row of kAttributes indices into the names arrays, one per attribute.
  // fit_attributes later searches these rows.
  for (size_t i = 0; i < f.combos.size(); ++i) {
    rec->combos[i] = g_new0(gint, kAttributes);
    std::copy(f.combos[i].begin(), f.combos[i].end(), rec->combos[i]);
  }
  // Walking backwards while prepending keeps the table's order without looking for the list's end
  // at each step.
  for (auto it = f.fontnames.rbegin(); it != f.fontnames.rend(); ++it)
    rec->fontnames = g_list_prepend(rec->fontnames, g_strdup(it->c_str()));
  return rec;
}

// Read once per process and kept until it ends.
void build_font_table(VorlaFontSelectorClass *k) {
  std::vector<std::string> names;
  int count = 0;
  // The list is null when no font matches. The count then stays 0 and an empty table is built,
  // which the rest of the code has to cope with.
  char **list = XListFonts(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), kScalablePattern,
                           kMaxFonts, &count);
  // The names are copied into strings here, so the server's list can be freed before the table is
  // built.
  for (int i = 0; i < count; ++i) names.push_back(list[i]);
  if (list) XFreeFontNames(list);
  vorla_fontsel::Table table = vorla_fontsel::build_table(names);

  k->family_count = gint(table.families.size());
  k->families = g_new0(VorlaFontFamily *, table.families.size() + 1);
  for (size_t i = 0; i < table.families.size(); ++i)
    k->families[i] = family_record(table.families[i]);
  // Addresses of the class fields, in attribute order, let one loop fill the list, the array and
  // the count of an attribute together.
  GList **lists[kAttributes] = {&k->foundry_list, &k->weight_list, &k->slant_list,
                                &k->set_width_list, &k->spacing_list};
  gchar ***arrays[kAttributes] = {&k->foundry_names, &k->weight_names, &k->slant_names,
                                  &k->set_width_names, &k->spacing_names};
  gint *counts[kAttributes] = {&k->foundry_count, &k->weight_count, &k->slant_count,
                               &k->set_width_count, &k->spacing_count};
  for (int a = 0; a < kAttributes; ++a) {
    *lists[a] = string_list(table.names[a]);
    *arrays[a] = string_array(table.names[a]);
    *counts[a] = gint(table.names[a].size());
  }
}

// --- Choosing and loading ----------------------------------------------------

VorlaFontFamily *chosen_family(VorlaFontSelector *fs) {
  VorlaFontSelectorClass *k = class_of(fs);
  // The initial font_index is 0 even when the server gave no scalable fonts. The range check turns
  // that case into a null family, which callers must expect.
  return fs->font_index >= 0 && fs->font_index < k->family_count ? k->families[fs->font_index]
                                                                 : nullptr;
}

std::string selected_name(VorlaFontSelector *fs) {
  VorlaFontFamily *family = chosen_family(fs);
  // The size entry is null while the dialog is still being built and again after its destroy. An
  // empty name is the sign for "nothing to load" in load_font and "nothing selected" in
  // vorla_font_selector_get_selected.
  if (!family || !fs->size_entry) return {};
  VorlaFontSelectorClass *k = class_of(fs);
  std::array<std::string, kAttributes> attributes;
  // Index 0 picks the "*" entry, so an attribute left alone becomes a wildcard in the composed
  // name.
  for (int a = 0; a < kAttributes; ++a) attributes[a] = names_of(k, a)[fs->attr_index[a]];
  // atof takes the leading number and ignores what follows: "12abc" counts as 12, and text without
  // a number as 0.
  double size = atof(gtk_entry_get_text(GTK_ENTRY(fs->size_entry)));
  return vorla_fontsel::compose_name(family->family, attributes, size, fs->size_type);
}

// Loads the font of the current choice, on the selector's display;
// FALSE, with nothing changed, when there is no name or it loads no font.
bool load_font(VorlaFontSelector *fs) {
  std::string name = selected_name(fs);
  if (name.empty()) return false;
  GdkFont *font = gdk_font_load_for_display(gtk_widget_get_display(GTK_WIDGET(fs)), name.c_str());
  if (!font) return false;
  // The old font is released only once the new one is held, so a failed load leaves fs->font and
  // the preview as they were.
  if (fs->font) gdk_font_unref(fs->font);
  fs->font = font;
  vorla::widget_use_core_font(fs->preview_entry, name.c_str());
  return true;
}

Choice current_choice(VorlaFontSelector *fs) {
  Choice c;
  std::copy(fs->attr_index, fs->attr_index + kAttributes, c.begin());
  return c;
}

void show_attribute(VorlaFontSelector *fs, int a) {
  // This moves the shown item without activating it, so attribute_activated does not run and no
  // second load starts.
  gtk_option_menu_set_history(GTK_OPTION_MENU(fs->attr_option_menus[a]), fs->attr_index[a]);
}

void set_sensitivities(VorlaFontSelector *fs, VorlaFontFamily *family) {
  VorlaFontSelectorClass *k = class_of(fs);
  // Without a family every value is selectable. Otherwise an item is greyed out when its flag in
  // the family record is 0. The items and the flags share the index i.
  for (int a = 0; a < kAttributes; ++a)
    for (int i = 0; i < count_of(k, a); ++i)
      gtk_widget_set_sensitive(fs->attr_items[a][i], !family || offered_of(family, a)[i]);
}

// The other attributes follow attribute a's new value; the option menus
// of those reset show "*".
void fit_others(VorlaFontSelector *fs, int a) {
  VorlaFontFamily *family = chosen_family(fs);
  if (!family) return;
  Choice c = current_choice(fs);
  // The result is a bit mask with bit n standing for attribute n. A mask of 4, for example, equals
  // 1u << 2, so the loop below redraws the menu of attribute 2, the slant.
  unsigned reset = vorla_fontsel::fit_attributes(family->combos, family->combo_count, a, c);
  std::copy(c.begin(), c.end(), fs->attr_index);
  for (int other = 0; other < kAttributes; ++other)
    if (other != a && (reset & (1u << other))) show_attribute(fs, other);
}

// What the new family does not offer goes back to "*" before its font is
// loaded: with a value it lacks, no font of the family would load and the
// family could not be chosen at all. A failed load puts everything back.
bool choose_family(VorlaFontSelector *fs, gint index) {
  gint previous = fs->font_index;
  // The copy is taken before any value is reset, for two uses: restoring the choice when the load
  // fails, and finding the menus to redraw when it succeeds.
  Choice before = current_choice(fs);
  fs->font_index = index;
  VorlaFontFamily *family = chosen_family(fs);
  // Index 0 is skipped because it is the wildcard. With weight index 3 and a 0 in the family's
  // weights[3], the weight becomes 0 and the name is composed with "*" in its place.
  if (family)
    for (int a = 0; a < kAttributes; ++a)
      if (fs->attr_index[a] != 0 && !offered_of(family, a)[fs->attr_index[a]])
        fs->attr_index[a] = 0;
  // The menus are not touched until the load has succeeded, so on failure it is enough to put the
  // fields back.
  if (!load_font(fs)) {
    fs->font_index = previous;
    std::copy(before.begin(), before.end(), fs->attr_index);
    return false;
  }
  for (int a = 0; a < kAttributes; ++a)
    if (fs->attr_index[a] != before[a]) show_attribute(fs, a);
  set_sensitivities(fs, family);
  return true;
}

bool choose_attribute(VorlaFontSelector *fs, int a, gint index) {
  gint previous = fs->attr_index[a];
  fs->attr_index[a] = index;
  // The fit has to come before the load, because load_font composes the name from the whole of
  // attr_index and not from the changed attribute alone.
  fit_others(fs, a);
  if (load_font(fs)) return true;
  fs->attr_index[a] = previous;
  return false;
}

bool choose_unit(VorlaFontSelector *fs, gint size_type) {
  gint previous = fs->size_type;
  // load_font reads the unit from the selector, so the new one must be stored before the attempt.
  // The old one returns when no font loads.
  fs->size_type = size_type;
  if (load_font(fs)) return true;
  fs->size_type = previous;
  return false;
}

// List and menu items carry their selector as object data, because the user data of their signal
// handlers already holds the item's index.
VorlaFontSelector *selector_of(GtkObject *widget) {
  return VORLA_FONT_SELECTOR(gtk_object_get_data(widget, kSelectorKey));
}

void family_selected(GtkWidget *item, gpointer index) try {
  // An item that is not in the selected state by the time the handler runs leaves the current
  // family alone.
  if (GTK_WIDGET_STATE(item) != GTK_STATE_SELECTED) return;
  choose_family(selector_of(GTK_OBJECT(item)), GPOINTER_TO_INT(index));
} catch (...) {
  vorla::caught(__func__);
}

constexpr char kAttributeKey[] = "vorla-font-selector-attribute";

void attribute_activated(GtkWidget *item, gpointer index) try {
  // Two numbers identify the choice: the attribute, kept on the item itself, and the value's
  // index, passed as the handler's user data.
  int a = GPOINTER_TO_INT(gtk_object_get_data(GTK_OBJECT(item), kAttributeKey));
  choose_attribute(selector_of(GTK_OBJECT(item)), a, GPOINTER_TO_INT(index));
} catch (...) {
  vorla::caught(__func__);
}

void pixels_chosen(GtkWidget *, VorlaFontSelector *fs) try {
  choose_unit(fs, kPixels);
} catch (...) {
  vorla::caught(__func__);
}
void points_chosen(GtkWidget *, VorlaFontSelector *fs) try {
  choose_unit(fs, kPoints);
} catch (...) {
  vorla::caught(__func__);
}

// Only the labels are shown; the built items are written back here, so
// they name the items of the last selector built.
VorlaUIInfo unit_items[] = {
    {VORLA_APP_UI_ITEM, "Pixels", "Use pixels as the unit of measurement",
     reinterpret_cast<gpointer>(pixels_chosen), nullptr, nullptr, VORLA_APP_PIXMAP_NONE, nullptr, 0,
     GdkModifierType(0), nullptr},
    {VORLA_APP_UI_ITEM, "Points", "Use points as the unit of measurement",
     reinterpret_cast<gpointer>(points_chosen), nullptr, nullptr, VORLA_APP_PIXMAP_NONE, nullptr, 0,
     GdkModifierType(0), nullptr},
    {VORLA_APP_UI_ENDOFINFO, nullptr, nullptr, nullptr, nullptr, nullptr, VORLA_APP_PIXMAP_NONE,
     nullptr, 0, GdkModifierType(0), nullptr},
};

gboolean size_key_pressed(GtkWidget *entry, GdkEventKey *event, VorlaFontSelector *fs) try {
  // Return that ends an input method's sequence is the entry's.
  if (event->keyval != GDK_Return || vorla::entry_composing(entry)) return FALSE;
  // Stopping the emission keeps Return from the entry's own key handling, since here it means
  // "load this size".
  g_signal_stop_emission_by_name(entry, "key_press_event");
  std::string size = vorla_fontsel::typed_integer(gtk_entry_get_text(GTK_ENTRY(entry)));
  // The text is rewritten only when no font loaded. A size that loads stays exactly as the user
  // typed it.
  if (!load_font(fs)) gtk_entry_set_text(GTK_ENTRY(entry), size.c_str());
  return TRUE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

void hide_dialog(GtkWidget *, VorlaFontSelector *fs) {
  // OK, Cancel and the window's close all end up here. The selector is hidden, not destroyed, so
  // its choice can still be read afterwards.
  if (GTK_WIDGET_VISIBLE(fs)) gtk_widget_hide(GTK_WIDGET(fs));
}

gboolean dialog_deleted(GtkWidget *, GdkEvent *, VorlaFontSelector *fs) {
  hide_dialog(nullptr, fs);
  // FALSE lets the emission go on. For a selector used on its own, GTK then destroys the window.
  // In a modal selection, end_selection is connected later to the same signal and returns TRUE,
  // which keeps the window until the result has been read.
  return FALSE;
}

// --- Building ----------------------------------------------------------------

// The names in the table are the server's, in Latin-1 as X font names
// are, and stay so for composing the font name; GTK 2 shows only UTF-8,
// so the list and the menus get them converted.

GtkWidget *left_label(const char *text) {
  GtkWidget *label = gtk_label_new(text);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
  return label;
}

void attach_row(GtkTable *table, int row, const char *label, GtkWidget *widget) {
  gtk_table_attach(table, left_label(label), 0, 1, row, row + 1,
                   GtkAttachOptions(GTK_FILL | GTK_SHRINK), GTK_SHRINK, 0, 1);
  // The zero scales keep the widget at its requested size, at the left of its cell, however wide
  // the column grows.
  GtkWidget *alignment = gtk_alignment_new(0.0, 0.5, 0.0, 0.0);
  gtk_container_add(GTK_CONTAINER(alignment), widget);
  gtk_table_attach(table, alignment, 1, 2, row, row + 1,
                   GtkAttachOptions(GTK_EXPAND | GTK_SHRINK | GTK_FILL), GtkAttachOptions(0), 1, 1);
}

GtkWidget *attribute_menu(VorlaFontSelector *fs, int a) {
  VorlaFontSelectorClass *k = class_of(fs);
  fs->attr_menus[a] = gtk_menu_new();
  // The selector owns this array and frees it in its destroy. The items in it belong to the menu.
  // set_sensitivities goes through these arrays, so it must not run before the menus are built.
  fs->attr_items[a] = g_new0(GtkWidget *, count_of(k, a));
  for (int i = 0; i < count_of(k, a); ++i) {
    GtkWidget *item = gtk_menu_item_new_with_label(vorla::utf8_text(names_of(k, a)[i]).c_str());
    gtk_object_set_data(GTK_OBJECT(item), kSelectorKey, fs);
    gtk_object_set_data(GTK_OBJECT(item), kAttributeKey, GINT_TO_POINTER(a));
    gtk_signal_connect(GTK_OBJECT(item), "activate", GTK_SIGNAL_FUNC(attribute_activated),
                       GINT_TO_POINTER(i));
    gtk_menu_shell_append(GTK_MENU_SHELL(fs->attr_menus[a]), item);
    fs->attr_items[a][i] = item;
  }
  fs->attr_option_menus[a] = gtk_option_menu_new();
  gtk_option_menu_set_menu(GTK_OPTION_MENU(fs->attr_option_menus[a]), fs->attr_menus[a]);
  return fs->attr_option_menus[a];
}

GtkWidget *family_list(VorlaFontSelector *fs) {
  VorlaFontSelectorClass *k = class_of(fs);
  fs->font_list = gtk_list_new();
  // Browse mode keeps a single family selected, which matches the single font_index.
  gtk_list_set_selection_mode(GTK_LIST(fs->font_list), GTK_SELECTION_BROWSE);
  for (int i = 0; i < k->family_count; ++i) {
    GtkWidget *item =
        gtk_list_item_new_with_label(vorla::utf8_text(k->families[i]->family).c_str());
    gtk_object_set_data(GTK_OBJECT(item), kSelectorKey, fs);
    // The selector and the handler are attached before the item joins the list, so a selection
    // made while the list fills already finds both.
    gtk_signal_connect(GTK_OBJECT(item), "select", GTK_SIGNAL_FUNC(family_selected),
                       GINT_TO_POINTER(i));
    gtk_container_add(GTK_CONTAINER(fs->font_list), item);
  }
  GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_size_request(scrolled, kListWidth, kListHeight);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scrolled), fs->font_list);
  return scrolled;
}

GtkWidget *settings_box(VorlaFontSelector *fs) {
  GtkWidget *box = gtk_vbox_new(FALSE, 2);
  GtkWidget *size_row = gtk_hbox_new(FALSE, 2);
  fs->size_entry = gtk_entry_new();
  gtk_widget_set_size_request(fs->size_entry, kSizeEntryWidth, -1);
  gtk_entry_set_text(GTK_ENTRY(fs->size_entry), kInitialSize);
  gtk_signal_connect(GTK_OBJECT(fs->size_entry), "key_press_event",
                     GTK_SIGNAL_FUNC(size_key_pressed), fs);
  gtk_box_pack_start(GTK_BOX(size_row), fs->size_entry, TRUE, TRUE, 0);
  fs->unit_menu = gtk_menu_new();
  vorla_app_fill_menu_with_data(GTK_MENU_SHELL(fs->unit_menu), unit_items, nullptr, FALSE, 0, fs);
  GtkWidget *unit_option = gtk_option_menu_new();
  // Setting the menu also attaches it to the option menu. That is how apply_default gets back to
  // this widget, which is not stored in the selector.
  gtk_option_menu_set_menu(GTK_OPTION_MENU(unit_option), fs->unit_menu);
  gtk_box_pack_start(GTK_BOX(size_row), unit_option, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), size_row, FALSE, FALSE, 0);

  // One row more than there are attributes leaves the last one for the border entry.
  GtkTable *table = GTK_TABLE(gtk_table_new(kAttributes + 1, 2, FALSE));
  for (int a = 0; a < kAttributes; ++a)
    attach_row(table, a, kAttributeLabels[a], attribute_menu(fs, a));
  fs->border_entry = gtk_entry_new();
  gtk_widget_set_size_request(fs->border_entry, kBorderEntryWidth, kBorderEntryHeight);
  gtk_entry_set_text(GTK_ENTRY(fs->border_entry), "0");
  attach_row(table, kAttributes, "Border", fs->border_entry);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(table), TRUE, TRUE, 0);
  return box;
}

// A running modal selection. Each waits in a loop of its own, which only
// its own end quits: another selection run from inside it, or the
// application's own gtk_main_quit, ends no other wait.
struct Selection {
  // Null until the wait starts, so end_wait has nothing to quit when it is called earlier.
  GMainLoop *loop = nullptr;
  bool gone = false;  // the selector was destroyed while it ran
};

void end_wait(Selection *selection) {
  if (selection && selection->loop) g_main_loop_quit(selection->loop);
}

// The quit handler of the modal select functions.
gboolean end_selection(GtkWidget *widget, GdkEvent *, VorlaFontSelector *fs) {
  // The widget is the button clicked, or the selector itself when the window is closed. Only the
  // OK button yields a font, so closing counts as cancelling.
  gtk_object_set_data(GTK_OBJECT(fs), kQuitKey, widget);
  end_wait(static_cast<Selection *>(gtk_object_get_data(GTK_OBJECT(fs), kSelectionKey)));
  // TRUE stops GTK from destroying the window on "delete_event", since the waiting function still
  // needs it and destroys it itself.
  return TRUE;
}

// A selector destroyed while it runs ends its selection with nothing
// chosen.
void selector_gone(GtkWidget *, Selection *selection) {
  // The flag tells the waiting function, once its loop returns, that the dialog's parts are gone
  // and must not be used.
  selection->gone = true;
  end_wait(selection);
}

void end_selection_clicked(GtkWidget *widget, VorlaFontSelector *fs) {
  end_selection(widget, nullptr, fs);
}

// The default font's family, attributes and pixel size, each taken where
// the selector has it and its font loads.
void apply_default(VorlaFontSelector *fs, const gchar *name) {
  std::string xlfd = name;
  // Only a full X font name has fields to take apart. An alias such as "fixed" has no dashes and
  // leaves the selector at its initial choice.
  if (std::count(xlfd.begin(), xlfd.end(), '-') != vorla_fontsel::kXlfdDashes) return;
  VorlaFontSelectorClass *k = class_of(fs);
  std::string family = vorla_fontsel::field(xlfd, vorla_fontsel::kFamilyField);
  for (int i = 0; i < k->family_count; ++i)
    if (family == k->families[i]->family) {
      // The family is chosen before the attributes because fit_others works on the combinations of
      // the chosen family. Selecting the list item below can emit "select" and so choose the same
      // family once more.
      choose_family(fs, i);
      gtk_list_select_item(GTK_LIST(fs->font_list), i);
      // The list selects the family that takes the focus when the dialog
      // is shown: that is this one, not the first.
      gtk_container_set_focus_child(
          GTK_CONTAINER(fs->font_list),
          GTK_WIDGET(g_list_nth_data(GTK_LIST(fs->font_list)->children, guint(i))));
      break;
    }
  for (int a = 0; a < kAttributes; ++a) {
    std::string value = vorla_fontsel::field(xlfd, vorla_fontsel::kAttributeFields[a]);
    for (int i = 0; i < count_of(k, a); ++i)
      if (value == names_of(k, a)[i]) {
        choose_attribute(fs, a, i);
        // choose_attribute redraws other attributes' menus but not this one, since a user's click
        // has already moved it. Here no click did, so the menu is set to whatever index now holds,
        // the new one or the one put back.
        show_attribute(fs, a);
        break;
      }
  }
  std::string pixels = vorla_fontsel::raw_field(xlfd, vorla_fontsel::kPixelSizeField);
  // A missing or wildcard pixel size says nothing about the size wanted, so the unit and the entry
  // keep their values.
  if (pixels.empty() || pixels == "*") return;
  gint previous_type = fs->size_type;
  std::string previous_size =
      vorla_fontsel::typed_integer(gtk_entry_get_text(GTK_ENTRY(fs->size_entry)));
  // The field is in pixels, so the unit must change along with the number. For
  // "-adobe-times-medium-r-normal--14-..." the entry goes from the initial "50" to "14" and the
  // unit to pixels, and only then is the font tried.
  fs->size_type = kPixels;
  gtk_entry_set_text(GTK_ENTRY(fs->size_entry), pixels.c_str());
  if (!load_font(fs)) {
    fs->size_type = previous_type;
    gtk_entry_set_text(GTK_ENTRY(fs->size_entry), previous_size.c_str());
  }
  gtk_option_menu_set_history(GTK_OPTION_MENU(gtk_menu_get_attach_widget(GTK_MENU(fs->unit_menu))),
                              fs->size_type);
}

void vorla_font_selector_class_init(VorlaFontSelectorClass *klass);
void vorla_font_selector_init(VorlaFontSelector *fs);

}  // namespace

VORLA_DEFINE_TYPE(vorla_font_selector_get_type, VorlaFontSelector, VorlaFontSelectorClass,
                  GTK_TYPE_DIALOG, vorla_font_selector_class_init, vorla_font_selector_init)

namespace {

void vorla_font_selector_destroy(GtkObject *object);

void vorla_font_selector_class_init(VorlaFontSelectorClass *klass) try {
  parent_class = static_cast<GtkDialogClass *>(gtk_type_class(GTK_TYPE_DIALOG));
  GTK_OBJECT_CLASS(klass)->destroy = vorla_font_selector_destroy;
  // The class is initialised when the first selector is created. The default display must be open
  // by then, because the fonts are asked of it.
  build_font_table(klass);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_font_selector_init(VorlaFontSelector *fs) try {
  fs->font = nullptr;
  fs->font_index = 0;
  fs->size_type = kPixels;
  for (int a = 0; a < kAttributes; ++a) fs->attr_index[a] = 0;
  // family_list runs before settings_box. If a family is selected while the list fills, this null
  // makes selected_name return an empty name and load_font fail, so choose_family stops before it
  // reaches the attribute menus, which do not exist yet.
  fs->size_entry = nullptr;

  GtkWindow *window = GTK_WINDOW(fs);
  gtk_window_set_title(window, "Font Selector");
  gtk_window_set_policy(window, FALSE, TRUE, TRUE);
  gtk_window_set_position(window, GTK_WIN_POS_MOUSE);

  fs->main_vbox = gtk_vbox_new(FALSE, 2);
  gtk_container_set_border_width(GTK_CONTAINER(fs->main_vbox), 2);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(fs)->vbox), fs->main_vbox, TRUE, TRUE, 0);
  GtkWidget *row = gtk_hbox_new(FALSE, 1);
  gtk_box_pack_start(GTK_BOX(fs->main_vbox), row, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), family_list(fs), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), settings_box(fs), TRUE, TRUE, 2);

  fs->preview_frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(fs->preview_frame), GTK_SHADOW_NONE);
  fs->preview_entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(fs->preview_entry), kPreviewText);
  gtk_editable_set_position(GTK_EDITABLE(fs->preview_entry), 0);
  gtk_container_add(GTK_CONTAINER(fs->preview_frame), fs->preview_entry);
  gtk_box_pack_start(GTK_BOX(fs->main_vbox), fs->preview_frame, FALSE, FALSE, 2);
  gtk_widget_show_all(fs->main_vbox);

  GtkWidget *area = GTK_DIALOG(fs)->action_area;
  fs->ok_button = gtk_button_new_with_label("OK");
  fs->cancel_button = gtk_button_new_with_label("Cancel");
  for (GtkWidget *button : {fs->ok_button, fs->cancel_button}) {
    // This handler is connected first, so in a modal selection the dialog is already hidden when
    // end_selection_clicked ends the wait.
    gtk_signal_connect(GTK_OBJECT(button), "clicked", GTK_SIGNAL_FUNC(hide_dialog), fs);
    gtk_box_pack_start(GTK_BOX(area), button, TRUE, TRUE, 0);
    gtk_widget_show(button);
  }
  gtk_signal_connect(GTK_OBJECT(fs), "delete_event", GTK_SIGNAL_FUNC(dialog_deleted), fs);

  VorlaFontSelectorClass *k = class_of(fs);
  set_sensitivities(fs, k->family_count > 0 ? k->families[0] : nullptr);
  // The first load has to wait until here: it reads the size entry and sets the font of the
  // preview entry, so both must exist.
  if (k->family_count > 0) load_font(fs);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_font_selector_destroy(GtkObject *object) {
  VorlaFontSelector *fs = VORLA_FONT_SELECTOR(object);
  // GTK can run destroy more than once on an object that is still held, so a released field must
  // not keep its old pointer.
  vorla::clear(fs->font, gdk_font_unref);
  // Just the arrays are freed here. The menu items in them go with their menus.
  for (int a = 0; a < kAttributes; ++a) vorla::clear(fs->attr_items[a], g_free);
  GTK_OBJECT_CLASS(parent_class)->destroy(object);
  // The dialog's destroy took its children: a selector held past it has no
  // size to compose a name with, and gives none.
  fs->size_entry = fs->preview_entry = fs->font_list = nullptr;
}

}  // namespace

GtkWidget *vorla_font_selector_new(void) {
  return GTK_WIDGET(gtk_type_new(vorla_font_selector_get_type()));
}

gchar *vorla_font_selector_get_selected(VorlaFontSelector *fsel) try {
  // The name is composed from the present text of the size entry, not from the font last loaded.
  // With 24 typed but no Return pressed, the result says 24 while the preview still shows the
  // earlier size. The caller frees the string.
  std::string name = selected_name(fsel);
  return name.empty() ? nullptr : g_strdup(name.c_str());
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

gchar *vorla_font_select(void) { return vorla_font_select_with_default(nullptr); }

gchar *vorla_font_select_with_default(const gchar *default_font) try {
  auto *fs = VORLA_FONT_SELECTOR(vorla_font_selector_new());
  if (default_font) apply_default(fs, default_font);
  gtk_signal_connect(GTK_OBJECT(fs->ok_button), "clicked", GTK_SIGNAL_FUNC(end_selection_clicked),
                     fs);
  gtk_signal_connect(GTK_OBJECT(fs->cancel_button), "clicked",
                     GTK_SIGNAL_FUNC(end_selection_clicked), fs);
  gtk_signal_connect(GTK_OBJECT(fs), "delete_event", GTK_SIGNAL_FUNC(end_selection), fs);
  Selection selection;
  // The hold keeps the selector's memory valid if something destroys it during the wait. The code
  // after the loop still touches it in that case.
  vorla::Held hold(fs);
  gtk_object_set_data(GTK_OBJECT(fs), kSelectionKey, &selection);
  gtk_signal_connect(GTK_OBJECT(fs), "destroy", GTK_SIGNAL_FUNC(selector_gone), &selection);
  gtk_widget_show(GTK_WIDGET(fs));
  gtk_grab_add(GTK_WIDGET(fs));
  // Blocks here until end_wait quits this loop, through a button, the window's close or the
  // selector's destroy.
  vorla::run_own_loop(selection.loop);
  if (selection.gone) {
    // A destroyed selector needs neither hiding nor destroying again, and its size entry is gone,
    // so there is no name to return.
    gtk_grab_remove(GTK_WIDGET(fs));
    return nullptr;
  }
  // The selector's two links to the local Selection are cut now that the loop has ended. Otherwise
  // the gtk_widget_destroy below would run selector_gone and try to end a wait that is over.
  gtk_object_remove_data(GTK_OBJECT(fs), kSelectionKey);
  g_signal_handlers_disconnect_by_func(fs, reinterpret_cast<gpointer>(selector_gone), &selection);
  gtk_widget_hide(GTK_WIDGET(fs));
  gtk_grab_remove(GTK_WIDGET(fs));
  // The name must be read before the destroy, which clears size_entry. After it,
  // vorla_font_selector_get_selected would return null even for OK.
  gchar *result = gtk_object_get_data(GTK_OBJECT(fs), kQuitKey) == fs->ok_button
                      ? vorla_font_selector_get_selected(fs)
                      : nullptr;
  gtk_widget_destroy(GTK_WIDGET(fs));
  return result;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}
