#pragma once
// A thrown value of the program: any dynamic value, most often a text.

#include <exception>
#include <string>

#include "runtime/Dynamic.h"

namespace runtime {

class Thrown : public std::exception {
public:
  explicit Thrown(Dynamic value);
  explicit Thrown(const char* text) : Thrown(Dynamic(text)) {}
  explicit Thrown(std::string text) : Thrown(Dynamic(std::move(text))) {}

  const Dynamic& value() const { return value_; }
  // The value's text, "null" for a null value.
  const char* what() const noexcept override { return text_.c_str(); }

private:
  Dynamic value_;
  std::string text_;
};

}  // namespace runtime
