#pragma once
// PNG decoding and encoding through cairo.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lime/graphics/Image.h"

namespace kit::native {

// Null when the data is not a PNG cairo can read.
lime::graphics::ImagePtr decodePng(const std::uint8_t* data, std::size_t size);
lime::graphics::ImagePtr decodePngFile(const std::string& path);

}  // namespace kit::native
