/*
 * Builds a bitmap display object, marks a redraw when its data is replaced, and reports its bounds
 * as the bitmap's pixel size at the origin.
 */
#include "openfl/display/Bitmap.h"

namespace openfl::display {

void Bitmap::__construct(const BitmapDataPtr& bitmapData, const std::optional<std::string>& pixelSnapping,
                         bool smoothing) {
  DisplayObject::__construct();
  bitmapData_ = bitmapData;
  // When no pixelSnapping is given, it becomes "auto".
  this->pixelSnapping = pixelSnapping ? pixelSnapping : std::optional<std::string>("auto");
  this->smoothing = smoothing;
}

void Bitmap::set_bitmapData(const BitmapDataPtr& v) {
  bitmapData_ = v;
  __setRenderDirty();
}

openfl::geom::Rectangle Bitmap::__getLocalBounds() {
  // Without data, the bounds are a default rectangle, so the bitmap draws and hits nothing.
  if (!bitmapData_) return {};
  return {0, 0, static_cast<double>(bitmapData_->get_width()), static_cast<double>(bitmapData_->get_height())};
}

}  // namespace openfl::display
