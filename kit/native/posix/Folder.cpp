#include "native/Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace kit::native {

namespace {

std::string errnoText() { return std::strerror(errno); }

int fdOf(FileHandle h) { return static_cast<int>(h); }

}  // namespace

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

bool closeFile(FileHandle file, std::string& error) {
  if (::close(fdOf(file)) == 0) return true;
  error = errnoText();
  return false;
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

std::error_code createFolders(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return ec;
}

Folder::~Folder() { close(); }

void Folder::close() {
  for (FileHandle h : handles_) ::close(fdOf(h));
  handles_.clear();
}

bool Folder::open(const std::string& path, std::string& error) {
  close();
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errnoText();
    return false;
  }
  path_ = path;
  if (path_.back() != '/') path_ += '/';
  handles_.push_back(fd);
  return true;
}

bool Folder::enter(const std::string& name, bool create, std::string& error) {
  int fd = fdOf(handles_.back());
  int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (next < 0 && errno == ENOENT && create) {
    if (::mkdirat(fd, name.c_str(), 0755) != 0 && errno != EEXIST) {
      error = errnoText();
      return false;
    }
    next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (next < 0) {
    struct stat st;
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      error = "a symbolic link";
    else
      error = errnoText();
    return false;
  }
  // A descriptor needs nothing above it: the kernel keeps the folder itself.
  ::close(fd);
  handles_.back() = next;
  path_ += name + "/";
  return true;
}

Folder::Kind Folder::kindOf(const std::string& name) const {
  struct stat st;
  if (::fstatat(fdOf(handles_.back()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::missing;
  if (S_ISREG(st.st_mode)) return Kind::file;
  if (S_ISDIR(st.st_mode)) return Kind::folder;
  if (S_ISLNK(st.st_mode)) return Kind::link;
  return Kind::other;
}

std::vector<std::string> Folder::names() const {
  std::vector<std::string> out;
  int fd = ::dup(fdOf(handles_.back()));
  if (fd < 0) return out;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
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

FileHandle Folder::createFile(const std::string& name, bool& taken, std::string& error) const {
  int fd = ::openat(fdOf(handles_.back()), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    taken = errno == EEXIST;
    error = errnoText();
    return NO_FILE;
  }
  taken = false;
  // The finished file gets the usual mode, whatever the process's umask.
  ::fchmod(fd, 0644);
  return fd;
}

FileHandle Folder::linkFile(FileHandle nameless, const std::string& name, bool& taken) const {
  int folder = fdOf(handles_.back());
  // Through the descriptor's name in /proc, which needs no privilege, then
  // straight from the descriptor, which newer kernels allow its opener.
  std::string self = "/proc/self/fd/" + std::to_string(fdOf(nameless));
  bool made = ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
#ifdef AT_EMPTY_PATH
  if (!made && errno != EEXIST) made = ::linkat(fdOf(nameless), "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
#endif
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
  if (::unlinkat(fdOf(handles_.back()), name.c_str(), 0) == 0 || errno == ENOENT) return true;
  error = errnoText();
  return false;
}

bool Folder::replace(const std::string& from, const std::string& to, std::string& error) const {
  int fd = fdOf(handles_.back());
  // renameat replaces a link at the target's name; it never writes through it.
  if (::renameat(fd, from.c_str(), fd, to.c_str()) == 0) return true;
  error = errnoText();
  return false;
}

}  // namespace kit::native
