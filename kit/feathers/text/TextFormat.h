#pragma once
// The text style of the UI components. Unlike openfl.text.TextFormat it is
// shared by reference: a control keeps the format object it was given, and
// changing a property dispatches "change" so that the control redraws.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "openfl/events/EventDispatcher.h"
#include "openfl/text/TextFormat.h"

namespace feathers::text {

class TextFormat : public openfl::events::EventDispatcher {
public:
  explicit TextFormat(std::optional<std::string> font = std::nullopt, std::optional<double> size = std::nullopt,
                      std::optional<std::uint32_t> color = std::nullopt, std::optional<bool> bold = std::nullopt,
                      std::optional<bool> italic = std::nullopt, std::optional<bool> underline = std::nullopt,
                      std::optional<std::string> url = std::nullopt, std::optional<std::string> target = std::nullopt,
                      std::optional<std::string> align = std::nullopt);

#define SNS_FORMAT_PROPERTY(T, name)                \
  const T& get_##name() const { return name##_; } \
  void set_##name(const T& v) {                   \
    if (name##_ == v) return;                     \
    name##_ = v;                                  \
    changed();                                    \
  }
  SNS_FORMAT_PROPERTY(std::optional<std::string>, font)
  SNS_FORMAT_PROPERTY(std::optional<double>, size)
  SNS_FORMAT_PROPERTY(std::optional<std::uint32_t>, color)
  SNS_FORMAT_PROPERTY(std::optional<bool>, bold)
  SNS_FORMAT_PROPERTY(std::optional<bool>, italic)
  SNS_FORMAT_PROPERTY(std::optional<bool>, underline)
  SNS_FORMAT_PROPERTY(std::optional<std::string>, url)
  SNS_FORMAT_PROPERTY(std::optional<std::string>, target)
  SNS_FORMAT_PROPERTY(std::optional<std::string>, align)
  SNS_FORMAT_PROPERTY(std::optional<double>, leftMargin)
  SNS_FORMAT_PROPERTY(std::optional<double>, rightMargin)
  SNS_FORMAT_PROPERTY(std::optional<double>, indent)
  SNS_FORMAT_PROPERTY(std::optional<double>, leading)
#undef SNS_FORMAT_PROPERTY

  // A new, independent format with the same values.
  std::shared_ptr<TextFormat> clone() const;
  // The display kit's format with these values.
  openfl::text::TextFormatPtr toSimpleTextFormat() const;

private:
  void changed();

  std::optional<std::string> font_;
  std::optional<double> size_;
  std::optional<std::uint32_t> color_;
  std::optional<bool> bold_, italic_, underline_;
  std::optional<std::string> url_, target_, align_;
  std::optional<double> leftMargin_, rightMargin_, indent_, leading_;
};
using TextFormatPtr = std::shared_ptr<TextFormat>;

}  // namespace feathers::text
