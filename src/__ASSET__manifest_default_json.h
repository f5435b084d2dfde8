#pragma once
// The byte buffer of the embedded default asset manifest.

#include <optional>
#include <string>

#include "runtime/Bytes.h"

class __ASSET__manifest_default_json : public runtime::Bytes {
public:
  static std::optional<std::string> resourceName;

  // Both arguments are ignored: the buffer always holds the resource.
  explicit __ASSET__manifest_default_json(int length = 0, const runtime::BytesPtr& bytes = nullptr);

  static void __register();
  static void __boot();
};
