#include "naming-context.h"

#include "ior-address.h"
#include "object-liveness.h"
#include "orbitgtk.h"

#include <netdb.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

namespace {

using NotFound = CosNaming::NamingContext::NotFound;
using AlreadyBound = CosNaming::NamingContext::AlreadyBound;

// Bindings are looked up by id alone: a name component and a binding both
// begin with their id.
guint binding_hash(gconstpointer key) {
  return g_str_hash(static_cast<const NameBinding *>(key)->id);
}

gboolean binding_equal(gconstpointer a, gconstpointer b) {
  return strcmp(static_cast<const NameBinding *>(a)->id, static_cast<const NameBinding *>(b)->id) ==
         0;
}

}  // namespace

void naming_limit_outgoing_calls() {
  omniORB::setClientConnectTimeout(kConnectTimeoutMs);
  omniORB::setClientCallTimeout(kCallTimeoutMs);
}

namespace {

// The test of every context of the process; made with the first context,
// in whose adapter all the others live.
ObjectLiveness *liveness = nullptr;

}  // namespace

namespace {

// The address this process's contexts are published at, taken from the
// first context's reference.
IorAddress own_address;

bool same_address(const struct sockaddr *a, const struct sockaddr *b) {
  if (a->sa_family != b->sa_family) return false;
  if (a->sa_family == AF_INET)
    return memcmp(&reinterpret_cast<const sockaddr_in *>(a)->sin_addr,
                  &reinterpret_cast<const sockaddr_in *>(b)->sin_addr, sizeof(in_addr)) == 0;
  if (a->sa_family == AF_INET6)
    return memcmp(&reinterpret_cast<const sockaddr_in6 *>(a)->sin6_addr,
                  &reinterpret_cast<const sockaddr_in6 *>(b)->sin6_addr, sizeof(in6_addr)) == 0;
  return false;
}

// Whether the host names the address this process is published at.
bool is_own_host(const std::string &host) {
  if (host == own_address.host) return true;
  struct addrinfo hints = {}, *own = nullptr, *other = nullptr;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST;
  bool same = false;
  if (getaddrinfo(own_address.host.c_str(), nullptr, &hints, &own) == 0) {
    hints.ai_flags = 0;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &other) == 0) {
      for (struct addrinfo *o = other; o && !same; o = o->ai_next)
        same = same_address(o->ai_addr, own->ai_addr);
      freeaddrinfo(other);
    }
    freeaddrinfo(own);
  }
  return same;
}

// A reference that names this process's address in another way than the
// process publishes it ("localhost" for the loopback address, say) is
// taken by the ORB for one served elsewhere: a call through it would go
// out over the network and wait for the main loop that makes it. The same
// object under the published address, which the ORB knows for its own; nil
// for a reference served elsewhere.
CORBA::Object_ptr in_own_form(CORBA::Object_ptr object) {
  if (own_address.host.empty() || CORBA::is_nil(object)) return CORBA::Object::_nil();
  try {
    CORBA::String_var ior = vorla_CORBA_ORB()->object_to_string(object);
    IorAddress address;
    if (!ior_address(static_cast<const char *>(ior), &address) ||
        address.port != own_address.port || !is_own_host(address.host))
      return CORBA::Object::_nil();
    const std::string &host = own_address.host;
    std::string url = "corbaloc::1.1@" +
                      (host.find(':') == std::string::npos ? host : "[" + host + "]") + ":" +
                      std::to_string(own_address.port) + "/";
    for (unsigned char c : address.key) {
      char escaped[4];
      snprintf(escaped, sizeof escaped, "%%%02x", c);
      url += escaped;
    }
    return vorla_CORBA_ORB()->string_to_object(url.c_str());
  } catch (const CORBA::Exception &) {
    return CORBA::Object::_nil();
  }
}

// The servant of a reference to an object of this process, or null. A
// reference in another form than the published one is looked at in that
// form too, which is left in own_form.
PortableServer::Servant servant_of(PortableServer::POA_ptr adapter, CORBA::Object_ptr object,
                                   CORBA::Object_var *own_form) {
  try {
    return adapter->reference_to_servant(object);
  } catch (const PortableServer::POA::ObjectNotActive &) {
    return nullptr;
  } catch (const PortableServer::POA::WrongAdapter &) {
  }
  *own_form = in_own_form(object);
  if (CORBA::is_nil(*own_form)) return nullptr;
  try {
    return adapter->reference_to_servant(*own_form);
  } catch (const PortableServer::POA::ObjectNotActive &) {
  } catch (const PortableServer::POA::WrongAdapter &) {
  }
  return nullptr;
}

}  // namespace

bool object_is_alive(CORBA::Object_ptr object, std::string *endpoint) {
  return liveness->is_alive(object, endpoint);
}

