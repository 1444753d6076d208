/*
 * Serves a listing's leftover bindings in portions and bounds how many such iterators stay alive,
 * and for how long. create() activates a servant and enters it in the registry's list; each
 * delivery moves it to the back, so the front is the least recently used. destroy(), the bound in
 * add(), the idle timer and the registry's destructor all end an iterator through finish(), which
 * takes it off the list, releases its undelivered bindings and deactivates it.
 */
#include "binding-iterator.h"

#include <algorithm>

BindingIteratorRegistry::~BindingIteratorRegistry() {
  while (!live_.empty()) live_.front()->finish();
  if (timeout_) g_source_remove(timeout_);
}

// Makes room before inserting, so the newcomer is never the one evicted. Each finish() shrinks the
// list through remove(), which moves the loop on. With a bound of 0 the empty-list test ends it,
// and one iterator is still admitted.
void BindingIteratorRegistry::add(BindingIteratorServant *iterator) {
  while (!live_.empty() && live_.size() >= max_iterators_) live_.front()->finish();
  iterator->last_use_ = g_get_monotonic_time();
  iterator->place_ = live_.insert(live_.end(), iterator);
  // Checked four times per idle period: an iterator goes at most a quarter
  // of the period late.
  if (!timeout_) timeout_ = g_timeout_add(std::max(idle_ms_ / 4, 1u), reclaim_idle, this);
}

void BindingIteratorRegistry::remove(BindingIteratorServant *iterator) {
  live_.erase(iterator->place_);
  if (live_.empty() && timeout_) {
    g_source_remove(timeout_);
    timeout_ = 0;
  }
}

void BindingIteratorRegistry::touch(BindingIteratorServant *iterator) {
  iterator->last_use_ = g_get_monotonic_time();
  // Splicing relinks the node without invalidating place_, and keeps the list sorted by last_use_,
  // which lets reclaim_idle() stop at the first recent entry.
  live_.splice(live_.end(), live_, iterator->place_);
}

gboolean BindingIteratorRegistry::reclaim_idle(gpointer data) {
  auto *self = static_cast<BindingIteratorRegistry *>(data);
  // Taken away while iterators finish, so that the last one does not remove
  // the source that is running.
  guint running = self->timeout_;
  self->timeout_ = 0;
  // The monotonic clock counts microseconds: the default 600000 ms becomes 600000000. Widening
  // first keeps a long period from overflowing 32 bits.
  gint64 oldest_allowed = g_get_monotonic_time() - gint64(self->idle_ms_) * 1000;
  while (!self->live_.empty() && self->live_.front()->last_use_ < oldest_allowed)
    self->live_.front()->finish();
  if (self->live_.empty()) return G_SOURCE_REMOVE;
  self->timeout_ = running;
  return G_SOURCE_CONTINUE;
}

BindingIteratorServant::BindingIteratorServant(PortableServer::POA_ptr adapter,
                                               BindingIteratorRegistry *registry,
                                               std::vector<NameBinding *> remaining)
    : adapter_(PortableServer::POA::_duplicate(adapter)),
      registry_(registry),
      remaining_(std::move(remaining)) {}

BindingIteratorServant::~BindingIteratorServant() {
  for (size_t i = next_; i < remaining_.size(); ++i) name_binding_unref(remaining_[i]);
}

CosNaming::BindingIterator_ptr BindingIteratorServant::create(
    PortableServer::POA_ptr adapter, BindingIteratorRegistry *registry,
    std::vector<NameBinding *> remaining) {
  auto *iterator = new BindingIteratorServant(adapter, registry, std::move(remaining));
  iterator->object_id_ = adapter->activate_object(iterator);
  CORBA::Object_var ref = adapter->id_to_reference(iterator->object_id_);
  iterator->_remove_ref();  // the adapter holds it now
  registry->add(iterator);
  return CosNaming::BindingIterator::_narrow(ref);
}

void BindingIteratorServant::check_live() const {
  if (finished_) throw CORBA::OBJECT_NOT_EXIST(0, CORBA::COMPLETED_NO);
}

CORBA::Boolean BindingIteratorServant::next_one(CosNaming::Binding_out b) {
  check_live();
  registry_->touch(this);
  b = new CosNaming::Binding;
  if (next_ == remaining_.size()) {
    // No binding: an empty name, still a value the ORB can send.
    b->binding_type = CosNaming::nobject;
    return false;
  }
  NameBinding *binding = remaining_[next_++];
  name_binding_to_standard(binding, *b.ptr());
  name_binding_unref(binding);
  return true;
}

CORBA::Boolean BindingIteratorServant::next_n(CORBA::ULong how_many,
                                              CosNaming::BindingList_out bl) {
  check_live();
  registry_->touch(this);
  // With 5 bindings left, a request for 10 gives 5 and true; the next one gives an empty list and
  // false.
  CORBA::ULong n = CORBA::ULong(std::min<size_t>(how_many, remaining_.size() - next_));
  bl = new CosNaming::BindingList(n);
  bl->length(n);
  for (CORBA::ULong i = 0; i < n; ++i) {
    NameBinding *binding = remaining_[next_++];
    name_binding_to_standard(binding, (*bl.ptr())[i]);
    name_binding_unref(binding);
  }
  return n > 0;
}

void BindingIteratorServant::destroy() {
  check_live();
  finish();
}

void BindingIteratorServant::finish() {
  if (finished_) return;
  finished_ = true;
  registry_->remove(this);
  // Advancing next_ to the end leaves the destructor nothing to release a second time.
  for (; next_ < remaining_.size(); ++next_) name_binding_unref(remaining_[next_]);
  // Drops the adapter's reference, now or when the call in progress ends.
  adapter_->deactivate_object(object_id_);
}
