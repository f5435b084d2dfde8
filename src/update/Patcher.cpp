/*
 * Runs the launcher's self-update check through static members only. `load` fetches the update
 * manifest as text under a size cap and a deadline, parses it, requires a JSON object and stores
 * it in `core::Config::manifestData`. When the manifest's patcherVersion is greater than this
 * launcher's, a small borderless window shows progress while the file at patcherURL is fetched as
 * bytes, unzipped into the storage folder's "patch" directory, signature-checked and started; the
 * launcher exits a second later. Otherwise the game side starts through `core::Dravok::start`.
 * Each failure shows a message box and ends the process with code 0.
 */
#include "update/Patcher.h"

#include "core/Config.h"
#include "core/Dravok.h"
#include "hxZip/events/ZipEvent.h"
#include "hxZip/zip/ZipFile.h"
#include "hxZip/zip/ZipLoader.h"
#include "lime/ui/Window.h"
#include "openfl/Lib.h"
#include "openfl/display/Application.h"
#include "openfl/display/Sprite.h"
#include "openfl/events/ErrorEvent.h"
#include "openfl/events/ProgressEvent.h"
#include "openfl/filesystem/File.h"
#include "openfl/filesystem/FileStream.h"
#include "openfl/net/URLLoader.h"
#include "openfl/net/URLRequest.h"
#include "platform/ChildProcess.h"
#include "platform/CodeSignature.h"
#include "platform/Process.h"
#include "runtime/BuildSettings.h"
#include "runtime/Json.h"
#include "runtime/Reflect.h"
#include "runtime/Std.h"
#include "runtime/Thrown.h"
#include "runtime/Trace.h"
#include "ui/PatcherUI.h"
#include "update/Updater.h"
#include "update/Version.h"

