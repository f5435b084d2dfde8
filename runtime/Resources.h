#pragma once
// The embedded resource table: files built into the executable, looked up by
// exact name. Every lookup hands out a fresh copy.

#include <string_view>
#include <vector>

#include "runtime/Bytes.h"

namespace runtime {

struct ResourceEntry {
  const char* name;
  const unsigned char* begin;
  const unsigned char* end;
};

class Resources {
public:
  // Defined by the generated resource library of the executable.
  static const std::vector<ResourceEntry>& table();
  // A copy of the named resource, null when no entry has that name.
  static BytesPtr getBytes(std::string_view name);
  static std::vector<std::string> names();
};

}  // namespace runtime
