#include "object-liveness.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ior-address.h"
#include "orbitgtk.h"

namespace {

constexpr const char kNoAddress[] = "-";

// The ORB's own test: a call to the object, bounded by the daemon's
// timeouts. No connection, or an object that is gone, is dead; any other
// answer means something is there.
bool orb_says_alive(CORBA::Object_ptr object) {
  try {
    return !object->_non_existent();
  } catch (const CORBA::TRANSIENT &) {
    return false;
  } catch (const CORBA::COMM_FAILURE &) {
    return false;
  } catch (const CORBA::OBJECT_NOT_EXIST &) {
    return false;
  } catch (const CORBA::SystemException &) {
    return true;
  }
}

// "host:port" of a numeric IIOP address (a name would need a lookup that
// may block), or kNoAddress.
std::string endpoint_of(CORBA::Object_ptr object) {
  try {
    CORBA::String_var ior = vorla_CORBA_ORB()->object_to_string(object);
    IorAddress address;
    if (!ior_address(static_cast<const char *>(ior), &address)) return kNoAddress;
    struct addrinfo hints = {}, *found = nullptr;
    hints.ai_flags = AI_NUMERICHOST;
    if (getaddrinfo(address.host.c_str(), nullptr, &hints, &found) != 0) return kNoAddress;
    freeaddrinfo(found);
    return address.host + ":" + std::to_string(address.port);
  } catch (const CORBA::Exception &) {
    return kNoAddress;
  }
}

}  // namespace

ObjectLiveness::~ObjectLiveness() {
  for (auto &k : kept_) close(k.second.fd);
}

bool ObjectLiveness::is_alive(CORBA::Object_ptr object, std::string *endpoint) {
  if (CORBA::is_nil(object)) return false;
  // Only a reference served elsewhere has its endpoint noted.
  if (!endpoint->empty())
    return *endpoint == kNoAddress ? orb_says_alive(object) : reachable(*endpoint);
  try {
    PortableServer::Servant servant = adapter_->reference_to_servant(object);
    servant->_remove_ref();
    return true;
  } catch (const PortableServer::POA::ObjectNotActive &) {
    return false;  // one of ours, destroyed
  } catch (const PortableServer::POA::WrongAdapter &) {
    // Served elsewhere.
  } catch (const CORBA::Exception &) {
    return orb_says_alive(object);
  }
  *endpoint = endpoint_of(object);
  if (*endpoint == kNoAddress) return orb_says_alive(object);
  return reachable(*endpoint);
}

bool ObjectLiveness::reachable(const std::string &endpoint) {
  auto it = kept_.find(endpoint);
  if (it != kept_.end()) {
    struct pollfd p = {it->second.fd, POLLIN | POLLRDHUP, 0};
    if (poll(&p, 1, 0) == 0) {
      order_.splice(order_.end(), order_, it->second.place);
      return true;
    }
    // Closed by the server (gone, or done with an idle connection) or sent
    // something: look again with a new connection.
    close(it->second.fd);
    order_.erase(it->second.place);
    kept_.erase(it);
  }
  int fd = connect_to(endpoint);
  if (fd < 0) return false;
  if (kept_.size() >= kMaxKept) {
    auto oldest = kept_.find(order_.front());
    close(oldest->second.fd);
    kept_.erase(oldest);
    order_.pop_front();
  }
  kept_[endpoint] = Kept{fd, order_.insert(order_.end(), endpoint)};
  return true;
}

int ObjectLiveness::connect_to(const std::string &endpoint) {
  size_t colon = endpoint.rfind(':');
  std::string host = endpoint.substr(0, colon), port = endpoint.substr(colon + 1);
  struct addrinfo hints = {}, *found = nullptr;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  bool connected = false;
  if (fd >= 0) {
    if (connect(fd, found->ai_addr, found->ai_addrlen) == 0) {
      connected = true;
    } else if (errno == EINPROGRESS) {
      struct pollfd p = {fd, POLLOUT, 0};
      int error = 0;
      socklen_t len = sizeof error;
      connected = poll(&p, 1, int(connect_timeout_ms_)) == 1 &&
                  getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
  }
  freeaddrinfo(found);
  if (!connected && fd >= 0) {
    close(fd);
    fd = -1;
  }
  return fd;
}
