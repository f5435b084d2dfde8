#include "native/Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace kit::native {

namespace {

std::string errnoText() { return std::strerror(errno); }

int fdOf(FileHandle h) { return static_cast<int>(h); }

// Whether files made with mode 0644 keep it: no fchmod is needed then.
bool umaskKeepsTheUsualMode() {
  static const bool keeps = [] {
    mode_t mask = ::umask(022);
    ::umask(mask);
    return (mask & 0644) == 0;
  }();
  return keeps;
}

// The names in the folder of `fd`, read through a descriptor of its own.
std::vector<std::string> namesOf(int fd) {
  std::vector<std::string> out;
  int own = ::dup(fd);
  if (own < 0) return out;
  DIR* dir = ::fdopendir(own);
  if (!dir) {
    ::close(own);
    return out;
  }
  ::rewinddir(dir);
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") out.push_back(name);
  }
  ::closedir(dir);
  return out;
}

bool isFolderItself(int at, const std::string& name) {
  struct stat st;
  return ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

struct Folder::Handle {
  int fd;
  explicit Handle(int f) : fd(f) {}
  ~Handle() { ::close(fd); }
};

bool writeAll(FileHandle file, const std::uint8_t* data, std::size_t n, std::string& error) {
  while (n > 0) {
    ssize_t w = ::write(fdOf(file), data, n);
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

long long readSome(FileHandle file, std::uint8_t* data, std::size_t n, std::string& error) {
  for (;;) {
    ssize_t r = ::read(fdOf(file), data, n);
    if (r >= 0) return r;
    if (errno == EINTR) continue;
    error = errnoText();
    return -1;
  }
}

bool closeFile(FileHandle file, std::string& error) {
  if (::close(fdOf(file)) == 0) return true;
  error = errnoText();
  return false;
}

void reserveOpenFiles(std::size_t count) {
  rlimit limit{};
  if (count == 0 || getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < count) count = static_cast<std::size_t>(limit.rlim_cur);
  if (count > INT_MAX) count = INT_MAX;
  // A descriptor at the highest number grows the table to hold them all.
  int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int high = ::fcntl(fd, F_DUPFD_CLOEXEC, static_cast<int>(count) - 1);
  if (high >= 0) ::close(high);
  ::close(fd);
}

FileHandle openForReading(const std::string& path, std::uint64_t& size, std::string& error) {
  // Without waiting: a pipe or a device in a file's place opens at once, and
  // is refused as what it is.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errnoText();
    return NO_FILE;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    ::close(fd);
    return NO_FILE;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

FileHandle openHeldFile(const std::string& path, bool& heldElsewhere, std::string& error) {
  heldElsewhere = false;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errnoText();
    return NO_FILE;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return NO_FILE;
  }
  // The lock goes with the last descriptor, however the process ends.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    heldElsewhere = errno == EWOULDBLOCK;
    error = errnoText();
    ::close(fd);
    return NO_FILE;
  }
  return fd;
}

bool pathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

const char* const PATH_SEPARATORS = "/";

std::string systemPath(std::string path) { return path; }

bool pathIsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool pathIsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::error_code createFolders(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return ec;
}

bool Folder::open(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errnoText();
    return false;
  }
  handle_ = std::make_shared<Handle>(fd);
  path_ = path;
  if (path_.empty() || path_.back() != '/') path_ += '/';
  return true;
}

bool Folder::enter(const std::string& name, bool create, std::string& error, bool* inTheWay) {
  if (inTheWay) *inTheWay = false;
  int fd = handle_->fd;
  int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (next < 0 && errno == ENOENT && create) {
    if (::mkdirat(fd, name.c_str(), 0755) != 0 && errno != EEXIST) {
      error = errnoText();
      return false;
    }
    next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (next < 0) {
    if (inTheWay) *inTheWay = errno == ENOTDIR;
    error = errnoText();
    return false;
  }
  handle_ = std::make_shared<Handle>(next);
  path_ += name + "/";
  return true;
}

Folder::Kind Folder::kindOf(const std::string& name) const {
  struct stat st;
  if (::fstatat(handle_->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::missing;
  if (S_ISREG(st.st_mode)) return Kind::file;
  if (S_ISDIR(st.st_mode)) return Kind::folder;
  if (S_ISLNK(st.st_mode)) return Kind::link;
  return Kind::other;
}

std::vector<std::string> Folder::names() const { return namesOf(handle_->fd); }

FileHandle Folder::createFile(const std::string& name, bool& taken, std::string& error) const {
  int fd = ::openat(handle_->fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    taken = errno == EEXIST;
    error = errnoText();
    return NO_FILE;
  }
  taken = false;
  // The finished file gets the usual mode, whatever the process's umask.
  if (!umaskKeepsTheUsualMode()) ::fchmod(fd, 0644);
  return fd;
}

namespace {
// A nameless file is named through its descriptor's name in /proc.
std::string procName(FileHandle fd) { return "/proc/self/fd/" + std::to_string(fdOf(fd)); }

// Whether a nameless file can be named straight from its descriptor, which
// newer systems allow its opener (older ones a privileged process only):
// that spares the walk through /proc, a third of the naming's cost.
// 0 not known yet, 1 yes, -1 no.
std::atomic<int> emptyPathLinks{0};

// Links the nameless file in as `name`; false with errno set.
bool linkNameless(FileHandle file, int folder, const char* name) {
#ifdef AT_EMPTY_PATH
  if (emptyPathLinks.load(std::memory_order_relaxed) >= 0) {
    int fd = fdOf(file);
    if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) {
      emptyPathLinks.store(1, std::memory_order_relaxed);
      return true;
    }
    int refused = errno;
    if (refused == EEXIST) return false;
    bool made = ::linkat(AT_FDCWD, procName(file).c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0;
    // Only refused for want of the right: the other way works where this did not.
    if (made && (refused == ENOENT || refused == EPERM)) emptyPathLinks.store(-1, std::memory_order_relaxed);
    return made;
  }
#endif
  return ::linkat(AT_FDCWD, procName(file).c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0;
}
}  // namespace

FileHandle Folder::createUnnamedFile(std::string& error) const {
  static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
#ifdef O_TMPFILE
  if (canName) {
    int fd = ::openat(handle_->fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
      if (!umaskKeepsTheUsualMode()) ::fchmod(fd, 0644);
      return fd;
    }
    error = errnoText();
    return NO_FILE;
  }
#endif
  error = "no unnamed files here";
  return NO_FILE;
}

bool Folder::giveName(FileHandle unnamed, const std::string& name, bool& taken, std::string& error) const {
  if (linkNameless(unnamed, handle_->fd, name.c_str())) return true;
  taken = errno == EEXIST;
  error = errnoText();
  return false;
}

FileHandle Folder::linkFile(FileHandle nameless, const std::string& name, bool& taken) const {
  int folder = handle_->fd;
  bool made = linkNameless(nameless, folder, name.c_str());
  taken = !made && errno == EEXIST;
  if (!made) return NO_FILE;
  int fd = ::fcntl(fdOf(nameless), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    ::unlinkat(folder, name.c_str(), 0);
    return NO_FILE;
  }
  ::fchmod(fd, 0644);
  return fd;
}

bool Folder::removeFile(const std::string& name, std::string& error) const {
  if (::unlinkat(handle_->fd, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  error = errnoText();
  return false;
}

bool Folder::removeTree(const std::string& name, std::string& error) const {
  const int top = handle_->fd;
  int at = ::openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (at < 0) {
    if (errno == ENOENT) return true;
    // Not a folder itself (a file, a link): it goes as it is.
    if (errno == ENOTDIR || errno == ELOOP) return removeFile(name, error);
    error = errnoText();
    return false;
  }
  // Down one folder at a time, holding one descriptor whatever the depth,
  // and back up through ".." once a folder is empty.
  std::vector<std::string> down{name};
  for (;;) {
    std::string sub;
    for (auto& entry : namesOf(at)) {
      if (isFolderItself(at, entry)) {
        if (sub.empty()) sub = entry;
      } else if (::unlinkat(at, entry.c_str(), 0) != 0 && errno != ENOENT) {
        error = errnoText();
        ::close(at);
        return false;
      }
    }
    int next = -1;
    if (!sub.empty()) {
      next = ::openat(at, sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) {
        error = errnoText();
        ::close(at);
        return false;
      }
      down.push_back(sub);
    } else if (down.size() > 1) {
      next = ::openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (next < 0 || (::unlinkat(next, down.back().c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)) {
        error = errnoText();
        if (next >= 0) ::close(next);
        ::close(at);
        return false;
      }
      down.pop_back();
    }
    ::close(at);
    if (next < 0) break;
    at = next;
  }
  if (::unlinkat(top, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
  error = errnoText();
  return false;
}

bool Folder::replace(const std::string& from, const std::string& to, std::string& error) const {
  int fd = handle_->fd;
  // renameat replaces a link at the target's name; it never writes through it.
  if (::renameat(fd, from.c_str(), fd, to.c_str()) == 0) return true;
  error = errnoText();
  return false;
}

std::string Folder::linkTarget(const std::string& name) const {
  char resolved[PATH_MAX];
  std::string path = path_ + name;
  if (!::realpath(path.c_str(), resolved)) return std::string();
  struct stat st;
  if (::stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  return resolved;
}

}  // namespace kit::native
