#pragma once
// The files that an asynchronous extraction has left in its target folder
// for certain, by their path below it ("/" between folders), so that a caller
// can know them without asking the disk: each was written, and no later entry
// of the archive can have undone it. Later entries that could are one of the
// same path in other letters (some file systems take it for the same), one
// that needs a folder where the file is or a file where one of its folders
// is, and a damaged one (its older file is removed). Paths that a file system
// may read otherwise than they are spelt (".", "..", "\", non-ASCII letters,
// names that Windows trims or keeps for devices) are never counted, and
// neither is anything written before such an entry.
//
// A path that is not here may still be there (written before, or spelt
// otherwise) and is to be looked at on disk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hxZip::zip {

class ZipEntries;

class ExtractedFiles {
public:
  // What the extraction did with one entry.
  enum class Outcome : std::uint8_t { NotReached, Written, Damaged, Folder, Skipped };

  // From the outcome of entries `from` on.
  ExtractedFiles(const ZipEntries& entries, std::size_t from, const std::vector<Outcome>& outcome);

  bool contains(std::string_view path) const;
  std::size_t size() const { return paths_.size(); }

  // Whether every file system reads `path` (without a trailing "/") as it
  // is spelt, letter case aside.
  static bool plain(std::string_view path);

private:
  std::string names_;
  std::vector<std::pair<std::size_t, std::size_t>> paths_;  // in names_, sorted
  std::string_view at(const std::pair<std::size_t, std::size_t>& p) const {
    return std::string_view(names_).substr(p.first, p.second);
  }
};

}  // namespace hxZip::zip
