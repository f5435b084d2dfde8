#pragma once
// The update manifest, as a declared record. The update engine reads the
// parsed document by key; this only declares it.

namespace core {

class IManifest {
public:
  static void __register();
};

}  // namespace core
