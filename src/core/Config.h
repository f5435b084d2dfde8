#pragma once
// The launcher's one settings record: two build-time constants, the fetched
// update manifest, and the four values of the run from the command line.

#include <optional>
#include <string>

#include "runtime/Dynamic.h"

namespace core {

class Config {
public:
  static std::string patcherVersion;  // the launcher's own version
  static std::string manifestURL;     // where the update manifest is fetched
  static runtime::Dynamic manifestData;  // the parsed manifest, null until fetched
  static std::optional<std::string> authToken;
  static std::optional<std::string> language;
  static std::optional<std::string> country;
  static std::optional<std::string> entryTag;

  static void __register();
  // The static initialiser: the constants and null for the rest.
  static void __boot();
};

}  // namespace core
