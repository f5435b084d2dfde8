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

TEST(Loop, APostFromAnotherThreadRunsWhetherItCameBeforeOrDuringTheWait) {
  for (bool early : {true, false}) {
    std::atomic<bool> ran{false};
    std::thread worker;
    if (early)
      Loop::main().post([&] { ran = true; });
    else
      worker = std::thread([&] { Loop::main().post([&] { ran = true; }); });
    EXPECT_TRUE(Loop::main().runUntil([&] { return ran.load(); }, 2000)) << early;
    if (worker.joinable()) worker.join();
  }
}

// Nothing to do until the timer: the loop sleeps through to it instead of
// turning (a turn or two more for a wake-up the system sends on its own).
TEST(Loop, AnIdleLoopSleepsUntilItsTimer) {
  const auto before = Loop::main().wakeCount();
  openfl::Lib::setTimeout([] { Loop::main().quit(0); }, 300);
  EXPECT_EQ(Loop::main().run(), 0);
  EXPECT_LE(Loop::main().wakeCount() - before, 3u);
}
