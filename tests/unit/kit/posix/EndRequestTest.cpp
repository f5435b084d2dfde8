// A request to end the run (SIGTERM, SIGINT) in a process of its own each:
// the signals change the whole process.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "native/EndRequest.h"
#include "native/Loop.h"
#include "native/MessageBox.h"

using kit::native::EndRequest;
using kit::native::Loop;

namespace {

TEST(EndRequestDeathTest, TheSignalEndsTheLoopWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    EXPECT_EXIT(
        {
          EndRequest::watch();
          // Nothing else is armed: only the request ends the wait.
          Loop::main().setTimeout([sig] { ::kill(::getpid(), sig); }, 10);
          std::_Exit(Loop::main().run() == 0 && EndRequest::requested() ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
  }
}

TEST(EndRequestDeathTest, NoBoxIsShownOnceTheRunIsToEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Headless, a box is one line on standard error; asked to end, none.
  EXPECT_EXIT(
      {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        kit::native::showMessageBox(nullptr, "Before", "shown");
        ::raise(SIGTERM);
        while (!EndRequest::requested()) ::usleep(1000);
        kit::native::showMessageBox(nullptr, "After", "not shown");
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "^Before: shown\n$");
}

}  // namespace
