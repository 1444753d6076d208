// Activation of installable servers. A server that runs already (bound in
// the naming service and answering) is used as it is; otherwise it is
// started by its type and bound there, so that the next activation, from
// any process of the display, finds it.

#include <dlfcn.h>
#include <errno.h>
#include <gdk/gdk.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <string>

// The C library's pidfd header (2.36) declares its calls without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include "orbitgtk.h"
#include "vorla-check.h"
#include "vorla-child-signals.h"
#include "vorla-factory.hh"
#include "vorla-fd.h"
#include "vorla-guard.h"
#include "vorlorb-plugin.h"
#include "vorlorb-private.h"
#include "vorlorb.h"

namespace vorlorb {

void limit_calls(CORBA::Object_ptr object) {
  if (!CORBA::is_nil(object)) omniORB::setClientCallTimeout(object, kCallTimeoutMs);
}

}  // namespace vorlorb

void vorlorb_server_name(const char *server_id, CosNaming::Name *name) try {
  vorla_return_if_fail(server_id != NULL && name != NULL);
  name->length(3);
  (*name)[0].id = CORBA::string_dup("VORLA");
  (*name)[0].kind = CORBA::string_dup("subcontext");
  (*name)[1].id = CORBA::string_dup("Servers");
  (*name)[1].kind = CORBA::string_dup("subcontext");
  (*name)[2].id = CORBA::string_dup(server_id);
  (*name)[2].kind = CORBA::string_dup("server");
} catch (...) {
  vorla::caught(__func__);
}

namespace {

// A relay's factory may itself be a relay: this many, and no cycle, at most.
constexpr int kMaxRelayDepth = 8;
// How long an exe server may take to print its reference.
constexpr int kStartTimeoutMs = 20000;
constexpr size_t kMaxReferenceLength = 65536;

CORBA::Object_ptr nil() { return CORBA::Object::_nil(); }

// The server bound under its id, when it answers.
CORBA::Object_ptr running_server(const char *server_id) {
  CosNaming::NamingContext_var root = vorlorb_name_service_get();
  if (CORBA::is_nil(root)) return nil();
  try {
    CosNaming::Name name;
    vorlorb_server_name(server_id, &name);
    CORBA::Object_var found = root->resolve(name);
    vorlorb::limit_calls(found);
    if (!CORBA::is_nil(found) && !found->_non_existent()) return found._retn();
  } catch (const CORBA::Exception &) {
  }
  return nil();
}

void register_server(const char *server_id, CORBA::Object_ptr object) {
  CosNaming::NamingContext_var root = vorlorb_name_service_get();
  if (CORBA::is_nil(root)) return;
  try {
    CosNaming::Name name;
    vorlorb_server_name(server_id, &name);
    root->rebind(name, object);
  } catch (const CORBA::Exception &e) {
    g_warning("cannot bind the server %s in the naming service: %s", server_id, e._name());
  }
}

CORBA::Object_ptr activate_shlib(const VoadServerEntry *e, const char **params) {
  // dlopen takes an empty name for the program itself, and would look for
  // the server in every library of the process's global scope.
  if (!*e->location_info) {
    g_warning("the server %s names no library", e->server_id);
    return nil();
  }
  void *library = dlopen(e->location_info, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    g_warning("cannot load the server %s from %s: %s", e->server_id, e->location_info, dlerror());
    return nil();
  }
  // The library stays loaded for as long as the process: its servants live
  // in it.
  const auto *plugin = static_cast<const VorlorbPlugin *>(dlsym(library, VORLORB_PLUGIN_SYMBOL));
  if (!plugin || !plugin->objects) {
    g_warning("%s holds no server (no %s)", e->location_info, VORLORB_PLUGIN_SYMBOL);
    return nil();
  }
  for (const VorlorbPluginObject *o = plugin->objects; o->server_id; ++o) {
    if (strcmp(o->server_id, e->server_id) != 0 || !o->activate) continue;
    CORBA::Object_var poa_object = vorla_CORBA_ORB()->resolve_initial_references("RootPOA");
    PortableServer::POA_var poa = PortableServer::POA::_narrow(poa_object);
    // The process serves the object from now on.
    poa->the_POAManager()->activate();
    CORBA::Environment ev;
    CORBA::Object_ptr made = o->activate(poa, e->server_id, params, &ev);
    if (ev.exception()) {
      g_warning("the server %s did not start: %s", e->server_id, ev.exception()->_name());
      CORBA::release(made);
      return nil();
    }
    return made;
  }
  g_warning("%s holds no server %s", e->location_info, e->server_id);
  return nil();
}

// The first line of a descriptor's output, within the time.
bool read_first_line(int fd, std::string *line) {
  gint64 end = g_get_monotonic_time() + gint64(kStartTimeoutMs) * 1000;
  std::string got;
  for (;;) {
    size_t nl = got.find('\n');
    if (nl != std::string::npos) {
      *line = got.substr(0, nl);
      return true;
    }
    gint64 left = (end - g_get_monotonic_time()) / 1000;
    if (left <= 0 || got.size() > kMaxReferenceLength) return false;
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, int(left)) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, size_t(n));
  }
}

