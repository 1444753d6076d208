// The application bar: progress bar, status stack and the interactive
// prompt with its guards.

#include "vorla-appbar.h"

#include <gdk/gdkkeysyms.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-entry-focus.h"
#include "vorla-guard.h"
#include "vorla-preferences.h"
#include "vorla-type-register.h"
#include "vorla-utf8-text.h"

namespace {

enum { USER_RESPONSE, CLEAR_PROMPT, LAST_SIGNAL };
guint klass_signals[LAST_SIGNAL] = {0};
GtkHBoxClass *parent_class = nullptr;

// Text before editable_start belongs to the prompt: insertions there are
// refused while a prompt is shown.
void entry_insert_text(GtkEditable *, const gchar *, gint, gint *position, VorlaAppBar *ab) {
  if (!ab->prompt) return;
  if (*position < ab->editable_start) g_signal_stop_emission_by_name(ab->status, "insert_text");
}

void entry_delete_text(GtkEditable *entry, gint start, gint, VorlaAppBar *ab) {
  vorla_return_if_fail(VORLA_IS_APPBAR(ab));
  vorla_return_if_fail(GTK_IS_ENTRY(entry));
  vorla_return_if_fail(ab->interactive);
  if (!ab->prompt) return;
  if (start < ab->editable_start) {
    g_signal_stop_emission_by_name(entry, "delete_text");
    gdk_display_beep(gtk_widget_get_display(GTK_WIDGET(entry)));
  }
}

// A program may hold its bar past the closing of its window, which took
// the entry, label and progress bar: the bar then shows, asks and answers
// nothing.
bool gone(VorlaAppBar *ab) { return vorla::destroyed(GTK_OBJECT(ab)); }

// The answer begun after a prompt, kept while a hint or flash is shown in
// its place, until the refresh that shows the prompt again.
constexpr char kAnswerKey[] = "vorla-appbar-answer";

// Whether the entry shows the prompt, with the answer typed so far after
// it.
bool prompt_shown(VorlaAppBar *ab) {
  return ab->prompt && ab->editable_start == g_utf8_strlen(ab->prompt, -1) &&
         g_str_has_prefix(gtk_entry_get_text(GTK_ENTRY(ab->status)), ab->prompt);
}

// The answer typed so far: kept from under a hint, or read after the
// prompt shown.
std::string answer_begun(VorlaAppBar *ab) {
  if (auto *kept = static_cast<const gchar *>(g_object_get_data(G_OBJECT(ab), kAnswerKey)))
    return kept;
  if (!prompt_shown(ab)) return "";
  return gtk_entry_get_text(GTK_ENTRY(ab->status)) + strlen(ab->prompt);
}

// A key typed while a hint or flash covers the prompt brings the prompt
// back, with the answer begun, and goes into the answer; Enter answers with
// what is kept.
gboolean entry_key_uncovers(GtkWidget *, GdkEventKey *event, VorlaAppBar *ab) {
  if (!ab->prompt || !g_object_get_data(G_OBJECT(ab), kAnswerKey)) return FALSE;
  if (event->keyval == GDK_Return || event->keyval == GDK_KP_Enter ||
      event->keyval == GDK_ISO_Enter)
    return FALSE;
  vorla::Held hold(ab);
  vorla_appbar_refresh(ab);
  return gone(ab);
}

// Ctrl+G, also with Caps Lock on, when the key comes as G.
gboolean entry_key_press(GtkWidget *, GdkEventKey *event, VorlaAppBar *ab) {
  if (gdk_keyval_to_lower(event->keyval) == GDK_g && (event->state & GDK_CONTROL_MASK)) {
    vorla_appbar_clear_prompt(ab);
    return TRUE;
  }
  return FALSE;
}

void entry_activate(GtkEntry *, VorlaAppBar *ab) {
  gtk_signal_emit(GTK_OBJECT(ab), klass_signals[USER_RESPONSE]);
}

// Set while a modal prompt stands.
const char kModalKey[] = "vorla-appbar-modal";

// A modal prompt holds the GTK grab while its entry is on show: a grab
// kept by an entry hidden with its bar or its window would take every key
// and click of the application out of the user's sight. An insensitive
// entry holds none (GTK takes it away) and takes it back when it is made
// sensitive again.
void follow_shown(VorlaAppBar *ab) {
  if (gone(ab) || !ab->interactive) return;
  GtkWidget *entry = ab->status;
  GtkWidget *top = gtk_widget_get_toplevel(entry);
  bool shown = GTK_WIDGET_MAPPED(entry) && (!GTK_WIDGET_TOPLEVEL(top) || GTK_WIDGET_MAPPED(top)) &&
               GTK_WIDGET_IS_SENSITIVE(entry);
  bool modal = ab->prompt && g_object_get_data(G_OBJECT(ab), kModalKey);
  if (modal && shown && !gtk_widget_has_grab(entry))
    gtk_grab_add(entry);
  else if (!(modal && shown) && gtk_widget_has_grab(entry))
    gtk_grab_remove(entry);
}

// Set while a prompt waits for its hidden entry to be shown to take the
// keyboard focus.
const char kFocusOwedKey[] = "vorla-appbar-focus-owed";

// Whether the entry shows once its window does.
bool in_sight(GtkWidget *entry) {
  for (GtkWidget *w = entry; w && !GTK_WIDGET_TOPLEVEL(w); w = w->parent)
    if (!GTK_WIDGET_VISIBLE(w)) return false;
  return true;
}

// A hidden entry takes no keyboard focus: the keys typed meanwhile would
// go into an answer out of the user's sight. It takes it once shown.
void give_focus(VorlaAppBar *ab) {
  bool shown = in_sight(ab->status);
  g_object_set_data(G_OBJECT(ab), kFocusOwedKey, shown ? nullptr : GINT_TO_POINTER(1));
  if (shown) gtk_widget_grab_focus(ab->status);
}

void shown_changed(GtkWidget *, VorlaAppBar *ab) {
  follow_shown(ab);
  if (!gone(ab) && ab->prompt && GTK_WIDGET_MAPPED(ab->status) &&
      g_object_get_data(G_OBJECT(ab), kFocusOwedKey))
    give_focus(ab);
}
void sensitivity_changed(GtkWidget *, GtkStateType, VorlaAppBar *ab) { follow_shown(ab); }

// The window's own map and unmap leave the entry's flags as they are: the
// entry follows the window it is in.
void entry_hierarchy_changed(GtkWidget *entry, GtkWidget *previous, VorlaAppBar *ab) {
  if (previous)
    g_signal_handlers_disconnect_by_func(previous, reinterpret_cast<gpointer>(shown_changed), ab);
  GtkWidget *top = gtk_widget_get_toplevel(entry);
  if (GTK_WIDGET_TOPLEVEL(top))
    for (const char *signal : {"map", "unmap"})
      g_signal_connect_object(top, signal, G_CALLBACK(shown_changed), ab,
                              static_cast<GConnectFlags>(G_CONNECT_AFTER));
  follow_shown(ab);
}

void vorla_appbar_class_init(VorlaAppBarClass *klass);
void vorla_appbar_init(VorlaAppBar *ab);
void vorla_appbar_destroy(GtkObject *object);

}  // namespace

