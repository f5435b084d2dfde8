/*
 * Makes uniquely named files from a stem, writes whole buffers, closes and removes files with
 * plain POSIX calls, giving failures back as the errno text.
 */
#include "native/FileCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kit::native::file_calls {

namespace {

std::string errnoText() { return std::strerror(errno); }

}  // namespace

Handle createUnique(const std::string& stem, std::string& path, std::string& error) {
  // mkostemp fills in the six trailing X's, so the pattern must end with them.
  std::string pattern = stem + "XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) {
    // On failure `path` is left as it was.
    error = errnoText();
    return kNoFile;
  }
  // mkostemp makes the file private; the finished file gets the usual mode.
  ::fchmod(fd, 0644);
  path = buf.data();
  return fd;
}

bool writeAll(Handle file, const std::uint8_t* data, std::size_t n, std::string& error) {
  const int fd = static_cast<int>(file);
  while (n > 0) {
    // A write may take fewer bytes than asked; the loop moves on by what it took until none
    // remain, and retries an interrupted one.
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      error = errnoText();
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool close(Handle file, std::string& error) {
  if (::close(static_cast<int>(file)) == 0) return true;
  error = errnoText();
  return false;
}

void remove(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace kit::native::file_calls
