#pragma once
// A byte buffer of the runtime.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Dynamic.h"

namespace runtime {

class Bytes : public Object {
public:
  Bytes() = default;
  explicit Bytes(std::vector<std::uint8_t> b) : b(std::move(b)) {}
  static std::shared_ptr<Bytes> alloc(std::size_t n) { return std::make_shared<Bytes>(std::vector<std::uint8_t>(n)); }
  static std::shared_ptr<Bytes> ofString(const std::string& s) {
    return std::make_shared<Bytes>(std::vector<std::uint8_t>(s.begin(), s.end()));
  }
  std::size_t length() const { return b.size(); }
  std::string toString() const { return std::string(b.begin(), b.end()); }

  std::vector<std::uint8_t> b;
};
using BytesPtr = std::shared_ptr<Bytes>;

}  // namespace runtime
