// The name lookup: a table of helper processes spoken to over pipes, a
// cache of names with the state of their lookup, and the requests waiting
// for each.
//
// A cache entry's server field says where its lookup stands: the index of
// the helper resolving it, kResolved, kQueued (waiting for a free helper)
// or kFailed (the helper ended first; the next lookup tries again). Every
// request carries the server field of its name's entry. A helper that
// ends, whether the answer pipe reaches its end or the process is seen to
// exit, fails the requests it was serving through their callbacks and is
// reaped by GLib's child watch; a new helper takes its place at once when
// names are queued, else when the next lookup finds no helper free.

#include "vorla-dns.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "vorla-check.h"
#include "vorla-child-signals.h"
#include "vorla-fd.h"
#include "vorla-guard.h"
#include "vorla-sigpipe.h"

namespace {

constexpr int kMaxServers = 8;
constexpr size_t kFirstCapacity = 16;
constexpr guint32 kNoAddress = 0;  // the answer to a lookup that failed
constexpr int kAnswerSize = 4;

enum : int { kResolved = -1, kQueued = -2, kFailed = -3 };

struct Server {
  gboolean in_use = FALSE;  // a lookup is outstanding
  int read_fd = -1;         // the helper's answers
  int write_fd = -1;        // the helper's requests
  GPid pid = 0;
  guint watch = 0;      // input watch while in use
  bool exited = false;  // the process ended; its last answer may still come
  unsigned char answer[kAnswerSize] = {};
  int have = 0;  // bytes of the answer read so far

