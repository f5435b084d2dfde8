#pragma once
// The reflection registry: every class of the program and of the kit
// registers a descriptor under its dotted runtime name, with its members in
// declaration order. Classes are resolved, created, read, written and called
// by name through it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Std.h"

namespace runtime {

struct Member {
  enum class Kind { Var, Property, Method };
  std::string name;
  Kind kind = Kind::Var;
  bool isStatic = false;
  // A member that is listed but not reachable by name fails like an unknown one.
  bool reachable = true;
  int arity = 0;
  std::function<Dynamic(Object* self)> get;                    // Var and Property
  std::function<void(Object* self, const Dynamic&)> set;       // null: read-only
  std::function<Dynamic(Object* self, const Array&)> call;     // Method
};

struct ClassInfo {
  std::string name;
  const ClassInfo* base = nullptr;
  bool isInterface = false;
  std::vector<const ClassInfo*> interfaces;
  std::vector<Member> members;  // declaration order, statics and instance members
  std::function<Dynamic(const Array& args)> create;  // null: cannot be created
  std::function<bool(const Object&)> isInstance;     // exact or derived class

  const Member* find(std::string_view name, bool isStatic) const;
};

class Type {
public:
  static void registerClass(std::unique_ptr<ClassInfo> info, std::type_index type);
  static const ClassInfo* resolveClass(std::string_view name);
  static const ClassInfo* getClass(const Dynamic& value);
  static const ClassInfo* getClass(const Object& object);
  static const ClassInfo* getSuperClass(const ClassInfo* c) { return c ? c->base : nullptr; }
  static std::string getClassName(const ClassInfo* c) { return c ? c->name : std::string(); }
  // Static members in declaration order (fields and functions).
  static std::vector<std::string> getClassFields(const ClassInfo* c);
  // Instance members, base classes first.
  static std::vector<std::string> getInstanceFields(const ClassInfo* c);
  // Construction by name from an argument list; throws for a class without a creator.
  static Dynamic createInstance(const ClassInfo* c, const Array& args);
  // Whether a value is an instance of a class or of a class implementing an interface.
  static bool isOfType(const Dynamic& value, const ClassInfo* c);
  // Every registered class, in registration order.
  static std::vector<const ClassInfo*> allClasses();
  // Forget every class (tests that register their own).
  static void reset();
};

// Access by name. Unknown and unreachable names read as null, and writing
// them throws "Invalid field:NAME". On anonymous objects, fields are plain keys.
class Reflect {
public:
  static Dynamic field(const Dynamic& target, std::string_view name);
  static void setField(const Dynamic& target, std::string_view name, const Dynamic& value);
  static Dynamic getProperty(const Dynamic& target, std::string_view name);
  static void setProperty(const Dynamic& target, std::string_view name, const Dynamic& value);
  static Dynamic callMethod(const Dynamic& target, std::string_view name, const Array& args);
  static bool hasField(const Dynamic& target, std::string_view name);
  // Field names of an anonymous object in order.
  static std::vector<std::string> fields(const Dynamic& target);

  static Dynamic getStatic(const ClassInfo* c, std::string_view name, bool viaProperty = false);
  static void setStatic(const ClassInfo* c, std::string_view name, const Dynamic& value);
  static Dynamic callStatic(const ClassInfo* c, std::string_view name, const Array& args);
  // A method as a function value: null when the class has no such method.
  static Dynamic method(const Dynamic& target, std::string_view name);
  static Dynamic staticMethod(const ClassInfo* c, std::string_view name);
};

// How a field of a declared type stores a value written by name.
template <class T, class = void>
struct FieldCodec;

template <>
struct FieldCodec<Dynamic> {
  static Dynamic to(const Dynamic& v) { return v; }
  static Dynamic from(const Dynamic& v) { return v; }
};
template <>
struct FieldCodec<std::optional<std::string>> {
  static Dynamic to(const std::optional<std::string>& v) { return Dynamic(v); }
  static std::optional<std::string> from(const Dynamic& v) { return Std::text(v); }
};
template <>
struct FieldCodec<std::string> {
  static Dynamic to(const std::string& v) { return Dynamic(v); }
  static std::string from(const Dynamic& v) { return Std::string(v); }
};
template <>
struct FieldCodec<double> {
  static Dynamic to(double v) { return Dynamic(v); }
  static double from(const Dynamic& v) { return v.isNumber() ? v.asFloat() : 0.0; }
};
template <>
struct FieldCodec<int> {
  static Dynamic to(int v) { return Dynamic(v); }
  static int from(const Dynamic& v) { return v.isNumber() ? v.asInt() : 0; }
};
template <>
struct FieldCodec<bool> {
  static Dynamic to(bool v) { return Dynamic(v); }
  static bool from(const Dynamic& v) { return v.asBool(); }
};
template <class C>
struct FieldCodec<std::shared_ptr<C>, std::enable_if_t<std::is_base_of_v<Object, C>>> {
  static Dynamic to(const std::shared_ptr<C>& v) { return Dynamic(v); }
  // A value of another class is stored as null.
  static std::shared_ptr<C> from(const Dynamic& v) { return v.as<C>(); }
};

inline Member makeMember(std::string name, Member::Kind kind, bool isStatic, bool reachable = true) {
  Member m;
  m.name = std::move(name);
  m.kind = kind;
  m.isStatic = isStatic;
  m.reachable = reachable;
  return m;
}

// Builds and registers the descriptor of class C.
template <class C>
class ClassBuilder {
public:
  explicit ClassBuilder(std::string name, const ClassInfo* base = nullptr) : info_(new ClassInfo) {
    info_->name = std::move(name);
    info_->base = base;
    info_->isInstance = [](const Object& o) { return dynamic_cast<const C*>(&o) != nullptr; };
  }
  ~ClassBuilder() {
    if (info_) Type::registerClass(std::move(info_), typeid(C));
  }
  ClassBuilder(const ClassBuilder&) = delete;

