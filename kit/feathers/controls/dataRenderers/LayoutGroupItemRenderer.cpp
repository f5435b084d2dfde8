/*
 * Makes a layout group act as a list row. A pointer tracker attached at construction invalidates
 * on each pointer change and calls onTriggered on a click, which dispatches "trigger" only while
 * enabled. The current state pairs the tracker's state for the enabled flag with the selection. It
 * picks a skin stored under the ToggleButtonState key, or the background skin when none is stored.
 */
#include "feathers/controls/dataRenderers/LayoutGroupItemRenderer.h"

#include "feathers/events/TriggerEvent.h"

namespace feathers::controls::dataRenderers {

using feathers::controls::ToggleButtonState;

void LayoutGroupItemRenderer::__construct() {
  LayoutGroup::__construct();
  // The row is pressed as a whole, whatever it holds.
  mouseChildren = false;
  pointer_.attach(this, [this] { invalidate(); }, [this] { onTriggered(); });
}

void LayoutGroupItemRenderer::set_data(const runtime::Dynamic& v) {
  data_ = v;
  invalidate();
}

void LayoutGroupItemRenderer::set_selected(bool v) {
  if (selected_ == v) return;
  selected_ = v;
  invalidate();
}

void LayoutGroupItemRenderer::setSkinForState(const ToggleButtonState& state,
                                              const openfl::display::DisplayObjectPtr& skin) {
  stateSkins_[state.key()] = skin;
  invalidate();
}

openfl::display::DisplayObjectPtr LayoutGroupItemRenderer::getSkinForState(const ToggleButtonState& state) const {
  auto it = stateSkins_.find(state.key());
  return it == stateSkins_.end() ? nullptr : it->second;
}

ToggleButtonState LayoutGroupItemRenderer::get_currentState() const {
  return ToggleButtonState{pointer_.state(enabled_), selected_};
}

openfl::display::DisplayObjectPtr LayoutGroupItemRenderer::currentBackgroundSkin() {
  // Lookup is by exact key: selected and hovered with no skin for HOVER(true) falls back to
  // backgroundSkin_, not to the skin of HOVER(false).
  if (auto skin = getSkinForState(get_currentState())) return skin;
  return backgroundSkin_;
}

void LayoutGroupItemRenderer::onTriggered() {
  if (!enabled_) return;
  dispatchEvent(std::make_shared<feathers::events::TriggerEvent>());
}

}  // namespace feathers::controls::dataRenderers
