#include "update/Updater.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <numeric>

#include "core/Config.h"
#include "hxZip/events/ZipEvent.h"
#include "hxZip/zip/ZipFile.h"
#include "hxZip/zip/ZipLoader.h"
#include "openfl/Lib.h"
#include "openfl/events/ErrorEvent.h"
#include "openfl/events/ProgressEvent.h"
#include "openfl/filesystem/File.h"
#include "openfl/filesystem/FileStream.h"
#include "openfl/net/URLLoader.h"
#include "openfl/net/URLRequest.h"
#include "openfl/utils/ByteArray.h"
#include "platform/ChildProcess.h"
#include "platform/CodeSignature.h"
#include "platform/Process.h"
#include "platform/WindowsPath.h"
#include "runtime/BuildSettings.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/StringTools.h"
#include "runtime/TextIndex.h"
#include "runtime/Thrown.h"
#include "runtime/Trace.h"
#include "ui/UpdaterUI.h"
#include "update/Patcher.h"
#include "update/Version.h"

namespace update {

using openfl::events::Event;
using openfl::events::Listener;
using openfl::events::ProgressEvent;
using openfl::filesystem::File;
using openfl::net::URLLoader;
using openfl::net::URLLoaderDataFormat;
using openfl::net::URLRequest;
using openfl::utils::ByteArray;
using runtime::Dynamic;
using runtime::Std;

runtime::Dynamic Updater::_currentManifest;
std::shared_ptr<ui::UpdaterUI> Updater::_updaterUI;
int Updater::_currentIndex = 0;
double Updater::_completionPercentage = 0;
int Updater::_totalFiles = 0;
double Updater::downloadRate = 0;
int Updater::prevMS = 0;
double Updater::prevBytes = 0;
std::vector<double> Updater::avg;
std::shared_ptr<hxZip::zip::ZipLoader> Updater::_zipLoader;
std::shared_ptr<const hxZip::zip::ExtractedFiles> Updater::__justInstalled;

namespace {

std::shared_ptr<File> storage(const std::string& relative) {
  return File::applicationStorageDirectory()->resolvePath(relative);
}

runtime::ArrayPtr patchFilesOf(const Dynamic& manifest) { return manifest.field("patchFiles").asArray(); }

Dynamic listOf(const std::vector<std::string>& paths) {
  auto a = std::make_shared<runtime::Array>();
  for (auto& p : paths) a->push_back(Dynamic(p));
  return Dynamic(a);
}

// Why a local copy that reads back as a document is of no use to the
// decision, or null when it is of use. Each fault is one that a fresh
// install mends, since the copy is then the fetched document itself: a
// version or a file list that the fetched document has and the copy lacks.
// (A fetched document without them is not mended by an install: its faults
// stay its own, and the install is not repeated for ever.)
std::optional<std::string> unusableLocalCopy(const Dynamic& local, const Dynamic& fetched) {
  auto parses = [](const Dynamic& doc) {
    try {
      Version::value(Std::text(doc.field("clientVersion")));
      return true;
    } catch (const runtime::Thrown&) {
      return false;
    }
  };
  if (!parses(local) && parses(fetched)) return "its clientVersion is missing or malformed";
  if (!local.field("patchFiles").isArray() && fetched.field("patchFiles").isArray())
    return "its patchFiles is not a list";
  return std::nullopt;
}

// The fetched percent of a download, cut to one decimal.
double downloadPercent(double loaded, double total) {
  return runtime::truncateToOneDecimal(runtime::percentOf(loaded, total));
}

}  // namespace

void Updater::load(const std::shared_ptr<ui::UpdaterUI>& view) {
  _updaterUI = view;
  _loadCurrentManifest();
}

namespace {
// The counters and speed samples of one pass of the update decision.
void resetRunState() {
  Updater::_currentIndex = 0;
  Updater::_completionPercentage = 0;
  Updater::downloadRate = 0;
  Updater::_totalFiles = 0;
  Updater::prevMS = 0;
  Updater::prevBytes = 0;
  Updater::avg.clear();
}
}  // namespace

void Updater::_loadCurrentManifest() {
  resetRunState();
  auto file = storage("data\\manifest.dat");
  if (!file->get_exists()) {
    _updateAll();
    return;
  }
  _currentManifest = __readLocalManifest(file, core::Config::manifestData);
  if (_currentManifest.isNull()) {
    _updateAll();
    return;
  }
  _checkVersion();
}

Dynamic Updater::__readLocalManifest(const std::shared_ptr<File>& file, const Dynamic& fetched) {
  // A saved copy is the compact text of a fetched manifest, which passed the
  // request's cap; twice that leaves room for what the reprint adds (a
  // text's escapes, a number's digits).
  constexpr std::size_t MOST_TEXT = 2 * Patcher::MANIFEST_MAX_BYTES;
  constexpr std::size_t PIECE = 64 * 1024;
  try {
    auto stream = std::make_shared<openfl::filesystem::FileStream>();
    // A regular file only: a folder or a FIFO in its place is refused at
    // once, never waited on.
    stream->open(file, "read");
    // Read, inflated and parsed a piece at a time: a copy of 100,000 entries
    // is never held whole, neither as its bytes nor as its text.
    ByteArray piece(PIECE);
    ByteArray::Inflater inflater(
        [&] {
          std::size_t n = std::min(PIECE, stream->get_bytesAvailable());
          if (n == 0) return std::string_view();
          stream->readBytes(piece, 0, n);
          return std::string_view(reinterpret_cast<const char*>(std::as_const(piece.b).data()), n);
        },
        MOST_TEXT);
    Dynamic doc = runtime::Json::parse([&inflater] { return inflater.next(); });
    stream->close();
    if (!doc.isObject()) {
      runtime::trace(Dynamic("local manifest is not an object; installing again"));
      return Dynamic();
    }
    if (auto fault = unusableLocalCopy(doc, fetched)) {
      runtime::trace(Dynamic("local manifest cannot be used (" + *fault + "); installing again"));
      return Dynamic();
    }
    return doc;
  } catch (const runtime::Thrown& t) {
    runtime::trace(Dynamic(std::string("local manifest is damaged; installing again: ") + t.what()));
  }
  return Dynamic();
}

void Updater::_update(bool flag) {
  if (flag)
    _updateComparison();
  else
    _updateAll();
}

void Updater::_checkVersion() {
  auto fetched = Std::text(core::Config::manifestData.field("clientVersion"));
  auto local = Std::text(_currentManifest.field("clientVersion"));
  if (Version::gt(fetched, local))
    _updateComparison();
  else
    _checkFileIntegrity();
}

int Updater::_getIndexByHash(const std::optional<std::string>& hash, const runtime::ArrayPtr& files) {
  if (!files) return -1;
  const int n = static_cast<int>(files->size());
  for (int i = 0; i < n; ++i)
    if (Std::text((*files)[i].field("hash")) == hash) return i;
  return -1;
}

namespace {
// An entry's field itself, without a copy; nullptr when absent or not an object.
const Dynamic* fieldOf(const Dynamic& entry, std::string_view name) {
  return entry.isObject() ? entry.asObject()->find(name) : nullptr;
}

// The text of an entry's hash, read in place when it is a string: a list of
// many entries is compared without a copy of every hash. Other values get
// their text as Std::text gives it, kept in `owned`; a null text is nullptr.
const std::string* hashText(const Dynamic& entry, std::deque<std::string>& owned) {
  const Dynamic* hash = fieldOf(entry, "hash");
  if (!hash || hash->isNull()) return nullptr;
  if (hash->isString()) return &hash->asString();
  return &owned.emplace_back(Std::string(*hash));
}
}  // namespace

void Updater::_populateNeededFilePaths(std::vector<std::string>& paths) {
  auto fetched = patchFilesOf(core::Config::manifestData);
  if (!fetched) return;
  // The local hashes as a set: the same answer as _getIndexByHash per entry
  // (a null hash matches a null one), without a search of the whole list
  // for every fetched entry. The pointers point into the two documents,
  // which outlive this call; a pointer, not a view, is half the size, and
  // the list is held at the decision's peak memory, beside both documents.
  std::deque<std::string> owned;
  std::vector<const std::string*> localHashes;
  bool localNullHash = false;
  if (auto local = patchFilesOf(_currentManifest)) {
    localHashes.reserve(local->size());
    for (auto& entry : *local) {
      if (const std::string* hash = hashText(entry, owned))
        localHashes.push_back(hash);
      else
        localNullHash = true;
    }
  }
  struct Pointed {
    std::string_view operator()(const std::string* text) const { return *text; }
  };
  runtime::TextIndex<std::vector<const std::string*>, Pointed> index;
  index.build(localHashes);
  for (auto& entry : *fetched) {
    const Dynamic* path = fieldOf(entry, "path");
    if (!path || path->isNull()) {
      runtime::trace(Dynamic("manifest entry without a path skipped"), {entry});
      continue;
    }
    auto hash = hashText(entry, owned);
    bool present = hash ? index.find(localHashes, *hash) != index.npos : localNullHash;
    if (!present) paths.push_back(Std::string(*path));
  }
}

void Updater::_updateComparison() {
  auto paths = std::make_shared<std::vector<std::string>>();
  _populateNeededFilePaths(*paths);
  _totalFiles = static_cast<int>(paths->size());
  if (paths->empty()) {
    _updaterUI->completeUpdate();
    launchGame();
    return;
  }
  _updateFileWith(paths);
}

void Updater::_checkFileIntegrity() {
  auto paths = std::make_shared<std::vector<std::string>>();
  _searchForMissingFiles(*paths);
  if (paths->empty()) {
    _updaterUI->completeUpdate();
    launchGame();
    return;
  }
  _totalFiles = static_cast<int>(paths->size());
  _updateFileWith(paths);
}

void Updater::_searchForMissingFiles(std::vector<std::string>& paths) {
  auto local = patchFilesOf(_currentManifest);
  if (!local) return;
  for (auto& entry : *local) {
    auto p = Std::text(entry.field("path"));
    if (!p) continue;
    // Only a regular file is present: a folder or a link in its place is not
    // the game's file. A path that may not be written is listed, so that it
    // fails like a download.
    auto file = __dataPath(*p);
    if (file && (__installedNow(*file) || storage(*file)->__isRegularFile())) continue;
    if (runtime::Path::extension(*p) == "php") continue;
    paths.push_back(*p);
  }
}

std::optional<std::string> Updater::__dataPath(const std::string& path) {
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f || c == ':') return std::nullopt;
  // "data\" + path: a path without its leading separator lies in "data" too.
  std::vector<std::string_view> kept;
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t end = path.find_first_of("/\\", from);
    if (end == std::string::npos) end = path.size();
    std::string_view segment(path.data() + from, end - from);
    from = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (kept.empty()) return std::nullopt;
      kept.pop_back();
    } else if (platform::windowsRewritesName(segment)) {
      // Refused everywhere, so that one manifest names the same files on
      // every platform.
      return std::nullopt;
    } else {
      kept.push_back(segment);
    }
  }
  if (kept.empty()) return std::nullopt;
  std::string out = "data";
  for (auto segment : kept) (out += '/') += segment;
  return out;
}