  bool alive() const { return read_fd >= 0; }
};

struct CacheEntry {
  std::string name;
  int server;
  guint32 ip_addr;
};

struct Request {
  guint32 tag;
  int server;
  std::string name;
  VorlaDnsCallbackFunc callback;
  gpointer data;
};

struct State {
  Server servers[kMaxServers];
  int num_servers = 0;  // slots used so far, live or not
  std::vector<CacheEntry> cache;
  std::vector<Request> requests;
  guint32 next_tag = 1;  // 0 means "answered at once"
  // Moves on at every vorla_dns_init: callbacks may start afresh, and the
  // code that called them must then stop.
  unsigned generation = 0;
};

// Process-wide, made on first use, used from the main loop only.
State &state() {
  static State *s = new State;
  return *s;
}

int live_servers() {
  int n = 0;
  for (int i = 0; i < state().num_servers; ++i) n += state().servers[i].alive();
  return n;
}

CacheEntry *find_entry(const std::string &name) {
  for (CacheEntry &e : state().cache)
    if (e.name == name) return &e;
  return nullptr;
}

CacheEntry *entry_served_by(int server) {
  for (CacheEntry &e : state().cache)
    if (e.server == server) return &e;
  return nullptr;
}

CacheEntry *first_queued() { return entry_served_by(kQueued); }

// Removing a request moves the last one into its place.
bool take_request(guint32 tag, Request *out) {
  std::vector<Request> &rs = state().requests;
  for (size_t i = 0; i < rs.size(); ++i) {
    if (rs[i].tag != tag) continue;
    if (out) *out = rs[i];
    rs[i] = rs.back();
    rs.pop_back();
    return true;
  }
  return false;
}

bool pending(guint32 tag) {
  for (const Request &r : state().requests)
    if (r.tag == tag) return true;
  return false;
}

// Calls back every request that the test picks, with the address. The
// callbacks may look up, abort or start afresh; each request is taken out
// just before its callback runs. FALSE when a callback started afresh.
template <typename Picks>
bool answer_requests(Picks picks, guint32 ip_addr) {
  std::vector<guint32> tags;
  for (const Request &r : state().requests)
    if (picks(r)) tags.push_back(r.tag);
  unsigned generation = state().generation;
  for (guint32 tag : tags) {
    Request r;
    if (!take_request(tag, &r)) continue;  // aborted by an earlier callback
    r.callback(ip_addr, r.data);
    if (state().generation != generation) return false;
  }
  return true;
}

void stop_watching(Server &s) {
  if (s.watch) g_source_remove(s.watch);
  s.watch = 0;
}

void close_server(Server &s) {
  stop_watching(s);
  if (s.read_fd >= 0) close(s.read_fd);
  if (s.write_fd >= 0) close(s.write_fd);
  s = Server();
}

void child_exited(GPid pid, gint status, gpointer data);

// The system's text for why GLib could not start the helper: its spawn
// error codes stand for the errno values of the failed exec. Other
// failures keep GLib's own text.
const gchar *spawn_reason(const GError *error) {
  static const struct {
    int code, err;
  } kReasons[] = {
      {G_SPAWN_ERROR_ACCES, EACCES},
      {G_SPAWN_ERROR_PERM, EPERM},
      {G_SPAWN_ERROR_TOO_BIG, E2BIG},
      {G_SPAWN_ERROR_NOEXEC, ENOEXEC},
      {G_SPAWN_ERROR_NAMETOOLONG, ENAMETOOLONG},
      {G_SPAWN_ERROR_NOENT, ENOENT},
      {G_SPAWN_ERROR_NOMEM, ENOMEM},
      {G_SPAWN_ERROR_NOTDIR, ENOTDIR},
      {G_SPAWN_ERROR_LOOP, ELOOP},
      {G_SPAWN_ERROR_TXTBUSY, ETXTBSY},
      {G_SPAWN_ERROR_IO, EIO},
      {G_SPAWN_ERROR_NFILE, ENFILE},
      {G_SPAWN_ERROR_MFILE, EMFILE},
      {G_SPAWN_ERROR_INVAL, EINVAL},
      {G_SPAWN_ERROR_ISDIR, EISDIR},
      {G_SPAWN_ERROR_LIBBAD, ELIBBAD},
  };
  if (error->domain == G_SPAWN_ERROR)
    for (const auto &r : kReasons)
      if (error->code == r.code) return g_strerror(r.err);
  return error->message;
}

// Starts a helper in the first free slot; its index, or -1 with the reason
// in *why (caller frees).
int start_server(gchar **why) {
  State &st = state();
  if (live_servers() >= kMaxServers) {
    fprintf(stderr, "vorla: spawned too many dns processes - limit set to %d.\n", kMaxServers);
    *why = g_strdup("too many processes");
    return -1;
  }
  int index = 0;
  while (index < st.num_servers && st.servers[index].alive()) ++index;

  int requests[2], answers[2];
  if (pipe2(requests, O_CLOEXEC) < 0) {
    fprintf(stderr, "vorla: creating pipe: %s\n", g_strerror(errno));
    *why = g_strdup(g_strerror(errno));
    return -1;
  }
  if (pipe2(answers, O_CLOEXEC) < 0) {
    int saved = errno;
    close(requests[0]);
    close(requests[1]);
    fprintf(stderr, "vorla: creating pipe: %s\n", g_strerror(saved));
    *why = g_strdup(g_strerror(saved));
    return -1;
  }

  // The helper's standard input and output are the pipes' far ends; no
  // other end reaches it, and a failed exec is reported here. It takes
  // none of the signals the application blocks or ignores.
  gchar *argv[] = {const_cast<gchar *>("dns-helper"), nullptr};
  GPid pid = 0;
  GError *error = nullptr;
  gboolean started = g_spawn_async_with_fds(
      nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
      vorla::start_with_default_signals, nullptr, &pid, requests[0], answers[1], -1, &error);
  close(requests[0]);
  close(answers[1]);
  if (!started) {
    close(requests[1]);
    close(answers[0]);
    const gchar *reason = spawn_reason(error);
    fprintf(stderr, "spawn(dns-helper): %s\n", reason);
    *why = g_strdup(reason);
    g_error_free(error);
    return -1;
  }

  Server &s = st.servers[index];
  s = Server();
  s.read_fd = answers[0];
  s.write_fd = requests[1];
  s.pid = pid;
  fcntl(s.read_fd, F_SETFL, fcntl(s.read_fd, F_GETFL) | O_NONBLOCK);
  g_child_watch_add(pid, child_exited, nullptr);
  if (index == st.num_servers) st.num_servers++;
  return index;
}

int start_server_quietly() {
  gchar *why = nullptr;
  int index = start_server(&why);
  g_free(why);
  return index;
}

// Writes all of it, with SIGPIPE held back: a helper that is gone makes
// the write fail with EPIPE instead of ending the application.
bool write_all(int fd, const char *data, size_t length) {
  vorla::SigpipeHeld held;
  return vorla::write_all(fd, data, length);
}

gboolean answer_ready(GIOChannel *, GIOCondition, gpointer data);
void helper_ended(int index);

// Hands the name to helper index; a helper found gone is dealt with at
// once (the requests for the name are failed through their callbacks).
void send_request(int index, const std::string &name) {
  Server &s = state().servers[index];
  s.in_use = TRUE;
  s.have = 0;
  GIOChannel *channel = g_io_channel_unix_new(s.read_fd);
  s.watch = g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), answer_ready,
                           GINT_TO_POINTER(index));
  g_io_channel_unref(channel);
  if (!write_all(s.write_fd, name.c_str(), name.size() + 1)) helper_ended(index);
}

