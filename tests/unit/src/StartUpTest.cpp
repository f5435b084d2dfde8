#include <gtest/gtest.h>

#include <cstdlib>

#include "ApplicationMain.h"
#include "TestRegistry.h"
#include "core/Config.h"
#include "lime/system/System.h"
#include "native/HttpClient.h"
#include "native/Loop.h"

namespace {
struct LoopEntered {};
}  // namespace

// The whole chain up to the manifest request runs inside create, before the
// event loop's first turn.
TEST(StartUp, ManifestRequestStartsBeforeTheLoopIsEntered) {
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
  EXPECT_THROW(ApplicationMain::create(runtime::Dynamic()), LoopEntered);
  EXPECT_EQ(atFirstTurn, before + 1);
  EXPECT_EQ(core::Config::authToken, "T");
  EXPECT_EQ(core::Config::entryTag, "tag");
}
