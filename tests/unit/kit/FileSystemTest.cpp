// Links that the player made are followed for writes, tests and reads; a
// linked file is replaced in its own folder, never written into. Beneath the
// storage folder what stands in the way of a write is cleared; nothing
// outside it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestLinks.h"
#include "native/FileSystem.h"
#include "openfl/filesystem/File.h"
#include "openfl/filesystem/FileStream.h"
#include "runtime/Thrown.h"

using kit::native::FileSystem;
using openfl::filesystem::File;
using openfl::filesystem::FileStream;
using testing_support::isLink;
using testing_support::makeLink;
using testing_support::removeLink;
using testing_support::readText;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

namespace {

// Removes the folder and all in it, links themselves, never what they lead to.
void removeWithLinks(const fs::path& dir) {
  // The error_code overloads make a missing folder iterate as empty instead of throwing.
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(dir, ec)) {
    // Links are removed as links before recursing, so neither the recursion nor remove_all below
    // meets one.
    if (isLink(entry.path()))
      removeLink(entry.path());
    else if (entry.is_directory(ec))
      removeWithLinks(entry.path());
  }
  fs::remove_all(dir, ec);
}

// A storage folder of its own (in a fresh XDG_DATA_HOME where the system
// has one), and a folder outside it that links point to.
struct Storage {
  // home serves as the data home for prefPath; outside is the folder that links point to.
  TempDir home;
  TempDir outside;
  std::string root;
  Storage() {
    // The variable holds home's path for the lifetime of dataHome, which is the constructor body.
    testing_support::ScopedEnvironment dataHome("XDG_DATA_HOME", home.path().string());
    // A random suffix gives each Storage its own folder; operator/ below adds no separator, so
    // root must end in one.
    root = FileSystem::prefPath("Orlune", "LinkTest-" + std::to_string(std::random_device{}()));
  }
  ~Storage() {
    // The storage folder is cleared first, then the home that held it.
    removeWithLinks(root);
    removeWithLinks(home.path());
  }
  std::string operator/(const std::string& rel) const { return root + rel; }
};

// True only if open, write and close all succeed; any Thrown makes it false.
bool writes(const std::string& path, const std::string& text) {
  try {
    FileStream w;
    w.open(std::make_shared<File>(path), "write");
    w.writeUTFBytes(text);
    w.close();
    return true;
  } catch (const runtime::Thrown&) {
    return false;
  }
}

// Not every system lets a test make symbolic links, to folders or to files.
bool linksCanBeMade(const TempDir& dir, bool toFiles) {
  // Every probe is removed again, so outside is left empty for tests that compare its listing.
  writeFile(dir / ".probe-target", "");
  // The link to a file is tried only when toFiles is set, and only after the folder link worked.
  bool made = makeLink(dir.path(), dir / ".link-probe") &&
              (!toFiles || makeLink(dir / ".probe-target", dir / ".file-link-probe"));
  removeLink(dir / ".link-probe");
  removeLink(dir / ".file-link-probe");
  fs::remove(dir / ".probe-target");
  return made;
}

}  // namespace

// Checked at run time, so a system without links skips the test instead of failing it.
#define SKIP_WITHOUT_LINKS(storage) \
  if (!linksCanBeMade((storage).outside, true)) GTEST_SKIP() << "no symbolic links on this system"
#define SKIP_WITHOUT_FOLDER_LINKS(storage) \
  if (!linksCanBeMade((storage).outside, false)) GTEST_SKIP() << "no links to folders on this system"

TEST(FileSystem, DataItselfALinkToAFolderElsewhere) {
  Storage s;
  SKIP_WITHOUT_FOLDER_LINKS(s);
  // data itself is the link, so every write below it lands in outside.
  ASSERT_TRUE(makeLink(s.outside.path(), s / "data"));
  EXPECT_TRUE(writes(s / "data/manifest.dat", "x"));
  EXPECT_TRUE(FileSystem::createDirectories(s / "data/sub/deeper"));
  EXPECT_TRUE(writes(s / "data/sub/deeper/f.bin", "y"));
  EXPECT_EQ(readText(s.outside / "manifest.dat"), "x");
  EXPECT_EQ(readText(s.outside / "sub/deeper/f.bin"), "y");
  // The writes went through the link and left it in place.
  EXPECT_TRUE(isLink(s / "data"));
  EXPECT_TRUE(FileSystem::exists(s / "data/manifest.dat"));
  EXPECT_TRUE(FileSystem::isRegularFile(s / "data/sub/deeper/f.bin"));
  EXPECT_TRUE(FileSystem::isDirectory(s / "data/sub"));
}

