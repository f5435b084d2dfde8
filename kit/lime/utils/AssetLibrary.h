#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lime/utils/AssetManifest.h"

namespace lime::utils {

// A set of assets that a preloader loads before the application starts.
class AssetLibrary : public runtime::Object {
public:
  // A library for the manifest, or null when the manifest describes none
  // that this kit can build.
  static std::shared_ptr<AssetLibrary> fromManifest(const std::shared_ptr<AssetManifest>& manifest);

  std::optional<std::string> rootPath;
  std::vector<std::string> assetPaths;  // relative to rootPath
  bool loaded = false;

  // Loads the assets; `onProgress(loaded, total)` as they arrive, then
  // `onComplete`. A library with nothing to load completes within the call.
  void load(const std::function<void(int, int)>& onProgress, const std::function<void()>& onComplete);
  void unload() { loaded = false; }
};

// The kit's registry of asset libraries by name.
class Assets {
public:
  // Registers `library` under `name`, unloading a different one of that name.
  static void registerLibrary(const std::string& name, const std::shared_ptr<AssetLibrary>& library);
  static std::shared_ptr<AssetLibrary> getLibrary(const std::string& name);
};

}  // namespace lime::utils
