#include "native/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kit::native {

std::FILE* openReadOnly(const std::string& path, std::size_t& size, std::string& error) {
  // Without O_NONBLOCK, the open of a FIFO waits for a writer, for ever.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = ::fstat(fd, &st) != 0 ? std::strerror(errno) : S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
    ::close(fd);
    return nullptr;
  }
  // Reads of a regular file never wait anyway; the flag goes for clarity.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  size = static_cast<std::size_t>(st.st_size);
  return f;
}

}  // namespace kit::native
