// Extracts one archive with the launcher's asynchronous mode, as the full
// install does: the archive's bytes in memory, ZipLoader.loadBytes, then
// unzipTo(folder, true) until "complete". Prints the phases' wall times and
// the peak resident memory.
//
//   bench_unzip ARCHIVE OUT_FOLDER
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "Registration.h"
#include "hxZip/events/ZipEvent.h"
#include "hxZip/zip/ZipLoader.h"
#include "native/Loop.h"
#include "openfl/utils/ByteArray.h"

// Exit codes: 2 on wrong usage, 0 once extraction has reported "complete", 1 when the wait ended
// first.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ARCHIVE OUT_FOLDER\n", argv[0]);
    return 2;
  }
  // Classes are registered and static initialisers run before any kit object is made, as the
  // process entry does.
  program::registerAllClasses();
  program::runStaticInitialisers();
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };

  auto t0 = Clock::now();
  auto bytes = std::make_shared<openfl::utils::ByteArray>();
  {
    // Opening at the end makes tellg the file's size; the buffer is sized to it, then reading
    // starts again from the first byte.
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    bytes->b.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes->b.data()), static_cast<std::streamsize>(bytes->b.size()));
  }
  auto t1 = Clock::now();

  std::string folder = argv[2];
  // The folder always ends in a slash: "out" becomes "out/", and an empty argument becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  bool done = false;
  std::shared_ptr<hxZip::zip::ZipFile> zip;
  auto loader = std::make_shared<hxZip::zip::ZipLoader>();
  // zip is used right after loadBytes without running the loop, so this listener must already have
  // run inside loadBytes.
  loader->addEventListener("complete", [&](const openfl::events::EventPtr& e) {
    zip = std::dynamic_pointer_cast<hxZip::events::ZipEvent>(e)->zipFile;
  });
  loader->loadBytes(bytes);
  auto t2 = Clock::now();
  // The listener is added before unzipTo so that no "complete" is missed.
  zip->addEventListener("complete", [&](const openfl::events::EventPtr&) { done = true; });
  zip->unzipTo(folder, true);
  // Runs the main loop until the listener sets done or the limit of 3600 * 1000 passes; if the
  // limit passes first, done stays false.
  kit::native::Loop::main().runUntil([&] { return done; }, 3600 * 1000);
  auto t3 = Clock::now();

  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("entries %d, archive %.1f MB\n", zip->get_length(), bytes->getLength() / 1e6);
  std::printf("read %.0f ms, open %.0f ms, extract %.0f ms, total %.0f ms\n", ms(t0, t1), ms(t1, t2), ms(t2, t3),
              ms(t0, t3));
  // ru_maxrss is divided by 1024 as a count of kilobytes, which is how Linux reports it, while the
  // archive size uses 1e6.
  std::printf("peak rss %.1f MB\n", ru.ru_maxrss / 1024.0);
  return done ? 0 : 1;
}
