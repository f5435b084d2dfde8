#pragma once
// Runs first in every course: fetches the update manifest and either hands a
// newer launcher version to the external patcher or opens the game update.

#include <cstdint>
#include <memory>
#include <string>

#include "openfl/events/Event.h"
#include "openfl/utils/ByteArray.h"

namespace openfl::display {
class Window;
}
namespace ui {
class PatcherUI;
}
namespace hxZip::zip {
class ZipLoader;
}

namespace update {

class Patcher {
public:
  using EventPtr = openfl::events::EventPtr;

  static std::shared_ptr<openfl::display::Window> _patcherWindow;
  static std::shared_ptr<ui::PatcherUI> _patcherUI;
  static std::shared_ptr<hxZip::zip::ZipLoader> _zipLoader;

  static void load();
  static void _loadManifestData();
  static void manifestLoader_onComplete(const EventPtr& e);
  static void manifestLoader_onError(const EventPtr& e);
  static void _validatePatcherVersion();
  static void _updatePatcher();
  static void _downloadLatest();
  static void downloadLoader_onError(const EventPtr& e);
  static void downloadLoader_onComplete(const EventPtr& e);
  static void _savePatcher(const openfl::utils::ByteArrayPtr& bytes);
  static void zipLoader_onError(const EventPtr& e);
  static void zipLoader_onComplete(const EventPtr& e);
  static void _onUnzipComplete(const EventPtr& e);
  static void _writePathFile();
  static void downloadLoader_onProgress(const EventPtr& e);
  static void _createUI();

  inline static const char* const CONNECTION_ERROR_TITLE = "Connection Error";
  inline static const char* const CONNECTION_ERROR = "Could not connect to the remote update server.";
  inline static const char* const INSTALLATION_ERROR_TITLE = "Installation Error";
  inline static const char* const INSTALLATION_FAILED = "Installation failed.";
  // A larger manifest is refused while it downloads, before it can fill the
  // memory; one of 100,000 files takes about 8 MiB, one of 160,000 17.6 MB.
  static constexpr std::uint64_t MANIFEST_MAX_BYTES = 64u << 20;
  // The manifest request ends within this time, however the server sends:
  // the cap over a line of 2 Mbit/s, and any real manifest over a slower one.
  static constexpr long MANIFEST_DEADLINE_S = 300;
  inline static const char* const NOT_AN_OBJECT = "The update manifest is not a JSON object.";

  static void __register();
  static void __boot();
};

// Shows a message box on the application's main window and ends the process
// with exit code 0 once it is closed.
void alertAndExit(const char* message, const char* title);
// The same for a downloaded program that failed its signature check; after
// the box and before the exit the file is removed, so that the next run
// fetches it again instead of refusing it for good.
void refuseProgramAndExit(const std::string& program, const char* message, const char* title);
// Puts a failure event's text in the debug trace.
void traceFailure(const openfl::events::EventPtr& e);
// An archive whose extraction could not write an entry: the install or the
// hand-over cannot finish.
void archive_onWriteError(const openfl::events::EventPtr& e);

}  // namespace update
