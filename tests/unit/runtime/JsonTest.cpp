#include <gtest/gtest.h>

#include "runtime/Json.h"
#include "runtime/Thrown.h"

using runtime::Dynamic;
using runtime::Json;

TEST(Json, RoundTripKeepsEveryKeyInDocumentOrder) {
  const std::string text =
      R"({"z":1,"patchFiles":[{"path":"\\a b\\c.txt","hash":"x","extra":{"deep":[1,2,{"k":null}]}}],)"
      R"("a":"text","f":1.5,"big":12345678901,"neg":-3,"t":true,"n":null,"o":{}})";
  EXPECT_EQ(Json::stringify(Json::parse(text)), text);
}

TEST(Json, NumbersThatFitStayInt) {
  auto v = Json::parse(R"({"i":7,"f":7.5,"big":4294967296})");
  EXPECT_TRUE(v.field("i").isInt());
  EXPECT_TRUE(v.field("f").isFloat());
  EXPECT_TRUE(v.field("big").isFloat());
  EXPECT_DOUBLE_EQ(v.field("big").asFloat(), 4294967296.0);
}

TEST(Json, InvalidTextThrowsATextException) {
  for (const char* bad : {"", "{", "{\"a\":}", "nul", "[1,]", "{'a':1}"}) {
    try {
      Json::parse(bad);
      ADD_FAILURE() << bad;
    } catch (const runtime::Thrown& t) {
      EXPECT_TRUE(t.value().isString()) << bad;
    }
  }
}

TEST(Json, UnicodeSurvives) {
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
  EXPECT_EQ(Json::stringify(Json::parse(R"({"a":1,"b":2,"a":{"c":3}})")), R"({"a":{"c":3},"b":2})");
}

TEST(Json, TextThatIsNotJsonSaysSoEvenWhenNestedTooDeep) {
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
  for (int i = 0; i < 10000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  auto doc = Json::parse(text + ",\"k5000\":\"again\"}");
  EXPECT_EQ(doc.asObject()->size(), 10000u);
  EXPECT_EQ(doc.field("k9999").asInt(), 9999);
  EXPECT_EQ(doc.field("k5000").asString(), "again");
  EXPECT_FALSE(doc.hasField("k10000"));
  const std::string back = Json::stringify(doc);
  std::string expected = text + "}";
  expected.replace(expected.find("\"k5000\":5000"), 12, "\"k5000\":\"again\"");
  EXPECT_EQ(back, expected);
}
