#pragma once
// The system calls the file classes stand on: an open folder worked in by
// name, and open files read and written through a handle. kit/native/posix
// and kit/native/windows implement it. Paths are UTF-8 with '/' between
// components; a name inside a folder is one component. Links are followed
// on the way to a folder and to a file that is read; a name's own kind, a
// removal and a rename take a link itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace kit::native {

// An open file of this platform: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
constexpr FileHandle NO_FILE = -1;

// Writes all `n` bytes; false with the system's reason in `error`.
bool writeAll(FileHandle file, const std::uint8_t* data, std::size_t n, std::string& error);
// Reads up to `n` bytes; the count read (0 at the end), or -1 with the reason.
long long readSome(FileHandle file, std::uint8_t* data, std::size_t n, std::string& error);
// Closes the file; false with the reason when its last bytes could not be kept.
bool closeFile(FileHandle file, std::string& error);
// Opens a regular file for reading, with its size; NO_FILE with the reason
// for anything else (a folder, a pipe: never waited on).
FileHandle openForReading(const std::string& path, std::uint64_t& size, std::string& error);

// Makes room for `count` open files in the process's table of them (as far
// as its limit allows), to be called while the process has one thread: a
// table that grows while several threads run holds up every thread that
// opens a file until the system has let go of the old one, tens of ms on a
// busy machine, and an extraction keeps hundreds of files open at once.
void reserveOpenFiles(std::size_t count);

// Opens the file at `path` for reading and writing from its start, made
// when missing, and holds it so that no other process can while the handle
// is open; NO_FILE when it cannot, `heldElsewhere` telling whether another
// process holds it.
FileHandle openHeldFile(const std::string& path, bool& heldElsewhere, std::string& error);

// Whether something is at the path, whether it is a folder, whether it is a
// regular file (links followed).
bool pathExists(const std::string& path);
bool pathIsFolder(const std::string& path);
bool pathIsRegularFile(const std::string& path);
// The characters that separate a path's components here.
extern const char* const PATH_SEPARATORS;
// The path in the system's own separators, for what leaves the process.
std::string systemPath(std::string path);
// Makes the folder and its missing parents, following links.
std::error_code createFolders(const std::string& path);

// A folder held open for work by name inside it: on POSIX a descriptor
// (openat and the like), on Windows the folder's full path. Copies share
// what they hold.
class Folder {
public:
  bool isOpen() const { return handle_ != nullptr; }
  // The folder's path, with a trailing '/'.
  const std::string& path() const { return path_; }

  // Opens the folder at `path`; false with the reason.
  bool open(const std::string& path, std::string& error);
  // Moves to the folder `name` inside this one, making it first when it is
  // missing and `create`. On failure stays where it was, with the reason in
  // `error`; `inTheWay` tells whether something other than a folder (a
  // file, a link to one) has the name.
  bool enter(const std::string& name, bool create, std::string& error, bool* inTheWay = nullptr);

  enum class Kind { missing, file, folder, link, other };
  // What `name` itself is, a link not followed.
  Kind kindOf(const std::string& name) const;
  // The names in the folder ("." and ".." left out).
  std::vector<std::string> names() const;
  // Makes `name` as a new file opened for writing, never through a link;
  // NO_FILE when it cannot, `taken` telling whether something had the name.
  FileHandle createFile(const std::string& name, bool& taken, std::string& error) const;
  // A new file in this folder with no name yet, opened for writing: it
  // gets one from giveName, or is gone when its handle closes, however the
  // process ends; NO_FILE where the system makes no such file (Windows,
  // some file systems).
  FileHandle createUnnamedFile(std::string& error) const;
  // Gives a file of createUnnamedFile the name `name`, made only when
  // nothing has it (`taken` otherwise).
  bool giveName(FileHandle unnamed, const std::string& name, bool& taken, std::string& error) const;
  // Gives a nameless file (createNamelessFile with `linkable`) the name
  // `name` here, made only when nothing has it, and opens it for writing
  // at its end with the usual mode; NO_FILE when it cannot, `taken` telling
  // whether something had the name.
  FileHandle linkFile(FileHandle nameless, const std::string& name, bool& taken) const;
  // Removes the file or link `name` itself, never a folder; nothing at the
  // name counts as removed.
  bool removeFile(const std::string& name, std::string& error) const;
  // Removes the folder `name` and everything in it; a link in it is removed
  // itself, never followed. Nothing at the name counts as removed.
  bool removeTree(const std::string& name, std::string& error) const;
  // Puts `from` in the place of `to` in one step; a link at `to` is
  // replaced, never written through.
  bool replace(const std::string& from, const std::string& to, std::string& error) const;
  // The regular file that the link `name` leads to, as a full path; empty
  // when it leads to anything else or nowhere.
  std::string linkTarget(const std::string& name) const;

private:
  struct Handle;  // what the platform holds of the folder
  std::shared_ptr<Handle> handle_;
  std::string path_;
};

}  // namespace kit::native
