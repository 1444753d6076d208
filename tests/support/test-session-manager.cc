// A small session manager for the tests, on libSM's manager side. It
// listens on a local ICE address only and accepts the clients that show
// the cookie it wrote into an ICE authority of its own (MIT-MAGIC-COOKIE-1,
// in a folder only its user can enter); it is scripted over its standard
// input, and what its clients do is reported on its standard output, one
// line per event. At its end it removes the authority and its folder; it
// leaves no socket file in /tmp/.ICE-unix (the address it hands out is an
// abstract one, and the socket files of its other listeners are removed
// as soon as they are made).
//
// Output: "ready ADDRESS AUTHORITY" once listening (AUTHORITY: the file a
// client's ICEAUTHORITY names), then "register PREVIOUS-ID|-",
// "registered ID", "set NAME", "delete NAME", "save-done 1|0",
// "phase2-request", "interact-request TYPE", "interact-done 1|0",
// "save-request TYPE SHUTDOWN INTERACT FAST GLOBAL", "close",
// "connection-lost"; the command "props" prints "prop NAME TYPE" followed
// by one tab and the C-escaped text of each value (CARD8 values as
// numbers), then "end-props".
//
// Commands (to the client that registered last): "save TYPE SHUTDOWN
// INTERACT FAST" (TYPE global|local|both, INTERACT none|errors|any,
// SHUTDOWN and FAST 0|1), "phase2", "interact", "cancel", "complete",
// "die", "props", "quit". Commands for the clients that register next,
// each answered "ok": "refuse-ids" (a client that names a previous id is
// refused it and registers again without one), "drop-at-register" (the
// next client that registers gets no answer: its connection is closed).

// SMlib.h first: ICEutil.h uses the Status type it brings.
#include <X11/SM/SMlib.h>
#include <X11/ICE/ICEutil.h>
#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct Property {
  std::string name, type;
  std::vector<std::string> values;
};

struct Client {
  SmsConn conn = nullptr;
  std::vector<Property> props;  // in the order they first arrived
};

std::vector<Client *> clients;
Client *current = nullptr;
GMainLoop *loop = nullptr;
bool refuse_ids = false;
bool drop_at_register = false;