  // A static field of declared type T.
  template <class T>
  ClassBuilder& staticVar(std::string name, T* field) {
    Member m = makeMember(std::move(name), Member::Kind::Var, true);
    m.get = [field](Object*) { return FieldCodec<T>::to(*field); };
    m.set = [field](Object*, const Dynamic& v) { *field = FieldCodec<T>::from(v); };
    info_->members.push_back(std::move(m));
    return *this;
  }
  // A static field that is listed but not reachable by name.
  ClassBuilder& hiddenStatic(std::string name) {
    Member m = makeMember(std::move(name), Member::Kind::Var, true, false);
    info_->members.push_back(std::move(m));
    return *this;
  }
  // A static field with its own accessors (a list, say).
  ClassBuilder& staticVar(std::string name, std::function<Dynamic()> get,
                          std::function<void(const Dynamic&)> set) {
    Member m = makeMember(std::move(name), Member::Kind::Var, true);
    m.get = [get](Object*) { return get(); };
    if (set) m.set = [set](Object*, const Dynamic& v) { set(v); };
    info_->members.push_back(std::move(m));
    return *this;
  }
  ClassBuilder& staticMethod(std::string name, int arity, std::function<Dynamic(const Array&)> fn) {
    Member m = makeMember(std::move(name), Member::Kind::Method, true);
    m.arity = arity;
    m.call = [fn](Object*, const Array& a) { return fn(a); };
    info_->members.push_back(std::move(m));
    return *this;
  }
  // An instance field of declared type T.
  template <class T>
  ClassBuilder& var(std::string name, T C::*field) {
    Member m = makeMember(std::move(name), Member::Kind::Var, false);
    m.get = [field](Object* o) { return FieldCodec<T>::to(static_cast<C*>(o)->*field); };
    m.set = [field](Object* o, const Dynamic& v) { static_cast<C*>(o)->*field = FieldCodec<T>::from(v); };
    info_->members.push_back(std::move(m));
    return *this;
  }
  // An instance field with its own accessors.
  ClassBuilder& var(std::string name, std::function<Dynamic(C&)> get,
                    std::function<void(C&, const Dynamic&)> set) {
    Member m = makeMember(std::move(name), Member::Kind::Var, false);
    m.get = [get](Object* o) { return get(*static_cast<C*>(o)); };
    if (set) m.set = [set](Object* o, const Dynamic& v) { set(*static_cast<C*>(o), v); };
    info_->members.push_back(std::move(m));
    return *this;
  }
  // A property read through its getter (and written through its setter, if any).
  ClassBuilder& property(std::string name, std::function<Dynamic(C&)> get,
                         std::function<void(C&, const Dynamic&)> set = nullptr) {
    Member m = makeMember(std::move(name), Member::Kind::Property, false);
    m.get = [get](Object* o) { return get(*static_cast<C*>(o)); };
    if (set) m.set = [set](Object* o, const Dynamic& v) { set(*static_cast<C*>(o), v); };
    info_->members.push_back(std::move(m));
    return *this;
  }
  ClassBuilder& method(std::string name, int arity, std::function<Dynamic(C&, const Array&)> fn) {
    Member m = makeMember(std::move(name), Member::Kind::Method, false);
    m.arity = arity;
    m.call = [fn](Object* o, const Array& a) { return fn(*static_cast<C*>(o), a); };
    info_->members.push_back(std::move(m));
    return *this;
  }
  ClassBuilder& constructor(std::function<Dynamic(const Array&)> create) {
    info_->create = std::move(create);
    return *this;
  }
  ClassBuilder& implements(const ClassInfo* i) {
    info_->interfaces.push_back(i);
    return *this;
  }
  ClassBuilder& interface(std::vector<std::string> memberNames) {
    info_->isInterface = true;
    for (auto& n : memberNames) info_->members.push_back(makeMember(n, Member::Kind::Var, false));
    info_->isInstance = [](const Object&) { return false; };
    return *this;
  }

private:
  std::unique_ptr<ClassInfo> info_;
};

// A static function as a method reachable by name: no arguments, or one
// argument of a class type (a value of another class is passed as null).
inline std::function<Dynamic(const Array&)> byName(void (*fn)()) {
  return [fn](const Array&) {
    fn();
    return Dynamic();
  };
}
template <class T>
std::function<Dynamic(const Array&)> byName(void (*fn)(const std::shared_ptr<T>&)) {
  return [fn](const Array& a) {
    fn(arg(a, 0).as<T>());
    return Dynamic();
  };
}

// Looks a registered class up by name, throwing when it is missing: for
// registration code that names a base class.
const ClassInfo* requireClass(std::string_view name);

}  // namespace runtime
