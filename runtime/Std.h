#pragma once
// Text of values and number parsing, the way the language's standard library
// does them.

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/Dynamic.h"

namespace runtime {

class Std {
public:
  // Int as decimal, Float as C "%.15g" (NaN, Infinity, -Infinity), null as
  // "null", arrays and objects in the language's notation.
  static std::string string(const Dynamic& v);
  static std::string string(double v);
  static std::string string(int v) { return std::to_string(v); }
  // The nullable text of a value: null stays null.
  static std::optional<std::string> text(const Dynamic& v);

  // Integer parse: "0x"/"0X" prefix read as hexadecimal, otherwise leading
  // white space, one sign and decimal digits; clamped to 32 bits. No digit
  // gives no number.
  static std::optional<std::int32_t> parseInt(const std::optional<std::string>& s);

  // Truncation toward zero to a 32-bit integer (clamped; NaN gives 0).
  static std::int32_t int_(double v);
};

// "Truncated to one decimal": times 10, truncated toward zero, divided by 10.
double truncateToOneDecimal(double v);

// A transfer's loaded bytes as a percent of its total: 0 while the total is
// unknown (0 when the server sends no length), and never outside 0 to 100,
// even when a server sends more than it announced.
double percentOf(double loaded, double total);

}  // namespace runtime
