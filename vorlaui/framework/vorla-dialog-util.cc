// The one-call message boxes, questions and requests.
//
// A question or request keeps its callback and data in a record that
// belongs to the box's "clicked" connection: the first answer disconnects
// it, and a box that goes without an answer frees it when it is destroyed.
// So a box that survives a click (a "close" handler kept it) answers once,
// and closing with Escape or through the window manager loses nothing.

#include "vorla-dialog-util.h"

#include "vorla-check.h"
#include "vorla-dialog.h"
#include "vorla-entry-focus.h"
#include "vorla-guard.h"
#include "vorla-messagebox.h"
#include "vorla-utf8-text.h"

namespace {

// What reply_clicked needs to pass an answer on. Each box gets a heap copy of its own, so several
// open questions never share state.
struct Reply {
  VorlaReplyCallback callback;
  gpointer data;
};

// As Reply, plus the entry to read, because the "clicked" signal carries only the button index.
struct Request {
  VorlaStringCallback callback;
  gpointer data;
  GtkWidget *entry;  // inside the box, so it lives as long as the record
};

// Has the signature GLib expects of a closure notifier. The template argument restores the type
// that the untyped pointer lost, so that delete gets the right one.
template <typename Record>
void free_record(gpointer record, GClosure *) {
  delete static_cast<Record *>(record);
}

// Handler and record share one template parameter, so a handler paired with the wrong record does
// not compile; G_CALLBACK alone would accept it. From here on the connection owns the record, and
// callers must not delete it.
template <typename Record>
void connect_answer(GtkWidget *box, void (*handler)(VorlaDialog *, gint, Record *),
                    Record *record) {
  g_signal_connect_data(box, "clicked", G_CALLBACK(handler), record, free_record<Record>,
                        GConnectFlags(0));
}

// Disconnecting frees the record once the running emission lets go of it.
template <typename Record>
void disconnect_answer(VorlaDialog *box, void (*handler)(VorlaDialog *, gint, Record *),
                       Record *record) {
  // Matches on function and record together, so handlers the application connected to the same box
  // stay in place.
  g_signal_handlers_disconnect_by_func(box, reinterpret_cast<gpointer>(handler), record);
}

// Disconnects before calling back: the callback may run a main loop or cause another click, and
// neither may deliver a second answer. The copy keeps the callback and its data independent of the
// record's lifetime. The index is passed on as it is, so Yes gives 0 and No gives 1.
void reply_clicked(VorlaDialog *box, gint button, Reply *record) {
  Reply r = *record;
  disconnect_answer(box, reply_clicked, record);
  r.callback(button, r.data);
}

// Hands the callback the entry's text for button 0 and NULL for any other button. An empty entry
// confirmed with Ok gives "", so the callback can tell it from Cancel.
void request_clicked(VorlaDialog *box, gint button, Request *record) {
  Request r = *record;
  gchar *text = nullptr;
  if (button == 0) {
    const gchar *t = gtk_entry_get_text(GTK_ENTRY(r.entry));
    // Duplicated before the callback runs, since the entry's own string would die with a box
    // destroyed there. Nothing here frees the copy: it passes to the callback.
    text = t ? g_strdup(t) : nullptr;
  }
  disconnect_answer(box, request_clicked, record);
  r.callback(text, r.data);
}

// Shows the box last, when its parent and modality are already set. With centering preferred and a
// visible parent at 100,80 of size 800x600, vorla_dialog_set_parent moves it to 300,230.
GtkWidget *finish(GtkWidget *box, GtkWindow *parent) {
  if (parent) vorla_dialog_set_parent(VORLA_DIALOG(box), parent);
  gtk_widget_show(box);
  return box;
}

// No callback is connected, so the caller learns of the click only by connecting to the returned
// box.
GtkWidget *message(const gchar *text, const char *type, GtkWindow *parent) {
  return finish(vorla_message_box_new(text, type, "Button_Ok", NULL), parent);
}

// The affirmative button comes first and so has index 0. The call returns without waiting for the
// answer, even when modal: that only keeps input from the program's other windows.
GtkWidget *question(const gchar *text, const char *yes, const char *no, VorlaReplyCallback callback,
                    gpointer data, bool modal, GtkWindow *parent) {
  GtkWidget *box = vorla_message_box_new(text, "question", yes, no, NULL);
  // Without a callback there is no record either; the box is still shown and simply reports to
  // nobody.
  if (callback) connect_answer(box, reply_clicked, new Reply{callback, data});
  if (modal) gtk_window_set_modal(GTK_WINDOW(box), TRUE);
  return finish(box, parent);
}

}  // namespace

GtkWidget *vorla_ok_dialog(const gchar *message_text) {
  return message(message_text, "info", nullptr);
}

GtkWidget *vorla_ok_dialog_parented(const gchar *message_text, GtkWindow *parent) {
  return message(message_text, "info", parent);
}

GtkWidget *vorla_error_dialog(const gchar *error) { return message(error, "error", nullptr); }

GtkWidget *vorla_error_dialog_parented(const gchar *error, GtkWindow *parent) {
  return message(error, "error", parent);
}

GtkWidget *vorla_warning_dialog(const gchar *warning) {
  return message(warning, "warning", nullptr);
}

GtkWidget *vorla_warning_dialog_parented(const gchar *warning, GtkWindow *parent) {
  return message(warning, "warning", parent);
}

