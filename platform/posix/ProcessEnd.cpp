/*
 * Ends the process at once through _exit, which skips atexit handlers and stdio flushing.
 */
#include "platform/ProcessEnd.h"

#include <unistd.h>

namespace platform {

void endProcessNow(int code) { _exit(code); }

}  // namespace platform
