// Files put in place on a thread of their own: in the order handed over,
// all of them by the time the queue is drained, and none after a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "native/CommitQueue.h"
#include "native/FileWriter.h"

using kit::native::CommitQueue;
using kit::native::FileWriter;
using testing_support::namesIn;
using testing_support::readText;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<FileWriter> written(const fs::path& path, const std::string& text) {
  auto w = FileWriter::open(path.string());
  w->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return w;
}

}  // namespace

TEST(CommitQueue, PutsEveryFileInPlaceInTheOrderHandedOver) {
  TempDir dir;
  CommitQueue commits;
  EXPECT_FALSE(commits.drain());  // nothing handed over yet
  for (int i = 0; i < 200; ++i) commits.push(i, written(dir / ("f" + std::to_string(i)), std::to_string(i)));
  // The same name three times: the last one handed over stays.
  for (int i = 0; i < 3; ++i) commits.push(200 + i, written(dir / "same", "take " + std::to_string(i)));
  EXPECT_FALSE(commits.drain());
  EXPECT_EQ(namesIn(dir.path()).size(), 201u);  // no temporary file left
  EXPECT_EQ(readText(dir / "f0"), "0");
  EXPECT_EQ(readText(dir / "f199"), "199");
  EXPECT_EQ(readText(dir / "same"), "take 2");
}

TEST(CommitQueue, TheFirstFailureStopsItAndWhatCameAfterLeavesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder with an open file in it cannot be removed here";
#else
  TempDir dir;
  fs::create_directories(dir / "gone");
  CommitQueue commits;
  commits.push(1, written(dir / "before", "before"));
  auto failing = written(dir.path() / "gone" / "file", "lost");
  // Its folder goes before its turn: it cannot take its name.
  fs::remove_all(dir / "gone");
  commits.push(2, failing);
  failing.reset();
  commits.push(3, written(dir / "after", "after"));
  auto failure = commits.drain();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->tag, 2u);
  EXPECT_NE(failure->message.find("Could not write file:"), std::string::npos) << failure->message;
  // Later files are dropped, now and from now on.
  commits.push(4, written(dir / "later", "later"));
  EXPECT_TRUE(commits.drain());
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"before"});
#endif
}
