#pragma once
// The operating system's own end of the process; posix/ and windows/ each
// implement it. Callers go through exitProcess (Process.h).

namespace platform {

// Ends the process with the exit code without running static destructors:
// worker threads may still be running.
[[noreturn]] void endProcessNow(int code);

}  // namespace platform
