#include "Registration.h"

#include "ApplicationMain.h"
#include "Main.h"
#include "ManifestResources.h"
#include "__ASSET__manifest_default_json.h"
#include "core/Config.h"
#include "hxZip/events/ZipEvent.h"
#include "hxZip/events/ZipProgressEvent.h"
#include "hxZip/zip/ZipFile.h"
#include "hxZip/zip/ZipLoader.h"
#include "hxZip/zip/ZipObject.h"
#include "core/Dravok.h"
#include "core/IManifest.h"
#include "kit/KitRegistration.h"
#include "runtime/Registration.h"
#include "ui/UpdaterUI.h"
#include "update/Patcher.h"
#include "update/Updater.h"
#include "update/Version.h"

namespace program {

void registerAllClasses() {
  runtime::registerRuntimeClasses();
  kit::registerKitClasses();
  core::Config::__register();
  ManifestResources::__register();
  __ASSET__manifest_default_json::__register();
  update::Version::__register();
  hxZip::zip::ZipObject::__register();
  hxZip::events::ZipEvent::__register();
  hxZip::events::ZipProgressEvent::__register();
  hxZip::zip::ZipFile::__register();
  hxZip::zip::ZipLoader::__register();
  core::IManifest::__register();
  core::IPatchFile::__register();
  ApplicationMain::__register();
  Main::__register();
  DocumentClass::__register();
  core::Dravok::__register();
  update::Patcher::__register();
  update::Updater::__register();
  ui::UpdaterUI::__register();
}

void runStaticInitialisers() {
  core::Config::__boot();
  __ASSET__manifest_default_json::__boot();
  hxZip::events::ZipEvent::__boot();
  hxZip::events::ZipProgressEvent::__boot();
  update::Patcher::__boot();
  update::Updater::__boot();
}

}  // namespace program
