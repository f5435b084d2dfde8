#include "native/MappedFile.h"
#include "native/TemporaryJournal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kit::native {

FileHandle createNamelessFile(const std::string& folder, bool& linkable, std::string& error) {
  linkable = false;
#ifdef O_TMPFILE
  // Nameless from the start, and yet linkable: a download can then become
  // the file it is written to without a copy.
  int tmp = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (tmp >= 0) {
    linkable = true;
    return tmp;
  }
#endif
  std::string name = folder;
  if (!name.empty() && name.back() != '/') name += '/';
  name += TemporaryJournal::DOWNLOAD_PREFIX + "XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return NO_FILE;
  }
  ::unlink(buf.data());
  return fd;
}

bool emptyFile(FileHandle file, std::string& error) {
  int fd = static_cast<int>(file);
  if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0) return true;
  error = std::strerror(errno);
  return false;
}

const void* mapReadOnly(FileHandle file, std::size_t size, std::string& error) {
  void* m = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, static_cast<int>(file), 0);
  if (m != MAP_FAILED) return m;
  error = std::strerror(errno);
  return nullptr;
}

void unmap(const void* at, std::size_t size) { ::munmap(const_cast<void*>(at), size); }

std::size_t pageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

void dropPages(const void* at, std::size_t length) {
  // The mapping is read-only and shared: dropping its pages loses nothing,
  // they stay in the page cache and come back on the next read.
  ::madvise(const_cast<void*>(at), length, MADV_DONTNEED);
}

}  // namespace kit::native
