// Messages, questions, requests, flashes and progress of an application
// window, routed to its status bar or to message boxes.

#include "vorla-app-util.h"

#include <string>

#include "vorla-app-private.h"
#include "vorla-appbar.h"
#include "vorla-check.h"
#include "vorla-dialog.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-preferences.h"
#include "vorla-utf8-text.h"

namespace {

// The checks of the question and request functions, made in each function
// so that the message names it. A closed window asks nothing.
#define CHECK_APP_TEXT_AND_CALLBACK(text)            \
  vorla_return_val_if_fail(app != NULL, NULL);       \
  vorla_return_val_if_fail(VORLA_IS_APP(app), NULL); \
  vorla_return_val_if_fail(text != NULL, NULL);      \
  vorla_return_val_if_fail(callback != NULL, NULL);  \
  if (vorla::app_closed(app)) return nullptr

using vorla::kLibraryDomain;
using vorla::translate;

constexpr guint kFlashMs = 3000;

VorlaAppBar *appbar_of(VorlaApp *app) {
  return app->statusbar && VORLA_IS_APPBAR(app->statusbar) ? VORLA_APPBAR(app->statusbar) : nullptr;
}
// Whether the widget shows when its window does: it and every container
// up to the window are visible.
bool shown_in_window(GtkWidget *widget, VorlaApp *app) {
  for (GtkWidget *w = widget; w && w != GTK_WIDGET(app); w = w->parent)
    if (!GTK_WIDGET_VISIBLE(w)) return false;
  return true;
}
// A status the application has hidden is read by no one, and its prompt
// would take the focus and a modal question's grab out of sight: the
// window has no status to tell or ask in.
bool bar_has_status(VorlaApp *app) {
  VorlaAppBar *bar = appbar_of(app);
  return bar && bar->status && shown_in_window(bar->status, app);
}
bool bar_has_progress(VorlaApp *app) {
  VorlaAppBar *bar = appbar_of(app);
  return bar && bar->progress;
}
// The preferences alone do not make a bar interactive: one made never to
// be has a label and cannot take an answer, so what would be asked in it
// goes to a dialog instead of being lost.
bool interactive_bar_in_use(VorlaApp *app) {
  return bar_has_status(app) && appbar_of(app)->interactive &&
         vorla_preferences_get_statusbar_dialog() && vorla_preferences_get_statusbar_interactive();
}

// Timeout work holds GDK's lock; the calls do nothing unless the
// application called gdk_threads_init.
struct GdkLock {
  GdkLock() { gdk_threads_enter(); }
  ~GdkLock() { gdk_threads_leave(); }
};

void focus_prompt(VorlaApp *app) {
  VorlaAppBar *bar = appbar_of(app);
  gtk_window_set_focus(GTK_WINDOW(app), bar->status);
  gtk_window_activate_focus(GTK_WINDOW(app));
  if (GTK_WIDGET(app)->window) gdk_window_raise(GTK_WIDGET(app)->window);
}

// The caller's text, in the locale's encoding, joined with one of the
// library's, which its catalogue gives in UTF-8: each part is made UTF-8 on
// its own, since a text of both encodings converts as neither.
std::string join_utf8(const gchar *first, const gchar *second) {
  return vorla::utf8_text(first) + vorla::utf8_text(second);
}

// --- Prompts in the bar --------------------------------------------------

// One prompt's handlers on the bar. It goes with its "clear_prompt"
// handler: when the prompt is cleared, or when the bar is destroyed with the
// prompt still shown.
struct Prompt {
  VorlaAppBar *bar;
  gulong response_id;
  gulong clear_id;
  VorlaReplyCallback reply;
  VorlaStringCallback string;
  gpointer data;
  bool *gone;  // set while an answer's callback runs; told when the record goes
};

void free_prompt(gpointer data, GClosure *) {
  auto *p = static_cast<Prompt *>(data);
  if (p->gone) *p->gone = true;
  delete p;
}

void prompt_cleared(VorlaAppBar *bar, Prompt *p) {
  g_signal_handler_disconnect(bar, p->response_id);
  g_signal_handler_disconnect(bar, p->clear_id);  // frees p
}

Prompt *connect_prompt(VorlaAppBar *bar, GCallback on_response, Prompt init) {
  auto *p = new Prompt(init);
  p->bar = bar;
  p->gone = nullptr;
  p->response_id = g_signal_connect(bar, "user_response", on_response, p);
  p->clear_id = g_signal_connect_data(bar, "clear_prompt", G_CALLBACK(prompt_cleared), p,
                                      free_prompt, static_cast<GConnectFlags>(0));
  return p;
}

// Hands the answer to the caller's callback, then clears the prompt, unless
// the callback has already put up a new prompt (which cleared this one) or
// destroyed the window with the bar.
template <typename Call>
void answer_then_clear(VorlaAppBar *bar, Prompt *p, Call call) {
  bool gone = false;
  p->gone = &gone;
  call();
  if (gone) return;
  p->gone = nullptr;
  vorla_appbar_clear_prompt(bar);  // frees p
}

void message_answered(VorlaAppBar *bar, Prompt *) { vorla_appbar_clear_prompt(bar); }

void bar_message(VorlaApp *app, const gchar *message) {
  VorlaAppBar *bar = appbar_of(app);
  std::string prompt =
      message ? join_utf8(message, translate(kLibraryDomain, " (press return)")) : "";
  vorla_appbar_set_prompt(bar, message ? prompt.c_str() : nullptr, FALSE);
  // A message without text is refused by the bar's check: handlers for it
  // would take the answer of the next prompt.
  if (!bar->prompt) return;
  focus_prompt(app);
  connect_prompt(bar, G_CALLBACK(message_answered), {});
}

bool same_word(const gchar *answer, const gchar *word) {
  gchar *a = g_utf8_casefold(answer, -1), *b = g_utf8_casefold(word, -1);
  bool same = g_utf8_collate(a, b) == 0;
  g_free(a);
  g_free(b);
  return same;
}

void question_answered(VorlaAppBar *bar, Prompt *p) {
  gchar *response = vorla_appbar_get_response(bar);
  vorla_return_if_fail(response != NULL);
  gint reply = -1;
  if (same_word(response, translate(kLibraryDomain, "y")) ||
      same_word(response, translate(kLibraryDomain, "yes")))
    reply = 0;
  else if (same_word(response, translate(kLibraryDomain, "n")) ||
           same_word(response, translate(kLibraryDomain, "no")))
    reply = 1;
  g_free(response);
  if (reply < 0) {
    // The question stays for another try.
    gdk_display_beep(gtk_widget_get_display(GTK_WIDGET(bar)));
    return;
  }
  answer_then_clear(bar, p, [p, reply] { p->reply(reply, p->data); });
}

void bar_question(VorlaApp *app, const gchar *question, const gchar *suffix, gboolean modal,
                  VorlaReplyCallback callback, gpointer data) {
  VorlaAppBar *bar = appbar_of(app);
  vorla_appbar_set_prompt(bar, join_utf8(question, translate(kLibraryDomain, suffix)).c_str(),
                          modal);
  focus_prompt(app);
  Prompt init = {};
  init.reply = callback;
  init.data = data;
  connect_prompt(bar, G_CALLBACK(question_answered), init);
}

void request_answered(VorlaAppBar *bar, Prompt *p) {
  gchar *answer = vorla_appbar_get_response(bar);
  answer_then_clear(bar, p, [p, answer] { p->string(answer, p->data); });
}

// --- Flash ---------------------------------------------------------------

struct Flash {
  VorlaApp *app;
  guint timeout_id;
  gulong destroy_id;
};

// The window's flash that is up, if any: a new flash takes its place, so
// that the earlier one's end does not cut the new one short.
constexpr char kFlashKey[] = "vorla-app-flash";

void forget_flash(Flash *f) {
  g_signal_handler_disconnect(f->app, f->destroy_id);
  g_object_set_data(G_OBJECT(f->app), kFlashKey, nullptr);
  delete f;
}

gboolean flash_over(gpointer p) {
  GdkLock lock;
  auto *f = static_cast<Flash *>(p);
  // The status bar may have gone (or been replaced) meanwhile.
  if (VorlaAppBar *bar = appbar_of(f->app)) vorla_appbar_refresh(bar);
  forget_flash(f);
  return FALSE;
}

void end_flash(Flash *f) {
  g_source_remove(f->timeout_id);
  forget_flash(f);
}

void flash_window_destroyed(GtkWidget *, Flash *f) { end_flash(f); }

GtkWidget *question_dialog(VorlaApp *app, const gchar *question, bool ok_cancel, bool modal,
                           VorlaReplyCallback callback, gpointer data) {
  GtkWindow *parent = GTK_WINDOW(app);
  if (ok_cancel)
    return modal ? vorla_ok_cancel_dialog_modal_parented(question, callback, data, parent)
                 : vorla_ok_cancel_dialog_parented(question, callback, data, parent);
  return modal ? vorla_question_dialog_modal_parented(question, callback, data, parent)
               : vorla_question_dialog_parented(question, callback, data, parent);
}

GtkWidget *ask(VorlaApp *app, const gchar *question, bool ok_cancel, bool modal,
               VorlaReplyCallback callback, gpointer data) {
  if (interactive_bar_in_use(app)) {
    bar_question(app, question,
                 ok_cancel ? VORLA_N_("  - OK? (yes or no)") : VORLA_N_(" (yes or no)"), modal,
                 callback, data);
    return nullptr;
  }
  return question_dialog(app, question, ok_cancel, modal, callback, data);
}

}  // namespace

