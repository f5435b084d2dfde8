#pragma once
// The update manifest and one of its file entries, as declared records. The
// update engine reads the parsed document by key; these only declare it.

namespace core {

class IManifest {
public:
  static void __register();
};

class IPatchFile {
public:
  static void __register();
};

}  // namespace core
