#pragma once
// The asset store: images by asset path ("img/..."), read from the folders
// installed beside the executable.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "openfl/display/BitmapData.h"

namespace openfl::utils {

class Assets {
public:
  // The image at an asset path, cached by path when useCache is on. Throws
  // a text naming the path when the store holds no image there.
  static openfl::display::BitmapDataPtr getBitmapData(const std::string& id, bool useCache = true);
  static bool exists(const std::string& id);

  // Where asset paths are resolved; by default the executable's folder.
  static void __setRootDirectory(const std::optional<std::string>& dir);
  static void __clearCache();

private:
  static std::string path(const std::string& id);
};

}  // namespace openfl::utils
