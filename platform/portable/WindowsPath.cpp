#include "platform/WindowsPath.h"

#include <vector>

namespace platform {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A drive ("C:") or a share ("\\server\share") that a path begins with, and
// where the rest of the path starts; an empty root for a path with neither.
struct Root {
  std::string prefix;  // "C:" or "UNC\server\share"
  std::size_t rest = 0;
};

Root rootOf(std::string_view path) {
  if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':') return {std::string(path.substr(0, 2)), 2};
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    // "\\server\share": two names after the pair.
    std::size_t at = 2;
    std::string prefix = "UNC";
    for (int part = 0; part < 2; ++part) {
      while (at < path.size() && isSeparator(path[at])) ++at;
      std::size_t end = at;
      while (end < path.size() && !isSeparator(path[end])) ++end;
      prefix += '\\';
      prefix.append(path.substr(at, end - at));
      at = end;
    }
    return {prefix, at};
  }
  return {};
}

}  // namespace

std::string windowsLongPath(std::string_view path, std::string_view currentFolder) {
  if (path.empty()) return std::string();
  // Already in the form the calls take as it stands.
  if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && (path[2] == '?' || path[2] == '.') &&
      isSeparator(path[3])) {
    std::string out(path);
    for (char& c : out)
      if (c == '/') c = '\\';
    return out;
  }
  Root root = rootOf(path);
  Root current = rootOf(currentFolder);
  std::string joined;
  if (!root.prefix.empty() && root.rest < path.size() && isSeparator(path[root.rest])) {
    joined = std::string(path);  // "C:\x", "\\server\share\x"
  } else if (!root.prefix.empty() && root.prefix.size() == 2 && root.rest == path.size()) {
    joined = std::string(path) + "\\";  // "C:" alone: its root
  } else if (!root.prefix.empty() && root.prefix.size() == 2) {
    // "C:x" is relative to that drive's current folder; only the process's
    // own is known.
    bool same = current.prefix.size() == 2 && (current.prefix[0] | 0x20) == (root.prefix[0] | 0x20);
    joined = same ? std::string(currentFolder) + "\\" + std::string(path.substr(2))
                  : root.prefix + "\\" + std::string(path.substr(2));
  } else if (!root.prefix.empty()) {
    joined = std::string(path);  // "\\server\share" alone
  } else if (isSeparator(path[0])) {
    // "\x": from the root of the current folder's drive or share.
    joined = std::string(currentFolder.substr(0, current.rest)) + std::string(path);
  } else {
    joined = std::string(currentFolder) + "\\" + std::string(path);
  }
  Root top = rootOf(joined);
  if (top.prefix.empty()) {
    // No drive or share to stand on (no current folder known): as it is.
    for (char& c : joined)
      if (c == '/') c = '\\';
    return joined;
  }
  std::vector<std::string_view> kept;
  std::string_view rest = std::string_view(joined).substr(top.rest);
  std::size_t from = 0;
  while (from <= rest.size()) {
    std::size_t end = from;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    std::string_view name = rest.substr(from, end - from);
    from = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(name);
  }
  std::string out = "\\\\?\\" + top.prefix;
  for (auto name : kept) (out += '\\') += name;
  // A folder's trailing separator stays; a root keeps its own.
  if (kept.empty() || isSeparator(joined.back())) out += '\\';
  return out;
}

bool windowsRewritesName(std::string_view segment) {
  if (segment.empty()) return false;
  if (segment.back() == '.' || segment.back() == ' ') return true;
  std::string_view stem = segment.substr(0, segment.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string name;
  for (char c : stem) name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (name == "con" || name == "prn" || name == "aux" || name == "nul" || name == "conin$" || name == "conout$")
    return true;
  if (name.size() < 4 || (name.compare(0, 3, "com") != 0 && name.compare(0, 3, "lpt") != 0)) return false;
  std::string_view digit = std::string_view(name).substr(3);
  // A digit, or a superscript one, two or three (U+00B9, U+00B2, U+00B3).
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xc2\xb9" || digit == "\xc2\xb2" ||
         digit == "\xc2\xb3";
}

}  // namespace platform
