// The temporary files of the atomic replace: recognisably named, gone as
// soon as a write fails, and swept from a folder that an earlier run left
// them in.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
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

TEST(FileWriter, TemporaryFileIsNamedAsOurs) {
  TempDir dir;
  auto w = FileWriter::open(dir / "game.pak");
  auto during = namesIn(dir.path());
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].rfind(FileWriter::TEMPORARY_PREFIX, 0), 0u) << during[0];
  EXPECT_NE(during[0].find("game.pak"), std::string::npos) << during[0];
  w->write(reinterpret_cast<const std::uint8_t*>("ok"), 2);
  w->commit();
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"game.pak"});
}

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

TEST(FileWriter, StaleTemporariesGoTheFirstTimeARunWritesInTheirFolder) {
  TempDir dir;
  const std::string stale = FileWriter::TEMPORARY_PREFIX + "Ab12Cd-level.map";
  writeFile(dir / stale, "left by a killed run");
  writeFile(dir.path() / "sub" / stale, "in another folder");
  writeFile(dir / ".level.map.tmp", "not ours");
  writeFile(dir / "level.map", "game file");

  auto w = FileWriter::open(dir / "new.txt");
  w->commit();
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{".level.map.tmp", "level.map", "new.txt", "sub"}));
  // A folder this run has not written in keeps its leftovers until it does.
  EXPECT_EQ(namesIn(dir / "sub"), std::vector<std::string>{stale});
  FileWriter::open(dir / "sub/x")->commit();
  EXPECT_EQ(namesIn(dir / "sub"), std::vector<std::string>{"x"});
}
