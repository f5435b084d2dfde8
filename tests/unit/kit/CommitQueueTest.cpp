// Files put in place on threads of their own: as if in the order handed over,
// all of them by the time the queue is drained (none after a failure:
// posix/CommitQueueFailureTest.cpp).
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
using testing_support::readText;
using testing_support::TempDir;
using testing_support::writtenWriter;
namespace fs = std::filesystem;

TEST(CommitQueue, PutsEveryFileInPlaceInTheOrderHandedOver) {
  TempDir dir;
  CommitQueue commits;
  EXPECT_FALSE(commits.drain());  // nothing handed over yet
  for (int i = 0; i < 200; ++i) commits.push(i, writtenWriter(dir / ("f" + std::to_string(i)), std::to_string(i)));
  // The same name three times: the last one handed over stays.
  for (int i = 0; i < 3; ++i) commits.push(200 + i, writtenWriter(dir / "same", "take " + std::to_string(i)));
  EXPECT_FALSE(commits.drain());
  EXPECT_EQ(namesIn(dir.path()).size(), 201u);  // no temporary file left
  EXPECT_EQ(readText(dir / "f0"), "0");
  EXPECT_EQ(readText(dir / "f199"), "199");
  EXPECT_EQ(readText(dir / "same"), "take 2");
}

TEST(CommitQueue, ANameHandedOverTwiceEndsWithTheLaterFileOnAnyNumberOfThreads) {
  for (unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(threads);
    TempDir dir;
    CommitQueue commits(threads);
    // Written first, all of them, so that none has the name when it is made.
    std::vector<std::shared_ptr<kit::native::FileWriter>> writers;
    for (int i = 0; i < 300; ++i)
      for (const char* text : {"earlier", "later"}) writers.push_back(writtenWriter(dir / ("f" + std::to_string(i)), text));
    for (std::size_t i = 0; i < writers.size(); ++i) commits.push(i, std::move(writers[i]));
    EXPECT_FALSE(commits.drain());
    auto names = namesIn(dir.path());
    EXPECT_EQ(names.size(), 300u);
    for (const auto& name : names) EXPECT_EQ(readText(dir / name), "later") << name;
  }
}
