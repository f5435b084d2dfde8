#pragma once
// Functions as values: what reflection hands out for a method, and what an
// anonymous object may hold.

#include <functional>
#include <memory>

#include "runtime/Dynamic.h"

namespace runtime {

struct Function {
  int arity = 0;
  std::function<Dynamic(const Array& args)> call;
};

inline FunctionPtr makeFunction(int arity, std::function<Dynamic(const Array&)> call) {
  return std::make_shared<Function>(Function{arity, std::move(call)});
}

// Argument i of a call, null when the caller passed fewer.
inline Dynamic arg(const Array& args, std::size_t i) { return i < args.size() ? args[i] : Dynamic(); }

}  // namespace runtime
