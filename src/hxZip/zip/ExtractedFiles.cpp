#include "hxZip/zip/ExtractedFiles.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "hxZip/zip/ZipEntries.h"
#include "platform/WindowsPath.h"

namespace hxZip::zip {

bool ExtractedFiles::plain(std::string_view path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = std::min(path.find('/', start), path.size());
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (segment.front() == ' ') return false;
    for (unsigned char c : segment)
      if (c < 0x20 || c > 0x7e || std::string_view("\\:*?\"<>|~").find(static_cast<char>(c)) != std::string_view::npos)
        return false;
    if (platform::windowsRewritesName(segment)) return false;
    start = end + 1;
  }
  return true;
}

ExtractedFiles::ExtractedFiles(const ZipEntries& entries, std::size_t from, const std::vector<Outcome>& outcome) {
  // From the last entry back, letter case folded: the paths of the entries
  // after each one (written, removed or made a folder), which of them are
  // files, and every folder on their way.
  std::size_t total = 0;
  for (std::size_t k = 0; k < outcome.size(); ++k) total += entries.path(from + k).size();
  std::string foldedPaths;  // in one block that never moves: the sets view it
  foldedPaths.reserve(total);
  // Each later path: whether a later file has it too (not only a folder).
  std::unordered_map<std::string_view, bool> later;
  std::unordered_set<std::string_view> laterFolders;
  later.reserve(outcome.size());
  for (std::size_t k = outcome.size(); k-- > 0;) {
    if (outcome[k] == Outcome::Skipped || outcome[k] == Outcome::NotReached) continue;
    std::string_view path = entries.path(from + k);
    if (path.ends_with('/')) path.remove_suffix(1);
    // Nothing before an entry that may land elsewhere than it says counts.
    if (!plain(path)) break;
    std::size_t keyAt = foldedPaths.size();
    for (char c : path) foldedPaths += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    std::string_view key = std::string_view(foldedPaths).substr(keyAt, path.size());
    if (outcome[k] == Outcome::Written) {
      // Undone by a later entry of its path, one that needs a folder where
      // it is, or a later file where one of its folders is.
      bool undone = later.count(key) || laterFolders.count(key);
      for (std::size_t slash = key.find('/'); !undone && slash != std::string_view::npos;
           slash = key.find('/', slash + 1)) {
        auto it = later.find(key.substr(0, slash));
        undone = it != later.end() && it->second;
      }
      if (!undone) {
        paths_.emplace_back(names_.size(), path.size());
        names_ += path;
      }
    }
    later[key] |= outcome[k] != Outcome::Folder;
    for (std::size_t slash = key.find('/'); slash != std::string_view::npos; slash = key.find('/', slash + 1))
      laterFolders.insert(key.substr(0, slash));
  }
  std::sort(paths_.begin(), paths_.end(), [&](const auto& a, const auto& b) { return at(a) < at(b); });
  names_.shrink_to_fit();
  paths_.shrink_to_fit();
}

bool ExtractedFiles::contains(std::string_view path) const {
  auto it = std::lower_bound(paths_.begin(), paths_.end(), path,
                             [&](const auto& p, std::string_view want) { return at(p) < want; });
  return it != paths_.end() && at(*it) == path;
}

}  // namespace hxZip::zip
