/*
 * Draws a horizontal progress bar: a track skin, and a fill skin stretched across the share of the
 * width given by the fill ratio. The setters store a value and invalidate, and set_value also
 * dispatches "change". update resolves each skin (one set by the program, even null, or else a
 * theme skin created once), then measures, shows the track and sizes the fill.
 */
#include "feathers/controls/HProgressBar.h"

#include <cmath>

#include "feathers/themes/steel/DefaultSteelTheme.h"

namespace feathers::controls {

using feathers::themes::steel::DefaultSteelTheme;

void HProgressBar::__construct(double value, double minimum, double maximum,
                               const openfl::events::Listener& changeListener) {
  FeathersControl::__construct();
  value_ = value;
  minimum_ = minimum;
  maximum_ = maximum;
  if (changeListener) addEventListener(openfl::events::Event::CHANGE, changeListener);
}

double HProgressBar::set_value(double v) {
  // An equal value returns early without invalidating or dispatching. NaN never compares equal, so
  // setting NaN again still dispatches.
  if (value_ == v) return value_;
  value_ = v;
  invalidate();
  dispatchEvent(std::make_shared<openfl::events::Event>(openfl::events::Event::CHANGE));
  return value_;
}

void HProgressBar::set_minimum(double v) {
  if (minimum_ == v) return;
  minimum_ = v;
  invalidate();
}

void HProgressBar::set_maximum(double v) {
  if (maximum_ == v) return;
  maximum_ = v;
  invalidate();
}

void HProgressBar::set_backgroundSkin(const openfl::display::DisplayObjectPtr& v) {
  backgroundSkinSet_ = true;
  backgroundSkin_ = v;
  invalidate();
}

void HProgressBar::set_fillSkin(const openfl::display::DisplayObjectPtr& v) {
  fillSkinSet_ = true;
  fillSkin_ = v;
  invalidate();
}

double HProgressBar::__fillRatio() const {
  double range = maximum_ - minimum_;
  // A range that is zero, negative or NaN, or a NaN value, gives 0. Otherwise the result is
  // clamped: with minimum 0 and maximum 10, a value of 15 gives 1.5 and then 1, -2 gives 0, and 4
  // gives 0.4.
  if (!(range > 0) || std::isnan(value_)) return 0;
  double r = (value_ - minimum_) / range;
  return r < 0 ? 0 : r > 1 ? 1 : r;
}

void HProgressBar::update() {
  if (!backgroundSkinSet_ && !themeBackground_) themeBackground_ = DefaultSteelTheme::progressTrackSkin();
  if (!fillSkinSet_ && !themeFill_) themeFill_ = DefaultSteelTheme::progressFillSkin();
  auto background = backgroundSkinSet_ ? backgroundSkin_ : themeBackground_;
  auto fill = fillSkinSet_ ? fillSkin_ : themeFill_;

  double measuredWidth = DefaultSteelTheme::PROGRESS_WIDTH, measuredHeight = DefaultSteelTheme::PROGRESS_HEIGHT;
  // Only a skin set by the program gives the measured size; the theme's track keeps the theme's
  // default size.
  if (background && backgroundSkinSet_) {
    measuredWidth = background->get_width();
    measuredHeight = background->get_height();
  }
  saveMeasurements(measuredWidth, measuredHeight);

  showSkin(shownBackground_, background);
  // A replaced fill is detached only while it is still this bar's child; a null fill ends update
  // right after that.
  if (shownFill_ != fill && shownFill_ && shownFill_->get_parent().get() == this) removeChild(shownFill_);
  shownFill_ = fill;
  if (!fill) return;
  if (fill->get_parent().get() != this) addChild(fill);
  double w = actualWidth_ * __fillRatio();
  fill->set_x(0);
  fill->set_y(0);
  // A fill of width 0 is hidden instead of sized, so it keeps its previous width. With an actual
  // width of 200 and a ratio of 0.25, the fill is 50 wide.
  fill->set_visible(w > 0);
  if (w > 0) fill->set_width(w);
  fill->set_height(actualHeight_);
}

}  // namespace feathers::controls
