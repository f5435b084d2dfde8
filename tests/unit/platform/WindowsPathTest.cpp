// The full form of a Windows path that the file calls take as it stands:
// no MAX_PATH limit, and no name rewritten.
#include <gtest/gtest.h>

#include "platform/WindowsPath.h"

TEST(WindowsPath, LongFormOfEveryKindOfPath) {
  struct Case {
    const char* path;
    const char* current;
    const char* full;
  } cases[] = {
      // Drive paths, either separator, "." and ".." and repeats resolved.
      {"C:\\Users\\me\\x.txt", "C:\\w", "\\\\?\\C:\\Users\\me\\x.txt"},
      {"C:/Users/me/x.txt", "C:\\w", "\\\\?\\C:\\Users\\me\\x.txt"},
      {"c:\\a\\.\\b\\\\c\\..\\d", "C:\\w", "\\\\?\\c:\\a\\b\\d"},
      {"C:\\..\\..\\x", "C:\\w", "\\\\?\\C:\\x"},
      {"C:\\a\\b\\", "C:\\w", "\\\\?\\C:\\a\\b\\"},
      {"C:\\", "C:\\w", "\\\\?\\C:\\"},
      {"C:", "D:\\w", "\\\\?\\C:\\"},
      // Network paths: the share is the root.
      {"\\\\server\\share\\dir\\x", "C:\\w", "\\\\?\\UNC\\server\\share\\dir\\x"},
      {"//server/share/dir/x", "C:\\w", "\\\\?\\UNC\\server\\share\\dir\\x"},
      {"\\\\server\\share\\..\\..\\x", "C:\\w", "\\\\?\\UNC\\server\\share\\x"},
      {"\\\\server\\share", "C:\\w", "\\\\?\\UNC\\server\\share\\"},
      // Already in the long form, or a device's: as they stand.
      {"\\\\?\\C:\\x\\..\\y", "C:\\w", "\\\\?\\C:\\x\\..\\y"},
      {"//?/C:/x", "C:\\w", "\\\\?\\C:\\x"},
      {"\\\\?\\UNC\\server\\share\\x", "C:\\w", "\\\\?\\UNC\\server\\share\\x"},
      {"\\\\.\\pipe\\name", "C:\\w", "\\\\.\\pipe\\name"},
      // Relative parts, against the current folder.
      {"rel\\x", "C:\\Users\\me\\work", "\\\\?\\C:\\Users\\me\\work\\rel\\x"},
      {"..\\x", "C:\\Users\\me\\work", "\\\\?\\C:\\Users\\me\\x"},
      {".", "C:\\Users\\me\\work", "\\\\?\\C:\\Users\\me\\work"},
      {"\\x\\y", "C:\\Users\\me\\work", "\\\\?\\C:\\x\\y"},
      {"c:rel", "C:\\Users\\me\\work", "\\\\?\\C:\\Users\\me\\work\\rel"},
      {"D:rel", "C:\\Users\\me\\work", "\\\\?\\D:\\rel"},
      {"x", "\\\\srv\\sh\\home", "\\\\?\\UNC\\srv\\sh\\home\\x"},
      {"\\x", "\\\\srv\\sh\\home", "\\\\?\\UNC\\srv\\sh\\x"},
      // Names that Win32 would rewrite stay as they are.
      {"C:\\a\\name. ", "C:\\w", "\\\\?\\C:\\a\\name. "},
      {"C:\\a\\nul.txt", "C:\\w", "\\\\?\\C:\\a\\nul.txt"},
      {"C:\\a\\dir.\\f", "C:\\w", "\\\\?\\C:\\a\\dir.\\f"},
      {"", "C:\\w", ""},
  };
  for (auto& c : cases) EXPECT_EQ(platform::windowsLongPath(c.path, c.current), c.full) << c.path << " in " << c.current;
}

TEST(WindowsPath, PastTheOldLimit) {
  std::string path = "C:\\Users\\me";
  for (int i = 0; i < 40; ++i) path += "\\folder-" + std::to_string(i);
  ASSERT_GT(path.size(), 300u);
  EXPECT_EQ(platform::windowsLongPath(path, "C:\\w"), "\\\\?\\" + path);
}
