/*
 * Builds and copies the kit's shared, change-notifying text format. The constructor takes the nine
 * main values, while margins, indent and leading start empty and are set only through their
 * setters. clone and toSimpleTextFormat both pass the nine values to a constructor and then copy
 * the four spacing values by hand, so a new field has to be copied in both places.
 */
#include "feathers/text/TextFormat.h"

namespace feathers::text {

TextFormat::TextFormat(std::optional<std::string> font, std::optional<double> size,
                       std::optional<std::uint32_t> color, std::optional<bool> bold, std::optional<bool> italic,
                       std::optional<bool> underline, std::optional<std::string> url,
                       std::optional<std::string> target, std::optional<std::string> align)
    : font_(std::move(font)), size_(size), color_(color), bold_(bold), italic_(italic), underline_(underline),
      url_(std::move(url)), target_(std::move(target)), align_(std::move(align)) {}

std::shared_ptr<TextFormat> TextFormat::clone() const {
  auto c = std::make_shared<TextFormat>(font_, size_, color_, bold_, italic_, underline_, url_, target_, align_);
  c->leftMargin_ = leftMargin_;
  c->rightMargin_ = rightMargin_;
  c->indent_ = indent_;
  c->leading_ = leading_;
  return c;
}

openfl::text::TextFormatPtr TextFormat::toSimpleTextFormat() const {
  auto f = std::make_shared<openfl::text::TextFormat>(font_, size_, color_, bold_, italic_, underline_, url_,
                                                      target_, align_);
  f->leftMargin = leftMargin_;
  f->rightMargin = rightMargin_;
  f->indent = indent_;
  f->leading = leading_;
  return f;
}

void TextFormat::changed() {
  // Setters call this only when a value really changes, so each change sends exactly one CHANGE
  // event.
  dispatchEvent(std::make_shared<openfl::events::Event>(openfl::events::Event::CHANGE));
}

}  // namespace feathers::text
