// File references: path forms, the storage folder, folders made on demand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "openfl/display/Application.h"
#include "openfl/filesystem/File.h"
#include "runtime/Thrown.h"

using openfl::filesystem::File;
using testing_support::TempDir;

TEST(File, ResolvePathTakesEitherSeparator) {
  struct Case {
    const char* base;
    const char* path;
    const char* nativePath;
  } cases[] = {
      {"/s/", "data\\manifest.dat", "/s/data/manifest.dat"},
      {"/s/", "patch\\", "/s/patch/"},
      {"/s/", "data\\\\game\\x.txt", "/s/data/game/x.txt"},
      {"/s", "data/a//b", "/s/data/a/b"},
      {"/s/", "/abs/file", "/abs/file"},
      {"C:\\w\\", "x", "C:/w/x"},
  };
  for (auto& c : cases) EXPECT_EQ(File(c.base).resolvePath(c.path)->get_nativePath(), c.nativePath) << c.path;
}

// Each case sets the application's metadata, or installs no application at all, and checks the
// storage folder under XDG_DATA_HOME. The folder is the company, then the file name, each falling
// back to its default when missing. A "build" entry plays no part, and a company alone keeps the
// default file name.
TEST(File, StorageFolderFollowsXdgDataHomeAndTheMetadata) {
  using openfl::display::Application;
  TempDir dir;
  // The value is copied into a string because setenv may invalidate the pointer that getenv
  // returned; the old value is put back at the end.
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  // Application::current is process-wide state read by applicationStorageDirectory, so it is saved
  // here and restored after the cases.
  auto previous = Application::current;
  struct Case {
    std::vector<std::pair<std::string, std::string>> meta;
    bool application;
    const char* folder;
  } cases[] = {
      {{{"build", "622"}, {"company", "Orlune"}, {"file", "SNS-Desktop"}}, true, "Orlune/SNS-Desktop"},
      {{{"company", "Acme"}, {"file", "Tool"}}, true, "Acme/Tool"},
      {{{"company", "Acme"}}, true, "Acme/MyApplication"},
      {{}, true, "MyCompany/MyApplication"},
      {{}, false, "MyCompany/MyApplication"},
  };
  for (auto& c : cases) {
    // When the case has no application, app stays null and the current application is cleared,
    // which still gives the default folder names.
    std::shared_ptr<Application> app;
    if (c.application) {
      app = std::make_shared<Application>();
      for (auto& [key, value] : c.meta) app->setMeta(key, value);
    }
    Application::current = app;
    auto storage = File::applicationStorageDirectory();
    // A folder's path carries no trailing separator; resolving adds one.
    EXPECT_EQ(storage->get_nativePath(), dir.folder() + c.folder);
    // The backslash in "data\\" becomes a separator, so the resolved path ends in "/data/".
    EXPECT_EQ(storage->resolvePath("data\\")->get_nativePath(), dir.folder() + c.folder + "/data/");
    // The folder exists right after it is asked for, which shows that applicationStorageDirectory
    // creates it on demand.
    EXPECT_TRUE(storage->get_isDirectory()) << c.folder;
  }
  Application::current = previous;
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

// The executable's folder is expected to hold the kit_tests binary and to have no trailing
// separator.
TEST(File, ApplicationDirectoryIsTheExecutablesFolder) {
  auto app = File::applicationDirectory()->get_nativePath();
  ASSERT_FALSE(app.empty());
  EXPECT_NE(app.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(app + "/kit_tests"));
}

TEST(File, CreateDirectoryExistsAndFailure) {
  TempDir dir;
  // The backslashes resolve to "a/b/c/", three levels that do not exist yet and that
  // createDirectory must make in one call.
  auto deep = File(dir.folder()).resolvePath("a\\b\\c\\");
  EXPECT_FALSE(deep->get_exists());
  deep->createDirectory();
  EXPECT_TRUE(deep->get_exists());
  EXPECT_TRUE(deep->get_isDirectory());
  deep->createDirectory();  // an existing folder is no failure

  // A regular file named "plain" stands where a folder is needed, so "plain/sub" cannot be made.
  testing_support::writeFile(dir / "plain", "x");
  auto blocked = File(dir.folder()).resolvePath("plain/sub");
  try {
    blocked->createDirectory();
    FAIL() << "no failure";
  } catch (const runtime::Thrown& e) {
    // The message joins the text and the path with no space after the colon.
    EXPECT_EQ(std::string(e.what()), "Could not create directory:" + dir.folder() + "plain/sub");
  }
  // The failed attempt leaves the blocking file as a plain file.
  EXPECT_TRUE(File(dir / "plain").get_exists());
  EXPECT_FALSE(File(dir / "plain").get_isDirectory());
}
