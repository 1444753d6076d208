// The binding iterator that list hands out when a context holds more
// bindings than were asked for. It holds its own references to the
// bindings it has not delivered yet, so it delivers them even after they
// were unbound.
//
// Iterators live until their client destroys them, but a client that goes
// away without doing so would leave them for ever: the registry reclaims
// the least recently used one beyond a bound on their number, and those
// left unused for longer than a bound on their idle time.
#ifndef VORLA_NAME_SERVICE_BINDING_ITERATOR_H
#define VORLA_NAME_SERVICE_BINDING_ITERATOR_H

#include <glib.h>
#include <omniORB4/CORBA.h>
#include <omniORB4/Naming.hh>

#include <list>
#include <vector>

#include "main-loop-servant.h"
#include "name-binding.h"

class BindingIteratorServant;

// Every live iterator of one process, most recently used last.
class BindingIteratorRegistry {
 public:
  static constexpr size_t kDefaultMaxIterators = 256;
  static constexpr guint kDefaultIdleMs = 10 * 60 * 1000;

  explicit BindingIteratorRegistry(size_t max_iterators = kDefaultMaxIterators,
                                   guint idle_ms = kDefaultIdleMs)
      : max_iterators_(max_iterators), idle_ms_(idle_ms) {}
  ~BindingIteratorRegistry();
  BindingIteratorRegistry(const BindingIteratorRegistry &) = delete;
  BindingIteratorRegistry &operator=(const BindingIteratorRegistry &) = delete;

  size_t size() const { return live_.size(); }

 private:
  friend class BindingIteratorServant;
  void add(BindingIteratorServant *iterator);
  void remove(BindingIteratorServant *iterator);
  void touch(BindingIteratorServant *iterator);
  static gboolean reclaim_idle(gpointer registry);

  size_t max_iterators_;
  guint idle_ms_;
  std::list<BindingIteratorServant *> live_;
  guint timeout_ = 0;
};

class BindingIteratorServant : public POA_CosNaming::BindingIterator, public MainLoopServant {
 public:
  // binding_iterator_new: an active iterator in the adapter over the
  // bindings (whose references it takes over), and its reference.
  static CosNaming::BindingIterator_ptr create(PortableServer::POA_ptr adapter,
                                               BindingIteratorRegistry *registry,
                                               std::vector<NameBinding *> remaining);

  CORBA::Boolean next_one(CosNaming::Binding_out b) override;
  CORBA::Boolean next_n(CORBA::ULong how_many, CosNaming::BindingList_out bl) override;
  void destroy() override;

 private:
  friend class BindingIteratorRegistry;
  BindingIteratorServant(PortableServer::POA_ptr adapter, BindingIteratorRegistry *registry,
                         std::vector<NameBinding *> remaining);
  ~BindingIteratorServant() override;
  // Calls that waited in the main loop behind the iterator's end (a
  // destroy, or its reclaiming) find it gone, as later calls do: an
  // exhausted answer would cut the client's listing short.
  void check_live() const;
  // Deactivates the iterator and drops its bindings.
  void finish();

  PortableServer::POA_var adapter_;
  PortableServer::ObjectId_var object_id_;
  BindingIteratorRegistry *registry_;
  std::vector<NameBinding *> remaining_;  // delivered from next_
  size_t next_ = 0;
  gint64 last_use_ = 0;
  bool finished_ = false;
  std::list<BindingIteratorServant *>::iterator place_;
};

#endif
