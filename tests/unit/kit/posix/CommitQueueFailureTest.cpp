// A file that cannot take its name stops the queue: what came after it
// leaves nothing. Its folder is removed under it, which only a system that
// lets a folder with an open file go can do.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestWriters.h"
#include "native/CommitQueue.h"

using kit::native::CommitQueue;
using testing_support::namesIn;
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
