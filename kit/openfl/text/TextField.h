#pragma once

#include "openfl/display/InteractiveObject.h"
#include "openfl/text/TextFormat.h"

namespace kit::native {
struct TextLayout;
}

namespace openfl::text {

// A box of text in one format. The box keeps the width and height it is
// given; the text is laid out inside it with the format's alignment.
class TextField : public openfl::display::InteractiveObject {
public:
  SNS_KIT_NEW(TextField)
  void __construct() { InteractiveObject::__construct(); }

  std::string get_text() const { return text_; }
  void set_text(const std::string& v);
  // Hands out a copy; setting takes a copy.
  TextFormatPtr get_defaultTextFormat() const { return format_.clone(); }
  // Setting merges the members the format has set into the field's format.
  void set_defaultTextFormat(const TextFormatPtr& v);
  // The field holds one format for all of its text: these read and merge it.
  TextFormatPtr getTextFormat(int beginIndex = -1, int endIndex = -1) const;
  void setTextFormat(const TextFormatPtr& format, int beginIndex = -1, int endIndex = -1);
  bool selectable = true;
  bool get_wordWrap() const { return wordWrap_; }
  void set_wordWrap(bool v);
  // "none" keeps the box; "left", "center" and "right" fit it to the text.
  std::string get_autoSize() const { return autoSize_; }
  void set_autoSize(const std::string& v);

  // Size of the laid-out text in pixels (without the 2-pixel gutters).
  double get_textWidth();
  double get_textHeight();

  double get_width() override;
  void set_width(double v) override;
  double get_height() override;
  void set_height(double v) override;

  openfl::geom::Rectangle __getLocalBounds() override;
  const TextFormat& __format() const { return format_; }
  // The text broken into lines and measured (kept until something changes).
  const kit::native::TextLayout& __layout();
  double __boxWidth() const { return boxWidth_; }
  double __boxHeight() const { return boxHeight_; }

private:
  void changed();
  std::shared_ptr<kit::native::TextLayout> layout_;
  std::string text_;
  TextFormat format_{std::string("Times New Roman"), 12.0, 0x000000u};
  bool wordWrap_ = false;
  std::string autoSize_ = "none";
  double boxWidth_ = 100, boxHeight_ = 100;
};
using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace openfl::text
