#pragma once
// Installs, updates and repairs the game once the launcher is current, then
// starts it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "openfl/events/Event.h"
#include "runtime/Dynamic.h"

namespace ui {
class UpdaterUI;
}
namespace hxZip::zip {
class ExtractedFiles;
class ZipLoader;
}
namespace openfl::filesystem {
class File;
}

namespace update {

class Updater {
public:
  using EventPtr = openfl::events::EventPtr;
  using FileList = std::shared_ptr<std::vector<std::string>>;

  static runtime::Dynamic _currentManifest;
  static std::shared_ptr<ui::UpdaterUI> _updaterUI;
  static int _currentIndex;
  static double _completionPercentage;
  static int _totalFiles;
  static double downloadRate;
  static int prevMS;
  // Byte counts are carried as whole numbers in a double, so 2 GiB and more
  // never wrap.
  static double prevBytes;
  static std::vector<double> avg;
  static std::shared_ptr<hxZip::zip::ZipLoader> _zipLoader;

  static void load(const std::shared_ptr<ui::UpdaterUI>& view);
  static void _loadCurrentManifest();
  static void _update(bool flag);
  static int _getIndexByHash(const std::optional<std::string>& hash, const runtime::ArrayPtr& files);
  static void _populateNeededFilePaths(std::vector<std::string>& paths);
  static void _updateComparison();
  static void _updateFileWith(const FileList& paths);
  static void _updateInfo(const std::optional<std::string>& key);
  static void _updateAll();
  static void _installGameData();
  static void fileLoader_onProgress(const EventPtr& e);
  static double _toMBPS();
  static double _toKBPS();
  static void fileLoader_onError(const EventPtr& e);
  static void fileLoader_onComplete(const EventPtr& e);
  static void zipLoader_onError(const EventPtr& e);
  static void zipLoader_onComplete(const EventPtr& e);
  static void _onUnzipComplete(const EventPtr& e);
  static void _updateManifest();
  static void _checkVersion();
  static void _checkFileIntegrity();
  static void launchGame();
  static void _searchForMissingFiles(std::vector<std::string>& paths);

  // The local copy in `file`, read back as the decision uses it; null when
  // it cannot be used, and the game is then installed afresh: not a regular
  // file, not a zlib stream, more text than a saved manifest can be, not a
  // JSON object, or without what a fresh install would give it from the
  // fetched document `fetched` (a clientVersion that parses, a patchFiles
  // list).
  static runtime::Dynamic __readLocalManifest(const std::shared_ptr<openfl::filesystem::File>& file,
                                              const runtime::Dynamic& fetched);

  // While the pass right after a full install looks for missing files: the
  // files the install has just written, known there without a look at the
  // disk; null otherwise.
  static std::shared_ptr<const hxZip::zip::ExtractedFiles> __justInstalled;
  // Whether a file, by its path below the storage folder ("data/..."), is
  // one of those.
  static bool __installedNow(const std::string& dataFile);

  // The delayed steps of the game start.
  static void _startGame(const std::string& gamePath);
  static void _exitLauncher();

  // The status text for a key of the progress report ("download",
  // "install", "update"; null stands for "update").
  static std::string __statusText(const std::optional<std::string>& key);
  // One speed sample from a progress event's loaded byte count, at the kit
  // timer's value `now`.
  static void __takeSpeedSample(double bytesLoaded);
  static void __takeSpeedSampleAt(double bytesLoaded, int now);
  // Where a manifest path lies below the storage folder: "data\" + path,
  // with either separator, "." and ".." resolved and repeated separators
  // collapsed ("\sub dir\x" and "sub dir\x" both give "data/sub dir/x").
  // The repair's existence test, the write and the URL all take this one
  // path. Null when it would not lie strictly inside "data": a colon (a
  // drive letter, a stream), NUL or another control character, a climb out
  // of "data" at any point, "data" itself, or a segment that Windows would
  // rewrite or take for a device (ending in a dot or a space; CON, PRN,
  // AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$ before any extension), the
  // same on every platform.
  static std::optional<std::string> __dataPath(const std::string& path);
  // The URL of a single game file, from its path below the storage folder.
  static std::string __fileURL(const std::optional<std::string>& dataPath, const std::string& dataFile);

  inline static const char* const INSTALL_DOWNLOAD_FAILED = "Could not perform the installation.";
  inline static const char* const UPDATE_ERROR_TITLE = "Update Error";
  inline static const char* const UPDATE_FAILED = "Could not complete the update.";
  inline static const char* const COULD_NOT_START = "Could not start process";
  inline static const char* const NO_FILE_AT_INDEX = "The file list holds no file at index ";
  inline static const char* const STATUS_DOWNLOAD = "Downloading Installation Data... @ ";
  inline static const char* const STATUS_INSTALL = "Installing Game - Please Wait...";
  inline static const char* const STATUS_UPDATE = "Updating Files... ";

  static constexpr int START_DELAY_MS = 3000;
  static constexpr int EXIT_DELAY_MS = 100;
  static constexpr std::size_t MAX_SPEED_SAMPLES = 50;

  static void __register();
  static void __boot();
};

}  // namespace update
