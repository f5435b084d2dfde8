#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/Dynamic.h"

namespace lime::graphics {
class Image;
}

namespace openfl::display {

// Pixels: 32-bit ARGB, not premultiplied, row by row.
class BitmapData : public runtime::Object {
public:
  BitmapData() = default;
  // Constructing with the kit's arguments: a width by height image filled
  // with the colour (ARGB; opaque when not transparent).
  void __construct(int width, int height, bool transparent = true, std::uint32_t fillColor = 0xFFFFFFFF);
  template <class... A>
  static std::shared_ptr<BitmapData> __new(A&&... a) {
    auto o = std::make_shared<BitmapData>();
    o->__construct(std::forward<A>(a)...);
    return o;
  }

  int get_width() const { return width_; }
  int get_height() const { return height_; }
  bool get_transparent() const { return transparent_; }
  std::uint32_t getPixel32(int x, int y) const;  // 0 outside
  void setPixel32(int x, int y, std::uint32_t argb);
  // Takes over an image's pixels; a null image leaves this unchanged. An
  // image no one else holds gives its pixels up rather than copy them.
  void __fromImage(std::shared_ptr<lime::graphics::Image> image);
  const std::vector<std::uint32_t>& __pixels() const { return pixels_; }
  // Bumped whenever the pixels change, so renderers can cache.
  std::uint64_t __version() const { return version_; }

protected:
  int width_ = 0, height_ = 0;
  bool transparent_ = true;
  std::vector<std::uint32_t> pixels_;
  std::uint64_t version_ = 0;
};
using BitmapDataPtr = std::shared_ptr<BitmapData>;

}  // namespace openfl::display
