#pragma once
// A line (or, with word wrap, a block) of text. Its size comes from its
// text unless it is given one; a given width wraps the text when word wrap
// is on.

#include <optional>
#include <string>

#include "feathers/core/FeathersControl.h"
#include "feathers/text/TextFormat.h"
#include "openfl/text/TextField.h"

namespace feathers::controls {

class Label : public feathers::core::FeathersControl {
public:
  SNS_FEATHERS_NEW(Label)
  void __construct(const std::optional<std::string>& text = std::nullopt);
  ~Label() override;

  std::optional<std::string> get_text() const { return text_; }
  std::optional<std::string> set_text(const std::optional<std::string>& v);
  // The very object given: changing it later changes the label.
  feathers::text::TextFormatPtr get_textFormat() const { return textFormat_; }
  void set_textFormat(const feathers::text::TextFormatPtr& v);
  bool get_wordWrap() const { return wordWrap_; }
  void set_wordWrap(bool v);

  openfl::text::TextFieldPtr __textField() const { return textField_; }

  void textFormat_onChange(const openfl::events::EventPtr& e);

protected:
  void update() override;

private:
  std::optional<std::string> text_;
  feathers::text::TextFormatPtr textFormat_;
  bool wordWrap_ = false;
  openfl::text::TextFieldPtr textField_;
};
using LabelPtr = std::shared_ptr<Label>;

}  // namespace feathers::controls
