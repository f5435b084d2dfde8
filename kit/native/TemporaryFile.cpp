#include "native/TemporaryFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kit::native {

std::shared_ptr<TemporaryFile> TemporaryFile::create(const std::string& folder, std::string& error) {
#ifdef O_TMPFILE
  // Nameless from the start, and yet linkable: a download can then become
  // the file it is written to without a copy.
  int tmp = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (tmp >= 0) {
    std::shared_ptr<TemporaryFile> f(new TemporaryFile);
    f->fd_ = tmp;
    f->linkable_ = true;
    return f;
  }
#endif
  std::string name = folder;
  if (!name.empty() && name.back() != '/') name += '/';
  name += ".sns-download-XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot make a temporary file in " + folder + ": " + std::strerror(errno);
    return nullptr;
  }
  ::unlink(buf.data());
  std::shared_ptr<TemporaryFile> f(new TemporaryFile);
  f->fd_ = fd;
  return f;
}

TemporaryFile::~TemporaryFile() {
  if (map_) ::munmap(map_, size_);
  if (fd_ >= 0) ::close(fd_);
}

bool TemporaryFile::append(const std::uint8_t* data, std::size_t n, std::string& error) {
  while (n > 0) {
    ssize_t w = ::write(fd_, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      error = std::string("cannot write the temporary file: ") + std::strerror(errno);
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
    size_ += static_cast<std::size_t>(w);
  }
  return true;
}

bool TemporaryFile::truncate(std::string& error) {
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    error = std::string("cannot empty the temporary file: ") + std::strerror(errno);
    return false;
  }
  size_ = 0;
  return true;
}

bool TemporaryFile::map(std::string& error) {
  if (size_ == 0) return true;
  void* m = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
  if (m == MAP_FAILED) {
    error = std::string("cannot map the temporary file: ") + std::strerror(errno);
    return false;
  }
  map_ = m;
  return true;
}

bool TemporaryFile::linkAt(int folderFd, const std::string& name) const {
  if (!linkable_) {
    errno = EOPNOTSUPP;
    return false;
  }
  // Through the descriptor's name in /proc, which needs no privilege, then
  // straight from the descriptor, which newer kernels allow its opener.
  std::string self = "/proc/self/fd/" + std::to_string(fd_);
  if (::linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
#ifdef AT_EMPTY_PATH
  if (::linkat(fd_, "", folderFd, name.c_str(), AT_EMPTY_PATH) == 0) return true;
#endif
  return false;
}

const std::uint8_t* TemporaryFile::data() const {
  static const std::uint8_t none = 0;
  return map_ ? static_cast<const std::uint8_t*>(map_) : &none;
}

namespace {
constexpr std::size_t RELEASE_BATCH = std::size_t{32} << 20;
// Ranges this close count as one: the gap between two entries' data (a
// header) has been read as well.
constexpr std::size_t RELEASE_GAP = std::size_t{1} << 20;
}

void TemporaryFile::release(std::size_t offset, std::size_t length) const {
  if (!map_ || offset >= size_) return;
  std::size_t end = std::min(size_, offset + length);
  std::lock_guard lock(mutex_);
  if (pendingLast_ > pendingFirst_ && offset <= pendingLast_ + RELEASE_GAP &&
      end + RELEASE_GAP >= pendingFirst_) {
    pendingFirst_ = std::min(pendingFirst_, offset);
    pendingLast_ = std::max(pendingLast_, end);
  } else {
    drop(pendingFirst_, pendingLast_);
    pendingFirst_ = offset;
    pendingLast_ = end;
  }
  if (pendingLast_ - pendingFirst_ >= RELEASE_BATCH || pendingLast_ == size_) {
    drop(pendingFirst_, pendingLast_);
    pendingFirst_ = pendingLast_ = 0;
  }
}

void TemporaryFile::drop(std::size_t from, std::size_t to) const {
  if (to <= from) return;
  // Only whole pages inside the range: a page it shares with a neighbour may
  // still be read.
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::size_t first = (from + page - 1) / page * page;
  std::size_t last = to == size_ ? to : to / page * page;
  if (last <= first) return;
  // The mapping is read-only and shared: dropping its pages loses nothing,
  // they stay in the page cache and come back on the next read.
  ::madvise(static_cast<std::uint8_t*>(map_) + first, last - first, MADV_DONTNEED);
}

}  // namespace kit::native