// --- Progress --------------------------------------------------------------

struct _VorlaAppProgressKey {
  GtkWidget *bar;     // the dialog's progress bar; NULL in the app bar
  GtkWidget *widget;  // the dialog (NULL once it closed) or the app bar
  guint timeout_id;
  gulong destroy_id;  // on the window's "destroy"
  VorlaApp *app;
  VorlaAppProgressFunc percentage_cb;
  VorlaAppProgressCancelFunc cancel_cb;
  gpointer data;
  gulong dialog_destroy_id;  // on the dialog's or the app bar's "destroy"
  int in_callbacks;          // the caller's callbacks running on the key
  bool ended;                // the display was ended while one ran
};

namespace {

// Runs one of the caller's callbacks on the key. The callback may end the
// display: a finished task does so from its percentage callback, and a
// cancel callback by destroying the window. The key is then freed here,
// once no callback uses it any more; returns false in that case.
template <typename Call>
bool call_back(VorlaAppProgressKey *key, Call call) {
  ++key->in_callbacks;
  call();
  --key->in_callbacks;
  if (!key->ended) return true;
  if (key->in_callbacks == 0) g_free(key);
  return false;
}

gboolean progress_update(gpointer p) {
  GdkLock lock;
  auto *key = static_cast<VorlaAppProgressKey *>(p);
  gdouble done = 0.0;
  if (call_back(key, [key, &done] { done = key->percentage_cb(key->data); }))
    vorla_app_set_progress(key, done);
  return TRUE;
}

void progress_window_destroyed(GtkWidget *, VorlaAppProgressKey *key) {
  vorla_app_progress_done(key);
}

// The window manager or a click closed the dialog, or the window's status
// bar that showed the progress went: the key must not keep pointers to it.
void progress_dialog_destroyed(GtkWidget *, VorlaAppProgressKey *key) {
  key->widget = nullptr;
  key->bar = nullptr;
  key->dialog_destroy_id = 0;
}

void progress_cancelled(GtkWidget *, gint, VorlaAppProgressKey *key) {
  if (key->cancel_cb && !call_back(key, [key] { key->cancel_cb(key->data); })) return;
  // The dialog closes itself after the click.
  if (key->widget && key->dialog_destroy_id)
    g_signal_handler_disconnect(key->widget, key->dialog_destroy_id);
  key->dialog_destroy_id = 0;
  key->widget = nullptr;
  key->bar = nullptr;
  vorla_app_progress_done(key);
}

VorlaAppProgressKey *progress_start(VorlaApp *app, const gchar *description, guint32 interval,
                                    VorlaAppProgressFunc percentage_cb,
                                    VorlaAppProgressCancelFunc cancel_cb, gpointer data) {
  // A closed window shows no progress and calls nothing back.
  if (vorla::app_closed(app)) return nullptr;
  auto *key = g_new0(VorlaAppProgressKey, 1);
  key->app = app;
  key->percentage_cb = percentage_cb;
  key->cancel_cb = cancel_cb;
  key->data = data;
  if (bar_has_progress(app) && vorla_preferences_get_statusbar_dialog()) {
    key->widget = app->statusbar;
    key->dialog_destroy_id =
        g_signal_connect(key->widget, "destroy", G_CALLBACK(progress_dialog_destroyed), key);
    vorla_appbar_set_status(VORLA_APPBAR(app->statusbar), description);
  } else {
    GtkWidget *dialog =
        vorla_dialog_new(translate(kLibraryDomain, "Progress"), "Button_Cancel", NULL);
    vorla_dialog_set_close(VORLA_DIALOG(dialog), TRUE);
    vorla_dialog_set_parent(VORLA_DIALOG(dialog), GTK_WINDOW(app));
    g_signal_connect(dialog, "clicked", G_CALLBACK(progress_cancelled), key);
    // The description comes in the locale's encoding; GTK 2 shows only
    // UTF-8.
    GtkWidget *label = gtk_label_new(vorla::utf8_text(description).c_str());
    key->bar = gtk_progress_bar_new();
    gtk_box_pack_start(GTK_BOX(VORLA_DIALOG(dialog)->vbox), label, TRUE, TRUE, 8);
    gtk_box_pack_start(GTK_BOX(VORLA_DIALOG(dialog)->vbox), key->bar, TRUE, TRUE, 8);
    key->widget = dialog;
    key->dialog_destroy_id =
        g_signal_connect(dialog, "destroy", G_CALLBACK(progress_dialog_destroyed), key);
    gtk_widget_show_all(dialog);
  }
  if (percentage_cb) key->timeout_id = gtk_timeout_add(interval, progress_update, key);
  key->destroy_id = g_signal_connect(app, "destroy", G_CALLBACK(progress_window_destroyed), key);
  return key;
}

}  // namespace