std::string Updater::__fileURL(const std::optional<std::string>& dataPath, const std::string& dataFile) {
  // The part below "data", which begins with its separator.
  std::string url = dataPath.value_or("null") + dataFile.substr(4);
  url = runtime::StringTools::replace(url, "\\", "/");
  return runtime::StringTools::replace(url, " ", "%20");
}

namespace {
// The chain's requests go out a few files ahead of the step that handles
// them, so that the server answers while earlier files are written and the
// transfer thread never waits for the main thread. A request made ahead
// holds its events until its own step begins: each file's events then come
// in the same order, after the same status update, as if it had been
// requested at that moment, and a failed file ends the chain before any
// later file is written. A body held ahead stays in memory.
constexpr int LOOK_AHEAD = 8;  // requests in flight, the current one included
// What is fetched ahead stays small: a file found larger is fetched at its
// own step, so big files still come one at a time, each at full speed.
constexpr std::uint64_t AHEAD_MAX_BYTES = 1u << 20;

struct Ahead {
  Updater::FileList paths;                            // the job the requests belong to
  std::map<int, std::shared_ptr<URLLoader>> loaders;  // by index in it
  int consideredUpTo = -1;                            // the last index looked at
};
Ahead ahead;

std::shared_ptr<URLLoader> requestFile(const std::string& dataFile, bool held) {
  auto url = Updater::__fileURL(Std::text(core::Config::manifestData.field("dataPath")), dataFile);
  auto loader = std::make_shared<URLLoader>();
  loader->dataFormat = URLLoaderDataFormat::BINARY;
  if (held) {
    loader->holdEvents = true;
    loader->holdLimit = AHEAD_MAX_BYTES;
  }
  loader->load(std::make_shared<URLRequest>(url));
  return loader;
}

// The loader of the file at `index`, when its request went out ahead.
std::shared_ptr<URLLoader> takeAhead(const Updater::FileList& paths, int index) {
  if (ahead.paths != paths) {
    for (auto& [i, loader] : ahead.loaders) loader->close();
    ahead = Ahead();
    ahead.paths = paths;
  }
  auto it = ahead.loaders.find(index);
  if (it == ahead.loaders.end()) return nullptr;
  auto loader = it->second;
  ahead.loaders.erase(it);
  return loader;
}

// Requests the files after `index`, so that LOOK_AHEAD are in flight with it.
// A path that may not be written is never requested: it fails at its step.
void requestAhead(const Updater::FileList& paths, int index) {
  const int last = std::min(static_cast<int>(paths->size()) - 1, index + LOOK_AHEAD - 1);
  for (int i = std::max(index + 1, ahead.consideredUpTo + 1); i <= last; ++i) {
    ahead.consideredUpTo = i;
    if (auto dataFile = Updater::__dataPath((*paths)[i])) ahead.loaders[i] = requestFile(*dataFile, true);
  }
}
}  // namespace

