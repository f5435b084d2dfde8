/*
 * Builds a push button from a skin, an optional icon and a text field, all laid out in update
 * after any change calls invalidate. The setters only store a value and invalidate; update then
 * picks the skin and text format for the current state, measures, and centres the icon and text.
 * Per-state skins and formats live in maps keyed by ToggleButtonState::key(). Plain buttons write
 * and read these with selection false, and subclasses can read them with the selection through
 * isSelectedForStyles. pointer_ gets two callbacks, one that invalidates and one that runs
 * onTriggered.
 */
#include "feathers/controls/Button.h"

#include <algorithm>

#include "feathers/events/TriggerEvent.h"
#include "feathers/themes/steel/DefaultSteelTheme.h"

namespace feathers::controls {

using feathers::themes::steel::DefaultSteelTheme;

// Space added on each side of the measured text, so a text 50 wide gets a field 54 wide.
static constexpr double GUTTER = 2;

void Button::__construct(const std::optional<std::string>& text, const openfl::events::Listener& triggerListener) {
  FeathersControl::__construct();
  text_ = text;
  paddingTop = paddingBottom = DefaultSteelTheme::BUTTON_PADDING_Y;
  paddingLeft = paddingRight = DefaultSteelTheme::BUTTON_PADDING_X;
  gap = DefaultSteelTheme::BUTTON_GAP;
  // The button is pressed as a whole, not its icon or its text; the hand
  // cursor shows where a program asks for it.
  mouseChildren = false;
  buttonMode = true;
  useHandCursor = false;
  textField_ = openfl::text::TextField::__new();
  textField_->selectable = false;
  textField_->mouseEnabled = false;
  pointer_.attach(this, [this] { invalidate(); }, [this] { onTriggered(); });
  if (triggerListener) addEventListener(feathers::events::TriggerEvent::TRIGGER, triggerListener);
}

std::optional<std::string> Button::set_text(const std::optional<std::string>& v) {
  // Setting the same text again, nullopt included, does not invalidate.
  if (text_ != v) {
    text_ = v;
    invalidate();
  }
  return text_;
}

void Button::set_textFormat(const feathers::text::TextFormatPtr& v) {
  textFormat_ = v;
  invalidate();
}

void Button::setTextFormatForKey(int key, const feathers::text::TextFormatPtr& format) {
  stateFormats_[key] = format;
  invalidate();
}

void Button::setTextFormatForState(ButtonState state, const feathers::text::TextFormatPtr& format) {
  // Plain buttons store under the key with selection false, so these entries are read only while
  // isSelectedForStyles returns false.
  setTextFormatForKey(ToggleButtonState{state, false}.key(), format);
}

feathers::text::TextFormatPtr Button::getTextFormatForState(ButtonState state) const {
  auto it = stateFormats_.find(ToggleButtonState{state, false}.key());
  return it == stateFormats_.end() ? nullptr : it->second;
}

void Button::set_backgroundSkin(const openfl::display::DisplayObjectPtr& v) {
  backgroundSkinSet_ = true;
  backgroundSkin_ = v;
  invalidate();
}

void Button::setSkinForKey(int key, const openfl::display::DisplayObjectPtr& skin) {
  stateSkins_[key] = skin;
  invalidate();
}

void Button::setSkinForState(ButtonState state, const openfl::display::DisplayObjectPtr& skin) {
  setSkinForKey(ToggleButtonState{state, false}.key(), skin);
}

openfl::display::DisplayObjectPtr Button::getSkinForState(ButtonState state) const {
  auto it = stateSkins_.find(ToggleButtonState{state, false}.key());
  return it == stateSkins_.end() ? nullptr : it->second;
}

void Button::set_icon(const openfl::display::DisplayObjectPtr& v) {
  if (icon_ == v) return;
  // The old icon is detached only if it is still this button's child; the new one is added by
  // update, not here.
  if (icon_ && icon_->get_parent().get() == this) removeChild(icon_);
  icon_ = v;
  invalidate();
}

// Lookup order: a non-null skin stored for the current state, then the background skin if it was
// ever set (even to null), then the theme's skin, created once and kept. A null entry in the map
// falls through.
openfl::display::DisplayObjectPtr Button::currentSkin() {
  auto it = stateSkins_.find(styleState().key());
  if (it != stateSkins_.end() && it->second) return it->second;
  if (backgroundSkinSet_) return backgroundSkin_;
  if (!themeSkin_) themeSkin_ = DefaultSteelTheme::buttonSkin();
  return themeSkin_;
}

// Same order for formats, except that a null textFormat_ falls through to the theme's format,
// which is fetched on every call rather than kept.
feathers::text::TextFormatPtr Button::currentTextFormat() {
  auto it = stateFormats_.find(styleState().key());
  if (it != stateFormats_.end() && it->second) return it->second;
  if (textFormat_) return textFormat_;
  return DefaultSteelTheme::textFormat();
}

void Button::onTriggered() {
  // A disabled button dispatches no trigger, even when the pointer reports a press.
  if (!enabled_) return;
  dispatchEvent(std::make_shared<feathers::events::TriggerEvent>());
}

void Button::update() {
  auto skin = currentSkin();
  // An empty string counts as no text, so the field is taken off the button.
  bool hasText = text_ && !text_->empty();
  if (hasText) {
    textField_->set_defaultTextFormat(currentTextFormat()->toSimpleTextFormat());
    textField_->set_text(*text_);
    textField_->set_width(textField_->get_textWidth() + 2 * GUTTER);
    textField_->set_height(textField_->get_textHeight() + 2 * GUTTER);
    if (textField_->get_parent().get() != this) addChild(textField_);
  } else if (textField_->get_parent().get() == this) {
    removeChild(textField_);
  }
  if (icon_ && icon_->get_parent().get() != this) addChild(icon_);

  double contentWidth = 0, contentHeight = 0;
  if (icon_) {
    contentWidth = icon_->get_width();
    contentHeight = icon_->get_height();
  }
  if (hasText) {
    // The gap sits only between icon and text: an icon 16 wide, a gap of 4 and a field 54 wide
    // make content 74 wide. The content height is the taller of the two.
    contentWidth += (icon_ ? gap : 0) + textField_->get_width();
    contentHeight = std::max(contentHeight, textField_->get_height());
  }
  bool hasContent = icon_ || hasText;
  // With no icon and no text the size is 0 by 0 before the skin is weighed, so padding alone never
  // sizes an empty button.
  double measuredWidth = hasContent ? paddingLeft + contentWidth + paddingRight : 0;
  double measuredHeight = hasContent ? paddingTop + contentHeight + paddingBottom : 0;
  // A skin is the least size: a button over a picture is the picture's size.
  if (skin) {
    measuredWidth = std::max(measuredWidth, skin->get_width());
    measuredHeight = std::max(measuredHeight, skin->get_height());
  }
  saveMeasurements(measuredWidth, measuredHeight);
  showSkin(shownSkin_, skin);
  // An invisible fill over the whole button takes the pointer where no
  // skin, icon or text is drawn.
  auto& g = get_graphics();
  g.clear();
  g.beginFill(0x000000, 0);
  g.drawRect(0, 0, actualWidth_, actualHeight_);
  g.endFill();

  // Content is centred across the actual width: a width of 100 with content 74 puts x at 13. Each
  // part is centred vertically on its own height.
  double x = (actualWidth_ - contentWidth) / 2;
  double middle = actualHeight_ / 2;
  if (icon_) {
    icon_->set_x(x);
    icon_->set_y(middle - icon_->get_height() / 2);
    x += icon_->get_width() + gap;
  }
  if (hasText) {
    textField_->set_x(x);
    textField_->set_y(middle - textField_->get_height() / 2);
  }
}

}  // namespace feathers::controls
