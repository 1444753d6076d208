// The session-management client: connects to the session manager, answers
// its save requests in one or two phases and turns its messages into
// signals. The master client is made by library start-up, which also lets
// the option parser connect it.

#include "vorla-client.h"

#include <errno.h>
#include <popt.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "client-private.h"
#include "ice-clients.h"
#include "vorla-check.h"
#include "vorla-destroy.h"
#include "vorla-guard.h"
#include "vorla-i18n.h"
#include "vorla-type-register.h"
#include "vorla-ice.h"
#include "vorla-lib.h"
#include "vorla-sigpipe.h"
#include "vorlatypes.h"

namespace {

VorlaClient *master_client = NULL;
// Whether the master client connects at the end of the option parse.
gboolean master_connect_at_parse = TRUE;
// Set by --sm-config-prefix: the master client's state was restored.
gboolean master_restored = FALSE;
gchar *default_global_config_prefix = NULL;
// Holds GTK's grab while a save runs, so the application's widgets take no
// input until the manager is done with it.
GtkWidget *save_grab_holder = NULL;
// The process that registered the exit-time disconnect: a forked child
// that calls exit() must not drop its parent from the session.
pid_t master_exit_pid = 0;

GtkObjectClass *parent_class = NULL;

enum { SAVE_YOURSELF, DIE, SAVE_COMPLETE, SHUTDOWN_CANCELLED, CONNECT, DISCONNECT, LAST_SIGNAL };
guint klass_signals[LAST_SIGNAL] = {0};

enum { ARG_SM_CLIENT_ID = 1, ARG_SM_CONFIG_PREFIX, ARG_SM_DISABLE };

const char *const save_serial_key = "vorla-client-save-serial";

// Each save request gets a new number; a save that waited in a nested main
// loop goes on only when no later request arrived meanwhile.
guint next_save_serial(VorlaClient *client) {
  guint serial = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(client), save_serial_key)) + 1;
  g_object_set_data(G_OBJECT(client), save_serial_key, GUINT_TO_POINTER(serial));
  return serial;
}

guint current_save_serial(VorlaClient *client) {
  return GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(client), save_serial_key));
}

void remove_save_grab() {
  if (save_grab_holder) gtk_grab_remove(save_grab_holder);
}

// The "save_yourself" marshaller: records in the client that a handler ran,
// so that a save without any handler is known as failed, and what it
// answered. A save succeeds only when every handler of every phase saved
// its state: one answer of TRUE must not hide another handler's failure
// from the manager.
void marshal_save_yourself(GClosure *closure, GValue *return_value, guint,
                           const GValue *param_values, gpointer, gpointer marshal_data) {
  typedef gboolean (*SaveYourselfFunc)(gpointer, gint, gint, gboolean, gint, gboolean, gpointer);
  gpointer data1, data2;
  if (G_CCLOSURE_SWAP_DATA(closure)) {
    data1 = closure->data;
    data2 = g_value_peek_pointer(param_values + 0);
  } else {
    data1 = g_value_peek_pointer(param_values + 0);
    data2 = closure->data;
  }
  auto callback = reinterpret_cast<SaveYourselfFunc>(
      marshal_data ? marshal_data : reinterpret_cast<GCClosure *>(closure)->callback);
  gboolean saved =
      callback(data1, g_value_get_int(param_values + 1), g_value_get_enum(param_values + 2),
               g_value_get_boolean(param_values + 3), g_value_get_enum(param_values + 4),
               g_value_get_boolean(param_values + 5), data2);
  auto *client = static_cast<VorlaClient *>(g_value_peek_pointer(param_values + 0));
  client->save_successful = client->save_successful && saved;
  client->save_yourself_emitted = TRUE;
  if (return_value) g_value_set_boolean(return_value, saved);
}

gboolean emit_save_yourself(VorlaClient *client, gint phase) {
  gboolean result = FALSE;
  gtk_signal_emit(GTK_OBJECT(client), klass_signals[SAVE_YOURSELF], phase, client->save_style,
                  client->shutdown, client->interact_style, client->fast, &result);
  return result;
}

