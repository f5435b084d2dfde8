#include "feathers/skins/RectangleSkin.h"

namespace feathers::skins {

void RectangleSkin::__construct(std::optional<feathers::graphics::FillStyle> fill,
                                std::optional<feathers::graphics::LineStyle> border) {
  FeathersControl::__construct();
  fill_ = fill;
  border_ = border;
}

void RectangleSkin::set_fill(const std::optional<feathers::graphics::FillStyle>& v) {
  fill_ = v;
  invalidate();
}

void RectangleSkin::set_border(const std::optional<feathers::graphics::LineStyle>& v) {
  border_ = v;
  invalidate();
}

void RectangleSkin::update() {
  // A skin has no content to measure: it is as large as its owner makes it.
  saveMeasurements(0, 0);
  auto& g = get_graphics();
  g.clear();
  double w = actualWidth_, h = actualHeight_;
  if (w <= 0 || h <= 0) return;
  if (fill_) g.beginFill(fill_->color, fill_->alpha.value_or(1));
  double inset = 0;
  if (border_) {
    g.lineStyle(border_->thickness, border_->color, border_->alpha.value_or(1));
    // The line is centred on the path; keep it inside the skin.
    inset = border_->thickness / 2;
  }
  g.drawRect(inset, inset, w - 2 * inset, h - 2 * inset);
  if (fill_) g.endFill();
}

}  // namespace feathers::skins
