/*
 * Stores pixels in a flat row-major vector. Every call that changes pixels bumps the version, and
 * an opaque bitmap forces alpha to 0xFF on every pixel it stores.
 */
#include "openfl/display/BitmapData.h"

#include <algorithm>

#include "lime/graphics/Image.h"

namespace openfl::display {

void BitmapData::__construct(int width, int height, bool transparent, std::uint32_t fillColor) {
  // Negative sizes give an empty image.
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  transparent_ = transparent;
  // For example, 0x00336699 on an opaque bitmap is stored as 0xFF336699.
  if (!transparent_) fillColor |= 0xFF000000u;
  pixels_.assign(static_cast<std::size_t>(width_) * height_, fillColor);
  ++version_;
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // Row-major: in a 4-wide image, pixel (1, 2) is element 9.
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (!transparent_) argb |= 0xFF000000u;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = argb;
  ++version_;
}

void BitmapData::__fromImage(std::shared_ptr<lime::graphics::Image> image) {
  if (!image) return;
  width_ = image->width;
  height_ = image->height;
  // A use count of 1 means only this parameter holds the image, so moving its pixels takes them
  // from no one else.
  if (image.use_count() == 1)
    pixels_ = std::move(image->pixels);
  else
    pixels_ = image->pixels;
  // transparent_ is kept from before the call, so an opaque bitmap makes every loaded pixel
  // opaque.
  if (!transparent_)
    for (auto& p : pixels_) p |= 0xFF000000u;
  ++version_;
}

}  // namespace openfl::display