// Gives the first queued name to helper index, which is free.
void serve_queue(int index) {
  CacheEntry *e = first_queued();
  if (!e) return;
  e->server = index;
  for (Request &r : state().requests)
    if (r.server == kQueued && r.name == e->name) r.server = index;
  send_request(index, e->name);
}

// What is queued waits for a helper that will be free; with none alive it
// would wait for ever, so it fails.
void fail_queue_without_helpers() {
  if (live_servers() > 0) return;
  std::vector<std::string> names;
  for (CacheEntry &e : state().cache)
    if (e.server == kQueued) {
      e.server = kFailed;
      names.push_back(e.name);
    }
  answer_requests(
      [&names](const Request &r) {
        if (r.server != kQueued) return false;
        for (const std::string &n : names)
          if (r.name == n) return true;
        return false;
      },
      kNoAddress);
}

void helper_ended(int index) {
  State &st = state();
  if (!st.servers[index].alive()) return;
  close_server(st.servers[index]);
  CacheEntry *e = entry_served_by(index);
  if (e) e->server = kFailed;
  if (!answer_requests([index](const Request &r) { return r.server == index; }, kNoAddress)) return;
  // With nothing waiting, the next lookup starts a helper when it finds
  // none free: a helper that cannot run is not started over and over.
  if (!first_queued()) return;
  int replacement = start_server_quietly();
  if (replacement >= 0)
    serve_queue(replacement);
  else
    fail_queue_without_helpers();
}

void answer_arrived(int index, guint32 ip_addr) {
  State &st = state();
  CacheEntry *e = entry_served_by(index);
  if (e) {
    e->server = kResolved;
    e->ip_addr = ip_addr;
  } else {
    g_warning("vorla_dns_callback: no cache item for server\n");
  }
  // The helper stays in use while the callbacks run: a name they look up
  // waits behind the names queued before it.
  if (!answer_requests([index](const Request &r) { return r.server == index; }, ip_addr)) return;
  Server &s = st.servers[index];
  if (!s.alive()) return;
  s.in_use = FALSE;
  if (s.exited) {
    helper_ended(index);
    return;
  }
  serve_queue(index);
}

