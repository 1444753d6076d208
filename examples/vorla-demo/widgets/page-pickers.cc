// The pickers page: colour pickers, font pickers in their three modes and
// the font selector, date editors and the paper selector, each telling
// what was picked.

#include <time.h>

#include <string>

#include "demo.h"
#include "vorla-color-picker.h"
#include "vorla-dateedit.h"
#include "vorla-font-picker.h"
#include "vorla-font-selector.h"
#include "vorla-paper-selector.h"

namespace {

// Returns the widget so that callers can build, place and keep it in one expression. Neither
// column expands, so extra width does not pull labels and pickers apart.
GtkWidget *labelled(GtkWidget *table, int row, const char *label, GtkWidget *widget) {
  GtkWidget *l = gtk_label_new(label);
  gtk_misc_set_alignment(GTK_MISC(l), 1.0, 0.5);
  gtk_table_attach(GTK_TABLE(table), l, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 4, 3);
  gtk_table_attach(GTK_TABLE(table), widget, 1, 2, row, row + 1, GTK_FILL, GTK_FILL, 4, 3);
  return widget;
}

// The channels are 16 bits wide and the shift keeps the high byte. Adding 32767, half the divisor,
// rounds the percentage to the nearest whole number: 65535 gives 6586267 / 65535 = 100, and 32768
// gives 3309567 / 65535 = 50.
void color_chosen(VorlaColorPicker *, guint r, guint g, guint b, guint a, GtkWidget *label) {
  gchar *text = g_strdup_printf("Picked #%02x%02x%02x, %u%% opaque", r >> 8, g >> 8, b >> 8,
                                (a * 100 + 32767) / 65535);
  gtk_label_set_text(GTK_LABEL(label), text);
  g_free(text);
}

GtkWidget *colour_frame() {
  GtkWidget *table = gtk_table_new(3, 2, FALSE);
  GtkWidget *note = demo_note("Click a sample to pick a colour");
  GtkWidget *plain = labelled(table, 0, "Colour:", vorla_color_picker_new());
  // Here the channels are bytes, while the second picker is set with fractions from 0 to 1;
  // color_chosen receives the wider 16-bit values in either case.
  vorla_color_picker_set_i8(VORLA_COLOR_PICKER(plain), 0xc0, 0x30, 0x30, 0xff);
  GtkWidget *alpha = labelled(table, 1, "With opacity:", vorla_color_picker_new());
  vorla_color_picker_set_use_alpha(VORLA_COLOR_PICKER(alpha), TRUE);
  vorla_color_picker_set_d(VORLA_COLOR_PICKER(alpha), 0.2, 0.6, 1.0, 0.5);
  vorla_color_picker_set_title(VORLA_COLOR_PICKER(alpha), "Pick a colour and its opacity");
  // Both pickers report to the same note, so it shows whichever was used last.
  for (GtkWidget *cp : {plain, alpha})
    g_signal_connect(cp, "color_set", G_CALLBACK(color_chosen), note);
  gtk_table_attach(GTK_TABLE(table), note, 0, 2, 2, 3, GTK_FILL, GTK_FILL, 4, 3);
  return demo_frame("Colour pickers", table);
}

// The note holds the bare font name and nothing else, because run_font_selector reads it back as
// its default.
void font_chosen(VorlaFontPicker *, const gchar *name, GtkWidget *label) {
  gtk_label_set_text(GTK_LABEL(label), name);
}

// Starts from the name now in the note, which belongs to the label and is not freed. A null result
// leaves the note as it was, and g_free accepts null.
void run_font_selector(GtkWidget *, GtkWidget *label) {
  gchar *name = vorla_font_select_with_default(gtk_label_get_text(GTK_LABEL(label)));
  if (name) gtk_label_set_text(GTK_LABEL(label), name);
  g_free(name);
}

GtkWidget *font_frame() {
  GtkWidget *table = gtk_table_new(5, 2, FALSE);
  // A full font name instead of a hint, so that the selector has a usable default before any
  // picker has been used.
  GtkWidget *note = demo_note("-adobe-times-medium-r-normal-*-14-*-*-*-p-*-iso8859-1");
  GtkWidget *icon = labelled(table, 0, "Icon:", vorla_font_picker_new());
  GtkWidget *info = labelled(table, 1, "Font and size:", vorla_font_picker_new());
  vorla_font_picker_set_mode(VORLA_FONT_PICKER(info), VORLA_FONT_PICKER_MODE_FONT_INFO);
  vorla_font_picker_fi_set_use_font_in_label(VORLA_FONT_PICKER(info), TRUE, 14);
  GtkWidget *own = labelled(table, 2, "Own widget:", vorla_font_picker_new());
  vorla_font_picker_set_mode(VORLA_FONT_PICKER(own), VORLA_FONT_PICKER_MODE_USER_WIDGET);
  vorla_font_picker_uw_set_widget(VORLA_FONT_PICKER(own), gtk_label_new("Choose the text font"));
  // The three modes share one handler; whichever picker was used last also sets the selector's
  // next default.
  for (GtkWidget *fp : {icon, info, own})
    g_signal_connect(fp, "font_set", G_CALLBACK(font_chosen), note);
  GtkWidget *selector = gtk_button_new_with_label("Font selector...");
  g_signal_connect(selector, "clicked", G_CALLBACK(run_font_selector), note);
  labelled(table, 3, "X server fonts:", selector);
  gtk_table_attach(GTK_TABLE(table), note, 0, 2, 4, 5, GTK_FILL, GTK_FILL, 4, 3);
  return demo_frame("Font pickers and the font selector", table);
}

// The sender is ignored and the editor is found through the label's data, so one handler serves
// both signals. localtime returns shared storage, which is used at once. In English the longest
// text, with Wednesday and September, has 42 characters, well within the 64.
void show_date(GtkWidget *, GtkWidget *label) {
  auto *gde = VORLA_DATE_EDIT(g_object_get_data(G_OBJECT(label), "date-edit"));
  time_t t = vorla_date_edit_get_date(gde);
  char text[64];
  strftime(text, sizeof text, "Picked %A, %d %B %Y, %H:%M", localtime(&t));
  gtk_label_set_text(GTK_LABEL(label), text);
}

GtkWidget *date_frame() {
  GtkWidget *table = gtk_table_new(3, 2, FALSE);
  GtkWidget *note = demo_note("Pick a day in the calendar or a time in the menu");
  GtkWidget *twelve = labelled(table, 0, "12 hours:", vorla_date_edit_new(0, TRUE, FALSE));
  labelled(table, 1, "Date only:",
           vorla_date_edit_new_flags(0, VorlaDateEditFlags(VORLA_DATE_EDIT_WEEK_STARTS_ON_MONDAY)));
  vorla_date_edit_set_popup_range(VORLA_DATE_EDIT(twelve), 8, 18);
  // Must be set before either signal can arrive, since show_date looks the editor up here. The
  // note stores a plain pointer and holds no reference.
  g_object_set_data(G_OBJECT(note), "date-edit", twelve);
  // The text gives both day and time, so a change to either one rebuilds it whole.
  g_signal_connect(twelve, "date_changed", G_CALLBACK(show_date), note);
  g_signal_connect(twelve, "time_changed", G_CALLBACK(show_date), note);
  gtk_table_attach(GTK_TABLE(table), note, 0, 2, 2, 3, GTK_FILL, GTK_FILL, 4, 3);
  return demo_frame("Date editors", table);
}

// Reads the selector afresh on each call, so the note shows the choice at that moment and does not
// follow later changes. The sizes are rounded to whole points: 595.28 by 841.89 shows as 595 x
// 842.
void show_paper(GtkWidget *, GtkWidget *label) {
  auto *ps = VORLA_PAPER_SELECTOR(g_object_get_data(G_OBJECT(label), "paper"));
  gchar *text =
      g_strdup_printf("%s: %.0f x %.0f points, margins %.0f", vorla_paper_selector_get_name(ps),
                      vorla_paper_selector_get_width(ps), vorla_paper_selector_get_height(ps),
                      vorla_paper_selector_get_left_margin(ps));
  gtk_label_set_text(GTK_LABEL(label), text);
  g_free(text);
}

GtkWidget *paper_frame() {
  GtkWidget *box = gtk_vbox_new(FALSE, 4);
  GtkWidget *paper = vorla_paper_selector_new();
  GtkWidget *note = demo_note("");
  // Has to come before the direct call to show_paper below, which fetches the selector from the
  // note.
  g_object_set_data(G_OBJECT(note), "paper", paper);
  GtkWidget *show = gtk_button_new_with_label("What is chosen?");
  g_signal_connect(show, "clicked", G_CALLBACK(show_paper), note);
  gtk_box_pack_start(GTK_BOX(box), paper, FALSE, FALSE, 0);
  GtkWidget *row = gtk_hbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(row), show, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), note, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  // Fills the note once without a click. The handler never uses its first argument, so null will
  // do.
  show_paper(nullptr, note);
  return demo_frame("Paper selector", box);
}

}  // namespace

// The frames share no state with each other: each builds its own note and connects its own
// signals, so one can be moved or dropped without touching the rest.
GtkWidget *demo_page_widgets_pickers(void) {
  return demo_columns({colour_frame(), font_frame()}, {date_frame(), paper_frame()});
}