namespace update {

using openfl::events::Event;
using openfl::events::Listener;
using openfl::filesystem::File;
using openfl::net::URLLoader;
using openfl::net::URLLoaderDataFormat;
using openfl::net::URLRequest;

// Kept in statics so the window, its UI and the zip loader outlive the calls that made them;
// `__boot` clears all three.
std::shared_ptr<openfl::display::Window> Patcher::_patcherWindow;
std::shared_ptr<ui::PatcherUI> Patcher::_patcherUI;
std::shared_ptr<hxZip::zip::ZipLoader> Patcher::_zipLoader;

namespace {
void alert(const char* message, const char* title) {
  auto app = openfl::Lib::application;
  // With no application or no window, no box appears, and alertAndExit still exits.
  if (app && app->window) app->window->alert(std::string(message), std::string(title));
}
}  // namespace

void alertAndExit(const char* message, const char* title) {
  alert(message, title);
  platform::exitProcess(0);
}

void refuseProgramAndExit(const std::string& program, const char* message, const char* title) {
  alert(message, title);
  // A file that cannot be removed is only traced; the exit follows in either case.
  if (!File(program).__deleteFile()) runtime::trace(runtime::Dynamic("could not remove the refused " + program));
  platform::exitProcess(0);
}

void traceFailure(const openfl::events::EventPtr& e) {
  // Other event types leave no trace.
  if (auto err = std::dynamic_pointer_cast<openfl::events::IOErrorEvent>(e)) runtime::trace(err->text);
}

void archive_onWriteError(const openfl::events::EventPtr& e) {
  traceFailure(e);
  alertAndExit(Patcher::INSTALLATION_FAILED, Patcher::INSTALLATION_ERROR_TITLE);
}

void Patcher::load() { _loadManifestData(); }

void Patcher::_loadManifestData() {
  auto request = std::make_shared<URLRequest>(core::Config::manifestURL);
  auto loader = std::make_shared<URLLoader>();
  loader->dataFormat = URLLoaderDataFormat::TEXT;
  // The header's cap of 64 MiB and deadline of 300 seconds.
  loader->maxBytes = MANIFEST_MAX_BYTES;
  loader->deadlineSeconds = MANIFEST_DEADLINE_S;
  loader->addEventListener(Event::COMPLETE, Listener(&manifestLoader_onComplete));
  // A failed request is reported, so the launcher never waits forever.
  loader->addEventListener("ioError", Listener(&manifestLoader_onError));
  loader->load(request);
}

void Patcher::manifestLoader_onComplete(const EventPtr& e) {
  auto loader = std::dynamic_pointer_cast<URLLoader>(e->target);
  // Both listeners are removed before parsing, so neither runs again for this loader, even when
  // the parse below throws.
  loader->removeEventListener(Event::COMPLETE, Listener(&manifestLoader_onComplete));
  loader->removeEventListener("ioError", Listener(&manifestLoader_onError));
  // Read where it lies, then let go: a manifest of many entries is not held
  // twice, nor kept as text beside its document for the rest of the run.
  runtime::Dynamic doc =
      loader->data.isString() ? runtime::Json::parse(loader->data.asString())
                              : runtime::Json::parse(runtime::Std::text(loader->data).value_or("null"));
  loader->data = nullptr;
  // Every later step reads the document by key: anything but an object is
  // refused here rather than read as a pile of nulls.
  if (!doc.isObject()) throw runtime::Thrown(NOT_AN_OBJECT);
  // Stored before the version check, because that check and every later step read this document.
  core::Config::manifestData = doc;
  _validatePatcherVersion();
}

void Patcher::manifestLoader_onError(const EventPtr& e) {
  traceFailure(e);
  // The box says only that the server could not be reached; the trace says why.
  if (auto loader = std::dynamic_pointer_cast<URLLoader>(e->target))
    runtime::trace(runtime::Dynamic("the update manifest could not be fetched: " + loader->failure));
  alertAndExit(CONNECTION_ERROR, CONNECTION_ERROR_TITLE);
}

void Patcher::_validatePatcherVersion() {
  auto fetched = runtime::Std::text(core::Config::manifestData.field("patcherVersion"));
  // Only a strictly greater version starts the self-update; an equal or older manifest version
  // goes on to the game.
  if (Version::gt(fetched, core::Config::patcherVersion)) {
    // The UI must exist before the download starts, because the progress handler writes to
    // `_patcherUI`.
    _createUI();
    _downloadLatest();
    runtime::trace(runtime::Dynamic("version was bigger"));
    return;
  }
  // The main stage's root is the root movie clip.
  core::Dravok::start(openfl::Lib::current);
}

// The same two steps as the newer-version branch, without its trace.
void Patcher::_updatePatcher() {
  _createUI();
  _downloadLatest();
}

void Patcher::_createUI() {
  // A 400 by 64 borderless window that cannot be resized, separate from the main stage.
  auto attributes = runtime::makeObject({{"borderless", true}, {"resizable", false}, {"height", 64}, {"width", 400}});
  _patcherWindow = openfl::Lib::application->createWindow(runtime::Dynamic(attributes));
  auto stage = _patcherWindow->get_stage();
  stage->set_color(0x353535);
  // The progress UI is built on the new window's own stage.
  _patcherUI = ui::PatcherUI::__new(stage);
}

void Patcher::_downloadLatest() {
  runtime::Dynamic url = core::Config::manifestData.field("patcherURL");
  runtime::trace(url);
  auto request = std::make_shared<URLRequest>(runtime::Std::text(url));
  auto loader = std::make_shared<URLLoader>();
  // Binary, so the completed data is the ByteArray that _savePatcher unzips.
  loader->dataFormat = URLLoaderDataFormat::BINARY;
  loader->addEventListener("ioError", Listener(&downloadLoader_onError));
  loader->addEventListener(Event::COMPLETE, Listener(&downloadLoader_onComplete));
  loader->addEventListener("progress", Listener(&downloadLoader_onProgress));
  loader->load(request);
}

void Patcher::downloadLoader_onProgress(const EventPtr& e) {
  auto p = std::dynamic_pointer_cast<openfl::events::ProgressEvent>(e);
  // The same guard as the game archive's: a server that sends no length
  // would otherwise show the bar full (an infinite share) from the start.
  _patcherUI->setProgress(runtime::percentOf(p->bytesLoaded, p->bytesTotal));
}

void Patcher::downloadLoader_onError(const EventPtr& e) {
  traceFailure(e);
  alertAndExit(CONNECTION_ERROR, CONNECTION_ERROR_TITLE);
}

void Patcher::downloadLoader_onComplete(const EventPtr& e) {
  auto loader = std::dynamic_pointer_cast<URLLoader>(e->target);
  // The three listeners are removed before the save, so they never run again for this loader.
  loader->removeEventListener("ioError", Listener(&downloadLoader_onError));
  loader->removeEventListener(Event::COMPLETE, Listener(&downloadLoader_onComplete));
  loader->removeEventListener("progress", Listener(&downloadLoader_onProgress));
  _savePatcher(loader->data.as<openfl::utils::ByteArray>());
}

void Patcher::_savePatcher(const openfl::utils::ByteArrayPtr& bytes) {
  // Kept in a static so the loader lives until its completion event; its handlers read it from
  // there.
  _zipLoader = std::make_shared<hxZip::zip::ZipLoader>();
  _zipLoader->addEventListener(Event::COMPLETE, Listener(&zipLoader_onComplete));
  _zipLoader->addEventListener("ioError", Listener(&zipLoader_onError));
  _zipLoader->loadBytes(bytes);
}

void Patcher::zipLoader_onComplete(const EventPtr& e) {
  _zipLoader->removeEventListener(Event::COMPLETE, Listener(&zipLoader_onComplete));
  _zipLoader->removeEventListener("ioError", Listener(&zipLoader_onError));
  // The parsed archive arrives on the ZipEvent; write errors during extraction go to
  // archive_onWriteError, which alerts and exits.
  auto zipFile = std::dynamic_pointer_cast<hxZip::events::ZipEvent>(e)->zipFile;
  zipFile->addEventListener(Event::COMPLETE, Listener(&_onUnzipComplete));
  zipFile->addEventListener("ioError", Listener(&archive_onWriteError));
  // Extracted into the storage folder's "patch" directory, where _onUnzipComplete looks for
  // patcher.exe.
  zipFile->unzipTo(File::applicationStorageDirectory()->resolvePath("patch\\")->get_nativePath(), true);
}

// The event is ignored: any archive that fails to load gets only the generic installation box.
void Patcher::zipLoader_onError(const EventPtr&) { alertAndExit(INSTALLATION_FAILED, INSTALLATION_ERROR_TITLE); }

void Patcher::_onUnzipComplete(const EventPtr&) {
  // The path file is written before the signature check, so it is in place even when the patcher
  // is refused and deleted.
  _writePathFile();
  std::string patcher = File::applicationStorageDirectory()->resolvePath("patch\\patcher.exe")->get_nativePath();
  // Checked against the publisher and CA file set in the build; a refusal deletes patcher.exe and
  // exits.
  auto verdict =
      platform::verifyCodeSignature(patcher, runtime::build::codesignPublisher(), runtime::build::codesignCaFile());
  if (!verdict.valid) {
    runtime::trace(runtime::Dynamic("patcher signature refused: " + verdict.reason));
    refuseProgramAndExit(patcher, INSTALLATION_FAILED, INSTALLATION_ERROR_TITLE);
    return;
  }
  try {
    // Any std::exception from the start becomes a Thrown carrying Updater's start message, and the
    // exit timer is then never set.
    platform::startThroughInterpreter(patcher);
  } catch (const std::exception&) {
    throw runtime::Thrown(Updater::COULD_NOT_START);
  }
  // The launcher quits one second after the patcher starts.
  openfl::Lib::setTimeout(&Updater::_exitLauncher, 1000);
}

void Patcher::_writePathFile() {
  // Records the application directory's system path as UTF-8 text in patch\installation.txt,
  // beside the extracted patcher.
  auto file = File::applicationStorageDirectory()->resolvePath("patch\\installation.txt");
  auto stream = std::make_shared<openfl::filesystem::FileStream>();
  stream->open(file, "write");
  stream->writeUTFBytes(File::applicationDirectory()->__systemPath());
  stream->close();
}

void Patcher::__register() {
  using runtime::Array;
  using runtime::Dynamic;
  using runtime::byName;
  // Each name maps to the static member of the same name; byName wraps each function for
  // reflective calls.
  runtime::ClassBuilder<Patcher>("update.Patcher")
      .staticVar("_patcherWindow", &_patcherWindow)
      .staticVar("_patcherUI", &_patcherUI)
      .staticVar("_zipLoader", &_zipLoader)
      .staticMethod("load", 0, byName(&load))
      .staticMethod("_loadManifestData", 0, byName(&_loadManifestData))
      .staticMethod("manifestLoader_onComplete", 1, byName(&manifestLoader_onComplete))
      .staticMethod("_validatePatcherVersion", 0, byName(&_validatePatcherVersion))
      .staticMethod("_updatePatcher", 0, byName(&_updatePatcher))
      .staticMethod("_downloadLatest", 0, byName(&_downloadLatest))
      .staticMethod("downloadLoader_onError", 1, byName(&downloadLoader_onError))
      .staticMethod("downloadLoader_onComplete", 1, byName(&downloadLoader_onComplete))
      .staticMethod("_savePatcher", 1, byName(&_savePatcher))
      .staticMethod("zipLoader_onError", 1, byName(&zipLoader_onError))
      .staticMethod("zipLoader_onComplete", 1, byName(&zipLoader_onComplete))
      .staticMethod("_onUnzipComplete", 1, byName(&_onUnzipComplete))
      .staticMethod("_writePathFile", 0, byName(&_writePathFile))
      .staticMethod("downloadLoader_onProgress", 1, byName(&downloadLoader_onProgress))
      .staticMethod("_createUI", 0, byName(&_createUI))
      .staticMethod("manifestLoader_onError", 1, byName(&manifestLoader_onError));
}

void Patcher::__boot() {
  // Reset so a new boot starts with no patcher window, UI or zip loader.
  _patcherWindow = nullptr;
  _patcherUI = nullptr;
  _zipLoader = nullptr;
}

}  // namespace update