gboolean answer_ready(GIOChannel *, GIOCondition, gpointer data) try {
  int index = GPOINTER_TO_INT(data);
  Server &s = state().servers[index];
  ssize_t n = read(s.read_fd, s.answer + s.have, size_t(kAnswerSize - s.have));
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return TRUE;
  if (n < 0) g_warning("reading from pipe: %s\n", g_strerror(errno));
  if (n <= 0) {
    // The helper ended (or its pipe broke) before it answered in full.
    s.watch = 0;
    helper_ended(index);
    return FALSE;
  }
  s.have += int(n);
  if (s.have < kAnswerSize) return TRUE;
  guint32 ip_addr;
  memcpy(&ip_addr, s.answer, sizeof ip_addr);
  s.watch = 0;
  answer_arrived(index, ip_addr);
  return FALSE;
} catch (...) {
  return vorla::caught(__func__, FALSE);
}

// GLib reaps the helper. One that ends while idle is replaced now; one
// that is answering is dealt with when its answer pipe runs dry, so an
// answer written just before it ended is not lost.
void child_exited(GPid pid, gint, gpointer) {
  g_spawn_close_pid(pid);
  State &st = state();
  for (int i = 0; i < st.num_servers; ++i) {
    Server &s = st.servers[i];
    if (!s.alive() || s.pid != pid) continue;
    s.exited = true;
    if (!s.in_use) helper_ended(i);
    return;
  }
}

guint32 add_request(const std::string &name, int server, VorlaDnsCallbackFunc callback,
                    gpointer data) {
  guint32 tag = state().next_tag++;
  state().requests.push_back({tag, server, name, callback, data});
  return tag;
}

// Starts the lookup of an entry that has none running: a free helper, else
// a new one, else the queue while some helper is busy, else failure.
guint32 start_lookup(const std::string &name, VorlaDnsCallbackFunc callback, gpointer data) {
  State &st = state();
  int index = -1;
  for (int i = 0; i < st.num_servers && index < 0; ++i)
    if (st.servers[i].alive() && !st.servers[i].in_use) index = i;
  if (index < 0) index = start_server_quietly();
  if (index >= 0) {
    find_entry(name)->server = index;
    guint32 tag = add_request(name, index, callback, data);
    send_request(index, name);
    return pending(tag) ? tag : 0;
  }
  if (live_servers() > 0) {
    find_entry(name)->server = kQueued;
    return add_request(name, kQueued, callback, data);
  }
  find_entry(name)->server = kFailed;
  callback(kNoAddress, data);
  return 0;
}

}  // namespace

void vorla_dns_init(gint server_count) try {
  State &st = state();
  for (int i = 0; i < st.num_servers; ++i) close_server(st.servers[i]);
  st.num_servers = 0;
  st.cache.clear();
  st.requests.clear();
  st.cache.reserve(kFirstCapacity);
  st.requests.reserve(kFirstCapacity);
  st.generation++;
  for (gint i = 0; i < server_count; ++i) {
    gchar *why = nullptr;
    if (start_server(&why) < 0) {
      vorla_fatal("Unable to fork: %s", why);
    }
  }
} catch (...) {
  vorla::caught(__func__);
}

guint32 vorla_dns_lookup(const char *hostname, VorlaDnsCallbackFunc callback,
                         gpointer callback_data) try {
  vorla_return_val_if_fail(hostname != NULL, 0);
  vorla_return_val_if_fail(callback != NULL, 0);
  std::string name = hostname;
  CacheEntry *e = find_entry(name);
  if (e && e->server == kResolved) {
    callback(e->ip_addr, callback_data);
    return 0;
  }
  if (e && e->server != kFailed) return add_request(name, e->server, callback, callback_data);
  if (!e) state().cache.push_back({name, kFailed, 0});
  return start_lookup(name, callback, callback_data);
} catch (...) {
  return vorla::caught(__func__, 0);
}

void vorla_dns_abort(guint32 tag) try {
  if (!take_request(tag, nullptr)) g_warning("vorla_dns_abort: aborting a nonexistent tag\n");
} catch (...) {
  vorla::caught(__func__);
}