GtkWidget *vorla_app_message(VorlaApp *app, const gchar *message) try {
  vorla_return_val_if_fail(app != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_APP(app), NULL);
  if (vorla::app_closed(app)) return nullptr;
  if (vorla_preferences_get_statusbar_dialog() && interactive_bar_in_use(app)) {
    bar_message(app, message);
    return nullptr;
  }
  return vorla_ok_dialog_parented(message, GTK_WINDOW(app));
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_app_error(VorlaApp *app, const gchar *error) try {
  vorla_return_val_if_fail(app != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_APP(app), NULL);
  vorla_return_val_if_fail(error != NULL, NULL);
  if (vorla::app_closed(app)) return nullptr;
  if (interactive_bar_in_use(app)) {
    gdk_display_beep(gtk_widget_get_display(GTK_WIDGET(app)));
    bar_message(app, join_utf8(translate(kLibraryDomain, "ERROR: "), error).c_str());
    return nullptr;
  }
  return vorla_error_dialog_parented(error, GTK_WINDOW(app));
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_app_warning(VorlaApp *app, const gchar *warning) {
  vorla_return_val_if_fail(app != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_APP(app), NULL);
  vorla_return_val_if_fail(warning != NULL, NULL);
  if (vorla::app_closed(app)) return nullptr;
  if (bar_has_status(app) && vorla_preferences_get_statusbar_dialog()) {
    gdk_display_beep(gtk_widget_get_display(GTK_WIDGET(app)));
    vorla_app_flash(app, join_utf8(translate(kLibraryDomain, "Warning: "), warning).c_str());
    return nullptr;
  }
  return vorla_warning_dialog_parented(warning, GTK_WINDOW(app));
}

void vorla_app_flash(VorlaApp *app, const gchar *flash) try {
  vorla_return_if_fail(app != NULL);
  vorla_return_if_fail(VORLA_IS_APP(app));
  vorla_return_if_fail(flash != NULL);
  if (vorla::app_closed(app)) return;
  vorla_return_if_fail(VORLA_IS_APPBAR(app->statusbar));
  if (!bar_has_status(app)) return;
  vorla_appbar_set_status(VORLA_APPBAR(app->statusbar), flash);
  if (auto *earlier = static_cast<Flash *>(g_object_get_data(G_OBJECT(app), kFlashKey)))
    end_flash(earlier);
  auto *f = new Flash{app, 0, 0};
  g_object_set_data(G_OBJECT(app), kFlashKey, f);
  f->timeout_id = gtk_timeout_add(kFlashMs, flash_over, f);
  f->destroy_id = g_signal_connect(app, "destroy", G_CALLBACK(flash_window_destroyed), f);
} catch (...) {
  vorla::caught(__func__);
}

GtkWidget *vorla_app_question(VorlaApp *app, const gchar *question, VorlaReplyCallback callback,
                              gpointer data) try {
  CHECK_APP_TEXT_AND_CALLBACK(question);
  return ask(app, question, false, false, callback, data);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_app_question_modal(VorlaApp *app, const gchar *question,
                                    VorlaReplyCallback callback, gpointer data) try {
  CHECK_APP_TEXT_AND_CALLBACK(question);
  return ask(app, question, false, true, callback, data);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_app_ok_cancel(VorlaApp *app, const gchar *message, VorlaReplyCallback callback,
                               gpointer data) try {
  CHECK_APP_TEXT_AND_CALLBACK(message);
  return ask(app, message, true, false, callback, data);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_app_ok_cancel_modal(VorlaApp *app, const gchar *message,
                                     VorlaReplyCallback callback, gpointer data) try {
  CHECK_APP_TEXT_AND_CALLBACK(message);
  return ask(app, message, true, true, callback, data);
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_app_request_string(VorlaApp *app, const gchar *prompt,
                                    VorlaStringCallback callback, gpointer data) try {
  CHECK_APP_TEXT_AND_CALLBACK(prompt);
  if (interactive_bar_in_use(app)) {
    VorlaAppBar *bar = appbar_of(app);
    vorla_appbar_set_prompt(bar, prompt, FALSE);
    Prompt init = {};
    init.string = callback;
    init.data = data;
    connect_prompt(bar, G_CALLBACK(request_answered), init);
    return nullptr;
  }
  // The request dialog itself, not its deprecated wrapper, which would
  // announce its deprecation at every request.
  return vorla_request_dialog(FALSE, prompt, nullptr, 0, callback, data, GTK_WINDOW(app));
} catch (...) {
  return vorla::caught(__func__, nullptr);
}

GtkWidget *vorla_app_request_password(VorlaApp *app, const gchar *prompt,
                                      VorlaStringCallback callback, gpointer data) {
  CHECK_APP_TEXT_AND_CALLBACK(prompt);
  return vorla_request_dialog(TRUE, prompt, nullptr, 0, callback, data, GTK_WINDOW(app));
}

VorlaAppProgressKey *vorla_app_progress_timeout(VorlaApp *app, const gchar *description,
                                                guint32 interval,
                                                VorlaAppProgressFunc percentage_cb,
                                                VorlaAppProgressCancelFunc cancel_cb,
                                                gpointer data) try {
  vorla_return_val_if_fail(app != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_APP(app), NULL);
  vorla_return_val_if_fail(description != NULL, NULL);
  vorla_return_val_if_fail(percentage_cb != NULL, NULL);
  return progress_start(app, description, interval, percentage_cb, cancel_cb, data);
} catch (...) {
  return vorla::caught(__func__, static_cast<VorlaAppProgressKey *>(nullptr));
}

VorlaAppProgressKey *vorla_app_progress_manual(VorlaApp *app, const gchar *description,
                                               VorlaAppProgressCancelFunc cancel_cb,
                                               gpointer data) try {
  vorla_return_val_if_fail(app != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_APP(app), NULL);
  vorla_return_val_if_fail(description != NULL, NULL);
  return progress_start(app, description, 0, nullptr, cancel_cb, data);
} catch (...) {
  return vorla::caught(__func__, static_cast<VorlaAppProgressKey *>(nullptr));
}

void vorla_app_set_progress(VorlaAppProgressKey *key, gdouble percent) {
  vorla_return_if_fail(key != NULL);
  if (key->bar)
    gtk_progress_bar_update(GTK_PROGRESS_BAR(key->bar), percent);
  else if (key->widget && VORLA_IS_APPBAR(key->widget))
    vorla_appbar_set_progress(VORLA_APPBAR(key->widget), percent);
}

void vorla_app_progress_done(VorlaAppProgressKey *key) {
  vorla_return_if_fail(key != NULL);
  if (key->ended) return;  // already ended by a callback that is still running
  if (key->timeout_id) {
    g_source_remove(key->timeout_id);
    key->timeout_id = 0;
  }
  g_signal_handler_disconnect(key->app, key->destroy_id);
  if (key->widget) g_signal_handler_disconnect(key->widget, key->dialog_destroy_id);
  if (key->widget && VORLA_IS_APPBAR(key->widget))
    vorla_appbar_set_progress(VORLA_APPBAR(key->widget), 0.0);
  else if (key->widget)
    vorla_dialog_close(VORLA_DIALOG(key->widget));
  if (key->in_callbacks > 0) {
    key->ended = true;  // freed when the callback returns
    return;
  }
  g_free(key);
}
