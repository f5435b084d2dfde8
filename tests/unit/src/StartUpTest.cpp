#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "ApplicationMain.h"
#include "TestRegistry.h"
#include "core/Config.h"
#include "lime/system/System.h"
#include "native/HttpClient.h"
#include "native/Loop.h"

namespace {
struct LoopEntered {};

// Runs the start-up chain until the event loop's first turn and tells
// whether the manifest request had started by then.
int startUpUntilTheLoop() {
  setenv("XDG_DATA_HOME", ::testing::TempDir().c_str(), 1);
  testing_support::registerClassesOnce();
  lime::system::System::__setArguments({"T", "en", "US", "tag"});
  auto& http = kit::native::HttpClient::shared();
  const auto before = http.startedCount();
  std::uint64_t atFirstTurn = 0;
  kit::native::Loop::main().post([&] {
    atFirstTurn = http.startedCount();
    throw LoopEntered{};
  });
  try {
    ApplicationMain::create(runtime::Dynamic());
    std::fputs("the loop ended without running its first task\n", stderr);
    return 2;
  } catch (const LoopEntered&) {
  }
  if (atFirstTurn != before + 1) {
    std::fputs("no manifest request before the loop\n", stderr);
    return 3;
  }
  if (core::Config::authToken != "T" || core::Config::entryTag != "tag") return 4;
  return 0;
}
}  // namespace

// The whole chain up to the manifest request runs inside create, before the
// event loop's first turn. It runs in a child process, which ends at once
// like the launcher does, with the transfer still on the kit's worker.
TEST(StartUpDeathTest, ManifestRequestStartsBeforeTheLoopIsEntered) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(startUpUntilTheLoop()), ::testing::ExitedWithCode(0), "");
}
