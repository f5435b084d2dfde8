/*
 * Resolves asset paths against a root folder and loads them as bitmap data, keeping loaded images
 * in a process-wide cache keyed by asset path. The root is the executable's folder unless an
 * override is set. Changing the root clears the cache, so no image loaded from the old root is
 * handed out.
 */
#include "openfl/utils/Assets.h"

#include <filesystem>

#include "lime/graphics/Image.h"
#include "native/ExecutablePath.h"
#include "runtime/Thrown.h"

namespace openfl::utils {

namespace {
std::optional<std::string>& rootOverride() {
  static std::optional<std::string> r;
  return r;
}
std::map<std::string, openfl::display::BitmapDataPtr>& cache() {
  static std::map<std::string, openfl::display::BitmapDataPtr> c;
  return c;
}
std::string missingText(const std::string& id) { return "There is no BitmapData asset with an ID of \"" + id + "\""; }
}  // namespace

std::string Assets::path(const std::string& id) {
  std::string root = rootOverride() ? *rootOverride() : kit::native::executableDirectory();
  // A root without a trailing slash gets one, so "/opt/game" and "img/a.png" give
  // "/opt/game/img/a.png"; an empty root leaves the id relative.
  if (!root.empty() && root.back() != '/') root += '/';
  return root + id;
}

void Assets::__setRootDirectory(const std::optional<std::string>& dir) {
  rootOverride() = dir;
  cache().clear();
}

void Assets::__clearCache() { cache().clear(); }

bool Assets::exists(const std::string& id) {
  std::error_code ec;
  return !id.empty() && std::filesystem::is_regular_file(path(id), ec);
}

openfl::display::BitmapDataPtr Assets::getBitmapData(const std::string& id, bool useCache) {
  if (useCache)
    if (auto it = cache().find(id); it != cache().end()) return it->second;
  // A missing file and a null result from loading both end in the same thrown text.
  auto image = exists(id) ? lime::graphics::Image::fromFile(path(id)) : nullptr;
  if (!image) throw runtime::Thrown(missingText(id));
  auto data = openfl::display::BitmapData::__new(0, 0, true, 0u);
  data->__fromImage(std::move(image));
  if (useCache) cache()[id] = data;
  return data;
}

}  // namespace openfl::utils
