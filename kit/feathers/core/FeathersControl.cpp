#include "feathers/core/FeathersControl.h"

#include <cmath>

#include "openfl/events/Event.h"

namespace feathers::core {

void FeathersControl::__initialize() {
  initialized_ = true;
  invalidate();
}

double FeathersControl::get_actualWidth() {
  validateNow();
  return actualWidth_;
}

double FeathersControl::get_actualHeight() {
  validateNow();
  return actualHeight_;
}

double FeathersControl::get_width() { return get_actualWidth() * std::abs(scaleX_); }

void FeathersControl::set_width(double v) {
  if (scaleX_ != 0 && scaleX_ != 1) v /= std::abs(scaleX_);
  if (explicitWidth_ == v) return;
  explicitWidth_ = v;
  invalidate();
}

double FeathersControl::get_height() { return get_actualHeight() * std::abs(scaleY_); }

void FeathersControl::set_height(double v) {
  if (scaleY_ != 0 && scaleY_ != 1) v /= std::abs(scaleY_);
  if (explicitHeight_ == v) return;
  explicitHeight_ = v;
  invalidate();
}

void FeathersControl::resetWidth() {
  explicitWidth_.reset();
  invalidate();
}

void FeathersControl::resetHeight() {
  explicitHeight_.reset();
  invalidate();
}

void FeathersControl::set_enabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  invalidate();
}

void FeathersControl::invalidate() {
  invalid_ = true;
  __setRenderDirty();
  // A change made while validating (a child resized by our own layout) is
  // picked up by the pass that is running.
  if (initialized_ && !validating_) validateNow();
}

void FeathersControl::validateNow() {
  if (!initialized_ || validating_ || !invalid_) return;
  validating_ = true;
  // A layout that resizes children can make them ask for another pass; a
  // few passes settle any real layout, and the cap keeps a layout whose
  // children never settle from looping.
  for (int pass = 0; pass < 4 && invalid_; ++pass) {
    invalid_ = false;
    update();
  }
  invalid_ = false;
  validating_ = false;
}

void FeathersControl::saveMeasurements(double measuredWidth, double measuredHeight) {
  double w = explicitWidth_.value_or(measuredWidth);
  double h = explicitHeight_.value_or(measuredHeight);
  if (w == actualWidth_ && h == actualHeight_) return;
  actualWidth_ = w;
  actualHeight_ = h;
  __setRenderDirty();
  dispatchEvent(std::make_shared<openfl::events::Event>(openfl::events::Event::RESIZE));
}

void FeathersControl::showSkin(openfl::display::DisplayObjectPtr& shown,
                               const openfl::display::DisplayObjectPtr& skin) {
  if (shown != skin) {
    // A skin can be shared between controls (one at a time shows it), so
    // only take it off when it is still ours.
    if (shown && shown->get_parent().get() == this) removeChild(shown);
    shown = skin;
  }
  if (!skin) return;
  if (skin->get_parent().get() != this || getChildIndex(skin) != 0) addChildAt(skin, 0);
  skin->set_x(0);
  skin->set_y(0);
  skin->set_width(actualWidth_);
  skin->set_height(actualHeight_);
}

openfl::geom::Rectangle FeathersControl::__getLocalBounds() {
  validateNow();
  openfl::geom::Rectangle own{0, 0, actualWidth_, actualHeight_};
  return own.unite(Sprite::__getLocalBounds());
}

}  // namespace feathers::core
