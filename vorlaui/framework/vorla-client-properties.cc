// The session properties of a client: what the session manager is told
// about restarting, cloning and discarding the application. Values are
// kept in the client and sent while it is connected.

#include <stdarg.h>
#include <string.h>

#include <string>
#include <vector>

#include "client-private.h"
#include "vorla-check.h"
#include "vorla-guard.h"
#include "vorla-sigpipe.h"

namespace {

using Words = std::vector<std::string>;

void set_property(VorlaClient *client, const char *name, const char *type, const Words &values) {
  // Without a connection nothing is sent and nothing is lost for values the client keeps:
  // send_all_properties sends those from the default "connect" handler, once smc_conn is set.
  if (!client->smc_conn) return;
  std::vector<SmPropValue> vals(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    // Each entry points into the string held by values without copying it, so values must stay
    // alive and unchanged until SmcSetProperties returns. The length comes from size(), so a zero
    // byte inside a value is sent too.
    vals[i].length = static_cast<int>(values[i].size());
    vals[i].value = const_cast<char *>(values[i].data());
  }
  SmProp prop;
  prop.name = const_cast<char *>(name);
  prop.type = const_cast<char *>(type);
  prop.num_vals = static_cast<int>(vals.size());
  prop.vals = vals.empty() ? NULL : vals.data();
  SmProp *props[1] = {&prop};
  vorla::SigpipeHeld held;
  SmcSetProperties(client->smc_conn, 1, props);
}

void send_string(VorlaClient *client, const char *name, const char *value) {
  // The test also guards the conversion to std::string, which must not be given NULL. A NULL value
  // leaves the manager's property as it was; removing it takes delete_property.
  if (value) set_property(client, name, SmARRAY8, {value});
}

void send_vector(VorlaClient *client, const char *name, gchar **vector) {
  // As with send_string, NULL means unset and sends nothing. A vector holding only its terminator
  // does go out, as a list of no values.
  if (!vector) return;
  Words words;
  for (gchar **w = vector; *w; ++w) words.push_back(*w);
  set_property(client, name, SmLISTofARRAY8, words);
}

void send_card8(VorlaClient *client, const char *name, unsigned char value) {
  // The length is given explicitly so that zero is still sent as one byte: a priority of 0 becomes
  // a string of length 1, not an empty one.
  set_property(client, name, SmCARD8, {std::string(1, static_cast<char>(value))});
}

void delete_property(VorlaClient *client, const char *name) {
  if (!client->smc_conn) return;
  char *names[1] = {const_cast<char *>(name)};
  vorla::SigpipeHeld held;
  SmcDeleteProperties(client->smc_conn, 1, names);
}

// A NULL-terminated copy of the first argc words.
gchar **copy_vector(gint argc, gchar **argv) {
  // The extra zeroed slot is the terminator that send_vector and g_strfreev stop at: two words
  // take three slots, and a count of 0 gives just the terminator. Only argc entries of argv are
  // read, so it need not be terminated itself.
  gchar **copy = g_new0(gchar *, argc + 1);
  for (gint i = 0; i < argc; ++i) copy[i] = g_strdup(argv[i]);
  return copy;
}

// The new vector is made before the old one goes: a caller may pass the
// client's own.
void replace_vector(gchar ***slot, gchar **copy) {
  gchar **old = *slot;
  *slot = copy;
  g_strfreev(old);
}

// Names and values alternate in one flat list, so two variables become four values. Their order
// among the pairs is that of the hash table and must not be relied on.
void send_environment(VorlaClient *client) {
  Words words;
  g_hash_table_foreach(
      client->environment,
      [](gpointer name, gpointer value, gpointer data) {
        auto *w = static_cast<Words *>(data);
        w->push_back(static_cast<const char *>(name));
        w->push_back(static_cast<const char *>(value));
      },
      &words);
  set_property(client, SmEnvironment, SmLISTofARRAY8, words);
}

// The discard, resign and shutdown commands share their rules: (0, NULL)
// clears the command and removes the property; the setter has refused a
// NULL command with a count.
void set_optional_command(VorlaClient *client, gchar ***slot, const char *property, gint argc,
                          gchar **argv) {
  if (argv == NULL) {
    // g_strfreev accepts NULL, so clearing a command that was never set is harmless.
    g_strfreev(*slot);
    *slot = NULL;
    // The property has to be deleted explicitly, because send_vector sends nothing for a NULL
    // vector and the manager would keep the old command.
    delete_property(client, property);
    return;
  }
  replace_vector(slot, copy_vector(argc, argv));
  // The stored copy is sent rather than argv: when the caller passed the client's own vector,
  // replace_vector has just freed it.
  send_vector(client, property, *slot);
}

void append_static_args(VorlaClient *client, Words *words) {
  for (GList *l = client->static_args; l; l = l->next)
    words->push_back(static_cast<const char *>(l->data));
}

}  // namespace

