#pragma once
// The dynamic value: what JSON parses into, what reflection reads and writes,
// and what a thrown value carries.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace runtime {

// Base of every instance of a registered class. Instances live in
// std::shared_ptr, so that an object can hand itself to the display list or
// an event while it is being built.
class Object : public std::enable_shared_from_this<Object> {
public:
  virtual ~Object() = default;
};
using ObjectPtr = std::shared_ptr<Object>;

class Dynamic;
class AnonObject;
struct Function;
using Array = std::vector<Dynamic>;
using ArrayPtr = std::shared_ptr<Array>;
using AnonObjectPtr = std::shared_ptr<AnonObject>;
using FunctionPtr = std::shared_ptr<Function>;

class Dynamic {
public:
  enum class Kind { Null, Bool, Int, Float, String, Array, Object, Instance, Function };

  Dynamic() = default;
  Dynamic(std::nullptr_t) {}
  Dynamic(bool v) : v_(v) {}
  Dynamic(int v) : v_(static_cast<std::int32_t>(v)) {}
  Dynamic(double v) : v_(v) {}
  Dynamic(const char* v) : v_(std::string(v)) {}
  Dynamic(std::string v) : v_(std::move(v)) {}
  Dynamic(std::string_view v) : v_(std::string(v)) {}
  Dynamic(const std::optional<std::string>& v) {
    if (v) v_ = *v;
  }
  Dynamic(ArrayPtr v) { if (v) v_ = std::move(v); }
  Dynamic(AnonObjectPtr v) { if (v) v_ = std::move(v); }
  Dynamic(FunctionPtr v) { if (v) v_ = std::move(v); }
  template <class T, std::enable_if_t<std::is_base_of_v<Object, T>, int> = 0>
  Dynamic(std::shared_ptr<T> v) {
    if (v) v_ = ObjectPtr(std::move(v));
  }

  // A number that fits 32 bits stays Int; anything else is Float.
  static Dynamic number(double v);

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isInt() const { return kind() == Kind::Int; }
  bool isFloat() const { return kind() == Kind::Float; }
  bool isNumber() const { return isInt() || isFloat(); }
  bool isString() const { return kind() == Kind::String; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isObject() const { return kind() == Kind::Object; }
  bool isInstance() const { return kind() == Kind::Instance; }
  bool isFunction() const { return kind() == Kind::Function; }

  bool asBool() const;               // false unless a true Bool
  std::int32_t asInt() const;        // Int, or a Float truncated; 0 otherwise
  double asFloat() const;            // Int or Float; 0 otherwise
  const std::string& asString() const;  // the String itself; throws otherwise
  const ArrayPtr& asArray() const;   // null unless an array
  const AnonObjectPtr& asObject() const;  // null unless an anonymous object
  const FunctionPtr& asFunction() const;
  const ObjectPtr& asInstance() const;

  template <class T>
  std::shared_ptr<T> as() const {
    if (!isInstance()) return nullptr;
    return std::dynamic_pointer_cast<T>(std::get<ObjectPtr>(v_));
  }

  // Field of an anonymous object by name; null for anything else or a
  // missing key.
  Dynamic field(std::string_view name) const;
  bool hasField(std::string_view name) const;

  // Identity for references, value for the rest (like the language's ==).
  friend bool operator==(const Dynamic& a, const Dynamic& b);

private:
  std::variant<std::monostate, bool, std::int32_t, double, std::string, ArrayPtr, AnonObjectPtr,
               ObjectPtr, FunctionPtr>
      v_;
};

// The name of an object's field. The same text is held once for the whole
// process, however many objects have a field of that name: a manifest of
// 100,000 entries names its fields twice each, and each name is a pointer.
// Names are kept to the end of the process: every name of every object
// made, which for the launcher is the few names its documents use.
class FieldName {
public:
  FieldName(std::string_view text);
  FieldName(const std::string& text) : FieldName(std::string_view(text)) {}
  FieldName(const char* text) : FieldName(std::string_view(text)) {}

  const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }
  operator std::string_view() const { return *text_; }
  friend bool operator==(const FieldName& a, const FieldName& b) { return a.text_ == b.text_; }
  friend bool operator==(const FieldName& a, std::string_view b) { return *a.text_ == b; }
  friend bool operator==(const FieldName& a, const char* b) { return *a.text_ == b; }

private:
  const std::string* text_;
};

// An anonymous object: string keys in insertion order. A big object also
// keeps an index of its keys, so that a field is found in constant time
// however many there are (a manifest may hold objects of 100,000 keys).
class AnonObject {
public:
  using Field = std::pair<FieldName, Dynamic>;

  AnonObject();
  AnonObject(std::initializer_list<Field> fields);
  // The fields in their order; a repeated key keeps its first place and its
  // last value, as set() would.
  explicit AnonObject(std::vector<Field> fields);
  AnonObject(const AnonObject& other);
  AnonObject& operator=(const AnonObject& other);
  AnonObject(AnonObject&& other) noexcept;
  AnonObject& operator=(AnonObject&& other) noexcept;
  ~AnonObject();

  bool has(std::string_view name) const { return find(name) != nullptr; }
  Dynamic get(std::string_view name) const;  // null when absent
  const Dynamic* find(std::string_view name) const;  // the value itself; nullptr when absent
  void set(std::string_view name, Dynamic value);  // replaces in place or appends
  bool remove(std::string_view name);
  std::vector<std::string> keys() const;
  const std::vector<Field>& entries() const { return fields_; }
  std::size_t size() const { return fields_.size(); }

  // Objects of more fields than this keep an index; smaller ones are
  // searched in order, which is faster for them and costs no memory.
  static constexpr std::size_t INDEXED_ABOVE = 8;

private:
  class Index;
  // Where the field `name` is in fields_; npos when absent.
  std::size_t position(std::string_view name) const;
  void append(FieldName name, Dynamic value);
  void reindex();

  std::vector<Field> fields_;
  std::unique_ptr<Index> index_;  // null until the object is big
};

AnonObjectPtr makeObject(std::initializer_list<std::pair<std::string, Dynamic>> fields = {});
ArrayPtr makeArray(std::initializer_list<Dynamic> items = {});

}  // namespace runtime
