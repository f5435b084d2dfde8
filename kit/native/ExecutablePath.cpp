/*
 * Finds the running executable's folder once and hands out the same text on every call.
 */
#include "native/ExecutablePath.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace kit::native {

std::string executableDirectory() {
  static const std::string dir = [] {
    std::error_code ec;
    // The /proc/self/exe link is tried first, then SDL's base path, and otherwise the text is
    // empty.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path().string() + "/";
    std::string d;
    if (char* base = SDL_GetBasePath()) {
      d = base;
      SDL_free(base);
    }
    return d;
  }();
  return dir;
}

}  // namespace kit::native
