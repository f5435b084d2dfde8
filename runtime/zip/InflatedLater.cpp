/*
 * Inflates on the first data() call, only once across threads, and keeps the bytes.
 */
#include "runtime/zip/InflatedLater.h"

#include "runtime/zip/Inflate.h"

namespace runtime::zip {

const std::uint8_t* InflatedLater::data() const {
  std::call_once(once_, [this] { bytes_ = Inflate::all(deflated_.data(), deflated_.size(), size_); });
  static const std::uint8_t none = 0;
  // Empty output still gives a pointer that is not null.
  return bytes_.empty() ? &none : bytes_.data();
}

}  // namespace runtime::zip
