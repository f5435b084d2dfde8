#pragma once
// JSON read into dynamic values and printed back from them: compact, keys in
// document order, every key kept.

#include <functional>
#include <string>
#include <string_view>

#include "runtime/Dynamic.h"

namespace runtime {

class Json {
public:
  // Throws a text exception for text that is not JSON, and for arrays and
  // objects nested more than MAX_DEPTH levels deep.
  // Anything after the value but white space makes the text invalid.
  static Dynamic parse(std::string_view text);
  // The same, for a text handed over a piece at a time by `next` (as it is
  // inflated, say), an empty piece marking its end: the text need never be
  // held whole. What `next` throws comes out of parse.
  using Input = std::function<std::string_view()>;
  static Dynamic parse(const Input& next);
  static std::string stringify(const Dynamic& value);
  // The same text, handed to `out` a piece at a time as it is printed, so
  // that a big document need not be held whole.
  using Output = std::function<void(std::string_view piece)>;
  static void stringify(const Dynamic& value, const Output& out);

  static constexpr int MAX_DEPTH = 512;
};

}  // namespace runtime