void say(const std::string &line) {
  fputs(line.c_str(), stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

// The authority the clients read, and the folder it is in.
std::string authority_folder, authority_file;

constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";
constexpr int kCookieLength = 16;

// One cookie for the address, for the connection (protocol "ICE") and for
// the session protocol ("XSMP"): held by the manager and written for the
// clients into a new authority file only this user can read.
bool set_up_authority(const std::string &address) {
  gchar *folder = g_build_filename(g_get_tmp_dir(), "vorla-test-sm-XXXXXX", NULL);
  if (!g_mkdtemp_full(folder, 0700)) {
    fprintf(stderr, "cannot make a folder for the ICE authority: %s\n", strerror(errno));
    g_free(folder);
    return false;
  }
  authority_folder = folder;
  g_free(folder);
  authority_file = authority_folder + "/ICEauthority";
  int fd = open(authority_file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  FILE *out = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!out) {
    fprintf(stderr, "cannot write %s: %s\n", authority_file.c_str(), strerror(errno));
    return false;
  }
  char *cookie = IceGenerateMagicCookie(kCookieLength);
  static IceAuthDataEntry held[2];
  bool written = true;
  for (int i = 0; i < 2; ++i) {
    char *protocol = const_cast<char *>(i == 0 ? "ICE" : "XSMP");
    held[i] = {protocol, strdup(address.c_str()), const_cast<char *>(kCookieName), kCookieLength,
               cookie};
    IceAuthFileEntry entry = {
        protocol,      0,     const_cast<char *>(""), held[i].network_id, held[i].auth_name,
        kCookieLength, cookie};
    written = written && IceWriteAuthFileEntry(out, &entry);
  }
  IceSetPaAuthData(2, held);
  if (fclose(out) != 0 || !written) {
    fprintf(stderr, "cannot write %s\n", authority_file.c_str());
    return false;
  }
  return true;
}

void remove_authority() {
  if (!authority_file.empty()) g_unlink(authority_file.c_str());
  if (!authority_folder.empty()) g_rmdir(authority_folder.c_str());
}

// A listener the manager does not hand out takes no connection: a Unix
// socket file is removed at once (so none is left in /tmp/.ICE-unix, whose
// sockets are made for anyone to write to), and the socket is shut.
void close_listener(IceListenObj listener, const char *id) {
  if (strncmp(id, "unix/", 5) == 0) {
    const char *path = strchr(id, ':');
    if (path && path[1] == '/') unlink(path + 1);
  }
  shutdown(IceGetListenConnectionNumber(listener), SHUT_RDWR);
}

void forget(Client *c) {
  for (auto it = clients.begin(); it != clients.end(); ++it)
    if (*it == c) {
      clients.erase(it);
      break;
    }
  if (current == c) current = clients.empty() ? nullptr : clients.back();
  delete c;
}

void drop_connection(Client *c) {
  IceConn ice = SmsGetIceConnection(c->conn);
  SmsCleanUp(c->conn);
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
  forget(c);
}

Status register_client(SmsConn conn, SmPointer data, char *previous_id) {
  auto *c = static_cast<Client *>(data);
  say(std::string("register ") + (previous_id ? previous_id : "-"));
  if (drop_at_register) {
    // Closed once libSM is done with the message.
    drop_at_register = false;
    free(previous_id);
    g_idle_add(
        [](gpointer client) -> gboolean {
          for (Client *known : clients)
            if (known == client) {
              say("dropped");
              drop_connection(known);
              break;
            }
          return FALSE;
        },
        c);
    return 1;
  }
  if (previous_id && refuse_ids) {
    say("refused");
    free(previous_id);
    return 0;
  }
  char *id = previous_id ? strdup(previous_id) : SmsGenerateClientID(conn);
  free(previous_id);
  if (!id) return 0;
  SmsRegisterClientReply(conn, id);
  say(std::string("registered ") + id);
  free(id);
  current = c;
  return 1;
}

void interact_request(SmsConn, SmPointer, int dialog_type) {
  say("interact-request " + std::to_string(dialog_type));
}

void interact_done(SmsConn, SmPointer, Bool cancel) {
  say(std::string("interact-done ") + (cancel ? "1" : "0"));
}

void save_request(SmsConn, SmPointer, int type, Bool shutdown, int interact, Bool fast,
                  Bool global) {
  say("save-request " + std::to_string(type) + " " + std::to_string(shutdown) + " " +
      std::to_string(interact) + " " + std::to_string(fast) + " " + std::to_string(global));
}

void phase2_request(SmsConn, SmPointer) { say("phase2-request"); }

void save_done(SmsConn, SmPointer, Bool success) {
  say(std::string("save-done ") + (success ? "1" : "0"));
}

void close_connection(SmsConn, SmPointer data, int count, char **reasons) {
  SmFreeReasons(count, reasons);
  say("close");
  drop_connection(static_cast<Client *>(data));
}

void set_properties(SmsConn, SmPointer data, int count, SmProp **props) {
  auto *c = static_cast<Client *>(data);
  for (int i = 0; i < count; ++i) {
    Property p{props[i]->name, props[i]->type, {}};
    for (int v = 0; v < props[i]->num_vals; ++v)
      p.values.emplace_back(static_cast<char *>(props[i]->vals[v].value), props[i]->vals[v].length);
    say("set " + p.name);
    bool replaced = false;
    for (auto &old : c->props)
      if (old.name == p.name) {
        old = p;
        replaced = true;
      }
    if (!replaced) c->props.push_back(p);
    SmFreeProperty(props[i]);
  }
  free(props);
}

void delete_properties(SmsConn, SmPointer data, int count, char **names) {
  auto *c = static_cast<Client *>(data);
  for (int i = 0; i < count; ++i) {
    say(std::string("delete ") + names[i]);
    for (auto it = c->props.begin(); it != c->props.end(); ++it)
      if (it->name == names[i]) {
        c->props.erase(it);
        break;
      }
    free(names[i]);
  }
  free(names);
}

void get_properties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

Status new_client(SmsConn conn, SmPointer, unsigned long *mask, SmsCallbacks *cb, char **failure) {
  *failure = nullptr;
  auto *c = new Client;
  c->conn = conn;
  clients.push_back(c);
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
          SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
          SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  cb->register_client.callback = register_client;
  cb->register_client.manager_data = c;
  cb->interact_request.callback = interact_request;
  cb->interact_request.manager_data = c;
  cb->interact_done.callback = interact_done;
  cb->interact_done.manager_data = c;
  cb->save_yourself_request.callback = save_request;
  cb->save_yourself_request.manager_data = c;
  cb->save_yourself_phase2_request.callback = phase2_request;
  cb->save_yourself_phase2_request.manager_data = c;
  cb->save_yourself_done.callback = save_done;
  cb->save_yourself_done.manager_data = c;
  cb->close_connection.callback = close_connection;
  cb->close_connection.manager_data = c;
  cb->set_properties.callback = set_properties;
  cb->set_properties.manager_data = c;
  cb->delete_properties.callback = delete_properties;
  cb->delete_properties.manager_data = c;
  cb->get_properties.callback = get_properties;
  cb->get_properties.manager_data = c;
  return 1;
}

gboolean connection_input(GIOChannel *, GIOCondition, gpointer data) {
  IceConn ice = static_cast<IceConn>(data);
  if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) {
    for (Client *c : clients)
      if (SmsGetIceConnection(c->conn) == ice) {
        say("connection-lost");
        drop_connection(c);
        return TRUE;
      }
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
  }
  return TRUE;
}

void connection_watch(IceConn ice, IcePointer, Bool opening, IcePointer *watch_data) {
  if (opening) {
    GIOChannel *ch = g_io_channel_unix_new(IceConnectionNumber(ice));
    guint tag =
        g_io_add_watch(ch, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), connection_input, ice);
    g_io_channel_unref(ch);
    *watch_data = GUINT_TO_POINTER(tag);
  } else {
    g_source_remove(GPOINTER_TO_UINT(*watch_data));
  }
}

