/*
 * Checks the runtime's string splitting and replacing, and its path helpers, which accept both
 * slash and backslash as separators.
 */
#include <gtest/gtest.h>

#include "runtime/StringTools.h"

using runtime::Path;
using runtime::StringTools;

TEST(StringTools, SplitKeepsEmptyPieces) {
  using V = std::vector<std::string>;
  EXPECT_EQ(StringTools::split("1..5", "."), (V{"1", "", "5"}));
  // Empty input yields one empty piece, not an empty list, and a separator at either end yields an
  // empty piece on that side.
  EXPECT_EQ(StringTools::split("", "."), (V{""}));
  EXPECT_EQ(StringTools::split("1.0.5.", "."), (V{"1", "0", "5", ""}));
  EXPECT_EQ(StringTools::split(".a", "."), (V{"", "a"}));
}

TEST(StringTools, ReplaceEveryOccurrence) {
  EXPECT_EQ(StringTools::replace("\\sub dir\\file name.ext", "\\", "/"), "/sub dir/file name.ext");
  EXPECT_EQ(StringTools::replace("a b  c", " ", "%20"), "a%20b%20%20c");
  // Matches are replaced left to right without overlap: in "aaa" the first two letters become b
  // and the third stays.
  EXPECT_EQ(StringTools::replace("aaa", "aa", "b"), "ba");
}

TEST(Path, FilePartAndExtension) {
  struct Case {
    const char* path;
    const char* file;
    const char* ext;
  } cases[] = {
      {"\\web\\page.php.bak", "page.php.bak", "bak"},
      {"\\web\\page.php", "page.php", "php"},
      {"\\web\\PAGE.PHP", "PAGE.PHP", "PHP"},
      {"a/b.dir/file", "file", ""},
      {".hidden", ".hidden", "hidden"},
      {"dir\\", "", ""},
  };
  // The extension comes only from the last dot of the file part, so a dot in a directory name
  // gives none. A name that starts with a dot has the rest as its extension, and a trailing
  // separator leaves an empty file part.
  for (auto& c : cases) {
    EXPECT_EQ(Path::withoutDirectory(c.path), c.file) << c.path;
    EXPECT_EQ(Path::extension(c.path), c.ext) << c.path;
  }
}
