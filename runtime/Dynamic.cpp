/*
 * Implements the dynamic value's conversions and equality, the process-wide table of field names,
 * and the anonymous object's fields. An AnonObject keeps its fields in insertion order in fields_,
 * which holds the values. An index exists only while there are more than INDEXED_ABOVE fields.
 * position() asks the index or scans the vector. append(), remove(), copying and the vector
 * constructor keep the index in step, through added() or reindex(). FieldName interns each text
 * once under a mutex.
 */
#include "runtime/Dynamic.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_set>

#include "runtime/Function.h"
#include "runtime/TextHash.h"
#include "runtime/TextIndex.h"
#include "runtime/Thrown.h"

namespace runtime {

// For example, 3.0 gives Int 3, while 2147483648.0, 0.5, NaN and infinities stay Float. -0.0 stays
// Float so that its sign survives.
Dynamic Dynamic::number(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && v >= std::numeric_limits<std::int32_t>::min() &&
      v <= std::numeric_limits<std::int32_t>::max() && !(v == 0 && std::signbit(v)))
    return Dynamic(static_cast<int>(v));
  return Dynamic(v);
}

bool Dynamic::asBool() const { return isBool() && std::get<bool>(v_); }

// Casting truncates toward zero, so -2.7 gives -2. Out-of-range values saturate: 3e9 gives
// INT32_MAX. NaN and infinities give 0.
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

// Unlike the other accessors, this one throws rather than returning a default, because it returns
// a reference to the stored string.
const std::string& Dynamic::asString() const {
  if (!isString()) throw Thrown("Invalid Cast");
  return std::get<std::string>(v_);
}

const ArrayPtr& Dynamic::asArray() const {
  // A static null lets the accessor return a reference even when the value is not an array.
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

// Int 1 equals Float 1.0. Strings compare by text, shared pointers by identity, and values of
// different kinds (Int 1 and Bool true) are unequal.
bool operator==(const Dynamic& a, const Dynamic& b) {
  if (a.isNumber() && b.isNumber()) return a.asFloat() == b.asFloat();
  return a.v_ == b.v_;
}

FieldName::FieldName(std::string_view text) {
  // Node-based, so a name stays where it is as the set grows; never freed,
  // so that no object outlives the names of its fields, not even at exit.
  static std::mutex mutex;
  // The set is found by the view itself through the transparent hash and equal_to<>, so a lookup
  // builds no string.
  static auto* names = new std::unordered_set<std::string, TextHash, std::equal_to<>>();
  std::lock_guard lock(mutex);
  auto at = names->find(text);
  if (at == names->end()) at = names->emplace(text).first;
  // unordered_set nodes stay where they are on rehash, so this pointer stays valid for the whole
  // process.
  text_ = &*at;
}

namespace {
struct KeyOf {
  std::string_view operator()(const AnonObject::Field& f) const { return f.first; }
};
}  // namespace

class AnonObject::Index : public TextIndex<std::vector<Field>, KeyOf> {};

AnonObject::AnonObject(std::initializer_list<Field> fields) {
  for (auto& f : fields) set(f.first, f.second);
}

AnonObject::AnonObject(std::vector<Field> fields) : fields_(std::move(fields)) {
  // Most documents repeat no key: then the fields stay as they came.
  if (fields_.size() > INDEXED_ABOVE) {
    index_ = std::make_unique<Index>();
    // When build() does not succeed, the fields are added again one by one below.
    if (index_->build(fields_)) return;
  } else {
    // At most 8 fields, so this takes at most 28 comparisons.
    bool repeated = false;
    for (std::size_t i = 1; i < fields_.size() && !repeated; ++i)
      for (std::size_t j = 0; j < i && !repeated; ++j) repeated = fields_[i].first == fields_[j].first;
    if (!repeated) return;
  }
  // Keys a, b, a (values 1, 2, 3) become a=3, b=2. index_ is reset so position() scans until
  // append() crosses INDEXED_ABOVE and builds a new index.
  std::vector<Field> given = std::move(fields_);
  fields_.clear();
  index_.reset();
  fields_.reserve(given.size());
  for (auto& f : given) {
    std::size_t at = position(f.first);
    if (at == Index::npos)
      append(std::move(f.first), std::move(f.second));
    else
      fields_[at].second = std::move(f.second);
  }
}

// index_ is a unique_ptr, so each copy builds its own index over its own fields.
AnonObject::AnonObject(const AnonObject& other) : fields_(other.fields_) { reindex(); }

AnonObject& AnonObject::operator=(const AnonObject& other) {
  if (this != &other) {
    fields_ = other.fields_;
    reindex();
  }
  return *this;
}

AnonObject::AnonObject() = default;
AnonObject::AnonObject(AnonObject&& other) noexcept = default;
AnonObject& AnonObject::operator=(AnonObject&& other) noexcept = default;
AnonObject::~AnonObject() = default;

std::size_t AnonObject::position(std::string_view name) const {
  if (index_) return index_->find(fields_, name);
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].first == name) return i;
  return Index::npos;
}

void AnonObject::append(FieldName name, Dynamic value) {
  fields_.emplace_back(std::move(name), std::move(value));
  // The index grows by one entry. The first append past 8 fields builds the index whole.
  if (index_)
    index_->added(fields_);
  else if (fields_.size() > INDEXED_ABOVE)
    reindex();
}

void AnonObject::reindex() {
  // This also drops the index when remove() takes an object from 9 fields to 8.
  if (fields_.size() <= INDEXED_ABOVE) {
    index_.reset();
    return;
  }
  if (!index_) index_ = std::make_unique<Index>();
  index_->build(fields_);
}

Dynamic AnonObject::get(std::string_view name) const {
  const Dynamic* v = find(name);
  return v ? *v : Dynamic();
}

const Dynamic* AnonObject::find(std::string_view name) const {
  std::size_t at = position(name);
  return at == Index::npos ? nullptr : &fields_[at].second;
}

void AnonObject::set(std::string_view name, Dynamic value) {
  std::size_t at = position(name);
  if (at == Index::npos)
    append(FieldName(name), std::move(value));
  else
    fields_[at].second = std::move(value);
}

bool AnonObject::remove(std::string_view name) {
  std::size_t at = position(name);
  if (at == Index::npos) return false;
  // Erasing shifts every later position, so the index is rebuilt whole, which makes remove()
  // linear.
  fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(at));
  reindex();
  return true;
}

std::vector<std::string> AnonObject::keys() const {
  std::vector<std::string> k;
  k.reserve(fields_.size());
  for (auto& f : fields_) k.push_back(f.first.str());
  return k;
}

AnonObjectPtr makeObject(std::initializer_list<std::pair<std::string, Dynamic>> fields) {
  auto object = std::make_shared<AnonObject>();
  // This goes through set(), so a repeated name keeps its first place and takes the last value.
  for (auto& [name, value] : fields) object->set(name, value);
  return object;
}

ArrayPtr makeArray(std::initializer_list<Dynamic> items) { return std::make_shared<Array>(items); }

}  // namespace runtime