namespace vorla::client {

// The session options go between the program and its own arguments. With the command "app -x", the
// prefix "/app-a/", the id "7" and the static argument "-s", the result is: app --sm-config-prefix
// /app-a/ --sm-client-id 7 -s -x. The option parser reads both options back in the restarted
// process, which then connects under its former id.
void send_restart_command(VorlaClient *client) {
  gchar **restart = client->restart_command;
  if (!restart || !restart[0]) return;
  Words words{restart[0]};
  if (client->config_prefix) {
    words.push_back("--sm-config-prefix");
    words.push_back(client->config_prefix);
  }
  words.push_back("--sm-client-id");
  // The words are built before set_property looks for a connection, so this also runs for a client
  // that has no id yet, and a std::string cannot be made from NULL.
  words.push_back(client->client_id ? client->client_id : "");
  append_static_args(client, &words);
  for (gchar **w = restart + 1; *w; ++w) words.push_back(*w);
  set_property(client, SmRestartCommand, SmLISTofARRAY8, words);
}

void send_clone_command(VorlaClient *client) {
  // A clone command of no words is none: the restart command stands in,
  // as for a cleared one.
  gchar **clone = client->clone_command && client->clone_command[0] ? client->clone_command
                                                                    : client->restart_command;
  if (!clone || !clone[0]) return;
  // Unlike the restart command, this one carries no client id: a clone is a new client and must
  // not take over the id of the running one.
  Words words{clone[0]};
  if (client->config_prefix) {
    words.push_back("--sm-config-prefix");
    words.push_back(client->config_prefix);
  }
  append_static_args(client, &words);
  for (gchar **w = clone + 1; *w; ++w) words.push_back(*w);
  set_property(client, SmCloneCommand, SmLISTofARRAY8, words);
}

void send_all_properties(VorlaClient *client) {
  send_string(client, SmCurrentDirectory, client->current_directory);
  send_vector(client, SmDiscardCommand, client->discard_command);
  send_environment(client);
  gchar *pid = g_strdup_printf("%d", client->process_id);
  send_string(client, SmProcessID, pid);
  g_free(pid);
  send_string(client, SmProgram, client->program);
  send_vector(client, SmResignCommand, client->resign_command);
  send_clone_command(client);
  send_restart_command(client);
  // client_init sets the style to -1, meaning never set. The range test keeps that value from
  // being cast to a byte and sent as 255.
  int style = enum_bits(client->restart_style);
  if (style >= VORLA_RESTART_IF_RUNNING && style <= VORLA_RESTART_NEVER)
    send_card8(client, SmRestartStyleHint, static_cast<unsigned char>(style));
  send_vector(client, SmShutdownCommand, client->shutdown_command);
  send_string(client, SmUserID, client->user_id);
}

}  // namespace vorla::client

// The checks of the discard, resign and shutdown setters, made in each so
// that the message names the setter called. A negative count has no words
// to copy.
#define CHECK_OPTIONAL_COMMAND(argc, argv)           \
  if (argv == NULL) vorla_return_if_fail(argc == 0); \
  vorla_return_if_fail(argc >= 0)

