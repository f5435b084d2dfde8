/*
 * Keeps the bytes only when a family is found, and names the font only when it has no name.
 */
#include "lime/text/Font.h"

#include "native/Fonts.h"

namespace lime::text {

void Font::__fromBytes(const runtime::BytesPtr& bytes) {
  auto family = kit::native::fontFamilyOfBytes(bytes);
  if (!family) return;
  data_ = bytes;
  if (!name) name = family;
}

}  // namespace lime::text
