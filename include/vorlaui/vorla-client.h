/* The session-management client: the application's side of the X session
 * management protocol. It registers with the session manager named by
 * SESSION_MANAGER, keeps the properties that tell the manager how to
 * restart, clone or discard the application, and turns the manager's
 * messages into signals. */
#ifndef VORLA_CLIENT_H
#define VORLA_CLIENT_H

#include <gtk/gtk.h>
#include <X11/SM/SMlib.h>
#include "vorla-export.h"
#include "vorla-dialog.h"

VORLA_BEGIN_DECLS

#define VORLA_TYPE_CLIENT (vorla_client_get_type())
#define VORLA_CLIENT(obj) (GTK_CHECK_CAST((obj), VORLA_TYPE_CLIENT, VorlaClient))
#define VORLA_CLIENT_CLASS(klass) \
  (GTK_CHECK_CLASS_CAST((klass), VORLA_TYPE_CLIENT, VorlaClientClass))
#define VORLA_IS_CLIENT(obj) (GTK_CHECK_TYPE((obj), VORLA_TYPE_CLIENT))
#define VORLA_IS_CLIENT_CLASS(klass) (GTK_CHECK_CLASS_TYPE((klass), VORLA_TYPE_CLIENT))

#define VORLA_CLIENT_CONNECTED(obj) (VORLA_CLIENT(obj)->smc_conn != NULL)

/* The numbers equal the protocol's own values. */
typedef enum { VORLA_SAVE_GLOBAL, VORLA_SAVE_LOCAL, VORLA_SAVE_BOTH } VorlaSaveStyle;

typedef enum { VORLA_INTERACT_NONE, VORLA_INTERACT_ERRORS, VORLA_INTERACT_ANY } VorlaInteractStyle;

typedef enum { VORLA_DIALOG_ERROR, VORLA_DIALOG_NORMAL } VorlaDialogType;

typedef enum {
  VORLA_RESTART_IF_RUNNING,
  VORLA_RESTART_ANYWAY,
  VORLA_RESTART_IMMEDIATELY,
  VORLA_RESTART_NEVER
} VorlaRestartStyle;

typedef enum {
  VORLA_CLIENT_IDLE,
  VORLA_CLIENT_SAVING_PHASE_1,
  VORLA_CLIENT_WAITING_FOR_PHASE_2,
  VORLA_CLIENT_SAVING_PHASE_2,
  VORLA_CLIENT_FROZEN,
  VORLA_CLIENT_DISCONNECTED,
  VORLA_CLIENT_REGISTERING
} VorlaClientState;

typedef enum {
  VORLA_CLIENT_IS_CONNECTED = 1 << 0,
  VORLA_CLIENT_RESTARTED = 1 << 1,
  VORLA_CLIENT_RESTORED = 1 << 2
} VorlaClientFlags;

typedef struct _VorlaClient VorlaClient;
typedef struct _VorlaClientClass VorlaClientClass;

/* Called when the manager grants an interaction; the application talks
 * to the user and then hands the key back with vorla_interaction_key_return. */
typedef void (*VorlaInteractFunction)(VorlaClient *client, gint key, VorlaDialogType dialog_type,
                                      gpointer data);

/* One requested interaction. Pending ones are in their client's
 * interaction_keys, in request order. */
typedef struct {
  gint tag;            /* handed to the function; numbered from 1 in the process */
  VorlaClient *client; /* NULL once the client dropped it */
  VorlaDialogType dialog_type;
  gboolean in_use; /* its function has been called */
  gboolean interp; /* function is a GtkCallbackMarshal */
  VorlaInteractFunction function;
  gpointer data;
  GtkDestroyNotify destroy; /* for data, when the key goes */
} VorlaInteractionKey;

struct _VorlaClient {
  GtkObject object;

  SmcConn smc_conn;
  gint input_id;
  gchar *client_id;
  gchar *previous_id;
  gchar *config_prefix;
  gchar *global_config_prefix;
  GList *static_args;
  gchar **clone_command;
  gchar *current_directory;
  gchar **discard_command;
  GHashTable *environment;
  gint process_id;
  gchar *program;
  gchar **resign_command;
  gchar **restart_command;
  VorlaRestartStyle restart_style;
  gchar **shutdown_command;
  gchar *user_id;

  VorlaSaveStyle save_style;
  VorlaInteractStyle interact_style;
  gboolean shutdown;
  gboolean fast;
  VorlaClientState state;
  gboolean save_phase_2_requested;
  gboolean save_successful;
  gboolean save_yourself_emitted;

  GList *interaction_keys;
};

struct _VorlaClientClass {
  GtkObjectClass parent_class;

  gboolean (*save_yourself)(VorlaClient *client, gint phase, VorlaSaveStyle save_style,
                            gboolean shutdown, VorlaInteractStyle interact_style, gboolean fast);
  void (*die)(VorlaClient *client);
  void (*save_complete)(VorlaClient *client);
  void (*shutdown_cancelled)(VorlaClient *client);
  void (*connect)(VorlaClient *client, gboolean restarted);
  void (*disconnect)(VorlaClient *client);
};

/* The master client: made by library start-up, which registers the
 * session options; vorla_client_init fails its check when called again. */
