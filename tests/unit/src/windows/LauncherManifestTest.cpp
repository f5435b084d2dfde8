// Both launchers carry the application manifest that makes them take paths
// longer than MAX_PATH.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

TEST(LauncherManifest, BothLaunchersAreLongPathAware) {
  for (const char* program : {"/SNS-Desktop.exe", "/test-launcher/SNS-Desktop-test.exe"}) {
    std::string path = std::string(SNS_BUILD_DIR) + program;
    // Loading as a data file and image resource maps the executable only to read its resources,
    // without running its code.
    HMODULE image = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr) << path;
    HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(found, nullptr) << path;
    HGLOBAL loaded = LoadResource(image, found);
    ASSERT_NE(loaded, nullptr) << path;
    // The resource data carries no terminator, so its length comes from SizeofResource.
    std::string manifest(static_cast<const char*>(LockResource(loaded)), SizeofResource(image, found));
    // The element must match exactly, with its namespace and the value true; on a miss the whole
    // manifest is printed.
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
                            "</longPathAware>"),
              std::string::npos)
        << manifest;
    FreeLibrary(image);
  }
}
