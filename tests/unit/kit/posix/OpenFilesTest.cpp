// Room made for open files ahead of an install, in a process of its own
// each: the table of open files only ever grows, and a lowered limit is
// the whole process's.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "native/Folder.h"

namespace {

// The size of the process's table of open files, as the system reports it.
long tableSize() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("FDSize:", 0) == 0) return std::stol(line.substr(7));
  return -1;
}

long openCount() {
  long n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(OpenFilesDeathTest, TheTableGrowsOnceAndNothingStaysOpen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    rlim_t limit;   // the soft limit set first
    long wanted;    // room asked for
    long atLeast;   // the table's size afterwards
    long atMost;
  };
  for (const Case& c : {Case{4096, 1024, 1024, 4096}, Case{200, 1024, 128, 256}}) {
    SCOPED_TRACE(c.limit);
    EXPECT_EXIT(
        {
          rlimit limit{};
          getrlimit(RLIMIT_NOFILE, &limit);
          limit.rlim_cur = std::min(c.limit, limit.rlim_max);
          if (setrlimit(RLIMIT_NOFILE, &limit) != 0) std::_Exit(0);
          long before = openCount();
          kit::native::reserveOpenFiles(static_cast<std::size_t>(c.wanted));
          long size = tableSize();
          std::_Exit(openCount() == before && size >= c.atLeast && size <= c.atMost ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
  }
}

}  // namespace
