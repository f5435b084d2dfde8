/*
 * Tests of update::Version: the number a version text maps to, gt and lt comparing those numbers,
 * the text thrown for a malformed version, and the class registered by name with gt and lt as its
 * fields.
 */
#include <gtest/gtest.h>

#include "TestRegistry.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"
#include "update/Version.h"

using update::Version;

// Worked: value is major + minor / 1000 + patch / 100000, so "1.0.5" is 1.00005 and "1.1000.0" is
// 2. Parts are read leniently: an empty part counts as 0, a leading v makes the first part 0, text
// after the digits is dropped, a leading space is allowed, and 0x10 reads as 16.
TEST(Version, Values) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1.0.5", 1.00005},  {"1..5", 1.00005},     {"v1.2.3", 0.00203}, {"1.2.3-beta", 1.00203},
      {" 1.2.3", 1.00203}, {"0x10.0.0", 16},      {"1.0.100", 1.001},  {"1.1.0", 1.001},
      {"1.1000.0", 2},     {"2.0.0", 2},          {"0.9.99", 0.00999}, {"a.b.c", 0},
  };
  for (auto& c : cases) EXPECT_DOUBLE_EQ(Version::value(std::string(c.text)), c.value) << c.text;
}

// As numbers, "1.0.100" and "1.1.0" are both 1.001, so neither is greater. "1.0.150" is 1.0015 and
// so beats "1.1.0".
TEST(Version, Comparisons) {
  struct Case {
    const char* a;
    const char* b;
    bool gt, lt;
  } cases[] = {
      {"1.0.5", "1.0.5", false, false}, {"1.0.6", "1.0.5", true, false}, {"2.0.0", "1.999.99", true, false},
      {"1.0.100", "1.1.0", false, false}, {"1.0.150", "1.1.0", true, false}, {"1.0.4", "1.0.5", false, true},
      {"1.1000.0", "2.0.0", false, false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Version::gt(std::string(c.a), std::string(c.b)), c.gt) << c.a << " " << c.b;
    EXPECT_EQ(Version::lt(std::string(c.a), std::string(c.b)), c.lt) << c.a << " " << c.b;
  }
}

TEST(Version, MalformedTextsThrow) {
  // Two parts, four parts, an empty text, a trailing dot that makes an empty fourth part, and null
  // all throw, although value accepts an empty part in the middle.
  for (std::optional<std::string> bad : {std::optional<std::string>("1.0"), std::optional<std::string>("1.0.5.1"),
                                         std::optional<std::string>(""), std::optional<std::string>("1.0.5."),
                                         std::optional<std::string>()}) {
    try {
      Version::gt(bad, std::string("1.0.5"));
      ADD_FAILURE() << bad.value_or("<null>");
    } catch (const runtime::Thrown& t) {
      EXPECT_STREQ(t.what(), "Unable to parse malformed version.");
    }
  }
  // The first argument is examined first, even when the second is bad too.
  EXPECT_THROW(Version::gt(std::string("1.0"), std::string("x")), runtime::Thrown);
  // lt throws for a bad second argument even after a sound first one.
  EXPECT_THROW(Version::lt(std::string("1.0.0"), std::string("x")), runtime::Thrown);
}

TEST(Version, RegisteredUnderItsImplementationName) {
  testing_support::registerClassesOnce();
  auto* c = runtime::Type::resolveClass("update._Version.Version_Impl_");
  ASSERT_TRUE(c);
  // Only gt and lt are listed as its fields; value is not.
  EXPECT_EQ(runtime::Type::getClassFields(c), (std::vector<std::string>{"gt", "lt"}));
  auto r = runtime::Reflect::callStatic(c, "gt", {runtime::Dynamic("1.0.6"), runtime::Dynamic("1.0.5")});
  EXPECT_TRUE(r.asBool());
}
