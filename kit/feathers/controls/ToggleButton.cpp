/*
 * Adds a selection to Button: a trigger flips it, each real change invalidates and dispatches
 * "change", and skins and text formats go into Button's keyed tables under the state's key, so
 * every state has a selected and an unselected entry.
 */
#include "feathers/controls/ToggleButton.h"

namespace feathers::controls {

void ToggleButton::__construct(const std::optional<std::string>& text, bool selected,
                               const openfl::events::Listener& changeListener) {
  Button::__construct(text);
  selected_ = selected;
  if (changeListener) addEventListener(openfl::events::Event::CHANGE, changeListener);
}

void ToggleButton::set_selected(bool v) {
  // Equal values return early, so no "change" fires for them.
  if (selected_ == v) return;
  selected_ = v;
  invalidate();
  dispatchEvent(std::make_shared<openfl::events::Event>(openfl::events::Event::CHANGE));
}

void ToggleButton::setSkinForState(const ToggleButtonState& state, const openfl::display::DisplayObjectPtr& skin) {
  setSkinForKey(state.key(), skin);
}

void ToggleButton::setTextFormatForState(const ToggleButtonState& state,
                                         const feathers::text::TextFormatPtr& format) {
  setTextFormatForKey(state.key(), format);
}

void ToggleButton::onTriggered() {
  if (!enabled_) return;
  Button::onTriggered();
  if (toggleable) set_selected(!selected_);
}

}  // namespace feathers::controls