VORLA_EXPORT void vorla_client_init(void);
VORLA_EXPORT VorlaClient *vorla_master_client(void);
/* Always NULL (kept for old callers; logs a warning). */
VORLA_EXPORT VorlaClient *vorla_cloned_client(void);
/* Keeps the master client from connecting at the end of the parse. */
VORLA_EXPORT void vorla_client_disable_master_connection(void);

VORLA_EXPORT GtkType vorla_client_get_type(void);
/* A new client, connected when a session manager runs. The client is not
 * floating: the caller holds its reference. */
VORLA_EXPORT VorlaClient *vorla_client_new(void);
VORLA_EXPORT VorlaClient *vorla_client_new_without_connection(void);
VORLA_EXPORT void vorla_client_connect(VorlaClient *client);
VORLA_EXPORT void vorla_client_disconnect(VorlaClient *client);
VORLA_EXPORT void vorla_client_flush(VorlaClient *client);
VORLA_EXPORT VorlaClientFlags vorla_client_get_flags(VorlaClient *client);

/* The id asked for at the next connection; only while not connected. */
VORLA_EXPORT void vorla_client_set_id(VorlaClient *client, const gchar *id);
/* The results below belong to the client. */
VORLA_EXPORT gchar *vorla_client_get_id(VorlaClient *client);
VORLA_EXPORT gchar *vorla_client_get_previous_id(VorlaClient *client);
/* NULL means the master client; the prefix of the current session state. */
VORLA_EXPORT gchar *vorla_client_get_config_prefix(VorlaClient *client);
/* NULL means the process default; the session-independent prefix. */
VORLA_EXPORT gchar *vorla_client_get_global_config_prefix(VorlaClient *client);
VORLA_EXPORT void vorla_client_set_global_config_prefix(VorlaClient *client, const gchar *prefix);
/* From a "save_yourself" handler of phase 1: asks for a second phase. */
VORLA_EXPORT void vorla_client_request_phase_2(VorlaClient *client);

/* Session properties: stored in the client, sent while it is connected. */
VORLA_EXPORT void vorla_client_set_current_directory(VorlaClient *client, const gchar *dir);
VORLA_EXPORT void vorla_client_set_discard_command(VorlaClient *client, gint argc, gchar *argv[]);
VORLA_EXPORT void vorla_client_set_resign_command(VorlaClient *client, gint argc, gchar *argv[]);
VORLA_EXPORT void vorla_client_set_shutdown_command(VorlaClient *client, gint argc, gchar *argv[]);
VORLA_EXPORT void vorla_client_set_restart_command(VorlaClient *client, gint argc, gchar *argv[]);
VORLA_EXPORT void vorla_client_set_clone_command(VorlaClient *client, gint argc, gchar *argv[]);
/* A NULL value removes the variable. */
VORLA_EXPORT void vorla_client_set_environment(VorlaClient *client, const gchar *name,
                                               const gchar *value);
VORLA_EXPORT void vorla_client_set_process_id(VorlaClient *client, pid_t pid);
VORLA_EXPORT void vorla_client_set_program(VorlaClient *client, const gchar *program);
VORLA_EXPORT void vorla_client_set_restart_style(VorlaClient *client, VorlaRestartStyle style);
/* Sent only (at most 99); not kept in the client. */
VORLA_EXPORT void vorla_client_set_priority(VorlaClient *client, guint priority);
VORLA_EXPORT void vorla_client_set_user_id(VorlaClient *client, const gchar *id);
/* Appends copies of the strings, ended by NULL, to the arguments of every
 * restart and clone command. */
VORLA_EXPORT void vorla_client_add_static_arg(VorlaClient *client, ...) G_GNUC_NULL_TERMINATED;

/* Interaction during a save (from a "save_yourself" handler, when the
 * interact style allows the dialog type): the function is called once the
 * manager grants the turn. The save is answered only after every key has
 * been returned. */
VORLA_EXPORT void vorla_client_request_interaction(VorlaClient *client, VorlaDialogType dialog_type,
                                                   VorlaInteractFunction function, gpointer data);
/* The same for language bindings: function is called as
 * function(NULL, data, 3, args); destroy (may be NULL) gets data. */
VORLA_EXPORT void vorla_client_request_interaction_interp(VorlaClient *client,
                                                          VorlaDialogType dialog_type,
                                                          GtkCallbackMarshal function,
                                                          gpointer data, GtkDestroyNotify destroy);
/* Ends an interaction; cancel_shutdown counts only during a shutdown. */
VORLA_EXPORT void vorla_interaction_key_return(gint key, gboolean cancel_shutdown);

/* Shows the dialog during the save when the interact style allows any
 * (normal) or at least error interaction; in a save before a shutdown it
 * gains a "Cancel Logout" button. */
VORLA_EXPORT void vorla_client_save_any_dialog(VorlaClient *client, VorlaDialog *dialog);
VORLA_EXPORT void vorla_client_save_error_dialog(VorlaClient *client, VorlaDialog *dialog);

/* Asks for a save (a logout with shutdown). A logout first asks the user
 * "Really log out?" unless the user told it not to ask again. Without a
 * session manager the client emits "save_yourself" itself, then "die"
 * for a shutdown. */
VORLA_EXPORT void vorla_client_request_save(VorlaClient *client, VorlaSaveStyle save_style,
                                            gboolean shutdown, VorlaInteractStyle interact_style,
                                            gboolean fast, gboolean global);

VORLA_END_DECLS

#endif
