// Putting a temporary file in the place of its target.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "platform/FileReplace.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readText;
using testing_support::TempDir;
using testing_support::writeFile;

// Copies the path's UTF-8 bytes into a std::string for replaceFile, which takes narrow strings;
// copying through iterators works whether u8string returns std::string (C++17) or std::u8string
// (C++20).
std::string utf8(const fs::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

struct Case {
  const char* name;
  bool targetExists;
};

class FileReplaceTest : public testing::TestWithParam<Case> {};

TEST_P(FileReplaceTest, TheTargetHoldsTheNewContentAndTheTemporaryIsGone) {
  TempDir dir;
  // Names beyond ASCII reach the system unchanged.
  const fs::path target = dir.path() / u8"manifest \u00e9\u65e5.dat";
  const fs::path temporary = dir.path() / u8".manifest \u00e9\u65e5.dat.tmp";
  // In the Missing case the target is absent, so the replace must also work as a plain rename; the
  // old text is longer than "new", so leftover bytes would show if the target were overwritten
  // without truncation.
  if (GetParam().targetExists) writeFile(target, "old content, longer than the new");
  writeFile(temporary, "new");
  std::string error;
  ASSERT_TRUE(platform::replaceFile(utf8(temporary), utf8(target), error)) << error;
  EXPECT_EQ(readText(target), "new");
  // The temporary must be moved into place, not copied.
  EXPECT_FALSE(fs::exists(temporary));
}

// Runs the test once per Case, naming each instance by the Case's name, Existing or Missing.
INSTANTIATE_TEST_SUITE_P(Target, FileReplaceTest,
                         testing::Values(Case{"Existing", true}, Case{"Missing", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileReplace, FailureLeavesBothFilesAndSaysWhy) {
  TempDir dir;
  const fs::path target = dir.path() / "target";
  writeFile(target, "old");
  std::string error;
  // First failure: no temporary exists, so replaceFile must return false, fill error, and leave
  // the target's old content.
  EXPECT_FALSE(platform::replaceFile(utf8(dir.path() / "no-temporary"), utf8(target), error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(readText(target), "old");

  // Second failure: the target is a directory, and the "inside" child makes it non-empty, so no
  // file can take its place.
  const fs::path folder = dir.path() / "folder";
  fs::create_directories(folder / "inside");
  const fs::path temporary = dir.path() / "temporary";
  writeFile(temporary, "new");
  error.clear();
  EXPECT_FALSE(platform::replaceFile(utf8(temporary), utf8(folder), error));
  EXPECT_FALSE(error.empty());
  // After the failure the temporary is still there with its content.
  EXPECT_EQ(readText(temporary), "new");
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
}

}  // namespace
