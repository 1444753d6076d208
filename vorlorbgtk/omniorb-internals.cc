#include "omniorb-internals.h"

#include <omniORB4/omniInterceptors.h>
#include <omniORB4/internal/giopStrand.h>
#include <omniORB4/internal/giopStream.h>
#include <omniORB4/internal/GIOP_S.h>
#include <string.h>

namespace vorlorb {

namespace {

RequestValidator installed_validator = nullptr;

// Runs in the ORB's thread that read the request, just after the request
// header: the principal is the header's requesting principal (empty in GIOP
// 1.2, which has none). The ORB keeps the request id to itself.
CORBA::Boolean check_request(omni::omniInterceptors::serverReceiveRequest_T::info_T &info) {
  omni::GIOP_S &giop = info.giop_s;
  if (installed_validator(0, giop.principal(), giop.principal_size(), giop.operation()) != 2)
    throw CORBA::NO_PERMISSION(0, CORBA::COMPLETED_NO);
  return true;
}

}  // namespace

void set_default_principal(const CORBA::Octet *data, size_t length) {
  omni::myPrincipalID.length(static_cast<CORBA::ULong>(length));
  if (length) memcpy(omni::myPrincipalID.NP_data(), data, length);
}

void install_request_validator(RequestValidator validator) {
  bool first = installed_validator == nullptr;
  installed_validator = validator;
  if (first) omniORB::getInterceptors()->serverReceiveRequest.add(check_request);
}

}  // namespace vorlorb
