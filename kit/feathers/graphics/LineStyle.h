#pragma once
// How a skin draws its border. One kind so far: a solid line.

#include <cstdint>
#include <optional>

namespace feathers::graphics {

struct LineStyle {
  enum class Kind { SolidColor };
  Kind kind = Kind::SolidColor;
  double thickness = 1;
  std::uint32_t color = 0;
  std::optional<double> alpha;

  static LineStyle SolidColor(double thickness = 1, std::uint32_t color = 0,
                              std::optional<double> alpha = std::nullopt) {
    return LineStyle{Kind::SolidColor, thickness, color, alpha};
  }
};

}  // namespace feathers::graphics
