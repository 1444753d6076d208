// Whether the object of a binding is alive: served by one of this
// process's contexts, or reachable at its address. A connection opened to
// an address is kept and looked at (without waiting) on the next test: while
// it stays open and quiet, the server is there; once it shows an end or
// data, it is dropped and a new connection is tried. So a stream of
// resolves costs no network round trip, and a server that went away is
// noticed at once. Connections are opened with a timeout, and at most
// kMaxKept of them are kept, the least recently used going first.
#ifndef VORLA_NAME_SERVICE_OBJECT_LIVENESS_H
#define VORLA_NAME_SERVICE_OBJECT_LIVENESS_H

#include <omniORB4/CORBA.h>

#include <list>
#include <string>
#include <unordered_map>

class ObjectLiveness {
 public:
  static constexpr size_t kMaxKept = 256;

  ObjectLiveness(PortableServer::POA_ptr adapter, CORBA::ULong connect_timeout_ms)
      : adapter_(PortableServer::POA::_duplicate(adapter)),
        connect_timeout_ms_(connect_timeout_ms) {}
  ~ObjectLiveness();
  ObjectLiveness(const ObjectLiveness &) = delete;
  ObjectLiveness &operator=(const ObjectLiveness &) = delete;

  // endpoint caches the object's "host:port" between calls for the same
  // reference: empty before the first, "-" when the reference has no
  // numeric IIOP address (the ORB's own test is used then).
  bool is_alive(CORBA::Object_ptr object, std::string *endpoint);

 private:
  struct Kept {
    int fd;
    std::list<std::string>::iterator place;
  };
  bool reachable(const std::string &endpoint);
  int connect_to(const std::string &endpoint);

  PortableServer::POA_var adapter_;
  CORBA::ULong connect_timeout_ms_;
  std::unordered_map<std::string, Kept> kept_;
  std::list<std::string> order_;  // least recently used first
};

#endif
