// Files written ahead of their turn: how far the threads go, what shows in
// the folder before the caller's commit, the reports held for the caller, a
// failing file among good ones, and a list given up half-way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "native/Loop.h"
#include "native/Folder.h"
#include "native/WriteAhead.h"
#include "runtime/Thrown.h"

using kit::native::FileWriter;
using kit::native::Loop;
using kit::native::WriteAhead;
using testing_support::namesIn;
using testing_support::readText;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

namespace {

// A source that hands out `text` in pieces of at most `piece` bytes, waiting
// `pause` before each, and fails with `failure` before the piece at
// `failAt` (a byte offset) when one is given.
struct Text {
  std::string text;
  std::size_t piece = 1 << 20;
  std::chrono::microseconds pause{0};
  std::string failure;
  std::size_t failAt = 0;
};

Text text(std::string bytes, std::size_t piece = 1 << 20, std::chrono::microseconds pause = {}) {
  Text t;
  t.text = std::move(bytes);
  t.piece = piece;
  t.pause = pause;
  return t;
}

FileWriter::Source sourceOf(const Text& t) {
  auto at = std::make_shared<std::size_t>(0);
  return [t, at](std::uint8_t*, std::size_t room, const std::uint8_t*& piece) -> std::size_t {
    if (t.pause.count() > 0) std::this_thread::sleep_for(t.pause);
    if (!t.failure.empty() && *at >= t.failAt) throw runtime::Thrown(t.failure);
    std::size_t n = std::min({room, t.piece, t.text.size() - *at});
    piece = reinterpret_cast<const std::uint8_t*>(t.text.data()) + *at;
    *at += n;
    return n;
  };
}

// The files of a list, their sources counted as they are made.
struct List {
  std::vector<WriteAhead::File> files;
  std::shared_ptr<std::atomic<std::size_t>> started = std::make_shared<std::atomic<std::size_t>>(0);

  void add(const fs::path& path, const Text& t, std::size_t inputBytes = 0) {
    WriteAhead::File f;
    f.path = path.string();
    f.source = [t, started = started] {
      ++*started;
      return sourceOf(t);
    };
    f.expected = t.text.size();
    f.inputBytes = inputBytes;
    files.push_back(std::move(f));
  }
};

// Waits until `count` reaches `want`, then a little longer to see that it
// goes no further.
std::size_t settle(const std::atomic<std::size_t>& count, std::size_t want) {
  for (int i = 0; i < 1000 && count < want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return count;
}

// A file that no thread had reached yet at its turn is the caller's to write.
std::shared_ptr<FileWriter> writeItself(const std::string& path, const Text& t) {
  auto w = FileWriter::open(path);
  w->writeHereFrom(sourceOf(t), t.text.size());
  return w;
}

bool isTemporary(const std::string& name) { return name.rfind(FileWriter::TEMPORARY_PREFIX, 0) == 0; }

std::vector<std::string> targetsIn(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& n : namesIn(dir))
    if (!isTemporary(n)) out.push_back(n);
  return out;
}

std::size_t temporariesIn(const fs::path& dir) { return namesIn(dir).size() - targetsIn(dir).size(); }

// Whether the system makes files with no name in the folder.
bool unnamedFilesIn(const fs::path& dir) {
  kit::native::Folder folder;
  std::string error;
  if (!folder.open(dir.string(), error)) return false;
  kit::native::FileHandle file = folder.createUnnamedFile(error);
  if (file == kit::native::NO_FILE) return false;
  kit::native::closeFile(file, error);
  return true;
}

struct Reports {
  std::vector<std::pair<double, double>> progress;
  std::vector<std::string> errors;
  void listen(FileWriter& w) {
    w.setCallbacks([this](double total, double pending) { progress.emplace_back(total, pending); },
                   [this](const std::string& e) { errors.push_back(e); });
  }
};

std::string name(std::size_t i) {
  std::string n = std::to_string(i);
  return "f" + std::string(4 - n.size(), '0') + n;
}

}  // namespace

