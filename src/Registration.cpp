#include "Registration.h"

#include "ManifestResources.h"
#include "__ASSET__manifest_default_json.h"
#include "core/Config.h"
#include "kit/KitRegistration.h"
#include "runtime/Registration.h"
#include "update/Version.h"

namespace program {

void registerAllClasses() {
  runtime::registerRuntimeClasses();
  kit::registerKitClasses();
  core::Config::__register();
  ManifestResources::__register();
  __ASSET__manifest_default_json::__register();
  update::Version::__register();
}

void runStaticInitialisers() {
  core::Config::__boot();
  __ASSET__manifest_default_json::__boot();
}

}  // namespace program
