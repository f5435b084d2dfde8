#pragma once
// A reference to a file or folder by its native path.

#include <memory>
#include <string>

#include "runtime/Dynamic.h"

namespace openfl::filesystem {

class File : public runtime::Object {
public:
  // "\" and "/" are taken alike; repeated separators collapse into one,
  // but for the two that begin a network path ("\\server\share").
  explicit File(std::string nativePath = "");

  // The application's storage folder (company/file of the application's
  // metadata below the user's data folder, which XDG_DATA_HOME moves),
  // without a trailing separator.
  static std::shared_ptr<File> applicationStorageDirectory();
  // The folder of the executable, without a trailing separator.
  static std::shared_ptr<File> applicationDirectory();

  // The path below this one. A path given with a trailing separator keeps it
  // ("patch\" gives ".../patch/"); an absolute path stands for itself.
  std::shared_ptr<File> resolvePath(const std::string& path) const;

  std::string get_nativePath() const { return nativePath_; }
  bool get_exists() const;
  bool get_isDirectory() const;
  // A regular file, not a folder or anything else (links followed).
  bool __isRegularFile() const;
  // Removes the file (or a link itself, never a folder). False when
  // something is still there.
  bool __deleteFile() const;
  // The path as the system writes it ("\" between components on Windows),
  // for paths handed to other programs.
  std::string __systemPath() const;

  // Makes the folder and its missing parents; an existing folder is no
  // failure. Throws "Could not create directory:" + path otherwise.
  void createDirectory() const;

  // The form every path takes here: "/" separators, none repeated but a
  // leading pair.
  static std::string normalise(const std::string& path);

  inline static const std::string CREATE_DIRECTORY_FAILED = "Could not create directory:";

private:
  std::string nativePath_;
};
using FilePtr = std::shared_ptr<File>;

}  // namespace openfl::filesystem
