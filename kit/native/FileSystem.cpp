#include "native/FileSystem.h"

#include <SDL.h>

#include <cstdlib>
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
  if (!s.empty() && s.back() != '/' && s.back() != '\\') s += '/';
  return s;
}

// A storage folder as the file classes write its paths: '/' between
// components (SDL gives Windows paths with '\\').
std::string rootKey(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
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

std::optional<Beneath> beneathStorage(const std::string& given) {
  // A path in the system's own separators lies beneath its folder as well.
  const std::string path = rootKey(given);
  std::lock_guard lock(rootsMutex);
  for (auto& root : storageRoots) {
    if (path.compare(0, root.size(), root) == 0) return Beneath{root, path.substr(root.size())};
    if (path.size() + 1 == root.size() && root.compare(0, path.size(), path) == 0) return Beneath{root, ""};
  }
  return std::nullopt;
}

// Walks from the storage folder down to `relative`, one component at a time,
// never through a link; makes missing folders when `create`.
Folder openBeneath(const Beneath& at, bool create, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return Folder();
  };
  Folder folder;
  std::string why;
  if (!folder.open(at.root, why) && create) {
    // Made only when missing: the walk runs for every file written.
    createFolders(at.root);
    why.clear();
    folder.open(at.root, why);
  }
  if (!folder.isOpen()) return fail(at.root + ": " + why);
  std::size_t from = 0;
  while (from < at.relative.size()) {
    std::size_t slash = at.relative.find('/', from);
    if (slash == std::string::npos) slash = at.relative.size();
    std::string name = at.relative.substr(from, slash - from);
    from = slash + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") return fail(at.relative + ": climbs out of its folder");
    if (!folder.enter(name, create, why)) return fail(name + ": " + why);
  }
  return folder;
}

// The folder a path lies in, opened, and the path's last component.
struct Entry {
  Folder folder;
  std::string name;
};

bool openEntry(const std::string& path, Entry& entry, std::string* error) {
  std::string dir = FileSystem::parentOf(path);
  entry.name = path.substr(dir.size());
  entry.folder = FileSystem::openFolder(dir.empty() ? "." : dir, false, error);
  return entry.folder.isOpen();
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
  if (!path.empty()) storageRoots.insert(rootKey(path));
  lastPrefKey = path.empty() ? std::string() : key;
  lastPrefPath = path;
  return path;
}

std::string FileSystem::basePath() { return takeSdlPath(SDL_GetBasePath()); }

bool FileSystem::exists(const std::string& path) { return !path.empty() && pathExists(path); }

bool FileSystem::isDirectory(const std::string& path) { return !path.empty() && pathIsFolder(path); }

bool FileSystem::isRegularFile(const std::string& path) {
  Entry entry;
  if (path.empty() || !openEntry(path, entry, nullptr)) return false;
  return entry.folder.kindOf(entry.name) == Folder::Kind::file;
}

bool FileSystem::createDirectories(const std::string& path, std::string* error) {
  if (beneathStorage(path)) {
    return openFolder(path, true, error).isOpen();
  }
  std::error_code ec = createFolders(path);
  if (!ec || isDirectory(path)) return true;
  if (error) *error = ec.message();
  return false;
}

bool FileSystem::removeFile(const std::string& path, std::string* error) {
  Entry entry;
  if (path.empty() || !openEntry(path, entry, error)) return false;
  std::string why;
  if (entry.folder.removeFile(entry.name, why)) return true;
  if (error) *error = why;
  return false;
}

std::string FileSystem::parentOf(const std::string& path) {
  auto slash = path.find_last_of(PATH_SEPARATORS);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Folder FileSystem::openFolder(const std::string& path, bool create, std::string* error) {
  if (auto at = beneathStorage(path)) return openBeneath(*at, create, error);
  if (create) createFolders(path);
  Folder folder;
  std::string why;
  if (!folder.open(path, why) && error) *error = why;
  return folder;
}

}  // namespace kit::native
