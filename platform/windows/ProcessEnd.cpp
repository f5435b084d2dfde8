#include "platform/ProcessEnd.h"

#include <windows.h>

namespace platform {

// Not ExitProcess: that ends the other threads wherever they stand and then
// runs every library's detach routine, which can wait for ever on a lock that
// one of those threads held (a transfer or a file writer still at work).
// TerminateProcess ends the process at once; whatever was written is kept.
void endProcessNow(int code) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  // Not reached; should it fail, the plain way.
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace platform
