/*
 * Implements the name-based class registry and access by name. registerClass keeps each descriptor
 * in one process-wide Registry and indexes it by runtime name and, for non-interfaces, by C++
 * dynamic type. A lookup from a value goes from its typeid to its ClassInfo, then walks the base
 * chain to find members. Reflect's readers return null for unknown or unreachable names, while its
 * writers throw through invalidField. Method values are function objects bound to their receiver.
 * ClassInfo pointers stay valid until reset, which destroys the descriptors.
 */
#include "runtime/Reflect.h"

#include <map>
#include <unordered_map>

#include "runtime/Thrown.h"

namespace runtime {
namespace {

// classes owns every descriptor, and both maps hold non-owning pointers into it, so the three
// containers must be changed together.
struct Registry {
  std::vector<std::unique_ptr<ClassInfo>> classes;
  std::unordered_map<std::string, const ClassInfo*> byName;
  std::unordered_map<std::type_index, const ClassInfo*> byType;
};

// As a function-local static, the registry is built on first use, whatever order registration code
// runs in.
Registry& registry() {
  static Registry r;
  return r;
}

[[noreturn]] void invalidField(std::string_view name) {
  throw Thrown("Invalid field:" + std::string(name));
}

// Searches the class, then each base in turn, so a derived member shadows a base member of the
// same name; a null class gives null.
const Member* findInstanceMember(const ClassInfo* c, std::string_view name) {
  for (; c; c = c->base)
    if (auto* m = c->find(name, false)) return m;
  return nullptr;
}

}  // namespace

// Does a linear scan in declaration order; the static flag must match too, so a static and an
// instance member may share a name.
const Member* ClassInfo::find(std::string_view n, bool isStatic) const {
  for (auto& m : members)
    if (m.isStatic == isStatic && m.name == n) return &m;
  return nullptr;
}

// A second class registered under the same name or type replaces the earlier entry in the maps,
// while the earlier descriptor stays owned in classes. The pointer is taken before the move, which
// leaves its address unchanged.
void Type::registerClass(std::unique_ptr<ClassInfo> info, std::type_index type) {
  auto& r = registry();
  const ClassInfo* c = info.get();
  r.byName[c->name] = c;
  if (!c->isInterface) r.byType.insert_or_assign(type, c);
  r.classes.push_back(std::move(info));
}

const ClassInfo* Type::resolveClass(std::string_view name) {
  auto& r = registry();
  auto it = r.byName.find(std::string(name));
  return it == r.byName.end() ? nullptr : it->second;
}

// Matches only the exact dynamic type, so an object of an unregistered subclass yields null rather
// than its base's descriptor.
const ClassInfo* Type::getClass(const Object& o) {
  auto& r = registry();
  auto it = r.byType.find(typeid(o));
  return it == r.byType.end() ? nullptr : it->second;
}

const ClassInfo* Type::getClass(const Dynamic& v) {
  if (!v.isInstance()) return nullptr;
  return getClass(*v.asInstance());
}

std::vector<std::string> Type::getClassFields(const ClassInfo* c) {
  std::vector<std::string> names;
  if (c)
    for (auto& m : c->members)
      if (m.isStatic) names.push_back(m.name);
  return names;
}

// Inserting at the front orders the chain root first: for C extends B extends A, names come out as
// A's, B's, then C's, including properties, methods and unreachable members.
std::vector<std::string> Type::getInstanceFields(const ClassInfo* c) {
  std::vector<const ClassInfo*> chain;
  for (; c; c = c->base) chain.insert(chain.begin(), c);
  std::vector<std::string> names;
  for (auto* k : chain)
    for (auto& m : k->members)
      if (!m.isStatic) names.push_back(m.name);
  return names;
}

Dynamic Type::createInstance(const ClassInfo* c, const Array& args) {
  if (!c || !c->create) throw Thrown("Class cannot be created: " + (c ? c->name : std::string("null")));
  return c->create(args);
}

// Accepts c when it is on the base chain or directly listed as an interface of a class on it.
// Interfaces of interfaces are not followed. For a non-interface class, falls back to the
// dynamic_cast test, which covers instances whose own type was never registered.
bool Type::isOfType(const Dynamic& v, const ClassInfo* c) {
  if (!c || !v.isInstance()) return false;
  const ClassInfo* k = getClass(v);
  for (; k; k = k->base) {
    if (k == c) return true;
    for (auto* i : k->interfaces)
      if (i == c) return true;
  }
  return !c->isInterface && c->isInstance(*v.asInstance());
}

std::vector<const ClassInfo*> Type::allClasses() {
  std::vector<const ClassInfo*> all;
  for (auto& c : registry().classes) all.push_back(c.get());
  return all;
}

void Type::reset() {
  auto& r = registry();
  r.byName.clear();
  r.byType.clear();
  r.classes.clear();
}

const ClassInfo* requireClass(std::string_view name) {
  auto* c = Type::resolveClass(name);
  if (!c) throw Thrown("Class not registered: " + std::string(name));
  return c;
}

// Reading a Var returns its stored value, and reading a Method returns a bound function. Anonymous
// objects are read by key; any other value reads as null.
Dynamic Reflect::field(const Dynamic& target, std::string_view name) {
  if (target.isObject()) return target.asObject()->get(name);
  if (!target.isInstance()) return Dynamic();
  auto* m = findInstanceMember(Type::getClass(target), name);
  // A plain field read does not run a property's getter.
  if (!m || !m->reachable || m->kind == Member::Kind::Property) return Dynamic();
  if (m->kind == Member::Kind::Method) return method(target, name);
  return m->get(target.asInstance().get());
}

// Differs from field only in running a property's getter.
Dynamic Reflect::getProperty(const Dynamic& target, std::string_view name) {
  if (!target.isInstance()) return field(target, name);
  auto* m = findInstanceMember(Type::getClass(target), name);
  if (!m || !m->reachable) return Dynamic();
  if (m->kind == Member::Kind::Method) return method(target, name);
  return m->get(target.asInstance().get());
}

// Only a reachable Var with a setter can be written. Properties, methods, read-only fields and
// values that are neither objects nor instances throw.
void Reflect::setField(const Dynamic& target, std::string_view name, const Dynamic& value) {
  if (target.isObject()) {
    target.asObject()->set(name, value);
    return;
  }
  if (!target.isInstance()) invalidField(name);
  auto* m = findInstanceMember(Type::getClass(target), name);
  if (!m || !m->reachable || m->kind != Member::Kind::Var || !m->set) invalidField(name);
  m->set(target.asInstance().get(), value);
}

// Also accepts a property that has a setter.
void Reflect::setProperty(const Dynamic& target, std::string_view name, const Dynamic& value) {
  if (!target.isInstance()) return setField(target, name, value);
  auto* m = findInstanceMember(Type::getClass(target), name);
  if (!m || !m->reachable || m->kind == Member::Kind::Method || !m->set) invalidField(name);
  m->set(target.asInstance().get(), value);
}

Dynamic Reflect::method(const Dynamic& target, std::string_view name) {
  if (target.isObject()) return target.asObject()->get(name);
  if (!target.isInstance()) return Dynamic();
  auto* m = findInstanceMember(Type::getClass(target), name);
  if (!m || !m->reachable || m->kind != Member::Kind::Method) return Dynamic();
  ObjectPtr self = target.asInstance();
  auto call = m->call;
  // The lambda captures the shared pointer, so the instance stays alive as long as the function
  // value. It captures a copy of call rather than the Member itself.
  return makeFunction(m->arity, [self, call](const Array& a) { return call(self.get(), a); });
}

Dynamic Reflect::callMethod(const Dynamic& target, std::string_view name, const Array& args) {
  Dynamic f = method(target, name);
  // On an anonymous object, a missing key or a non-function value also ends here.
  if (!f.isFunction()) throw Thrown("Invalid call: " + std::string(name));
  return f.asFunction()->call(args);
}

bool Reflect::hasField(const Dynamic& target, std::string_view name) {
  if (target.isObject()) return target.asObject()->has(name);
  if (!target.isInstance()) return false;
  auto* m = findInstanceMember(Type::getClass(target), name);
  // True for any reachable member, methods and properties included.
  return m && m->reachable;
}

std::vector<std::string> Reflect::fields(const Dynamic& target) {
  if (target.isObject()) return target.asObject()->keys();
  if (target.isInstance()) {
    std::vector<std::string> names;
    for (auto& n : Type::getInstanceFields(Type::getClass(target))) {
      auto* m = findInstanceMember(Type::getClass(target), n);
      // Only reachable plain fields are listed, base classes first.
      if (m && m->reachable && m->kind == Member::Kind::Var) names.push_back(n);
    }
    return names;
  }
  return {};
}

Dynamic Reflect::getStatic(const ClassInfo* c, std::string_view name, bool viaProperty) {
  if (!c) return Dynamic();
  auto* m = c->find(name, true);
  if (!m || !m->reachable) return Dynamic();
  // Static methods come back unbound, and properties are read only when viaProperty is set.
  if (m->kind == Member::Kind::Method) return staticMethod(c, name);
  if (m->kind == Member::Kind::Property && !viaProperty) return Dynamic();
  return m->get(nullptr);
}

void Reflect::setStatic(const ClassInfo* c, std::string_view name, const Dynamic& value) {
  auto* m = c ? c->find(name, true) : nullptr;
  if (!m || !m->reachable || m->kind == Member::Kind::Method || !m->set) invalidField(name);
  // Static accessors ignore self, so null is passed.
  m->set(nullptr, value);
}

Dynamic Reflect::staticMethod(const ClassInfo* c, std::string_view name) {
  auto* m = c ? c->find(name, true) : nullptr;
  if (!m || !m->reachable || m->kind != Member::Kind::Method) return Dynamic();
  auto call = m->call;
  return makeFunction(m->arity, [call](const Array& a) { return call(nullptr, a); });
}

Dynamic Reflect::callStatic(const ClassInfo* c, std::string_view name, const Array& args) {
  Dynamic f = staticMethod(c, name);
  if (!f.isFunction()) throw Thrown("Invalid call: " + std::string(name));
  return f.asFunction()->call(args);
}

}  // namespace runtime