TEST(FileSystem, ALinkedSubfolderIsWrittenIn) {
  Storage s;
  SKIP_WITHOUT_FOLDER_LINKS(s);
  fs::create_directories(s / "data");
  fs::create_directories(s.outside / "maps");
  ASSERT_TRUE(makeLink(s.outside / "maps", s / "data/maps"));
  EXPECT_TRUE(writes(s / "data/maps/level.map", "new"));
  EXPECT_TRUE(writes(s / "data/maps/sub/more.map", "more"));
  EXPECT_EQ(readText(s.outside / "maps/level.map"), "new");
  EXPECT_EQ(readText(s.outside / "maps/sub/more.map"), "more");
  EXPECT_TRUE(isLink(s / "data/maps"));
  // data holds only the link, with no temporary file beside it.
  EXPECT_EQ(testing_support::namesIn(s / "data"), std::vector<std::string>{"maps"});
}

TEST(FileSystem, ALinkedFileIsReplacedInItsOwnFolderAndTheLinkStays) {
  Storage s;
  SKIP_WITHOUT_LINKS(s);
  fs::create_directories(s / "data");
  writeFile(s.outside / "big.pak", "old");
  // A second name of the same file: a replace never writes into it.
  fs::create_hard_link(s.outside / "big.pak", s.outside / "backup.pak");
  ASSERT_TRUE(makeLink(s.outside / "big.pak", s / "data/big.pak"));
  EXPECT_TRUE(writes(s / "data/big.pak", "new"));
  EXPECT_TRUE(isLink(s / "data/big.pak"));
  EXPECT_EQ(readText(s / "data/big.pak"), "new");
  EXPECT_EQ(readText(s.outside / "big.pak"), "new");
  // backup.pak still reads "old", so big.pak was replaced by a new file instead of being written
  // in place.
  EXPECT_EQ(readText(s.outside / "backup.pak"), "old");
  // No temporary file is left in the link's target folder.
  EXPECT_EQ(testing_support::namesIn(s.outside.path()), (std::vector<std::string>{"backup.pak", "big.pak"}));
  EXPECT_EQ(testing_support::namesIn(s / "data"), std::vector<std::string>{"big.pak"});

  // A link that leads nowhere, or to a folder, is itself replaced by the file.
  fs::create_directories(s.outside / "folder");
  ASSERT_TRUE(makeLink(s.outside / "gone.pak", s / "data/gone.pak"));
  ASSERT_TRUE(makeLink(s.outside / "folder", s / "data/folder.pak"));
  // Each link is replaced by a regular file whose content is its own name.
  for (const char* name : {"data/gone.pak", "data/folder.pak"}) {
    EXPECT_TRUE(writes(s / name, name)) << name;
    EXPECT_FALSE(isLink(s / name)) << name;
    EXPECT_EQ(readText(s / name), name);
  }
  // The dangling link's target was not created, and the linked folder stays empty.
  EXPECT_FALSE(fs::exists(s.outside / "gone.pak"));
  EXPECT_TRUE(fs::is_empty(s.outside / "folder"));
}

TEST(FileSystem, ARegularFileCountsHoweverItIsReached) {
  Storage s;
  SKIP_WITHOUT_LINKS(s);
  // writeFile also creates the data folder.
  writeFile(s / "data/file.exe", "MZ");
  fs::create_directories(s / "data/folder.exe");
  ASSERT_TRUE(makeLink(s / "data/file.exe", s / "data/link.exe"));
  ASSERT_TRUE(makeLink(s / "data/nothing.exe", s / "data/dangling.exe"));
  ASSERT_TRUE(makeLink(s / "data/folder.exe", s / "data/folderlink.exe"));
  ASSERT_TRUE(makeLink(s.outside.path(), s / "data/linkdir"));
  writeFile(s.outside / "inside.exe", "MZ");
  struct Case {
    std::string path;
    bool regular;
  } cases[] = {
      {s / "data/file.exe", true},
      {s / "data/folder.exe", false},
      {s / "data/link.exe", true},
      {s / "data/dangling.exe", false},
      {s / "data/folderlink.exe", false},
      {s / "data/linkdir/inside.exe", true},
      {s / "data/missing.exe", false},
      {s.outside / "inside.exe", true},
  };
  // True for a regular file reached directly, through a file link or through a folder link; false
  // for folders, dangling links and missing names.
  for (auto& c : cases) EXPECT_EQ(FileSystem::isRegularFile(c.path), c.regular) << c.path;
}