void Updater::_updateFileWith(const FileList& paths) {
  if (!paths || _currentIndex < 0 || _currentIndex >= static_cast<int>(paths->size()))
    throw runtime::Thrown(NO_FILE_AT_INDEX + std::to_string(_currentIndex));
  // The list once per job; each file's own trace names just that file.
  if (_currentIndex == 0) runtime::trace(listOf(*paths));
  auto loader = takeAhead(paths, _currentIndex);

  // The listeners of this file's transfer, kept together so each can remove
  // the others; cleared when the step ends.
  struct Step {
    Listener onComplete, onError, onProgress;
    void detach(const std::shared_ptr<URLLoader>& loader) {
      loader->removeEventListener(Event::COMPLETE, onComplete);
      loader->removeEventListener(ProgressEvent::PROGRESS, onProgress);
      loader->removeEventListener("ioError", onError);
    }
  };
  auto step = std::make_shared<Step>();

  auto nextFile = [paths] {
    prevBytes = 0;
    if (_currentIndex == static_cast<int>(paths->size()) - 1) {
      _updateManifest();
      _updaterUI->completeUpdate();
      launchGame();
    } else {
      ++_currentIndex;
      _updateFileWith(paths);
    }
  };
  auto failed = [paths, nextFile] {
    const std::string& path = (*paths)[_currentIndex];
    if (runtime::StringTools::contains(path, ".php")) {
      nextFile();
      return;
    }
    alertAndExit(UPDATE_FAILED, UPDATE_ERROR_TITLE);
  };

  step->onProgress = Listener([](const EventPtr& e) {
    __takeSpeedSample(std::dynamic_pointer_cast<ProgressEvent>(e)->bytesLoaded);
    _updateInfo(std::nullopt);
  });
  const std::string& path = (*paths)[_currentIndex];
  const auto dataFile = __dataPath(path);
  step->onComplete = Listener([step, nextFile, dataFile](const EventPtr& e) {
    auto loader = std::dynamic_pointer_cast<URLLoader>(e->target);
    step->detach(loader);
    *step = Step{};
    auto stream = std::make_shared<openfl::filesystem::FileStream>();
    stream->open(storage(*dataFile), "write");
    if (auto bytes = loader->data.as<runtime::Bytes>()) stream->writeBytes(*bytes);
    stream->close();
    nextFile();
  });
  step->onError = Listener([step, failed](const EventPtr& e) {
    auto loader = std::dynamic_pointer_cast<URLLoader>(e->target);
    step->detach(loader);
    *step = Step{};
    traceFailure(e);
    failed();
  });

  // _requestFile
  const int n = static_cast<int>(paths->size());
  // A job of one file shows 0 for it.
  _completionPercentage = n > 1 ? runtime::truncateToOneDecimal(static_cast<double>(_currentIndex) / (n - 1) * 100) : 0;
  _updateInfo(std::nullopt);
  runtime::trace(Dynamic(path));
  if (!dataFile) {
    // Never requested; it fails as its download would, from the loop, so a
    // long run of refused ".php" paths does not nest one call per path.
    runtime::trace(Dynamic("refusing a path outside the game folder"), {Dynamic(path)});
    requestAhead(paths, _currentIndex);
    openfl::Lib::setTimeout(failed, 0);
    return;
  }
  if (!loader) loader = requestFile(*dataFile, false);
  loader->addEventListener(Event::COMPLETE, step->onComplete);
  loader->addEventListener("ioError", step->onError);
  loader->addEventListener(ProgressEvent::PROGRESS, step->onProgress);
  loader->releaseEvents();
  requestAhead(paths, _currentIndex);
}

