#pragma once
// The inflated bytes of an entry whose sizes follow its data (a data
// descriptor), made only when somebody reads them: the reader knows their
// length without keeping them, and an extraction inflates the stored bytes
// piece by piece instead, so such an entry costs no memory of its size.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "runtime/Bytes.h"

namespace runtime::zip {

class InflatedLater : public ByteSource {
public:
  // `deflated` inflates to exactly `size` bytes (the reader has inflated it
  // once already).
  InflatedLater(ByteStore deflated, std::size_t size) : deflated_(std::move(deflated)), size_(size) {}

  const std::uint8_t* data() const override;
  std::size_t size() const override { return size_; }
  // The entry's raw DEFLATE data, as stored.
  const ByteStore& deflated() const { return deflated_; }

private:
  ByteStore deflated_;
  std::size_t size_;
  mutable std::once_flag once_;
  mutable std::vector<std::uint8_t> bytes_;
};

}  // namespace runtime::zip
