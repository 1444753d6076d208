// Reference counting for the daemon's servants that frees them in the
// main-loop thread. The adapter drops its reference when a deactivation
// completes, which for a destroy that came over the network happens in the
// ORB's own thread after the call; the servant's bindings are the main
// loop's, so the last reference dropped there has the servant freed from
// an idle callback instead.
#ifndef VORLA_NAME_SERVICE_MAIN_LOOP_SERVANT_H
#define VORLA_NAME_SERVICE_MAIN_LOOP_SERVANT_H

#include <glib.h>
#include <omniORB4/CORBA.h>
#include <pthread.h>

#include <atomic>

class MainLoopServant : public virtual PortableServer::ServantBase {
 public:
  void _add_ref() override { ++refs_; }
  void _remove_ref() override {
    if (--refs_ > 0) return;
    if (pthread_equal(pthread_self(), owner_))
      delete this;
    else
      g_idle_add(delete_later, this);
  }
  CORBA::ULong _refcount_value() override { return CORBA::ULong(refs_.load()); }

 protected:
  MainLoopServant() : owner_(pthread_self()) {}
  ~MainLoopServant() override = default;

 private:
  static gboolean delete_later(gpointer servant) {
    delete static_cast<MainLoopServant *>(servant);
    return G_SOURCE_REMOVE;
  }
  std::atomic<int> refs_{1};
  pthread_t owner_;  // the main-loop thread, which makes every servant
};

#endif
