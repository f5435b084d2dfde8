#include "native/EndRequest.h"

namespace kit::native {

// Windows sends a program no SIGTERM: a session that ends closes its
// windows, which the loop hears as a quit.
void EndRequest::prepareSdl() {}
void EndRequest::watch() {}
bool EndRequest::requested() { return false; }
EndRequest::Box::Box() = default;
EndRequest::Box::~Box() = default;

}  // namespace kit::native
