#pragma once
// Base of the UI components: a sprite that lays itself out and draws itself
// from its properties.
//
// Setting a property invalidates the control, and an invalid control
// validates at once (measures, lays out its children, draws its skins), so a
// control always shows and reports its current state. While the kit
// constructor runs nothing validates: `__new` validates once at its end.
// A control whose size changed dispatches "resize", which is how layout
// groups learn that a child grew or shrank.

#include <optional>

#include "openfl/display/Sprite.h"

// Like SNS_KIT_NEW, then the first validation once the whole kit
// constructor has run.
#define SNS_FEATHERS_NEW(T)                                          \
  template <class... A>                                              \
  static std::shared_ptr<T> __new(A&&... a) {                        \
    auto o = std::make_shared<T>();                                  \
    o->__construct(std::forward<A>(a)...);                           \
    o->__initialize();                                               \
    return o;                                                        \
  }

namespace feathers::core {

class FeathersControl : public openfl::display::Sprite {
public:
  SNS_FEATHERS_NEW(FeathersControl)
  void __construct() { Sprite::__construct(); }
  void __initialize();

  // The size the control was given, or the size it measured for itself.
  // Both are before the control's own scale; width and height are after it.
  std::optional<double> get_explicitWidth() const { return explicitWidth_; }
  std::optional<double> get_explicitHeight() const { return explicitHeight_; }
  double get_actualWidth();
  double get_actualHeight();
  double get_width() override;
  void set_width(double v) override;
  double get_height() override;
  void set_height(double v) override;
  // Back to the measured size.
  void resetWidth();
  void resetHeight();

  bool get_enabled() const { return enabled_; }
  virtual void set_enabled(bool v);

  bool isInvalid() const { return invalid_; }
  void invalidate();
  // Lays out and draws now when something changed.
  void validateNow();

  openfl::geom::Rectangle __getLocalBounds() override;

protected:
  // Measures, lays out and draws; ends with saveMeasurements.
  virtual void update() { saveMeasurements(0, 0); }
  // The measured size, unless a size was given; dispatches "resize" when
  // the actual size changed.
  void saveMeasurements(double measuredWidth, double measuredHeight);
  // Places a skin under everything else at the control's size (null: none).
  void showSkin(openfl::display::DisplayObjectPtr& shown, const openfl::display::DisplayObjectPtr& skin);

  std::optional<double> explicitWidth_, explicitHeight_;
  double actualWidth_ = 0, actualHeight_ = 0;
  bool enabled_ = true;

private:
  bool initialized_ = false;
  bool invalid_ = true;
  bool validating_ = false;
};
using FeathersControlPtr = std::shared_ptr<FeathersControl>;

}  // namespace feathers::core
