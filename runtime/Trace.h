#pragma once
// The debug trace: values and the source position, on standard error.

#include <initializer_list>
#include <source_location>

#include "runtime/Dynamic.h"

namespace runtime {

void trace(const Dynamic& value, std::initializer_list<Dynamic> extra = {},
           std::source_location where = std::source_location::current());

// Where the trace lines go; tests capture them.
void setTraceSink(void (*sink)(const std::string& line));

}  // namespace runtime
