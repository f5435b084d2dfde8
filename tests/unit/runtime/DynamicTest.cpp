/*
 * Tests the ordered field map of anonymous objects. It covers lookup, replacement and removal on
 * both sides of the index threshold, repeated keys given as a list, copies that stay apart from
 * their source, and field names stored once per text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Dynamic.h"

using runtime::AnonObject;
using runtime::Dynamic;

namespace {
// Keys k0, k1, ... so that keysUpTo(n) gives the expected insertion order.
std::string key(int i) { return "k" + std::to_string(i); }

std::vector<std::string> keysUpTo(int n) {
  std::vector<std::string> k;
  for (int i = 0; i < n; ++i) k.push_back(key(i));
  return k;
}
}  // namespace

TEST(AnonObject, FieldsAreFoundAndKeepTheirOrderAtEverySize) {
  // Small objects are searched in order, big ones through their index: both
  // must find every field, replace in place and keep the order through
  // removals that take an object back below the index's size.
  const int around = static_cast<int>(AnonObject::INDEXED_ABOVE);
  // Sizes for an empty object, one field, either side of INDEXED_ABOVE, and far above it.
  for (int n : {0, 1, around, around + 1, around + 2, 1000}) {
    SCOPED_TRACE(n);
    AnonObject bySet;
    std::vector<AnonObject::Field> fields;
    for (int i = 0; i < n; ++i) {
      bySet.set(key(i), Dynamic(i));
      fields.emplace_back(key(i), Dynamic(i));
    }
    // The same fields given as one list, so both ways of building are checked alike.
    AnonObject byList(std::move(fields));
    for (AnonObject* o : {&bySet, &byList}) {
      EXPECT_EQ(o->keys(), keysUpTo(n));
      for (int i = 0; i < n; ++i) ASSERT_EQ(o->get(key(i)).asInt(), i) << key(i);
      EXPECT_FALSE(o->has(key(n)));
      EXPECT_EQ(o->find("absent"), nullptr);
      // An empty object has no first field to replace and nothing to remove.
      if (n == 0) continue;
      // Replacing an existing key keeps its place rather than moving it to the end.
      o->set(key(0), Dynamic("first"));
      EXPECT_EQ(o->keys(), keysUpTo(n));
      EXPECT_EQ(o->get(key(0)).asString(), "first");
      // Remove from the front until two are left: the rest stay in order and found.
      for (int gone = 1; gone < n - 1; ++gone) {
        ASSERT_TRUE(o->remove(key(gone)));
        ASSERT_FALSE(o->has(key(gone)));
        ASSERT_EQ(o->get(key(n - 1)).asInt(), n - 1);
      }
      EXPECT_FALSE(o->remove("absent"));
      // For n = 5 the loop removes k1 to k3, leaving k0 and k4. For n = 1 the loop does not run,
      // so k0 stays alone.
      const std::vector<std::string> left = n > 1 ? std::vector<std::string>{key(0), key(n - 1)} : keysUpTo(1);
      EXPECT_EQ(o->keys(), left);
      // A new key goes after the survivors, even once removals have shrunk the object.
      o->set("new", Dynamic(true));
      EXPECT_EQ(o->keys().back(), "new");
      EXPECT_TRUE(o->get("new").asBool());
    }
  }
}

TEST(AnonObject, ARepeatedKeyInAListKeepsItsFirstPlaceAndItsLastValue) {
  for (int n : {3, 100}) {
    SCOPED_TRACE(n);
    std::vector<AnonObject::Field> fields;
    for (int i = 0; i < n; ++i) fields.emplace_back(key(i), Dynamic(i));
    // k1 and k0 come again after all the others. They keep places 1 and 0 but take these later
    // values.
    fields.emplace_back(key(1), Dynamic("again"));
    fields.emplace_back(key(0), Dynamic("and again"));
    AnonObject o(std::move(fields));
    EXPECT_EQ(o.keys(), keysUpTo(n));
    EXPECT_EQ(o.get(key(0)).asString(), "and again");
    EXPECT_EQ(o.get(key(1)).asString(), "again");
    EXPECT_EQ(o.get(key(n - 1)).asInt(), n - 1);
  }
}

TEST(AnonObject, ACopyFindsItsFieldsOnItsOwn) {
  AnonObject a;
  for (int i = 0; i < 50; ++i) a.set(key(i), Dynamic(i));
  // b must see none of a's later changes: the removed k7 and the replaced k8 keep their old values
  // in b.
  AnonObject b = a;
  a.remove(key(7));
  a.set(key(8), Dynamic("changed"));
  EXPECT_EQ(b.get(key(7)).asInt(), 7);
  EXPECT_EQ(b.get(key(8)).asInt(), 8);
  EXPECT_EQ(b.size(), 50u);
  // Copy assignment and move construction must also give an object whose lookup still works.
  AnonObject c;
  c = b;
  EXPECT_EQ(c.get(key(49)).asInt(), 49);
  AnonObject moved = std::move(c);
  EXPECT_EQ(moved.get(key(49)).asInt(), 49);
}

TEST(FieldName, OneTextIsHeldOnceAndOnlyTheSameTextIsTheSameName) {
  using namespace std::string_literals;
  AnonObject bySet;
  bySet.set("path", Dynamic(1));
  AnonObject byList(std::vector<AnonObject::Field>{{"path", Dynamic(2)}});
  // Two objects built in different ways, each holding one field named "path".
  const runtime::FieldName a = bySet.entries()[0].first, b = byList.entries()[0].first;
  // Same address of the text: the name is held once, not once per object.
  EXPECT_EQ(&a.str(), &b.str());
  EXPECT_TRUE(a == b);
  // Texts that differ only past a NUL, or in case, are other names.
  for (const std::string& other : {"path\0"s, "Path"s, "pat"s, ""s}) {
    SCOPED_TRACE(testing::PrintToString(other));
    // Each of these keeps its own text exactly, the embedded NUL included.
    const runtime::FieldName o(other);
    EXPECT_FALSE(o == a);
    EXPECT_EQ(o.str(), other);
  }
}
