#pragma once
// Items side by side, left to right, with a gap between them and padding
// around them. The values are read at every layout pass.

#include <string>

#include "feathers/layout/ILayout.h"

namespace feathers::layout {

class HorizontalLayout : public ILayout {
public:
  inline static const std::string TOP = "top", MIDDLE = "middle", BOTTOM = "bottom", JUSTIFY = "justify";
  inline static const std::string LEFT = "left", CENTER = "center", RIGHT = "right";

  double gap = 0;
  double paddingTop = 0, paddingRight = 0, paddingBottom = 0, paddingLeft = 0;
  std::string verticalAlign = TOP;
  std::string horizontalAlign = LEFT;

  LayoutBoundsResult layout(const std::vector<openfl::display::DisplayObjectPtr>& items,
                            std::optional<double> explicitWidth, std::optional<double> explicitHeight) override;
};
using HorizontalLayoutPtr = std::shared_ptr<HorizontalLayout>;

}  // namespace feathers::layout
