// The views created by name with what reflection may hand them: a missing
// or unfitting first argument is a text exception, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "TestRegistry.h"
#include "openfl/display/Shape.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace {

// Each view class is resolved by name and given, in turn, no argument, null, a number, a Shape
// that holds no children, or a string. Each case must throw runtime::Thrown with the exact text
// for that class.
TEST(ViewsCreatedByName, RefuseAMissingOrUnfittingContainer) {
  testing_support::registerClassesOnce();
  struct Case {
    const char* view;
    runtime::Array args;
    const char* text;
  } cases[] = {
      {"ui.UpdaterUI", {}, "ui.UpdaterUI needs a container to show in"},
      {"ui.UpdaterUI", {runtime::Dynamic()}, "ui.UpdaterUI needs a container to show in"},
      {"ui.UpdaterUI", {runtime::Dynamic(5)}, "ui.UpdaterUI needs a container to show in"},
      {"ui.UpdaterUI", {runtime::Dynamic(openfl::display::Shape::__new())}, "ui.UpdaterUI needs a container to show in"},
      {"ui.PatcherUI", {runtime::Dynamic()}, "ui.PatcherUI needs a stage to show on"},
      {"ui.PatcherUI", {runtime::Dynamic("stage")}, "ui.PatcherUI needs a stage to show on"},
  };
  for (auto& c : cases) {
    const auto* cls = runtime::Type::resolveClass(c.view);
    ASSERT_NE(cls, nullptr) << c.view;
    try {
      runtime::Type::createInstance(cls, c.args);
      // This is reached only when createInstance returned without throwing, which counts as a
      // failure.
      ADD_FAILURE() << c.view << " created with " << c.args.size() << " arguments";
    } catch (const runtime::Thrown& t) {
      EXPECT_EQ(std::string(t.what()), c.text) << c.view;
    }
  }
}

}  // namespace
