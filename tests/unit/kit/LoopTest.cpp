#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "native/Loop.h"
#include "openfl/Lib.h"

using kit::native::Loop;

TEST(Loop, TimersFireInDeadlineOrder) {
  std::string order;
  openfl::Lib::setTimeout([&] { order += "c"; }, 60);
  openfl::Lib::setTimeout([&] { order += "a"; }, 10);
  openfl::Lib::setTimeout([&] { order += "b"; }, 30);
  openfl::Lib::setTimeout([&] { order += "d"; }, 60);  // same deadline: arming order
  EXPECT_TRUE(Loop::main().runUntil([&] { return order.size() == 4; }, 2000));
  EXPECT_EQ(order, "abcd");
}

TEST(Loop, ClearedTimerNeverFires) {
  bool fired = false, other = false;
  int id = openfl::Lib::setTimeout([&] { fired = true; }, 5);
  openfl::Lib::setTimeout([&] { other = true; }, 20);
  openfl::Lib::clearTimeout(id);
  EXPECT_TRUE(Loop::main().runUntil([&] { return other; }, 2000));
  EXPECT_FALSE(fired);
}

TEST(Loop, TasksPostedFromAnotherThreadRunOnTheMainThread) {
  auto mainId = std::this_thread::get_id();
  std::atomic<int> ran{0};
  std::thread::id seen;
  std::thread worker([&] {
    Loop::main().post([&] {
      seen = std::this_thread::get_id();
      ++ran;
    });
  });
  EXPECT_TRUE(Loop::main().runUntil([&] { return ran == 1; }, 2000));
  worker.join();
  EXPECT_EQ(seen, mainId);
}

TEST(Loop, GetTimerCountsMilliseconds) {
  int t0 = openfl::Lib::getTimer();
  bool done = false;
  openfl::Lib::setTimeout([&] { done = true; }, 50);
  Loop::main().runUntil([&] { return done; }, 2000);
  EXPECT_GE(openfl::Lib::getTimer() - t0, 50);
}

TEST(Loop, RunReturnsTheQuitCode) {
  openfl::Lib::setTimeout([] { Loop::main().quit(7); }, 1);
  EXPECT_EQ(Loop::main().run(), 7);
}

// A failure thrown by one task leaves the loop, as an uncaught error does,
// but the tasks posted with it still run on the next turn, in order.
TEST(Loop, ATaskThatThrowsTakesNoOtherTaskWithIt) {
  std::string order;
  Loop::main().post([&] { order += "a"; });
  Loop::main().post([] { throw std::runtime_error("boom"); });
  Loop::main().post([&] { order += "b"; });
  Loop::main().post([&] { order += "c"; });
  EXPECT_THROW(Loop::main().runUntil([&] { return order.size() == 3; }, 2000), std::runtime_error);
  EXPECT_EQ(order, "a");
  EXPECT_TRUE(Loop::main().runUntil([&] { return order.size() == 3; }, 2000));
  EXPECT_EQ(order, "abc");
}

// A spin that went unanswered is not tried again until a sleeping wait shows
// that answers come within the budget again: a far server costs no CPU.
TEST(AdaptiveSpin, StopsAfterAVainSpinAndResumesAfterAShortSleep) {
  kit::native::AdaptiveSpin spin;
  int looks = 0;
  auto never = [&] {
    ++looks;
    return false;
  };
  EXPECT_FALSE(spin.spin(never));
  EXPECT_GT(looks, 0);

  looks = 0;
  spin.sleeping();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  spin.woken();
  EXPECT_FALSE(spin.spin(never));
  EXPECT_EQ(looks, 0) << "a long sleep keeps the spin off";

  // A wake right after the sleep began turns it on again (tried a few times:
  // a busy machine may hold this thread back between the two calls).
  bool resumed = false;
  for (int attempt = 0; attempt < 5 && !resumed; ++attempt) {
    spin.sleeping();
    spin.woken();
    resumed = spin.spin([] { return true; });
  }
  EXPECT_TRUE(resumed);
}

TEST(Loop, AnAnnouncedPostFromAnotherThreadRunsWhetherItCameBeforeOrDuringTheWait) {
  for (bool early : {true, false}) {
    std::atomic<bool> ran{false};
    Loop::main().expectPostSoon();
    std::thread worker;
    if (early)
      Loop::main().post([&] { ran = true; });
    else
      worker = std::thread([&] { Loop::main().post([&] { ran = true; }); });
    EXPECT_TRUE(Loop::main().runUntil([&] { return ran.load(); }, 2000)) << early;
    if (worker.joinable()) worker.join();
  }
}
