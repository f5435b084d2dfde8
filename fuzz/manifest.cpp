// The fetched update manifest: the JSON parse, the version checks and the
// comparison of its file list with a local copy, then the text the launcher
// saves from it, which must read back to the same document.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "core/Config.h"
#include "runtime/Json.h"
#include "runtime/Std.h"
#include "runtime/Thrown.h"
#include "update/Updater.h"
#include "update/Version.h"

using runtime::Dynamic;

namespace {

void compareVersions(const Dynamic& fetched, const Dynamic& local) {
  for (const char* key : {"patcherVersion", "clientVersion"}) {
    try {
      update::Version::gt(runtime::Std::text(fetched.field(key)), runtime::Std::text(local.field(key)));
    } catch (const runtime::Thrown&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::setUpOnce();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Dynamic doc;
  try {
    doc = runtime::Json::parse(text);
  } catch (const runtime::Thrown&) {
    return 0;
  }

  std::string saved = runtime::Json::stringify(doc);
  // The same text in pieces reads as the same document, and prints in
  // pieces as it prints whole.
  const std::size_t piece = 1 + data[0] % 16;
  std::size_t at = 0;
  std::string inPieces;
  try {
    runtime::Json::stringify(runtime::Json::parse([&] {
                               std::string_view next = text.substr(std::min(at, text.size()), piece);
                               at += next.size();
                               return next;
                             }),
                             [&inPieces](std::string_view p) { inPieces += p; });
  } catch (const runtime::Thrown& t) {
    std::fprintf(stderr, "manifest: the text does not read in pieces of %zu: %s\n", piece, t.what());
    std::abort();
  }
  if (inPieces != saved) {
    std::fprintf(stderr, "manifest: the text reads otherwise in pieces of %zu\n", piece);
    std::abort();
  }
  Dynamic back;
  try {
    back = runtime::Json::parse(saved);
  } catch (const runtime::Thrown& t) {
    std::fprintf(stderr, "manifest: the saved text does not read back: %s\n", t.what());
    std::abort();
  }
  if (runtime::Json::stringify(back) != saved) {
    std::fprintf(stderr, "manifest: the saved text reads back as another document\n");
    std::abort();
  }
  if (!doc.isObject()) return 0;

  // Against itself (nothing changed) and against a copy read back.
  core::Config::manifestData = doc;
  update::Updater::_currentManifest = back;
  compareVersions(doc, back);
  std::vector<std::string> paths;
  update::Updater::_populateNeededFilePaths(paths);
  update::Updater::_currentManifest = Dynamic();
  paths.clear();
  update::Updater::_populateNeededFilePaths(paths);
  core::Config::manifestData = Dynamic();
  return 0;
}
