// The paper selector: a combo of paper names, two spin buttons of the size
// in the chosen unit, and the core library's papers and units between
// them.

#include "vorla-paper-selector.h"

#include <float.h>
#include <math.h>
#include <stdlib.h>

#include "vorla-destroy.h"
#include "vorla-paper.h"
#include "vorla-type-register.h"

namespace {

constexpr char kCustom[] = "custom";
constexpr char kSystemTooltip[] =
    "Set the papersize to the value found in $PAPERCONF. If this variable isn\u00b4t set, look "
    "into the file specified by $PAPERSIZE. If this fails, too, look into the default file "
    "/etc/paperconf else fallback to the builtin value";
constexpr char kTooltipsKey[] = "vorla-paper-selector-tooltips";
constexpr int kBorder = 8;
constexpr int kColumnSpacing = 10;
constexpr int kRowSpacings[] = {10, 5, 10};
constexpr gdouble kClimbRate = 5.0;
constexpr guint kDigits = 1;

GtkVBoxClass *parent_class = nullptr;

bool gone(VorlaPaperSelector *ps);

// Changes a widget of the selector without the selector's own handler on
// it seeing the change. The application's handlers on the widget may
// destroy the selector, and the widget with it, which drops the handler:
// the widget is held until the change is done.
template <typename Change>
void quietly(gpointer widget, gulong handler, Change change) {
  vorla::Held hold(widget);
  g_signal_handler_block(widget, handler);
  change();
  if (g_signal_handler_is_connected(widget, handler)) g_signal_handler_unblock(widget, handler);
}

GtkEntry *paper_entry(VorlaPaperSelector *ps) {
  return GTK_ENTRY(GTK_COMBO(ps->paper_combo)->entry);
}
GtkEntry *unit_entry(VorlaPaperSelector *ps) { return GTK_ENTRY(GTK_COMBO(ps->unit_combo)->entry); }

const VorlaPaper *current_paper(VorlaPaperSelector *ps) {
  return vorla_paper_find_by_name(gtk_entry_get_text(paper_entry(ps)));
}

const VorlaUnit *current_unit(VorlaPaperSelector *ps) {
  return vorla_unit_find_by_name(gtk_entry_get_text(unit_entry(ps)));
}

// What the spin button shows, also while the user is still typing (its
// adjustment follows the text only when the text is confirmed). While
// the text is the adjustment's value rounded to the shown digits, the
// value itself counts, so that a paper shown in a coarse unit reads back
// at its own size. The value is rounded as the spin button writes it,
// with printf, which takes a tie such as 7.25 to 7.2.
gdouble shown_value(GtkWidget *spin) {
  GtkSpinButton *button = GTK_SPIN_BUTTON(spin);
  GtkAdjustment *adjustment = gtk_spin_button_get_adjustment(button);
  // A size below 0 or past the largest float is one the spin button
  // takes in as its bound: it reads as that bound already.
  gdouble typed = CLAMP(g_strtod(gtk_entry_get_text(GTK_ENTRY(spin)), nullptr), adjustment->lower,
                        adjustment->upper);
  gdouble value = gtk_adjustment_get_value(adjustment);
  guint digits = gtk_spin_button_get_digits(button);
  gchar *written = g_strdup_printf("%0.*f", int(digits), value);
  gdouble rounded = g_strtod(written, nullptr);
  g_free(written);
  return fabs(typed - rounded) < 0.5 / pow(10.0, digits) / 1000 ? value : typed;
}

gdouble to_points(const VorlaUnit *unit, gdouble value) {
  return unit ? vorla_paper_unit_to_points(unit, value) : value;
}

gdouble from_points(const VorlaUnit *unit, gdouble points) {
  return unit ? vorla_paper_points_to_unit(unit, points) : points;
}

void set_spin(GtkWidget *spin, gulong handler, gdouble value) {
  quietly(spin, handler, [&] { gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), gfloat(value)); });
}

// The width's handlers may destroy the selector before the height is set.
void show_size(VorlaPaperSelector *ps, gdouble width, gdouble height, const VorlaUnit *unit) {
  vorla::Held hold(ps);
  set_spin(ps->width_spin, ps->width_handler, from_points(unit, width));
  if (gone(ps)) return;
  set_spin(ps->height_spin, ps->height_handler, from_points(unit, height));
}

void show_paper_name(VorlaPaperSelector *ps, const gchar *name) {
  GtkEntry *entry = paper_entry(ps);
  quietly(entry, ps->paper_handler, [&] { gtk_entry_set_text(entry, name); });
}

// The paper named in the combo, in the current unit.
void show_paper(VorlaPaperSelector *ps) {
  const VorlaPaper *paper = current_paper(ps);
  if (paper) show_size(ps, vorla_paper_width(paper), vorla_paper_height(paper), current_unit(ps));
}

void match_paper(VorlaPaperSelector *ps, gdouble width, gdouble height) {
  const VorlaPaper *paper = vorla_paper_find_by_size(width, height);
  show_paper_name(ps, paper ? vorla_paper_get_name(paper) : kCustom);
}

