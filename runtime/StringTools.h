#pragma once
// String search, split and replace, as the language's string tools do them.

#include <string>
#include <string_view>
#include <vector>

namespace runtime {

class StringTools {
public:
  // Every occurrence of `sub` replaced by `by`.
  static std::string replace(std::string_view s, std::string_view sub, std::string_view by);
  // Split at every delimiter; empty pieces are kept ("a..b" gives three).
  static std::vector<std::string> split(std::string_view s, std::string_view delimiter);
  static bool contains(std::string_view s, std::string_view sub) { return s.find(sub) != s.npos; }
  static bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
  static bool endsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
  }
};

// Path functions of the standard library (either separator).
class Path {
public:
  // The part after the last "/" or "\" (all of it when there is none).
  static std::string withoutDirectory(std::string_view path);
  // The text after the last "." of the file part, "" when there is none.
  static std::string extension(std::string_view path);
};

}  // namespace runtime
