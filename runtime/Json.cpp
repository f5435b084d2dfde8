#include "runtime/Json.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace runtime {
namespace {

using json = nlohmann::ordered_json;

// Reads the document straight into values, with no tree of the library's
// own in between: a manifest of many entries is read once, not twice.
// Arrays and objects nested deeper than Json::MAX_DEPTH are not taken as
// JSON (a hostile document of hundreds of thousands of levels would make
// every later walk over the value recurse that deep). The text is still read
// to its end, so that text that is not JSON at all says so first.
class ValueReader : public nlohmann::json_sax<json> {
public:
  Dynamic result;
  std::string syntaxError;
  bool tooDeep = false;

  bool null() override { return put(Dynamic()); }
  bool boolean(bool v) override { return put(Dynamic(v)); }
  bool number_integer(number_integer_t v) override { return put(Dynamic::number(static_cast<double>(v))); }
  bool number_unsigned(number_unsigned_t v) override { return put(Dynamic::number(static_cast<double>(v))); }
  // A written "1.0" stays a Float; integral values in range become Int only
  // when they were written as integers.
  bool number_float(number_float_t v, const string_t&) override { return put(Dynamic(v)); }
  bool string(string_t& v) override { return put(Dynamic(std::move(v))); }
  bool binary(binary_t&) override { return put(Dynamic()); }
  bool start_object(std::size_t) override { return open(Dynamic(std::make_shared<AnonObject>())); }
  bool key(string_t& k) override {
    if (skipped_ == 0) keys_.back() = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Dynamic(std::make_shared<Array>())); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    syntaxError = e.what();
    return false;
  }

private:
  bool put(Dynamic v) {
    if (skipped_ > 0) return true;
    if (open_.empty()) {
      result = std::move(v);
    } else if (auto& a = open_.back().asArray()) {
      a->push_back(std::move(v));
    } else {
      open_.back().asObject()->set(keys_.back(), std::move(v));
    }
    return true;
  }
  bool open(Dynamic container) {
    if (skipped_ > 0 || static_cast<int>(open_.size()) >= Json::MAX_DEPTH) {
      tooDeep = true;
      ++skipped_;
      return true;
    }
    put(container);
    open_.push_back(std::move(container));
    keys_.emplace_back();
    return true;
  }
  bool close() {
    if (skipped_ > 0) {
      --skipped_;
      return true;
    }
    open_.pop_back();
    keys_.pop_back();
    return true;
  }

  std::vector<Dynamic> open_;      // the arrays and objects being filled, outermost first
  std::vector<std::string> keys_;  // the key being read in each of them
  int skipped_ = 0;                // levels open below the deepest kept one
};

json toJson(const Dynamic& v) {
  switch (v.kind()) {
    case Dynamic::Kind::Null: return nullptr;
    case Dynamic::Kind::Bool: return v.asBool();
    case Dynamic::Kind::Int: return v.asInt();
    case Dynamic::Kind::Float: {
      double d = v.asFloat();
      if (!std::isfinite(d)) return nullptr;
      // Whole numbers print without a fraction, as the language prints them.
      if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0) return static_cast<std::int64_t>(d);
      return d;
    }
    case Dynamic::Kind::String: return v.asString();
    case Dynamic::Kind::Array: {
      json a = json::array();
      for (auto& e : *v.asArray()) a.push_back(toJson(e));
      return a;
    }
    case Dynamic::Kind::Object: {
      json o = json::object();
      for (auto& [k, e] : v.asObject()->entries()) o[k] = toJson(e);
      return o;
    }
    case Dynamic::Kind::Instance: {
      // Class instances print their reachable fields, like anonymous objects.
      json o = json::object();
      for (auto& n : Reflect::fields(v)) o[n] = toJson(Reflect::field(v, n));
      return o;
    }
    case Dynamic::Kind::Function: return nullptr;
  }
  return nullptr;
}

}  // namespace

Dynamic Json::parse(std::string_view text) {
  ValueReader reader;
  bool ok = false;
  try {
    ok = json::sax_parse(text.begin(), text.end(), &reader);
  } catch (const json::exception& e) {
    throw Thrown(std::string("Invalid JSON: ") + e.what());
  }
  if (!ok) throw Thrown(std::string("Invalid JSON: ") + reader.syntaxError);
  if (reader.tooDeep) throw Thrown("Invalid JSON: nested deeper than " + std::to_string(Json::MAX_DEPTH) + " levels");
  return std::move(reader.result);
}

std::string Json::stringify(const Dynamic& value) {
  return toJson(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace runtime
