/*
 * Decodes PNG data from bytes or a file through the native decoder; null bytes give null.
 */
#include "lime/graphics/Image.h"

#include "native/Png.h"

namespace lime::graphics {

ImagePtr Image::fromBytes(const runtime::BytesPtr& bytes) {
  if (!bytes) return nullptr;
  return kit::native::decodePng(bytes->b.data(), bytes->b.size());
}

ImagePtr Image::fromFile(const std::string& path) { return kit::native::decodePngFile(path); }

}  // namespace lime::graphics