VORLA_DEFINE_TYPE(vorla_appbar_get_type, VorlaAppBar, VorlaAppBarClass, GTK_TYPE_HBOX,
                  vorla_appbar_class_init, vorla_appbar_init)

namespace {

void vorla_appbar_class_init(VorlaAppBarClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  parent_class = static_cast<GtkHBoxClass *>(gtk_type_class(GTK_TYPE_HBOX));
  object_class->destroy = vorla_appbar_destroy;
  klass->user_response = nullptr;
  klass->clear_prompt = nullptr;
  klass_signals[USER_RESPONSE] = gtk_signal_new(
      "user_response", GTK_RUN_LAST, GTK_CLASS_TYPE(object_class),
      GTK_SIGNAL_OFFSET(VorlaAppBarClass, user_response), gtk_marshal_NONE__NONE, GTK_TYPE_NONE, 0);
  klass_signals[CLEAR_PROMPT] = gtk_signal_new(
      "clear_prompt", GTK_RUN_LAST, GTK_CLASS_TYPE(object_class),
      GTK_SIGNAL_OFFSET(VorlaAppBarClass, clear_prompt), gtk_marshal_NONE__NONE, GTK_TYPE_NONE, 0);
}

void vorla_appbar_init(VorlaAppBar *ab) {
  ab->progress = nullptr;
  ab->status = nullptr;
  ab->interactive = FALSE;
  ab->editable_start = 0;
  ab->prompt = nullptr;
  ab->status_stack = nullptr;
  ab->default_status = nullptr;
}

void vorla_appbar_destroy(GtkObject *object) {
  vorla_return_if_fail(object != NULL);
  vorla_return_if_fail(VORLA_IS_APPBAR (object));
  VorlaAppBar *ab = VORLA_APPBAR(object);
  vorla::first_destroy(object);
  if (ab->status_stack) vorla_appbar_clear_stack(ab);
  vorla::clear(ab->default_status, g_free);
  vorla::clear(ab->prompt, g_free);
  ab->status = nullptr;
  ab->progress = nullptr;
  vorla::chain_destroy(GTK_OBJECT_CLASS(parent_class), object);
}

}  // namespace

