#pragma once
// Positions the items of a group and reports the size they need.

#include <optional>
#include <vector>

#include "openfl/display/DisplayObject.h"

namespace feathers::layout {

struct LayoutBoundsResult {
  double width = 0, height = 0;
};

class ILayout : public runtime::Object {
public:
  // Places the items; a given width or height is the group's own.
  virtual LayoutBoundsResult layout(const std::vector<openfl::display::DisplayObjectPtr>& items,
                                    std::optional<double> explicitWidth, std::optional<double> explicitHeight) = 0;
};
using ILayoutPtr = std::shared_ptr<ILayout>;

}  // namespace feathers::layout
