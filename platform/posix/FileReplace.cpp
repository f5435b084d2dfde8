/*
 * Replaces a target file by renaming a temporary file onto it, and gives errno's text when that
 * fails.
 */
#include "platform/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

bool replaceFile(const std::string& temporary, const std::string& target, std::string& error) {
  if (std::rename(temporary.c_str(), target.c_str()) == 0) return true;
  error = std::strerror(errno);
  return false;
}

}  // namespace platform
