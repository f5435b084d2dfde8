#pragma once
// JSON read into dynamic values and printed back from them: compact, keys in
// document order, every key kept.

#include <string>
#include <string_view>

#include "runtime/Dynamic.h"

namespace runtime {

class Json {
public:
  // Throws a text exception for text that is not JSON, and for arrays and
  // objects nested more than MAX_DEPTH levels deep.
  static Dynamic parse(std::string_view text);
  static std::string stringify(const Dynamic& value);

  static constexpr int MAX_DEPTH = 512;
};

}  // namespace runtime
