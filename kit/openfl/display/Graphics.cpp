/*
 * Records vector drawing as a list of commands: each draw call copies the current fill and line
 * style into a new command and marks the owning display object for re-rendering, so a later style
 * change never alters shapes already drawn. Bounds are the union of every command's rectangle,
 * widened by half its line thickness.
 */
#include "openfl/display/Graphics.h"

#include <algorithm>
#include <cmath>

#include "openfl/display/DisplayObject.h"

namespace openfl::display {

void Graphics::beginFill(std::uint32_t color, double alpha) {
  filling_ = true;
  // The top byte is masked off, so a colour passed as 0xAARRGGBB keeps only its RGB part; opacity
  // comes from the alpha argument alone.
  fillColor_ = color & 0xFFFFFF;
  fillAlpha_ = std::clamp(alpha, 0.0, 1.0);
}

void Graphics::endFill() { filling_ = false; }

// Thickness 0 is a hairline; a negative one (or NaN) turns the line off.
void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha) {
  lineThickness_ = thickness >= 0 ? thickness : -1;
  lineColor_ = color & 0xFFFFFF;
  lineAlpha_ = std::clamp(alpha, 0.0, 1.0);
}

void Graphics::drawRect(double x, double y, double width, double height) {
  commands_.push_back({Command::Kind::Rect, x, y, width, height, 0, filling_, fillColor_, fillAlpha_, lineThickness_,
                       lineColor_, lineAlpha_});
  if (owner_) owner_->__setRenderDirty();
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double ellipseWidth, double) {
  commands_.push_back({Command::Kind::RoundRect, x, y, width, height, ellipseWidth, filling_, fillColor_, fillAlpha_,
                       lineThickness_, lineColor_, lineAlpha_});
  if (owner_) owner_->__setRenderDirty();
}

void Graphics::clear() {
  commands_.clear();
  filling_ = false;
  lineThickness_ = -1;
  if (owner_) owner_->__setRenderDirty();
}

openfl::geom::Rectangle Graphics::__bounds() const {
  openfl::geom::Rectangle r;
  for (auto& c : commands_) {
    double half = c.lineThickness > 0 ? c.lineThickness / 2 : 0;
    double x = std::min(c.x, c.x + c.width), y = std::min(c.y, c.y + c.height);
    // Negative sizes are normalised first. For example, x=10, width=-4 and thickness 2 give a left
    // edge of min(10, 6) - 1 = 5 and a width of 4 + 2 = 6. Hairlines (thickness 0) and lines that
    // are turned off add no padding.
    openfl::geom::Rectangle b{x - half, y - half, std::abs(c.width) + 2 * half, std::abs(c.height) + 2 * half};
    r = r.unite(b);
  }
  return r;
}

}  // namespace openfl::display
