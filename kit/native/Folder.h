#pragma once
// The system calls the file classes stand on: an open folder worked in by
// name, and open files written through a handle. kit/native/posix and
// kit/native/windows implement it. Paths are UTF-8 with '/' between
// components; a name inside a folder is one component.

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace kit::native {

// An open file of this platform: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
constexpr FileHandle NO_FILE = -1;

// Writes all `n` bytes; false with the system's reason in `error`.
bool writeAll(FileHandle file, const std::uint8_t* data, std::size_t n, std::string& error);
// Closes the file; false with the reason when its last bytes could not be kept.
bool closeFile(FileHandle file, std::string& error);

// Whether something is at the path (links followed), and whether it is a folder.
bool pathExists(const std::string& path);
bool pathIsFolder(const std::string& path);
// The characters that separate a path's components here.
extern const char* const PATH_SEPARATORS;
// The path in the system's own separators, for what leaves the process.
std::string systemPath(std::string path);
// Makes the folder and its missing parents, following links.
std::error_code createFolders(const std::string& path);

// A folder held open for work by name inside it. On POSIX a descriptor
// (openat and the like). On Windows the folder's path, with the folder and
// every folder entered on the way to it held open without delete sharing,
// so that none of them can be renamed, removed or swapped for a link while
// the work goes on.
class Folder {
public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept { *this = std::move(other); }
  Folder& operator=(Folder&& other) noexcept {
    std::swap(path_, other.path_);
    std::swap(handles_, other.handles_);
    return *this;
  }

  bool isOpen() const { return !handles_.empty(); }

  // Opens the folder at `path`, following links; false with the reason.
  bool open(const std::string& path, std::string& error);
  // Moves to the folder `name` inside this one, never through a link, making
  // it first when missing and `create`. On failure stays where it was, with
  // the reason ("a symbolic link" for a link) in `error`.
  bool enter(const std::string& name, bool create, std::string& error);

  enum class Kind { missing, file, folder, link, other };
  // What `name` itself is, a link not followed.
  Kind kindOf(const std::string& name) const;
  // The names in the folder ("." and ".." left out).
  std::vector<std::string> names() const;
  // Makes `name` as a new file opened for writing, never through a link;
  // NO_FILE when it cannot, `taken` telling whether something had the name.
  FileHandle createFile(const std::string& name, bool& taken, std::string& error) const;
  // Gives a nameless file (createNamelessFile with `linkable`) the name
  // `name` here, made only when nothing has it, and opens it for writing
  // at its end with the usual mode; NO_FILE when it cannot, `taken` telling
  // whether something had the name.
  FileHandle linkFile(FileHandle nameless, const std::string& name, bool& taken) const;
  // Removes the file or link `name` itself, never a folder; nothing at the
  // name counts as removed.
  bool removeFile(const std::string& name, std::string& error) const;
  // Puts `from` in the place of `to` in one step; a link at `to` is
  // replaced, never written through.
  bool replace(const std::string& from, const std::string& to, std::string& error) const;

private:
  void close();

  std::string path_;                 // with a trailing '/'
  std::vector<FileHandle> handles_;  // the folder's own last
};

}  // namespace kit::native
