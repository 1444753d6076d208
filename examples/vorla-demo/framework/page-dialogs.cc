// The dialogs page: one button for each kind of dialog. Answers are shown
// in the label under the buttons.

#include <string>

#include "demo.h"
#include "vorla-dialog-util.h"
#include "vorla-dialog.h"
#include "vorla-messagebox.h"
#include "vorla-propertybox.h"
#include "vorla-stock.h"

namespace {

// Offers a button for each kind of dialog and writes the answers into one label. The page function
// makes the buttons through add, which ties a click to a callback; the modal dialog hands its
// result back directly, while the question, the text request and the property box report through
// on_reply, on_string and on_apply. These paths meet in show_answer, which uses the label pointer
// kept here. Dialogs can outlive the page, so the pointer turns null with the label and late
// answers are dropped.
GtkWidget *answer_label = nullptr;

void show_answer(const std::string &text) {
  if (answer_label) gtk_label_set_text(GTK_LABEL(answer_label), text.c_str());
}

// The widget must already sit in a window, as a clicked button does; otherwise the topmost widget
// found is no GtkWindow.
GtkWindow *window_of(GtkWidget *w) { return GTK_WINDOW(gtk_widget_get_toplevel(w)); }

void run_dialog(GtkWidget *button, gpointer) {
  GtkWidget *dialog = vorla_dialog_new("A dialog", "Button_Ok", "Button_Cancel", NULL);
  gtk_box_pack_start(GTK_BOX(VORLA_DIALOG(dialog)->vbox),
                     gtk_label_new("A dialog run modally: which button?"), TRUE, TRUE, 0);
  // Shows the contents alone; putting the dialog itself on the screen is left to the run below.
  gtk_widget_show_all(VORLA_DIALOG(dialog)->vbox);
  vorla_dialog_set_parent(VORLA_DIALOG(dialog), window_of(button));
  gint pressed = vorla_dialog_run_and_close(VORLA_DIALOG(dialog));
  show_answer("The run returned " + std::to_string(pressed));
}

// The type comes from the clicked button's data and serves both as the kind of box and as part of
// its text. It must not be null, since it is appended to a std::string.
void message_box(GtkWidget *, gpointer type) {
  std::string text = std::string("A message box of type \"") + static_cast<const char *>(type) +
                     "\" (with < and & shown as they are).";
  gtk_widget_show(
      vorla_message_box_new(text.c_str(), static_cast<const char *>(type), "Button_Ok", NULL));
}

// Reply 0 counts as yes and any other number as no.
void on_reply(gint reply, gpointer) { show_answer(reply == 0 ? "Yes" : "No"); }

void question(GtkWidget *button, gpointer) {
  vorla_question_dialog_parented("Do you like dialogs?", on_reply, nullptr, window_of(button));
}

// A null text means that the request was cancelled. Otherwise the text belongs to this function,
// which frees it once the answer has been copied into the label; g_free accepts null, so both
// cases share the call.
void on_string(gchar *text, gpointer) {
  show_answer(text ? std::string("You typed: ") + text : std::string("Cancelled"));
  g_free(text);
}

void request(GtkWidget *button, gpointer) {
  vorla_request_dialog(FALSE, "What is your name?", "", 0, on_string, nullptr, window_of(button));
}

void on_apply(VorlaPropertyBox *, gint page, gpointer) {
  // Negative page numbers leave the label unchanged.
  if (page >= 0) show_answer("Applied page " + std::to_string(page));
}

void property_box(GtkWidget *, gpointer) {
  GtkWidget *box = vorla_property_box_new();
  gtk_window_set_title(GTK_WINDOW(box), "Demo settings");
  for (const char *name : {"General", "Colours"}) {
    GtkWidget *page = gtk_vbox_new(FALSE, 4);
    gtk_container_set_border_width(GTK_CONTAINER(page), 8);
    GtkWidget *check = gtk_check_button_new_with_label("Change me");
    // Connecting with the object form passes the property box, not the check button, as the first
    // argument, so a toggle marks the box as changed without a callback in between.
    gtk_signal_connect_object(GTK_OBJECT(check), "toggled",
                              GTK_SIGNAL_FUNC(vorla_property_box_changed), GTK_OBJECT(box));
    gtk_box_pack_start(GTK_BOX(page), check, FALSE, FALSE, 0);
    // The page needs showing here because the gtk_widget_show at the end shows the box but not
    // what was put into it.
    gtk_widget_show_all(page);
    vorla_property_box_append_page(VORLA_PROPERTY_BOX(box), page, gtk_label_new(name));
  }
  gtk_signal_connect(GTK_OBJECT(box), "apply", GTK_SIGNAL_FUNC(on_apply), nullptr);
  gtk_widget_show(box);
}

void accelerators(GtkWidget *, gpointer) { vorla_stock_menu_accel_dlg(nullptr); }

// The callback's type is erased by the cast at the call, so it has to take the button and the data
// pointer, in that order.
void add(GtkWidget *box, const char *label, GtkSignalFunc callback, gpointer data = nullptr) {
  GtkWidget *button = gtk_button_new_with_label(label);
  gtk_signal_connect(GTK_OBJECT(button), "clicked", callback, data);
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
}

}  // namespace

GtkWidget *demo_page_framework_dialogs(void) {
  GtkWidget *page = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(page), 8);
  add(page, "Run a dialog", GTK_SIGNAL_FUNC(run_dialog));
  GtkWidget *row = gtk_hbox_new(TRUE, 4);
  // The names are string literals and live as long as the program, so the buttons can keep bare
  // pointers to them. The cast drops const just to fit gpointer; message_box does not write
  // through it.
  for (const char *type : {"info", "warning", "error", "question", "generic"})
    add(row, type, GTK_SIGNAL_FUNC(message_box), const_cast<char *>(type));
  gtk_box_pack_start(GTK_BOX(page), row, FALSE, FALSE, 0);
  add(page, "Ask a question", GTK_SIGNAL_FUNC(question));
  add(page, "Request a line of text", GTK_SIGNAL_FUNC(request));
  add(page, "Open a property box", GTK_SIGNAL_FUNC(property_box));
  add(page, "Edit the menu accelerators", GTK_SIGNAL_FUNC(accelerators));
  answer_label = gtk_label_new("Answers appear here.");
  // GObject sets the variable to null when the label goes away. The label must be assigned before
  // this call, which registers the variable's address with that object.
  g_object_add_weak_pointer(G_OBJECT(answer_label), reinterpret_cast<gpointer *>(&answer_label));
  gtk_box_pack_start(GTK_BOX(page), answer_label, FALSE, FALSE, 8);
  gtk_widget_show_all(page);
  return page;
}
