// Archive entry records: names, extensions and parents from paths.
#include <gtest/gtest.h>

#include "TestRegistry.h"
#include "hxZip/zip/ZipObject.h"
#include "runtime/Reflect.h"

using hxZip::zip::ZipObject;
using runtime::zip::Entry;

namespace {

// Builds a reader entry from a path alone. Its data is an empty but non-null byte buffer, so each
// ZipObject built from it gets everything else from the path.
Entry entry(const std::string& path) {
  Entry e;
  e.fileName = path;
  e.data = std::make_shared<runtime::Bytes>();
  return e;
}

}  // namespace

// The table pins the exact results. One directory level gives name "docs" and parent "a/". Two or
// more levels give "/docs" and a parent with no trailing slash. Backslash paths never count as
// directories and give an empty parent. "." and ".." alone give an empty name. An extension is
// whatever follows the last dot, so ".hidden" has the extension "hidden".
TEST(ZipObject, NamesFromPaths) {
  struct Case {
    const char* path;
    bool isDirectory;
    const char* name;
    const char* extension;
    const char* parent;
  } cases[] = {
      {"f.txt", false, "f.txt", "txt", ""},
      {"a/f.txt", false, "f.txt", "txt", "a/"},
      {"a/b/f.txt", false, "f.txt", "txt", "a/b"},
      {"a/b/c/f.txt", false, "f.txt", "txt", "a/b/c"},
      {"/f.txt", false, "f.txt", "txt", "/"},
      {"docs/", true, "docs", "", ""},
      {"a/docs/", true, "docs", "", "a/"},
      {"a/b/docs/", true, "/docs", "", "a/b"},
      {"a/b/c/docs/", true, "/docs", "", "a/b/c"},
      {"a/b/my.dir/", true, "/my.dir", "dir", "a/b"},
      {"/docs/", true, "docs", "", "/"},
      {"a/docs//", true, "docs", "", "a/"},
      {"/", true, "", "", ""},
      {"a\\docs\\", false, "", "", ""},
      {"a\\b\\f.txt", false, "f.txt", "txt", ""},
      {"archive.tar.gz", false, "archive.tar.gz", "gz", ""},
      {".hidden", false, ".hidden", "hidden", ""},
      {"README", false, "README", "", ""},
      {"", false, "", "", ""},
      {"..", false, "", "", ""},
      {".", false, "", "", ""},
      {"a/..", false, "..", "", "a/"},
  };
  // The path must come back unchanged. The other checks print the path when they fail, so a
  // failing row can be told apart.
  for (auto& c : cases) {
    ZipObject o(entry(c.path));
    EXPECT_EQ(o.path, c.path);
    EXPECT_EQ(o.isDirectory, c.isDirectory) << c.path;
    EXPECT_EQ(o.name, c.name) << c.path;
    EXPECT_EQ(o.extension, c.extension) << c.path;
    EXPECT_EQ(o.get_parent(), c.parent) << c.path;
  }
}

// size follows dataSize (1000), not fileSize (5000). creationDate is built from fileTime, and the
// leap day 2020-02-29 must survive the round trip through toString.
TEST(ZipObject, FieldsFromTheReaderEntry) {
  Entry e = entry("a/data.bin");
  e.data->b.assign(1000, 7);
  e.dataSize = 1000;
  e.fileSize = 5000;
  e.compressed = true;
  e.crc32 = -2;
  e.fileTime = runtime::zip::DateTime{2020, 2, 29, 23, 59, 58};
  auto shared = e.data;
  // The const-reference constructor copies the byte buffer: the contents match the entry's, but
  // the pointer differs.
  ZipObject copied(static_cast<const Entry&>(e));
  EXPECT_EQ(copied.size, 1000);
  EXPECT_TRUE(copied.compressed);
  EXPECT_EQ(copied.crc32, -2);
  EXPECT_EQ(copied.creationDate.toString(), "2020-02-29 23:59:58");
  ASSERT_TRUE(copied.data);
  EXPECT_EQ(copied.data->b, shared->b);
  EXPECT_NE(static_cast<runtime::Bytes*>(copied.data.get()), shared.get());  // a copy

  // Moving the same entry after the copy still hands over all 1000 bytes, with the read position
  // at 0.
  ZipObject moved(std::move(e));
  EXPECT_EQ(moved.data->b.size(), 1000u);
  EXPECT_EQ(moved.data->position, 0u);

  // A null data pointer and an unset crc32 carry over as empty, without a crash.
  Entry none = entry("x");
  none.data = nullptr;
  none.crc32.reset();
  ZipObject empty(std::move(none));
  EXPECT_FALSE(empty.data);
  EXPECT_FALSE(empty.crc32);
}

// Through reflection, "parent" is readable only as a property through get_parent; as a plain field
// it reads null, and setting it throws. Setting name from 12 stores the text "12". A size given as
// non-numeric text becomes 0.
TEST(ZipObject, ByName) {
  testing_support::registerClassesOnce();
  auto o = std::make_shared<ZipObject>(entry("a/b/docs/"));
  runtime::Dynamic d(o);
  EXPECT_EQ(runtime::Reflect::getProperty(d, "parent"), runtime::Dynamic("a/b"));
  EXPECT_TRUE(runtime::Reflect::field(d, "parent").isNull());
  EXPECT_ANY_THROW(runtime::Reflect::setField(d, "parent", runtime::Dynamic("x")));
  runtime::Reflect::setField(d, "name", runtime::Dynamic(12));
  EXPECT_EQ(o->name, "12");
  runtime::Reflect::setField(d, "size", runtime::Dynamic("no number"));
  EXPECT_EQ(o->size, 0);
  EXPECT_EQ(runtime::Reflect::callMethod(d, "__getDirectoryName", {}), runtime::Dynamic("/docs"));
  // The instance field list is compared in order, and it includes the two methods.
  auto fields = runtime::Type::getInstanceFields(runtime::Type::resolveClass("hxZip.zip.ZipObject"));
  std::vector<std::string> expected = {"name", "path", "extension", "parent", "creationDate", "isDirectory",
                                       "data", "size", "crc32", "compressed", "get_parent", "__getDirectoryName"};
  EXPECT_EQ(fields, expected);
}
