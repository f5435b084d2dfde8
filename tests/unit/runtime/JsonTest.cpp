/*
 * Tests the runtime's JSON reader and writer. It covers round trips that keep key order, the split
 * of numbers into ints and doubles, refusal of bad text with a thrown string, the depth limit,
 * content after the value, exact printed bytes, and reading from or printing to pieces. Files of
 * the JSON Parsing Test Suite are checked by their y, n or i name, with nlohmann::json deciding
 * the i cases. Every refusal surfaces as runtime::Thrown, whose what() carries the reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <fstream>
#include <iterator>
#include <memory>

#include "runtime/Json.h"
#include "runtime/Thrown.h"

using runtime::Dynamic;
using runtime::Json;

TEST(Json, RoundTripKeepsEveryKeyInDocumentOrder) {
  // Keys are out of alphabetical order ("z" first, "a" later), so any sorting would change the
  // output. Nested arrays, null and an empty object must print back byte for byte.
  const std::string text =
      R"({"z":1,"patchFiles":[{"path":"\\a b\\c.txt","hash":"x","extra":{"deep":[1,2,{"k":null}]}}],)"
      R"("a":"text","f":1.5,"big":12345678901,"neg":-3,"t":true,"n":null,"o":{}})";
  EXPECT_EQ(Json::stringify(Json::parse(text)), text);
}

TEST(Json, NumbersThatFitStayInt) {
  // 4294967296 is 2^32, beyond 32 bits, so it reads as a float even without a fraction.
  auto v = Json::parse(R"({"i":7,"f":7.5,"big":4294967296})");
  EXPECT_TRUE(v.field("i").isInt());
  EXPECT_TRUE(v.field("f").isFloat());
  EXPECT_TRUE(v.field("big").isFloat());
  EXPECT_DOUBLE_EQ(v.field("big").asFloat(), 4294967296.0);
}

TEST(Json, NumbersReadToTheNearestDouble) {
  // Integers as integers while they fit 32 bits; anything written with a
  // fraction or an exponent, or beyond 64 bits, as the nearest double.
  struct Case {
    const char* text;
    bool isInt;
    double value;
  } cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"-2147483648", true, -2147483648.0},
      {"2147483648", false, 2147483648.0},
      {"-9223372036854775808", false, -9223372036854775808.0},
      {"18446744073709551615", false, 18446744073709551615.0},
      {"123456789012345678901234567890", false, 1.2345678901234568e29},
      {"9007199254740993", false, 9007199254740992.0},
      {"1.0", false, 1.0},
      {"0.1", false, 0.1},
      {"2.2250738585072011e-308", false, 2.2250738585072011e-308},
      {"4.9e-324", false, 4.9e-324},
      {"1.7976931348623157e308", false, 1.7976931348623157e308},
      {"0e55", false, 0},
      {"-0.0", false, -0.0},
      {"1E2", false, 100},
      {"1e-400", false, 0},
      {"-123.456e-789", false, -0.0},
  };
  // For 9007199254740993 (2^53 + 1) the nearest double is 2^53. "-0" stays an int 0, while "-0.0"
  // and the underflowing "-123.456e-789" keep their sign bit.
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    Dynamic v = Json::parse(c.text);
    EXPECT_EQ(v.isInt(), c.isInt);
    EXPECT_EQ(v.isFloat(), !c.isInt);
    const double got = v.isInt() ? v.asInt() : v.asFloat();
    EXPECT_EQ(got, c.value);
    // The equality above counts -0.0 and 0 as equal; signbit tells them apart.
    EXPECT_EQ(std::signbit(got), std::signbit(c.value));
  }
}

TEST(Json, InvalidTextThrowsATextException) {
  // Empty text, an unclosed object, a missing value, a cut literal, a trailing comma and single
  // quotes.
  for (const char* bad : {"", "{", "{\"a\":}", "nul", "[1,]", "{'a':1}"}) {
    try {
      Json::parse(bad);
      ADD_FAILURE() << bad;
    } catch (const runtime::Thrown& t) {
      // The thrown value is the reason as a string.
      EXPECT_TRUE(t.value().isString()) << bad;
    }
  }
}

TEST(Json, UnicodeSurvives) {
  // The same characters written as escapes and as raw UTF-8 must give the same bytes.
  const std::string text = R"({"name":"Spiel \u00fc \u2603","raw":"ü☃"})";
  auto v = Json::parse(text);
  EXPECT_EQ(v.field("name").asString(), "Spiel ü ☃");
  EXPECT_EQ(Json::parse(Json::stringify(v)).field("raw").asString(), "ü☃");
}

TEST(Json, LiteralsThatAreNotObjects) {
  EXPECT_TRUE(Json::parse("null").isNull());
  EXPECT_TRUE(Json::parse("[1]").isArray());
  EXPECT_EQ(Json::parse("\"s\"").asString(), "s");
}

TEST(Json, NestingDeeperThanTheLimitIsInvalid) {
  // `levels` arrays or objects, each holding the next.
  auto nested = [](int levels, const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += inner;
    for (int i = 0; i < levels; ++i) s += close;
    return s;
  };
  struct Case {
    int levels;
    bool valid;
  } cases[] = {{Json::MAX_DEPTH, true}, {Json::MAX_DEPTH + 1, false}, {200000, false}};
  for (auto& c : cases) {
    for (auto& text : {nested(c.levels, "[", "", "]"), nested(c.levels, "{\"k\":", "0", "}")}) {
      SCOPED_TRACE(std::to_string(c.levels) + text.substr(0, 5));
      if (c.valid) {
        EXPECT_NO_THROW(Json::parse(text));
      } else {
        EXPECT_THROW(Json::parse(text), runtime::Thrown);
      }
    }
  }
}

TEST(Json, ARepeatedKeyKeepsItsFirstPlaceAndItsLastValue) {
  // The second "a" keeps the first one's place in the print but takes its own object value.
  EXPECT_EQ(Json::stringify(Json::parse(R"({"a":1,"b":2,"a":{"c":3}})")), R"({"a":{"c":3},"b":2})");
}

TEST(Json, TextThatIsNotJsonSaysSoEvenWhenNestedTooDeep) {
  // Text both too deep and malformed reports the parse error; well-formed text that is too deep
  // reports the depth.
  std::string deep(Json::MAX_DEPTH + 1, '[');
  for (const auto& [text, kind] : {std::pair{deep + std::string(Json::MAX_DEPTH + 1, ']'), "nested deeper"},
                                   std::pair{deep + "}", "parse error"}}) {
    try {
      Json::parse(text);
      ADD_FAILURE() << kind;
    } catch (const runtime::Thrown& t) {
      EXPECT_NE(std::string(t.what()).find(kind), std::string::npos) << t.what();
    }
  }
}

TEST(Json, ObjectsOfManyKeysReadAndPrintBackInTheirOrder) {
  // Far beyond the size where an object keeps an index of its keys; a key
  // given twice keeps its first place and its last value, as in a small one.
  std::string text = "{";
  // Builds {"k0":0,...,"k9999":9999} without its closing brace, so that a repeated k5000 can be
  // appended.
  for (int i = 0; i < 10000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  auto doc = Json::parse(text + ",\"k5000\":\"again\"}");
  // 10000, not 10001: the repeated key adds no field.
  EXPECT_EQ(doc.asObject()->size(), 10000u);
  EXPECT_EQ(doc.field("k9999").asInt(), 9999);
  EXPECT_EQ(doc.field("k5000").asString(), "again");
  EXPECT_FALSE(doc.hasField("k10000"));
  const std::string back = Json::stringify(doc);
  std::string expected = text + "}";
  // 12 is the length of "k5000":5000 with its quotes. The new value is swapped in at k5000's first
  // place, where the print keeps it.
  expected.replace(expected.find("\"k5000\":5000"), 12, "\"k5000\":\"again\"");
  EXPECT_EQ(back, expected);
}

namespace {
// Every file of the JSON Parsing Test Suite, by name; see the folder's
// README for where they come from.
std::vector<std::pair<std::string, std::string>> suiteFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  // Only .json files, read in binary so every byte reaches the parser unchanged.
  for (auto& entry : std::filesystem::directory_iterator(std::string(SNS_SOURCE_DIR) + "/tests/unit/runtime/json-test-suite")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(entry.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
  }
  // Sorted so the files come in the same order whatever order the folder lists them in.
  std::sort(files.begin(), files.end());
  return files;
}

// What reading `text` gives: its print, or why it is not JSON.
std::string verdict(const std::function<Dynamic()>& read) {
  try {
    // Success and refusal both become one string, so two ways of reading can be compared directly.
    return "JSON " + Json::stringify(read());
  } catch (const runtime::Thrown& t) {
    return std::string("not JSON: ") + t.what();
  }
}
}  // namespace

TEST(Json, FilesOfTheJsonParsingTestSuite) {
  // JSON must be read and anything else refused; where the suite leaves it
  // to the reader, the verdict is nlohmann's (a UTF-8 byte order mark is
  // passed over, say), but for numbers beyond a double's range, which are
  // refused rather than read as infinite.
  const std::set<std::string> refusedThoughLeftToTheReader = {
      "i_number_huge_exp.json", "i_number_neg_int_huge_exp.json", "i_number_pos_double_huge_exp.json",
      "i_number_real_neg_overflow.json", "i_number_real_pos_overflow.json"};
  const auto files = suiteFiles();
  // The suite's file count; adding or losing a file in the folder fails here.
  ASSERT_EQ(files.size(), 318u);
  for (auto& [name, text] : files) {
    SCOPED_TRACE(name);
    const std::string whole = verdict([&] { return Json::parse(text); });
    bool json = whole.starts_with("JSON ");
    // Names starting with y must be read and those with n refused. Those with i follow
    // nlohmann::json::accept, except for the listed ones.
    const bool expected = name[0] == 'y' || (name[0] == 'i' && nlohmann::json::accept(text) &&
                                             !refusedThoughLeftToTheReader.contains(name));
    EXPECT_EQ(json, expected) << whole;
    // Read a byte at a time, the text gives the same, to the message.
    std::size_t at = 0;
    EXPECT_EQ(verdict([&] {
                // Each call hands out the next single byte and gives an empty view once the text
                // is used up.
                return Json::parse([&] { return std::string_view(text).substr(std::min(at++, text.size()), 1); });
              }),
              whole);
  }
}

TEST(Json, NothingButWhiteSpaceMayFollowTheValue) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"123\0"s, false},
      {"{\"patcherVersion\":\"1.0.5\"}\0 anything"s, false},
      {"[1]\0"s, false},
      {"\"a\"\0\0"s, false},
      {"{} \0"s, false},
      {"{\"a\":\"\\u0000\"}"s, true},
      {"[1] \n\t\r"s, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    if (c.valid) {
      EXPECT_NO_THROW(Json::parse(c.text));
    } else {
      try {
        Json::parse(c.text);
        ADD_FAILURE();
      } catch (const runtime::Thrown& t) {
        // The reason names the rule broken, not just that parsing failed.
        EXPECT_NE(std::string(t.what()).find("only white space may follow"), std::string::npos) << t.what();
      }
    }
  }
}

TEST(Json, PrintedExactlyAsBefore) {
  // The saved local copy is this text; these are the bytes it has always had.
  using runtime::makeObject;
  struct Case {
    Dynamic value;
    std::string text;
  } cases[] = {
      {Dynamic("q\" b\\ \b\f\n\r\t \x01\x1f\x7f end"), "\"q\\\" b\\\\ \\b\\f\\n\\r\\t \\u0001\\u001f\x7f end\""},
      {Dynamic("\xc3\xbc \xe2\x98\x83 \xf0\x9f\x98\x80"), "\"\xc3\xbc \xe2\x98\x83 \xf0\x9f\x98\x80\""},
      // Bytes that are not UTF-8 print as U+FFFD.
      {Dynamic("a\xff" "b"), "\"a\xef\xbf\xbd" "b\""},
      {Dynamic("cut \xc3"), "\"cut \xef\xbf\xbd\""},
      {Dynamic("over \xc0\xaf"), "\"over \xef\xbf\xbd\xef\xbf\xbd\""},
      {Dynamic("surrogate \xed\xa0\x80!"), "\"surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd!\""},
      {Dynamic(1.5), "1.5"},
      {Dynamic(0.1), "0.1"},
      {Dynamic(1e300), "1e+300"},
      {Dynamic(5e-324), "5e-324"},
      {Dynamic(-2.5e-7), "-2.5e-07"},
      {Dynamic(-0.0), "0"},
      {Dynamic(4294967296.0), "4294967296"},
      {Dynamic(9007199254740992.0), "9.007199254740992e+15"},
      {Dynamic(std::nan("")), "null"},
      {Dynamic(-2147483647 - 1), "-2147483648"},
      {Dynamic(makeObject({{"k\"ey", 1}, {"\xc3\xa9", true}, {"n", nullptr}})), "{\"k\\\"ey\":1,\"\xc3\xa9\":true,\"n\":null}"},
  };
  // An overlong \xc0\xaf gives two U+FFFD and an encoded surrogate gives three, one per byte.
  // 4294967296.0 prints with no exponent but 9007199254740992.0 with one. -0.0 prints as 0 and NaN
  // as null.
  for (auto& c : cases) EXPECT_EQ(Json::stringify(c.value), c.text);
}

namespace {
// The text in pieces of `size` bytes (the last one shorter).
Json::Input piecesOf(const std::string& text, std::size_t size) {
  // The position sits behind a shared_ptr so that every copy of the returned function reads on
  // from the same place.
  auto at = std::make_shared<std::size_t>(0);
  return [text, size, at] {
    // A piece is `size` bytes or whatever is left; once the text is used up it is empty.
    std::string_view piece = std::string_view(text).substr(std::min(*at, text.size()), size);
    *at += piece.size();
    return piece;
  };
}
}  // namespace

TEST(Json, ATextInPiecesReadsAsTheWholeText) {
  using namespace std::string_literals;
  const std::string good = R"({"path":"\\a b\\\u00fc.txt","hash":"x","n":[1,-2.5e3,true,null],"s":"ü☃\"\n"})";
  const std::string printed = Json::stringify(Json::parse(good));
  // Piece sizes of 1 to 7 bytes cut through escapes and multibyte UTF-8; 64 holds most of the text
  // in one piece.
  for (std::size_t size : {1u, 2u, 3u, 7u, 64u}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(Json::stringify(Json::parse(piecesOf(good, size))), printed);
    // A NUL after the text, a NUL inside it, trailing non-space, and a missing closing brace must
    // each fail however the text is cut.
    for (const std::string& bad : {good + "\0"s, good.substr(0, 20) + "\0"s + good.substr(20), good + " x",
                                   good.substr(0, good.size() - 1)})
      EXPECT_THROW(Json::parse(piecesOf(bad, size)), runtime::Thrown) << testing::PrintToString(bad);
  }
  // A failure of the pieces' source comes out of the read.
  try {
    // The source throws on its first call; the same Thrown must reach the caller unchanged.
    Json::parse([]() -> std::string_view { throw runtime::Thrown("no more pieces"); });
    ADD_FAILURE();
  } catch (const runtime::Thrown& t) {
    EXPECT_STREQ(t.what(), "no more pieces");
  }
}

TEST(Json, PrintedInPiecesAsWhole) {
  // 5000 entries make the print long enough to be handed out in more than one piece.
  auto files = std::make_shared<runtime::Array>();
  for (int i = 0; i < 5000; ++i)
    files->push_back(Dynamic(runtime::makeObject({{"path", "\\d\\f" + std::to_string(i)}, {"hash", "h"}})));
  const Dynamic doc(runtime::makeObject({{"patchFiles", files}}));
  std::string joined;
  int pieces = 0;
  Json::stringify(doc, [&](std::string_view piece) {
    joined += piece;
    ++pieces;
  });
  EXPECT_EQ(joined, Json::stringify(doc));
  // More than one call shows the output is passed on in parts rather than all at once.
  EXPECT_GT(pieces, 1);
}
