#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/Dynamic.h"

namespace lime::utils {

// The description of an asset library: its name, root path and asset list.
class AssetManifest : public runtime::Object {
public:
  std::optional<std::string> name;
  std::optional<std::string> rootPath;
  std::optional<std::string> libraryType;
  runtime::ArrayPtr assets = std::make_shared<runtime::Array>();
  runtime::ArrayPtr libraryArgs = std::make_shared<runtime::Array>();
  int version = 2;

  // Reads a manifest text; asset paths are relative to `rootPath`. Throws a
  // text exception for a text that is not a manifest.
  static std::shared_ptr<AssetManifest> parse(const std::string& text, const std::optional<std::string>& rootPath);
};

}  // namespace lime::utils