void paper_changed(GtkWidget *, VorlaPaperSelector *ps) { show_paper(ps); }

void size_changed(GtkWidget *, VorlaPaperSelector *ps) {
  const VorlaUnit *unit = current_unit(ps);
  match_paper(ps, to_points(unit, shown_value(ps->width_spin)),
              to_points(unit, shown_value(ps->height_spin)));
}

// A named paper is shown again in the new unit; a custom size, which has
// no paper to be shown from, is converted from the unit it was shown in.
void unit_changed(GtkWidget *, VorlaPaperSelector *ps) {
  const VorlaUnit *previous =
      vorla_unit_find_by_name(gtk_label_get_text(GTK_LABEL(ps->unit_label)));
  gdouble width = to_points(previous, shown_value(ps->width_spin));
  gdouble height = to_points(previous, shown_value(ps->height_spin));
  gtk_label_set_text(GTK_LABEL(ps->unit_label), gtk_entry_get_text(unit_entry(ps)));
  if (current_paper(ps))
    show_paper(ps);
  else
    show_size(ps, width, height, current_unit(ps));
}

void system_paper(GtkWidget *, VorlaPaperSelector *ps) {
  const gchar *name = vorla_paper_default_name();
  const VorlaPaper *paper = name ? vorla_paper_find_by_name(name) : nullptr;
  if (!paper) return;
  vorla::Held hold(ps);
  show_paper_name(ps, name);
  if (gone(ps)) return;
  show_size(ps, vorla_paper_width(paper), vorla_paper_height(paper), current_unit(ps));
}

GtkWidget *left_label(const char *text) {
  GtkWidget *label = gtk_label_new(text);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
  return label;
}

GtkWidget *size_spin() {
  GtkObject *adjustment = gtk_adjustment_new(0, 0, FLT_MAX, 1, 5, 0);
  return gtk_spin_button_new(GTK_ADJUSTMENT(adjustment), kClimbRate, kDigits);
}

GtkWidget *names_combo(GList *names) {
  GtkWidget *combo = gtk_combo_new();
  if (names) gtk_combo_set_popdown_strings(GTK_COMBO(combo), names);
  gtk_editable_set_editable(GTK_EDITABLE(GTK_COMBO(combo)->entry), FALSE);
  return combo;
}

void vorla_paper_selector_class_init(VorlaPaperSelectorClass *klass);
void vorla_paper_selector_init(VorlaPaperSelector *ps);

}  // namespace

VORLA_DEFINE_TYPE(vorla_paper_selector_get_type, VorlaPaperSelector, VorlaPaperSelectorClass,
                  GTK_TYPE_VBOX, vorla_paper_selector_class_init, vorla_paper_selector_init)

