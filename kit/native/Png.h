#pragma once
// PNG decoding through libpng.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lime/graphics/Image.h"

namespace kit::native {

// Null when the data is not a PNG libpng can read.
lime::graphics::ImagePtr decodePng(const std::uint8_t* data, std::size_t size);
lime::graphics::ImagePtr decodePngFile(const std::string& path);

}  // namespace kit::native
