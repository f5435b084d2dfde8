/*
 * Defines the kit's alignment names and a text style whose members are all optional. A format can
 * therefore say which members it sets and leave the rest to whatever it is merged into. clone
 * copies every member, set or not, into a new shared object.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/Dynamic.h"

namespace openfl::text {

// Alignment names of the kit.
struct TextFormatAlign {
  inline static const std::string CENTER = "center";
  inline static const std::string JUSTIFY = "justify";
  inline static const std::string LEFT = "left";
  inline static const std::string RIGHT = "right";
  inline static const std::string START = "start";
  inline static const std::string END = "end";
};

// A text style; unset members take the field's defaults.
class TextFormat : public runtime::Object {
public:
  TextFormat() = default;
  // Every argument after font defaults to unset; the field's default format is built this way with
  // font, size and color only.
  TextFormat(std::optional<std::string> font, std::optional<double> size = std::nullopt,
             std::optional<std::uint32_t> color = std::nullopt, std::optional<bool> bold = std::nullopt,
             std::optional<bool> italic = std::nullopt, std::optional<bool> underline = std::nullopt,
             std::optional<std::string> url = std::nullopt, std::optional<std::string> target = std::nullopt,
             std::optional<std::string> align = std::nullopt)
      : font(std::move(font)), size(size), color(color), bold(bold), italic(italic), underline(underline),
        url(std::move(url)), target(std::move(target)), align(std::move(align)) {}

  std::optional<std::string> font;
  std::optional<double> size;
  std::optional<std::uint32_t> color;
  std::optional<bool> bold, italic, underline;
  std::optional<std::string> url, target, align;
  // The margins, indent and leading are not constructor arguments, so they start unset and change
  // only by assignment.
  std::optional<double> leftMargin, rightMargin, indent, leading;

  std::shared_ptr<TextFormat> clone() const { return std::make_shared<TextFormat>(*this); }
};
using TextFormatPtr = std::shared_ptr<TextFormat>;

}  // namespace openfl::text
