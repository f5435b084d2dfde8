// What a big manifest costs in the launcher's own process: the JSON read as
// objects grow in keys (linear, not quadratic), and for a manifest of
// 100,000 entries the read, the printed text, its compression at each zlib
// level (time and size), the save of the local copy and its read back, and
// the update decision: 2,000 changed files, and the repair's test of
// 100,000 files present. The storage folder is a temporary one.
//
//   scripts/bench manifest [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "Registration.h"
#include "core/Config.h"
#include "openfl/filesystem/File.h"
#include "runtime/Json.h"
#include "update/Updater.h"

namespace {

namespace fs = std::filesystem;
using runtime::Dynamic;
using runtime::Json;

// {"k0":0,"k1":1,...}
std::string objectOfKeys(std::int64_t n) {
  std::string s = "{";
  for (std::int64_t i = 0; i < n; ++i) s += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  return s + "}";
}

// A manifest as bench/update serves it: `listed` entries in 100 folders,
// each with a SHA-256 text; `generation` changes the hash of `changed` of
// them, spread over the list.
std::string manifestText(int listed, int changed, const char* version, bool renewed) {
  std::string s = R"({"patcherVersion":"1.0.5","patcherURL":"https://localhost/patcher.zip",)"
                  R"("compressedDataPath":"https://localhost/game.zip","dataPath":"https://localhost/data",)"
                  R"("clientVersion":")" +
                  std::string(version) + R"(","patchFiles":[)";
  const int every = changed > 0 ? listed / changed : listed + 1;
  char hash[65];
  for (int i = 0; i < listed; ++i) {
    bool fresh = renewed && changed > 0 && i % every == 0 && i / every < changed;
    // A stand-in for a digest: 64 hex digits that differ from entry to entry.
    std::uint64_t x = (static_cast<std::uint64_t>(i) + 1) * 0x9E3779B97F4A7C15ULL ^ (fresh ? 0xABCDEFULL : 0);
    for (int j = 0; j < 64; j += 16) {
      x ^= x >> 29, x *= 0xBF58476D1CE4E5B9ULL, x ^= x >> 32;
      std::snprintf(hash + j, 17, "%016llx", static_cast<unsigned long long>(x));
    }
    char entry[160];
    std::snprintf(entry, sizeof entry, R"(%s{"path":"\\d%02d\\f%06d.bin","hash":"%s"})", i ? "," : "", i % 100, i,
                  hash);
    s += entry;
  }
  return s + "]}";
}

constexpr int LISTED = 100000;
constexpr int CHANGED = 2000;

const std::string& localText() {
  static const std::string t = manifestText(LISTED, CHANGED, "1.0.0", false);
  return t;
}
const std::string& fetchedText() {
  static const std::string t = manifestText(LISTED, CHANGED, "1.0.1", true);
  return t;
}

void ObjectOfManyKeys(benchmark::State& state) {
  const std::string text = objectOfKeys(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ObjectOfManyKeys)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Arg(200000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void ReadManifest(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(fetchedText()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fetchedText().size()));
}
BENCHMARK(ReadManifest)->Unit(benchmark::kMillisecond);

void PrintManifest(benchmark::State& state) {
  const Dynamic doc = Json::parse(fetchedText());
  for (auto _ : state) benchmark::DoNotOptimize(Json::stringify(doc));
}
BENCHMARK(PrintManifest)->Unit(benchmark::kMillisecond);

// The printed text at each zlib level: time and size.
void CompressAtLevel(benchmark::State& state) {
  const std::string text = Json::stringify(Json::parse(fetchedText()));
  std::vector<Bytef> out(compressBound(static_cast<uLong>(text.size())));
  uLongf size = 0;
  for (auto _ : state) {
    size = static_cast<uLongf>(out.size());
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                  static_cast<int>(state.range(0))) != Z_OK)
      state.SkipWithError("compress2 failed");
  }
  state.counters["KiB"] = static_cast<double>(size) / 1024;
  state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(text.size());
}
BENCHMARK(CompressAtLevel)->DenseRange(0, 9)->Arg(Z_DEFAULT_COMPRESSION)->Unit(benchmark::kMillisecond);

// The launcher's own steps, in a temporary storage folder.
class Storage {
public:
  Storage() {
    home_ = fs::temp_directory_path() / ("sns-bench-manifest-" + std::to_string(::getpid()));
    fs::create_directories(home_);
    ::setenv("XDG_DATA_HOME", home_.c_str(), 1);
    program::registerAllClasses();
    program::runStaticInitialisers();
  }
  ~Storage() { fs::remove_all(home_); }

private:
  fs::path home_;
};

Storage& storage() {
  static Storage s;
  return s;
}

void SaveLocalCopy(benchmark::State& state) {
  storage();
  core::Config::manifestData = Json::parse(fetchedText());
  for (auto _ : state) update::Updater::_updateManifest();
  core::Config::manifestData = Dynamic();
}
BENCHMARK(SaveLocalCopy)->Unit(benchmark::kMillisecond);

void ReadLocalCopy(benchmark::State& state) {
  storage();
  core::Config::manifestData = Json::parse(localText());
  update::Updater::_updateManifest();
  auto file = openfl::filesystem::File::applicationStorageDirectory()->resolvePath("data\\manifest.dat");
  for (auto _ : state)
    if (update::Updater::__readLocalManifest(file, core::Config::manifestData).isNull())
      state.SkipWithError("the copy did not read back");
  core::Config::manifestData = Dynamic();
}
BENCHMARK(ReadLocalCopy)->Unit(benchmark::kMillisecond);

void DecisionOfChangedFiles(benchmark::State& state) {
  storage();
  core::Config::manifestData = Json::parse(fetchedText());
  update::Updater::_currentManifest = Json::parse(localText());
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<std::string> paths;
    update::Updater::_populateNeededFilePaths(paths);
    found = paths.size();
  }
  if (found != CHANGED) state.SkipWithError("not the changed files");
  core::Config::manifestData = Dynamic();
  update::Updater::_currentManifest = Dynamic();
}
BENCHMARK(DecisionOfChangedFiles)->Unit(benchmark::kMillisecond);

// The repair's existence test of every listed file, all of them present.
void DecisionOfMissingFiles(benchmark::State& state) {
  storage();
  const std::string data = openfl::filesystem::File::applicationStorageDirectory()->resolvePath("data")->get_nativePath() + "/";
  for (int i = 0; i < LISTED; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%02d/f%06d.bin", i % 100, i);
    fs::path p = data + name;
    if (i < 100) fs::create_directories(p.parent_path());
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (f) std::fclose(f);
  }
  update::Updater::_currentManifest = Json::parse(localText());
  std::size_t missing = 1;
  for (auto _ : state) {
    std::vector<std::string> paths;
    update::Updater::_searchForMissingFiles(paths);
    missing = paths.size();
  }
  if (missing != 0) state.SkipWithError(("files missing: " + std::to_string(missing) + " in " + data).c_str());
  update::Updater::_currentManifest = Dynamic();
}
BENCHMARK(DecisionOfMissingFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