gboolean accept_connection(GIOChannel *, GIOCondition, gpointer data) {
  IceAcceptStatus status;
  IceConn ice = IceAcceptConnection(static_cast<IceListenObj>(data), &status);
  if (!ice) say("accept-failed " + std::to_string(status));
  return TRUE;
}

int parse_word(const char *w, const char *const words[], int n) {
  for (int i = 0; i < n; ++i)
    if (strcmp(w, words[i]) == 0) return i;
  return atoi(w);
}

void print_props() {
  if (current)
    for (const Property &p : current->props) {
      std::string line = "prop " + p.name + " " + p.type;
      for (const std::string &v : p.values) {
        line += "\t";
        if (p.type == SmCARD8 && v.size() == 1) {
          line += std::to_string(static_cast<unsigned char>(v[0]));
        } else {
          gchar *escaped = g_strescape(v.c_str(), nullptr);
          line += escaped;
          g_free(escaped);
        }
      }
      say(line);
    }
  say("end-props");
}

void run_command(const std::string &line) {
  gchar **w = g_strsplit(line.c_str(), " ", -1);
  std::string cmd = w[0] ? w[0] : "";
  SmsConn conn = current ? current->conn : nullptr;
  if (cmd == "quit") {
    g_main_loop_quit(loop);
  } else if (cmd == "props") {
    print_props();
  } else if (cmd == "refuse-ids") {
    refuse_ids = true;
    say("ok");
  } else if (cmd == "drop-at-register") {
    drop_at_register = true;
    say("ok");
  } else if (!conn) {
    say("no-client");
  } else if (cmd == "save" && g_strv_length(w) == 5) {
    static const char *const types[] = {"global", "local", "both"};
    static const char *const styles[] = {"none", "errors", "any"};
    SmsSaveYourself(conn, parse_word(w[1], types, 3), atoi(w[2]), parse_word(w[3], styles, 3),
                    atoi(w[4]));
  } else if (cmd == "phase2") {
    SmsSaveYourselfPhase2(conn);
  } else if (cmd == "interact") {
    SmsInteract(conn);
  } else if (cmd == "cancel") {
    SmsShutdownCancelled(conn);
  } else if (cmd == "complete") {
    SmsSaveComplete(conn);
  } else if (cmd == "die") {
    SmsDie(conn);
  } else {
    say("unknown-command " + line);
  }
  g_strfreev(w);
  if (conn) IceFlush(SmsGetIceConnection(conn));
}

gboolean command_input(GIOChannel *ch, GIOCondition, gpointer) {
  gchar *line = nullptr;
  gsize term = 0;
  GIOStatus status = g_io_channel_read_line(ch, &line, nullptr, &term, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    g_main_loop_quit(loop);
    return FALSE;
  }
  if (line) {
    line[term] = '\0';
    run_command(line);
    g_free(line);
  }
  return TRUE;
}

}  // namespace

int main() {
  char error[256] = "";
  // No host-based acceptance: a client shows the cookie or is refused.
  if (!SmsInitialize(const_cast<char *>("vorla-test"), const_cast<char *>("1.0"), new_client,
                     nullptr, nullptr, sizeof error, error)) {
    fprintf(stderr, "SmsInitialize: %s\n", error);
    return 1;
  }
  IceAddConnectionWatch(connection_watch, nullptr);
  // libICE's own handler ends the process when a connection breaks, as
  // one that was refused its cookie does; the broken connection is closed
  // where its messages are read instead.
  IceSetIOErrorHandler([](IceConn) {});
  int count = 0;
  IceListenObj *listeners = nullptr;
  if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
    fprintf(stderr, "IceListenForConnections: %s\n", error);
    return 1;
  }
  std::string address;
  for (int i = 0; i < count; ++i) {
    char *id = IceGetListenConnectionString(listeners[i]);
    IceSetHostBasedAuthProc(listeners[i], nullptr);
    if (strncmp(id, "local/", 6) == 0 && address.empty()) {
      // Only one local address is handed out and accepted.
      GIOChannel *ch = g_io_channel_unix_new(IceGetListenConnectionNumber(listeners[i]));
      g_io_add_watch(ch, G_IO_IN, accept_connection, listeners[i]);
      g_io_channel_unref(ch);
      address = id;
    } else {
      close_listener(listeners[i], id);
    }
    free(id);
  }
  if (address.empty()) {
    fprintf(stderr, "no local ICE address\n");
    return 1;
  }
  if (!set_up_authority(address)) {
    remove_authority();
    return 1;
  }
  loop = g_main_loop_new(nullptr, FALSE);
  GIOChannel *in = g_io_channel_unix_new(0);
  g_io_add_watch(in, GIOCondition(G_IO_IN | G_IO_HUP), command_input, nullptr);
  say("ready " + address + " " + authority_file);
  g_main_loop_run(loop);
  for (Client *c : std::vector<Client *>(clients)) drop_connection(c);
  IceFreeListenObjs(count, listeners);
  remove_authority();
  g_io_channel_unref(in);
  g_main_loop_unref(loop);
  return 0;
}