// The prefix of a fresh section of the configuration store for the state
// this save writes: a slash, the name, a dash, six unique characters and a
// slash. Uniqueness comes from a file made and removed at once in the
// per-user directory.
void choose_config_prefix(VorlaClient *client) {
  if (!vorla_user_dir) return;
  std::string name = vorla_client_get_global_config_prefix(client);
  if (!name.empty() && name.back() == '/') name.pop_back();
  std::string tail = name + "-XXXXXX";
  std::string path = std::string(vorla_user_dir) + tail;
  if (!name.empty() && name[0] != '/') path = std::string(vorla_user_dir) + "/" + tail;
  int fd = mkstemp(&path[0]);
  if (fd < 0) return;
  close(fd);
  unlink(path.c_str());
  g_free(client->config_prefix);
  client->config_prefix = g_strconcat(path.c_str() + path.size() - tail.size(), "/", NULL);
  if (client == master_client) master_restored = FALSE;
}

void client_save_phase_2_callback(SmcConn, SmPointer data);

}  // namespace

namespace vorla::client {

void finish_save(VorlaClient *client) {
  // The save is answered once every interaction it asked for is over.
  if (interaction_keys_out(client)) return;
  if (client->state == VORLA_CLIENT_SAVING_PHASE_1 && client->save_phase_2_requested &&
      client->smc_conn) {
    vorla::SigpipeHeld held;
    if (SmcRequestSaveYourselfPhase2(client->smc_conn, client_save_phase_2_callback, client)) {
      client->state = VORLA_CLIENT_WAITING_FOR_PHASE_2;
      return;
    }
  }
  if (client->state == VORLA_CLIENT_SAVING_PHASE_1 ||
      client->state == VORLA_CLIENT_SAVING_PHASE_2) {
    if (client->smc_conn) {
      vorla::SigpipeHeld held;
      SmcSaveYourselfDone(client->smc_conn, client->save_successful);
    }
    client->state = client->shutdown ? VORLA_CLIENT_FROZEN : VORLA_CLIENT_IDLE;
  }
}

}  // namespace vorla::client

