#include "Registration.h"

#include "ApplicationMain.h"
#include "Main.h"
#include "ManifestResources.h"
#include "__ASSET__manifest_default_json.h"
#include "core/Config.h"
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
  update::Patcher::__boot();
  update::Updater::__boot();
}

}  // namespace program
