#include "runtime/Dynamic.h"

#include <cmath>
#include <limits>

#include "runtime/Function.h"
#include "runtime/Thrown.h"

namespace runtime {

Dynamic Dynamic::number(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && v >= std::numeric_limits<std::int32_t>::min() &&
      v <= std::numeric_limits<std::int32_t>::max() && !(v == 0 && std::signbit(v)))
    return Dynamic(static_cast<int>(v));
  return Dynamic(v);
}

bool Dynamic::asBool() const { return isBool() && std::get<bool>(v_); }

std::int32_t Dynamic::asInt() const {
  if (isInt()) return std::get<std::int32_t>(v_);
  if (isFloat()) {
    double d = std::get<double>(v_);
    if (!std::isfinite(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
  }
  return 0;
}

double Dynamic::asFloat() const {
  if (isInt()) return std::get<std::int32_t>(v_);
  if (isFloat()) return std::get<double>(v_);
  return 0;
}

const std::string& Dynamic::asString() const {
  if (!isString()) throw Thrown("Invalid Cast");
  return std::get<std::string>(v_);
}

const ArrayPtr& Dynamic::asArray() const {
  static const ArrayPtr none;
  return isArray() ? std::get<ArrayPtr>(v_) : none;
}

const AnonObjectPtr& Dynamic::asObject() const {
  static const AnonObjectPtr none;
  return isObject() ? std::get<AnonObjectPtr>(v_) : none;
}

const FunctionPtr& Dynamic::asFunction() const {
  static const FunctionPtr none;
  return isFunction() ? std::get<FunctionPtr>(v_) : none;
}

const ObjectPtr& Dynamic::asInstance() const {
  static const ObjectPtr none;
  return isInstance() ? std::get<ObjectPtr>(v_) : none;
}

Dynamic Dynamic::field(std::string_view name) const {
  if (auto o = asObject()) return o->get(name);
  return Dynamic();
}

bool Dynamic::hasField(std::string_view name) const {
  auto o = asObject();
  return o && o->has(name);
}

bool operator==(const Dynamic& a, const Dynamic& b) {
  if (a.isNumber() && b.isNumber()) return a.asFloat() == b.asFloat();
  return a.v_ == b.v_;
}

AnonObject::AnonObject(std::initializer_list<std::pair<std::string, Dynamic>> fields) {
  for (auto& f : fields) set(f.first, f.second);
}

bool AnonObject::has(std::string_view name) const {
  for (auto& f : fields_)
    if (f.first == name) return true;
  return false;
}

Dynamic AnonObject::get(std::string_view name) const {
  const Dynamic* v = find(name);
  return v ? *v : Dynamic();
}

const Dynamic* AnonObject::find(std::string_view name) const {
  for (auto& f : fields_)
    if (f.first == name) return &f.second;
  return nullptr;
}

void AnonObject::set(std::string_view name, Dynamic value) {
  for (auto& f : fields_)
    if (f.first == name) {
      f.second = std::move(value);
      return;
    }
  fields_.emplace_back(std::string(name), std::move(value));
}

bool AnonObject::remove(std::string_view name) {
  for (auto it = fields_.begin(); it != fields_.end(); ++it)
    if (it->first == name) {
      fields_.erase(it);
      return true;
    }
  return false;
}

std::vector<std::string> AnonObject::keys() const {
  std::vector<std::string> k;
  k.reserve(fields_.size());
  for (auto& f : fields_) k.push_back(f.first);
  return k;
}

AnonObjectPtr makeObject(std::initializer_list<std::pair<std::string, Dynamic>> fields) {
  return std::make_shared<AnonObject>(fields);
}

ArrayPtr makeArray(std::initializer_list<Dynamic> items) { return std::make_shared<Array>(items); }

}  // namespace runtime
