/*
 * Builds the exception text from the stored value once, for what().
 */
#include "runtime/Thrown.h"

#include "runtime/Std.h"

namespace runtime {

Thrown::Thrown(Dynamic value) : value_(std::move(value)), text_(Std::string(value_)) {}

}  // namespace runtime
