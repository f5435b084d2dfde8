#include "native/FileSystem.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

namespace kit::native {

namespace {

std::string takeSdlPath(char* p) {
  if (!p) return std::string();
  std::string s(p);
  SDL_free(p);
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// The storage folders handed out so far, each with a trailing separator.
std::mutex rootsMutex;
std::set<std::string> storageRoots;
// The last folder prefPath handed out, and what it was made from.
std::string lastPrefKey, lastPrefPath;

struct Beneath {
  std::string root;      // with its trailing separator
  std::string relative;  // below it, "" for the root itself
};

std::optional<Beneath> beneathStorage(const std::string& path) {
  std::lock_guard lock(rootsMutex);
  for (auto& root : storageRoots) {
    if (path.compare(0, root.size(), root) == 0) return Beneath{root, path.substr(root.size())};
    if (path.size() + 1 == root.size() && root.compare(0, path.size(), path) == 0) return Beneath{root, ""};
  }
  return std::nullopt;
}

std::string errnoText() { return std::strerror(errno); }

// Walks from the storage folder down to `relative`, one component at a time,
// never through a link; makes missing folders when `create`.
int openBeneath(const Beneath& at, bool create, std::string* error) {
  auto fail = [error](int fd, const std::string& why) {
    if (fd >= 0) ::close(fd);
    if (error) *error = why;
    return -1;
  };
  int fd = ::open(at.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) {
    // Made only when missing: the walk runs for every file written.
    std::error_code ec;
    std::filesystem::create_directories(at.root, ec);
    fd = ::open(at.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) return fail(-1, at.root + ": " + errnoText());
  std::size_t from = 0;
  while (from < at.relative.size()) {
    std::size_t slash = at.relative.find('/', from);
    if (slash == std::string::npos) slash = at.relative.size();
    std::string name = at.relative.substr(from, slash - from);
    from = slash + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") return fail(fd, at.relative + ": climbs out of its folder");
    int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && create) {
      if (::mkdirat(fd, name.c_str(), 0755) != 0 && errno != EEXIST) return fail(fd, name + ": " + errnoText());
      next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) {
      struct stat st;
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return fail(fd, name + ": a symbolic link");
      return fail(fd, name + ": " + errnoText());
    }
    ::close(fd);
    fd = next;
  }
  return fd;
}

// The folder a path lies in, opened, and the path's last component.
struct Entry {
  int folder = -1;
  std::string name;
  ~Entry() {
    if (folder >= 0) ::close(folder);
  }
};

bool openEntry(const std::string& path, Entry& entry, std::string* error) {
  std::string dir = FileSystem::parentOf(path);
  entry.name = path.substr(dir.size());
  entry.folder = FileSystem::openFolder(dir.empty() ? "." : dir, false, error);
  return entry.folder >= 0;
}

}  // namespace

std::string FileSystem::prefPath(const std::string& company, const std::string& app) {
  // SDL tries to make every folder of the path on each call, one system call
  // per component, and the launcher asks once or twice per file it writes.
  // So the answer is kept while what SDL derives it from (the names, and on
  // Unix these variables) stays the same and the folder is still there.
  auto variable = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string("\1");
  };
  std::string key = company + '\0' + app + '\0' + variable("XDG_DATA_HOME") + '\0' + variable("HOME");
  {
    std::lock_guard lock(rootsMutex);
    if (key == lastPrefKey && isDirectory(lastPrefPath)) return lastPrefPath;
  }
  std::string path = takeSdlPath(SDL_GetPrefPath(company.c_str(), app.c_str()));
  std::lock_guard lock(rootsMutex);
  if (!path.empty()) storageRoots.insert(path);
  lastPrefKey = path.empty() ? std::string() : key;
  lastPrefPath = path;
  return path;
}

std::string FileSystem::basePath() { return takeSdlPath(SDL_GetBasePath()); }

bool FileSystem::exists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FileSystem::isDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystem::isRegularFile(const std::string& path) {
  Entry entry;
  if (path.empty() || !openEntry(path, entry, nullptr)) return false;
  struct stat st;
  return ::fstatat(entry.folder, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool FileSystem::createDirectories(const std::string& path, std::string* error) {
  if (beneathStorage(path)) {
    int fd = openFolder(path, true, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (!ec || isDirectory(path)) return true;
  if (error) *error = ec.message();
  return false;
}

bool FileSystem::removeFile(const std::string& path, std::string* error) {
  Entry entry;
  if (path.empty() || !openEntry(path, entry, error)) return false;
  if (::unlinkat(entry.folder, entry.name.c_str(), 0) == 0 || errno == ENOENT) return true;
  if (error) *error = errnoText();
  return false;
}

std::string FileSystem::parentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int FileSystem::openFolder(const std::string& path, bool create, std::string* error) {
  if (auto at = beneathStorage(path)) return openBeneath(*at, create, error);
  if (create) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && error) *error = errnoText();
  return fd;
}

}  // namespace kit::native
