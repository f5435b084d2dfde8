/*
 * Symbolic links for tests through std::filesystem; a failed call reports false rather than
 * throwing.
 */
#include "TestLinks.h"

namespace testing_support {

bool makeLink(const std::filesystem::path& target, const std::filesystem::path& at) {
  std::error_code ec;
  std::filesystem::create_symlink(target, at, ec);
  return !ec;
}

bool isLink(const std::filesystem::path& at) { return std::filesystem::is_symlink(at); }

bool removeLink(const std::filesystem::path& at) {
  std::error_code ec;
  // Only a symbolic link is removed; a regular file at the path stays.
  return isLink(at) && std::filesystem::remove(at, ec);
}

// Always false on POSIX.
bool linksAreTheHosts() { return false; }

}  // namespace testing_support