GtkWidget *vorla_appbar_new(gboolean has_progress, gboolean has_status,
                            VorlaPreferencesType interactivity) {
  VorlaAppBar *ab = VORLA_APPBAR(gtk_type_new(vorla_appbar_get_type()));
  vorla_appbar_construct(ab, has_progress, has_status, interactivity);
  return GTK_WIDGET(ab);
}

void vorla_appbar_construct(VorlaAppBar *ab, gboolean has_progress, gboolean has_status,
                            VorlaPreferencesType interactivity) {
  vorla_return_if_fail(((has_status == FALSE) && (interactivity == VORLA_PREFERENCES_NEVER)) || (has_status == TRUE));
  GtkBox *box = GTK_BOX(ab);
  box->spacing = 4;
  box->homogeneous = FALSE;
  bool meter_right = vorla_preferences_get_statusbar_meter_on_right();
  if (has_progress) {
    ab->progress = gtk_progress_bar_new();
    if (!meter_right) gtk_box_pack_start(box, ab->progress, FALSE, FALSE, 0);
  }
  if (has_status) {
    ab->interactive =
        interactivity == VORLA_PREFERENCES_ALWAYS ||
        (interactivity == VORLA_PREFERENCES_USER && vorla_preferences_get_statusbar_interactive());
    if (ab->interactive) {
      ab->status = gtk_entry_new();
      gtk_entry_set_editable(GTK_ENTRY(ab->status), FALSE);
      gtk_box_pack_start(box, ab->status, TRUE, TRUE, 0);
      g_signal_connect(ab->status, "delete_text", G_CALLBACK(entry_delete_text), ab);
      g_signal_connect(ab->status, "insert_text", G_CALLBACK(entry_insert_text), ab);
      g_signal_connect(ab->status, "key_press_event", G_CALLBACK(entry_key_uncovers), ab);
      g_signal_connect_after(ab->status, "key_press_event", G_CALLBACK(entry_key_press), ab);
      g_signal_connect(ab->status, "activate", G_CALLBACK(entry_activate), ab);
      for (const char *signal : {"map", "unmap"})
        g_signal_connect_after(ab->status, signal, G_CALLBACK(shown_changed), ab);
      g_signal_connect(ab->status, "hierarchy_changed", G_CALLBACK(entry_hierarchy_changed), ab);
      g_signal_connect(ab->status, "state_changed", G_CALLBACK(sensitivity_changed), ab);
      // The answer goes after the prompt, which is not selected.
      vorla::focus_entry_unselected(ab->status);
    } else {
      GtkWidget *frame = gtk_frame_new(nullptr);
      gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
      ab->status = gtk_label_new("");
      gtk_misc_set_alignment(GTK_MISC(ab->status), 0.0, 0.0);
      gtk_box_pack_start(box, frame, TRUE, TRUE, 0);
      gtk_container_add(GTK_CONTAINER(frame), ab->status);
      gtk_widget_show(frame);
    }
  } else {
    ab->status = nullptr;
    ab->interactive = FALSE;
  }
  if (has_progress && meter_right) gtk_box_pack_start(box, ab->progress, FALSE, FALSE, 0);
  if (ab->status) gtk_widget_show(ab->status);
  if (ab->progress) gtk_widget_show(ab->progress);
}

