// Signature check of programs of 1 to 256 MiB with an appended signature,
// signed once per size by tools/sign-program with the fixture certificates,
// and of the small signed PE fixtures, with and without a time stamp. The
// signed files are kept in $TMPDIR/sns-bench-codesign for the next run
// (about 270 MiB).

#include "platform/CodeSignature.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const std::string kFixtures = std::string(SNS_FIXTURES_DIR) + "/codesign/";

fs::path signedProgram(size_t mebibytes) {
  const fs::path dir = fs::temp_directory_path() / "sns-bench-codesign";
  fs::create_directories(dir);
  const fs::path plain = dir / ("plain-" + std::to_string(mebibytes));
  const fs::path signedFile = dir / ("signed-" + std::to_string(mebibytes));
  if (fs::exists(signedFile)) return signedFile;
  std::mt19937_64 random(mebibytes);
  std::vector<uint64_t> block(1 << 17);  // 1 MiB
  std::ofstream out(plain, std::ios::binary);
  for (size_t i = 0; i < mebibytes; ++i) {
    for (auto& word : block) word = random();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
  out.close();
  const std::string command = "'" SNS_SOURCE_DIR "/tools/sign-program' --cert '" + kFixtures +
                              "orlune.pem' --key '" + kFixtures + "orlune.key' '" + plain.string() + "' '" +
                              signedFile.string() + "'";
  if (std::system(command.c_str()) != 0) std::abort();
  fs::remove(plain);
  return signedFile;
}

void AppendedSignature(benchmark::State& state) {
  const auto path = signedProgram(static_cast<size_t>(state.range(0))).string();
  for (auto _ : state) {
    auto verdict = platform::verifyCodeSignature(path, "Orlune", kFixtures + "ca.pem");
    if (!verdict.valid) state.SkipWithError(verdict.reason.c_str());
    benchmark::DoNotOptimize(verdict);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * (1 << 20));
}
BENCHMARK(AppendedSignature)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

// The small signed PE fixtures: plain, and time-stamped by either kind (the
// stamp's own signature and chain are checked too).
void SmallPe(benchmark::State& state, const char* fixture) {
  const auto path = kFixtures + fixture;
  for (auto _ : state) {
    auto verdict = platform::verifyCodeSignature(path, "Orlune", kFixtures + "ca.pem");
    if (!verdict.valid) state.SkipWithError(verdict.reason.c_str());
    benchmark::DoNotOptimize(verdict);
  }
}
BENCHMARK_CAPTURE(SmallPe, plain, "pe/good.exe")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SmallPe, rfc3161_stamp, "pe/expired-stamped.exe")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SmallPe, counter_signature, "pe/expired-countersigned.exe")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