TEST(WriteAhead, GoesAheadWithinItsLimitsAndShowsFilesOnlyAsTheyAreCommitted) {
  struct Case {
    const char* name;
    std::size_t files;
    std::size_t inputBytes;  // of each file
    std::size_t ahead;       // files started before the caller's first turn
  } cases[] = {
      {"many small files: the count limit", WriteAhead::MAX_FILES_AHEAD + 40, 10, WriteAhead::MAX_FILES_AHEAD},
      {"large inputs: the byte limit beyond the first", 10, 8 << 20, 5},
      {"a first file above the byte limit still starts", 3, 40 << 20, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    List list;
    for (std::size_t i = 0; i < c.files; ++i) list.add(dir / name(i), text(name(i) + " bytes", 3), c.inputBytes);
    WriteAhead ahead(std::move(list.files));
    EXPECT_EQ(settle(*list.started, c.ahead), c.ahead);
    // Written ahead, but nothing has its name yet: new files have none at
    // all where the system makes unnamed files, else a temporary one.
    EXPECT_EQ(targetsIn(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(temporariesIn(dir.path()), unnamedFilesIn(dir.path()) ? 0 : c.ahead);

    std::vector<std::string> committed;
    for (std::size_t i = 0; i < c.files; ++i) {
      auto w = ahead.take(i);
      if (i < c.ahead) {
        ASSERT_TRUE(w) << i;
      }
      Reports r;
      if (!w) w = writeItself(dir / name(i), text(name(i) + " bytes", 3));
      r.listen(*w);
      w->commit();
      committed.push_back(name(i));
      // In list order: the files before are in place, none after.
      ASSERT_EQ(targetsIn(dir.path()), committed) << i;
      EXPECT_EQ(readText(dir / name(i)), name(i) + " bytes");
      // The reports made before anyone listened, in order, the last with
      // nothing pending.
      double size = static_cast<double>(name(i).size() + 6);
      ASSERT_FALSE(r.progress.empty());
      EXPECT_EQ(r.progress.back(), std::make_pair(size, 0.0));
      for (std::size_t k = 1; k < r.progress.size(); ++k) EXPECT_LT(r.progress[k].second, r.progress[k - 1].second);
      EXPECT_EQ(r.errors, std::vector<std::string>{});
    }
    EXPECT_EQ(temporariesIn(dir.path()), 0u);
  }
}

TEST(WriteAhead, AFailingFileLeavesNothingAndTheOthersAreWritten) {
  struct Case {
    const char* name;
    bool atStart;  // the source cannot even be made
  } cases[] = {{"fails part-way", false}, {"fails as its source is made", true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    List list;
    list.add(dir / "first.txt", text("first"));
    Text bad = text(std::string(100, 'b'), 10);
    bad.failure = "Invalid data";
    bad.failAt = 30;
    list.add(dir / "bad.txt", bad);
    if (c.atStart) list.files.back().source = []() -> FileWriter::Source { throw runtime::Thrown("Invalid data"); };
    list.add(dir / "last.txt", text("last"));
    // A folder that does not exist is not made ahead: that file is the caller's.
    list.add(dir / "missing/x.txt", text("x"));
    WriteAhead ahead(std::move(list.files));
    settle(*list.started, c.atStart ? 2 : 3);
    EXPECT_FALSE(fs::exists(dir / "missing"));

    ahead.take(0)->commit();
    auto failing = ahead.take(1);
    ASSERT_TRUE(failing);
    Reports r;
    r.listen(*failing);
    try {
      failing->commit();
      ADD_FAILURE() << "committed";
    } catch (const runtime::Thrown& e) {
      EXPECT_STREQ(e.what(), "Invalid data");
    }
    ASSERT_FALSE(r.progress.empty());
    EXPECT_EQ(r.progress.back().second, 0.0);  // ends the write for the listener
    EXPECT_EQ(failing->sourceError(), "Invalid data");
    EXPECT_EQ(r.errors, std::vector<std::string>{});
    EXPECT_EQ(targetsIn(dir.path()), std::vector<std::string>{"first.txt"});
    ahead.take(2)->commit();
    EXPECT_EQ(ahead.take(3), nullptr);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"first.txt", "last.txt"}));
    EXPECT_EQ(readText(dir / "last.txt"), "last");
  }
}

TEST(WriteAhead, GivenUpHalfWayLeavesNoTemporaries) {
  struct Case {
    const char* name;
    std::size_t taken;  // files the caller took and committed before giving up
    bool replacing;     // the files are there already: the new bytes wait under temporary names
  } cases[] = {{"nothing taken", 0, false}, {"two taken", 2, false}, {"two taken of twelve replaced", 2, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    List list;
    std::vector<std::weak_ptr<void>> kept;
    for (std::size_t i = 0; i < 12; ++i) {
      if (c.replacing) writeFile(dir / name(i), "old");
      // Small files for the ones taken; the rest would take minutes, one
      // byte at a time.
      bool taken = i < c.taken;
      list.add(dir / name(i), text(taken ? "done" : std::string(1 << 20, 'x'), 1,
                                   std::chrono::microseconds(taken ? 0 : 500)));
      auto keep = std::make_shared<int>(0);
      kept.push_back(keep);
      list.files.back().keepAlive = keep;
    }
    {
      WriteAhead ahead(std::move(list.files));
      for (std::size_t i = 0; i < c.taken; ++i) {
        auto w = ahead.take(i);
        if (!w) w = writeItself(dir / name(i), text("done"));
        w->commit();
      }
      settle(*list.started, c.taken + WriteAhead::threadsFor(12));
      // New files may have no name at all while they are written.
      if (c.replacing || !unnamedFilesIn(dir.path())) {
        EXPECT_GT(temporariesIn(dir.path()), 0u);
      }
    }
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < (c.replacing ? 12 : c.taken); ++i) expected.push_back(name(i));
    EXPECT_EQ(namesIn(dir.path()), expected);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(readText(dir / name(i)), i < c.taken ? "done" : "old");
    // What the files kept alive is let go on the main loop.
    EXPECT_TRUE(Loop::main().runUntil(
        [&] {
          for (auto& k : kept)
            if (!k.expired()) return false;
          return true;
        },
        5000));
  }
}
