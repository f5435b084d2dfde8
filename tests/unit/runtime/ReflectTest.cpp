/*
 * Registers three classes with the runtime's reflection builder, then checks what reflection does
 * with them by name: creating instances from argument lists, reading and writing fields with
 * conversion to the declared C++ type, reading getter-only properties, fetching methods as
 * callable functions, inheriting members and testing types. Every class-based test calls
 * registerAnimals first, because resolveClass can only find classes already in the registry. The
 * last test uses only an anonymous object and needs no registration.
 */
#include <gtest/gtest.h>

#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

using namespace runtime;

namespace {

struct Animal : Object {
  std::optional<std::string> name;
  double weight = 1;
  std::shared_ptr<Animal> friend_;
  int legs() const { return 4; }
};
struct Dog : Animal {
  int barks = 0;
};
struct Cat : Object {};

void registerAnimals() {
  // The static initialised by a lambda runs the registrations on the first call only, so tests can
  // call registerAnimals in any order without registering a class twice.
  static bool done = [] {
    ClassBuilder<Animal>("test.Animal")
        .var("name", &Animal::name)
        .var("weight", &Animal::weight)
        .var("friend_", &Animal::friend_)
        .property("legs", [](Animal& a) { return Dynamic(a.legs()); })
        .method("rename", 1, [](Animal& a, const Array& args) {
          a.name = Std::text(arg(args, 0));
          return Dynamic();
        })
        .constructor([](const Array& args) {
          auto a = std::make_shared<Animal>();
          a->name = Std::text(arg(args, 0));
          return Dynamic(a);
        });
    // Naming Animal's registered class as the parent is what gives Dog instances name, weight and
    // the other inherited members; Dog's constructor ignores its argument list.
    ClassBuilder<Dog>("test.Dog", requireClass("test.Animal")).var("barks", &Dog::barks).constructor([](const Array&) {
      return Dynamic(std::make_shared<Dog>());
    });
    ClassBuilder<Cat>("test.Cat").constructor([](const Array&) { return Dynamic(std::make_shared<Cat>()); });
    return true;
  }();
  (void)done;
}

}  // namespace

TEST(Reflect, CreatesByNameFromAnArgumentList) {
  registerAnimals();
  auto v = Type::createInstance(Type::resolveClass("test.Animal"), {Dynamic("Rex")});
  EXPECT_EQ(Reflect::field(v, "name").asString(), "Rex");
  EXPECT_EQ(Type::getClass(v)->name, "test.Animal");
  // Class names are matched case-sensitively, so the lowercase spelling resolves to nothing.
  EXPECT_EQ(Type::resolveClass("test.animal"), nullptr);
}

TEST(Reflect, WritesConvertToTheDeclaredType) {
  registerAnimals();
  auto a = std::make_shared<Animal>();
  Dynamic v(a);
  // Writes convert to the member's type: the int 5 becomes the text "5", null clears the optional,
  // a non-numeric string becomes 0 for the double, and a Cat, which does not derive from Animal,
  // stores a null pointer while a Dog is kept.
  Reflect::setField(v, "name", Dynamic(5));
  EXPECT_EQ(a->name, "5");
  Reflect::setField(v, "name", Dynamic());
  EXPECT_FALSE(a->name.has_value());
  Reflect::setField(v, "weight", Dynamic("heavy"));
  EXPECT_EQ(a->weight, 0);
  Reflect::setField(v, "weight", Dynamic(2.5));
  EXPECT_EQ(a->weight, 2.5);
  Reflect::setField(v, "friend_", Dynamic(std::make_shared<Cat>()));
  EXPECT_EQ(a->friend_, nullptr);
  auto d = std::make_shared<Dog>();
  Reflect::setField(v, "friend_", Dynamic(d));
  EXPECT_EQ(a->friend_, d);
}

TEST(Reflect, PropertiesReadOnlyThroughTheirGetter) {
  registerAnimals();
  Dynamic v(std::make_shared<Animal>());
  // A property is not a field: field returns null for it, getProperty runs the registered getter,
  // and setProperty throws because no setter was registered.
  EXPECT_TRUE(Reflect::field(v, "legs").isNull());
  EXPECT_EQ(Reflect::getProperty(v, "legs").asInt(), 4);
  EXPECT_THROW(Reflect::setProperty(v, "legs", Dynamic(3)), Thrown);
}

TEST(Reflect, MethodsByNameWithTheirArity) {
  registerAnimals();
  auto a = std::make_shared<Animal>();
  // Reading a method's name yields a function already bound to this instance, carrying the arity
  // given at registration.
  Dynamic f = Reflect::field(Dynamic(a), "rename");
  ASSERT_TRUE(f.isFunction());
  EXPECT_EQ(f.asFunction()->arity, 1);
  f.asFunction()->call({Dynamic("Bo")});
  EXPECT_EQ(a->name, "Bo");
}

TEST(Reflect, UnknownNamesReadNullAndRefuseWrites) {
  registerAnimals();
  Dynamic v(std::make_shared<Animal>());
  EXPECT_TRUE(Reflect::field(v, "nope").isNull());
  try {
    Reflect::setField(v, "nope", Dynamic(1));
    FAIL();
  } catch (const Thrown& t) {
    EXPECT_STREQ(t.what(), "Invalid field:nope");
  }
}

TEST(Reflect, InheritedFieldsAndInstanceTests) {
  registerAnimals();
  auto d = std::make_shared<Dog>();
  Dynamic v(d);
  Reflect::setField(v, "name", Dynamic("Fido"));
  EXPECT_EQ(d->name, "Fido");
  auto names = Type::getInstanceFields(Type::resolveClass("test.Dog"));
  // Inherited members come first, in the order they were registered (vars, then the property, then
  // the method), followed by Dog's own.
  EXPECT_EQ(names, (std::vector<std::string>{"name", "weight", "friend_", "legs", "rename", "barks"}));
  EXPECT_TRUE(Type::isOfType(v, Type::resolveClass("test.Animal")));
  EXPECT_FALSE(Type::isOfType(Dynamic(std::make_shared<Cat>()), Type::resolveClass("test.Animal")));
}

TEST(Reflect, AnonymousObjectsKeepKeyOrder) {
  auto o = makeObject({{"b", Dynamic(1)}, {"a", Dynamic(2)}});
  Dynamic v(o);
  // New keys are appended, while rewriting an existing key keeps its original place, so the order
  // ends up b, a, c.
  Reflect::setField(v, "c", Dynamic(3));
  Reflect::setField(v, "b", Dynamic(4));
  EXPECT_EQ(Reflect::fields(v), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(Reflect::field(v, "b").asInt(), 4);
}
