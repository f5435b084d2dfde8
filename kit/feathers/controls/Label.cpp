/*
 * Shows optional text through an inner text field and sizes itself from that text. The setters
 * only record a change and call invalidate; update then applies the format, text and wrap to the
 * field, measures it and saves the measurements. A text format given to the label is listened to
 * for change events, so later edits to that format also invalidate the label. The destructor
 * detaches that listener.
 */
#include "feathers/controls/Label.h"

#include "feathers/themes/steel/DefaultSteelTheme.h"

namespace feathers::controls {

using openfl::events::Listener;

// The display kit's text boxes keep 2 pixels of gutter on every side.
static constexpr double GUTTER = 2;

void Label::__construct(const std::optional<std::string>& text) {
  FeathersControl::__construct();
  text_ = text;
  textField_ = openfl::text::TextField::__new();
  // Selection and mouse input are turned off, so the field takes no clicks and its text cannot be
  // selected.
  textField_->selectable = false;
  textField_->mouseEnabled = false;
  addChild(textField_);
}

Label::~Label() {
  if (textFormat_)
    textFormat_->removeEventListener(openfl::events::Event::CHANGE, Listener::bind(this, &Label::textFormat_onChange));
}

std::optional<std::string> Label::set_text(const std::optional<std::string>& v) {
  if (text_ != v) {
    text_ = v;
    invalidate();
  }
  return text_;
}

void Label::set_textFormat(const feathers::text::TextFormatPtr& v) {
  if (textFormat_ == v) return;
  auto listener = Listener::bind(this, &Label::textFormat_onChange);
  if (textFormat_) textFormat_->removeEventListener(openfl::events::Event::CHANGE, listener);
  textFormat_ = v;
  if (textFormat_) textFormat_->addEventListener(openfl::events::Event::CHANGE, listener);
  invalidate();
}

void Label::set_wordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  invalidate();
}

void Label::textFormat_onChange(const openfl::events::EventPtr&) { invalidate(); }

void Label::update() {
  // Without a format of its own, the label uses the theme's text format.
  auto format = textFormat_ ? textFormat_ : feathers::themes::steel::DefaultSteelTheme::textFormat();
  textField_->set_defaultTextFormat(format->toSimpleTextFormat());
  textField_->set_text(text_.value_or(""));
  // Wrapping needs a width to wrap at; without one the text is one line.
  bool wrap = wordWrap_ && explicitWidth_.has_value();
  textField_->set_wordWrap(wrap);
  if (explicitWidth_) textField_->set_width(*explicitWidth_);
  // The measured size is the text's extent plus the gutter on both sides: text 40 by 14 gives 44
  // by 18.
  double measuredWidth = textField_->get_textWidth() + 2 * GUTTER;
  // Only when no width is given is the field narrowed to the measured width.
  if (!explicitWidth_) textField_->set_width(measuredWidth);
  double measuredHeight = textField_->get_textHeight() + 2 * GUTTER;
  saveMeasurements(measuredWidth, measuredHeight);
  // The field is finally sized to the label's actual size, read after the measurements are saved.
  textField_->set_width(actualWidth_);
  textField_->set_height(actualHeight_);
}

}  // namespace feathers::controls
