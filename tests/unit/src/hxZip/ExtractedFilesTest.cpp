// Which files an extraction has left for certain, from its entries and what
// it did with each: what a later entry can undo, and which paths are never
// taken on trust.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ZipBytes.h"
#include "hxZip/zip/ExtractedFiles.h"
#include "hxZip/zip/ZipEntries.h"

using hxZip::zip::ExtractedFiles;
using hxZip::zip::ZipEntries;
using Outcome = ExtractedFiles::Outcome;

namespace {

// An archive of empty stored entries with these paths.
std::vector<std::uint8_t> archiveOf(const std::vector<std::string>& paths) {
  // Local entries for the paths in order, then the record from endOfCentralDirectory; each entry
  // is stored and empty.
  std::vector<std::uint8_t> b;
  for (auto& p : paths) {
    auto entry = testing_support::localEntry(p, 0, "");
    b.insert(b.end(), entry.begin(), entry.end());
  }
  auto end = testing_support::endOfCentralDirectory();
  b.insert(b.end(), end.begin(), end.end());
  return b;
}

// Outcome i belongs to entry i, because the two vectors are filled side by side. Returns the asked
// paths that the extraction left for certain, in the order they were asked.
std::vector<std::string> extracted(const std::vector<std::pair<std::string, Outcome>>& entries,
                                   const std::vector<std::string>& asked) {
  std::vector<std::string> paths;
  std::vector<Outcome> outcome;
  for (auto& [p, o] : entries) {
    paths.push_back(p);
    outcome.push_back(o);
  }
  ZipEntries list;
  list.read(runtime::ByteStore(archiveOf(paths)));
  ExtractedFiles files(list, 0, outcome);
  std::vector<std::string> out;
  for (auto& p : asked)
    if (files.contains(p)) out.push_back(p);
  return out;
}

}  // namespace

// A later entry undoes an earlier file when it is damaged, when it names the same path in other
// letters, when it is a folder at or below that file, or when it is a file where that file's
// folder was. The file's own folder entry and skipped entries undo nothing. In these cases a
// written path that is not plain, such as x/../y, undoes what was written before it and is never
// counted itself.
TEST(ExtractedFiles, WhatLaterEntriesUndo) {
  const Outcome W = Outcome::Written, D = Outcome::Damaged, F = Outcome::Folder, S = Outcome::Skipped;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Outcome>> entries;
    std::vector<std::string> left;  // of the entries' own paths
  } cases[] = {
      {"written", {{"a.txt", W}, {"d/", F}, {"d/b.txt", W}}, {"a.txt", "d/b.txt"}},
      {"damaged", {{"a.txt", D}}, {}},
      {"written, then damaged", {{"a.txt", W}, {"a.txt", D}}, {}},
      {"written twice", {{"a.txt", W}, {"a.txt", W}}, {"a.txt"}},
      {"then in other letters", {{"A.txt", W}, {"a.txt", W}}, {"a.txt"}},
      {"then a folder of its path", {{"a", W}, {"a/", F}}, {}},
      {"then a folder below it", {{"a", W}, {"a/b/", F}}, {}},
      {"then a file below it", {{"a", W}, {"a/b", W}}, {"a/b"}},
      {"then a file where its folder is", {{"d/x", W}, {"d", W}}, {"d"}},
      {"then a damaged one where its folder is", {{"d/x", W}, {"D", D}}, {}},
      {"then its folder's entry", {{"d/x", W}, {"d/", F}}, {"d/x"}},
      {"then a skipped one", {{"a.txt", W}, {"../a.txt", S}, {"/a.txt", S}}, {"a.txt"}},
      {"then a path read otherwise", {{"a.txt", W}, {"x/../y", W}, {"b.txt", W}}, {"b.txt"}},
      {"a path read otherwise", {{"x/./a.txt", W}, {"x\\a.txt", W}}, {}},
  };
  for (auto& c : cases) {
    std::vector<std::string> asked;
    for (auto& [p, o] : c.entries) asked.push_back(p);
    std::sort(asked.begin(), asked.end());
    // asked holds each entry's own path once, sorted. The expected list is sorted too, because the
    // result follows the order asked.
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    auto left = c.left;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(extracted(c.entries, asked), left) << c.name;
  }
  // Only the path exactly as the archive gives it.
  EXPECT_EQ(extracted({{"Dir/a.txt", W}}, {"dir/a.txt", "Dir/a.txt", "Dir\\a.txt", "Dir/a.txt/"}),
            std::vector<std::string>{"Dir/a.txt"});
}

// In these cases plain is true only for names made of ASCII letters, digits, -, _, . and inner
// spaces, parted by single slashes. Any of the following makes it false: an empty path, a leading
// or trailing slash, a dot segment, a backslash, a colon, a trailing dot or space, a leading
// space, non-ASCII, a tilde, *, a tab, or a device name in any segment with or without an
// extension. console.txt and com10 pass.
TEST(ExtractedFiles, PathsEveryFileSystemReadsAsSpelt) {
  struct Case {
    const char* path;
    bool plain;
  } cases[] = {
      {"a.txt", true},        {"dir/sub dir/b-1_2.dat", true}, {"Solvara.exe", true}, {"", false},
      {"a//b", false},        {"/a", false},                   {"a/", false},         {"./a", false},
      {"a/../b", false},      {"a\\b", false},                 {"C:a", false},        {"a.", false},
      {"a ", false},          {" a", false},                   {"d\xc3\xa9j\xc3\xa0.txt", false},
      {"PROGRA~1", false},    {"con", false},                  {"NUL.txt", false},    {"sub/com1.log", false},
      {"lpt9", false},        {"console.txt", true},           {"com10", true},       {"a*b", false},
      {"tab\there", false},
  };
  for (auto& c : cases) EXPECT_EQ(ExtractedFiles::plain(c.path), c.plain) << c.path;
}
