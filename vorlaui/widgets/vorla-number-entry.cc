// The number entry: a history entry and a "Calculator..." button whose
// dialog computes the field's new value.

#include "vorla-number-entry.h"

#include <locale.h>
#include <stdio.h>

#include <string>

#include "vorla-calculator.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-dialog.h"
#include "vorla-i18n.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

constexpr int kSpacing = 4;
enum { kOkButton = 0, kCancelButton = 1 };

GtkHBoxClass *parent_class = nullptr;

// The texts of the argument checks are part of the library's interface,
// spaces included.
#define CHECK_NENTRY(nentry)            \
  vorla_return_if_fail(nentry != NULL); \
  vorla_return_if_fail(VORLA_IS_NUMBER_ENTRY (nentry))
#define CHECK_NENTRY_VAL(nentry, val)            \
  vorla_return_val_if_fail(nentry != NULL, val); \
  vorla_return_val_if_fail(VORLA_IS_NUMBER_ENTRY (nentry), val)

GtkEntry *inner_entry(VorlaNumberEntry *nentry) {
  return GTK_ENTRY(vorla_entry_gtk_entry(VORLA_ENTRY(nentry->gentry)));
}

// The history entry inside goes with the destroy: a destroyed number
// entry that its owner still holds has no parts and no number to give.
bool gone(VorlaNumberEntry *nentry) { return vorla::destroyed(GTK_OBJECT(nentry)); }

VorlaCalculator *dialog_calculator(GtkWidget *dialog) {
  return VORLA_CALCULATOR(gtk_object_get_data(GTK_OBJECT(dialog), "calc"));
}

// The calculator's display writes its numbers with ".", the field is
// read in the user's locale: the text goes in with the locale's decimal
// separator, so that the field reads back the number computed.
std::string field_text(const gchar *display) {
  std::string text = display, point = vorla::utf8_text(localeconv()->decimal_point);
  std::string::size_type dot = text.find('.');
  if (dot != std::string::npos && !point.empty()) text.replace(dot, 1, point);
  return text;
}

// OK takes the calculator's display text, without the blank of the sign
// position; either button ends the dialog. The "e" of the error state is
// no number: the field keeps its own.
void dialog_clicked(GtkWidget *dialog, gint button, gpointer) {
  VorlaCalculator *calc = dialog_calculator(dialog);
  if (button == kOkButton && !calc->error) {
    auto *nentry = VORLA_NUMBER_ENTRY(gtk_object_get_data(GTK_OBJECT(dialog), "entry"));
    const gchar *text = calc->result_string;
    if (text[0] == ' ') ++text;
    gtk_entry_set_text(inner_entry(nentry), field_text(text).c_str());
  }
  gtk_widget_destroy(dialog);
}

void dialog_destroyed(GtkWidget *, VorlaNumberEntry *nentry) { nentry->calc_dlg = nullptr; }

void open_calculator(GtkWidget *, gpointer data) {
  vorla_return_if_fail(data != NULL);
  vorla_return_if_fail(VORLA_IS_NUMBER_ENTRY (data));
  VorlaNumberEntry *nentry = VORLA_NUMBER_ENTRY(data);
  gdouble number = vorla_number_entry_get_number(nentry);
  if (GtkWidget *dialog = nentry->calc_dlg) {
    gtk_widget_show(dialog);
    if (dialog->window) gdk_window_raise(dialog->window);
    vorla_calculator_set(dialog_calculator(dialog), number);
    return;
  }
  // The application's title may be in its own encoding; GTK 2 takes UTF-8.
  const std::string title = vorla::utf8_text(
      nentry->calc_dialog_title ? nentry->calc_dialog_title
                                : vorla::translate(vorla::kLibraryDomain, "Calculator"));
  GtkWidget *dialog = vorla_dialog_new(title.c_str(), "Button_Ok", "Button_Cancel", NULL);
  vorla_dialog_set_default(VORLA_DIALOG(dialog), kOkButton);
  GtkWidget *calc = vorla_calculator_new();
  vorla_calculator_set(VORLA_CALCULATOR(calc), number);
  gtk_box_pack_start(GTK_BOX(VORLA_DIALOG(dialog)->vbox), calc, TRUE, TRUE, 0);
  gtk_object_set_data(GTK_OBJECT(dialog), "entry", nentry);
  gtk_object_set_data(GTK_OBJECT(dialog), "calc", calc);
  gtk_signal_connect(GTK_OBJECT(dialog), "clicked", GTK_SIGNAL_FUNC(dialog_clicked), nullptr);
  gtk_signal_connect(GTK_OBJECT(dialog), "destroy", GTK_SIGNAL_FUNC(dialog_destroyed), nentry);
  // The calculator's keys work anywhere in the dialog.
  gtk_window_add_accel_group(GTK_WINDOW(dialog), VORLA_CALCULATOR(calc)->accel);
  // Under a GTK grab (the field in a modal or grabbing window) a window
  // outside the grab gets no clicks or keys: the dialog takes part in it.
  if (gtk_grab_get_current()) gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_widget_show_all(dialog);
  nentry->calc_dlg = dialog;
}

