// Talking to the user during a save: the interaction requests and the keys
// that hand the turn back to the session manager, the ready-made save
// dialogs, and the application's own requests for a save or a logout with
// the question before it.
//
// The manager grants a turn through a message that libICE is still
// processing when the grant arrives; the application's function, which
// usually runs a dialog with a main loop of its own, is called from the
// main loop just after, so that "shutdown cancelled" or "die" coming in
// meanwhile never closes the connection under libSM's feet.

#include <algorithm>
#include <vector>

#include "client-private.h"
#include "vorla-config.h"
#include "vorla-destroy.h"
#include "vorla-events.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-messagebox.h"
#include "vorla-sigpipe.h"
#include "vorla-winhints.h"
#include "vorlatypes.h"

namespace {

const char kPromptKey[] = "Prompt_for_logout=true";
const char kSessionPrefix[] = "/Vorla/Session/";
// The "Cancel Logout" button a save dialog was given, kept with the dialog.
const char kCancelLogoutKey[] = "vorla-client:cancel-logout";

// Every key of the process, searched by tag.
std::vector<VorlaInteractionKey *> &all_keys() {
  static auto *keys = new std::vector<VorlaInteractionKey *>;
  return *keys;
}
gint last_tag = 0;

bool in_range(int value, int low, int high) { return value >= low && value <= high; }

VorlaInteractionKey *find_key(gint tag) {
  for (VorlaInteractionKey *key : all_keys())
    if (key->tag == tag) return key;
  return nullptr;
}

void free_key(VorlaInteractionKey *key) {
  auto &keys = all_keys();
  keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
  if (key->destroy) key->destroy(key->data);
  g_free(key);
}

// The language-binding form: three arguments after an empty first one,
// each holding the address of the key's field.
void call_marshal(VorlaInteractionKey *key) {
  GtkArg args[4] = {};
  args[0].type = GTK_TYPE_NONE;
  args[1].type = GTK_TYPE_OBJECT;
  GTK_VALUE_POINTER(args[1]) = &key->client;
  args[2].type = GTK_TYPE_INT;
  GTK_VALUE_POINTER(args[2]) = &key->tag;
  args[3].type = GTK_TYPE_VORLA_DIALOG_TYPE;
  GTK_VALUE_POINTER(args[3]) = &key->dialog_type;
  reinterpret_cast<GtkCallbackMarshal>(key->function)(nullptr, key->data, 3, args);
}

// The granted key's function, run from the main loop. A key that its
// client dropped before the turn came is only freed.
gboolean run_granted_key(gpointer tag) try {
  VorlaInteractionKey *key = find_key(GPOINTER_TO_INT(tag));
  if (!key) return FALSE;
  if (!key->client) {
    free_key(key);
    return FALSE;
  }
  if (key->interp)
    call_marshal(key);
  else
    key->function(key->client, key->tag, key->dialog_type, key->data);
  return FALSE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

void interaction_granted(SmcConn connection, SmPointer data) {
  auto *client = static_cast<VorlaClient *>(data);
  if (!client->interaction_keys) {
    vorla::SigpipeHeld held;
    SmcInteractDone(connection, False);
    return;
  }
  auto *key = static_cast<VorlaInteractionKey *>(client->interaction_keys->data);
  client->interaction_keys = g_list_remove(client->interaction_keys, key);
  key->in_use = TRUE;
  gdk_threads_add_idle(run_granted_key, GINT_TO_POINTER(key->tag));
}

// false when a check refused the request: no key was made, and data is
// still the caller's.
bool request_interaction(VorlaClient *client, VorlaDialogType dialog_type, gboolean interp,
                         VorlaInteractFunction function, gpointer data, GtkDestroyNotify destroy) {
  vorla_return_val_if_fail((client->state == VORLA_CLIENT_SAVING_PHASE_1) || (client->state == VORLA_CLIENT_SAVING_PHASE_2), false);
  vorla_return_val_if_fail((client->interact_style != VORLA_INTERACT_NONE) && ((client->interact_style == VORLA_INTERACT_ANY) || (dialog_type == VORLA_DIALOG_ERROR)), false);
  // The numbers are the protocol's own.
  if (!in_range(vorla::client::enum_bits(dialog_type), VORLA_DIALOG_ERROR, VORLA_DIALOG_NORMAL))
    vorla_assert_not_reached();
  int sm_dialog = vorla::client::enum_bits(dialog_type);
  auto *key = g_new0(VorlaInteractionKey, 1);
  key->tag = ++last_tag;
  key->client = client;
  key->dialog_type = dialog_type;
  key->interp = interp;
  key->function = function;
  key->data = data;
  key->destroy = destroy;
  all_keys().push_back(key);
  bool requested = false;
  if (client->smc_conn) {
    vorla::SigpipeHeld held;
    requested = SmcInteractRequest(client->smc_conn, sm_dialog, interaction_granted, client);
  }
  if (!requested) {
    free_key(key);
    return true;
  }
  client->interaction_keys = g_list_append(client->interaction_keys, key);
  return true;
}

// A save dialog's turn: it runs above the dock layer and, in a save
// before a shutdown, may cancel the shutdown through a button of its own.
void run_save_dialog(VorlaClient *client, gint key, VorlaDialogType, gpointer data) {
  VorlaDialog *dialog = VORLA_DIALOG(data);
  // The application destroyed the dialog while it waited for its turn:
  // nothing is left to show, and the turn goes back at once.
  if (vorla::destroyed(GTK_OBJECT(dialog))) {
    vorla_interaction_key_return(key, FALSE);
    return;
  }
  // A dialog that closing only hides may come again in a later save: it
  // keeps the one button it was given, shown in saves before a shutdown
  // only, so that it never has two and a plain save offers none.
  auto *cancel = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), kCancelLogoutKey));
  gint cancel_button = -1;
  if (client->shutdown) {
    if (!cancel) {
      vorla_dialog_append_button(dialog, vorla::translate(vorla::kLibraryDomain, "Cancel Logout"));
      cancel = GTK_WIDGET(g_list_last(dialog->buttons)->data);
      gtk_widget_set_no_show_all(cancel, TRUE);
      g_object_set_data(G_OBJECT(dialog), kCancelLogoutKey, cancel);
      g_signal_connect(cancel, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer owner) {
                         g_object_set_data(G_OBJECT(owner), kCancelLogoutKey, nullptr);
                       }),
                       dialog);
    }
    gtk_widget_show(cancel);
    cancel_button = g_list_index(dialog->buttons, cancel);
  }
  // The layer is set before the dialog maps, when window managers read it.
  gtk_widget_realize(GTK_WIDGET(dialog));
  vorla_win_hints_set_layer(GTK_WIDGET(dialog), WIN_LAYER_ABOVE_DOCK);
  gtk_widget_show_all(GTK_WIDGET(dialog));
  gint pressed = vorla_dialog_run_and_close(dialog);
  if (cancel_button >= 0 && !vorla::destroyed(GTK_OBJECT(dialog))) {
    if (auto *kept =
            static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), kCancelLogoutKey)))
      gtk_widget_hide(kept);
  }
  vorla_interaction_key_return(key, cancel_button >= 0 && pressed == cancel_button);
}

