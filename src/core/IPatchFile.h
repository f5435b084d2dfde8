#pragma once
// One file entry of the update manifest, as a declared record. The update
// engine reads the parsed entry by key; this only declares it.

namespace core {

class IPatchFile {
public:
  static void __register();
};

}  // namespace core