void vorla_appbar_set_status(VorlaAppBar *appbar, const gchar *status) try {
  vorla_return_if_fail(appbar != NULL);
  vorla_return_if_fail(status != NULL);
  vorla_return_if_fail(VORLA_IS_APPBAR(appbar));
  if (!appbar->status) return;
  // Texts come in the locale's encoding from catalogues and callers; GTK 2
  // shows only UTF-8.
  std::string text = vorla::utf8_text(status);
  if (appbar->interactive) {
    // A hint or flash shown over a prompt replaces the prompt's text: the
    // prompt's guards, which keep the user's typing after the prompt, let
    // the bar's own text through, and the next refresh brings the prompt
    // back, with the answer begun kept meanwhile.
    vorla::Held hold(appbar);
    if (appbar->prompt && !g_object_get_data(G_OBJECT(appbar), kAnswerKey))
      g_object_set_data_full(G_OBJECT(appbar), kAnswerKey, g_strdup(answer_begun(appbar).c_str()),
                             g_free);
    gint start = appbar->editable_start;
    appbar->editable_start = 0;
    gtk_entry_set_text(GTK_ENTRY(appbar->status), text.c_str());
    appbar->editable_start = start;
    // Keys typed while the prompt is covered would go into the covering
    // text: the first brings the prompt back.
    if (appbar->prompt) gtk_entry_set_editable(GTK_ENTRY(appbar->status), FALSE);
  } else
    gtk_label_set_text(GTK_LABEL(appbar->status), text.c_str());
} catch (...) {
  vorla::caught(__func__);
}

void vorla_appbar_set_default(VorlaAppBar *appbar, const gchar *default_status) {
  vorla_return_if_fail(appbar != NULL);
  vorla_return_if_fail(default_status != NULL);
  vorla_return_if_fail(VORLA_IS_APPBAR(appbar));
  if (gone(appbar)) return;
  vorla::replace_copy(appbar->default_status, default_status);
  vorla_appbar_refresh(appbar);
}

void vorla_appbar_push(VorlaAppBar *appbar, const gchar *status) {
  vorla_return_if_fail(appbar != NULL);
  vorla_return_if_fail(status != NULL);
  vorla_return_if_fail(VORLA_IS_APPBAR(appbar));
  if (gone(appbar)) return;
  appbar->status_stack = g_slist_prepend(appbar->status_stack, g_strdup(status));
  vorla_appbar_refresh(appbar);
}

void vorla_appbar_pop(VorlaAppBar *appbar) {
  vorla_return_if_fail(appbar != NULL);
  vorla_return_if_fail(VORLA_IS_APPBAR(appbar));
  if (appbar->status_stack) {
    GSList *top = appbar->status_stack;
    g_free(top->data);
    appbar->status_stack = g_slist_delete_link(top, top);
  }
  vorla_appbar_refresh(appbar);
}

void vorla_appbar_clear_stack(VorlaAppBar *appbar) {
  vorla_return_if_fail(appbar != NULL);
  vorla_return_if_fail(VORLA_IS_APPBAR(appbar));
  g_slist_free_full(appbar->status_stack, g_free);
  appbar->status_stack = nullptr;
  vorla_appbar_refresh(appbar);
}

void vorla_appbar_refresh(VorlaAppBar *appbar) {
  vorla_return_if_fail(appbar != NULL);
  vorla_return_if_fail(VORLA_IS_APPBAR(appbar));
  if (gone(appbar)) return;
  if (appbar->prompt) {
    vorla_return_if_fail(appbar->interactive);
    GtkEntry *entry = GTK_ENTRY(appbar->status);
    // The answer the user has begun stays after the prompt: the stack's
    // changes and a hint's end do not take it.
    std::string text = appbar->prompt + answer_begun(appbar);
    g_object_set_data(G_OBJECT(appbar), kAnswerKey, nullptr);
    gtk_entry_set_editable(entry, TRUE);
    appbar->editable_start = 0;
    // The entry's "changed" handlers may close the bar's window, or clear
    // the prompt, whose clear showed the status text already.
    vorla::Held hold(appbar);
    gtk_entry_set_text(entry, text.c_str());
    if (gone(appbar) || !appbar->prompt) return;
    appbar->editable_start = static_cast<gint>(g_utf8_strlen(appbar->prompt, -1));
    gtk_editable_set_position(GTK_EDITABLE(entry), -1);
    give_focus(appbar);
    return;
  }
  if (appbar->interactive) {
    g_object_set_data(G_OBJECT(appbar), kFocusOwedKey, nullptr);
    appbar->editable_start = 0;
    gtk_entry_set_editable(GTK_ENTRY(appbar->status), FALSE);
    g_object_set_data(G_OBJECT(appbar), kModalKey, nullptr);
    gtk_grab_remove(appbar->status);
  }
  const gchar *text = appbar->status_stack ? static_cast<const gchar *>(appbar->status_stack->data)
                      : appbar->default_status ? appbar->default_status
                                               : "";
  vorla_appbar_set_status(appbar, text);
}

