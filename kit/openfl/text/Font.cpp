#include "openfl/text/Font.h"

#include <algorithm>

namespace openfl::text {

namespace {
std::vector<std::shared_ptr<Font>>& registered() {
  static std::vector<std::shared_ptr<Font>> fonts;
  return fonts;
}
}  // namespace

void Font::__fromBytes(const runtime::BytesPtr& bytes) {
  lime::text::Font::__fromBytes(bytes);
  if (!fontName) fontName = name;
  if (!fontStyle && data_) fontStyle = "regular";
}

// Registering a font under a name that is already held replaces the older
// one, so that registering the same font again does not pile up faces.
void Font::registerFont(const std::shared_ptr<Font>& font) {
  if (!font || !font->fontName) return;
  auto& fonts = registered();
  fonts.erase(std::remove_if(fonts.begin(), fonts.end(),
                             [&](const std::shared_ptr<Font>& f) { return f->fontName == font->fontName; }),
              fonts.end());
  fonts.push_back(font);
}

std::vector<std::shared_ptr<Font>> Font::enumerateFonts() { return registered(); }

std::shared_ptr<Font> Font::__find(const std::string& name) {
  for (auto& f : registered())
    if (f->fontName && *f->fontName == name) return f;
  return nullptr;
}

}  // namespace openfl::text
