#pragma once
// The file-system services the kit's file classes stand on.

#include <string>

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
  // Makes the folder and its missing parents; false when that fails.
  static bool createDirectories(const std::string& path, std::string* error = nullptr);
  // The folder part of a path ("" when it has none).
  static std::string parentOf(const std::string& path);
};

}  // namespace kit::native
