#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lime/text/Font.h"
#include "runtime/Bytes.h"

namespace openfl::text {

// A font the text fields can name. Fonts made from bytes take their family
// name from the font data; "_sans" names the system's sans-serif font.
class Font : public lime::text::Font {
public:
  Font() = default;
  std::optional<std::string> fontName;
  std::optional<std::string> fontStyle;

  // The kit font from TrueType bytes; with a null name the family stored in
  // the data becomes fontName.
  void __fromBytes(const runtime::BytesPtr& bytes) override;
  const runtime::BytesPtr& __bytes() const { return data_; }

  static void registerFont(const std::shared_ptr<Font>& font);
  static std::vector<std::shared_ptr<Font>> enumerateFonts();
  // The registered font of that name, null when there is none.
  static std::shared_ptr<Font> __find(const std::string& name);
};

}  // namespace openfl::text
