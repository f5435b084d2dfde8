/*
 * Builds the default asset library from the embedded manifest text and records it for the
 * preloader. init resets both preload lists and the root path on every call, and takes the root
 * path from the config when one is given. It then leaves either the library in one list or its
 * name in the other.
 */
#include "ManifestResources.h"

#include "lime/utils/AssetLibrary.h"
#include "lime/utils/AssetManifest.h"
#include "runtime/Reflect.h"

runtime::ArrayPtr ManifestResources::preloadLibraries;
runtime::ArrayPtr ManifestResources::preloadLibraryNames;
std::optional<std::string> ManifestResources::rootPath;

void ManifestResources::init(const runtime::Dynamic& config) {
  preloadLibraries = std::make_shared<runtime::Array>();
  preloadLibraryNames = std::make_shared<runtime::Array>();
  rootPath = std::nullopt;
  if (!config.isNull() && runtime::Reflect::hasField(config, "rootPath"))
    rootPath = runtime::Std::text(runtime::Reflect::field(config, "rootPath"));
  // A null config, or one without rootPath, falls back to "./".
  if (!rootPath) rootPath = "./";

  auto manifest = lime::utils::AssetManifest::parse(DEFAULT_MANIFEST, rootPath);
  auto library = lime::utils::AssetLibrary::fromManifest(manifest);
  lime::utils::Assets::registerLibrary("default", library);
  // Read back from the registry; only when that yields nothing does the name "default" go to the
  // names list instead.
  library = lime::utils::Assets::getLibrary("default");
  if (library)
    preloadLibraries->push_back(runtime::Dynamic(library));
  else
    preloadLibraryNames->push_back(runtime::Dynamic("default"));
}

void ManifestResources::__register() {
  using runtime::Dynamic;
  auto asArray = [](const Dynamic& v) { return v.asArray(); };
  runtime::ClassBuilder<ManifestResources>("ManifestResources")
      .staticVar("preloadLibraries", [] { return Dynamic(preloadLibraries); },
                 [asArray](const Dynamic& v) { preloadLibraries = asArray(v); })
      .staticVar("preloadLibraryNames", [] { return Dynamic(preloadLibraryNames); },
                 [asArray](const Dynamic& v) { preloadLibraryNames = asArray(v); })
      .staticVar("rootPath", &rootPath)
      .staticMethod("init", 1, [](const runtime::Array& a) {
        init(runtime::arg(a, 0));
        return Dynamic();
      });
}