CORBA::Object_ptr activate_exe(const VoadServerEntry *e) {
  gint argc = 0;
  gchar **argv = nullptr;
  GError *error = nullptr;
  if (!g_shell_parse_argv(e->location_info, &argc, &argv, &error)) {
    g_warning("the command of the server %s cannot be read: %s", e->server_id, error->message);
    g_error_free(error);
    return nil();
  }
  // The server runs on this process's display, which --display may have
  // named instead of DISPLAY: its naming service and cookie are that
  // display's.
  gchar **envp = g_get_environ();
  GdkDisplay *display = gdk_display_get_default();
  if (display) envp = g_environ_setenv(envp, "DISPLAY", gdk_display_get_name(display), TRUE);
  // Without G_SPAWN_DO_NOT_REAP_CHILD the server is started from an
  // intermediate child: it runs on without ever being this process's
  // zombie; GLib still reports the server's own process id. The server
  // takes none of the signals the application blocks or ignores.
  GPid pid = 0;
  gint out = -1;
  gboolean started = g_spawn_async_with_pipes(nullptr, argv, envp, G_SPAWN_SEARCH_PATH,
                                              vorla::start_with_default_signals, nullptr, &pid,
                                              nullptr, &out, nullptr, &error);
  g_strfreev(envp);
  g_strfreev(argv);
  if (!started) {
    g_warning("cannot start the server %s: %s", e->server_id, error->message);
    g_error_free(error);
    return nil();
  }
  // The server is not this process's child: once it has ended, its pid may
  // name another process. Held from now on, it is the server that a
  // signal reaches, or none.
  vorla::Fd server(pid > 0 ? pidfd_open(pid, 0) : -1);
  // Without pidfds (an older kernel) the pid is all there is.
  const bool by_pid = pid > 0 && server.get() < 0 && errno == ENOSYS;
  std::string ior;
  bool got = read_first_line(out, &ior);
  close(out);
  CORBA::Object_ptr object = nil();
  if (!got) {
    g_warning("the server %s printed no reference", e->server_id);
  } else {
    try {
      object = vorla_CORBA_ORB()->string_to_object(ior.c_str());
    } catch (const CORBA::Exception &ex) {
      g_warning("the server %s printed no reference: %s", e->server_id, ex._name());
    }
  }
  // A server that gave no reference cannot be reached: it is not left
  // running.
  if (CORBA::is_nil(object)) {
    if (server.get() >= 0)
      pidfd_send_signal(server.get(), SIGTERM, nullptr, 0);
    else if (by_pid)
      kill(pid, SIGTERM);
    return nil();
  }
  vorlorb::limit_calls(object);
  return object;
}

CORBA::Object_ptr activate(const VoadServerEntry *e, int flags, const char **params, int depth);