void Updater::__takeSpeedSample(double bytesLoaded) { __takeSpeedSampleAt(bytesLoaded, openfl::Lib::getTimer()); }

void Updater::__takeSpeedSampleAt(double bytesLoaded, int now) {
  int elapsed = now - prevMS;
  // Two events in one millisecond give no rate: they add no sample, and the
  // next sample covers their bytes.
  if (elapsed <= 0) return;
  prevMS = now;
  double delta = bytesLoaded - prevBytes;
  prevBytes = std::trunc(bytesLoaded);
  double sample = std::trunc(delta / elapsed * 1000);
  avg.push_back(sample);
  if (avg.size() > MAX_SPEED_SAMPLES) avg.erase(avg.begin());
  double sum = 0;
  for (double s : avg) sum += s;
  downloadRate = sum / static_cast<double>(avg.size());
}

double Updater::_toMBPS() { return std::trunc(downloadRate / 1024 / 1024 * 100) / 100; }

double Updater::_toKBPS() { return std::trunc(_toMBPS() * 1024); }

std::string Updater::__statusText(const std::optional<std::string>& key) {
  const std::string k = key.value_or("update");
  double speed = _toMBPS();
  const char* unit = "MB/s";
  if (speed < 1) {
    speed = _toKBPS();
    unit = "KB/s";
    if (speed < 1) {
      speed = downloadRate;
      unit = "B/s";
    }
  }
  const std::string rate = Std::string(speed) + unit;
  if (k == "download") return STATUS_DOWNLOAD + rate;
  if (k == "install") return STATUS_INSTALL;
  if (k == "update")
    return STATUS_UPDATE + std::to_string(_currentIndex + 1) + "/" + std::to_string(_totalFiles) + "... @ " + rate;
  return "";
}

