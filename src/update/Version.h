#pragma once
// Three-part version texts, compared by one number each:
// major + minor / 1000 + patch / 100000.

#include <optional>
#include <string>

namespace update {

class Version {
public:
  // Throws "Unable to parse malformed version." unless the text has exactly
  // three dot-separated parts. A part that does not parse counts as 0.
  static double value(const std::optional<std::string>& version);
  static bool gt(const std::optional<std::string>& a, const std::optional<std::string>& b);
  static bool lt(const std::optional<std::string>& a, const std::optional<std::string>& b);

  static void __register();

  inline static const char* const MALFORMED = "Unable to parse malformed version.";
};

}  // namespace update
