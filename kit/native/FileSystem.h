#pragma once
// The file-system services the kit's file classes stand on.
//
// Beneath an application's storage folder (a folder handed out by prefPath)
// nothing is written, made or removed through a symbolic link: every path
// component below that folder is opened without following links, and a link
// there is refused. A server names the paths written there, so a link left
// in the folder must not carry a write out of it.

#include <string>

#include "native/Folder.h"

namespace kit::native {

class FileSystem {
public:
  // The per-user data folder of an application (SDL_GetPrefPath: on Linux
  // $XDG_DATA_HOME/company/app/), made when missing; ends with a separator.
  static std::string prefPath(const std::string& company, const std::string& app);
  // The folder of the running executable; ends with a separator.
  static std::string basePath();

  static bool exists(const std::string& path);
  static bool isDirectory(const std::string& path);
  // A regular file itself, not a folder or a link; beneath a storage folder
  // also reached through no link.
  static bool isRegularFile(const std::string& path);
  // Makes the folder and its missing parents; false when that fails.
  static bool createDirectories(const std::string& path, std::string* error = nullptr);
  // Removes a file or a link itself, never a folder. True when nothing is
  // left at the path.
  static bool removeFile(const std::string& path, std::string* error = nullptr);
  // The folder part of a path ("" when it has none).
  static std::string parentOf(const std::string& path);

  // Opens a folder for work by name inside it, making it and its missing
  // parents when `create`; beneath a storage folder without following a
  // link. Not open, with `error` set, when the folder cannot be opened.
  static Folder openFolder(const std::string& path, bool create, std::string* error = nullptr);
};

}  // namespace kit::native