void Updater::_updateInfo(const std::optional<std::string>& key) {
  _updaterUI->updateProgress(__statusText(key), _completionPercentage);
}

void Updater::_updateAll() { _installGameData(); }

void Updater::_installGameData() {
  _completionPercentage = 0;
  _updateInfo(std::string("download"));
  auto request = std::make_shared<URLRequest>(Std::text(core::Config::manifestData.field("compressedDataPath")));
  auto loader = std::make_shared<URLLoader>();
  loader->dataFormat = URLLoaderDataFormat::BINARY;
  loader->addEventListener(Event::COMPLETE, Listener(&fileLoader_onComplete));
  loader->addEventListener(ProgressEvent::PROGRESS, Listener(&fileLoader_onProgress));
  loader->addEventListener("ioError", Listener(&fileLoader_onError));
  loader->load(request);
}

void Updater::fileLoader_onProgress(const EventPtr& e) {
  auto p = std::dynamic_pointer_cast<ProgressEvent>(e);
  __takeSpeedSample(p->bytesLoaded);
  _completionPercentage = downloadPercent(p->bytesLoaded, p->bytesTotal);
  _updateInfo(std::string("download"));
}

namespace {
void detachArchiveDownload(const openfl::events::EventPtr& e) {
  auto loader = std::dynamic_pointer_cast<URLLoader>(e->target);
  loader->removeEventListener("ioError", Listener(&Updater::fileLoader_onError));
  loader->removeEventListener(ProgressEvent::PROGRESS, Listener(&Updater::fileLoader_onProgress));
  loader->removeEventListener(Event::COMPLETE, Listener(&Updater::fileLoader_onComplete));
}
}  // namespace

