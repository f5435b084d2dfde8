/*
 * Checks the reflection view of core::Config and ManifestResources, and the embedded resource
 * table. A fixture registers all classes once and calls Config's __boot before each test;
 * ManifestResourcesTest inherits it unchanged. Static fields are read and written through Reflect
 * by class name: text fields store the string form of any value, and constants are listed but
 * cannot be reached.
 */
#include <gtest/gtest.h>

#include "ManifestResources.h"
#include "TestRegistry.h"
#include "__ASSET__manifest_default_json.h"
#include "core/Config.h"
#include "runtime/Reflect.h"
#include "runtime/Resources.h"
#include "runtime/Thrown.h"

using runtime::Dynamic;
using runtime::Reflect;
using runtime::Type;

class ConfigTest : public ::testing::Test {
protected:
  void SetUp() override {
    testing_support::registerClassesOnce();
    core::Config::__boot();
  }
};

TEST_F(ConfigTest, ListsAllSevenStaticFieldsInOrder) {
  auto* c = Type::resolveClass("core.Config");
  ASSERT_TRUE(c);
  // getClassFields also lists the constant patcherVersion, even though it cannot be read or
  // written by name; Config has no instance fields.
  EXPECT_EQ(Type::getClassFields(c),
            (std::vector<std::string>{"patcherVersion", "manifestURL", "manifestData", "authToken", "language",
                                      "country", "entryTag"}));
  EXPECT_TRUE(Type::getInstanceFields(c).empty());
}

TEST_F(ConfigTest, TextFieldsStoreTheStringForm) {
  auto* c = Type::resolveClass("core.Config");
  // A number is stored as its text, null empties the optional, and manifestData keeps the very
  // same object rather than a copy.
  Reflect::setStatic(c, "language", Dynamic(5));
  EXPECT_EQ(core::Config::language, "5");
  Reflect::setStatic(c, "language", Dynamic());
  EXPECT_FALSE(core::Config::language.has_value());
  Reflect::setStatic(c, "authToken", Dynamic(1.5));
  EXPECT_EQ(Reflect::getStatic(c, "authToken").asString(), "1.5");
  auto doc = runtime::makeObject({{"a", Dynamic(1)}});
  Reflect::setStatic(c, "manifestData", Dynamic(doc));
  EXPECT_EQ(core::Config::manifestData.asObject(), doc);
}

TEST_F(ConfigTest, ConstantsAreNotReachableByName) {
  auto* c = Type::resolveClass("core.Config");
  EXPECT_EQ(core::Config::patcherVersion, "1.0.5");
  // The constant keeps its value in C++, but by name it reads as null and refuses writes, exactly
  // like an unknown name.
  EXPECT_TRUE(Reflect::getStatic(c, "patcherVersion").isNull());
  EXPECT_THROW(Reflect::setStatic(c, "patcherVersion", Dynamic("9.9.9")), runtime::Thrown);
  EXPECT_EQ(core::Config::patcherVersion, "1.0.5");
  // Exactly like an unknown name.
  EXPECT_TRUE(Reflect::getStatic(c, "noSuchField").isNull());
  EXPECT_THROW(Reflect::setStatic(c, "noSuchField", Dynamic(1)), runtime::Thrown);
}

TEST_F(ConfigTest, ManifestUrlIsHttpsOnTheManifestPath) {
  const std::string& url = core::Config::manifestURL;
  EXPECT_EQ(url.rfind("https://", 0), 0u);
  EXPECT_EQ(url.substr(url.size() - std::string("/update/manifest.json").size()), "/update/manifest.json");
}

class ManifestResourcesTest : public ConfigTest {};

TEST_F(ManifestResourcesTest, ReflectionListsFieldsThenInit) {
  auto* c = Type::resolveClass("ManifestResources");
  ASSERT_TRUE(c);
  // init comes last, after the three fields, and takes one argument.
  EXPECT_EQ(Type::getClassFields(c),
            (std::vector<std::string>{"preloadLibraries", "preloadLibraryNames", "rootPath", "init"}));
  EXPECT_EQ(Reflect::staticMethod(c, "init").asFunction()->arity, 1);
}

TEST_F(ManifestResourcesTest, RootPathRules) {
  struct Case {
    Dynamic config;
    const char* rootPath;
  } cases[] = {
      {Dynamic(), "./"},
      {Dynamic(runtime::makeObject({{"rootPath", Dynamic("assets")}})), "assets"},
      {Dynamic(runtime::makeObject({{"rootPath", Dynamic("")}})), ""},
      {Dynamic(runtime::makeObject({{"rootPath", Dynamic()}})), "./"},
      {Dynamic(runtime::makeObject({{"width", Dynamic(800)}})), "./"},
  };
  for (auto& k : cases) {
    // With no config, or a config whose rootPath is null or absent, rootPath is ./, while a given
    // string, even an empty one, is used as is; each init leaves exactly one preload library and
    // no library names.
    ManifestResources::init(k.config);
    EXPECT_EQ(ManifestResources::rootPath, k.rootPath);
    ASSERT_EQ(ManifestResources::preloadLibraries->size(), 1u);
    EXPECT_TRUE(ManifestResources::preloadLibraryNames->empty());
  }
  auto* c = Type::resolveClass("ManifestResources");
  // A write by name stores a number's text form, as Config's text fields do.
  Reflect::setStatic(c, "rootPath", Dynamic(7));
  EXPECT_EQ(ManifestResources::rootPath, "7");
}

TEST_F(ManifestResourcesTest, ResourceTableHasTheFourEntries) {
  // The table holds four names, three of which are checked below.
  EXPECT_EQ(runtime::Resources::names().size(), 4u);
  auto a = runtime::Resources::getBytes("__ASSET__:file___ASSET__manifest_default_json");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->toString(), ManifestResources::DEFAULT_MANIFEST);
  EXPECT_EQ(a->length(), 91u);
  auto b = runtime::Resources::getBytes("__ASSET__:file___ASSET__manifest_default_json");
  // Each lookup returns its own copy, so changing the first copy's first byte leaves the second
  // copy's { in place.
  EXPECT_NE(a, b);  // each lookup a fresh copy
  a->b[0] = 'X';
  EXPECT_EQ(b->b[0], '{');
  // Resource names are matched case-sensitively.
  EXPECT_EQ(runtime::Resources::getBytes("__asset__:file___asset__manifest_default_json"), nullptr);
  EXPECT_EQ(runtime::Resources::getBytes("LIME_font_ui_OpenSansFont")->length(), 217360u);
  EXPECT_EQ(runtime::Resources::getBytes("LIME_font_ui_ElectrolizeFont")->length(), 52404u);
}

TEST_F(ManifestResourcesTest, DefaultManifestAssetByName) {
  auto* c = Type::resolveClass("__ASSET__manifest_default_json");
  ASSERT_TRUE(c);
  // Creating the asset class ignores its arguments: an empty list and an unrelated one yield the
  // same 91 bytes.
  for (auto args : {runtime::Array{}, runtime::Array{Dynamic(3), Dynamic("junk")}}) {
    auto v = Type::createInstance(c, args);
    auto bytes = v.as<runtime::Bytes>();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->length(), 91u);
    EXPECT_EQ(bytes->toString(), ManifestResources::DEFAULT_MANIFEST);
  }
  // resourceName matches the resource-table key used above for the default manifest.
  EXPECT_EQ(Reflect::getStatic(c, "resourceName").asString(), "__ASSET__:file___ASSET__manifest_default_json");
}
