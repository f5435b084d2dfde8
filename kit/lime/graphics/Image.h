#pragma once
// A decoded picture: 32-bit ARGB, not premultiplied, row by row.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Bytes.h"

namespace lime::graphics {

class Image : public runtime::Object {
public:
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  // A PNG from bytes or from a file; null when it does not decode.
  static std::shared_ptr<Image> fromBytes(const runtime::BytesPtr& bytes);
  static std::shared_ptr<Image> fromFile(const std::string& path);
};
using ImagePtr = std::shared_ptr<Image>;

}  // namespace lime::graphics
