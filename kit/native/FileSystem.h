#pragma once
// The file-system services the kit's file classes stand on.
//
// Links are followed, for reads, tests and writes alike: only the player
// puts one in an application's storage folder (a folder handed out by
// prefPath), the application never makes one.
//
// Beneath a storage folder everything belongs to the application: what
// stands in the way of a write (a file where a folder must be, a folder
// where a file must be) is removed, a folder with all it holds, a link
// itself and never what it leads to. The storage folder itself, and
// anything outside every storage folder, is never removed.
//
// Folders are opened once and kept open, a few dozen at a time, for the
// writes that follow in them.

#include <cstdint>
#include <shared_mutex>
#include <string>

#include "native/Folder.h"

namespace kit::native {

class FileSystem {
public:
  // The per-user data folder of an application (SDL_GetPrefPath: on Linux
  // $XDG_DATA_HOME/company/app/), made when missing; ends with a separator.
  // The first time a process is handed a folder, what earlier runs left of
  // their temporary files there is removed (TemporaryJournal).
  static std::string prefPath(const std::string& company, const std::string& app);
  // The folder of the running executable; ends with a separator.
  static std::string basePath();

  static bool exists(const std::string& path);
  static bool isDirectory(const std::string& path);
  // A regular file, not a folder or anything else (links followed).
  static bool isRegularFile(const std::string& path);
  // Makes the folder and its missing parents; false when that fails.
  static bool createDirectories(const std::string& path, std::string* error = nullptr);
  // Removes a file or a link itself, never a folder. True when nothing is
  // left at the path.
  static bool removeFile(const std::string& path, std::string* error = nullptr);
  // The folder part of a path ("" when it has none).
  static std::string parentOf(const std::string& path);

  // Opens a folder for work by name inside it, making it and its missing
  // parents when `create` (and then, beneath a storage folder, removing a
  // file or link that stands where one of them must be). Not open, with
  // `error` set, when the folder cannot be opened.
  static Folder openFolder(const std::string& path, bool create, std::string* error = nullptr);

  // The storage folder that `path` lies strictly beneath ('/' between
  // components, a trailing one); empty when none.
  static std::string storageFolderOf(const std::string& path);
  // Removes `name` in `folder`, a folder with all it holds, that stands in
  // the way of a write beneath a storage folder (the caller has checked
  // that). Folders kept open are let go, and clearings() counts one more.
  static bool clearObstacle(const Folder& folder, const std::string& name, std::string* error = nullptr);
  // How many obstacles this process has removed: a file made ahead of its
  // turn before a removal may have lost its folder.
  static std::uint64_t clearings();
  // How many times this process has gone to make a folder that was not
  // there: a file made ahead of its turn before then may find one at its
  // own name at its turn.
  static std::uint64_t folderMakings();
  // Lets go of a folder kept open (it may have gone since).
  static void forgetFolder(const std::string& path);
  // Held shared by a writer that other threads make (ahead of its turn)
  // while it makes its temporary file, and alone by a clearing: nothing is
  // made in a folder while it is being removed.
  static std::shared_mutex& clearingLock();
};

}  // namespace kit::native
