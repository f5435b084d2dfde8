// An archive of any bytes unpacked into a folder, blocking and
// asynchronously: nothing may appear outside that folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "hxZip/zip/ZipFile.h"
#include "native/Loop.h"
#include "openfl/utils/ByteArray.h"
#include "runtime/Thrown.h"

namespace fs = std::filesystem;
using hxZip::zip::ZipFile;

namespace {

// The target sits two levels below the scratch folder, so a path that
// climbs out a little lands where the walk below sees it.
struct Sandbox {
  fuzzing::Scratch scratch{"unzip"};
  fs::path target = scratch.path() / "a" / "b" / "target";
};

[[noreturn]] void escaped(const std::string& what) {
  std::fprintf(stderr, "unzip: written outside the target folder: %s\n", what.c_str());
  std::abort();
}

// Where an entry lands for a writer that joins and resolves like the
// kernel does, for entries whose path climbs further than the walk sees.
fs::path landing(const fs::path& target, const std::string& entryPath) {
  std::string p = target.string() + "/" + entryPath;
  for (char& c : p)
    if (c == '\\') c = '/';
  return fs::path(p).lexically_normal();
}

bool inside(const fs::path& p, const fs::path& folder) {
  auto rel = p.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != "..";
}

void check(const Sandbox& box, const ZipFile& zip, const std::vector<bool>& existedBefore) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(box.scratch.path(), ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    if (p == box.target.parent_path() || p == box.target.parent_path().parent_path() || p == box.target) continue;
    if (!inside(p, box.target)) escaped(p.string());
  }
  for (std::size_t i = 0; i < zip.__contents.size(); ++i) {
    auto where = landing(box.target, zip.__contents[i]->path);
    if (!inside(where, box.target) && !existedBefore[i] && fs::exists(fs::symlink_status(where))) escaped(where.string());
  }
}

void clear(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::setUpOnce();
  static Sandbox box;
  auto zip = std::make_shared<ZipFile>();
  try {
    zip->__unpack(openfl::utils::ByteArray::fromBytes(std::vector<std::uint8_t>(data, data + size)));
  } catch (const runtime::Thrown&) {
    return 0;
  }
  std::vector<bool> existedBefore;
  for (const auto& entry : zip->__contents) {
    auto where = landing(box.target, entry->path);
    existedBefore.push_back(inside(where, box.target) || fs::exists(fs::symlink_status(where)));
  }
  const std::string folder = box.target.string() + "/";

  clear(box.target);
  try {
    zip->unzipTo(folder, false);
  } catch (const runtime::Thrown&) {
  }
  check(box, *zip, existedBefore);

  clear(box.target);
  bool ended = false;
  zip->addEventListener("complete", [&](const openfl::events::EventPtr&) { ended = true; });
  zip->addEventListener("ioError", [&](const openfl::events::EventPtr&) { ended = true; });
  try {
    zip->unzipTo(folder, true);
  } catch (const runtime::Thrown&) {
    ended = true;
  }
  // A later entry that cannot be opened stops the chain from the loop.
  bool finished = false;
  try {
    finished = kit::native::Loop::main().runUntil([&] { return ended; }, 20000);
  } catch (const runtime::Thrown&) {
    finished = true;
  }
  if (!finished) {
    std::fprintf(stderr, "unzip: the asynchronous extraction never ended\n");
    std::abort();
  }
  check(box, *zip, existedBefore);
  return 0;
}
