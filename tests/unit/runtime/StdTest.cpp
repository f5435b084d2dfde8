/*
 * Checks the runtime's Std conversions and two numeric helpers against tables of inputs and
 * expected results. Std::string prints doubles with at most fifteen significant digits, in the
 * manner of printf's %.15g, spells out NaN and the infinities, and renders containers in the
 * language's own notation. Std::text is the nullable form of the same conversion. parseInt follows
 * lenient integer parsing with clamping, and truncateToOneDecimal and percentOf cover progress
 * arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/Std.h"

using runtime::Dynamic;
using runtime::Std;

struct TextCase {
  Dynamic value;
  const char* text;
};

TEST(StdString, NumbersFollowFifteenSignificantDigits) {
  const TextCase cases[] = {
      {Dynamic(2.0), "2"},
      {Dynamic(1.52), "1.52"},
      {Dynamic(733.3333333333334), "733.333333333333"},
      {Dynamic(2.86), "2.86"},
      {Dynamic(0.1 + 0.2), "0.3"},
      {Dynamic(-5.0), "-5"},
      {Dynamic(1e21), "1e+21"},
      {Dynamic(1.5e-7), "1.5e-07"},
      {Dynamic(123456789012345678.0), "1.23456789012346e+17"},
      {Dynamic(std::nan("")), "NaN"},
      {Dynamic(std::numeric_limits<double>::infinity()), "Infinity"},
      {Dynamic(-std::numeric_limits<double>::infinity()), "-Infinity"},
      {Dynamic(42), "42"},
      {Dynamic(-2147483647 - 1), "-2147483648"},
      {Dynamic(), "null"},
      {Dynamic(true), "true"},
      {Dynamic("text"), "text"},
  };
  // The streamed text names the failing case, since the loop reports no other index.
  for (auto& c : cases) EXPECT_EQ(Std::string(c.value), c.text) << c.text;
}

TEST(StdString, NullableTextKeepsNull) {
  // Unlike Std::string, which prints null as "null", text keeps null as an empty optional.
  EXPECT_FALSE(Std::text(Dynamic()).has_value());
  EXPECT_EQ(Std::text(Dynamic(5)).value(), "5");
  EXPECT_EQ(Std::text(Dynamic(1.1)).value(), "1.1");
}

TEST(StdString, ContainersUseTheLanguagesNotation) {
  auto arr = runtime::makeArray({Dynamic(1), Dynamic("a"), Dynamic()});
  // Array elements are joined by commas with no spaces and strings appear unquoted; objects list
  // their keys in insertion order as key : value pairs.
  EXPECT_EQ(Std::string(Dynamic(arr)), "[1,a,null]");
  auto obj = runtime::makeObject({{"x", Dynamic(1)}, {"y", Dynamic("b")}});
  EXPECT_EQ(Std::string(Dynamic(obj)), "{ x : 1, y : b }");
}

struct ParseCase {
  const char* text;
  std::optional<int> value;
};

TEST(StdParseInt, FollowsTheIntegerParseRules) {
  // Leading whitespace and one sign are accepted, and a 0x or 0X prefix switches to hexadecimal.
  // Parsing stops at the first invalid character, results beyond 32 bits clamp to the int limits,
  // and input with no leading digit gives nullopt. "0x" with nothing valid after it yields 0 from
  // its leading zero, and "007" is decimal 7.
  const ParseCase cases[] = {
      {"5", 5},
      {"5beta", 5},
      {"  42", 42},
      {"\t-7", -7},
      {"+3", 3},
      {"0x10", 16},
      {"0XfF", 255},
      {"0x", 0},
      {"0xg", 0},
      {"", std::nullopt},
      {"beta", std::nullopt},
      {"v1", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
      {"2147483648", 2147483647},
      {"0x7fffffffff", 2147483647},
      {"007", 7},
  };
  for (auto& c : cases) EXPECT_EQ(Std::parseInt(std::string(c.text)), c.value) << '"' << c.text << '"';
  EXPECT_EQ(Std::parseInt(std::nullopt), std::nullopt);
}

TEST(TruncateToOneDecimal, TruncatesTowardZero) {
  // Truncation goes toward zero, so -1.25 gives -1.2 rather than -1.3, and 66.666... gives 66.6.
  EXPECT_DOUBLE_EQ(runtime::truncateToOneDecimal(12.3456), 12.3);
  EXPECT_DOUBLE_EQ(runtime::truncateToOneDecimal(99.9999), 99.9);
  EXPECT_DOUBLE_EQ(runtime::truncateToOneDecimal(-1.25), -1.2);
  EXPECT_DOUBLE_EQ(runtime::truncateToOneDecimal(2.0 / 3 * 100), 66.6);
}

TEST(PercentOf, ZeroUntilTheTotalIsKnownAndNeverBeyondTheWhole) {
  struct Case {
    double loaded, total, percent;
  } cases[] = {
      {512, 2048, 25},  {1, 3, 100.0 / 3}, {2048, 2048, 100}, {0, 2048, 0},
      {4096, 0, 0},     {0, 0, 0},         {3000, 2048, 100}, {std::nan(""), 100, 0},
      {10, std::nan(""), 0},
  };
  // percentOf is loaded / total * 100 capped at 100, and 0 whenever total is 0 or either value is
  // NaN: 512 of 2048 gives 25, and 3000 of 2048 caps at 100.
  for (auto& c : cases) EXPECT_DOUBLE_EQ(runtime::percentOf(c.loaded, c.total), c.percent) << c.loaded << "/" << c.total;
}
