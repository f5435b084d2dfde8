#pragma once
// How a skin fills its shape. One kind so far: a solid colour.

#include <cstdint>
#include <optional>

namespace feathers::graphics {

struct FillStyle {
  enum class Kind { SolidColor };
  Kind kind = Kind::SolidColor;
  std::uint32_t color = 0;
  // Without an alpha the fill is opaque.
  std::optional<double> alpha;

  static FillStyle SolidColor(std::uint32_t color, std::optional<double> alpha = std::nullopt) {
    return FillStyle{Kind::SolidColor, color, alpha};
  }
};

}  // namespace feathers::graphics
