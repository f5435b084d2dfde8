/*
 * Holds a text field's text, merged format, wrap mode and box, and lays the text out lazily. Each
 * setter that changes something drops the cached layout and marks the field for redraw. The next
 * size or bounds reader rebuilds the layout through __layout(). With autoSize set, that rebuild
 * also resizes the box and can shift x_, which is why the getters call __layout() first.
 */
#include "openfl/text/TextField.h"

#include <algorithm>
#include <cmath>

#include "native/Fonts.h"

namespace openfl::text {

namespace {
// The kit's text fields keep 2 pixels free on every side of the text.
constexpr double kGutter = 2;

template <class T>
void take(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}

// Only fields set in f overwrite; unset ones keep into's value. A format that gives only size
// therefore changes size alone.
void merge(TextFormat& into, const TextFormat& f) {
  take(into.font, f.font);
  take(into.size, f.size);
  take(into.color, f.color);
  take(into.bold, f.bold);
  take(into.italic, f.italic);
  take(into.underline, f.underline);
  take(into.url, f.url);
  take(into.target, f.target);
  take(into.align, f.align);
  take(into.leftMargin, f.leftMargin);
  take(into.rightMargin, f.rightMargin);
  take(into.indent, f.indent);
  take(into.leading, f.leading);
}
}  // namespace

void TextField::changed() {
  layout_.reset();
  __setRenderDirty();
}

void TextField::set_text(const std::string& v) {
  if (v == text_) return;
  text_ = v;
  changed();
}

void TextField::set_defaultTextFormat(const TextFormatPtr& v) {
  if (!v) return;
  merge(format_, *v);
  changed();
}

// The range is ignored: one format covers the whole field.
TextFormatPtr TextField::getTextFormat(int, int) const { return format_.clone(); }

void TextField::setTextFormat(const TextFormatPtr& format, int, int) { set_defaultTextFormat(format); }

void TextField::set_wordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  changed();
}

void TextField::set_autoSize(const std::string& v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  changed();
}

const kit::native::TextLayout& TextField::__layout() {
  if (layout_) return *layout_;
  layout_ = std::make_shared<kit::native::TextLayout>(
      kit::native::layoutText(format_, text_, wordWrap_, boxWidth_ - 2 * kGutter));
  if (autoSize_ == "left" || autoSize_ == "center" || autoSize_ == "right") {
    // The box follows the text; the named side (or the middle) stays put.
    double w = wordWrap_ ? boxWidth_ : layout_->textWidth + 2 * kGutter;
    double h = layout_->textHeight + 2 * kGutter;
    // For example, a 100-wide box with 60-pixel text under "center" gets w = 64, so x_ moves by 18
    // and the middle stays at the same place.
    if (autoSize_ == "center")
      x_ += (boxWidth_ - w) / 2;
    else if (autoSize_ == "right")
      x_ += boxWidth_ - w;
    boxWidth_ = w;
    boxHeight_ = h;
  }
  return *layout_;
}

double TextField::get_textWidth() { return __layout().textWidth; }
double TextField::get_textHeight() { return __layout().textHeight; }

double TextField::get_width() {
  __layout();
  return boxWidth_ * std::abs(scaleX_);
}

void TextField::set_width(double v) {
  // A negative width is clamped to 0. An equal value keeps the cached layout.
  v = std::max(0.0, v);
  if (v == boxWidth_) return;
  boxWidth_ = v;
  changed();
}

double TextField::get_height() {
  __layout();
  return boxHeight_ * std::abs(scaleY_);
}

void TextField::set_height(double v) {
  v = std::max(0.0, v);
  if (v == boxHeight_) return;
  boxHeight_ = v;
  changed();
}

// The bounds come from the unscaled box after layout, so autoSize has already applied.
openfl::geom::Rectangle TextField::__getLocalBounds() {
  __layout();
  return {0, 0, boxWidth_, boxHeight_};
}

}  // namespace openfl::text
