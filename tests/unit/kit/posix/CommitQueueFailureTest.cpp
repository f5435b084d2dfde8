// A file that cannot take its name stops the queue: what came after it
// leaves nothing. Its folder is removed under it, which only a system that
// lets a folder with an open file go can do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestWriters.h"
#include "native/CommitQueue.h"

using kit::native::CommitQueue;
using testing_support::namesIn;
using testing_support::readText;
using testing_support::TempDir;
using testing_support::writtenWriter;
namespace fs = std::filesystem;

TEST(CommitQueue, TheFirstFailureStopsItAndWhatCameAfterLeavesNothing) {
  TempDir dir;
  fs::create_directories(dir / "gone");
  CommitQueue commits;
  commits.push(1, writtenWriter(dir / "before", "before"));
  auto failing = writtenWriter(dir.path() / "gone" / "file", "lost");
  // Its folder goes before its turn: it cannot take its name.
  fs::remove_all(dir / "gone");
  commits.push(2, failing);
  failing.reset();
  commits.push(3, writtenWriter(dir / "after", "after"));
  auto failure = commits.drain();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->tag, 2u);
  EXPECT_NE(failure->message.find("Could not write file:"), std::string::npos) << failure->message;
  // Later files are dropped, now and from now on.
  commits.push(4, writtenWriter(dir / "later", "later"));
  EXPECT_TRUE(commits.drain());
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"before"});
}

TEST(CommitQueue, FilesAfterAFailureLeaveNothingThoughThreadsNamedThemFirst) {
  TempDir dir;
  fs::create_directories(dir / "gone");
  {
    std::ofstream(dir / "old") << "old";
  }
  CommitQueue commits(4);
  commits.push(0, writtenWriter(dir / "before", "before"));
  auto failing = writtenWriter(dir.path() / "gone" / "file", "lost");
  fs::remove_all(dir / "gone");
  // Handed over together, so that the threads get to new files after the
  // failing one before its turn comes.
  std::vector<std::shared_ptr<kit::native::FileWriter>> after;
  for (int i = 0; i < 300; ++i) after.push_back(writtenWriter(dir / ("after" + std::to_string(i)), "after"));
  auto replacing = writtenWriter(dir / "old", "new");
  commits.push(1, std::move(failing));
  for (int i = 0; i < 150; ++i) commits.push(2 + i, std::move(after[i]));
  commits.push(200, std::move(replacing));
  for (int i = 150; i < 300; ++i) commits.push(300 + i, std::move(after[i]));
  auto failure = commits.drain();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->tag, 1u);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"before", "old"}));
  EXPECT_EQ(readText(dir / "old"), "old");
}
