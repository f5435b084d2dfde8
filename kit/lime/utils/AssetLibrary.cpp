/*
 * Builds asset libraries from parsed manifests and keeps the process-wide registry of them by
 * name. fromManifest copies the manifest's root path and asset paths into a new library. load
 * reports completion at once, since nothing has to be fetched. registerLibrary and getLibrary
 * share one map that starts empty.
 */
#include "lime/utils/AssetLibrary.h"

#include <map>

#include "runtime/Std.h"

namespace lime::utils {

namespace {
// A function-local static, so the map exists on first use whatever the order in which statics
// start.
std::map<std::string, std::shared_ptr<AssetLibrary>>& libraries() {
  static std::map<std::string, std::shared_ptr<AssetLibrary>> m;
  return m;
}
}  // namespace

std::shared_ptr<AssetLibrary> AssetLibrary::fromManifest(const std::shared_ptr<AssetManifest>& manifest) {
  if (!manifest) return nullptr;
  // Only the default library type is known here.
  if (manifest->libraryType && !manifest->libraryType->empty()) return nullptr;
  auto lib = std::make_shared<AssetLibrary>();
  lib->rootPath = manifest->rootPath;
  for (auto& a : *manifest->assets) {
    auto path = runtime::Std::text(a.field("path"));
    // An asset whose "path" field yields no text is skipped.
    if (path) lib->assetPaths.push_back(*path);
  }
  return lib;
}

void AssetLibrary::load(const std::function<void(int, int)>& onProgress, const std::function<void()>& onComplete) {
  // Every asset of ours is embedded, so there is nothing to fetch.
  int total = static_cast<int>(assetPaths.size());
  // One report, with loaded equal to total: three assets give onProgress(3, 3).
  if (onProgress) onProgress(total, total);
  loaded = true;
  if (onComplete) onComplete();
}

void Assets::registerLibrary(const std::string& name, const std::shared_ptr<AssetLibrary>& library) {
  auto& m = libraries();
  auto it = m.find(name);
  // Re-registering the same library keeps it loaded.
  if (it != m.end() && it->second && it->second != library) it->second->unload();
  // A null library removes the name instead of storing null.
  if (library)
    m[name] = library;
  else if (it != m.end())
    m.erase(it);
}

std::shared_ptr<AssetLibrary> Assets::getLibrary(const std::string& name) {
  auto& m = libraries();
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

}  // namespace lime::utils
