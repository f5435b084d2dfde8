/*
 * A display object that shows one BitmapData, whose size gives its bounds.
 */
#pragma once

#include "openfl/display/BitmapData.h"
#include "openfl/display/DisplayObject.h"

namespace openfl::display {

class Bitmap : public DisplayObject {
public:
  SNS_KIT_NEW(Bitmap)
  void __construct(const BitmapDataPtr& bitmapData = nullptr, const std::optional<std::string>& pixelSnapping = std::nullopt,
                   bool smoothing = false);

  BitmapDataPtr get_bitmapData() const { return bitmapData_; }
  void set_bitmapData(const BitmapDataPtr& v);
  bool smoothing = false;
  std::optional<std::string> pixelSnapping;

  openfl::geom::Rectangle __getLocalBounds() override;

private:
  // Changed through set_bitmapData, which also marks the stage for a redraw.
  BitmapDataPtr bitmapData_;
};

}  // namespace openfl::display
