/*
 * Converts dynamic values to text and text to 32-bit integers. Numbers print with up to 15
 * significant digits, arrays and objects print recursively, and instances print by registered
 * class name. Two helpers cut a value to one decimal and give a percentage capped at 100.
 */
#include "runtime/Std.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <typeinfo>

#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace runtime {

std::string Std::string(double v) {
  // Spelled out because printf would print platform text such as "nan" or "inf".
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  // For example, 0.1 prints as "0.1" and 1e21 as "1e+21".
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

std::string Std::string(const Dynamic& v) {
  switch (v.kind()) {
    case Dynamic::Kind::Null: return "null";
    case Dynamic::Kind::Bool: return v.asBool() ? "true" : "false";
    case Dynamic::Kind::Int: return std::to_string(v.asInt());
    case Dynamic::Kind::Float: return string(v.asFloat());
    case Dynamic::Kind::String: return v.asString();
    case Dynamic::Kind::Array: {
      std::string s = "[";
      bool first = true;
      for (auto& e : *v.asArray()) {
        if (!first) s += ",";
        first = false;
        s += string(e);
      }
      return s + "]";
    }
    case Dynamic::Kind::Object: {
      auto& entries = v.asObject()->entries();
      if (entries.empty()) return "{}";
      std::string s = "{ ";
      bool first = true;
      for (auto& [k, e] : entries) {
        if (!first) s += ", ";
        first = false;
        s += k.str() + " : " + string(e);
      }
      return s + " }";
    }
    case Dynamic::Kind::Instance: {
      const ClassInfo* c = Type::getClass(v);
      // An instance of an unregistered type prints as "[object]".
      return c ? "[object " + c->name + "]" : "[object]";
    }
    case Dynamic::Kind::Function: return "<function>";
  }
  return "null";
}

std::optional<std::string> Std::text(const Dynamic& v) {
  // Unlike string, keeps null as empty instead of "null".
  if (v.isNull()) return std::nullopt;
  return string(v);
}

std::optional<std::int32_t> Std::parseInt(const std::optional<std::string>& str) {
  if (!str) return std::nullopt;
  const std::string& s = *str;
  auto clamp = [](long double v) -> std::int32_t {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
  };
  // The hex form takes no leading space or sign and stops at the first non-hex character. "0x"
  // alone gives 0, and "0xFFFFFFFF" clamps to 2147483647.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    long double v = 0;
    for (std::size_t i = 2; i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])); ++i) {
      int d = std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0'
                                                              : std::tolower(s[i]) - 'a' + 10;
      v = v * 16 + d;
      // Capping the running value keeps it finite however long the digit run is.
      if (v > 1e30L) v = 1e30L;  // saturate; clamped below
    }
    return clamp(v);
  }
  // " -12abc" gives -12; text with no digits after the optional sign gives null.
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long double v = 0;
  bool any = false;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    any = true;
    v = v * 10 + (s[i] - '0');
    if (v > 1e30L) v = 1e30L;
  }
  if (!any) return std::nullopt;
  return clamp(negative ? -v : v);
}

std::int32_t Std::int_(double v) { return Dynamic(v).asInt(); }

double truncateToOneDecimal(double v) {
  if (!std::isfinite(v)) return v;
  // Truncates toward zero: 2.79 gives 2.7 and -2.79 gives -2.7; infinities and NaN pass through.
  return std::trunc(v * 10) / 10;
}

double percentOf(double loaded, double total) {
  // A total or loaded amount that is zero, negative or NaN gives 0. 30 of 40 gives 75, and 50 of
  // 40 caps at 100.
  if (!(total > 0) || !(loaded > 0)) return 0;
  return std::min(loaded / total * 100, 100.0);
}

}  // namespace runtime