CosNaming::Name name_copy_from(const CosNaming::Name &n, CORBA::ULong first) {
  CosNaming::Name rest;
  if (first >= n.length()) return rest;
  rest.length(n.length() - first);
  for (CORBA::ULong i = first; i < n.length(); ++i) rest[i - first] = n[i];
  return rest;
}

NamingContextServant::NamingContextServant(PortableServer::POA_ptr adapter,
                                           BindingIteratorRegistry *registry)
    : adapter_(PortableServer::POA::_duplicate(adapter)),
      registry_(registry),
      bindings_(g_hash_table_new(binding_hash, binding_equal)) {}

NamingContextServant::~NamingContextServant() {
  drop_bindings();
  g_hash_table_destroy(bindings_);
}

CosNaming::NamingContext_ptr NamingContextServant::create(PortableServer::POA_ptr adapter,
                                                          BindingIteratorRegistry *registry) {
  if (!liveness) liveness = new ObjectLiveness(adapter, kConnectTimeoutMs);
  auto *context = new NamingContextServant(adapter, registry);
  context->object_id_ = adapter->activate_object(context);
  CORBA::Object_var ref = adapter->id_to_reference(context->object_id_);
  context->own_reference_ = CosNaming::NamingContext::_narrow(ref);
  if (own_address.host.empty()) {
    CORBA::String_var ior = vorla_CORBA_ORB()->object_to_string(ref);
    ior_address(static_cast<const char *>(ior), &own_address);
  }
  context->_remove_ref();  // the adapter holds it now
  return CosNaming::NamingContext::_duplicate(context->own_reference_);
}

NamingContextServant *NamingContextServant::live() {
  if (destroyed_) throw CORBA::OBJECT_NOT_EXIST(0, CORBA::COMPLETED_NO);
  return this;
}

NameBinding *NamingContextServant::lookup(const CosNaming::NameComponent &component) const {
  NameBinding key = {};
  key.id = const_cast<char *>(static_cast<const char *>(component.id));
  return static_cast<NameBinding *>(g_hash_table_lookup(bindings_, &key));
}

void NamingContextServant::insert(const CosNaming::NameComponent &component,
                                  CORBA::Object_ptr object, unsigned char binding_type) {
  NameBinding *binding = name_binding_new(component, object, binding_type);
  g_hash_table_add(bindings_, binding);
}

void NamingContextServant::remove(NameBinding *binding) {
  g_hash_table_remove(bindings_, binding);
  name_binding_unref(binding);
}

NameBinding *NamingContextServant::lookup_live(const CosNaming::NameComponent &component) {
  NameBinding *binding = lookup(component);
  if (binding && !object_is_alive(binding->object, &binding->endpoint)) {
    remove(binding);
    return nullptr;
  }
  return binding;
}

CORBA::Object_ptr NamingContextServant::next_context(const NamePart &n) const {
  NameBinding *binding = lookup(n[0]);
  if (!binding) throw NotFound(CosNaming::NamingContext::missing_node, n.copy());
  if (binding->binding_type != NAME_BINDING_CONTEXT)
    throw NotFound(CosNaming::NamingContext::not_context, n.copy());
  return binding->object;
}

template <typename Call>
NamingContextServant *NamingContextServant::walk(NamePart *n, PortableServer::ServantBase_var *hold,
                                                 Call call) {
  if (n->length() == 0) throw NotFound(CosNaming::NamingContext::missing_node, CosNaming::Name());
  // The contexts of this process are walked down in a loop rather than
  // called one from the other: a name may have as many components as a
  // request holds (through a context bound in itself, say), more than the
  // stack has frames for. The first context of another process gets the
  // rest.
  NamingContextServant *at = live();
  while (n->length() > 1) {
    CORBA::Object_ptr next = at->next_context(*n);
    ++n->first;
    CORBA::Object_var own_form;
    PortableServer::ServantBase_var servant = servant_of(adapter_, next, &own_form);
    if (!CORBA::is_nil(own_form)) next = own_form;
    if (auto *local = dynamic_cast<NamingContextServant *>(servant.in())) {
      at = local->live();
      *hold = servant._retn();
      continue;
    }
    CosNaming::NamingContext_var remote = CosNaming::NamingContext::_unchecked_narrow(next);
    call(remote.in(), n->copy());
    return nullptr;
  }
  return at;
}

template <typename Call>
void NamingContextServant::bind_as(const CosNaming::Name &name, CORBA::Object_ptr object,
                                   unsigned char binding_type, bool replace, Call pass_on) {
  NamePart n{name, 0};
  PortableServer::ServantBase_var hold;
  NamingContextServant *at = walk(&n, &hold, pass_on);
  if (!at) return;
  if (replace) {
    if (NameBinding *old = at->lookup(n[0])) at->remove(old);
  } else if (at->lookup_live(n[0])) {
    throw AlreadyBound();
  }
  at->insert(n[0], object, binding_type);
}

