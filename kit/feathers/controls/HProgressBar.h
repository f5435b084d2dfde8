#pragma once
// A horizontal progress bar: a fill over a track, as long as the value's
// share of the range between minimum and maximum.

#include "feathers/core/FeathersControl.h"

namespace feathers::controls {

class HProgressBar : public feathers::core::FeathersControl {
public:
  SNS_FEATHERS_NEW(HProgressBar)
  void __construct(double value = 0, double minimum = 0, double maximum = 1,
                   const openfl::events::Listener& changeListener = nullptr);

  // The value is kept as given; only the drawing keeps the fill inside the
  // track. Dispatches "change" when it differs from the one before.
  double get_value() const { return value_; }
  double set_value(double v);
  double get_minimum() const { return minimum_; }
  void set_minimum(double v);
  double get_maximum() const { return maximum_; }
  void set_maximum(double v);

  // Null is a choice too (no track); the theme's skin shows only when no
  // skin was ever set.
  openfl::display::DisplayObjectPtr get_backgroundSkin() const { return backgroundSkin_; }
  void set_backgroundSkin(const openfl::display::DisplayObjectPtr& v);
  openfl::display::DisplayObjectPtr get_fillSkin() const { return fillSkin_; }
  void set_fillSkin(const openfl::display::DisplayObjectPtr& v);

  // The share of the range that the fill shows, 0 to 1.
  double __fillRatio() const;

protected:
  void update() override;

private:
  double value_ = 0, minimum_ = 0, maximum_ = 1;
  openfl::display::DisplayObjectPtr backgroundSkin_, fillSkin_;
  bool backgroundSkinSet_ = false, fillSkinSet_ = false;
  openfl::display::DisplayObjectPtr shownBackground_, shownFill_;
  openfl::display::DisplayObjectPtr themeBackground_, themeFill_;
};
using HProgressBarPtr = std::shared_ptr<HProgressBar>;

}  // namespace feathers::controls