void Updater::fileLoader_onError(const EventPtr& e) {
  detachArchiveDownload(e);
  traceFailure(e);
  alertAndExit(INSTALL_DOWNLOAD_FAILED, Patcher::INSTALLATION_ERROR_TITLE);
}

void Updater::fileLoader_onComplete(const EventPtr& e) {
  detachArchiveDownload(e);
  auto loader = std::dynamic_pointer_cast<URLLoader>(e->target);
  _zipLoader = std::make_shared<hxZip::zip::ZipLoader>();
  _zipLoader->addEventListener(Event::COMPLETE, Listener(&zipLoader_onComplete));
  _zipLoader->addEventListener("ioError", Listener(&zipLoader_onError));
  _zipLoader->loadBytes(loader->data.as<ByteArray>());
  _updateInfo(std::string("install"));
}

void Updater::zipLoader_onComplete(const EventPtr& e) {
  _zipLoader->removeEventListener(Event::COMPLETE, Listener(&zipLoader_onComplete));
  _zipLoader->removeEventListener("ioError", Listener(&zipLoader_onError));
  auto zipFile = std::dynamic_pointer_cast<hxZip::events::ZipEvent>(e)->zipFile;
  zipFile->addEventListener(Event::COMPLETE, Listener(&_onUnzipComplete));
  zipFile->addEventListener("ioError", Listener(&archive_onWriteError));
  zipFile->unzipTo(storage("data\\")->get_nativePath(), true);
}

void Updater::zipLoader_onError(const EventPtr&) {
  alertAndExit(Patcher::INSTALLATION_FAILED, Patcher::INSTALLATION_ERROR_TITLE);
}

