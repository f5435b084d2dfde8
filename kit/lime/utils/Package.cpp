// Registers the classes of the package lime.utils.
#include "KitRegistration.h"
#include "lime/utils/AssetLibrary.h"
#include "lime/utils/AssetManifest.h"
#include "runtime/Reflect.h"

namespace lime::utils {

void __registerPackage() {
  runtime::ClassBuilder<AssetManifest>("lime.utils.AssetManifest")
      .var("name", &AssetManifest::name)
      .var("rootPath", &AssetManifest::rootPath)
      .var("version", &AssetManifest::version);
  runtime::ClassBuilder<AssetLibrary>("lime.utils.AssetLibrary")
      .constructor([](const runtime::Array&) { return runtime::Dynamic(std::make_shared<AssetLibrary>()); });
}

}  // namespace lime::utils