TEST(FileSystem, RemoveFileTakesFilesAndLinksNeverFoldersOrTargets) {
  Storage s;
  SKIP_WITHOUT_LINKS(s);
  writeFile(s / "data/file.exe", "MZ");
  writeFile(s.outside / "target.exe", "MZ");
  writeFile(s.outside / "other.exe", "MZ");
  ASSERT_TRUE(makeLink(s.outside / "target.exe", s / "data/link.exe"));
  fs::create_directories(s / "data/folder.exe");
  ASSERT_TRUE(makeLink(s.outside.path(), s / "data/linkdir"));

  EXPECT_TRUE(FileSystem::removeFile(s / "data/file.exe"));
  EXPECT_FALSE(fs::exists(s / "data/file.exe"));
  // Removing a name that is already gone still returns true.
  EXPECT_TRUE(FileSystem::removeFile(s / "data/file.exe"));  // nothing left is no failure
  EXPECT_TRUE(FileSystem::removeFile(s / "data/link.exe"));
  EXPECT_FALSE(isLink(s / "data/link.exe"));
  EXPECT_TRUE(fs::exists(s.outside / "target.exe"));
  // A folder is refused with false and left standing.
  EXPECT_FALSE(FileSystem::removeFile(s / "data/folder.exe"));
  EXPECT_TRUE(fs::is_directory(s / "data/folder.exe"));
  // In a linked folder, the file there goes.
  EXPECT_TRUE(FileSystem::removeFile(s / "data/linkdir/other.exe"));
  EXPECT_FALSE(fs::exists(s.outside / "other.exe"));
  EXPECT_TRUE(fs::exists(s.outside / "target.exe"));
}

TEST(FileSystem, WhatStandsInTheWayBeneathTheStorageFolderIsCleared) {
  Storage s;
  SKIP_WITHOUT_FOLDER_LINKS(s);
  writeFile(s.outside / "keep.txt", "keep");
  // Puts a nested file at rel, so a folder stands where a file must go, and, except under Wine,
  // adds a link inside it that leads to outside.
  auto folderWithALink = [&](const std::string& rel) {
    writeFile(s / (rel + "/inner/deeper/x.bin"), "x");
    // Under Wine a host's link can be seen but not removed itself: there
    // the removal fails rather than touch what it leads to.
    if (!testing_support::linksAreTheHosts()) {
      ASSERT_TRUE(makeLink(s.outside.path(), s / (rel + "/inner/outside")));
    }
  };
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* write;  // a file written, or a folder made when it ends in '/'
  } cases[] = {
      {"a file where a folder must be", [&] { writeFile(s / "data/sub", "file"); }, "data/sub/b.bin"},
      {"a folder where a file must be", [&] { folderWithALink("data/Solvara.exe"); }, "data/Solvara.exe"},
      {"a file where data must be", [&] { writeFile(s / "data", "file"); }, "data/manifest.dat"},
      {"a file where patch must be", [&] { writeFile(s / "patch", "file"); }, "patch/"},
      {"a folder where installation.txt must be", [&] { folderWithALink("patch/installation.txt"); },
       "patch/installation.txt"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from cleared data and patch folders, so no case sees another's leftovers.
    removeWithLinks(s / "data");
    removeWithLinks(s / "patch");
    c.arrange();
    std::string target = s / c.write;
    // A trailing slash asks for folders to be created instead of a file written.
    if (target.back() == '/') {
      EXPECT_TRUE(FileSystem::createDirectories(target));
      EXPECT_TRUE(fs::is_directory(target));
    } else {
      EXPECT_TRUE(writes(target, "new"));
      EXPECT_EQ(readText(target), "new");
    }
    // Nothing a link there led to was touched.
    EXPECT_EQ(testing_support::namesIn(s.outside.path()), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(readText(s.outside / "keep.txt"), "keep");
  }
}

TEST(FileSystem, ALinkToAFileWhereAFolderMustBeIsRemovedItself) {
  Storage s;
  SKIP_WITHOUT_LINKS(s);
  fs::create_directories(s / "data");
  writeFile(s.outside / "keep.txt", "keep");
  ASSERT_TRUE(makeLink(s.outside / "keep.txt", s / "data/lnk"));
  // The link leads to a file where a folder is needed, so the link itself is removed while
  // keep.txt stays.
  EXPECT_TRUE(writes(s / "data/lnk/y.bin", "new"));
  EXPECT_FALSE(isLink(s / "data/lnk"));
  EXPECT_EQ(readText(s / "data/lnk/y.bin"), "new");
  EXPECT_EQ(readText(s.outside / "keep.txt"), "keep");
}

TEST(FileSystem, OutsideTheStorageFolderNothingInTheWayIsRemoved) {
  TempDir dir;
  writeFile(dir / "sub", "file");
  fs::create_directories(dir / "folder.bin/inner");
  // Outside the storage folder, the file "sub" and the folder "folder.bin" block the writes, which
  // fail instead of removing them.
  EXPECT_FALSE(writes(dir / "sub/b.bin", "x"));
  EXPECT_FALSE(writes(dir / "folder.bin", "x"));
  EXPECT_FALSE(FileSystem::createDirectories(dir / "sub/made"));
  EXPECT_EQ(readText(dir / "sub"), "file");
  EXPECT_TRUE(fs::is_directory(dir / "folder.bin/inner"));
}
