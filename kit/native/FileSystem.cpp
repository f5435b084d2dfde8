#include "native/FileSystem.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <list>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

#include "native/TemporaryJournal.h"

namespace kit::native {

namespace {

std::string takeSdlPath(char* p) {
  if (!p) return std::string();
  std::string s(p);
  SDL_free(p);
  if (!s.empty() && s.back() != '/' && s.back() != '\\') s += '/';
  return s;
}

// A path as the file classes write it: '/' between components (SDL gives
// Windows paths with '\\').
std::string slashed(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// The storage folders handed out so far, each with a trailing separator.
std::mutex rootsMutex;
std::set<std::string> storageRoots;
// The last folder prefPath handed out, and what it was made from.
std::string lastPrefKey, lastPrefPath;

// Folders kept open, by path without a trailing separator, the latest used
// first: a job writes many files in few folders, and each open walks every
// component of the path again.
class OpenFolders {
public:
  static constexpr std::size_t MAX = 128;

  bool find(const std::string& key, Folder& out) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    order_.splice(order_.begin(), order_, it->second);
    out = it->second->second;
    return true;
  }
  void keep(const std::string& key, const Folder& folder) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it != index_.end()) {
      it->second->second = folder;
      order_.splice(order_.begin(), order_, it->second);
      return;
    }
    order_.emplace_front(key, folder);
    index_[key] = order_.begin();
    if (order_.size() > MAX) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }
  void forget(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return;
    order_.erase(it->second);
    index_.erase(it);
  }
  void clear() {
    std::lock_guard lock(mutex_);
    index_.clear();
    order_.clear();
  }

private:
  std::mutex mutex_;
  std::list<std::pair<std::string, Folder>> order_;
  std::unordered_map<std::string, std::list<std::pair<std::string, Folder>>::iterator> index_;
};

OpenFolders& openFolders() {
  static OpenFolders* folders = new OpenFolders;
  return *folders;
}

std::atomic<std::uint64_t> clearingCount{0};
std::atomic<std::uint64_t> folderMakingCount{0};

// The cache's key of a folder path: '/' between components, none at the end.
std::string folderKey(const std::string& path) {
  std::string key = slashed(path);
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key.empty() ? "." : key;
}

// Walks from `root` (a storage folder) down to `key` beneath it, one
// component at a time, starting at the deepest folder kept open: missing
// folders are made, and a file or link where a folder must be is removed.
Folder walkBeneath(const std::string& root, const std::string& key, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return Folder();
  };
  const std::string rootKey = folderKey(root);
  Folder folder;
  std::string done = key;  // the part of the path already open
  while (!openFolders().find(done, folder) && done.size() > rootKey.size()) done = done.substr(0, done.rfind('/'));
  std::string why;
  if (!folder.isOpen()) {
    if (!folder.open(root, why)) {
      createFolders(root);
      if (!folder.open(root, why)) return fail(root + ": " + why);
    }
    openFolders().keep(rootKey, folder);
  }
  std::size_t from = done.size() + 1;
  while (from < key.size() + 1) {
    std::size_t slash = key.find('/', from);
    if (slash == std::string::npos) slash = key.size();
    std::string name = key.substr(from, slash - from);
    from = slash + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") return fail(key + ": climbs out of its folder");
    bool inTheWay = false;
    if (!folder.enter(name, true, why, &inTheWay)) {
      if (!inTheWay || !FileSystem::clearObstacle(folder, name, &why) || !folder.enter(name, true, why))
        return fail(name + ": " + why);
    }
    openFolders().keep(key.substr(0, slash), folder);
  }
  return folder;
}

}  // namespace

