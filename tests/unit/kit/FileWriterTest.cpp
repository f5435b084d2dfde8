// The temporary files of the atomic replace: recognisably named, and swept
// from a folder that an earlier run left them in (gone as soon as a write
// fails: posix/FileWriterFailureTest.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "TestFiles.h"
#include "native/FileWriter.h"
#include "runtime/Thrown.h"

using kit::native::FileWriter;
using testing_support::namesIn;
using testing_support::TempDir;
using testing_support::writeFile;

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
