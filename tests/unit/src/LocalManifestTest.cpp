// The local manifest copy as the update decision reads it back: a copy that
// cannot be used, for any reason, means a fresh install (null), never an
// error that comes back on every run, nor a wait.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "openfl/filesystem/File.h"
#include "openfl/utils/ByteArray.h"
#include "runtime/Json.h"
#include "update/Patcher.h"
#include "update/Updater.h"

using openfl::utils::ByteArray;
using runtime::Dynamic;
using update::Updater;

namespace {

// `text` as a zlib stream, followed by `spaces` spaces (made a piece at a
// time: a stream of a few KiB that inflates to hundreds of MiB).
std::string zlibOf(const std::string& text, std::size_t spaces = 0) {
  std::string stream;
  ByteArray::Deflater deflater(
      [&](const std::uint8_t* d, std::size_t n) { stream.append(reinterpret_cast<const char*>(d), n); }, 9);
  deflater.write(text);
  const std::string blank(1 << 20, ' ');
  for (std::size_t left = spaces; left > 0;) {
    std::size_t n = std::min(left, blank.size());
    deflater.write(std::string_view(blank).substr(0, n));
    left -= n;
  }
  deflater.finish();
  return stream;
}

const char* const GOOD = R"({"clientVersion":"1.0.0","patchFiles":[{"path":"\\a.txt","hash":"1"}]})";

}  // namespace

TEST(LocalManifest, ACopyThatCannotBeUsedMeansAFreshInstall) {
  using namespace std::string_literals;
  const Dynamic fetched = runtime::Json::parse(R"({"clientVersion":"1.0.1","patchFiles":[]})");
  const std::size_t most = 2 * update::Patcher::MANIFEST_MAX_BYTES;
  struct Case {
    const char* what;
    std::string bytes;  // of the file; none: a folder in its place
    bool usable;
  } cases[] = {
      {"a sound copy", zlibOf(GOOD), true},
      {"white space up to the most text a copy may hold", zlibOf(GOOD, most - std::strlen(GOOD)), true},
      {"not a zlib stream", GOOD, false},
      {"a zlib stream cut short", zlibOf(GOOD).substr(0, 20), false},
      {"not JSON", zlibOf("{\"clientVersion\":"), false},
      {"JSON, then a NUL", zlibOf(GOOD + "\0 anything"s), false},
      {"JSON but not an object", zlibOf("[1,2]"), false},
      {"no clientVersion", zlibOf(R"({"patchFiles":[]})"), false},
      {"a clientVersion of two parts", zlibOf(R"({"clientVersion":"1.0","patchFiles":[]})"), false},
      {"a clientVersion that is a number", zlibOf(R"({"clientVersion":100,"patchFiles":[]})"), false},
      {"patchFiles a text", zlibOf(R"({"clientVersion":"1.0.0","patchFiles":"\\a.txt"})"), false},
      {"patchFiles an object", zlibOf(R"({"clientVersion":"1.0.0","patchFiles":{}})"), false},
      {"no patchFiles", zlibOf(R"({"clientVersion":"1.0.0"})"), false},
      {"more text than a copy may hold", zlibOf(GOOD, most - std::strlen(GOOD) + 1), false},
      {"a folder", "", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    const std::string path = dir / "manifest.dat";
    if (c.bytes.empty()) {
      std::filesystem::create_directory(path);
      std::filesystem::create_directory(path + "/inside");
    } else {
      testing_support::writeFile(path, c.bytes);
    }
    Dynamic local = Updater::__readLocalManifest(std::make_shared<openfl::filesystem::File>(path), fetched);
    EXPECT_EQ(!local.isNull(), c.usable);
    if (c.usable) {
      EXPECT_EQ(local.field("patchFiles").asArray()->size(), 1u);
    }
  }
}

TEST(LocalManifest, WhatTheFetchedDocumentLacksTooIsNoReasonToInstallAgain) {
  // A fresh install would save the same faults: the copy stays, and the
  // decision deals with the document as it is (a malformed fetched version
  // is its own error there).
  struct Case {
    const char* fetched;
    const char* local;
  } cases[] = {
      {R"({"patchFiles":[]})", R"({"patchFiles":[]})"},
      {R"({"clientVersion":"x","patchFiles":[]})", R"({"clientVersion":"1.0","patchFiles":[]})"},
      {R"({"clientVersion":"1.0.0","patchFiles":"none"})", R"({"clientVersion":"1.0.0","patchFiles":"none"})"},
      {R"({"clientVersion":"1.0.0"})", R"({"clientVersion":"1.0.0"})"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.local);
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "manifest.dat", zlibOf(c.local));
    Dynamic local = Updater::__readLocalManifest(std::make_shared<openfl::filesystem::File>(dir / "manifest.dat"),
                                                 runtime::Json::parse(c.fetched));
    EXPECT_FALSE(local.isNull());
  }
}