void vorla_client_set_current_directory(VorlaClient *client, const gchar *dir) try {
  CHECK_CLIENT(client);
  vorla::replace_copy(client->current_directory, dir);
  // send_string ignores NULL, so a cleared directory needs the deletion to reach the manager.
  if (dir)
    send_string(client, SmCurrentDirectory, client->current_directory);
  else
    delete_property(client, SmCurrentDirectory);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_set_discard_command(VorlaClient *client, gint argc, gchar *argv[]) try {
  CHECK_CLIENT(client);
  CHECK_OPTIONAL_COMMAND(argc, argv);
  set_optional_command(client, &client->discard_command, SmDiscardCommand, argc, argv);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_set_resign_command(VorlaClient *client, gint argc, gchar *argv[]) try {
  CHECK_CLIENT(client);
  CHECK_OPTIONAL_COMMAND(argc, argv);
  set_optional_command(client, &client->resign_command, SmResignCommand, argc, argv);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_set_shutdown_command(VorlaClient *client, gint argc, gchar *argv[]) try {
  CHECK_CLIENT(client);
  CHECK_OPTIONAL_COMMAND(argc, argv);
  set_optional_command(client, &client->shutdown_command, SmShutdownCommand, argc, argv);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_set_restart_command(VorlaClient *client, gint argc, gchar *argv[]) try {
  CHECK_CLIENT(client);
  // A restart command can be replaced but not cleared; both a zero count and a NULL vector are
  // refused.
  vorla_return_if_fail(argc != 0);
  vorla_return_if_fail(argv != NULL);
  vorla_return_if_fail(argc >= 0);
  replace_vector(&client->restart_command, copy_vector(argc, argv));
  vorla::client::send_restart_command(client);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_set_clone_command(VorlaClient *client, gint argc, gchar *argv[]) try {
  CHECK_CLIENT(client);
  if (!argv && argc != 0) vorla_check_failed("argc == 0");
  if (argv) vorla_return_if_fail(argc >= 0);
  // A NULL argv clears the stored command. send_clone_command then sends the restart command in
  // its place, if there is one, so no property is deleted here.
  replace_vector(&client->clone_command, argv ? copy_vector(argc, argv) : NULL);
  vorla::client::send_clone_command(client);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_set_environment(VorlaClient *client, const gchar *name, const gchar *value) try {
  CHECK_CLIENT(client);
  vorla_return_if_fail(name != NULL);
  gpointer old_name = NULL, old_value = NULL;
  // The table was created without destroy functions, so it never frees its strings. The lookup
  // fetches the stored name and value pointers so that they can be freed here.
  bool known = g_hash_table_lookup_extended(client->environment, name, &old_name, &old_value);
  if (value == NULL) {
    if (known) {
      // The entry is removed before its name is freed, since the table compares against the stored
      // name while searching.
      g_hash_table_remove(client->environment, name);
      g_free(old_name);
      g_free(old_value);
    }
  } else if (known) {
    // Reusing the stored name avoids allocating a second key. The new value is copied before the
    // old one is freed, so a caller may pass the stored value itself.
    g_hash_table_insert(client->environment, old_name, g_strdup(value));
    g_free(old_value);
  } else {
    g_hash_table_insert(client->environment, g_strdup(name), g_strdup(value));
  }
  // The property holds the whole environment as one list, so changing one variable means sending
  // them all.
  send_environment(client);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_set_process_id(VorlaClient *client, pid_t pid) try {
  CHECK_CLIENT(client);
  client->process_id = pid;
  gchar *text = g_strdup_printf("%d", client->process_id);
  send_string(client, SmProcessID, text);
  g_free(text);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_set_program(VorlaClient *client, const gchar *program) try {
  CHECK_CLIENT(client);
  vorla_return_if_fail(program != NULL);
  vorla::replace_copy(client->program, program);
  // Both prefixes follow from the program's name: derive them again.
  g_free(client->config_prefix);
  // The getters rebuild a NULL prefix on demand: the program "/usr/bin/app" gives "/app/". A
  // prefix set earlier by hand is dropped too, which is why the option parser sets the program
  // before it reads --sm-config-prefix.
  client->config_prefix = NULL;
  g_free(client->global_config_prefix);
  client->global_config_prefix = NULL;
  send_string(client, SmProgram, client->program);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_set_restart_style(VorlaClient *client, VorlaRestartStyle style) try {
  CHECK_CLIENT(client);
  int value = vorla::client::enum_bits(style);
  switch (value) {
    case VORLA_RESTART_IF_RUNNING:
    case VORLA_RESTART_ANYWAY:
    case VORLA_RESTART_IMMEDIATELY:
    case VORLA_RESTART_NEVER:
      // The style is stored as well as sent, so that a later connection can announce it.
      vorla::client::set_enum_bits(&client->restart_style, value);
      send_card8(client, SmRestartStyleHint, static_cast<unsigned char>(value));
      break;
    default: vorla_assert_not_reached();
  }
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_set_priority(VorlaClient *client, guint priority) try {
  CHECK_CLIENT(client);
  // The parameter is unsigned, so a negative argument arrives as a huge number and also ends up as
  // 99, just as 150 does.
  if (priority > 99) priority = 99;
  send_card8(client, "_VSM_Priority", static_cast<unsigned char>(priority));
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_set_user_id(VorlaClient *client, const gchar *id) try {
  CHECK_CLIENT(client);
  vorla_return_if_fail(id != NULL);
  vorla::replace_copy(client->user_id, id);
  send_string(client, SmUserID, client->user_id);
} catch (...) {
  vorla::caught(__func__);
}

void vorla_client_add_static_arg(VorlaClient *client, ...) {
  CHECK_CLIENT(client);
  va_list args;
  va_start(args, client);
  // The argument list must end with a NULL of pointer type, since nothing else stops the loop.
  while (const char *arg = va_arg(args, const char *))
    client->static_args = g_list_append(client->static_args, g_strdup(arg));
  va_end(args);
}
