// Temporary files that a run left when it ended early are found again by
// the next one wherever they were, through the journals in the storage
// folder, while those of a launcher still running stay.
#include <gtest/gtest.h>

#include <filesystem>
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
using kit::native::Folder;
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

// Holds a file open as a live launcher holds its temporary file.
struct Held {
  Folder folder;
  FileHandle file = NO_FILE;
  Held(const std::string& dir, const std::string& name) {
    std::string error;
    bool taken = false;
    EXPECT_TRUE(folder.open(dir, error)) << error;
    file = folder.createFile(name, taken, error);
    EXPECT_NE(file, NO_FILE) << error;
  }
  ~Held() {
    std::string ignored;
    if (file != NO_FILE) kit::native::closeFile(file, ignored);
  }
};

std::uintmax_t sizeOf(const std::string& path) { return fs::file_size(fs::path(path)); }

}  // namespace

TEST(TemporaryJournal, WhatAnEndedRunLeftGoesWhereverItWasAndLiveFilesStay) {
  Storage s;
  const std::string partial = TemporaryJournal::PARTIAL_PREFIX;
  const std::string download = TemporaryJournal::DOWNLOAD_PREFIX;
  writeFile(s / ("data/sub/" + partial + "Ab12Cd-x.bin"), "left by a killed run");
  writeFile(s / ("data/other/deep/" + partial + "Ef34Gh-y.bin"), "left too");
  writeFile(s / ("data/unlisted/" + partial + "Ij56Kl-z.bin"), "no journal names this folder");
  writeFile(s / (download + "Mn78Op"), "a download that waited here");
  writeFile(s / "data/sub/x.bin", "game file");
  writeFile(s / "data/sub/.x.bin.tmp", "not ours");
  // The journal of a run that has ended: nobody holds it.
  std::string listed = s / "data/sub/" + '\0' + (s / "data/other/deep/") + '\0';
  writeFile(s / (TemporaryJournal::JOURNAL_PREFIX + "0"), listed);
  // A launcher still running: its journal held, its temporary files open.
  Held live(s / "data/sub/", partial + "Qr90St-x.bin");
  Held liveDownload(s.root, download + "Uv12Wx");
  bool held = false;
  std::string error;
  FileHandle liveJournal = kit::native::openHeldFile(s / (TemporaryJournal::JOURNAL_PREFIX + "1"), held, error);
  ASSERT_NE(liveJournal, NO_FILE) << error;
  std::string liveList = s / "data/unlisted/" + '\0';
  ASSERT_TRUE(kit::native::writeAll(liveJournal, reinterpret_cast<const std::uint8_t*>(liveList.data()),
                                    liveList.size(), error));

  TemporaryJournal::sweep(s.root);

  EXPECT_EQ(namesIn(s / "data/sub"), (std::vector<std::string>{partial + "Qr90St-x.bin", ".x.bin.tmp", "x.bin"}));
  EXPECT_TRUE(fs::is_empty(fs::path(s / "data/other/deep")));
  EXPECT_EQ(namesIn(s / "data/unlisted"), std::vector<std::string>{partial + "Ij56Kl-z.bin"});
  EXPECT_EQ(namesIn(s.root), (std::vector<std::string>{download + "Uv12Wx", TemporaryJournal::JOURNAL_PREFIX + "0",
                                                       TemporaryJournal::JOURNAL_PREFIX + "1", "data"}));
  // The ended run's journal is emptied, the live one's left as it was.
  EXPECT_EQ(sizeOf(s / (TemporaryJournal::JOURNAL_PREFIX + "0")), 0u);
  kit::native::closeFile(liveJournal, error);
  EXPECT_EQ(readText(s / (TemporaryJournal::JOURNAL_PREFIX + "1")), liveList);
}

TEST(TemporaryJournal, ARunWritesDownItsFoldersFirstAndForgetsThemWhenNothingIsLeft) {
  Storage s;
  const std::string journal = s / (TemporaryJournal::JOURNAL_PREFIX + "0");
  auto first = FileWriter::open(s / "data/a/x.bin");
  auto second = FileWriter::open(s / "data/b/y.bin");
  EXPECT_EQ(readText(journal), s / "data/a/" + '\0' + (s / "data/b/") + '\0');
  // Held while the run lives: another launcher takes the next journal.
  bool held = false;
  std::string error;
  EXPECT_EQ(kit::native::openHeldFile(journal, held, error), NO_FILE);
  EXPECT_TRUE(held);
  first->commit();
  EXPECT_EQ(sizeOf(journal), readText(journal).size());
  EXPECT_NE(sizeOf(journal), 0u);
  second->abandon();
  EXPECT_EQ(sizeOf(journal), 0u);
  // Outside every storage folder nothing is written down.
  TempDir elsewhere;
  FileWriter::open(elsewhere / "z.bin")->commit();
  EXPECT_EQ(sizeOf(journal), 0u);
  EXPECT_EQ(namesIn(elsewhere.path()), std::vector<std::string>{"z.bin"});
}