namespace {

// The box's destroy takes the combos, spin buttons and label with it: a
// selector held past its destroy has none (gone() tells).
void vorla_paper_selector_destroy(GtkObject *object) {
  VorlaPaperSelector *ps = VORLA_PAPER_SELECTOR(object);
  vorla::first_destroy(object);
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
  ps->paper_combo = ps->width_spin = ps->height_spin = nullptr;
  ps->unit_combo = ps->unit_label = nullptr;
}

bool gone(VorlaPaperSelector *ps) { return vorla::destroyed(GTK_OBJECT(ps)); }

void vorla_paper_selector_class_init(VorlaPaperSelectorClass *klass) {
  parent_class = static_cast<GtkVBoxClass *>(gtk_type_class(GTK_TYPE_VBOX));
  GTK_OBJECT_CLASS(klass)->destroy = vorla_paper_selector_destroy;
}

void vorla_paper_selector_init(VorlaPaperSelector *ps) {
  // The tooltips group is the selector's own: it goes when the selector
  // is finalized, after the button it serves.
  GtkTooltips *tooltips = gtk_tooltips_new();
  g_object_ref_sink(tooltips);
  g_object_set_data_full(G_OBJECT(ps), kTooltipsKey, tooltips, g_object_unref);
  gtk_tooltips_enable(tooltips);
  GtkTable *table = GTK_TABLE(gtk_table_new(4, 3, FALSE));
  gtk_container_set_border_width(GTK_CONTAINER(table), kBorder);
  gtk_container_add(GTK_CONTAINER(ps), GTK_WIDGET(table));

  ps->paper_combo = names_combo(vorla_paper_name_list());
  gtk_table_attach_defaults(table, left_label("Paper:"), 0, 1, 0, 1);
  gtk_table_attach_defaults(table, ps->paper_combo, 1, 3, 0, 1);

  GList *units = vorla_unit_name_list();
  ps->width_spin = size_spin();
  ps->unit_combo = names_combo(units);
  gtk_table_attach_defaults(table, left_label("Width:"), 0, 1, 1, 2);
  gtk_table_attach_defaults(table, ps->width_spin, 1, 2, 1, 2);
  gtk_table_attach_defaults(table, ps->unit_combo, 2, 3, 1, 2);

  ps->height_spin = size_spin();
  ps->unit_label = left_label(units ? static_cast<const char *>(units->data) : "");
  gtk_table_attach_defaults(table, left_label("Height:"), 0, 1, 2, 3);
  gtk_table_attach_defaults(table, ps->height_spin, 1, 2, 2, 3);
  gtk_table_attach_defaults(table, ps->unit_label, 2, 3, 2, 3);

  GtkWidget *button = gtk_button_new_with_label("Set System Paper Size");
  gtk_tooltips_set_tip(tooltips, button, kSystemTooltip, nullptr);
  gtk_box_pack_start(GTK_BOX(ps), button, FALSE, FALSE, 0);

  ps->paper_handler = gtk_signal_connect(GTK_OBJECT(paper_entry(ps)), "changed",
                                         GTK_SIGNAL_FUNC(paper_changed), ps);
  ps->width_handler =
      gtk_signal_connect(GTK_OBJECT(ps->width_spin), "changed", GTK_SIGNAL_FUNC(size_changed), ps);
  ps->height_handler =
      gtk_signal_connect(GTK_OBJECT(ps->height_spin), "changed", GTK_SIGNAL_FUNC(size_changed), ps);
  gtk_signal_connect(GTK_OBJECT(unit_entry(ps)), "changed", GTK_SIGNAL_FUNC(unit_changed), ps);
  gtk_signal_connect(GTK_OBJECT(button), "clicked", GTK_SIGNAL_FUNC(system_paper), ps);
  system_paper(button, ps);
  show_paper(ps);

  gtk_table_set_col_spacings(table, kColumnSpacing);
  for (guint row = 0; row < G_N_ELEMENTS(kRowSpacings); ++row)
    gtk_table_set_row_spacing(table, row, kRowSpacings[row]);
  gtk_widget_show_all(GTK_WIDGET(table));
  gtk_widget_show(button);
}

gfloat margin(VorlaPaperSelector *ps, gdouble (*side)(const VorlaPaper *)) {
  if (gone(ps)) return 0.0f;
  const VorlaPaper *paper = current_paper(ps);
  return paper ? gfloat(side(paper)) : 0.0f;
}

// The spin button's handlers, the application's too, may destroy the
// selector and the spin button with it, while GTK still works on it.
void set_size(VorlaPaperSelector *ps, GtkWidget *spin, gfloat points) {
  vorla::Held hold(ps), hold_spin(spin);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), gfloat(from_points(current_unit(ps), points)));
  if (!gone(ps)) size_changed(spin, ps);
}

}  // namespace

GtkWidget *vorla_paper_selector_new(void) {
  return GTK_WIDGET(gtk_type_new(vorla_paper_selector_get_type()));
}

const gchar *vorla_paper_selector_get_name(VorlaPaperSelector *gspaper) {
  if (gone(gspaper)) return nullptr;
  return gtk_entry_get_text(paper_entry(gspaper));
}

gfloat vorla_paper_selector_get_width(VorlaPaperSelector *gspaper) {
  if (gone(gspaper)) return 0.0f;
  return gfloat(to_points(current_unit(gspaper), shown_value(gspaper->width_spin)));
}

gfloat vorla_paper_selector_get_height(VorlaPaperSelector *gspaper) {
  if (gone(gspaper)) return 0.0f;
  return gfloat(to_points(current_unit(gspaper), shown_value(gspaper->height_spin)));
}

gfloat vorla_paper_selector_get_left_margin(VorlaPaperSelector *gspaper) {
  return margin(gspaper, vorla_paper_left_margin);
}

gfloat vorla_paper_selector_get_right_margin(VorlaPaperSelector *gspaper) {
  return margin(gspaper, vorla_paper_right_margin);
}

gfloat vorla_paper_selector_get_top_margin(VorlaPaperSelector *gspaper) {
  return margin(gspaper, vorla_paper_top_margin);
}

gfloat vorla_paper_selector_get_bottom_margin(VorlaPaperSelector *gspaper) {
  return margin(gspaper, vorla_paper_bottom_margin);
}

void vorla_paper_selector_set_name(VorlaPaperSelector *gspaper, const gchar *name) {
  if (gone(gspaper)) return;
  // The entry's handlers, the application's too, may destroy the selector.
  vorla::Held hold(gspaper);
  gtk_entry_set_text(paper_entry(gspaper), name);
  if (!gone(gspaper)) show_paper(gspaper);
}

// A size the spin button cannot hold (below 0, past the largest float, no
// number) it shows as the nearest it holds, or not at all: the paper is
// matched to the sizes shown, so that the name goes with them.
void vorla_paper_selector_set_width(VorlaPaperSelector *gspaper, gfloat width) {
  if (gone(gspaper)) return;
  set_size(gspaper, gspaper->width_spin, width);
}

void vorla_paper_selector_set_height(VorlaPaperSelector *gspaper, gfloat height) {
  if (gone(gspaper)) return;
  set_size(gspaper, gspaper->height_spin, height);
}