void NamingContextServant::bind(const CosNaming::Name &n, CORBA::Object_ptr obj) {
  bind_as(n, obj, NAME_BINDING_OBJECT, false,
          [&](auto next, const auto &rest) { next->bind(rest, obj); });
}

void NamingContextServant::rebind(const CosNaming::Name &n, CORBA::Object_ptr obj) {
  bind_as(n, obj, NAME_BINDING_OBJECT, true,
          [&](auto next, const auto &rest) { next->rebind(rest, obj); });
}

void NamingContextServant::bind_context(const CosNaming::Name &n, CosNaming::NamingContext_ptr nc) {
  bind_as(n, nc, NAME_BINDING_CONTEXT, false,
          [&](auto next, const auto &rest) { next->bind_context(rest, nc); });
}

void NamingContextServant::rebind_context(const CosNaming::Name &n,
                                          CosNaming::NamingContext_ptr nc) {
  bind_as(n, nc, NAME_BINDING_CONTEXT, true,
          [&](auto next, const auto &rest) { next->rebind_context(rest, nc); });
}

CORBA::Object_ptr NamingContextServant::resolve(const CosNaming::Name &name) {
  NamePart n{name, 0};
  PortableServer::ServantBase_var hold;
  CORBA::Object_ptr found = CORBA::Object::_nil();
  NamingContextServant *at =
      walk(&n, &hold, [&](auto next, const auto &rest) { found = next->resolve(rest); });
  if (!at) return found;
  NameBinding *binding = at->lookup_live(n[0]);
  if (!binding) throw NotFound(CosNaming::NamingContext::missing_node, n.copy());
  return CORBA::Object::_duplicate(binding->object);
}

void NamingContextServant::unbind(const CosNaming::Name &name) {
  NamePart n{name, 0};
  PortableServer::ServantBase_var hold;
  NamingContextServant *at =
      walk(&n, &hold, [&](auto next, const auto &rest) { next->unbind(rest); });
  if (!at) return;
  NameBinding *binding = at->lookup(n[0]);
  if (!binding) throw NotFound(CosNaming::NamingContext::missing_node, n.copy());
  at->remove(binding);
}

CosNaming::NamingContext_ptr NamingContextServant::new_context() {
  live();
  return create(adapter_, registry_);
}

CosNaming::NamingContext_ptr NamingContextServant::bind_new_context(const CosNaming::Name &name) {
  NamePart n{name, 0};
  PortableServer::ServantBase_var hold;
  CosNaming::NamingContext_ptr made = CosNaming::NamingContext::_nil();
  NamingContextServant *at =
      walk(&n, &hold, [&](auto next, const auto &rest) { made = next->bind_new_context(rest); });
  if (!at) return made;
  if (at->lookup_live(n[0])) throw AlreadyBound();
  CosNaming::NamingContext_ptr context = at->new_context();
  at->insert(n[0], context, NAME_BINDING_CONTEXT);
  return context;
}

void NamingContextServant::destroy() {
  // The bindings go now; the record goes when the adapter lets it go.
  live()->destroyed_ = true;
  drop_bindings();
  adapter_->deactivate_object(object_id_);
}

void NamingContextServant::list(CORBA::ULong how_many, CosNaming::BindingList_out bl,
                                CosNaming::BindingIterator_out bi) {
  live();
  std::vector<NameBinding *> snapshot;
  snapshot.reserve(g_hash_table_size(bindings_));
  GHashTableIter iter;
  gpointer key;
  g_hash_table_iter_init(&iter, bindings_);
  while (g_hash_table_iter_next(&iter, &key, nullptr))
    snapshot.push_back(name_binding_ref(static_cast<NameBinding *>(key)));

  CORBA::ULong n = CORBA::ULong(std::min<size_t>(how_many, snapshot.size()));
  bl = new CosNaming::BindingList(n);
  bl->length(n);
  for (CORBA::ULong i = 0; i < n; ++i) {
    name_binding_to_standard(snapshot[i], (*bl.ptr())[i]);
    name_binding_unref(snapshot[i]);
  }
  snapshot.erase(snapshot.begin(), snapshot.begin() + n);
  if (snapshot.empty())
    bi = CosNaming::BindingIterator::_nil();
  else
    bi = BindingIteratorServant::create(adapter_, registry_, std::move(snapshot));
}

void NamingContextServant::drop_bindings() {
  GHashTableIter iter;
  gpointer key;
  g_hash_table_iter_init(&iter, bindings_);
  while (g_hash_table_iter_next(&iter, &key, nullptr)) {
    g_hash_table_iter_remove(&iter);
    name_binding_unref(static_cast<NameBinding *>(key));
  }
}
