#pragma once
// A container whose children are placed by a layout (none: they stay where
// they are put). Its size is what the layout needs, unless it is given one.

#include "feathers/core/FeathersControl.h"
#include "feathers/layout/ILayout.h"

namespace feathers::controls {

class LayoutGroup : public feathers::core::FeathersControl {
public:
  SNS_FEATHERS_NEW(LayoutGroup)
  void __construct();

  feathers::layout::ILayoutPtr get_layout() const { return layout_; }
  void set_layout(const feathers::layout::ILayoutPtr& v);
  openfl::display::DisplayObjectPtr get_backgroundSkin() const { return backgroundSkin_; }
  void set_backgroundSkin(const openfl::display::DisplayObjectPtr& v);

  void self_onAdded(const openfl::events::EventPtr& e);
  void self_onRemoved(const openfl::events::EventPtr& e);
  void child_onResize(const openfl::events::EventPtr& e);

protected:
  void update() override;
  // The skin to show now; a row picks one by its state.
  virtual openfl::display::DisplayObjectPtr currentBackgroundSkin() { return backgroundSkin_; }
  // The children that the layout places: all but the skins.
  std::vector<openfl::display::DisplayObjectPtr> layoutItems();

  openfl::display::DisplayObjectPtr backgroundSkin_;
  openfl::display::DisplayObjectPtr shownSkin_;

private:
  bool isSkin(const openfl::display::DisplayObject* o) const;

  feathers::layout::ILayoutPtr layout_;
  // A child on its way out: "removed" arrives while it is still a child.
  const openfl::display::DisplayObject* leaving_ = nullptr;
};
using LayoutGroupPtr = std::shared_ptr<LayoutGroup>;

}  // namespace feathers::controls
