#pragma once
// JSON read into dynamic values and printed back from them: compact, keys in
// document order, every key kept.

#include <string>
#include <string_view>

#include "runtime/Dynamic.h"

namespace runtime {

class Json {
public:
  // Throws a text exception for text that is not JSON.
  static Dynamic parse(std::string_view text);
  static std::string stringify(const Dynamic& value);
};

}  // namespace runtime
