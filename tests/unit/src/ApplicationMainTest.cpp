#include <gtest/gtest.h>

#include "ApplicationMain.h"
#include "runtime/Json.h"

using runtime::Dynamic;

TEST(WindowAttributes, BuiltWithExactlyTheTableValues) {
  auto a = ApplicationMain::__windowAttributes();
  EXPECT_EQ(runtime::Json::stringify(Dynamic(a)),
            R"({"allowHighDPI":false,"alwaysOnTop":false,"borderless":true,"element":null,"frameRate":60,)"
            R"("fullscreen":false,"height":0,"hidden":false,"maximized":false,"minimized":false,"parameters":{},)"
            R"("resizable":true,"title":"Solvara:Nebular Strife","width":0,"x":null,"y":null,)"
            R"("context":{"antialiasing":0,"background":0,"colorDepth":32,"depth":true,"hardware":true,)"
            R"("stencil":true,"type":null,"vsync":false}})");
  // Fresh records on every call.
  EXPECT_NE(ApplicationMain::__windowAttributes(), a);
}

TEST(WindowAttributes, ConfigurationFieldsOverrideByName) {
  struct Case {
    const char* config;
    const char* field;
    const char* expected;  // JSON of attributes[field] (or of the context's field)
    bool inContext;
  } cases[] = {
      {R"({"width":800})", "width", "800", false},
      {R"({"vsync":true})", "vsync", "true", true},
      {R"({"version":"9"})", "version", "null", false},
      {R"({"rootPath":"assets"})", "rootPath", "null", false},
      {R"({"context":{"vsync":true}})", "context", R"({"vsync":true})", false},
  };
  for (auto& c : cases) {
    auto a = ApplicationMain::__windowAttributes();
    ApplicationMain::__applyConfig(a, runtime::Json::parse(c.config));
    Dynamic target = c.inContext ? a->get("context").field(c.field) : a->get(c.field);
    EXPECT_EQ(runtime::Json::stringify(target), c.expected) << c.config;
    EXPECT_EQ(a->size(), 17u) << c.config;  // no field is ever added
  }
  auto a = ApplicationMain::__windowAttributes();
  ApplicationMain::__applyConfig(a, Dynamic());
  EXPECT_EQ(runtime::Json::stringify(Dynamic(a)), runtime::Json::stringify(Dynamic(ApplicationMain::__windowAttributes())));
}
