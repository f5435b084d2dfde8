/*
 * Places its children with an optional layout and measures itself from them, keeping the
 * background skin out of the layout. It listens to its own added and removed events to attach or
 * detach a resize listener on direct children, so a child that resizes invalidates the group.
 * update swaps in the current skin and lays out the remaining children. Without a layout, it
 * measures the box that reaches every child's right and bottom edges. It then saves that size and
 * shows the skin.
 */
#include "feathers/controls/LayoutGroup.h"

#include <algorithm>

#include "openfl/display/DisplayObjectContainer.h"

namespace feathers::controls {

using openfl::events::Event;
using openfl::events::Listener;

void LayoutGroup::__construct() {
  FeathersControl::__construct();
  addEventListener(Event::ADDED, Listener::bind(this, &LayoutGroup::self_onAdded));
  addEventListener(Event::REMOVED, Listener::bind(this, &LayoutGroup::self_onRemoved));
}

void LayoutGroup::set_layout(const feathers::layout::ILayoutPtr& v) {
  layout_ = v;
  invalidate();
}

void LayoutGroup::set_backgroundSkin(const openfl::display::DisplayObjectPtr& v) {
  backgroundSkin_ = v;
  invalidate();
}

bool LayoutGroup::isSkin(const openfl::display::DisplayObject* o) const { return o && o == shownSkin_.get(); }

void LayoutGroup::self_onAdded(const openfl::events::EventPtr& e) {
  auto child = std::dynamic_pointer_cast<openfl::display::DisplayObject>(e->target);
  // The target can be any display object; only direct children that are not the shown skin are
  // tracked.
  if (!child || child->get_parent().get() != this || isSkin(child.get())) return;
  child->addEventListener(Event::RESIZE, Listener::bind(this, &LayoutGroup::child_onResize));
  invalidate();
}

void LayoutGroup::self_onRemoved(const openfl::events::EventPtr& e) {
  auto child = std::dynamic_pointer_cast<openfl::display::DisplayObject>(e->target);
  if (!child || child->get_parent().get() != this || isSkin(child.get())) return;
  child->removeEventListener(Event::RESIZE, Listener::bind(this, &LayoutGroup::child_onResize));
  // Set only around invalidate, so that layoutItems leaves this child out if an update runs while
  // it is still in the child list.
  leaving_ = child.get();
  invalidate();
  leaving_ = nullptr;
}

void LayoutGroup::child_onResize(const openfl::events::EventPtr&) { invalidate(); }

std::vector<openfl::display::DisplayObjectPtr> LayoutGroup::layoutItems() {
  std::vector<openfl::display::DisplayObjectPtr> items;
  for (auto& c : __children())
    if (c.get() != leaving_ && !isSkin(c.get())) items.push_back(c);
  return items;
}

void LayoutGroup::update() {
  auto skin = currentBackgroundSkin();
  // The old skin is replaced before the children are gathered, so isSkin already matches the new
  // skin.
  if (shownSkin_ != skin) showSkin(shownSkin_, skin);
  auto items = layoutItems();
  double w = 0, h = 0;
  if (layout_) {
    auto r = layout_->layout(items, explicitWidth_, explicitHeight_);
    w = r.width;
    h = r.height;
  } else {
    for (auto& item : items) {
      // Without a layout: children at (10, 0) sized 30 by 20 and at (0, 25) sized 20 by 10 give 40
      // by 35.
      w = std::max(w, item->get_x() + item->get_width());
      h = std::max(h, item->get_y() + item->get_height());
    }
  }
  saveMeasurements(w, h);
  showSkin(shownSkin_, skin);
}

}  // namespace feathers::controls
