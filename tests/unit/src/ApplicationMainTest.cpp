/*
 * Checks ApplicationMain's window setup and its start path. __windowAttributes builds a fresh
 * attribute record with fixed values, and __applyConfig overrides only names that record already
 * has, replacing nested records whole. start runs on a new stage in a child process with a resize
 * listener that throws. The check is that each kind of thrown value reaches the stage's
 * uncaughtError listener, and that it escapes start only when the listener does not cancel the
 * event.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "ApplicationMain.h"
#include "TestRegistry.h"
#include "lime/system/System.h"
#include "openfl/display/Stage.h"
#include "openfl/events/UncaughtErrorEvent.h"
#include "runtime/Json.h"
#include "runtime/Std.h"
#include "runtime/Thrown.h"

using runtime::Dynamic;

TEST(WindowAttributes, BuiltWithExactlyTheTableValues) {
  auto a = ApplicationMain::__windowAttributes();
  // The stringified record lists its 17 fields in the order it holds them, with the rendering
  // context nested last.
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
  // A known name takes the configured value, and names the record lacks, such as version or
  // rootPath, stay absent and read as null. vsync lands inside context, while a whole context
  // object replaces the default context instead of merging into it.
  for (auto& c : cases) {
    auto a = ApplicationMain::__windowAttributes();
    ApplicationMain::__applyConfig(a, runtime::Json::parse(c.config));
    // A context field is read from the nested context record; every other field comes from the top
    // level.
    Dynamic target = c.inContext ? a->get("context").field(c.field) : a->get(c.field);
    EXPECT_EQ(runtime::Json::stringify(target), c.expected) << c.config;
    EXPECT_EQ(a->size(), 17u) << c.config;  // no field is ever added
  }
  auto a = ApplicationMain::__windowAttributes();
  // A null configuration changes nothing, so the result matches a fresh default record.
  ApplicationMain::__applyConfig(a, Dynamic());
  EXPECT_EQ(runtime::Json::stringify(Dynamic(a)), runtime::Json::stringify(Dynamic(ApplicationMain::__windowAttributes())));
}

namespace {

// What start's uncaught-error road makes of each kind of thrown value: the
// value the "uncaughtError" listener sees, and what leaves start after it.
int startReportsEveryKindOfThrow() {
  // Registration and arguments are set up here because the threadsafe death-test style runs this
  // function in a freshly started copy of the test binary.
  testing_support::registerClassesOnce();
  lime::system::System::__setArguments({"T"});
  struct Case {
    const char* kind;
    std::function<void()> fail;
    const char* reported;
  } cases[] = {
      {"runtime value", [] { throw runtime::Thrown("resize failed"); }, "resize failed"},
      {"std::exception", [] { throw std::runtime_error("out of room"); }, "out of room"},
      {"bad_alloc", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
      {"anything else", [] { throw 7; }, "null"},
  };
  // Failures are counted and printed to stderr instead of using gtest assertions, because the
  // count becomes the child's exit code, the only result the parent checks.
  int failures = 0;
  auto fail = [&](const Case& c, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", c.kind, what.c_str());
    ++failures;
  };
  // Each kind of throw runs twice. Uncancelled, the reported value must leave start as a Thrown
  // whose value prints the same; cancelled through preventDefault, start must return normally.
  for (auto& c : cases) {
    for (bool cancel : {false, true}) {
      auto stage = openfl::display::Stage::__new();
      std::vector<std::string> seen;
      stage->addEventListener("uncaughtError", openfl::events::Listener([&](const openfl::events::EventPtr& e) {
                                auto u = std::dynamic_pointer_cast<openfl::events::UncaughtErrorEvent>(e);
                                // An event that is not an UncaughtErrorEvent is recorded under a
                                // text no case expects, so the comparison fails.
                                seen.push_back(u ? runtime::Std::string(u->error) : "not an uncaught error");
                                if (cancel) e->preventDefault();
                              }));
      // Step 5, the "resize" on the stage, fails after the root object exists.
      stage->addEventListener("resize", openfl::events::Listener([&](const openfl::events::EventPtr&) { c.fail(); }));
      std::string left = "nothing";
      try {
        ApplicationMain::start(stage);
      } catch (const runtime::Thrown& t) {
        // Every uncancelled case expects a Thrown to leave start, so reaching the catch-all counts
        // as a failure; for the thrown int, that Thrown carries null.
        left = runtime::Std::string(t.value());
      } catch (...) {
        left = "a value the runtime does not know";
      }
      // The listener must fire exactly once: runtime values and standard exceptions are reported
      // by their message, bad_alloc as std::bad_alloc, and anything else as null.
      if (seen != std::vector<std::string>{c.reported})
        fail(c, "listener saw " + (seen.empty() ? std::string("nothing") : seen.front()));
      const std::string expected = cancel ? "nothing" : c.reported;
      if (left != expected) fail(c, "left start: " + left + ", expected " + expected);
    }
  }
  return failures;
}

}  // namespace

// Every thrown value, the runtime's own or not, reaches the stage's
// uncaught-error reporting. In a child process: the root object starts the
// manifest request, whose result must not reach a later test's loop.
TEST(ApplicationMainStartDeathTest, EveryThrownValueReachesTheUncaughtErrorReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::_Exit ends the child with the failure count without running static destructors; exit code
  // 0 means every case passed, and the empty pattern accepts any stderr output.
  EXPECT_EXIT(std::_Exit(startReportsEveryKindOfThrow()), ::testing::ExitedWithCode(0), "");
}
