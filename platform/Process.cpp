#include "platform/Process.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {
std::function<void(int)>& hook() {
  static std::function<void(int)> h;
  return h;
}
}  // namespace

void exitProcess(int code) {
  if (auto& h = hook()) {
    h(code);
    return;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // No static destructors: worker threads may still be running.
#ifdef _WIN32
  ExitProcess(static_cast<UINT>(code));
#else
  _exit(code);
#endif
}

void setExitHook(std::function<void(int)> h) { hook() = std::move(h); }

}  // namespace platform
