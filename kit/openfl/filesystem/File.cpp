/*
 * Wraps a normalised path and answers questions about it through the native file-system layer. The
 * static factories build the application's folders with trailing separators stripped, and
 * resolvePath joins a relative path under this one.
 */
#include "openfl/filesystem/File.h"

#include "lime/system/System.h"
#include "native/FileSystem.h"
#include "native/Folder.h"
#include "runtime/Thrown.h"

namespace openfl::filesystem {

using kit::native::FileSystem;

File::File(std::string nativePath) : nativePath_(normalise(nativePath)) {}

// Example: \\srv\\a\\\\b becomes //srv/a/b. The second character may repeat a slash, but every
// later repeat is skipped.
std::string File::normalise(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    // A network path keeps its leading pair.
    if (c == '/' && !out.empty() && out.back() == '/' && out.size() > 1) continue;
    out += c;
  }
  return out;
}

namespace {
// A folder's path as the kit reports it: without a trailing separator (the
// native layer hands them out with one).
std::string folderPath(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  // A lone "/" is kept, since the loop stops at one character.
  return path;
}
}  // namespace

std::shared_ptr<File> File::applicationStorageDirectory() {
  return std::make_shared<File>(folderPath(lime::system::System::applicationStorageDirectory()));
}

std::shared_ptr<File> File::applicationDirectory() {
  return std::make_shared<File>(folderPath(FileSystem::basePath()));
}

std::shared_ptr<File> File::resolvePath(const std::string& path) const {
  std::string p = normalise(path);
  // A path that already starts with "/" stands alone and ignores this file's path.
  if (!p.empty() && p.front() == '/') return std::make_shared<File>(p);
  // With no base path, the relative path is returned as it is, not made absolute.
  if (nativePath_.empty()) return std::make_shared<File>(p);
  // The File constructor normalises the joined path again, so a base of /data/ joined with x gives
  // /data/x, not /data//x.
  return std::make_shared<File>(nativePath_ + "/" + p);
}

bool File::get_exists() const { return FileSystem::exists(nativePath_); }

bool File::get_isDirectory() const { return FileSystem::isDirectory(nativePath_); }

bool File::__isRegularFile() const { return FileSystem::isRegularFile(nativePath_); }

bool File::__deleteFile() const { return FileSystem::removeFile(nativePath_); }

std::string File::__systemPath() const { return kit::native::systemPath(nativePath_); }

void File::createDirectory() const {
  // The message is CREATE_DIRECTORY_FAILED with the path appended directly, with no space between
  // them.
  if (!FileSystem::createDirectories(nativePath_)) throw runtime::Thrown(CREATE_DIRECTORY_FAILED + nativePath_);
}

}  // namespace openfl::filesystem