namespace {

using vorla::client::finish_save;

gboolean end_grab_wait(gpointer data) {
  *static_cast<bool *>(data) = true;
  return FALSE;
}

// The application's grabs may be on any display it opened.
bool pointer_grabbed_anywhere() {
  GSList *displays = gdk_display_manager_list_displays(gdk_display_manager_get());
  bool grabbed = false;
  for (GSList *l = displays; l && !grabbed; l = l->next)
    grabbed = gdk_display_pointer_is_grabbed(GDK_DISPLAY_OBJECT(l->data));
  g_slist_free(displays);
  return grabbed;
}

void ungrab_everywhere() {
  GSList *displays = gdk_display_manager_list_displays(gdk_display_manager_get());
  for (GSList *l = displays; l; l = l->next) {
    gdk_display_pointer_ungrab(GDK_DISPLAY_OBJECT(l->data), GDK_CURRENT_TIME);
    gdk_display_keyboard_ungrab(GDK_DISPLAY_OBJECT(l->data), GDK_CURRENT_TIME);
  }
  g_slist_free(displays);
}

// A save phase waits for the application's pointer grab in the main loop
// it runs; how often a phase that comes meanwhile looks again.
bool waiting_for_grab = false;
constexpr guint kGrabLookMs = 20;

// A save phase that the manager asked for or granted, run from the main
// loop once libSM is done with the message.
struct PendingSave {
  VorlaClient *client;  // held until the phase has run
  guint serial;
  gint phase;
};

// A later request, a message of the manager or a destroy came first.
bool save_overtaken(VorlaClient *client, const PendingSave *pending) {
  VorlaClientState expected =
      pending->phase == 1 ? VORLA_CLIENT_SAVING_PHASE_1 : VORLA_CLIENT_SAVING_PHASE_2;
  return client->state != expected || pending->serial != current_save_serial(client) ||
         !client->smc_conn;
}

void free_pending_save(gpointer data) {
  auto *pending = static_cast<PendingSave *>(data);
  g_object_unref(pending->client);
  delete pending;
}

gboolean run_save(gpointer data) try {
  auto *pending = static_cast<PendingSave *>(data);
  VorlaClient *client = pending->client;
  if (save_overtaken(client, pending)) return FALSE;
  // The grab wait runs a main loop and the save's handlers run here:
  // either may destroy and release the client, which the pending save
  // holds until this returns.
  if (pending->phase == 2) {
    emit_save_yourself(client, 2);
    finish_save(client);
    return FALSE;
  }

  if (pointer_grabbed_anywhere()) {
    if (waiting_for_grab) {
      // A phase that the manager's request ran inside the loop of one that
      // waits (and that it overtakes) waits in a loop of its own once that
      // one has ended, rather than nested in it: the manager decides how
      // many requests come, and each nested loop takes stack.
      g_object_ref(client);
      g_timeout_add_full(G_PRIORITY_DEFAULT, kGrabLookMs, run_save, new PendingSave(*pending),
                         free_pending_save);
      return FALSE;
    }
    // Let the application end its own grab (a drag, an open menu) first.
    bool timed_out = false;
    guint timeout = g_timeout_add(4000, end_grab_wait, &timed_out);
    waiting_for_grab = true;
    while (pointer_grabbed_anywhere() && !timed_out && !save_overtaken(client, pending))
      gtk_main_iteration();
    waiting_for_grab = false;
    if (!timed_out) g_source_remove(timeout);
  }
  if (save_overtaken(client, pending)) return FALSE;

  ungrab_everywhere();
  gtk_grab_add(save_grab_holder);

  choose_config_prefix(client);
  vorla::client::send_clone_command(client);
  vorla::client::send_restart_command(client);

  emit_save_yourself(client, 1);
  if (!client->save_yourself_emitted) client->save_successful = FALSE;
  finish_save(client);
  return FALSE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

// libSM goes on using the connection when its callback returns, so the
// connection must still be open then. A save phase, whose handlers and
// grab wait may close it (a destroyed client, the manager's "die" or a
// broken connection meanwhile), runs from the main loop just after. It
// runs as the message ran, without GDK's lock: the grab wait iterates the
// main loop, whose event dispatch takes that lock itself.
void schedule_save(VorlaClient *client, guint serial, gint phase) {
  g_object_ref(client);
  g_idle_add_full(G_PRIORITY_DEFAULT, run_save, new PendingSave{client, serial, phase},
                  free_pending_save);
}

void client_save_yourself_callback(SmcConn, SmPointer data, int save_style, Bool shutdown,
                                   int interact_style, Bool fast) try {
  VorlaClient *client = static_cast<VorlaClient *>(data);
  if (!save_grab_holder) save_grab_holder = gtk_invisible_new();

  if (client->state == VORLA_CLIENT_REGISTERING) {
    client->state = VORLA_CLIENT_IDLE;
    // The manager's first request after registration only asks whether
    // the client lives: answered at once, without the application.
    if (save_style == SmSaveLocal && !shutdown && interact_style == SmInteractStyleNone && !fast) {
      vorla::SigpipeHeld held;
      SmcSaveYourselfDone(client->smc_conn, True);
      return;
    }
  }

  client->save_style = static_cast<VorlaSaveStyle>(save_style);
  client->shutdown = shutdown ? TRUE : FALSE;
  client->interact_style = static_cast<VorlaInteractStyle>(interact_style);
  client->fast = fast ? TRUE : FALSE;
  client->save_phase_2_requested = FALSE;
  client->save_successful = TRUE;
  client->save_yourself_emitted = FALSE;
  client->state = VORLA_CLIENT_SAVING_PHASE_1;
  schedule_save(client, next_save_serial(client), 1);
} catch (...) {
  vorla::caught(__func__);
}

void client_die_callback(SmcConn, SmPointer data) {
  remove_save_grab();
  gtk_signal_emit(GTK_OBJECT(data), klass_signals[DIE]);
}

void client_save_complete_callback(SmcConn, SmPointer data) {
  remove_save_grab();
  gtk_signal_emit(GTK_OBJECT(data), klass_signals[SAVE_COMPLETE]);
}

void client_shutdown_cancelled_callback(SmcConn, SmPointer data) {
  remove_save_grab();
  gtk_signal_emit(GTK_OBJECT(data), klass_signals[SHUTDOWN_CANCELLED]);
}

void master_client_at_exit() {
  if (getpid() != master_exit_pid) return;
  if (master_client && VORLA_CLIENT_CONNECTED(master_client))
    vorla_client_disconnect(master_client);
}

void master_client_connected(VorlaClient *client, gboolean, gpointer) {
  gdk_set_sm_client_id(client->client_id);
  if (master_exit_pid == 0) {
    master_exit_pid = getpid();
    atexit(master_client_at_exit);
  }
}

void master_client_disconnected(VorlaClient *, gpointer) { gdk_set_sm_client_id(NULL); }

void session_option_callback(poptContext, enum poptCallbackReason reason,
                             const struct poptOption *opt, const char *arg, const void *) {
  vorla_return_if_fail(master_client);
  switch (reason) {
    case POPT_CALLBACK_REASON_PRE: {
      char *program = program_invocation_name;
      vorla_client_set_program(master_client, program);
      vorla_client_set_restart_command(master_client, 1, &program);
      break;
    }
    case POPT_CALLBACK_REASON_OPTION:
      switch (opt->val) {
        case ARG_SM_CLIENT_ID: vorla_client_set_id(master_client, arg); break;
        case ARG_SM_CONFIG_PREFIX:
          g_free(master_client->config_prefix);
          master_client->config_prefix = g_strdup(arg);
          master_restored = TRUE;
          break;
        case ARG_SM_DISABLE: vorla_client_disable_master_connection(); break;
      }
      break;
    case POPT_CALLBACK_REASON_POST:
      if (master_connect_at_parse) vorla_client_connect(master_client);
      break;
  }
}

const struct poptOption session_options[] = {
    {NULL, '\0', POPT_ARG_INTL_DOMAIN, const_cast<char *>(vorla::kLibraryDomain), 0, NULL, NULL},
    {NULL, '\0', POPT_ARG_CALLBACK | POPT_CBFLAG_PRE | POPT_CBFLAG_POST,
     reinterpret_cast<void *>(session_option_callback), 0, NULL, NULL},
    {"sm-client-id", '\0', POPT_ARG_STRING, NULL, ARG_SM_CLIENT_ID,
     VORLA_N_("Specify session management ID"), VORLA_N_("ID")},
    {"sm-config-prefix", '\0', POPT_ARG_STRING, NULL, ARG_SM_CONFIG_PREFIX,
     VORLA_N_("Specify prefix of saved configuration"), VORLA_N_("PREFIX")},
    {"sm-disable", '\0', POPT_ARG_NONE, NULL, ARG_SM_DISABLE,
     VORLA_N_("Disable connection to session manager"), NULL},
    POPT_TABLEEND};

void record_current_directory(VorlaClient *client) {
  std::string buffer(512, '\0');
  for (;;) {
    if (getcwd(&buffer[0], buffer.size())) {
      vorla_client_set_current_directory(client, buffer.c_str());
      return;
    }
    if (errno != ERANGE) return;
    buffer.resize(buffer.size() * 2);
  }
}

// Default handlers.

void client_real_connect(VorlaClient *client, gboolean) try {
  vorla::client::send_all_properties(client);
} catch (...) {
  vorla::caught(__func__);
}

void client_real_disconnect(VorlaClient *client) try {
  if (client->smc_conn) {
    vorla::ice::remove_client_connection(SmcGetIceConnection(client->smc_conn));
    vorla::SigpipeHeld held;
    SmcCloseConnection(client->smc_conn, 0, NULL);
    client->smc_conn = NULL;
  }
  client->state = VORLA_CLIENT_DISCONNECTED;
  vorla::client::drop_interaction_keys(client);
  // No manager will end the save now: a client that held the input for
  // it, the master client or another, gives it back, also when a modal
  // window of the application holds GTK's grab above it.
  remove_save_grab();
} catch (...) {
  vorla::caught(__func__);
}

void client_real_save_complete(VorlaClient *client) { client->state = VORLA_CLIENT_IDLE; }

void client_real_shutdown_cancelled(VorlaClient *client) try {
  if (client->smc_conn && (client->state == VORLA_CLIENT_SAVING_PHASE_1 ||
                           client->state == VORLA_CLIENT_WAITING_FOR_PHASE_2 ||
                           client->state == VORLA_CLIENT_SAVING_PHASE_2)) {
    vorla::SigpipeHeld held;
    SmcSaveYourselfDone(client->smc_conn, False);
  }
  client->state = VORLA_CLIENT_IDLE;
  vorla::client::drop_interaction_keys(client);
} catch (...) {
  vorla::caught(__func__);
}

void free_environment_entry(gpointer name, gpointer value, gpointer) {
  g_free(name);
  g_free(value);
}

void client_destroy(GtkObject *object) {
  VorlaClient *client = VORLA_CLIENT(object);
  vorla_client_disconnect(client);
  // From here on the client takes no call: one still held connects no
  // more and keeps nothing.
  vorla::first_destroy(object);
  if (client == master_client) master_client = NULL;
  for (gchar **text : {&client->client_id, &client->previous_id, &client->config_prefix,
                       &client->global_config_prefix, &client->current_directory, &client->program,
                       &client->user_id})
    vorla::clear(*text, g_free);
  vorla::clear(client->static_args, [](GList *l) { g_list_free_full(l, g_free); });
  for (gchar ***v : {&client->clone_command, &client->discard_command, &client->resign_command,
                     &client->restart_command, &client->shutdown_command})
    vorla::clear(*v, g_strfreev);
  vorla::clear(client->environment, [](GHashTable *table) {
    g_hash_table_foreach(table, free_environment_entry, NULL);
    g_hash_table_destroy(table);
  });
  vorla::chain_destroy(parent_class, object);
}

void client_class_init(VorlaClientClass *klass) {
  GtkObjectClass *object_class = GTK_OBJECT_CLASS(klass);
  parent_class = static_cast<GtkObjectClass *>(gtk_type_class(gtk_object_get_type()));
  // The signals carry the registered style enumerations, which may not be
  // registered yet when the master client is made during start-up.
  vorla_type_init();
  GType type = G_TYPE_FROM_CLASS(klass);

  klass_signals[SAVE_YOURSELF] = g_signal_new(
      "save_yourself", type, G_SIGNAL_RUN_LAST, G_STRUCT_OFFSET(VorlaClientClass, save_yourself),
      NULL, NULL, marshal_save_yourself, G_TYPE_BOOLEAN, 5, G_TYPE_INT, GTK_TYPE_VORLA_SAVE_STYLE,
      G_TYPE_BOOLEAN, GTK_TYPE_VORLA_INTERACT_STYLE, G_TYPE_BOOLEAN);
  klass_signals[DIE] =
      g_signal_new("die", type, G_SIGNAL_RUN_LAST, G_STRUCT_OFFSET(VorlaClientClass, die), NULL,
                   NULL, g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  klass_signals[SAVE_COMPLETE] = g_signal_new(
      "save_complete", type, G_SIGNAL_RUN_FIRST, G_STRUCT_OFFSET(VorlaClientClass, save_complete),
      NULL, NULL, g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  klass_signals[SHUTDOWN_CANCELLED] =
      g_signal_new("shutdown_cancelled", type, G_SIGNAL_RUN_FIRST,
                   G_STRUCT_OFFSET(VorlaClientClass, shutdown_cancelled), NULL, NULL,
                   g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  klass_signals[CONNECT] =
      g_signal_new("connect", type, G_SIGNAL_RUN_FIRST, G_STRUCT_OFFSET(VorlaClientClass, connect),
                   NULL, NULL, g_cclosure_marshal_VOID__BOOLEAN, G_TYPE_NONE, 1, G_TYPE_BOOLEAN);
  klass_signals[DISCONNECT] = g_signal_new("disconnect", type, G_SIGNAL_RUN_FIRST,
                                           G_STRUCT_OFFSET(VorlaClientClass, disconnect), NULL,
                                           NULL, g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);

  object_class->destroy = client_destroy;
  klass->save_yourself = NULL;
  klass->die = vorla_client_disconnect;
  klass->save_complete = client_real_save_complete;
  klass->shutdown_cancelled = client_real_shutdown_cancelled;
  klass->connect = client_real_connect;
  klass->disconnect = client_real_disconnect;
}

void client_init(VorlaClient *client) {
  client->smc_conn = NULL;
  client->input_id = 0;
  client->environment = g_hash_table_new(g_str_hash, g_str_equal);
  client->process_id = getpid();
  vorla::client::set_enum_bits(&client->restart_style, -1);  // never set
  client->user_id = g_strdup(g_get_user_name());
  client->state = VORLA_CLIENT_DISCONNECTED;
}

// The manager grants the second phase.
void client_save_phase_2_callback(SmcConn, SmPointer data) try {
  VorlaClient *client = static_cast<VorlaClient *>(data);
  client->state = VORLA_CLIENT_SAVING_PHASE_2;
  schedule_save(client, current_save_serial(client), 2);
} catch (...) {
  vorla::caught(__func__);
}

}  // namespace

VORLA_DEFINE_TYPE(vorla_client_get_type, VorlaClient, VorlaClientClass, GTK_TYPE_OBJECT,
                  client_class_init, client_init)

void vorla_client_init(void) try {
  vorla_return_if_fail(master_client == NULL);
  g_type_init();
  master_client = vorla_client_new_without_connection();
  vorla_assert(master_client);

  vorla_ice_init();

  gtk_signal_connect(GTK_OBJECT(master_client), "connect", GTK_SIGNAL_FUNC(master_client_connected),
                     NULL);
  gtk_signal_connect(GTK_OBJECT(master_client), "disconnect",
                     GTK_SIGNAL_FUNC(master_client_disconnected), NULL);

  vorla_lib_register_options(session_options, VORLA_N_("Session management options"));
  record_current_directory(master_client);
} catch (...) {
  vorla::caught(__func__);
}

VorlaClient *vorla_master_client(void) { return master_client; }

VorlaClient *vorla_cloned_client(void) {
  g_warning("'vorla_cloned_client' is not working as expected anymore.\n");
  return NULL;
}

void vorla_client_disable_master_connection(void) { master_connect_at_parse = FALSE; }

VorlaClient *vorla_client_new(void) {
  VorlaClient *client = vorla_client_new_without_connection();
  vorla_client_connect(client);
  return client;
}

VorlaClient *vorla_client_new_without_connection(void) {
  auto *client = static_cast<VorlaClient *>(gtk_type_new(vorla_client_get_type()));
  // A GtkObject starts floating; the caller gets a plain reference.
  g_object_ref_sink(client);
  client->clone_command = NULL;
  client->restart_command = NULL;
  client->program = g_strdup(program_invocation_name);
  return client;
}

void vorla_client_connect(VorlaClient *client) try {
  CHECK_CLIENT(client);
  if (VORLA_CLIENT_CONNECTED(client)) return;
  if (!g_getenv("SESSION_MANAGER")) return;

  SmcCallbacks callbacks;
  callbacks.save_yourself.callback = client_save_yourself_callback;
  callbacks.save_yourself.client_data = client;
  callbacks.die.callback = client_die_callback;
  callbacks.die.client_data = client;
  callbacks.save_complete.callback = client_save_complete_callback;
  callbacks.save_complete.client_data = client;
  callbacks.shutdown_cancelled.callback = client_shutdown_cancelled_callback;
  callbacks.shutdown_cancelled.client_data = client;

  char error[256] = "";
  char *assigned_id = NULL;
  SmcConn connection;
  {
    vorla::SigpipeHeld held;
    connection =
        SmcOpenConnection(NULL, client, SmProtoMajor, SmProtoMinor,
                          SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask |
                              SmcShutdownCancelledProcMask,
                          &callbacks, client->client_id, &assigned_id, sizeof error, error);
  }
  if (error[0]) g_warning("While connecting to session manager:\n%s.", error);
  if (!connection) return;

  client->smc_conn = connection;
  vorla::ice::add_client_connection(SmcGetIceConnection(connection), GTK_OBJECT(client));
  g_free(client->previous_id);
  client->previous_id = client->client_id;
  client->client_id = g_strdup(assigned_id);
  free(assigned_id);

  gboolean restarted = client->previous_id && client->client_id &&
                       strcmp(client->previous_id, client->client_id) == 0;
  client->state = restarted ? VORLA_CLIENT_IDLE : VORLA_CLIENT_REGISTERING;
  gtk_signal_emit(GTK_OBJECT(client), klass_signals[CONNECT], restarted);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_disconnect(VorlaClient *client) {
  CHECK_CLIENT(client);
  if (!VORLA_CLIENT_CONNECTED(client)) return;
  vorla_client_flush(client);
  gtk_signal_emit(GTK_OBJECT(client), klass_signals[DISCONNECT]);
}

void vorla_client_flush(VorlaClient *client) {
  CHECK_CLIENT(client);
  if (VORLA_CLIENT_CONNECTED(client)) {
    vorla::SigpipeHeld held;
    IceFlush(SmcGetIceConnection(client->smc_conn));
  }
}

VorlaClientFlags vorla_client_get_flags(VorlaClient *client) {
  CHECK_CLIENT_VAL(client, static_cast<VorlaClientFlags>(0));
  if (!VORLA_CLIENT_CONNECTED(client)) return static_cast<VorlaClientFlags>(0);
  int flags = VORLA_CLIENT_IS_CONNECTED;
  if (client->previous_id && client->client_id &&
      strcmp(client->previous_id, client->client_id) == 0)
    flags |= VORLA_CLIENT_RESTARTED;
  if (client == master_client && master_restored) flags |= VORLA_CLIENT_RESTORED;
  return static_cast<VorlaClientFlags>(flags);
}

void vorla_client_set_id(VorlaClient *client, const gchar *id) {
  CHECK_CLIENT(client);
  vorla_return_if_fail(!VORLA_CLIENT_CONNECTED (client));
  vorla_return_if_fail(id != NULL);
  vorla::replace_copy(client->client_id, id);
}

gchar *vorla_client_get_id(VorlaClient *client) {
  CHECK_CLIENT_VAL(client, NULL);
  return client->client_id;
}

gchar *vorla_client_get_previous_id(VorlaClient *client) {
  CHECK_CLIENT_VAL(client, NULL);
  return client->previous_id;
}

gchar *vorla_client_get_config_prefix(VorlaClient *client) {
  if (!client || !VORLA_IS_CLIENT(client)) client = master_client;
  if (!client) return vorla_client_get_global_config_prefix(NULL);
  if (!client->config_prefix)
    client->config_prefix = g_strdup(vorla_client_get_global_config_prefix(client));
  return client->config_prefix;
}

gchar *vorla_client_get_global_config_prefix(VorlaClient *client) {
  vorla_return_val_if_fail(client == NULL || VORLA_IS_CLIENT (client), NULL);
  if (client) {
    if (!client->global_config_prefix) {
      const char *program = client->program ? client->program : program_invocation_name;
      const char *slash = strrchr(program, '/');
      client->global_config_prefix = g_strconcat("/", slash ? slash + 1 : program, "/", NULL);
    }
    return client->global_config_prefix;
  }
  if (!default_global_config_prefix)
    default_global_config_prefix = g_strconcat("/", program_invocation_short_name, "/", NULL);
  return default_global_config_prefix;
}

void vorla_client_set_global_config_prefix(VorlaClient *client, const gchar *prefix) {
  vorla_return_if_fail(client == NULL || VORLA_IS_CLIENT (client));
  vorla::replace_copy(client ? client->global_config_prefix : default_global_config_prefix, prefix);
}

void vorla_client_request_phase_2(VorlaClient *client) {
  CHECK_CLIENT(client);
  vorla_return_if_fail(client->state == VORLA_CLIENT_SAVING_PHASE_1);
  client->save_phase_2_requested = TRUE;
}
