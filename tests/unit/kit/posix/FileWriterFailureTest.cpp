// A write that fails removes the writer's temporary file at once. The
// failure comes from a file-size limit (setrlimit), which only POSIX has.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <vector>

#include "TestFiles.h"
#include "native/FileWriter.h"
#include "native/Loop.h"
#include "runtime/Thrown.h"

using kit::native::FileWriter;
using kit::native::Loop;
using testing_support::namesIn;
using testing_support::readText;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Makes a write beyond `bytes` fail with EFBIG while it lives.
struct FileSizeLimit {
  rlimit old;
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old); }
};

}  // namespace

TEST(FileWriter, FailedWriteRemovesItsTemporaryAtOnce) {
  TempDir dir;
  writeFile(dir / "blocking", "old");
  writeFile(dir / "async", "old");
  std::vector<std::uint8_t> big(3 * 1024 * 1024, 'z');
  FileSizeLimit limit(1024 * 1024);

  auto blocking = FileWriter::open(dir / "blocking");
  EXPECT_THROW(blocking->write(big.data(), big.size()), runtime::Thrown);

  auto async = FileWriter::open(dir / "async");
  bool failed = false;
  async->setCallbacks(nullptr, [&](const std::string&) { failed = true; });
  async->writeAsync(big, nullptr);
  ASSERT_TRUE(Loop::main().runUntil([&] { return async->failed(); }, 10000));
  EXPECT_TRUE(failed);

  // Both writers are still held, and neither has left anything beside the old files.
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"async", "blocking"}));
  EXPECT_THROW(async->commit(), runtime::Thrown);
  EXPECT_EQ(readText(dir / "async"), "old");
  EXPECT_EQ(readText(dir / "blocking"), "old");
}