// The dialog waits for its turn: it is held until the key goes, and not
// at all when the request is refused.
void request_save_dialog(VorlaClient *client, VorlaDialogType type, VorlaDialog *dialog) {
  g_object_ref(dialog);
  if (!request_interaction(client, type, FALSE, run_save_dialog, dialog, g_object_unref))
    g_object_unref(dialog);
}

// The logout question and its check button: made at the first logout,
// hidden after each, forgotten if something destroys them.
GtkWidget *logout_box = nullptr;
GtkWidget *logout_check = nullptr;

void logout_box_destroyed(GtkWidget *, gpointer) {
  logout_box = nullptr;
  logout_check = nullptr;
}

GtkWidget *make_logout_box() {
  const gchar *buttons[] = {"Button_Yes", "Button_No", nullptr};
  GtkWidget *box = vorla_message_box_newv(
      vorla::translate(vorla::kLibraryDomain, "Really log out?"), "question", buttons);
  vorla_dialog_set_default(VORLA_DIALOG(box), 0);
  gtk_window_set_wmclass(GTK_WINDOW(box), "Logout Dialog", "VorlaUI");
  gtk_window_set_policy(GTK_WINDOW(box), FALSE, FALSE, TRUE);
  logout_check =
      gtk_check_button_new_with_label(vorla::translate(vorla::kLibraryDomain, "Ask next time"));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(logout_check), TRUE);
  gtk_box_pack_start(GTK_BOX(VORLA_DIALOG(box)->vbox), logout_check, FALSE, TRUE, 4);
  gtk_widget_show(logout_check);
  vorla_dialog_close_hides(VORLA_DIALOG(box), TRUE);
  gtk_window_set_role(GTK_WINDOW(box), "Vorla Logout Dialog");
  g_signal_connect(box, "destroy", G_CALLBACK(logout_box_destroyed), nullptr);
  return box;
}

// TRUE when the user confirms the logout. Unchecking "Ask next time"
// switches the question off for later logouts.
gboolean confirm_logout() {
  if (!logout_box) logout_box = make_logout_box();
  // The box only shows while the user wants to be asked: an answer of an
  // earlier logout does not count for this one.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(logout_check), TRUE);
  // The question stands above the dock layer, as the save dialogs do; the
  // layer is set while the box is not mapped, when window managers read it.
  gtk_widget_realize(logout_box);
  vorla_win_hints_set_layer(logout_box, WIN_LAYER_ABOVE_DOCK);
  gint answer = vorla_dialog_run(VORLA_DIALOG(logout_box));
  if (logout_check && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(logout_check))) {
    vorla_config_push_prefix(kSessionPrefix);
    vorla_config_set_bool("Prompt_for_logout", FALSE);
    vorla_config_pop_prefix();
    vorla_config_sync();
  }
  return answer == 0;
}

}  // namespace

