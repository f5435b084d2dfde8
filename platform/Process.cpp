/*
 * Ends the process through a replaceable hook: when one is set it runs and exitProcess returns;
 * otherwise the standard streams are flushed first.
 */
#include "platform/Process.h"

#include <cstdio>

#include "platform/ProcessEnd.h"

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
  endProcessNow(code);
}

void setExitHook(std::function<void(int)> h) { hook() = std::move(h); }

}  // namespace platform
