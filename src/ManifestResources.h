#pragma once
// Sets up the kit's default asset library, the one library the preloader
// loads before the application starts.

#include <optional>
#include <string>

#include "runtime/Dynamic.h"

class ManifestResources {
public:
  // Lists of lime.utils.AssetLibrary and of names; null until init runs.
  static runtime::ArrayPtr preloadLibraries;
  static runtime::ArrayPtr preloadLibraryNames;
  static std::optional<std::string> rootPath;

  static void init(const runtime::Dynamic& config);

  // The default asset manifest, exactly as the embedded resource holds it.
  inline static const char* const DEFAULT_MANIFEST =
      "{\"name\":null,\"assets\":\"ah\",\"rootPath\":null,\"version\":2,\"libraryArgs\":[],\"libraryType\":null}";

  static void __register();
};