void close_calculator(VorlaNumberEntry *nentry) {
  vorla::clear(nentry->calc_dlg, gtk_widget_destroy);
}

void vorla_number_entry_class_init(VorlaNumberEntryClass *klass);
void vorla_number_entry_init(VorlaNumberEntry *nentry);

}  // namespace

VORLA_DEFINE_TYPE(vorla_number_entry_get_type, VorlaNumberEntry, VorlaNumberEntryClass,
                  GTK_TYPE_HBOX, vorla_number_entry_class_init, vorla_number_entry_init)

namespace {

void vorla_number_entry_destroy(GtkObject *object);
void vorla_number_entry_finalize(GObject *object);

void vorla_number_entry_class_init(VorlaNumberEntryClass *klass) {
  parent_class = static_cast<GtkHBoxClass *>(gtk_type_class(GTK_TYPE_HBOX));
  GTK_OBJECT_CLASS(klass)->destroy = vorla_number_entry_destroy;
  G_OBJECT_CLASS(klass)->finalize = vorla_number_entry_finalize;
}

void vorla_number_entry_init(VorlaNumberEntry *nentry) {
  CHECK_NENTRY(nentry);
  nentry->calc_dialog_title = nullptr;
  nentry->calc_dlg = nullptr;
  gtk_box_set_spacing(GTK_BOX(nentry), kSpacing);
  nentry->gentry = vorla_entry_new(nullptr);
  gtk_box_pack_start(GTK_BOX(nentry), nentry->gentry, TRUE, TRUE, 0);
  gtk_widget_show(nentry->gentry);
  GtkWidget *button =
      gtk_button_new_with_label(vorla::translate(vorla::kLibraryDomain, "Calculator..."));
  gtk_signal_connect(GTK_OBJECT(button), "clicked", GTK_SIGNAL_FUNC(open_calculator), nentry);
  gtk_box_pack_start(GTK_BOX(nentry), button, FALSE, FALSE, 0);
  gtk_widget_show(button);
}

// The open dialog writes into the inner entry, which goes with the
// destroy, so the dialog goes then too (and not only at finalize).
void vorla_number_entry_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_NUMBER_ENTRY (object));
  vorla::first_destroy(object);
  close_calculator(VORLA_NUMBER_ENTRY(object));
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

void vorla_number_entry_finalize(GObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_NUMBER_ENTRY (object));
  VorlaNumberEntry *nentry = VORLA_NUMBER_ENTRY(object);
  close_calculator(nentry);
  vorla::clear(nentry->calc_dialog_title, g_free);
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

}  // namespace

GtkWidget *vorla_number_entry_new(const gchar *history_id, const gchar *calc_dialog_title) {
  auto *nentry = VORLA_NUMBER_ENTRY(gtk_type_new(vorla_number_entry_get_type()));
  vorla_entry_set_history_id(VORLA_ENTRY(nentry->gentry), history_id);
  vorla_entry_load_history(VORLA_ENTRY(nentry->gentry));
  vorla_number_entry_set_title(nentry, calc_dialog_title);
  return GTK_WIDGET(nentry);
}

GtkWidget *vorla_number_entry_vorla_entry(VorlaNumberEntry *nentry) {
  CHECK_NENTRY_VAL(nentry, NULL);
  return gone(nentry) ? nullptr : nentry->gentry;
}

GtkWidget *vorla_number_entry_gtk_entry(VorlaNumberEntry *nentry) {
  CHECK_NENTRY_VAL(nentry, NULL);
  return gone(nentry) ? nullptr : GTK_WIDGET(inner_entry(nentry));
}

void vorla_number_entry_set_title(VorlaNumberEntry *nentry, const gchar *calc_dialog_title) {
  CHECK_NENTRY(nentry);
  gchar *copy = g_strdup(calc_dialog_title);
  g_free(nentry->calc_dialog_title);
  nentry->calc_dialog_title = copy;
}

gdouble vorla_number_entry_get_number(VorlaNumberEntry *nentry) {
  CHECK_NENTRY_VAL(nentry, 0.0);
  gdouble number = 0.0;
  if (gone(nentry) || sscanf(gtk_entry_get_text(inner_entry(nentry)), "%lg", &number) != 1)
    return 0.0;
  return number;
}