void vorla_appbar_set_prompt(VorlaAppBar *appbar, const gchar *prompt, gboolean modal) try {
  vorla_return_if_fail(appbar != NULL);
  vorla_return_if_fail(prompt != NULL);
  vorla_return_if_fail(appbar->interactive);
  if (gone(appbar)) return;
  // The caller's text may be the prompt that is cleared first. The prompt
  // is kept as the entry shows it, in UTF-8, so that its length counts the
  // entry's characters.
  gchar *text = g_strconcat(vorla::utf8_text(prompt).c_str(), "  ", nullptr);
  if (appbar->prompt) {
    // A "clear_prompt" handler may close the window the bar is in.
    vorla::Held hold(appbar);
    vorla_appbar_clear_prompt(appbar);
    if (vorla::destroyed(GTK_OBJECT(appbar))) {
      g_free(text);
      return;
    }
    // A handler may have asked a question of its own meanwhile: the
    // caller's prompt replaces it, and its grab goes with it.
    if (appbar->prompt) {
      g_free(appbar->prompt);
      appbar->prompt = nullptr;
      gtk_grab_remove(appbar->status);
    }
  }
  appbar->prompt = text;
  g_object_set_data(G_OBJECT(appbar), kModalKey, GINT_TO_POINTER(modal ? TRUE : FALSE));
  follow_shown(appbar);
  vorla_appbar_refresh(appbar);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_appbar_clear_prompt(VorlaAppBar *appbar) {
  vorla_return_if_fail(appbar != NULL);
  vorla_return_if_fail(appbar->interactive);
  if (gone(appbar)) return;
  // Only a prompt removed is reported.
  bool had_prompt = appbar->prompt != nullptr;
  g_free(appbar->prompt);
  appbar->prompt = nullptr;
  g_object_set_data(G_OBJECT(appbar), kAnswerKey, nullptr);
  // Showing the status text may close the bar's window, as above.
  vorla::Held hold(appbar);
  vorla_appbar_refresh(appbar);
  if (had_prompt && !gone(appbar)) gtk_signal_emit(GTK_OBJECT(appbar), klass_signals[CLEAR_PROMPT]);
}

gchar *vorla_appbar_get_response(VorlaAppBar *appbar) {
  vorla_return_val_if_fail(appbar != NULL, NULL);
  vorla_return_val_if_fail(appbar->interactive, NULL);
  // A closed bar's prompt went with its entry.
  if (gone(appbar)) return nullptr;
  vorla_return_val_if_fail(appbar->prompt != NULL, NULL);
  // Under a hint or flash the answer is the one kept from the prompt.
  if (auto *kept = static_cast<const gchar *>(g_object_get_data(G_OBJECT(appbar), kAnswerKey)))
    return g_strdup(kept);
  return gtk_editable_get_chars(GTK_EDITABLE(appbar->status), appbar->editable_start, -1);
}

void vorla_appbar_set_progress(VorlaAppBar *ab, gfloat percentage) {
  vorla_return_if_fail(ab != NULL);
  // A bar made with progress has lost it to its window's close.
  if (VORLA_IS_APPBAR(ab) && gone(ab)) return;
  vorla_return_if_fail(ab->progress != NULL);
  vorla_return_if_fail(VORLA_IS_APPBAR(ab));
  gtk_progress_bar_update(GTK_PROGRESS_BAR(ab->progress), percentage);
}

GtkProgress *vorla_appbar_get_progress(VorlaAppBar *ab) {
  vorla_return_val_if_fail(ab != NULL, NULL);
  if (VORLA_IS_APPBAR(ab) && gone(ab)) return nullptr;
  vorla_return_val_if_fail(ab->progress != NULL, NULL);
  vorla_return_val_if_fail(VORLA_IS_APPBAR(ab), NULL);
  return GTK_PROGRESS(ab->progress);
}