CORBA::Object_ptr activate_relay(const VoadServerEntry *e, int flags, const char **params,
                                 int depth) {
  if (depth >= kMaxRelayDepth) {
    g_warning("the factories of the server %s relay too deep", e->server_id);
    return nil();
  }
  VoadServerList *list = vorlorb_server_list_get();
  CORBA::Object_var factory_object = nil();
  for (const VoadServerEntry *f = list->list; f && f->repo_ids; ++f)
    if (strcmp(f->server_id, e->location_info) == 0)
      factory_object = activate(f, flags, nullptr, depth + 1);
  vorlorb_server_list_free(list);
  VORLA::GenericFactory_var factory = VORLA::GenericFactory::_narrow(factory_object);
  if (CORBA::is_nil(factory)) {
    g_warning("no generic factory %s for the server %s", e->location_info, e->server_id);
    return nil();
  }
  VORLA::stringlist words;
  for (const char **p = params; p && *p; ++p) {
    words.length(words.length() + 1);
    words[words.length() - 1] = CORBA::string_dup(*p);
  }
  CORBA::Object_ptr made = factory->create_object(e->server_id, words);
  vorlorb::limit_calls(made);
  return made;
}

CORBA::Object_ptr activate(const VoadServerEntry *e, int flags, const char **params, int depth) {
  if (CORBA::is_nil(vorla_CORBA_ORB())) return nil();
  bool in_process = flags & VOAD_ACTIVATE_SHLIB;
  if (in_process && e->type != VOAD_SERVER_SHLIB) {
    g_warning("the server %s cannot run inside this process", e->server_id);
    return nil();
  }
  if (!in_process) {
    CORBA::Object_ptr running = running_server(e->server_id);
    if (!CORBA::is_nil(running)) return running;
  }
  CORBA::Object_ptr made = nil();
  try {
    switch (e->type) {
      case VOAD_SERVER_SHLIB: made = activate_shlib(e, params); break;
      case VOAD_SERVER_EXE: made = activate_exe(e); break;
      case VOAD_SERVER_RELAY: made = activate_relay(e, flags, params, depth); break;
      default: g_warning("the server %s has a type that cannot be activated", e->server_id);
    }
  } catch (const CORBA::Exception &ex) {
    g_warning("the server %s did not start: %s", e->server_id, ex._name());
    made = nil();
  }
  if (!CORBA::is_nil(made)) register_server(e->server_id, made);
  return made;
}

// The entry of the list (or of the installed servers) that matches.
template <typename Match>
CORBA::Object_ptr activate_first(const VoadServerList *list, int flags, const char **params,
                                 Match match) {
  VoadServerList *own = list ? nullptr : vorlorb_server_list_get();
  const VoadServerList *servers = list ? list : own;
  CORBA::Object_ptr made = nil();
  const VoadServerEntry *e = servers->list;
  for (; e && e->repo_ids; ++e)
    if (match(e)) break;
  if (e && e->repo_ids) made = activate(e, flags, params, 0);
  vorlorb_server_list_free(own);
  return made;
}

}  // namespace

CORBA::Object_ptr vorlorb_server_activate(const VoadServerEntry *entry, int flags,
                                          const char **params) {
  vorla_return_val_if_fail(entry != NULL, nil());
  vorla_return_val_if_fail(entry->server_id != NULL, nil());
  vorla_return_val_if_fail(entry->location_info != NULL, nil());
  try {
    return activate(entry, flags, params, 0);
  } catch (...) {
    return vorla::caught(__func__, nil());
  }
}

CORBA::Object_ptr vorlorb_server_activate_with_id(const VoadServerList *list, const char *server_id,
                                                  int flags, const char **params) {
  vorla_return_val_if_fail(server_id != NULL, nil());
  try {
    CORBA::Object_ptr made = activate_first(list, flags, params, [&](const VoadServerEntry *e) {
      return strcmp(e->server_id, server_id) == 0;
    });
    if (CORBA::is_nil(made)) g_warning("no server %s could be activated", server_id);
    return made;
  } catch (...) {
    return vorla::caught(__func__, nil());
  }
}

CORBA::Object_ptr vorlorb_server_activate_with_repo_id(const VoadServerList *list,
                                                       const char *repo_id, int flags,
                                                       const char **params) {
  vorla_return_val_if_fail(repo_id != NULL, nil());
  try {
    CORBA::Object_ptr made = activate_first(list, flags, params, [&](const VoadServerEntry *e) {
      for (char **r = e->repo_ids; *r; ++r)
        if (strcmp(*r, repo_id) == 0) return true;
      return false;
    });
    if (CORBA::is_nil(made)) g_warning("no server of %s could be activated", repo_id);
    return made;
  } catch (...) {
    return vorla::caught(__func__, nil());
  }
}
