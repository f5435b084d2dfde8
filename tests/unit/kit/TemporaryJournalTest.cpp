// Temporary files that a run left when it ended early are found again by
// the next one wherever they were, through the journals in the storage
// folder, while those of a launcher still running stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "native/FileSystem.h"
#include "native/FileWriter.h"
#include "native/Folder.h"
#include "native/TemporaryJournal.h"

using kit::native::FileHandle;
using kit::native::FileSystem;
using kit::native::FileWriter;
using kit::native::NO_FILE;
using kit::native::TemporaryJournal;
using testing_support::namesIn;
using testing_support::readText;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

namespace {

// A storage folder of its own (in a fresh XDG_DATA_HOME where the system
// has one).
struct Storage {
  TempDir home;
  std::string root;
  Storage() {
    testing_support::ScopedEnvironment dataHome("XDG_DATA_HOME", home.path().string());
    root = FileSystem::prefPath("Orlune", "JournalTest-" + std::to_string(std::random_device{}()));
    for (char& c : root)
      if (c == '\\') c = '/';
  }
  ~Storage() {
    std::error_code ec;
    fs::remove_all(fs::path(root), ec);
  }
  std::string operator/(const std::string& rel) const { return root + rel; }
};

std::uintmax_t sizeOf(const std::string& path) { return fs::file_size(fs::path(path)); }

}  // namespace

namespace {
// A journal's text: a mark, then folders, each ended by a NUL.
std::string journalText(const std::string& mark, const std::vector<std::string>& folders) {
  std::string text = mark + '\0';
  for (auto& f : folders) text += f + '\0';
  return text;
}
}  // namespace

TEST(TemporaryJournal, WhatAnEndedRunLeftGoesWhereverItWasAndALiveRunsStays) {
  Storage s;
  const std::string partial = TemporaryJournal::PARTIAL_PREFIX;
  const std::string download = TemporaryJournal::DOWNLOAD_PREFIX;
  // A run that was killed: its journal, with its mark and two folders, and
  // its files there, in no folder a later run need write to.
  // (This run holds journal 0, taken when it was handed the folder.)
  writeFile(s / (TemporaryJournal::JOURNAL_PREFIX + "5"),
            journalText("Ab12Cd34Ef", {s / "data/sub/", s / "data/other/deep/"}));
  writeFile(s / ("data/sub/" + partial + "Ab12Cd34Ef-1-x.bin"), "left by the killed run");
  writeFile(s / ("data/other/deep/" + partial + "Ab12Cd34Ef-2-y.bin"), "left too");
  writeFile(s / (download + "Mn78Op"), "a download that waited here");
  writeFile(s / "data/sub/x.bin", "game file");
  writeFile(s / "data/sub/.x.bin.tmp", "not ours");
  // A launcher still running: its journal held, its file in a folder that
  // the killed run's journal names as well.
  bool held = false;
  std::string error;
  FileHandle liveJournal = kit::native::openHeldFile(s / (TemporaryJournal::JOURNAL_PREFIX + "6"), held, error);
  ASSERT_NE(liveJournal, NO_FILE) << error;
  std::string liveList = journalText("Qr90St12Uv", {s / "data/sub/"});
  ASSERT_TRUE(kit::native::writeAll(liveJournal, reinterpret_cast<const std::uint8_t*>(liveList.data()),
                                    liveList.size(), error));
  writeFile(s / ("data/sub/" + partial + "Qr90St12Uv-1-x.bin"), "being written");

  TemporaryJournal::sweep(s.root);

  EXPECT_EQ(namesIn(s / "data/sub"),
            (std::vector<std::string>{partial + "Qr90St12Uv-1-x.bin", ".x.bin.tmp", "x.bin"}));
  EXPECT_TRUE(fs::is_empty(fs::path(s / "data/other/deep")));
  EXPECT_EQ(namesIn(s.root), (std::vector<std::string>{TemporaryJournal::JOURNAL_PREFIX + "0",
                                                       TemporaryJournal::JOURNAL_PREFIX + "5",
                                                       TemporaryJournal::JOURNAL_PREFIX + "6", "data"}));
  // The ended run's journal is emptied, the live one's left as it was.
  EXPECT_EQ(sizeOf(s / (TemporaryJournal::JOURNAL_PREFIX + "5")), 0u);
  kit::native::closeFile(liveJournal, error);
  EXPECT_EQ(readText(s / (TemporaryJournal::JOURNAL_PREFIX + "6")), liveList);
  // Once that launcher has ended, the next start takes what it left.
  TemporaryJournal::sweep(s.root);
  EXPECT_EQ(namesIn(s / "data/sub"), (std::vector<std::string>{".x.bin.tmp", "x.bin"}));
}

TEST(TemporaryJournal, ARunHoldsItsJournalAndWritesDownItsFoldersFirst) {
  Storage s;
  const std::string journal = s / (TemporaryJournal::JOURNAL_PREFIX + "0");
  // The run's mark (in its files' names too), from the moment it was handed
  // the folder.
  const std::string& own = TemporaryJournal::ownPrefix();
  const std::string mark = own.substr(TemporaryJournal::PARTIAL_PREFIX.size(),
                                      own.size() - TemporaryJournal::PARTIAL_PREFIX.size() - 1);
  EXPECT_EQ(readText(journal), journalText(mark, {}));
  // Replaces, whose bytes wait under temporary names (a new file may have
  // none at all).
  for (const char* name : {"data/a/x.bin", "data/b/y.bin", "data/a/z.bin"}) writeFile(s / name, "old");
  for (std::size_t i = 0; i < TemporaryJournal::FOLDERS_KEPT; ++i)
    writeFile(s / ("data/many/" + std::to_string(i) + "/f.bin"), "old");
  auto first = FileWriter::open(s / "data/a/x.bin");
  auto second = FileWriter::open(s / "data/b/y.bin");
  // Then the two folders, before their files were made.
  EXPECT_EQ(readText(journal), journalText(mark, {s / "data/a/", s / "data/b/"}));
  EXPECT_EQ(namesIn(s / "data/a").at(0).rfind(own, 0), 0u);  // before "x.bin"
  // Held since the run was handed the folder: another launcher takes the
  // next journal.
  bool held = false;
  std::string error;
  EXPECT_EQ(kit::native::openHeldFile(journal, held, error), NO_FILE);
  EXPECT_TRUE(held);
  first->commit();
  second->abandon();
  // A folder is written down once; a long list starts again once no file
  // of the run is left.
  for (int i = 0; i < 3; ++i) FileWriter::open(s / "data/a/z.bin")->commit();
  EXPECT_EQ(readText(journal), journalText(mark, {s / "data/a/", s / "data/b/"}));
  std::vector<std::shared_ptr<FileWriter>> many;
  for (std::size_t i = 0; i < TemporaryJournal::FOLDERS_KEPT; ++i)
    many.push_back(FileWriter::open(s / ("data/many/" + std::to_string(i) + "/f.bin")));
  EXPECT_GT(sizeOf(journal), TemporaryJournal::FOLDERS_KEPT * s.root.size());
  for (auto& w : many) w->commit();
  EXPECT_EQ(readText(journal), journalText(mark, {}));
  // Outside every storage folder nothing is written down.
  TempDir elsewhere;
  writeFile(elsewhere / "z.bin", "old");
  FileWriter::open(elsewhere / "z.bin")->commit();
  EXPECT_EQ(readText(journal), journalText(mark, {}));
  EXPECT_EQ(namesIn(elsewhere.path()), std::vector<std::string>{"z.bin"});
}
