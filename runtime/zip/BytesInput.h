#pragma once
// A read cursor over a byte range that it does not own.

#include <cstddef>
#include <cstdint>

namespace runtime::zip {

struct BytesInput {
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  std::size_t position = 0;
};

}  // namespace runtime::zip
