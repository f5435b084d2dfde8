#include "runtime/Json.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace runtime {
namespace {

using json = nlohmann::ordered_json;

// Arrays and objects nested deeper than Json::MAX_DEPTH are not taken as
// JSON: reading them into values recurses once per level, and a hostile
// document of hundreds of thousands of levels would overflow the stack.
Dynamic fromJson(const json& j, int depth) {
  if ((j.is_array() || j.is_object()) && depth > Json::MAX_DEPTH)
    throw Thrown("Invalid JSON: nested deeper than " + std::to_string(Json::MAX_DEPTH) + " levels");
  switch (j.type()) {
    case json::value_t::null: return Dynamic();
    case json::value_t::boolean: return Dynamic(j.get<bool>());
    case json::value_t::number_integer: return Dynamic::number(static_cast<double>(j.get<std::int64_t>()));
    case json::value_t::number_unsigned: return Dynamic::number(static_cast<double>(j.get<std::uint64_t>()));
    case json::value_t::number_float: {
      // A written "1.0" stays a Float; integral values in range become Int
      // only when they were written as integers.
      return Dynamic(j.get<double>());
    }
    case json::value_t::string: return Dynamic(j.get<std::string>());
    case json::value_t::array: {
      auto a = std::make_shared<Array>();
      a->reserve(j.size());
      for (auto& e : j) a->push_back(fromJson(e, depth + 1));
      return Dynamic(a);
    }
    case json::value_t::object: {
      auto o = std::make_shared<AnonObject>();
      for (auto& [k, v] : j.items()) o->set(k, fromJson(v, depth + 1));
      return Dynamic(o);
    }
    default: return Dynamic();
  }
}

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
  try {
    return fromJson(json::parse(text), 1);
  } catch (const json::exception& e) {
    throw Thrown(std::string("Invalid JSON: ") + e.what());
  }
}

std::string Json::stringify(const Dynamic& value) {
  return toJson(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace runtime
