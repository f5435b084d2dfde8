#include "platform/ProcessEnd.h"

#include <windows.h>

namespace platform {

void endProcessNow(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // namespace platform