// The callback is not called when the box is closed without a click. The function-level try keeps
// C++ exceptions, such as a failed allocation, from reaching C callers.
GtkWidget *vorla_question_dialog(const gchar *text, VorlaReplyCallback callback,
                                 gpointer data) try {
  return question(text, "Button_Yes", "Button_No", callback, data, false, nullptr);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_question_dialog_parented(const gchar *text, VorlaReplyCallback callback,
                                          gpointer data, GtkWindow *parent) try {
  return question(text, "Button_Yes", "Button_No", callback, data, false, parent);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_question_dialog_modal(const gchar *text, VorlaReplyCallback callback,
                                       gpointer data) try {
  return question(text, "Button_Yes", "Button_No", callback, data, true, nullptr);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_question_dialog_modal_parented(const gchar *text, VorlaReplyCallback callback,
                                                gpointer data, GtkWindow *parent) try {
  return question(text, "Button_Yes", "Button_No", callback, data, true, parent);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

// Ok takes the place of Yes, so a callback tests for 0 in both kinds of question.
GtkWidget *vorla_ok_cancel_dialog(const gchar *text, VorlaReplyCallback callback,
                                  gpointer data) try {
  return question(text, "Button_Ok", "Button_Cancel", callback, data, false, nullptr);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_ok_cancel_dialog_parented(const gchar *text, VorlaReplyCallback callback,
                                           gpointer data, GtkWindow *parent) try {
  return question(text, "Button_Ok", "Button_Cancel", callback, data, false, parent);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_ok_cancel_dialog_modal(const gchar *text, VorlaReplyCallback callback,
                                        gpointer data) try {
  return question(text, "Button_Ok", "Button_Cancel", callback, data, true, nullptr);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_ok_cancel_dialog_modal_parented(const gchar *text, VorlaReplyCallback callback,
                                                 gpointer data, GtkWindow *parent) try {
  return question(text, "Button_Ok", "Button_Cancel", callback, data, true, parent);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

// Unlike the questions, this insists on a callback and returns NULL without building a box if
// there is none.
GtkWidget *vorla_request_dialog(gboolean password, const gchar *prompt, const gchar *default_text,
                                const guint16 max_length, VorlaStringCallback callback,
                                gpointer data, GtkWindow *parent) try {
  vorla_return_val_if_fail(callback != NULL, NULL);
  GtkWidget *box = vorla_message_box_new(prompt, "question", "Button_Ok", "Button_Cancel", NULL);
  VorlaDialog *dialog = VORLA_DIALOG(box);
  // Each button takes the default as add_button appends it, which would leave it with Cancel;
  // Enter has to mean Ok.
  vorla_dialog_set_default(dialog, 0);

  GtkWidget *entry = gtk_entry_new();
  // Only the display is masked; request_clicked still reads the real text.
  if (password) gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
  // A default in the locale's encoding would be cut at its first byte
  // that is not UTF-8.
  if (default_text && *default_text)
    gtk_entry_set_text(GTK_ENTRY(entry), vorla::utf8_text(default_text).c_str());
  // Focused, the entry keeps the default unselected with the cursor after
  // it, where typing continues it.
  gtk_editable_set_position(GTK_EDITABLE(entry), -1);
  vorla::focus_entry_unselected(entry);
  // Zero leaves the length unlimited. GTK also cuts text already present, so with a limit of 5 the
  // default "abcdefgh" becomes "abcde".
  if (max_length) gtk_entry_set_max_length(GTK_ENTRY(entry), max_length);
  // Packed from the end after the button row and its separator, so it lies above both.
  gtk_box_pack_end(GTK_BOX(dialog->vbox), entry, FALSE, FALSE, 4);
  // Enter in the entry presses the default button, and so reaches request_clicked with index 0.
  vorla_dialog_editable_enters(dialog, GTK_EDITABLE(entry));

  connect_answer(box, request_clicked, new Request{callback, data, entry});

  if (parent) vorla_dialog_set_parent(dialog, parent);
  // Must come before the box is shown: vorla_dialog_show gives the focus to the default button
  // when no widget has it yet.
  gtk_widget_grab_focus(entry);
  gtk_widget_show(entry);
  gtk_widget_show(box);
  return box;
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

// The older forms log a message on each call, then forward with no default text and no length
// limit. They too return NULL without a callback.
GtkWidget *vorla_request_string_dialog(const gchar *prompt, VorlaStringCallback callback,
                                       gpointer data) {
  g_message("vorla_request_string_dialog is deprecated, use vorla_request_dialog instead.");
  return vorla_request_dialog(FALSE, prompt, nullptr, 0, callback, data, nullptr);
}

GtkWidget *vorla_request_string_dialog_parented(const gchar *prompt, VorlaStringCallback callback,
                                                gpointer data, GtkWindow *parent) {
  g_message(
      "vorla_request_string_dialog_parented is deprecated, use vorla_request_dialog instead.");
  return vorla_request_dialog(FALSE, prompt, nullptr, 0, callback, data, parent);
}

GtkWidget *vorla_request_password_dialog(const gchar *prompt, VorlaStringCallback callback,
                                         gpointer data) {
  g_message("vorla_request_password_dialog is deprecated, use vorla_request_dialog instead.");
  return vorla_request_dialog(TRUE, prompt, nullptr, 0, callback, data, nullptr);
}

GtkWidget *vorla_request_password_dialog_parented(const gchar *prompt, VorlaStringCallback callback,
                                                  gpointer data, GtkWindow *parent) {
  g_message(
      "vorla_request_password_dialog_parented is deprecated, use vorla_request_dialog instead.");
  return vorla_request_dialog(TRUE, prompt, nullptr, 0, callback, data, parent);
}
