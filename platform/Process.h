#pragma once
// Ending the process.

#include <functional>

namespace platform {

// Ends the process at once with the exit code, after flushing the standard
// streams. While a hook is set (tests), the hook runs instead; it may throw
// to unwind the caller.
void exitProcess(int code);
void setExitHook(std::function<void(int)> hook);

}  // namespace platform