void Updater::_onUnzipComplete(const EventPtr& e) {
  auto zipFile = std::dynamic_pointer_cast<openfl::events::EventDispatcher>(e->target);
  zipFile->removeEventListener(Event::COMPLETE, Listener(&_onUnzipComplete));
  zipFile->removeEventListener("ioError", Listener(&archive_onWriteError));
  auto archive = std::dynamic_pointer_cast<hxZip::zip::ZipFile>(zipFile);
  auto extracted = archive ? archive->__extractedFiles() : nullptr;
  // The save and the second pass of the decision come once the archive, the
  // largest thing the install holds, has been let go of. The pass takes
  // from memory what it would read back: the copy just saved is the fetched
  // manifest, and the files the archive has just written are there.
  openfl::Lib::setTimeout(
      [extracted] {
        _updateManifest();
        resetRunState();
        _currentManifest = core::Config::manifestData;
        __justInstalled = extracted;
        struct Forget {
          ~Forget() { __justInstalled = nullptr; }
        } forget;
        _checkVersion();
      },
      0);
}

bool Updater::__installedNow(const std::string& dataFile) {
  std::string_view below(dataFile);
  if (!__justInstalled || !below.starts_with("data/")) return false;
  return __justInstalled->contains(below.substr(5));
}

void Updater::_updateManifest() {
  auto file = storage("data\\manifest.dat");
  // The launcher never makes a folder there: one in the copy's place would
  // fail this save on every run, so it goes, with what it holds (a link to
  // one goes itself, its target is left alone).
  if (file->get_isDirectory()) {
    std::error_code failed;
    const std::string path = file->get_nativePath();
    std::filesystem::remove_all(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()), failed);
    if (failed) runtime::trace(Dynamic("could not clear a folder in the local manifest's place: " + failed.message()));
  }
  // The text is printed straight into the zlib stream and the stream
  // straight into the file, a piece at a time: a manifest of 100,000
  // entries is never held a second time, as text or as bytes. Stored
  // blocks: the list is mostly hashes, which hardly shrink at any level (a
  // 10 MB text of 100,000 entries gives 4.6 MB at level 1 in 95 ms of CPU,
  // 4.4 MB at the default level in 250 ms, 10 MB stored in 4 ms, which
  // inflate in 6 ms rather than 46 at the next start), the save holds up
  // the game's start, and a few MB are nothing beside the game's files;
  // any level reads back the same.
  auto stream = std::make_shared<openfl::filesystem::FileStream>();
  stream->open(file, "write");
  ByteArray::Deflater zlib(
      [&stream](const std::uint8_t* data, std::size_t n) {
        stream->__writeOwned(std::vector<std::uint8_t>(data, data + n));
      },
      ByteArray::STORED_LEVEL);
  runtime::Json::stringify(core::Config::manifestData, [&zlib](std::string_view piece) { zlib.write(piece); });
  zlib.finish();
  stream->close();
}

void Updater::launchGame() {
  std::string gamePath = storage("data\\Solvara.exe")->get_nativePath();
  openfl::Lib::setTimeout([gamePath] { _startGame(gamePath); }, START_DELAY_MS);
}

void Updater::_startGame(const std::string& gamePath) {
  auto verdict =
      platform::verifyCodeSignature(gamePath, runtime::build::codesignPublisher(), runtime::build::codesignCaFile());
  if (!verdict.valid) {
    runtime::trace(Dynamic("game signature refused: " + verdict.reason));
    refuseProgramAndExit(gamePath, UPDATE_FAILED, UPDATE_ERROR_TITLE);
    return;
  }
  try {
    platform::startProgram(gamePath, {core::Config::authToken, core::Config::language, core::Config::country,
                                      core::Config::entryTag});
  } catch (const std::exception&) {
    throw runtime::Thrown(COULD_NOT_START);
  }
  openfl::Lib::setTimeout(&_exitLauncher, EXIT_DELAY_MS);
}

void Updater::_exitLauncher() { platform::exitProcess(0); }

