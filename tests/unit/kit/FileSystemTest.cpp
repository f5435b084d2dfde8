// Beneath the storage folder nothing is written, made or removed through a
// symbolic link, and only a regular file counts as one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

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
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(dir, ec)) {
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
  TempDir home;
  TempDir outside;
  std::string root;
  Storage() {
    testing_support::ScopedEnvironment dataHome("XDG_DATA_HOME", home.path().string());
    root = FileSystem::prefPath("Orlune", "LinkTest-" + std::to_string(std::random_device{}()));
  }
  ~Storage() {
    removeWithLinks(root);
    removeWithLinks(home.path());
  }
  std::string operator/(const std::string& rel) const { return root + rel; }
};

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

bool empty(const fs::path& dir) { return fs::is_empty(dir); }

// Not every system lets a test make symbolic links, to folders or to files.
bool linksCanBeMade(const TempDir& dir, bool toFiles) {
  writeFile(dir / ".probe-target", "");
  bool made = makeLink(dir.path(), dir / ".link-probe") &&
              (!toFiles || makeLink(dir / ".probe-target", dir / ".file-link-probe"));
  removeLink(dir / ".link-probe");
  removeLink(dir / ".file-link-probe");
  fs::remove(dir / ".probe-target");
  return made;
}

}  // namespace

#define SKIP_WITHOUT_LINKS(storage) \
  if (!linksCanBeMade((storage).outside, true)) GTEST_SKIP() << "no symbolic links on this system"
#define SKIP_WITHOUT_FOLDER_LINKS(storage) \
  if (!linksCanBeMade((storage).outside, false)) GTEST_SKIP() << "no links to folders on this system"

namespace {

}  // namespace

TEST(FileSystem, NoWriteThroughALinkBeneathTheStorageFolder) {
  Storage s;
  SKIP_WITHOUT_LINKS(s);
  ASSERT_FALSE(s.root.empty());
  fs::create_directories(s / "data");
  ASSERT_TRUE(makeLink(s.outside.path(), s / "data/linkdir"));
  writeFile(s.outside / "victim.txt", "keep");
  ASSERT_TRUE(makeLink(s.outside / "victim.txt", s / "data/linkfile"));

  struct Case {
    const char* path;
    bool written;
  } cases[] = {
      {"data/plain.txt", true},
      {"data/new/deeper/file.txt", true},
      {"data/linkdir/evil.txt", false},
      {"data/linkdir/sub/evil.txt", false},
  };
  for (auto& c : cases) EXPECT_EQ(writes(s / c.path, "x"), c.written) << c.path;
  EXPECT_EQ(readText(s / "data/new/deeper/file.txt"), "x");
  EXPECT_FALSE(FileSystem::createDirectories(s / "data/linkdir/made"));
  EXPECT_EQ(fs::directory_iterator(s.outside.path())->path().filename(), "victim.txt");

  // A link at the file's own name is replaced by the file, never written through.
  EXPECT_TRUE(writes(s / "data/linkfile", "new"));
  EXPECT_FALSE(isLink(s / "data/linkfile"));
  EXPECT_EQ(readText(s / "data/linkfile"), "new");
  EXPECT_EQ(readText(s.outside / "victim.txt"), "keep");
}

TEST(FileSystem, DataItselfALinkIsRefused) {
  Storage s;
  SKIP_WITHOUT_FOLDER_LINKS(s);
  ASSERT_TRUE(makeLink(s.outside.path(), s / "data"));
  EXPECT_FALSE(writes(s / "data/manifest.dat", "x"));
  EXPECT_FALSE(FileSystem::createDirectories(s / "data/sub"));
  EXPECT_TRUE(empty(s.outside.path()));
  // Outside every storage folder, links are followed as before.
  ASSERT_TRUE(makeLink(s.outside.path(), s.home / "elsewhere"));
  EXPECT_TRUE(writes(s.home / "elsewhere/file.txt", "y"));
  EXPECT_EQ(readText(s.outside / "file.txt"), "y");
}

TEST(FileSystem, OnlyARegularFileReachedWithoutLinksCounts) {
  Storage s;
  SKIP_WITHOUT_LINKS(s);
  writeFile(s / "data/file.exe", "MZ");
  fs::create_directories(s / "data/folder.exe");
  ASSERT_TRUE(makeLink(s / "data/file.exe", s / "data/link.exe"));
  ASSERT_TRUE(makeLink(s.outside.path(), s / "data/linkdir"));
  writeFile(s.outside / "inside.exe", "MZ");
  struct Case {
    std::string path;
    bool regular;
  } cases[] = {
      {s / "data/file.exe", true},
      {s / "data/folder.exe", false},
      {s / "data/link.exe", false},
      {s / "data/linkdir/inside.exe", false},
      {s / "data/missing.exe", false},
      {s.outside / "inside.exe", true},  // outside the storage folder
  };
  for (auto& c : cases) EXPECT_EQ(FileSystem::isRegularFile(c.path), c.regular) << c.path;
}

TEST(FileSystem, RemoveFileTakesFilesAndLinksNeverFoldersOrTargets) {
  Storage s;
  SKIP_WITHOUT_LINKS(s);
  writeFile(s / "data/file.exe", "MZ");
  writeFile(s.outside / "target.exe", "MZ");
  ASSERT_TRUE(makeLink(s.outside / "target.exe", s / "data/link.exe"));
  fs::create_directories(s / "data/folder.exe");
  ASSERT_TRUE(makeLink(s.outside.path(), s / "data/linkdir"));

  EXPECT_TRUE(FileSystem::removeFile(s / "data/file.exe"));
  EXPECT_FALSE(fs::exists(s / "data/file.exe"));
  EXPECT_TRUE(FileSystem::removeFile(s / "data/file.exe"));  // nothing left is no failure
  EXPECT_TRUE(FileSystem::removeFile(s / "data/link.exe"));
  EXPECT_FALSE(isLink(s / "data/link.exe"));
  EXPECT_TRUE(fs::exists(s.outside / "target.exe"));
  EXPECT_FALSE(FileSystem::removeFile(s / "data/folder.exe"));
  EXPECT_TRUE(fs::is_directory(s / "data/folder.exe"));
  EXPECT_FALSE(FileSystem::removeFile(s / "data/linkdir/target.exe"));
  EXPECT_TRUE(fs::exists(s.outside / "target.exe"));
}
