#include <gtest/gtest.h>

#include <atomic>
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