void Updater::__register() {
  using runtime::Array;
  using runtime::byName;
  auto pathList = [](const Dynamic& v) {
    auto list = std::make_shared<std::vector<std::string>>();
    if (auto a = v.asArray())
      for (auto& e : *a) list->push_back(Std::string(e));
    return list;
  };
  auto fillList = [](const Dynamic& v, const std::vector<std::string>& paths) {
    if (auto a = v.asArray())
      for (auto& p : paths) a->push_back(Dynamic(p));
  };
  runtime::ClassBuilder<Updater>("update.Updater")
      .staticVar("_currentManifest", &_currentManifest)
      .staticVar("_updaterUI", &_updaterUI)
      .staticVar("_currentIndex", &_currentIndex)
      .staticVar("_completionPercentage", &_completionPercentage)
      .staticVar("_totalFiles", &_totalFiles)
      .staticVar("downloadRate", &downloadRate)
      .staticVar("prevMS", &prevMS)
      .staticVar("prevBytes", &prevBytes)
      .staticVar(
          "avg",
          [] {
            auto a = std::make_shared<runtime::Array>();
            for (double s : avg) a->push_back(Dynamic(s));
            return Dynamic(a);
          },
          [](const Dynamic& v) {
            avg.clear();
            if (auto a = v.asArray())
              for (auto& s : *a) avg.push_back(s.asFloat());
          })
      .staticVar("_zipLoader", &_zipLoader)
      .staticMethod("load", 1, byName(&load))
      .staticMethod("_loadCurrentManifest", 0, byName(&_loadCurrentManifest))
      .staticMethod("_update", 1,
                    [](const Array& a) {
                      _update(runtime::arg(a, 0).asBool());
                      return Dynamic();
                    })
      .staticMethod("_getIndexByHash", 2,
                    [](const Array& a) {
                      return Dynamic(_getIndexByHash(Std::text(runtime::arg(a, 0)), runtime::arg(a, 1).asArray()));
                    })
      .staticMethod("_populateNeededFilePaths", 1,
                    [fillList](const Array& a) {
                      std::vector<std::string> paths;
                      _populateNeededFilePaths(paths);
                      fillList(runtime::arg(a, 0), paths);
                      return Dynamic();
                    })
      .staticMethod("_updateComparison", 0, byName(&_updateComparison))
      .staticMethod("_updateFileWith", 1,
                    [pathList](const Array& a) {
                      _updateFileWith(pathList(runtime::arg(a, 0)));
                      return Dynamic();
                    })
      .staticMethod("_updateInfo", 1,
                    [](const Array& a) {
                      _updateInfo(Std::text(runtime::arg(a, 0)));
                      return Dynamic();
                    })
      .staticMethod("_updateAll", 0, byName(&_updateAll))
      .staticMethod("_installGameData", 0, byName(&_installGameData))
      .staticMethod("fileLoader_onProgress", 1, byName(&fileLoader_onProgress))
      .staticMethod("_toMBPS", 0, [](const Array&) { return Dynamic(_toMBPS()); })
      .staticMethod("_toKBPS", 0, [](const Array&) { return Dynamic::number(_toKBPS()); })
      .staticMethod("fileLoader_onError", 1, byName(&fileLoader_onError))
      .staticMethod("fileLoader_onComplete", 1, byName(&fileLoader_onComplete))
      .staticMethod("zipLoader_onError", 1, byName(&zipLoader_onError))
      .staticMethod("zipLoader_onComplete", 1, byName(&zipLoader_onComplete))
      .staticMethod("_onUnzipComplete", 1, byName(&_onUnzipComplete))
      .staticMethod("_updateManifest", 0, byName(&_updateManifest))
      .staticMethod("_checkVersion", 0, byName(&_checkVersion))
      .staticMethod("_checkFileIntegrity", 0, byName(&_checkFileIntegrity))
      .staticMethod("launchGame", 0, byName(&launchGame))
      .staticMethod("_searchForMissingFiles", 1, [fillList](const Array& a) {
        std::vector<std::string> paths;
        _searchForMissingFiles(paths);
        fillList(runtime::arg(a, 0), paths);
        return Dynamic();
      });
}

void Updater::__boot() {
  _currentManifest = nullptr;
  _updaterUI = nullptr;
  _zipLoader = nullptr;
  resetRunState();
}

}  // namespace update
