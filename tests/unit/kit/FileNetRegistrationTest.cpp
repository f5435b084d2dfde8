// The file and URL classes by name.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestRegistry.h"
#include "openfl/filesystem/File.h"
#include "openfl/net/URLLoader.h"
#include "runtime/Reflect.h"

using runtime::Dynamic;
using runtime::Reflect;
using runtime::Type;

TEST(FileNetRegistration, CreateReadAndCallByName) {
  // Registration must come before any lookup of these classes by name.
  testing_support::registerClassesOnce();
  testing_support::TempDir dir;
  auto file = Type::createInstance(Type::resolveClass("openfl.filesystem.File"), {Dynamic(dir.folder())});
  // The backslash in the relative path is read as a separator, as the expected "a/b.txt" shows.
  auto sub = Reflect::callMethod(file, "resolvePath", {Dynamic("a\\b.txt")});
  // Both separators read alike; the temporary folder itself may be a Windows path.
  EXPECT_EQ(Reflect::getProperty(sub, "nativePath"),
            Dynamic(openfl::filesystem::File::normalise(dir.folder()) + "a/b.txt"));
  // Nothing has been written yet, so the property reads false.
  EXPECT_EQ(Reflect::getProperty(sub, "exists"), Dynamic(false));

  auto* streamClass = Type::resolveClass("openfl.filesystem.FileStream");
  ASSERT_TRUE(streamClass);
  EXPECT_EQ(Type::getClassName(Type::getSuperClass(streamClass)), "openfl.events.EventDispatcher");
  auto stream = Type::createInstance(streamClass, {});
  // Opening for "write" through reflection; the text reaches the file only once close is called.
  Reflect::callMethod(stream, "open", {sub, Dynamic("write")});
  Reflect::callMethod(stream, "writeUTFBytes", {Dynamic("by name")});
  Reflect::callMethod(stream, "close", {});
  EXPECT_EQ(testing_support::readText(dir / "a/b.txt"), "by name");

  auto request = Type::createInstance(Type::resolveClass("openfl.net.URLRequest"), {Dynamic("https://localhost/")});
  EXPECT_EQ(Reflect::field(request, "url"), Dynamic("https://localhost/"));
  auto loader = Type::createInstance(Type::resolveClass("openfl.net.URLLoader"), {});
  EXPECT_EQ(Reflect::field(loader, "dataFormat"), Dynamic("text"));
  // The static BINARY value set by name shows up in the native field as "binary".
  Reflect::setField(loader, "dataFormat", Reflect::getStatic(Type::resolveClass("openfl.net.URLLoaderDataFormat"), "BINARY"));
  EXPECT_EQ(loader.as<openfl::net::URLLoader>()->dataFormat, "binary");
  // Before any load, bytesTotal reads as the double 0.0.
  EXPECT_EQ(Reflect::field(loader, "bytesTotal"), Dynamic(0.0));
}