namespace vorla::client {

bool interaction_keys_out(VorlaClient *client) {
  for (VorlaInteractionKey *key : all_keys())
    if (key->client == client) return true;
  return false;
}

// A key whose function is running is only detached: its return then
// frees it. The others are freed one at a time, each found afresh: a
// key's notifier may return, drop or destroy whatever it likes, the
// client's other keys among them.
void drop_interaction_keys(VorlaClient *client) {
  for (VorlaInteractionKey *key : all_keys())
    if (key->client == client && key->in_use) key->client = nullptr;
  vorla::clear(client->interaction_keys, g_list_free);
  auto &keys = all_keys();
  for (;;) {
    auto it = std::find_if(keys.begin(), keys.end(),
                           [client](VorlaInteractionKey *key) { return key->client == client; });
    if (it == keys.end()) break;
    free_key(*it);
  }
}

}  // namespace vorla::client

void vorla_client_request_interaction(VorlaClient *client, VorlaDialogType dialog_type,
                                      VorlaInteractFunction function, gpointer data) try {
  CHECK_CLIENT(client);
  request_interaction(client, dialog_type, FALSE, function, data, nullptr);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_request_interaction_interp(VorlaClient *client, VorlaDialogType dialog_type,
                                             GtkCallbackMarshal function, gpointer data,
                                             GtkDestroyNotify destroy) try {
  CHECK_CLIENT(client);
  request_interaction(client, dialog_type, TRUE, reinterpret_cast<VorlaInteractFunction>(function),
                      data, destroy);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_interaction_key_return(gint tag, gboolean cancel_shutdown) try {
  VorlaInteractionKey *key = find_key(tag);
  vorla_return_if_fail(key);
  VorlaClient *client = key->client;
  // The key's notifier may drop the last reference to the client, which
  // still tells the manager that the turn is over.
  vorla::Held held(client);
  free_key(key);
  if (!client) return;
  client->interaction_keys = g_list_remove(client->interaction_keys, key);
  if (client->smc_conn) {
    vorla::SigpipeHeld sigpipe_held;
    SmcInteractDone(client->smc_conn, cancel_shutdown && client->shutdown);
  }
  vorla::client::finish_save(client);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_save_any_dialog(VorlaClient *client, VorlaDialog *dialog) try {
  CHECK_CLIENT(client);
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG (dialog));
  if (client->interact_style == VORLA_INTERACT_ANY)
    request_save_dialog(client, VORLA_DIALOG_NORMAL, dialog);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_save_error_dialog(VorlaClient *client, VorlaDialog *dialog) try {
  CHECK_CLIENT(client);
  vorla_return_if_fail(dialog != NULL);
  vorla_return_if_fail(VORLA_IS_DIALOG (dialog));
  if (client->interact_style != VORLA_INTERACT_NONE)
    request_save_dialog(client, VORLA_DIALOG_ERROR, dialog);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_request_save(VorlaClient *client, VorlaSaveStyle save_style, gboolean shutdown,
                               VorlaInteractStyle interact_style, gboolean fast, gboolean global) {
  CHECK_CLIENT(client);
  // Read through their bits: callers may pass numbers the enumerations
  // do not hold.
  if (!in_range(vorla::client::enum_bits(save_style), VORLA_SAVE_GLOBAL, VORLA_SAVE_BOTH) ||
      !in_range(vorla::client::enum_bits(interact_style), VORLA_INTERACT_NONE, VORLA_INTERACT_ANY))
    vorla_assert_not_reached();
  // The logout question runs a main loop and the save's handlers run
  // before "die": either may destroy and release the client, which is
  // held until the request is done with it.
  vorla::Held held(client);
  if (shutdown) {
    vorla_config_push_prefix(kSessionPrefix);
    gboolean ask_first = vorla_config_get_bool(kPromptKey);
    vorla_config_pop_prefix();
    if (ask_first) shutdown = confirm_logout();
  }
  if (VORLA_CLIENT_CONNECTED(client)) {
    if (shutdown) vorla_event_notify("Session shutdown", nullptr, "vorla", "logout", nullptr);
    vorla::SigpipeHeld sigpipe_held;
    SmcRequestSaveYourself(client->smc_conn, save_style, shutdown, interact_style, fast, global);
  } else {
    // The handlers' answers count for this save alone, as for one the
    // manager asks for.
    client->save_successful = TRUE;
    client->save_yourself_emitted = FALSE;
    gboolean saved = FALSE;
    gtk_signal_emit_by_name(GTK_OBJECT(client), "save_yourself", 1, save_style, shutdown,
                            interact_style, fast, &saved);
    if (shutdown) gtk_signal_emit_by_name(GTK_OBJECT(client), "die");
  }
}
