// The temporary files of the atomic replace: recognisably named, whatever
// the target's name (gone as soon as a write fails:
// posix/FileWriterFailureTest.cpp; found again after a run that ended
// early: TemporaryJournalTest.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "TestFiles.h"
#include "native/FileSystem.h"
#include "native/FileWriter.h"
#include "native/Folder.h"
#include "runtime/Thrown.h"

using kit::native::FileWriter;
using testing_support::namesIn;
using testing_support::TempDir;
using testing_support::writeFile;

TEST(FileWriter, TemporaryFileIsNamedAsOurs) {
  TempDir dir;
  // A replace: the new bytes wait under a temporary name beside the old file.
  writeFile(dir / "game.pak", "old");
  auto w = FileWriter::open(dir / "game.pak");
  auto during = namesIn(dir.path());
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during[0].rfind(FileWriter::TEMPORARY_PREFIX, 0), 0u) << during[0];
  EXPECT_NE(during[0].find("game.pak"), std::string::npos) << during[0];
  EXPECT_EQ(testing_support::readText(dir / "game.pak"), "old");
  w->write(reinterpret_cast<const std::uint8_t*>("ok"), 2);
  w->commit();
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"game.pak"});
  EXPECT_EQ(testing_support::readText(dir / "game.pak"), "ok");
}

TEST(FileWriter, ANewFileHasItsNameOnlyWhole) {
  TempDir dir;
  auto w = FileWriter::open(dir / "new.pak");
  w->write(reinterpret_cast<const std::uint8_t*>("half"), 4);
  // No name at all yet where the system makes unnamed files, else ours.
  auto during = namesIn(dir.path());
  ASSERT_LE(during.size(), 1u);
  for (auto& name : during) EXPECT_EQ(name.rfind(FileWriter::TEMPORARY_PREFIX, 0), 0u) << name;
  w->write(reinterpret_cast<const std::uint8_t*>(" and half"), 9);
  w->commit();
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"new.pak"});
  EXPECT_EQ(testing_support::readText(dir / "new.pak"), "half and half");
  // Dropped before its commit: nothing at all.
  FileWriter::open(dir / "dropped.pak")->write(reinterpret_cast<const std::uint8_t*>("x"), 1);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"new.pak"});
}

TEST(FileWriter, ALongNameIsCutAtACharacterInTheTemporaryName) {
  // 241 bytes: an "x", then 120 two-byte characters. A cut at byte 200 of
  // the name would split the hundredth, and the Windows file layer refuses
  // a name that is not UTF-8. Names are listed and read through the kit,
  // which speaks UTF-8 on every platform.
  std::string name = "x";
  for (int i = 0; i < 120; ++i) name += "\xc3\xa9";
  for (std::size_t shift : {0u, 1u}) {
    TempDir dir;
    std::string target = name.substr(shift);
    auto namesHere = [&] {
      kit::native::Folder folder;
      std::string error;
      EXPECT_TRUE(folder.open(dir.folder(), error)) << error;
      return folder.names();
    };
    // A replace, whose bytes wait under a temporary name.
    FileWriter::open(dir.folder() + target)->commit();
    auto w = FileWriter::open(dir.folder() + target);
    auto during = namesHere();
    ASSERT_EQ(during.size(), 2u);
    const std::string& temporary = during[0] == target ? during[1] : during[0];
    EXPECT_EQ(temporary.rfind(FileWriter::TEMPORARY_PREFIX, 0), 0u);
    // Whole characters only: no lead byte without its continuation.
    std::size_t at = temporary.size();
    while (at > 0 && (static_cast<unsigned char>(temporary[at - 1]) & 0xC0) == 0x80) --at;
    ASSERT_GT(at, 0u);
    unsigned char lead = static_cast<unsigned char>(temporary[at - 1]);
    std::size_t continuations = temporary.size() - at;
    EXPECT_TRUE((lead < 0x80 && continuations == 0) || (lead >= 0xC0 && continuations == 1)) << temporary;
    w->write(reinterpret_cast<const std::uint8_t*>("ok"), 2);
    w->commit();
    EXPECT_EQ(namesHere(), std::vector<std::string>{target});
    EXPECT_TRUE(kit::native::FileSystem::isRegularFile(dir.folder() + target));
  }
}

TEST(FileWriter, APathPastTheOldWindowsLimitIsWrittenAndReadBack) {
  TempDir dir;
  std::string path = dir.folder();
  for (int i = 0; i < 8; ++i) path += "folder-of-forty-characters-in-its-name-" + std::to_string(i) + "/";
  path += "file.txt";
  ASSERT_GT(path.size(), 300u);
  auto w = FileWriter::open(path);
  w->write(reinterpret_cast<const std::uint8_t*>("deep"), 4);
  w->commit();
  EXPECT_TRUE(kit::native::FileSystem::isRegularFile(path));
  std::uint64_t size = 0;
  std::string error;
  kit::native::FileHandle file = kit::native::openForReading(path, size, error);
  ASSERT_NE(file, kit::native::NO_FILE) << error;
  std::uint8_t bytes[8] = {};
  EXPECT_EQ(kit::native::readSome(file, bytes, sizeof bytes, error), 4);
  kit::native::closeFile(file, error);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "deep");
  EXPECT_EQ(size, 4u);
  // And replaced there.
  auto again = FileWriter::open(path);
  again->write(reinterpret_cast<const std::uint8_t*>("deeper"), 6);
  again->commit();
  EXPECT_TRUE(kit::native::FileSystem::removeFile(path));
  EXPECT_FALSE(kit::native::FileSystem::exists(path));
}

TEST(FileWriter, ACountedSourceThatEndsShortIsDamagedAndNothingStaysPending) {
  // Its last report must say nothing is pending, or its listener would wait
  // for the rest for ever; the file is not made.
  TempDir dir;
  auto w = FileWriter::open(dir / "f.bin");
  std::vector<std::pair<double, double>> progress;
  w->setCallbacks([&](double total, double pending) { progress.emplace_back(total, pending); },
                  [](const std::string&) {});
  const std::string text = "0123456789";
  bool given = false;
  w->writeHereFrom(
      [&](std::uint8_t*, std::size_t, const std::uint8_t*& piece) -> std::size_t {
        if (given) return 0;
        given = true;
        piece = reinterpret_cast<const std::uint8_t*>(text.data());
        return text.size();
      },
      text.size() + 6);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().second, 0);
  EXPECT_EQ(w->sourceError(), FileWriter::SOURCE_ENDED_SHORT);
  EXPECT_THROW(w->commit(), runtime::Thrown);
  EXPECT_FALSE(std::filesystem::exists(dir / "f.bin"));
}
