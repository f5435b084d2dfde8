/*
 * Finds, replaces and splits by scanning left to right for matches that never overlap, and cuts
 * paths at the last separator of either kind.
 */
#include "runtime/StringTools.h"

namespace runtime {

std::string StringTools::replace(std::string_view s, std::string_view sub, std::string_view by) {
  // An empty pattern would match everywhere without moving on, so the text comes back as it is.
  if (sub.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s.find(sub, pos);
    if (hit == s.npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(by);
    // Going on after the match keeps hits apart: "aa" in "aaa" is replaced once.
    pos = hit + sub.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::vector<std::string> StringTools::split(std::string_view s, std::string_view delimiter) {
  std::vector<std::string> parts;
  if (delimiter.empty()) {
    // An empty delimiter gives one piece per byte, and none for an empty text.
    for (char c : s) parts.emplace_back(1, c);
    return parts;
  }
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s.find(delimiter, pos);
    if (hit == s.npos) break;
    parts.emplace_back(s.substr(pos, hit - pos));
    pos = hit + delimiter.size();
  }
  parts.emplace_back(s.substr(pos));
  return parts;
}

std::string Path::withoutDirectory(std::string_view path) {
  std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == path.npos ? path : path.substr(cut + 1));
}

std::string Path::extension(std::string_view path) {
  std::string file = withoutDirectory(path);
  std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

}  // namespace runtime