std::string FileSystem::prefPath(const std::string& company, const std::string& app) {
  // SDL tries to make every folder of the path on each call, one system call
  // per component, and the launcher asks once or twice per file it writes or
  // looks for. So the answer is kept while what SDL derives it from (the
  // names, and on Unix these variables) stays the same; a write makes the
  // folder again should it have gone meanwhile (openFolder).
  auto variable = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string("\1");
  };
  std::string key = company + '\0' + app + '\0' + variable("XDG_DATA_HOME") + '\0' + variable("HOME");
  {
    std::lock_guard lock(rootsMutex);
    if (key == lastPrefKey) return lastPrefPath;
  }
  std::string path = takeSdlPath(SDL_GetPrefPath(company.c_str(), app.c_str()));
  bool first = false;
  {
    std::lock_guard lock(rootsMutex);
    if (!path.empty()) first = storageRoots.insert(slashed(path)).second;
    lastPrefKey = path.empty() ? std::string() : key;
    lastPrefPath = path;
  }
  if (first) TemporaryJournal::sweep(slashed(path));
  return path;
}

std::string FileSystem::basePath() { return takeSdlPath(SDL_GetBasePath()); }

bool FileSystem::exists(const std::string& path) { return !path.empty() && pathExists(path); }

bool FileSystem::isDirectory(const std::string& path) { return !path.empty() && pathIsFolder(path); }

bool FileSystem::isRegularFile(const std::string& path) { return !path.empty() && pathIsRegularFile(path); }

bool FileSystem::createDirectories(const std::string& path, std::string* error) {
  if (!storageFolderOf(path).empty()) return openFolder(path, true, error).isOpen();
  std::error_code ec = createFolders(path);
  // Counted once made: a writer that read the count before sees the folder.
  ++folderMakingCount;
  if (!ec || isDirectory(path)) return true;
  if (error) *error = ec.message();
  return false;
}

bool FileSystem::removeFile(const std::string& path, std::string* error) {
  if (path.empty()) return false;
  std::string dir = parentOf(path);
  Folder folder = openFolder(dir.empty() ? "." : dir, false, error);
  if (!folder.isOpen()) return false;
  std::string why;
  if (folder.removeFile(path.substr(dir.size()), why)) return true;
  if (error) *error = why;
  return false;
}

std::string FileSystem::parentOf(const std::string& path) {
  auto slash = path.find_last_of(PATH_SEPARATORS);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Folder FileSystem::openFolder(const std::string& path, bool create, std::string* error) {
  const std::string key = folderKey(path);
  Folder folder;
  if (openFolders().find(key, folder)) return folder;
  std::string why;
  if (folder.open(key, why)) {
    openFolders().keep(key, folder);
    return folder;
  }
  if (create) {
    std::string root = storageFolderOf(key);
    if (!root.empty()) {
      Folder made = walkBeneath(root, key, error);
      ++folderMakingCount;  // once made (see createDirectories)
      return made;
    }
    createFolders(key);
    ++folderMakingCount;
    why.clear();
    if (folder.open(key, why)) {
      openFolders().keep(key, folder);
      return folder;
    }
  }
  if (error) *error = why;
  return Folder();
}

std::string FileSystem::storageFolderOf(const std::string& given) {
  // A path in the system's own separators lies beneath its folder as well.
  const std::string path = slashed(given);
  std::lock_guard lock(rootsMutex);
  for (auto& root : storageRoots) {
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0) continue;
    // Beneath it: something other than separators follows.
    if (path.find_first_not_of('/', root.size()) != std::string::npos) return root;
  }
  return std::string();
}

bool FileSystem::clearObstacle(const Folder& folder, const std::string& name, std::string* error) {
  std::unique_lock lock(clearingLock());
  std::string why;
  bool ok = folder.kindOf(name) == Folder::Kind::folder ? folder.removeTree(name, why) : folder.removeFile(name, why);
  // A folder kept open may have been in what went.
  openFolders().clear();
  ++clearingCount;
  if (!ok && error) *error = why;
  return ok;
}

std::uint64_t FileSystem::clearings() { return clearingCount.load(); }

std::uint64_t FileSystem::folderMakings() { return folderMakingCount.load(); }

void FileSystem::forgetFolder(const std::string& path) { openFolders().forget(folderKey(path)); }

std::shared_mutex& FileSystem::clearingLock() {
  static std::shared_mutex* lock = new std::shared_mutex;
  return *lock;
}

}  // namespace kit::native
