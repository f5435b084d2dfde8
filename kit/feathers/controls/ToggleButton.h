#pragma once
// A button that keeps a selection: a click flips it (unless the owner, a
// tab bar for one, decides the selection itself), and the state tables are
// read with the selection.

#include "feathers/controls/Button.h"

namespace feathers::controls {

class ToggleButton : public Button {
public:
  SNS_FEATHERS_NEW(ToggleButton)
  void __construct(const std::optional<std::string>& text = std::nullopt, bool selected = false,
                   const openfl::events::Listener& changeListener = nullptr);

  bool get_selected() const { return selected_; }
  // Dispatches "change" when the selection changes.
  void set_selected(bool v);
  bool toggleable = true;

  using Button::getSkinForState;
  using Button::getTextFormatForState;
  using Button::setSkinForState;
  using Button::setTextFormatForState;
  void setSkinForState(const ToggleButtonState& state, const openfl::display::DisplayObjectPtr& skin);
  void setTextFormatForState(const ToggleButtonState& state, const feathers::text::TextFormatPtr& format);
  ToggleButtonState get_currentState() const { return styleState(); }

protected:
  void onTriggered() override;
  bool isSelectedForStyles() const override { return selected_; }

private:
  bool selected_ = false;
};
using ToggleButtonPtr = std::shared_ptr<ToggleButton>;

}  // namespace feathers::controls
