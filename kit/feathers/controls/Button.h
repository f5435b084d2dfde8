#pragma once
// A push button: a skin per state, an icon and a text side by side in the
// middle, and "trigger" when it is pressed and released over itself.

#include <map>
#include <optional>
#include <string>

#include "feathers/controls/ButtonState.h"
#include "feathers/controls/ToggleButtonState.h"
#include "feathers/core/FeathersControl.h"
#include "feathers/text/TextFormat.h"
#include "feathers/utils/PointerToState.h"
#include "openfl/text/TextField.h"

namespace feathers::controls {

class Button : public feathers::core::FeathersControl {
public:
  SNS_FEATHERS_NEW(Button)
  void __construct(const std::optional<std::string>& text = std::nullopt,
                   const openfl::events::Listener& triggerListener = nullptr);

  std::optional<std::string> get_text() const { return text_; }
  std::optional<std::string> set_text(const std::optional<std::string>& v);
  feathers::text::TextFormatPtr get_textFormat() const { return textFormat_; }
  void set_textFormat(const feathers::text::TextFormatPtr& v);
  void setTextFormatForState(ButtonState state, const feathers::text::TextFormatPtr& format);
  feathers::text::TextFormatPtr getTextFormatForState(ButtonState state) const;

  // Null is a choice too (no skin); the theme's skin shows only when no
  // skin was ever set.
  openfl::display::DisplayObjectPtr get_backgroundSkin() const { return backgroundSkin_; }
  void set_backgroundSkin(const openfl::display::DisplayObjectPtr& v);
  void setSkinForState(ButtonState state, const openfl::display::DisplayObjectPtr& skin);
  openfl::display::DisplayObjectPtr getSkinForState(ButtonState state) const;
  openfl::display::DisplayObjectPtr get_icon() const { return icon_; }
  void set_icon(const openfl::display::DisplayObjectPtr& v);

  ButtonState get_currentState() const { return pointer_.state(enabled_); }
  double paddingTop, paddingRight, paddingBottom, paddingLeft, gap;

  openfl::text::TextFieldPtr __textField() const { return textField_; }

protected:
  void update() override;
  virtual void onTriggered();
  // Whether the state tables are read with the selection (toggle buttons).
  virtual bool isSelectedForStyles() const { return false; }
  void setSkinForKey(int key, const openfl::display::DisplayObjectPtr& skin);
  void setTextFormatForKey(int key, const feathers::text::TextFormatPtr& format);
  ToggleButtonState styleState() const { return {get_currentState(), isSelectedForStyles()}; }

  feathers::utils::PointerToState pointer_;

private:
  openfl::display::DisplayObjectPtr currentSkin();
  feathers::text::TextFormatPtr currentTextFormat();

  std::optional<std::string> text_;
  feathers::text::TextFormatPtr textFormat_;
  std::map<int, feathers::text::TextFormatPtr> stateFormats_;
  openfl::display::DisplayObjectPtr backgroundSkin_, themeSkin_, shownSkin_, icon_;
  bool backgroundSkinSet_ = false;
  std::map<int, openfl::display::DisplayObjectPtr> stateSkins_;
  openfl::text::TextFieldPtr textField_;
};
using ButtonPtr = std::shared_ptr<Button>;

}  // namespace feathers::controls
